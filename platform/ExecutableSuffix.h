#pragma once

#include <QString>

namespace kesp::platform {

/// What follows a program's name in its file name: nothing on this system.
inline QString ExecutableSuffix() { return QString(); }

} // namespace kesp::platform
