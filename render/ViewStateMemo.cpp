#include "render/ViewStateMemo.h"

namespace kesp::ui::viewer {

namespace {

// The memo in charge on the GUI thread.
ViewStateMemo* g_current = nullptr;

} // namespace

ViewStateMemo* ViewStateMemo::Current() { return g_current; }

void ViewStateMemo::SetCurrent(ViewStateMemo* memo) { g_current = memo; }

} // namespace kesp::ui::viewer
