#include "platform/MachineId.h"

#include <QFile>

namespace kesp::platform {

QStringList MachineIdFiles() { return {QStringLiteral("/etc/machine-id"), QStringLiteral("/var/lib/dbus/machine-id")}; }

QByteArray ReadMachineId(const QStringList& files)
{
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // The identifier is 32 hexadecimal digits; a longer first line is not one.
        const QByteArray line = file.readLine(256).trimmed();
        if (!line.isEmpty())
            return line;
    }
    return {};
}

QByteArray ReadMachineId() { return ReadMachineId(MachineIdFiles()); }

} // namespace kesp::platform
