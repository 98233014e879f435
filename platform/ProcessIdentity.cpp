#include "platform/ProcessIdentity.h"

#include <QByteArray>
#include <QFile>

#include <unistd.h>

namespace kesp::platform {

namespace {

// Field 22 of /proc/<pid>/stat; the second field (the command name) may hold spaces and
// parentheses, so the count starts after its last ')'.
QByteArray StartTime(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.read(4096);
    const int close = text.lastIndexOf(')');
    if (close < 0)
        return {};
    const QList<QByteArray> fields = text.mid(close + 1).simplified().split(' ');
    // After the name: field 3 (state) is index 0, so field 22 is index 19.
    if (fields.size() <= 19)
        return {};
    return fields.at(19);
}

} // namespace

qint64 ParentProcessId() { return static_cast<qint64>(::getppid()); }

QString ProcessLaunchKey(qint64 pid)
{
    const QByteArray start = StartTime(pid);
    if (pid <= 0 || start.isEmpty())
        return {};
    const QByteArray text = QByteArray::number(pid) + ':' + start;
    quint32 hash = 2166136261u; // FNV-1a
    for (const char c : text) {
        hash ^= static_cast<quint8>(c);
        hash *= 16777619u;
    }
    return QStringLiteral("%1").arg(hash, 8, 16, QLatin1Char('0'));
}

} // namespace kesp::platform
