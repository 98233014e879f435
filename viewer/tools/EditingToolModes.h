#pragma once

#include "viewer/tools/SelectionToolMode.h"

namespace kesp::ui::viewer {

/// Draws rectangle, ellipse, polygon, rounded-rectangle and star masks (codes 1004 to 1008).
class MaskShapeToolMode : public ToolMode {
    Q_OBJECT

public:
    MaskShapeToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                      const std::shared_ptr<QObject>& delegate);
    std::map<int, int> DefaultControlTypes() override;
    bool MouseWheel(MouseState& state, int steps) override;
    bool ToolButtonDoubleClicked() override;

private:
    std::shared_ptr<QObject> m_delegate;
};

/// Freehand masks and paths and their point editing (codes 1009 and 1010).
class MaskToolMode : public ToolMode {
    Q_OBJECT

public:
    MaskToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                 const std::shared_ptr<QObject>& delegate);
    std::map<int, int> DefaultControlTypes() override;
    bool MouseDoubleClick(MouseState& state) override;
    bool MouseWheel(MouseState& state, int steps) override;
    bool AcceptsRubberBand() override;

private:
    std::shared_ptr<QObject> m_delegate;
};

} // namespace kesp::ui::viewer
