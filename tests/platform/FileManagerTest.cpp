#include "platform/FileManager.h"
#include "support/FileBrowserStandIn.h"
#include "support/TempFolder.h"

#include <QDBusConnection>
#include <QFile>
#include <QStringList>
#include <QUrl>
#include <gtest/gtest.h>

using kesp::platform::FileManager;

TEST(FileManager, AsksTheFileBrowserOnTheSessionBusToShowTheItem)
{
    zdtest::PrivateSessionBus bus;
    ASSERT_FALSE(bus.Address().isEmpty()) << "dbus-daemon did not start";
    zdtest::FileBrowserStandIn browser(bus.Address());
    ASSERT_TRUE(browser.Registered());

    zdtest::TempFolder folder;
    // The space shows whether the path is encoded: it has to arrive as "shot%20one.png".
    const QString path = folder.Path("shot one.png");
    QFile(path).open(QIODevice::WriteOnly);
    const bool shown = FileManager::ShowItem(path, bus.Address());
    EXPECT_TRUE(shown);
    EXPECT_EQ(browser.Shown(), QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)});

    browser.Leave();
    EXPECT_FALSE(FileManager::ShowItem(path, bus.Address())) << "no file browser answers any more";
}

TEST(FileManager, AsksOnTheBusTheEnvironmentNamesNotTheOneThatWasUsedFirst)
{
    {
        // Something of the process reached the session bus first, on a bus since gone.
        zdtest::PrivateSessionBus earlier;
        ASSERT_FALSE(earlier.Address().isEmpty()) << "dbus-daemon did not start";
        // Qt keeps this connection for the life of the process, so it stays tied to the earlier
        // bus. ShowItem, called below without an address, must not rely on it.
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    }
    zdtest::PrivateSessionBus bus;
    ASSERT_FALSE(bus.Address().isEmpty()) << "dbus-daemon did not start";
    zdtest::FileBrowserStandIn browser(bus.Address());
    ASSERT_TRUE(browser.Registered());

    zdtest::TempFolder folder;
    const QString path = folder.Path("take.mov");
    QFile(path).open(QIODevice::WriteOnly);
    EXPECT_TRUE(FileManager::ShowItem(path));
    EXPECT_EQ(browser.Shown(), QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)});
}

TEST(FileManager, WithoutABusNothingIsShown)
{
    // Nothing listens at this address, so the failed connection has to come back as false.
    EXPECT_FALSE(FileManager::ShowItem("/tmp", "unix:path=/nonexistent/bus"));
}
