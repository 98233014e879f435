#pragma once

#include "engines/ledra/view/PanelRenderState.h"
#include "qvtl/matl/QvPoint.h"

#include <QObject>
#include <QPoint>

#include <memory>

namespace kesp::ui::viewer {

class TimelineProxy;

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

/// The Active Camera view (type 1).
class ActiveCameraController : public CameraController {
    Q_OBJECT

public:
    using CameraController::CameraController;
    void PanView(int dx, int dy, int phase) override;
    /// 0.1 per step from the zoom rounded to tenths, within [0.1, 8].
    void WheelZoom(int steps, int steps2, int phase) override;
    void Reset() override;
};

/// The free perspective view (type 2).
class PerspectiveCameraController : public CameraController {
    Q_OBJECT

public:
    using CameraController::CameraController;
    void Resize(int width, int height) override;
    void Reset() override;
    void SetZoomTarget(int x, int y) override;
    void WheelZoom(int steps, int steps2, int phase) override;
    void PanView(int dx, int dy, int phase) override;
    QPoint ZoomTarget() const { return m_zoomTarget; }

private:
    QPoint m_zoomTarget;
};

/// The orthographic views (types 3 to 8 and any other value).
class OrthoCameraController : public CameraController {
    Q_OBJECT

public:
    using CameraController::CameraController;
    void Resize(int width, int height) override;
    void Reset() override;
    void SetZoomTarget(int x, int y) override;
    void WheelZoom(int steps, int steps2, int phase) override;
    void PanView(int dx, int dy, int phase) override;
    QPoint ZoomTarget() const { return m_zoomTarget; }

private:
    QPoint m_zoomTarget;
};

/// The controller of the proxy's active view type, sized to the view. The flat view drops the
/// proxy's engine camera and recreates the engine view at the timeline's size.
std::shared_ptr<CameraController> CreateCameraController(const std::shared_ptr<TimelineProxy>& proxy);

/// The flat view's wheel law: the zoom after `steps` wheel steps from `zoom`, clamped to
/// [minimum, maximum].
double SteppedZoom(double zoom, int steps, double minimum, double maximum);

/// The rotation part of the matrix turned by angleX about X and then angleY about Y (radians),
/// as Euler angles.
qvtl::matl::QvPoint<3, float> RotatedOrientation(const float matrix[16], float angleX, float angleY);

} // namespace kesp::ui::viewer

Q_DECLARE_METATYPE(kesp::ledra::PanelRenderState::ViewType)
