#pragma once

#include <QString>

namespace kesp::platform {

/// The desktop's file browser, reached over the session bus:
///
///   destination org.freedesktop.FileManager1, object /org/freedesktop/FileManager1,
///   method org.freedesktop.FileManager1.ShowItems(as uris, s startupId)
///
/// with one "file://" URI of the item to select.
class FileManager {
public:
    /// Asks the file browser to open the folder of `path` with it selected. False when there is
    /// no session bus, no file browser answers or the call fails. Blocks until the answer. The
    /// bus is the one DBUS_SESSION_BUS_ADDRESS names at the call.
    static bool ShowItem(const QString& path);
    /// The same on the bus at `busAddress` (a D-Bus address such as "unix:path=...").
    static bool ShowItem(const QString& path, const QString& busAddress);
};

} // namespace kesp::platform
