/*
 * Turns a tool-mode code into a new tool object that shares the caller's timeline proxy and starts
 * with its cursors. The hand and camera tools also share the camera controller, while the text
 * tool is given no mode code.
 */
#include "viewer/tools/ToolModeFactory.h"

#include "viewer/tools/CameraToolModes.h"
#include "viewer/tools/EditingToolModes.h"
#include "viewer/tools/MaskShapeToolMode.h"
#include "viewer/tools/MaskToolMode.h"
#include "viewer/tools/SelectionToolMode.h"
#include "viewer/tools/TextToolMode.h"

namespace kesp::ui::viewer {

std::shared_ptr<ToolMode> CreateToolMode(const std::shared_ptr<TimelineProxy>& proxy,
                                         const std::shared_ptr<CameraController>& cameraController, int mode)
{
    // One unsigned compare checks both ends of the range: 1001 gives 0 and 1016 gives 15, while
    // 1000 wraps to 4294967295 and is refused.
    if (static_cast<unsigned>(mode - ToolModeSelection) > 15u)
        return {};
    const QCursor arrow(Qt::ArrowCursor);
    switch (mode) {
    case ToolModeSelection: return std::make_shared<SelectionToolMode>(proxy, mode, arrow, arrow);
    case ToolModeHand:
        return std::make_shared<HandToolMode>(proxy, mode, QCursor(Qt::OpenHandCursor), QCursor(Qt::ClosedHandCursor),
                                              cameraController);
    case ToolModeText: return std::make_shared<TextToolMode>(proxy);
    case ToolModeFreehandMask:
    case ToolModeFreehandPath: return std::make_shared<MaskToolMode>(proxy, mode, nullptr);
    case ToolModeOrbitSelection:
    case ToolModeOrbitPoint: return std::make_shared<OrbitToolMode>(proxy, mode, cameraController);
    case ToolModePanCamera: return std::make_shared<PanCameraToolMode>(proxy, mode, cameraController);
    case ToolModeDollyCamera: return std::make_shared<DollyCameraToolMode>(proxy, mode, cameraController);
    case ToolModeRotateCamera: return std::make_shared<RotateCameraToolMode>(proxy, mode, cameraController);
    case ToolModeZoomCamera: return std::make_shared<ZoomCameraToolMode>(proxy, mode, cameraController);
    // Takes the codes in range that have no case above. Without the range check, an unknown code
    // would end here as a mask shape tool.
    default: return std::make_shared<MaskShapeToolMode>(proxy, mode, nullptr);
    }
}

} // namespace kesp::ui::viewer
