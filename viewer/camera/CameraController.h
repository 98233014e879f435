#pragma once

#include "engines/ledra/view/PanelRenderState.h"
#include "qvtl/matl/QvMatrix.h"
#include "qvtl/matl/QvPoint.h"

#include <QObject>
#include <QPoint>

#include <memory>

namespace kesp::ui::viewer {

class TimelineProxy;
} // namespace kesp::ui::viewer

namespace kesp::glarn {
class GlarnCamera;
}

namespace kesp::ui::viewer {

/// Turns navigation gestures into changes of a view: of the view state's pan and zoom for the
/// flat view, of the active camera layer for the Active Camera view, of the engine's free
/// camera for the other 3D views. Phases: 0 begin, 1 update, 2 end. Every operation of the base
/// does nothing. The view replaces its controller when the view type changes. GUI thread only.
class CameraController : public QObject {
    Q_OBJECT

public:
    explicit CameraController(const std::shared_ptr<TimelineProxy>& proxy);
    ~CameraController() override;

    const std::shared_ptr<TimelineProxy>& Proxy() const { return m_proxy; }
    double MinimumZoom() const { return m_minimumZoom; }
    double MaximumZoom() const { return m_maximumZoom; }

    virtual void PanCamera(int dx, int dy, int phase);
    virtual void DollyCamera(int dx, int dy, int phase);
    virtual void ZoomCamera(int dx, int dy, int phase);
    virtual void RotateCamera(int dx, int dy, int phase);
    /// The hand tool's pan.
    virtual void PanView(int dx, int dy, int phase);
    /// Positive steps zoom in.
    virtual void WheelZoom(int steps, int steps2, int phase);
    /// The view point the next wheel zoom works towards.
    virtual void SetZoomTarget(int x, int y);
    virtual void Orbit(int dx, int dy, const float pivot[3], int phase);
    /// The view's size in device pixels changed.
    virtual void Resize(int width, int height);
    /// The timeline's size changed.
    virtual void Reset();

    /// 1 dolly, 2 pan camera, 3 zoom camera, 4 rotate, 5 pan view, 6 wheel zoom, 7 orbit about
    /// the origin; anything else calls nothing. Phases 0 to 2 signal the change afterwards.
    void Navigate(int operation, int a, int b, int phase);

signals:
    void SignalCameraChanged(kesp::ledra::PanelRenderState::ViewType type);

private:
    std::shared_ptr<TimelineProxy> m_proxy;
    double m_minimumZoom = 0.015;
    double m_maximumZoom = 64.0;
};

/// The flat view (type 0): pans and zooms the active view state.
class NoCameraController : public CameraController {
    Q_OBJECT

public:
    using CameraController::CameraController;
    void PanView(int dx, int dy, int phase) override;
    void WheelZoom(int steps, int steps2, int phase) override;
    void Reset() override;
};

/// The free perspective view (type 2): flies the view's own engine camera (a 60° vertical field
/// of view, near plane 0.1, far plane 100000). The camera's pose lives in the camera the proxy
/// keeps, so a new size keeps the pose, and is published in the view state after every change;
/// without a perspective camera in the proxy the view takes the state's pose back, or, when the
/// state never had one, the starting pose, straight on to the shot from where its height fills
/// the view.
class PerspectiveCameraController : public CameraController {
    Q_OBJECT

public:
    using Point3 = qvtl::matl::QvPoint<3, float>;

    static constexpr double kFieldOfView = 1.0471976;
    static constexpr double kNearClip = 0.1;
    static constexpr double kFarClip = 100000.0;
    /// World units one wheel step flies.
    static constexpr float kWheelStep = 120.0f;

    using CameraController::CameraController;
    /// Sideways: the scene follows the mouse.
    void PanCamera(int dx, int dy, int phase) override;
    /// Along the heading: dragging up flies forward.
    void DollyCamera(int dx, int dy, int phase) override;
    /// Narrows the view by 0.1 % per pixel dragged down, in the drag phase only.
    void ZoomCamera(int dx, int dy, int phase) override;
    /// Turns in place, 0.1° per pixel, about the camera's own axes at the press.
    void RotateCamera(int dx, int dy, int phase) override;
    void PanView(int dx, int dy, int phase) override;
    /// Flies 120 units per step towards the zoom target, or along the heading without one or with
    /// Alt held.
    void WheelZoom(int steps, int steps2, int phase) override;
    /// The target becomes the nearest point of a visible 3D layer (its picture, or a 3D model's
    /// triangles) under the view point, or none over background.
    void SetZoomTarget(int x, int y) override;
    /// 0.3° per pixel about the pivot, keeping the camera's turn relative to its line of sight
    /// to the pivot.
    void Orbit(int dx, int dy, const float pivot[3], int phase) override;
    void Resize(int width, int height) override;
    void Reset() override;

    /// The point the next wheel step flies towards; every component at the largest float: none.
    Point3 ZoomTarget() const { return m_zoomTarget; }
    bool HasZoomTarget() const;
    int OrbitFlip() const;

private:
    /// Copies the camera's position, zoom and angles into the view state, which keeps them when
    /// the view shows another type and when the project is saved.
    void Publish();
    /// The proxy's free camera, made at the view's size when it has none; null for a view
    /// without a size.
    glarn::GlarnCamera* Camera();
    void MovedTo(const Point3& position);

    Point3 m_zoomTarget{};
    qvtl::matl::QvMatrix<4, 4, float> m_rotationStart;
    float m_rotateAngleX = 0.0f;
    float m_rotateAngleY = 0.0f;
};

/// The controller of the proxy's active view type, sized to the view. The flat view drops the
/// proxy's engine camera and recreates the engine view at the timeline's size.
std::shared_ptr<CameraController> CreateCameraController(const std::shared_ptr<TimelineProxy>& proxy);

/// Recreates the engine view at the timeline's size (the flat and the Active Camera views).
void RecreateViewAtTimelineSize(TimelineProxy& proxy);
/// Moves the 2D picture of the view by (dx, dy) device pixels (y down): it follows the mouse.
void PanPicture(TimelineProxy& proxy, int dx, int dy);

/// The flat view's wheel law: the zoom after `steps` wheel steps from `zoom`, clamped to
/// [minimum, maximum].
double SteppedZoom(double zoom, int steps, double minimum, double maximum);

/// The rotation part of the matrix turned by angleX about X and then angleY about Y (radians),
/// as Euler angles.
qvtl::matl::QvPoint<3, float> RotatedOrientation(const float matrix[16], float angleX, float angleY);

/// Orbits a camera at `position`, looking at `target` and turned by `worldMatrix`, about `pivot`
/// by the angles a and b (radians, `GlarnCamera::OrbitCamera`, which updates `flip`; `hint` is
/// the camera's last move). Writes the new position and, when the look-at matrix of the old pose
/// can be inverted, the new orientation as Euler angles: the camera keeps its turn relative to
/// its line of sight while that line swings from the target to the pivot.
void OrbitCameraPose(const qvtl::matl::QvPoint<3, float>& position, const qvtl::matl::QvPoint<3, float>& target,
                     const float worldMatrix[16], float angleA, float angleB, int& flip,
                     const qvtl::matl::QvPoint<3, float>& hint, const qvtl::matl::QvPoint<3, float>& pivot,
                     qvtl::matl::QvPoint<3, float>& newPosition, qvtl::matl::QvPoint<3, float>& eulerAngles);

} // namespace kesp::ui::viewer

Q_DECLARE_METATYPE(kesp::ledra::PanelRenderState::ViewType)
