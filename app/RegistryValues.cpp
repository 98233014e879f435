/*
 * Reads text values by registry-style path from INI files kept by QSettings, one scope for the
 * user and one for the machine. Both public functions go through ReadValue and differ only in that
 * scope.
 */
#include "app/RegistryValues.h"

#include <QSettings>

namespace kesp::ui::common {
namespace {

constexpr int kMaxValueLength = 259;

QString ReadValue(QSettings::Scope scope, const QString& keyPath, const QString& valueName)
{
    // QSettings' fallbacks stay on, so a key missing from the user's file is also looked for in
    // the system-wide one.
    QSettings store(QSettings::IniFormat, scope, QStringLiteral("registry"), QStringLiteral("registry"));
    QString key = keyPath;
    // QSettings separates groups with a slash: key "SOFTWARE\A" with value "B" is read as
    // "SOFTWARE/A/B".
    key.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QVariant value = store.value(key + QLatin1Char('/') + valueName);
    if (!value.isValid())
        return QString();
    const QString text = value.toString();
    // A text of 259 characters is returned whole; one of 260 counts as absent and is not cut.
    return text.size() > kMaxValueLength ? QString() : text;
}

} // namespace

QString UserRegistryString(const QString& keyPath, const QString& valueName)
{
    return ReadValue(QSettings::UserScope, keyPath, valueName);
}

QString MachineRegistryString(const QString& keyPath, const QString& valueName)
{
    return ReadValue(QSettings::SystemScope, keyPath, valueName);
}

} // namespace kesp::ui::common
