#pragma once

#include "platform/RegistryKey.h"

#include <QString>

namespace kesp::platform {

/// Where the registry stand-in keeps its hive files.
///
/// Machine hive: "<folder>/HKEY_LOCAL_MACHINE.ini" (64-bit view) and
/// "<folder>/HKEY_LOCAL_MACHINE-32.ini" (32-bit view); the folder is "$ZD_MACHINE_REGISTRY_DIR"
/// when set, else "tessaro-registry" in the first system configuration folder of
/// $XDG_CONFIG_DIRS (default /etc/xdg).
/// User hive: "<folder>/HKEY_CURRENT_USER.ini", the folder being "tessaro-registry" in the
/// user's configuration folder.
class RegistryHives {
public:
    static QString MachineFolder();
    static QString UserFolder();
    static QString HiveFile(RegistryHive hive, RegistryView view);

    /// True when this process may write the machine hive (it runs as the superuser).
    static bool IsElevated();

    /// Test hooks: a non-empty folder replaces the default; an empty one restores it.
    static void SetMachineFolder(const QString& folder);
    static void SetUserFolder(const QString& folder);
    /// Test hook: 1 acts as an elevated process, 0 as a normal user, -1 asks the system.
    static void SetElevatedOverride(int elevated);
};

} // namespace kesp::platform
