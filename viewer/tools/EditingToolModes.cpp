#include "viewer/tools/EditingToolModes.h"

#include "viewer/TimelineProxy.h"
#include "viewer/controls/ControlManager.h"

namespace kesp::ui::viewer {

MaskShapeToolMode::MaskShapeToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                                     const std::shared_ptr<QObject>& delegate)
    : ToolMode(proxy, mode, QCursor(Qt::ArrowCursor), QCursor(Qt::ArrowCursor))
    , m_delegate(delegate)
{
}

std::map<int, int> MaskShapeToolMode::DefaultControlTypes() { return {}; }
bool MaskShapeToolMode::MouseWheel(MouseState&, int) { return false; }
bool MaskShapeToolMode::ToolButtonDoubleClicked() { return false; }

MaskToolMode::MaskToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                           const std::shared_ptr<QObject>& delegate)
    : ToolMode(proxy, mode, QCursor(Qt::ArrowCursor), QCursor(Qt::ArrowCursor))
    , m_delegate(delegate)
{
}

std::map<int, int> MaskToolMode::DefaultControlTypes() { return {}; }
bool MaskToolMode::MouseDoubleClick(MouseState&) { return false; }
bool MaskToolMode::MouseWheel(MouseState&, int) { return false; }
bool MaskToolMode::AcceptsRubberBand() { return false; }

} // namespace kesp::ui::viewer
