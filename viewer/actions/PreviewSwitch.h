#pragma once

class QAction;

namespace kesp::ui::common {
class FullScreenPreviewWidget;
}

namespace kesp::ui::viewer::PreviewSwitch {

// What the viewer actions ask of the full-screen preview: its on/off state, its screen, and the
// switch. A preview widget without a switch of its own (the stand-in of earlier builds) reads as
// off and without a screen, and the switch changes nothing.

/// Whether the preview widget can be switched at all.
bool IsAvailable();
/// Whether the preview is switched on.
bool IsEnabled(const common::FullScreenPreviewWidget* preview);
/// The screen index the preview shows on; -1 for none.
int ScreenIndex(const common::FullScreenPreviewWidget* preview);
/// Switches the preview on or off (it stays off without a valid screen); `store` keeps the choice.
void SetEnabled(common::FullScreenPreviewWidget* preview, bool enable, bool store);
/// Moves the preview to a screen.
void SetScreen(common::FullScreenPreviewWidget* preview, int index);
/// Keeps `action` checked while the preview is on.
void FollowEnabled(common::FullScreenPreviewWidget* preview, QAction* action);

} // namespace kesp::ui::viewer::PreviewSwitch
