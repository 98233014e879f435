#pragma once

#include "engines/ledra/view/PanelRenderState.h"

#include <memory>

class QWidget;

namespace kesp::ui::common {
class CommonModel;
class DropManager;
} // namespace kesp::ui::common

namespace kesp::ui::viewer {

class OpenGLView;
class TimelineProxy;
class ViewDropHandler;

/// The panel's handle of one view: the OpenGL view of a proxy, attached to it, with the view's
/// drop manager and drop handler. Dropping the record releases the view's GL objects and
/// deletes the view (and with it the drop manager) when it still exists.
class View {
public:
    View(const std::shared_ptr<TimelineProxy>& proxy, QWidget* parent);
    ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    /// Null when the view is gone.
    OpenGLView* Widget() const;
    ViewDropHandler* DropHandler() const;
    /// Null when the view is gone.
    common::DropManager* Drops() const;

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

} // namespace kesp::ui::viewer
