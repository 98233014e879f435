#include "platform/FileManager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

namespace kesp::platform {

namespace {

bool ShowItemOn(QDBusConnection& bus, const QString& path)
{
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    const QString uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
    call << QStringList{uri} << QString();
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace

bool FileManager::ShowItem(const QString& path)
{
    // The process's shared session bus connection is made once, on the bus the environment named
    // then, and stays on it after that bus is gone or the environment names another: the bus the
    // environment names now is asked on a connection of this call's own.
    const QString address = QString::fromLocal8Bit(qgetenv("DBUS_SESSION_BUS_ADDRESS"));
    if (!address.isEmpty())
        return ShowItem(path, address);
    QDBusConnection bus = QDBusConnection::sessionBus();
    return ShowItemOn(bus, path);
}

bool FileManager::ShowItem(const QString& path, const QString& busAddress)
{
    const QString name = QStringLiteral("kesp-file-manager");
    bool shown = false;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(busAddress, name);
        shown = ShowItemOn(bus, path);
    }
    QDBusConnection::disconnectFromBus(name);
    return shown;
}

} // namespace kesp::platform
