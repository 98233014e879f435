#include "support/FileBrowserStandIn.h"

namespace zdtest {
namespace {

const char* const kConnectionName = "file-browser-stand-in";
const char* const kServiceName = "org.freedesktop.FileManager1";

} // namespace

PrivateSessionBus::PrivateSessionBus()
{
    // Without forking, the daemon stays this process's child, so the destructor's kill ends it;
    // its first output line is the address.
    m_daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address"});
    if (m_daemon.waitForStarted() && m_daemon.waitForReadyRead(10000))
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    m_saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
}

PrivateSessionBus::~PrivateSessionBus()
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_saved);
    m_daemon.kill();
    m_daemon.waitForFinished();
}

FileBrowserStandIn::FileBrowserStandIn(const QString& busAddress)
    : m_browser(new Browser)
    , m_service(QDBusConnection::connectToBus(busAddress, QLatin1String(kConnectionName)))
{
    m_thread.start();
    // Moved before it is registered, so that calls are delivered on the browser's thread even
    // while the test's thread blocks.
    m_browser->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_browser, &QObject::deleteLater);
    // The name comes last: whoever finds it on the bus finds the object already there.
    m_registered = m_service.isConnected()
        && m_service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), m_browser,
                                    QDBusConnection::ExportAllSlots)
        && m_service.registerService(QLatin1String(kServiceName));
}

FileBrowserStandIn::~FileBrowserStandIn()
{
    Leave();
    QDBusConnection::disconnectFromBus(QLatin1String(kConnectionName));
    // The browser is deleted on its own thread as that ends.
    m_thread.quit();
    // A QThread must not be destroyed while it still runs.
    m_thread.wait();
}

void FileBrowserStandIn::Leave()
{
    if (m_registered)
        m_service.unregisterService(QLatin1String(kServiceName));
    // Makes a second call, such as the destructor's, do nothing.
    m_registered = false;
}

QStringList FileBrowserStandIn::Shown() const { return m_browser->Shown(); }

QStringList FileBrowserStandIn::Browser::Shown()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_shown;
}

void FileBrowserStandIn::Browser::ShowItems(const QStringList& uris, const QString& startupId)
{
    Q_UNUSED(startupId);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_shown << uris;
}

} // namespace zdtest
