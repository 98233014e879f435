#pragma once

#include <memory>

namespace kesp::ui::viewer {

class CameraController;
class TimelineProxy;
class ToolMode;

/// A new tool for a tool-mode code from 1001 to 1016 with its cursors (and, for the hand and
/// camera tools, the view's camera controller, which may be empty); empty for any other code.
std::shared_ptr<ToolMode> CreateToolMode(const std::shared_ptr<TimelineProxy>& proxy,
                                         const std::shared_ptr<CameraController>& cameraController, int mode);

} // namespace kesp::ui::viewer
