/*
 * Turns navigation gestures into changes of the 2D picture's pan and zoom or of a perspective
 * camera's pose, and picks the controller that suits the view type. Navigate maps an operation
 * code to a virtual method, then signals the change. The perspective methods get a usable camera
 * from Camera(), alter it and copy its pose into the active view state with Publish, from which
 * Resize can rebuild the camera later. Camera and view state are reached through the shared proxy,
 * so a new controller carries on from what the last one left there.
 */
#include "viewer/camera/CameraController.h"

#include "viewer/camera/ActiveCameraController.h"
#include "viewer/camera/OrthoCameraController.h"

#include "common/application/KespDocument.h"
#include "engines/glarn/GlarnSelect.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "qvtl/matl/QvMatrix.h"
#include "qvtl/matl/QvQuaternion.h"
#include "render/TimelineProxy.h"
#include "viewer/geometry/ViewGeometry.h"
#include "viewer/selection/CanvasSelection.h"

#include <QGuiApplication>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace kesp::ui::viewer {

namespace {

// The tolerance is relative to b alone, so with b at 0 only an exact 0 matches.
bool NearlyEqual(double a, double b) { return std::abs(a - b) <= 1e-12 * std::abs(b); }

} // namespace

void RecreateViewAtTimelineSize(TimelineProxy& proxy)
{
    proxy.RecreateView(static_cast<unsigned>(proxy.Width()), static_cast<unsigned>(proxy.Height()),
                       proxy.ActiveViewStateConst().renderOptions.downsample);
}

// Adds to the pan already there, so dx and dy must be increments since the last call, not
// distances from the press. panY grows in the opposite direction to dy.
void PanPicture(TimelineProxy& proxy, int dx, int dy)
{
    auto& state = proxy.ActiveViewState();
    state.panX += dx;
    state.panY -= dy;
    proxy.SetDirty(true);
}

CameraController::CameraController(const std::shared_ptr<TimelineProxy>& proxy)
    : QObject(nullptr)
    , m_proxy(proxy)
{
    // A static local registers the type once, however many controllers are made. Qt needs the
    // registration to carry the signal's argument through a queued connection.
    static const int registered = qRegisterMetaType<ledra::PanelRenderState::ViewType>();
    Q_UNUSED(registered);
}

CameraController::~CameraController() = default;

// The base versions do nothing, so Navigate can send any operation to any controller and one
// without that gesture ignores it.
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

// For operation 6, a and b are the two wheel step counts rather than pixel distances. Operation 7
// orbits the world origin; a caller with another pivot has to call Orbit directly.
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
    // Emitted after the gesture has run, so receivers read the updated state. It depends on the
    // phase alone: an unknown operation or an ignored gesture still signals.
    if (phase >= 0 && phase <= 2)
        emit SignalCameraChanged(
            static_cast<ledra::PanelRenderState::ViewType>(m_proxy->ActiveViewStateConst().viewType));
}

// Moves to the next multiple of a step that grows with the zoom: 0.37 goes to 0.4 with one step in
// and to 0.3 with one step out. The step is chosen once from the starting zoom, so three steps in
// from 0.95 give 1.2, not a switch to whole numbers at 1.
double SteppedZoom(double zoom, int steps, double minimum, double maximum)
{
    // Without this exit, zero steps would fall into the rounding-up branch below and turn 0.37
    // into 0.4.
    if (steps == 0)
        return std::clamp(zoom, minimum, maximum);
    // When zooming out, a zoom at a threshold counts as below it, so 1 steps down by 0.1.
    auto below = [&](double threshold) { return zoom < threshold || (steps < 0 && NearlyEqual(zoom, threshold)); };
    const double step = below(0.1) ? 0.01 : below(1.0) ? 0.1 : below(10.0) ? 1.0 : 10.0;
    const double scale = 1.0 / step;
    double d = zoom * scale;
    const double nearest = std::round(d);
    // Snaps away floating-point noise before floor or ceil. 0.07 * 100 comes out slightly above 7,
    // so a step out would round up to 8, subtract 1 and stay at 0.07 for good.
    if (NearlyEqual(d, nearest))
        d = nearest;
    // Dividing by the scale gives the double closest to the decimal: 3 / 10 is 0.3, while 3 * 0.1
    // is slightly more.
    const double result = steps > 0 ? (std::floor(d) + steps) / scale : (std::ceil(d) + steps) / scale;
    return std::clamp(result, minimum, maximum);
}

