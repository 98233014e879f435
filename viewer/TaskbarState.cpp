#include "viewer/TaskbarState.h"

namespace kesp::ui::viewer {

bool HasNoTopAutoHideTaskbar() { return true; }

} // namespace kesp::ui::viewer
