/*
 * Passes on the answer of the common taskbar check unchanged.
 */
#include "viewer/TaskbarState.h"

#include "common/TopAutoHideTaskbar.h"

namespace kesp::ui::viewer {

bool HasNoTopAutoHideTaskbar() { return common::IsNotTopAutoHideTaskbar(); }

} // namespace kesp::ui::viewer