void NoCameraController::PanView(int dx, int dy, int) { PanPicture(*Proxy(), dx, dy); }

void NoCameraController::WheelZoom(int steps, int, int)
{
    auto& state = Proxy()->ActiveViewState();
    state.zoom = SteppedZoom(state.zoom, steps, MinimumZoom(), MaximumZoom());
    // The wheel sets an explicit zoom, so fitting is switched off with it.
    state.scaleToFit = false;
    Proxy()->SetDirty(true);
}

void NoCameraController::Reset() { RecreateViewAtTimelineSize(*Proxy()); }

namespace {

using Point3 = PerspectiveCameraController::Point3;

// Marks an unset zoom target when it stands in all three coordinates.
constexpr float kNoPoint = std::numeric_limits<float>::max();

Point3 Plus(const Point3& a, const Point3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Point3 Times(const Point3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
bool IsTiny(const Point3& a)
{
    constexpr float kTiny = 1e-5f;
    return std::abs(a.x) <= kTiny && std::abs(a.y) <= kTiny && std::abs(a.z) <= kTiny;
}
// A vector with every component within 1e-5 of zero comes back as it is, which avoids dividing by
// a zero length. Callers therefore can't count on unit length.
Point3 NormalisedUnlessTiny(const Point3& a)
{
    if (IsTiny(a))
        return a;
    const float length = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return Times(a, 1.0f / length);
}

} // namespace

namespace {

std::array<float, 3> Stored(const Point3& p) { return {p.x, p.y, p.z}; }
Point3 Restored(const std::array<float, 3>& p) { return {p[0], p[1], p[2]}; }

} // namespace

int PerspectiveCameraController::OrbitFlip() const { return Proxy()->ActiveViewStateConst().orbitFlip; }

// Copies the pose into the view state, where Resize finds it once the live camera is gone. A
// camera without a positive field of view is skipped, so it can't overwrite the stored perspective
// pose.
void PerspectiveCameraController::Publish()
{
    const auto& camera = Proxy()->Camera();
    if (!camera || camera->FieldOfView() <= 0.0)
        return;
    auto& state = Proxy()->ActiveViewState();
    state.cameraPosition = Stored(camera->Position());
    state.cameraZoom = camera->Zoom();
    state.cameraAngles = Stored(camera->EulerAngles());
}

bool PerspectiveCameraController::HasZoomTarget() const
{
    return !(m_zoomTarget.x == kNoPoint && m_zoomTarget.y == kNoPoint && m_zoomTarget.z == kNoPoint);
}

// Returns the proxy's perspective camera, first building one through Reset if there is none or its
// field of view is not positive. The result is still null when the widget has no area, since
// Resize then returns early, so each caller checks it. The pointer is not owned and must not be
// kept past a Resize, which replaces the camera.
glarn::GlarnCamera* PerspectiveCameraController::Camera()
{
    if (!Proxy()->Camera() || Proxy()->Camera()->FieldOfView() <= 0.0)
        Reset();
    const auto& camera = Proxy()->Camera();
    return camera && camera->FieldOfView() > 0.0 ? camera.get() : nullptr;
}

void PerspectiveCameraController::MovedTo(const Point3& position)
{
    auto* cameraPointer = Camera();
    if (!cameraPointer)
        return;
    auto& camera = *cameraPointer;
    const Point3 before = camera.Position();
    // Recorded only for a real move. Orbit derives the last direction of travel from this value,
    // and a move of zero length would otherwise erase it.
    if (position != before)
        Proxy()->ActiveViewState().lastCameraPosition = Stored(before);
    camera.UpdatePosition(position);
    Publish();
    Proxy()->SetDirty(true);
}

// The camera goes against dx, so the picture goes with it: dx = 10 moves it by -10 times its right
// vector. dy is added along the up vector with its sign unchanged.
void PerspectiveCameraController::PanCamera(int dx, int dy, int)
{
    auto* cameraPointer = Camera();
    if (!cameraPointer)
        return;
    auto& camera = *cameraPointer;
    const Point3 right = camera.RightVector();
    const Point3 up = camera.UpVector();
    MovedTo(Plus(camera.Position(), Plus(Times(right, static_cast<float>(-dx)), Times(up, static_cast<float>(dy)))));
}

void PerspectiveCameraController::PanView(int dx, int dy, int phase) { PanCamera(dx, dy, phase); }

void PerspectiveCameraController::DollyCamera(int, int dy, int)
{
    auto* cameraPointer = Camera();
    if (!cameraPointer)
        return;
    auto& camera = *cameraPointer;
    MovedTo(Plus(camera.Position(), Times(camera.HeadingVector(), static_cast<float>(-dy))));
}

void PerspectiveCameraController::ZoomCamera(int, int dy, int phase)
{
    // Only phase 1 changes the zoom; the press and the release leave it alone.
    if (phase != 1)
        return;
    auto* cameraPointer = Camera();
    if (!cameraPointer)
        return;
    auto& camera = *cameraPointer;
    // dy = 50 multiplies the zoom by 1.05. From dy = -1000 downwards the factor is zero or
    // negative, and the lower bound keeps the zoom positive, which Resize requires of a stored
    // zoom.
    const double zoom = std::max(0.0002, camera.Zoom() * (1.0 + 0.001 * dy));
    // Making the last position equal to the current one gives a directly following Orbit a zero
    // movement hint.
    if (zoom != camera.Zoom())
        Proxy()->ActiveViewState().lastCameraPosition = Stored(camera.Position());
    camera.SetZoom(zoom);
    Publish();
    Proxy()->SetDirty(true);
}

// Sums the angles since the press and applies the total to the orientation saved at phase 0, so
// rounding doesn't build up from event to event. Deltas of 30 and then 20 pixels give 5° from the
// start, not 2° on top of a rounded 3°. Horizontal travel turns about Y and vertical travel about
// X, hence the swapped arguments.
void PerspectiveCameraController::RotateCamera(int dx, int dy, int phase)
{
    auto* cameraPointer = Camera();
    if (!cameraPointer)
        return;
    auto& camera = *cameraPointer;
    if (phase == 0) {
        m_rotationStart = camera.RotationMatrix();
        m_rotateAngleX = 0.1f * dx;
        m_rotateAngleY = 0.1f * dy;
    } else if (phase == 1 || phase == 2) {
        m_rotateAngleX += 0.1f * dx;
        m_rotateAngleY += 0.1f * dy;
    }
    constexpr float kRadians = 0.017453292f;
    camera.SetEulerAngles(
        RotatedOrientation(m_rotationStart.Data(), m_rotateAngleY * kRadians, m_rotateAngleX * kRadians));
    Publish();
    Proxy()->SetDirty(true);
}

// Moves the camera instead of changing its zoom value, using only the second step count. It heads
// for the point found by SetZoomTarget, or straight ahead when there is none or Alt is held. The
// direction is normalised, so a step has the same length however far away the target is.
void PerspectiveCameraController::WheelZoom(int, int steps2, int)
{
    auto* cameraPointer = Camera();
    if (!cameraPointer)
        return;
    auto& camera = *cameraPointer;
    const Point3 position = camera.Position();
    Point3 direction = camera.HeadingVector();
    if (HasZoomTarget() && !(QGuiApplication::keyboardModifiers() & Qt::AltModifier))
        direction = NormalisedUnlessTiny(
            {m_zoomTarget.x - position.x, m_zoomTarget.y - position.y, m_zoomTarget.z - position.z});
    MovedTo(Plus(position, Times(direction, kWheelStep * steps2)));
}

void PerspectiveCameraController::SetZoomTarget(int x, int y)
{
    // Cleared first, so every early return, miss or exception below leaves no target rather than
    // an outdated one.
    m_zoomTarget = {kNoPoint, kNoPoint, kNoPoint};
    const auto document = Proxy()->Document();
    // Camera() is tested before View() because it may run Reset, which recreates the view.
    if (!Camera() || !document || !Proxy()->View() || !PreparePicking(Proxy()))
        return;
    try {
        // The canvas point under the view point, then the nearest scene point there.
        const ViewParameters view = ViewParametersOf(*Proxy());
        const auto canvas = MapPoint(x, y, view);
        Point3 hit;
        if (document->Select().ClickIntersect(Proxy()->View(), static_cast<int>(canvas.x), static_cast<int>(canvas.y),
                                              hit))
            m_zoomTarget = hit;
    } catch (const std::runtime_error&) {
        // A view that cannot be inverted (zoom 0) has no point under the cursor.
    }
}

void PerspectiveCameraController::Orbit(int dx, int dy, const float pivot[3], int)
{
    auto* cameraPointer = Camera();
    if (!cameraPointer)
        return;
    auto& camera = *cameraPointer;
    const Point3 position = camera.Position();
    const Point3 centre{pivot[0], pivot[1], pivot[2]};
    auto& state = Proxy()->ActiveViewState();
    // Must be read before MovedTo below, which overwrites the stored last position.
    const Point3 last = Restored(state.lastCameraPosition);
    const Point3 move{position.x - last.x, position.y - last.y, position.z - last.z};
    const qvtl::matl::QvMatrix<4, 4, float> rotation = camera.RotationMatrix();
    // 600 pixels make half a turn, so 100 pixels swing the camera by 30°.
    constexpr double kPerPixel = 3.14159265358979323846 / 600.0;
    Point3 newPosition;
    // Starts from the current angles because OrbitCameraPose leaves them untouched when it can't
    // compute new ones.
    Point3 angles = camera.EulerAngles();
    // The camera keeps its turn relative to its line of sight to the pivot.
    state.orbitPivot = Stored(centre);
    OrbitCameraPose(position, centre, rotation.Data(), static_cast<float>(dx * kPerPixel),
                    static_cast<float>(dy * kPerPixel), state.orbitFlip, move, centre, newPosition, angles);
    // MovedTo publishes the new position with the old angles, so Publish has to run again once the
    // angles are set.
    MovedTo(newPosition);
    camera.SetEulerAngles(angles);
    Publish();
}

void PerspectiveCameraController::Resize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    auto& proxy = *Proxy();
    const auto old = proxy.Camera();
    const bool keep = old && old->FieldOfView() > 0.0;
    Point3 position{0.0f, 0.0f, static_cast<float>(std::max(1, proxy.Height()) * 0.5 / std::tan(kFieldOfView * 0.5))};
    Point3 angles{};
    // Without a camera of its own (another view type was shown, or the project was reopened) the
    // view takes back the pose its state keeps.
    const auto& state = proxy.ActiveViewStateConst();
    // A zero, negative, infinite or NaN zoom means there is no usable stored pose, and the default
    // is taken.
    const bool stored = !keep && state.cameraZoom > 0.0 && std::isfinite(state.cameraZoom);
    if (keep) {
        position = old->Position();
        angles = old->EulerAngles();
    } else if (stored) {
        position = Restored(state.cameraPosition);
        angles = Restored(state.cameraAngles);
    }
    auto camera = glarn::GlarnCamera::Create(position, angles, kNearClip, kFarClip, static_cast<double>(width) / height,
                                             kFieldOfView, width, height, proxy.PixelAspectRatio());
    if (keep) {
        // Keep how far the user zoomed: the old zoom over its field of view's own at its height.
        const double ownZoom = std::max(1, old->Height()) * 0.5 / std::tan(old->FieldOfView() * 0.5);
        // If the old camera's own zoom was 500 and the user had 1000, the ratio is 2, so a new
        // camera that starts at 800 gets 1600.
        camera->SetZoom(camera->Zoom() * old->Zoom() / ownZoom);
    } else if (stored) {
        // Used as stored, without scaling to the new height, because the size it was saved at is
        // not known here.
        camera->SetZoom(state.cameraZoom);
    }
    // Has to come before Publish, which reads the camera back from the proxy.
    proxy.SetCamera(camera);
    Publish();
    proxy.RecreateView(static_cast<unsigned>(width), static_cast<unsigned>(height),
                       proxy.ActiveViewStateConst().renderOptions.downsample);
    proxy.SetDirty(true);
}

// Resizes to the widget's size in device pixels: 400 x 300 at a ratio of 2 becomes 800 x 600. A
// live perspective camera keeps its pose and relative zoom through this.
void PerspectiveCameraController::Reset()
{
    auto& proxy = *Proxy();
    const double ratio = proxy.DevicePixelRatio();
    Resize(static_cast<int>(proxy.WidgetWidth() * ratio), static_cast<int>(proxy.WidgetHeight() * ratio));
}

// Moves the position around the pivot, then carries the camera's turn over by combining the aim at
// the new position, the inverse of the old aim and the old world matrix. A camera that looked
// exactly along its old aim cancels that inverse and ends up with the new aim; any extra tilt is
// kept. The old aim is taken at target and the new one at pivot, so the two may differ.
void OrbitCameraPose(const qvtl::matl::QvPoint<3, float>& position, const qvtl::matl::QvPoint<3, float>& target,
                     const float worldMatrix[16], float angleA, float angleB, int& flip,
                     const qvtl::matl::QvPoint<3, float>& hint, const qvtl::matl::QvPoint<3, float>& pivot,
                     qvtl::matl::QvPoint<3, float>& newPosition, qvtl::matl::QvPoint<3, float>& eulerAngles)
{
    newPosition = glarn::GlarnCamera::OrbitCamera(position, pivot, angleA, angleB, flip, hint);
    qvtl::matl::QvMatrix<4, 4, float> a = glarn::GlarnCamera::AutoOrientMatrix(position, target);
    const qvtl::matl::QvMatrix<4, 4, float> b = glarn::GlarnCamera::AutoOrientMatrix(newPosition, pivot);
    // newPosition is already set here, but eulerAngles keeps the caller's value, so callers must
    // initialise it.
    if (!a.IsInvertible())
        return;
    a.Invert();
    qvtl::matl::QvMatrix<4, 4, float> c = b;
    c *= a;
    float elements[16];
    for (int i = 0; i < 16; ++i)
        elements[i] = worldMatrix[i];
    c *= qvtl::matl::QvMatrix<4, 4, float>(elements);
    eulerAngles = qvtl::matl::QuaternionToEulerAngles(qvtl::matl::QuaternionFromMatrix(c));
}

std::shared_ptr<CameraController> CreateCameraController(const std::shared_ptr<TimelineProxy>& proxy)
{
    std::shared_ptr<CameraController> controller;
    switch (proxy->ActiveViewStateConst().viewType) {
    case ledra::PanelRenderState::ViewType_NoCamera:
        controller = std::make_shared<NoCameraController>(proxy);
        // With no live camera left, a later perspective controller restores its pose from the view
        // state.
        proxy->SetCamera(nullptr);
        RecreateViewAtTimelineSize(*proxy);
        break;
    case ledra::PanelRenderState::ViewType_ActiveCamera:
        controller = std::make_shared<ActiveCameraController>(proxy);
        break;
    case ledra::PanelRenderState::ViewType_Perspective:
        controller = std::make_shared<PerspectiveCameraController>(proxy);
        break;
    default: controller = std::make_shared<OrthoCameraController>(proxy); break;
    }
    // The first Resize runs only after the controller is fully constructed, as it is virtual. For
    // the perspective view this call creates the camera or restores its pose.
    const double ratio = proxy->DevicePixelRatio();
    controller->Resize(static_cast<int>(proxy->WidgetWidth() * ratio), static_cast<int>(proxy->WidgetHeight() * ratio));
    return controller;
}

// Applies the two turns, in radians, to the rotation part of the matrix and returns the result as
// Euler angles.
qvtl::matl::QvPoint<3, float> RotatedOrientation(const float matrix[16], float angleX, float angleY)
{
    qvtl::matl::QvMatrix<4, 4, float> orientation;
    for (int i = 0; i < 12; ++i)
        orientation[i] = matrix[i];
    // Elements 3, 7, 11 and 12 to 14 are reset so that no translation, in either storage order,
    // reaches the quaternion conversion.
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
