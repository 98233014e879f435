#include "platform/FileManager.h"
#include "support/TempFolder.h"

#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

#include <mutex>

using kesp::platform::FileManager;

namespace {

/// A stand-in file browser: records what it was asked to show.
class FakeFileBrowser : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList Shown()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_shown;
    }

public slots:
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_shown << uris;
        m_startupIds << startupId;
    }

private:
    std::mutex m_mutex;
    QStringList m_shown;
    QStringList m_startupIds;
};

/// A private session bus for the length of a test.
class PrivateBus {
public:
    PrivateBus()
    {
        m_daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
        if (m_daemon.waitForStarted() && m_daemon.waitForReadyRead(10000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
    QString Address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

} // namespace

TEST(FileManager, AsksTheFileBrowserOnTheSessionBusToShowTheItem)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.Address().isEmpty()) << "dbus-daemon did not start";

    // The browser answers on a thread of its own, as another program would while we wait.
    QThread browserThread;
    browserThread.start();
    auto* browser = new FakeFileBrowser;
    browser->moveToThread(&browserThread);
    QDBusConnection service = QDBusConnection::connectToBus(bus.Address(), "fake-file-browser");
    ASSERT_TRUE(service.isConnected());
    ASSERT_TRUE(service.registerObject("/org/freedesktop/FileManager1", browser, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService("org.freedesktop.FileManager1"));

    zdtest::TempFolder folder;
    const QString path = folder.Path("shot one.png");
    QFile(path).open(QIODevice::WriteOnly);
    const bool shown = FileManager::ShowItem(path, bus.Address());
    EXPECT_TRUE(shown);
    EXPECT_EQ(browser->Shown(), QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)});

    service.unregisterService("org.freedesktop.FileManager1");
    EXPECT_FALSE(FileManager::ShowItem(path, bus.Address())) << "no file browser answers any more";

    QDBusConnection::disconnectFromBus("fake-file-browser");
    browser->deleteLater(); // on its own thread as that ends
    browserThread.quit();
    browserThread.wait();
}

TEST(FileManager, WithoutABusNothingIsShown)
{
    EXPECT_FALSE(FileManager::ShowItem("/tmp", "unix:path=/nonexistent/bus"));
}

#include "FileManagerTest.moc"
