#pragma once

#include "viewer/camera/CameraController.h"

namespace kesp::glarn {
class GlarnCamera;
}

namespace kesp::ui::viewer {

/// The orthographic views (types 3 to 8, Front, Back, Left, Right, Top and Bottom; any other
/// value is treated as an orthographic view that does not pan): slides and zooms the view's own
/// orthographic camera, which looks along the view type's axis. The pose, zoom, zoom anchor and
/// clip offset live in the view state, so switching away and back or reopening restores them.
class OrthoCameraController : public CameraController {
    Q_OBJECT

public:
    using Point3 = qvtl::matl::QvPoint<3, float>;

    static constexpr double kNearClip = 0.0001;
    static constexpr double kFarClip = 2000000.0;
    /// How far a new view's camera stands from the origin, back along its heading.
    static constexpr float kStartDistance = 1000000.0f;
    static constexpr double kMinimumCameraZoom = 0.0002;

    using CameraController::CameraController;
    /// The picture follows the mouse: the camera moves against it by the travel over the zoom.
    void PanCamera(int dx, int dy, int phase) override;
    void DollyCamera(int dx, int dy, int phase) override;
    /// Dragging up zooms in, 0.1 % per pixel.
    void ZoomCamera(int dx, int dy, int phase) override;
    void PanView(int dx, int dy, int phase) override;
    /// Each step in multiplies the zoom by 1.1, each step out by 0.9.
    void WheelZoom(int steps, int steps2, int phase) override;
    /// Anchors the next zoom at the view point (x, y) (device pixels, y down; the view centre with
    /// Alt), so the scene point there keeps its place on screen.
    void SetZoomTarget(int x, int y) override;
    void Resize(int width, int height) override;
    void Reset() override;

    /// The orientation of a view type's camera as Euler angles (Front looks along -z, Back along
    /// +z, Left along +x, Right along -x, Top along -y and Bottom along +y).
    static Point3 AnglesOf(int viewType);

private:
    /// The view's orthographic camera, made at the view's size when it has none; null for a view
    /// without a size.
    glarn::GlarnCamera* Camera();
    void ApplyZoom(double zoom);
    void Publish();
};

} // namespace kesp::ui::viewer
