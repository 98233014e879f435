#pragma once

#include "engines/ledra/view/PanelRenderState.h"

#include <QObject>

#include <memory>

class QWidget;

namespace kesp::ui::common {
class CommonModel;
}

namespace kesp::ui::viewer {

class OpenGLView;
class TimelineProxy;

/// The panel's handle of one view: the OpenGL view of a proxy, attached to it, with the drop
/// handling of the view (which refuses every drop so far). Dropping the record releases the
/// view's GL objects and deletes the view when it still exists.
class View {
public:
    View(const std::shared_ptr<TimelineProxy>& proxy, QWidget* parent);
    ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    /// Null when the view is gone.
    OpenGLView* Widget() const;

    /// The editing sequence of the model's project at position 0 of layout 0.
    static std::shared_ptr<View> CreateSequenceView(const std::shared_ptr<common::CommonModel>& model, QWidget* parent);
    /// The composite shot the model shows at a position of a layout.
    static std::shared_ptr<View> CreateCompositionView(const std::shared_ptr<common::CommonModel>& model,
                                                       unsigned position, ledra::PanelRenderState::ViewType viewType,
                                                       int layout, QWidget* parent);
    /// The layer viewer of the model's composite shot.
    static std::shared_ptr<View> CreateLayerView(const std::shared_ptr<common::CommonModel>& model, QWidget* parent);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

/// Refuses every drag and drop on the widget it filters (the viewer accepts no drops yet).
class ViewDropHandler : public QObject {
    Q_OBJECT

public:
    ViewDropHandler(const std::shared_ptr<TimelineProxy>& proxy, QObject* parent);

    int RefusedDrops() const { return m_refused; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::weak_ptr<TimelineProxy> m_proxy;
    int m_refused = 0;
};

} // namespace kesp::ui::viewer
