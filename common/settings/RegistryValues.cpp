#include "common/settings/RegistryValues.h"

#include "platform/RegistryKey.h"

namespace kesp::ui::common {

QString UserRegistryString(const QString& keyPath, const QString& valueName)
{
    QString value;
    if (platform::RegistryKey::ReadUserString(keyPath, valueName, value) != platform::RegistryStatus::Ok)
        return QString();
    return value.isNull() ? QString(QLatin1String("")) : value;
}

QString MachineRegistryString(const QString& keyPath, const QString& valueName)
{
    QString value;
    if (platform::RegistryKey::ReadMachineString(keyPath, valueName, value) != platform::RegistryStatus::Ok)
        return QString();
    return value.isNull() ? QString(QLatin1String("")) : value;
}

} // namespace kesp::ui::common
