/*
 * Looks up single values in an optional INI file in the machine-wide data folder. The folder path
 * feeds the file path, and an empty result at either step ends as "no file" and then as an empty
 * value.
 */
#include "common/settings/ConfigFile.h"

#include "platform/KnownFolders.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

namespace kesp::ui::common {
namespace {

QString ConfigFilePath()
{
    const QString folder = CommonAppDataFolder();
    // Without a data folder the path stays empty; appending anyway would give "/config.ini", a
    // file in the root folder.
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/config.ini");
}

} // namespace

QString CommonAppDataFolder()
{
    const QString common = platform::KnownFolders::Path(platform::KnownFolder::CommonAppData);
    if (common.isEmpty())
        return QString();
    return common + QLatin1Char('/') + QCoreApplication::organizationName() + QLatin1Char('/')
        + QCoreApplication::applicationName();
}

bool ConfigFileExists()
{
    const QString path = ConfigFilePath();
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QString ConfigValue(const QString& key)
{
    if (!ConfigFileExists())
        return QString();
    QSettings settings(ConfigFilePath(), QSettings::IniFormat);
    if (!settings.contains(key))
        return QString();
    const QVariant value = settings.value(key);
    return value.canConvert<QString>() ? value.toString() : QString();
}

} // namespace kesp::ui::common
