#include "platform/SingleInstanceLock.h"
#include "platform/KnownFolders.h"
#include "support/ThisProgram.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <string>

using kesp::platform::SingleInstanceLock;

namespace {

const QString kKey = QStringLiteral("KbjmscIzkgamk-9JGI04TZ-1P76-2B2F-U6S5-80FQ727U1088");

// Each test gets a runtime folder of its own; child processes inherit it.
class SingleInstance : public zdtest::OwnRuntimeFolderTest {
protected:
    // Starts this test program as a second process that tries the key and reports
    // "LOCK: held" or "LOCK: busy", then keeps what it got until its standard input closes.
    static bool StartChild(QProcess& child, const QString& key)
    {
        return zdtest::StartThisProgram(child, QStringLiteral("SingleInstanceChild.DISABLED_HoldKey"),
                                        QStringLiteral("ZD_LOCK_CHILD_KEY"), key);
    }

    static QByteArray ChildAnswer(QProcess& child) { return zdtest::MarkedAnswer(child, "LOCK: ", 20000); }
};

TEST_F(SingleInstance, SecondHolderInTheSameProcessSeesAlreadyRunning)
{
    SingleInstanceLock first(kKey);
    SingleInstanceLock second(kKey);
    ASSERT_TRUE(first.TryAcquire());
    EXPECT_TRUE(first.TryAcquire());
    EXPECT_FALSE(second.TryAcquire());

    // Releasing the key, as the relaunch does, frees it for the next holder.
    first.SetKey(QString());
    EXPECT_FALSE(first.IsHeld());
    EXPECT_TRUE(second.TryAcquire());
    EXPECT_TRUE(QFile::exists(SingleInstanceLock::LockFilePath(kKey)));
}

TEST_F(SingleInstance, SecondProcessSeesAlreadyRunning)
{
    SingleInstanceLock first(kKey);
    ASSERT_TRUE(first.TryAcquire());
    QProcess child;
    ASSERT_TRUE(StartChild(child, kKey));
    EXPECT_EQ(ChildAnswer(child), QByteArray("busy"));
    child.closeWriteChannel();
    EXPECT_TRUE(child.waitForFinished(20000));

    // Another key is a different lock.
    QProcess other;
    ASSERT_TRUE(StartChild(other, kKey + QStringLiteral("-other")));
    EXPECT_EQ(ChildAnswer(other), QByteArray("held"));
    other.closeWriteChannel();
    EXPECT_TRUE(other.waitForFinished(20000));
}

TEST_F(SingleInstance, LockOfAKilledProcessIsTakenOver)
{
    QProcess child;
    ASSERT_TRUE(StartChild(child, kKey));
    ASSERT_EQ(ChildAnswer(child), QByteArray("held"));
    SingleInstanceLock mine(kKey);
    EXPECT_FALSE(mine.TryAcquire());

    child.kill();
    ASSERT_TRUE(child.waitForFinished(20000));
    ASSERT_TRUE(QFile::exists(SingleInstanceLock::LockFilePath(kKey)));
    EXPECT_TRUE(mine.TryAcquire());
}

TEST_F(SingleInstance, ChildProcessesDoNotInheritTheLock)
{
    // The relaunch starts the new copy while the old one still holds the key, then releases it.
    SingleInstanceLock first(kKey);
    ASSERT_TRUE(first.TryAcquire());
    QProcess child;
    ASSERT_TRUE(StartChild(child, kKey + QStringLiteral("-unrelated")));
    ASSERT_EQ(ChildAnswer(child), QByteArray("held"));
    first.SetKey(QString());
    SingleInstanceLock next(kKey);
    EXPECT_TRUE(next.TryAcquire());
    child.closeWriteChannel();
    EXPECT_TRUE(child.waitForFinished(20000));
}

TEST_F(SingleInstance, LeftoverLockFileIsTakenOver)
{
    const QString path = SingleInstanceLock::LockFilePath(kKey);
    QFile leftover(path);
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.write("99999999\ngarbage");
    leftover.close();
    SingleInstanceLock lock(kKey);
    EXPECT_TRUE(lock.TryAcquire());
}

TEST_F(SingleInstance, LockFileNames)
{
    EXPECT_TRUE(SingleInstanceLock::LockFilePath(QString()).isEmpty());
    EXPECT_TRUE(SingleInstanceLock::LockFilePath(kKey).endsWith(QStringLiteral("/zd-") + kKey + ".lock"));
    const QString slash = SingleInstanceLock::LockFilePath(QStringLiteral("../a/b"));
    const QString under = SingleInstanceLock::LockFilePath(QStringLiteral(".._a_b"));
    EXPECT_TRUE(slash.startsWith(m_runtime.Path() + "/zd-.._a_b-"));
    EXPECT_NE(slash, under);

    SingleInstanceLock empty;
    EXPECT_FALSE(empty.TryAcquire());
}

// Runs only as the child process of the tests above.
TEST(SingleInstanceChild, DISABLED_HoldKey)
{
    const QString key = qEnvironmentVariable("ZD_LOCK_CHILD_KEY");
    ASSERT_FALSE(key.isEmpty());
    SingleInstanceLock lock(key);
    std::printf("LOCK: %s\n", lock.TryAcquire() ? "held" : "busy");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) { }
}

} // namespace
