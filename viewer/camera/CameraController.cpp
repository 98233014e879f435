#include "viewer/camera/CameraController.h"

#include "engines/glarn/view/GlarnCamera.h"
#include "qvtl/matl/QvMatrix.h"
#include "qvtl/matl/QvQuaternion.h"
#include "viewer/TimelineProxy.h"

#include <algorithm>
#include <cmath>

namespace kesp::ui::viewer {

namespace {

bool NearlyEqual(double a, double b) { return std::abs(a - b) <= 1e-12 * std::abs(b); }

void RecreateAtTimelineSize(TimelineProxy& proxy)
{
    proxy.RecreateView(static_cast<unsigned>(proxy.Width()), static_cast<unsigned>(proxy.Height()),
                       proxy.ActiveViewStateConst().renderOptions.downsample);
}

void PanViewState(TimelineProxy& proxy, int dx, int dy)
{
    auto& state = proxy.ActiveViewState();
    state.panX += dx;
    state.panY -= dy;
    proxy.SetDirty(true);
}

} // namespace

CameraController::CameraController(const std::shared_ptr<TimelineProxy>& proxy)
    : QObject(nullptr)
    , m_proxy(proxy)
{
    static const int registered = qRegisterMetaType<ledra::PanelRenderState::ViewType>();
    Q_UNUSED(registered);
}

CameraController::~CameraController() = default;

void CameraController::PanCamera(int, int, int) { }
void CameraController::DollyCamera(int, int, int) { }
void CameraController::ZoomCamera(int, int, int) { }
void CameraController::RotateCamera(int, int, int) { }
void CameraController::PanView(int, int, int) { }
void CameraController::WheelZoom(int, int, int) { }
void CameraController::SetZoomTarget(int, int) { }
void CameraController::Orbit(int, int, const float*, int) { }
void CameraController::Resize(int, int) { }
void CameraController::Reset() { }

void CameraController::Navigate(int operation, int a, int b, int phase)
{
    static const float origin[3] = {0.0f, 0.0f, 0.0f};
    switch (operation) {
    case 1: DollyCamera(a, b, phase); break;
    case 2: PanCamera(a, b, phase); break;
    case 3: ZoomCamera(a, b, phase); break;
    case 4: RotateCamera(a, b, phase); break;
    case 5: PanView(a, b, phase); break;
    case 6: WheelZoom(a, b, phase); break;
    case 7: Orbit(a, b, origin, phase); break;
    default: break;
    }
    if (phase >= 0 && phase <= 2)
        emit SignalCameraChanged(
            static_cast<ledra::PanelRenderState::ViewType>(m_proxy->ActiveViewStateConst().viewType));
}

double SteppedZoom(double zoom, int steps, double minimum, double maximum)
{
    if (steps == 0)
        return std::clamp(zoom, minimum, maximum);
    // When zooming out, a zoom at a threshold counts as below it, so 1 steps down by 0.1.
    auto below = [&](double threshold) { return zoom < threshold || (steps < 0 && NearlyEqual(zoom, threshold)); };
    const double step = below(0.1) ? 0.01 : below(1.0) ? 0.1 : below(10.0) ? 1.0 : 10.0;
    const double scale = 1.0 / step;
    double d = zoom * scale;
    const double nearest = std::round(d);
    if (NearlyEqual(d, nearest))
        d = nearest;
    const double result = steps > 0 ? (std::floor(d) + steps) / scale : (std::ceil(d) + steps) / scale;
    return std::clamp(result, minimum, maximum);
}

void NoCameraController::PanView(int dx, int dy, int) { PanViewState(*Proxy(), dx, dy); }

void NoCameraController::WheelZoom(int steps, int, int)
{
    auto& state = Proxy()->ActiveViewState();
    state.zoom = SteppedZoom(state.zoom, steps, MinimumZoom(), MaximumZoom());
    state.scaleToFit = false;
    Proxy()->SetDirty(true);
}

void NoCameraController::Reset() { RecreateAtTimelineSize(*Proxy()); }

void ActiveCameraController::PanView(int dx, int dy, int) { PanViewState(*Proxy(), dx, dy); }

void ActiveCameraController::WheelZoom(int steps, int, int)
{
    auto& state = Proxy()->ActiveViewState();
    const double tenths = std::round(state.zoom * 10.0) + steps;
    state.zoom = std::clamp(tenths / 10.0, 0.1, 8.0);
    state.scaleToFit = false;
    Proxy()->SetDirty(true);
}

void ActiveCameraController::Reset() { RecreateAtTimelineSize(*Proxy()); }

void PerspectiveCameraController::Resize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    auto& proxy = *Proxy();
    proxy.SetCamera(glarn::GlarnCamera::CreateDefaultCamera(width, height, proxy.PixelAspectRatio()));
    proxy.RecreateView(static_cast<unsigned>(width), static_cast<unsigned>(height),
                       proxy.ActiveViewStateConst().renderOptions.downsample);
    proxy.SetDirty(true);
}

