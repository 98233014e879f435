#pragma once

#include "viewer/tools/ToolMode.h"

namespace kesp::ui::viewer {

/// A tool that drives the view's camera controller: press, move and release navigate with the
/// tool's operation in phases 0, 1 and 2.
class CameraToolMode : public ToolMode {
    Q_OBJECT

public:
    CameraToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                   const std::shared_ptr<CameraController>& controller, int operation);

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
};

class PanCameraToolMode : public CameraToolMode {
    Q_OBJECT

public:
    PanCameraToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                      const std::shared_ptr<CameraController>& controller);

private:
    int m_field = 0;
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

private:
    int m_field = 0;
};

/// Uses the selection tool's controls.
class ZoomCameraToolMode : public CameraToolMode {
    Q_OBJECT

public:
    ZoomCameraToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                       const std::shared_ptr<CameraController>& controller);
    std::map<int, int> DefaultControlTypes() override;
};

/// Orbits the camera about the origin and signals the change itself.
class OrbitToolMode : public CameraToolMode {
    Q_OBJECT

public:
    OrbitToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                  const std::shared_ptr<CameraController>& controller);

protected:
    void Step(CameraController& controller, int dx, int dy, int phase) override;

private:
    float m_orbitA = 0.0f;
    float m_orbitB = 0.0f;
};

} // namespace kesp::ui::viewer
