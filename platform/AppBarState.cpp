/*
 * Answers the taskbar query with a default-constructed state, without asking the desktop.
 */
#include "platform/AppBarState.h"

namespace kesp::platform {

AppBarState QueryAppBarState() { return AppBarState(); }

} // namespace kesp::platform