void PerspectiveCameraController::Reset()
{
    auto& proxy = *Proxy();
    const double ratio = proxy.DevicePixelRatio();
    Resize(static_cast<int>(proxy.WidgetWidth() * ratio), static_cast<int>(proxy.WidgetHeight() * ratio));
}

void PerspectiveCameraController::SetZoomTarget(int x, int y) { m_zoomTarget = QPoint(x, y); }

void PerspectiveCameraController::WheelZoom(int steps, int, int)
{
    auto& state = Proxy()->ActiveViewState();
    state.zoom = std::clamp(state.zoom * std::pow(1.1, steps), MinimumZoom(), MaximumZoom());
    state.scaleToFit = false;
    Proxy()->SetDirty(true);
}

void PerspectiveCameraController::PanView(int dx, int dy, int) { PanViewState(*Proxy(), dx, dy); }

void OrthoCameraController::Resize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    auto& proxy = *Proxy();
    proxy.RecreateView(static_cast<unsigned>(width), static_cast<unsigned>(height),
                       proxy.ActiveViewStateConst().renderOptions.downsample);
    proxy.SetDirty(true);
}

void OrthoCameraController::Reset()
{
    auto& proxy = *Proxy();
    const double ratio = proxy.DevicePixelRatio();
    Resize(static_cast<int>(proxy.WidgetWidth() * ratio), static_cast<int>(proxy.WidgetHeight() * ratio));
}

void OrthoCameraController::SetZoomTarget(int x, int y) { m_zoomTarget = QPoint(x, y); }

void OrthoCameraController::WheelZoom(int steps, int, int)
{
    auto& state = Proxy()->ActiveViewState();
    state.zoom = SteppedZoom(state.zoom, steps, MinimumZoom(), MaximumZoom());
    state.scaleToFit = false;
    Proxy()->SetDirty(true);
}

void OrthoCameraController::PanView(int dx, int dy, int) { PanViewState(*Proxy(), dx, dy); }

std::shared_ptr<CameraController> CreateCameraController(const std::shared_ptr<TimelineProxy>& proxy)
{
    std::shared_ptr<CameraController> controller;
    switch (proxy->ActiveViewStateConst().viewType) {
    case ledra::PanelRenderState::ViewType_NoCamera:
        controller = std::make_shared<NoCameraController>(proxy);
        proxy->SetCamera(nullptr);
        RecreateAtTimelineSize(*proxy);
        break;
    case ledra::PanelRenderState::ViewType_ActiveCamera:
        controller = std::make_shared<ActiveCameraController>(proxy);
        break;
    case ledra::PanelRenderState::ViewType_Perspective:
        controller = std::make_shared<PerspectiveCameraController>(proxy);
        break;
    default: controller = std::make_shared<OrthoCameraController>(proxy); break;
    }
    const double ratio = proxy->DevicePixelRatio();
    controller->Resize(static_cast<int>(proxy->WidgetWidth() * ratio), static_cast<int>(proxy->WidgetHeight() * ratio));
    return controller;
}

qvtl::matl::QvPoint<3, float> RotatedOrientation(const float matrix[16], float angleX, float angleY)
{
    qvtl::matl::QvMatrix<4, 4, float> orientation;
    for (int i = 0; i < 12; ++i)
        orientation[i] = matrix[i];
    orientation[3] = orientation[7] = orientation[11] = 0.0f;
    orientation[12] = orientation[13] = orientation[14] = 0.0f;
    orientation[15] = 1.0f;
    qvtl::matl::QvMatrix<4, 4, float> rotation;
    rotation.RotateX(angleX);
    rotation.RotateY(angleY);
    orientation *= rotation;
    return qvtl::matl::QuaternionToEulerAngles(qvtl::matl::QuaternionFromMatrix(orientation));
}

} // namespace kesp::ui::viewer
