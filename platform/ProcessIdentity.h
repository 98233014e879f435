#pragma once

#include <QString>

namespace kesp::platform {

/// The process id of the calling process's parent.
qint64 ParentProcessId();

/// A key of 8 hexadecimal digits for a process: a hash of its id and its start time (in clock
/// ticks since boot), so that the same process always gets the same key and a later process that
/// reuses the id gets another. Empty when the process cannot be read. Not a secret: it only
/// tells a helper program that it was started by the program it answers to.
QString ProcessLaunchKey(qint64 pid);

} // namespace kesp::platform
