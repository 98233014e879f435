#pragma once

namespace kesp::platform {
struct AppBarState;
}

namespace kesp::ui::common {

/// False only when the desktop's taskbar hides itself automatically and sits at the top edge of
/// the screen; the frameless main window then leaves its maximised client area as the desktop
/// computed it. True whenever the desktop cannot tell (as on X11).
bool IsNotTopAutoHideTaskbar();
/// The same decision for a given answer of the desktop.
bool IsNotTopAutoHideTaskbar(const platform::AppBarState& answer);

} // namespace kesp::ui::common
