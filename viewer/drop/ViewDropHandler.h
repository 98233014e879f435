#pragma once

#include "composition/dragdrop/DropManager.h"
#include "viewer/drop/ViewerDropDelegates.h"
#include "viewer/drop/ViewerDropValidator.h"

#include <QObject>

#include <memory>

namespace kesp::ui::viewer {

class TimelineProxy;

/// Ties one OpenGL view of a viewer panel to its drop manager: it owns the view's validator and
/// both delegates, lets the editing sequence's drop preview follow an accepted drag over the
/// sequence's viewer, and tells every viewer of a composite shot that a drop has made the shot
/// 3D (field 1705), so that they show their camera buttons. Connect it to the view's
/// `DropManager` with `Connect`. GUI thread.
class ViewDropHandler : public QObject {
    Q_OBJECT

public:
    explicit ViewDropHandler(const std::shared_ptr<TimelineProxy>& proxy);
    ~ViewDropHandler() override;

    ViewerDropValidator& Validator() { return m_validator; }
    ViewerSequenceDropDelegate& SequenceDelegate() { return m_sequenceDelegate; }
    ViewerCompositionDropDelegate& CompositionDelegate() { return m_compositionDelegate; }
    /// The delegate a drop manager of the proxy's timeline kind uses.
    common::DropManager::Delegate& DelegateForKind(int proxyKind);
    /// Connects the drop manager's signals to the four handlers.
    void Connect(common::DropManager* manager);

    bool Was3DAtDragEnter() const { return m_was3DAtDragEnter; }

    void OnDragMoved(const common::DropManager::DropData& data);
    void OnDragAccepted();
    void OnDragRejected();
    void OnDrop();

private:
    std::weak_ptr<TimelineProxy> m_proxy;
    bool m_was3DAtDragEnter = false;
    ViewerDropValidator m_validator;
    ViewerSequenceDropDelegate m_sequenceDelegate;
    ViewerCompositionDropDelegate m_compositionDelegate;
};

} // namespace kesp::ui::viewer
