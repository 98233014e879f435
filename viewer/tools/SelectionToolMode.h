#pragma once

#include "viewer/tools/ToolMode.h"

namespace kesp::ui::viewer {

/// Selects by click and rubber band; every event goes to the controls first.
class SelectionToolMode : public ToolMode {
    Q_OBJECT

public:
    SelectionToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode, const QCursor& cursor,
                      const QCursor& pressedCursor);

    std::map<int, int> DefaultControlTypes() override;
    /// Selects what lies under the press and hands it to the controls; never refuses.
    bool MousePress(MouseState& state) override;
    bool MouseMove(MouseState& state) override;
    bool MouseRelease(MouseState& state) override;
    bool MouseDoubleClick(MouseState& state) override;
    bool AcceptsRubberBand() override;
};

/// Pans the view through the view's camera controller; Shift holds the first move's axis until
/// the next press.
class HandToolMode : public ToolMode {
    Q_OBJECT

public:
    HandToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode, const QCursor& cursor,
                 const QCursor& pressedCursor, const std::shared_ptr<CameraController>& controller);
    ~HandToolMode() override;

    std::map<int, int> DefaultControlTypes() override;
    bool MousePress(MouseState& state) override;
    bool MouseMove(MouseState& state) override;
    bool MouseRelease(MouseState& state) override;
    void SetCameraController(const std::shared_ptr<CameraController>& controller) override;
    /// 0 undecided, 1 free, 2 horizontal only, 3 vertical only.
    int AxisLock() const { return m_axisLock; }

private:
    std::weak_ptr<CameraController> m_controller;
    int m_axisLock = 0;
};

} // namespace kesp::ui::viewer
