#include "viewer/actions/PreviewSwitch.h"

#include "viewer/FullScreenPreviewWidget.h"

namespace kesp::ui::viewer::PreviewSwitch {

bool IsEnabled(const common::FullScreenPreviewWidget*) { return false; }

int ScreenIndex(const common::FullScreenPreviewWidget*) { return -1; }

void SetEnabled(common::FullScreenPreviewWidget*, bool, bool) { }

void SetScreen(common::FullScreenPreviewWidget*, int) { }

void FollowEnabled(common::FullScreenPreviewWidget*, QAction*) { }

} // namespace kesp::ui::viewer::PreviewSwitch
