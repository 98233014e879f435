#pragma once

#include "qvtl/matl/QvPoint.h"
#include "viewer/tools/ToolMode.h"

namespace kesp::ui::viewer {

/// A tool that drives the view's camera controller: press, move and release navigate with the
/// tool's operation in phases 0, 1 and 2, while the left, right or middle button is down. With an
/// axis lock (the pan and rotate tools) the first move of a drag decides: with Shift the drag
/// keeps to the direction that move mostly took, without it the drag is free.
class CameraToolMode : public ToolMode {
    Q_OBJECT

public:
    CameraToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                   const std::shared_ptr<CameraController>& controller, int operation, bool axisLock = false);
    /// 0 undecided, 1 free, 2 horizontal only, 3 vertical only.
    int AxisLock() const { return m_axisLock; }

    std::map<int, int> DefaultControlTypes() override;
    bool MousePress(MouseState& state) override;
    bool MouseMove(MouseState& state) override;
    bool MouseRelease(MouseState& state) override;
    void SetCameraController(const std::shared_ptr<CameraController>& controller) override;
    std::shared_ptr<CameraController> Controller() const { return m_controller.lock(); }

protected:
    /// One navigation step; the orbit tool orbits itself.
    virtual void Step(CameraController& controller, int dx, int dy, int phase);

private:
    std::weak_ptr<CameraController> m_controller;
    int m_operation = 0;
    bool m_locksAxis = false;
    int m_axisLock = 0;
};

class PanCameraToolMode : public CameraToolMode {
    Q_OBJECT

public:
    PanCameraToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                      const std::shared_ptr<CameraController>& controller);
};

class DollyCameraToolMode : public CameraToolMode {
    Q_OBJECT

public:
    DollyCameraToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                        const std::shared_ptr<CameraController>& controller);
};

class RotateCameraToolMode : public CameraToolMode {
    Q_OBJECT

public:
    RotateCameraToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                         const std::shared_ptr<CameraController>& controller);
};

/// Uses the selection tool's controls.
class ZoomCameraToolMode : public CameraToolMode {
    Q_OBJECT

public:
    ZoomCameraToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                       const std::shared_ptr<CameraController>& controller);
    std::map<int, int> DefaultControlTypes() override;
};

/// Orbits the camera about a pivot found at the press (mode 1011 the centre of the selection,
/// 1012 the scene point under the press) and signals the change itself. Dragging up orbits
/// upwards: the vertical travel is passed with the sign opposite to the other camera tools.
class OrbitToolMode : public CameraToolMode {
    Q_OBJECT

public:
    using Point3 = qvtl::matl::QvPoint<3, float>;

    OrbitToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                  const std::shared_ptr<CameraController>& controller);
    bool MousePress(MouseState& state) override;
    Point3 Pivot() const { return m_pivot; }
    /// The pivot of a press at the view point (x, y) (device pixels, y down).
    Point3 PivotPoint(int x, int y) const;
    /// The mean world position of the selected layers that count: 3D layers and 3D model layers
    /// at their placement's origin, camera layers at theirs unless the view looks through that
    /// camera; the origin when none counts.
    Point3 SelectionCentroid() const;
    /// The nearest scene point of a 3D layer under the view point; the origin over background.
    Point3 ClickPoint(int x, int y) const;

protected:
    void Step(CameraController& controller, int dx, int dy, int phase) override;

private:
    Point3 m_pivot{0.0f, 0.0f, 0.0f};
};

} // namespace kesp::ui::viewer
