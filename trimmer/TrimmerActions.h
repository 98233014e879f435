#pragma once

#include "common/ModelObserverAdaptor.h"
#include "qvtl/QvID.h"
#include "trimmer/TrimmerModel.h"

#include <QObject>

#include <memory>
#include <vector>

class QAction;
class QActionGroup;
class QWidget;

namespace kesp::ui::common {
class ShortcutsController;
}

namespace kesp::ui::trimmer {

/// The trimmer panel's actions: transport, in and out marking, insertion of the shown asset
/// into the active timeline, and the view's zoom. Every action is registered with the
/// shortcuts under the panel's context and added to the trimmer widget. Setting the in and
/// out points and the two insertions are done here; the widget gives the others their work.
class TrimmerActions : public QObject, public common::ModelObserverAdaptor<TrimmerModel> {
    Q_OBJECT

public:
    TrimmerActions(QObject* parent, const qvtl::QvID& context,
                   const std::shared_ptr<common::ShortcutsController>& shortcuts, QWidget* widget);
    ~TrimmerActions() override;

    QAction* LoopPlayback() const;
    QAction* SetInPoint() const;
    QAction* SetOutPoint() const;
    QAction* MoveToStart() const;
    QAction* MoveToEnd() const;
    QAction* NextFrame() const;
    QAction* PreviousFrame() const;
    QAction* JumpForward() const;
    QAction* JumpBackward() const;
    QAction* MoveToInPoint() const;
    QAction* MoveToOutPoint() const;
    QAction* MoveToNextEditPoint() const;
    QAction* MoveToPreviousEditPoint() const;
    QAction* PlayPause() const;
    QAction* InsertClip() const;
    QAction* OverlayClip() const;
    QAction* ShuttleLeft() const;
    QAction* ShuttleRight() const;
    QAction* ShuttleStop() const;
    QAction* ScaleToFit() const;
    QAction* ZoomIn() const;
    QAction* ZoomOut() const;
    QActionGroup* TransportGroup() const;
    QActionGroup* InsertGroup() const;
    QActionGroup* ViewGroup() const;

    /// The actions whose shortcuts the panel makes application-wide (all but the view's).
    std::vector<QAction*> TransportActions() const;
    /// Every action in creation order.
    std::vector<QAction*> AllActions() const;

    void OnMessage(const common::Message& message) override;
    /// The insertion actions take the active timeline of the new model's project at once.
    void ModelChanged(const std::shared_ptr<TrimmerModel>& oldModel,
                      const std::shared_ptr<TrimmerModel>& newModel) override;

public slots:
    void OnSetInPoint();
    void OnSetOutPoint();
    void OnInsertClip();
    void OnOverlayClip();

private:
    void SetPoint(bool inPoint);
    void SetGroupsEnabled(bool enabled);
    void UpdateInsertion();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::trimmer
