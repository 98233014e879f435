/*
 * Finds an installed program through its uninstall entry in the registry and starts it detached,
 * optionally with a file to open. Each failed step of the search ends in an empty string, which
 * the starting function refuses, so a caller can pass the result straight on.
 */
#include "media/ExternalEditors.h"

#include "platform/RegistryKey.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

namespace kesp::ui::media {

namespace {

const char* const kUninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
/// An install folder may be longer than the registry's usual short values.
constexpr int kLongestLocation = 32767;

} // namespace

QString FindExternalEditor(const QString& entry, const QString& program)
{
    if (entry.isEmpty() || program.isEmpty())
        return QString();
    platform::RegistryKey key;
    if (key.Open(platform::RegistryHive::LocalMachine, QLatin1String(kUninstallKey) + entry,
                 platform::RegistryAccess::Read, platform::RegistryView::Registry32)
        != platform::RegistryStatus::Ok)
        return QString();
    QString location;
    // An empty location is rejected because the path would otherwise become "/" plus the program,
    // which names a file at the root of a drive.
    if (key.ReadString(QStringLiteral("InstallLocation"), location, kLongestLocation) != platform::RegistryStatus::Ok
        || location.isEmpty())
        return QString();
    const QString path = location + QLatin1Char('/') + program;
    return QFile::exists(path) ? path : QString();
}

bool OpenInExternalEditor(const QString& program, const QString& file)
{
    if (program.isEmpty())
        return false;
    QStringList arguments;
    if (!file.isEmpty())
        arguments << QStringLiteral("-f") << file;
    return QProcess::startDetached(program, arguments);
}

} // namespace kesp::ui::media
