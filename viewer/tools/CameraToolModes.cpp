#include "viewer/tools/CameraToolModes.h"

#include "app/KespDocument.h"
#include "common/CommonModel.h"
#include "composition/CompositionModel.h"
#include "engines/glarn/GlarnSelect.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/project/Project.h"
#include "viewer/TimelineProxy.h"
#include "viewer/camera/CameraController.h"
#include "viewer/controls/MouseState.h"
#include "viewer/geometry/ViewGeometry.h"
#include "viewer/selection/CanvasSelection.h"

#include <QGuiApplication>
#include <QInputMethod>

namespace kesp::ui::viewer {

namespace {

bool AnyButtonDown(const MouseState& state) { return state.leftDown || state.middleDown || state.rightDown; }

bool NavigationButton(int button)
{
    return button == Qt::LeftButton || button == Qt::RightButton || button == Qt::MiddleButton;
}

} // namespace

CameraToolMode::CameraToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                               const std::shared_ptr<CameraController>& controller, int operation, bool axisLock)
    : ToolMode(proxy, mode, QCursor(Qt::ArrowCursor), QCursor(Qt::ArrowCursor))
    , m_controller(controller)
    , m_operation(operation)
    , m_locksAxis(axisLock)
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

bool CameraToolMode::MousePress(MouseState& state)
{
    auto controller = m_controller.lock();
    if (!controller || !AnyButtonDown(state))
        return false;
    m_axisLock = 0;
    Step(*controller, 0, 0, 0);
    return true;
}

bool CameraToolMode::MouseMove(MouseState& state)
{
    auto controller = m_controller.lock();
    if (!controller || !AnyButtonDown(state))
        return false;
    int dx = state.x - state.previousX;
    int dy = state.y - state.previousY;
    if (m_locksAxis) {
        // The first move decides for the whole drag.
        if (m_axisLock == 0)
            m_axisLock = !(state.modifiers & Qt::ShiftModifier) ? 1 : std::abs(dx) >= std::abs(dy) ? 2 : 3;
        if (m_axisLock == 2)
            dy = 0;
        else if (m_axisLock == 3)
            dx = 0;
    }
    Step(*controller, dx, dy, 1);
    if (auto* inputMethod = QGuiApplication::inputMethod())
        emit inputMethod->cursorRectangleChanged();
    return true;
}

bool CameraToolMode::MouseRelease(MouseState& state)
{
    auto controller = m_controller.lock();
    if (!controller || !NavigationButton(state.releaseButton))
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
    : CameraToolMode(proxy, mode, controller, 2, true)
{
}

DollyCameraToolMode::DollyCameraToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                                         const std::shared_ptr<CameraController>& controller)
    : CameraToolMode(proxy, mode, controller, 1)
{
}

RotateCameraToolMode::RotateCameraToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                                           const std::shared_ptr<CameraController>& controller)
    : CameraToolMode(proxy, mode, controller, 4, true)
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

bool OrbitToolMode::MousePress(MouseState& state)
{
    if (!Controller() || !AnyButtonDown(state))
        return false;
    m_pivot = PivotPoint(state.x, state.y);
    return CameraToolMode::MousePress(state);
}

OrbitToolMode::Point3 OrbitToolMode::PivotPoint(int x, int y) const
{
    if (Mode() == 1011)
        return SelectionCentroid();
    if (Mode() == 1012)
        return ClickPoint(x, y);
    return {0.0f, 0.0f, 0.0f};
}

OrbitToolMode::Point3 OrbitToolMode::ClickPoint(int x, int y) const
{
    const auto proxy = TimelineProxy();
    const auto document = proxy ? proxy->Document() : nullptr;
    if (!document || !proxy->View() || !PreparePicking(proxy))
        return {0.0f, 0.0f, 0.0f};
    const auto canvas = MapPoint(x, y, ViewParametersOf(*proxy));
    Point3 point{0.0f, 0.0f, 0.0f};
    if (!document->Select().ClickIntersect(proxy->View(), static_cast<int>(canvas.x), static_cast<int>(canvas.y),
                                           point))
        return {0.0f, 0.0f, 0.0f};
    return point;
}

OrbitToolMode::Point3 OrbitToolMode::SelectionCentroid() const
{
    const auto proxy = TimelineProxy();
    const auto model = proxy ? std::dynamic_pointer_cast<composition::CompositionModel>(proxy->Model()) : nullptr;
    const auto project = model && model->Document() ? model->Project() : nullptr;
    if (!project)
        return {0.0f, 0.0f, 0.0f};
    const auto cameraLayer = proxy->ActiveCameraLayer();
    double sum[3] = {0.0, 0.0, 0.0};
    int count = 0;
    for (const auto& layer : model->SelectionLayers()) {
        if (!layer)
            continue;
        const bool isCamera = layer->Type() == ledra::LayerType_Camera;
        const bool threeD = layer->Type() == ledra::LayerType_Model3D || layer->Type() == ledra::LayerType_Effect3D
            || layer->Dimension() != ledra::LayerDimensions_2D;
        // The camera the view looks through is where the view stands, not a place to orbit.
        if (isCamera && !proxy->Camera() && cameraLayer && cameraLayer->ID() == layer->ID())
            continue;
        if (!isCamera && !threeD)
            continue;
        const ledra::RelativeTime time = layer->PlayheadRelativeTime(project->Assets());
        const auto world = layer->WorldTransformationAtTime(time, project, true);
        const auto p = world.TransformPoint(Point3{0.0f, 0.0f, 0.0f});
        sum[0] += p.x;
        sum[1] += p.y;
        sum[2] += p.z;
        ++count;
    }
    if (count == 0)
        return {0.0f, 0.0f, 0.0f};
    return {static_cast<float>(sum[0] / count), static_cast<float>(sum[1] / count), static_cast<float>(sum[2] / count)};
}

void OrbitToolMode::Step(CameraController& controller, int dx, int dy, int phase)
{
    // Dragging up orbits upwards.
    const float pivot[3] = {m_pivot.x, m_pivot.y, m_pivot.z};
    controller.Orbit(dx, -dy, pivot, phase);
    emit controller.SignalCameraChanged(
        static_cast<ledra::PanelRenderState::ViewType>(controller.Proxy()->ActiveViewStateConst().viewType));
}

} // namespace kesp::ui::viewer
