#pragma once

#include <QByteArray>
#include <QStringList>

namespace kesp::platform {

/// The system's machine identifier: the first line of the first readable file of
/// `MachineIdFiles()` ("/etc/machine-id", then "/var/lib/dbus/machine-id"), trimmed; empty when
/// none can be read. It identifies the installation, so callers must never send it as it is.
QByteArray ReadMachineId();
/// The same, from the given files; for tests.
QByteArray ReadMachineId(const QStringList& files);
QStringList MachineIdFiles();

} // namespace kesp::platform
