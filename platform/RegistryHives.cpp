#include "platform/RegistryHives.h"

#include <QDir>
#include <QStandardPaths>

#include <mutex>
#include <unistd.h>

namespace kesp::platform {
namespace {

const char kFolderName[] = "tessaro-registry";

struct Overrides {
    std::mutex mutex;
    QString machineFolder;
    QString userFolder;
    int elevated = -1;
};

Overrides& State()
{
    static Overrides state;
    return state;
}

QString FirstSystemConfigFolder()
{
    const QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    for (const QString& dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(dir))
            return dir;
    }
    return QStringLiteral("/etc/xdg");
}

} // namespace

QString RegistryHives::MachineFolder()
{
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        if (!State().machineFolder.isEmpty())
            return State().machineFolder;
    }
    const QString fromEnvironment = qEnvironmentVariable("ZD_MACHINE_REGISTRY_DIR");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QDir(FirstSystemConfigFolder()).filePath(QLatin1String(kFolderName));
}

QString RegistryHives::UserFolder()
{
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        if (!State().userFolder.isEmpty())
            return State().userFolder;
    }
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QLatin1String(kFolderName));
}

QString RegistryHives::HiveFile(RegistryHive hive, RegistryView view)
{
    if (hive == RegistryHive::CurrentUser)
        return QDir(UserFolder()).filePath(QStringLiteral("HKEY_CURRENT_USER.ini"));
    return QDir(MachineFolder())
        .filePath(view == RegistryView::Registry32 ? QStringLiteral("HKEY_LOCAL_MACHINE-32.ini")
                                                   : QStringLiteral("HKEY_LOCAL_MACHINE.ini"));
}

bool RegistryHives::IsElevated()
{
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        if (State().elevated >= 0)
            return State().elevated == 1;
    }
    return geteuid() == 0;
}

void RegistryHives::SetMachineFolder(const QString& folder)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    State().machineFolder = folder;
}

void RegistryHives::SetUserFolder(const QString& folder)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    State().userFolder = folder;
}

void RegistryHives::SetElevatedOverride(int elevated)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    State().elevated = elevated;
}

} // namespace kesp::platform
