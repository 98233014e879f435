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
