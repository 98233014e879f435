#include "viewer/tools/CameraToolModes.h"

#include "viewer/TimelineProxy.h"
#include "viewer/camera/CameraController.h"
#include "viewer/controls/MouseState.h"

namespace kesp::ui::viewer {

CameraToolMode::CameraToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                               const std::shared_ptr<CameraController>& controller, int operation)
    : ToolMode(proxy, mode, QCursor(Qt::ArrowCursor), QCursor(Qt::ArrowCursor))
    , m_controller(controller)
    , m_operation(operation)
{
}

std::map<int, int> CameraToolMode::DefaultControlTypes()
{
    return CameraToolControlTypes(TimelineProxy()->ProxyType());
}

void CameraToolMode::Step(CameraController& controller, int dx, int dy, int phase)
{
    controller.Navigate(m_operation, dx, dy, phase);
}

bool CameraToolMode::MousePress(MouseState&)
{
    auto controller = m_controller.lock();
    if (!controller)
        return false;
    Step(*controller, 0, 0, 0);
    return true;
}

bool CameraToolMode::MouseMove(MouseState& state)
{
    auto controller = m_controller.lock();
    if (!controller || !(state.leftDown || state.middleDown || state.rightDown))
        return false;
    Step(*controller, state.x - state.previousX, state.y - state.previousY, 1);
    return true;
}

bool CameraToolMode::MouseRelease(MouseState&)
{
    auto controller = m_controller.lock();
    if (!controller)
        return false;
    Step(*controller, 0, 0, 2);
    return true;
}

void CameraToolMode::SetCameraController(const std::shared_ptr<CameraController>& controller)
{
    m_controller = controller;
}

PanCameraToolMode::PanCameraToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                                     const std::shared_ptr<CameraController>& controller)
    : CameraToolMode(proxy, mode, controller, 2)
{
}

DollyCameraToolMode::DollyCameraToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                                         const std::shared_ptr<CameraController>& controller)
    : CameraToolMode(proxy, mode, controller, 1)
{
}

RotateCameraToolMode::RotateCameraToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                                           const std::shared_ptr<CameraController>& controller)
    : CameraToolMode(proxy, mode, controller, 4)
{
}

ZoomCameraToolMode::ZoomCameraToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                                       const std::shared_ptr<CameraController>& controller)
    : CameraToolMode(proxy, mode, controller, 3)
{
}

std::map<int, int> ZoomCameraToolMode::DefaultControlTypes()
{
    return SelectionControlTypes(TimelineProxy()->ProxyType());
}

OrbitToolMode::OrbitToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                             const std::shared_ptr<CameraController>& controller)
    : CameraToolMode(proxy, mode, controller, 7)
{
}

void OrbitToolMode::Step(CameraController& controller, int dx, int dy, int phase)
{
    static const float pivot[3] = {0.0f, 0.0f, 0.0f};
    controller.Orbit(dx, dy, pivot, phase);
    emit controller.SignalCameraChanged(
        static_cast<ledra::PanelRenderState::ViewType>(controller.Proxy()->ActiveViewStateConst().viewType));
}

} // namespace kesp::ui::viewer
