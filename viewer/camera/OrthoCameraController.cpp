/*
 * Drives the axis-aligned orthographic views with one camera held by the proxy, while the active
 * view state keeps the lasting copy of its pose. A gesture first asks Camera(), which goes through
 * Reset and Resize to build a camera from that state when the proxy has none or one that is not
 * orthographic. Pans and zooms change the camera, copy it back with Publish and mark the proxy
 * dirty; the zoom target writes its anchor and offset to both itself. Resize makes a new camera
 * from the state, so a change that never reached the state is lost there.
 */
#include "viewer/camera/OrthoCameraController.h"

#include "editors/ViewportProjection.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "qvtl/matl/QvQuaternion.h"
#include "render/TimelineProxy.h"

#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace kesp::ui::viewer {

namespace {

using Point3 = OrthoCameraController::Point3;
using Matrix4 = qvtl::matl::QvMatrix<4, 4, float>;

struct Axes {
    Point3 right;
    Point3 up;
};

// The view's right and up in the world, per view type; the camera's back is right x up.
Axes AxesOf(int viewType)
{
    switch (viewType) {
    case ledra::PanelRenderState::ViewType_Back: return {{-1, 0, 0}, {0, 1, 0}};
    case ledra::PanelRenderState::ViewType_Left: return {{0, 0, 1}, {0, 1, 0}};
    case ledra::PanelRenderState::ViewType_Right: return {{0, 0, -1}, {0, 1, 0}};
    case ledra::PanelRenderState::ViewType_Top: return {{1, 0, 0}, {0, 0, -1}};
    case ledra::PanelRenderState::ViewType_Bottom: return {{-1, 0, 0}, {0, 0, -1}};
    default: return {{1, 0, 0}, {0, 1, 0}};
    }
}

Point3 Cross(const Point3& a, const Point3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The travel of a pan in world units before the zoom, per view type.
Point3 PanMove(int viewType, int dx, int dy)
{
    const float x = static_cast<float>(dx);
    const float y = static_cast<float>(dy);
    // Each row is -dx times the right axis plus dy times the up axis of AxesOf, so the two tables
    // must change together. For Left, right is (0, 0, 1) and up is (0, 1, 0), which gives (0, dy,
    // -dx).
    switch (viewType) {
    case ledra::PanelRenderState::ViewType_Front: return {-x, y, 0};
    case ledra::PanelRenderState::ViewType_Back: return {x, y, 0};
    case ledra::PanelRenderState::ViewType_Left: return {0, y, -x};
    case ledra::PanelRenderState::ViewType_Right: return {0, y, x};
    case ledra::PanelRenderState::ViewType_Top: return {-x, 0, -y};
    case ledra::PanelRenderState::ViewType_Bottom: return {x, 0, -y};
    default: return {0, 0, 0};
    }
}

std::array<float, 3> Stored(const Point3& p) { return {p.x, p.y, p.z}; }

bool IsFinite(const std::array<float, 3>& p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

} // namespace

Point3 OrthoCameraController::AnglesOf(int viewType)
{
    const Axes axes = AxesOf(viewType);
    // The three axes become the columns of a rotation. For Left, (0, 0, 1) x (0, 1, 0) gives the
    // back (-1, 0, 0), so the camera looks along +x.
    const Point3 back = Cross(axes.right, axes.up);
    Matrix4 rotation;
    const Point3 columns[3] = {axes.right, axes.up, back};
    for (int c = 0; c < 3; ++c) {
        rotation(0, c) = columns[c].x;
        rotation(1, c) = columns[c].y;
        rotation(2, c) = columns[c].z;
    }
    return qvtl::matl::QuaternionToEulerAngles(qvtl::matl::QuaternionFromMatrix(rotation));
}

glarn::GlarnCamera* OrthoCameraController::Camera()
{
    // Reset builds nothing for a view without a size, so the camera is fetched and tested again
    // afterwards. The proxy owns the result, and a later Resize replaces it, so the pointer is not
    // for keeping.
    if (!Proxy()->Camera() || !Proxy()->Camera()->IsOrthographic())
        Reset();
    const auto& camera = Proxy()->Camera();
    return camera && camera->IsOrthographic() ? camera.get() : nullptr;
}

void OrthoCameraController::Publish()
{
    const auto& camera = Proxy()->Camera();
    if (!camera || !camera->IsOrthographic())
        return;
    auto& state = Proxy()->ActiveViewState();
    state.cameraPosition = Stored(camera->Position());
    state.cameraZoom = camera->Zoom();
    state.cameraAngles = Stored(camera->EulerAngles());
}

void OrthoCameraController::PanCamera(int dx, int dy, int)
{
    auto* camera = Camera();
    if (!camera)
        return;
    auto& state = Proxy()->ActiveViewState();
    const Point3 move = PanMove(state.viewType, dx, dy);
    const Point3 position = camera->Position();
    if (move.x != 0.0f || move.y != 0.0f || move.z != 0.0f)
        state.lastCameraPosition = Stored(position);
    // At zoom 1 the frustum spans one world unit per pixel, so the travel shrinks as the zoom
    // grows: at zoom 2 a drag of 10 pixels moves the camera 5 units. ApplyZoom and Resize keep the
    // zoom at kMinimumCameraZoom or more, which keeps this divisor from being zero.
    const float zoom = static_cast<float>(camera->Zoom());
    camera->UpdatePosition({position.x + move.x / zoom, position.y + move.y / zoom, position.z + move.z / zoom});
    Publish();
    Proxy()->SetDirty(true);
}

void OrthoCameraController::PanView(int dx, int dy, int phase) { PanCamera(dx, dy, phase); }

// In a parallel projection, moving along the heading changes no sizes on screen, so the dolly
// gesture zooms.
void OrthoCameraController::DollyCamera(int dx, int dy, int phase) { ZoomCamera(dx, dy, phase); }

void OrthoCameraController::ApplyZoom(double zoom)
{
    auto* camera = Camera();
    if (!camera)
        return;
    // The callers' factors can reach zero or less, as with a drag of 1000 pixels down in one call;
    // those end at the smallest zoom. There is no upper limit here.
    zoom = std::max(zoom, kMinimumCameraZoom);
    if (zoom != camera->Zoom())
        Proxy()->ActiveViewState().lastCameraPosition = Stored(camera->Position());
    camera->SetZoom(zoom);
    Publish();
}

void OrthoCameraController::ZoomCamera(int, int dy, int)
{
    auto* camera = Camera();
    if (!camera)
        return;
    ApplyZoom(camera->Zoom() * (1.0 - 0.001 * dy));
    Proxy()->SetDirty(true);
}

void OrthoCameraController::WheelZoom(int, int steps2, int)
{
    auto* camera = Camera();
    if (!camera)
        return;
    // The factor is linear within one call: 3 steps give 1.3, and -2 give 0.8.
    ApplyZoom(camera->Zoom() * (1.0 + 0.1 * steps2));
    Proxy()->SetDirty(true);
}

void OrthoCameraController::SetZoomTarget(int x, int y)
{
    auto* camera = Camera();
    if (!camera)
        return;
    auto& proxy = *Proxy();
    const double ratio = proxy.DevicePixelRatio();
    const int width = static_cast<int>(proxy.WidgetWidth() * ratio);
    const int height = static_cast<int>(proxy.WidgetHeight() * ratio);
    if (width <= 0 || height <= 0)
        return;
    float tx = static_cast<float>(x);
    // The view point counts y downwards and the viewport upwards: 100 in a view 600 high becomes
    // 500.
    float ty = static_cast<float>(height - y);
    if (QGuiApplication::keyboardModifiers() & Qt::AltModifier) {
        tx = width * 0.5f;
        ty = height * 0.5f;
    }
    // Takes the target back through the matrix as it is before the new anchor, so this has to come
    // first. In a view 800 wide, tx = 600 becomes clip x 0.5. With the identity as fallback the
    // anchor is simply the clip position.
    Matrix4 inverse = camera->ClipEyeMatrix();
    if (inverse.IsInvertible())
        inverse.Invert();
    else
        inverse = Matrix4();
    const Point3 q = inverse.TransformPoint(Point3{2.0f * tx / width - 1.0f, 2.0f * ty / height - 1.0f, -1.0f});
    auto& state = proxy.ActiveViewState();
    state.clipAnchor = {q.x, q.y};
    camera->SetClipAnchorPoint(q.x, q.y);
    // Scaling about the new anchor moved the picture; the clip offset takes the point back under
    // the cursor.
    const Point3 s = composition::ProjectToViewport(static_cast<unsigned>(width), static_cast<unsigned>(height),
                                                    camera->ClipEyeMatrix(), {q.x, q.y, 0.0f});
    // If the anchor now projects to x = 412 with the cursor at 400, the offset drops by 12.
    // Corrections add up from one target to the next.
    state.clipOffset[0] -= s.x - tx;
    state.clipOffset[1] -= s.y - ty;
    camera->SetClipPosition(state.clipOffset[0], state.clipOffset[1]);
    proxy.SetDirty(true);
}

void OrthoCameraController::Resize(int width, int height)
{
    // A collapsed pane keeps its camera until it has a size again.
    if (width <= 0 || height <= 0)
        return;
    auto& proxy = *Proxy();
    auto& state = proxy.ActiveViewState();
    const Point3 angles = AnglesOf(state.viewType);
    // The angles play no part in this test, as they always come from the view type.
    const bool stored = state.cameraZoom > 0.0 && std::isfinite(state.cameraZoom) && IsFinite(state.cameraPosition);
    if (!stored) {
        // A view never set up starts on its axis, far back, at zoom 1.
        const auto start =
            glarn::GlarnCamera::Create(Point3{0, 0, 0}, angles, -1, 1, -1, 1, kNearClip, kFarClip, 1, 1, 1.0);
        // The 1 x 1 camera serves only to turn the angles into a heading. Front looks along -z, so
        // it starts at (0, 0, 1000000), and the far plane reaches as far again beyond the origin.
        const Point3 heading = start->HeadingVector();
        state.cameraPosition = {-heading.x * kStartDistance, -heading.y * kStartDistance, -heading.z * kStartDistance};
        state.cameraZoom = 1.0;
        state.clipAnchor = {0.0f, 0.0f};
        state.clipOffset = {0.0f, 0.0f};
    }
    // The test of the stored pose does not cover these two pairs, so they are checked in either
    // case.
    for (auto* pair : {&state.clipAnchor, &state.clipOffset}) {
        for (float& value : *pair) {
            if (!std::isfinite(value))
                value = 0.0f;
        }
    }
    const std::array<float, 3>& p = state.cameraPosition;
    auto camera =
        glarn::GlarnCamera::Create(Point3{p[0], p[1], p[2]}, angles, -width / 2.0, width / 2.0, -height / 2.0,
                                   height / 2.0, kNearClip, kFarClip, width, height, proxy.PixelAspectRatio());
    camera->SetClipAnchorPoint(state.clipAnchor[0], state.clipAnchor[1]);
    camera->SetClipPosition(state.clipOffset[0], state.clipOffset[1]);
    camera->SetZoom(std::max(state.cameraZoom, kMinimumCameraZoom));
    proxy.SetCamera(camera);
    proxy.RecreateView(static_cast<unsigned>(width), static_cast<unsigned>(height), state.renderOptions.downsample);
    proxy.SetDirty(true);
}

void OrthoCameraController::Reset()
{
    auto& proxy = *Proxy();
    const double ratio = proxy.DevicePixelRatio();
    Resize(static_cast<int>(proxy.WidgetWidth() * ratio), static_cast<int>(proxy.WidgetHeight() * ratio));
}

} // namespace kesp::ui::viewer
