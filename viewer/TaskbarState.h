#pragma once

namespace kesp::ui::viewer {

/// False only when an auto-hiding taskbar sits at the top edge of the screen. Linux desktops give
/// no such state to programs (the window manager keeps maximised windows clear of its panels),
/// so this is always true here.
bool HasNoTopAutoHideTaskbar();

} // namespace kesp::ui::viewer
