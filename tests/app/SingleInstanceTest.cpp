/*
 * Checks with real processes that a second instance is told apart from the first until the holder
 * is gone. The parent test starts this program again with one disabled test selected and a
 * variable set in its environment. That child makes the check, answers in marked lines on standard
 * output and is steered through standard input.
 */
#include "app/SingleInstance.h"
#include "common/settings/ProductConstants.h"
#include "platform/SingleInstanceLock.h"
#include "support/ThisProgram.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <string>

using namespace kesp::ui::common;

namespace {

const char kChildVariable[] = "ZD_INSTANCE_CHILD";

// The editor's start-up check in a process of its own: it reports "INSTANCE: first" or
// "INSTANCE: second", then holds what it got until its standard input says "release" (it
// gives the key up and reports "INSTANCE: released") or closes.
TEST(InstanceChild, DISABLED_CheckAndHold)
{
    // When disabled tests are run without the variable, this skip keeps the run from waiting on
    // standard input.
    if (qEnvironmentVariableIsEmpty(kChildVariable))
        GTEST_SKIP();
    SingleInstanceSegment().SetKey(QString::fromLatin1(kSingleInstanceKey));
    CheckSingleInstance();
    // std::endl flushes, without which the line could sit in the buffer of a pipe while the parent
    // waits for it.
    std::cout << "INSTANCE: " << (IsFirstInstance() ? "first" : "second") << std::endl;
    std::string line;
    // The process keeps running after a release, so a later "first" elsewhere comes from the key
    // given up and not from the exit. End of input ends the loop.
    while (std::getline(std::cin, line)) {
        if (line == "release") {
            SingleInstanceSegment().SetKey(QString());
            std::cout << "INSTANCE: released" << std::endl;
        }
    }
}

class SingleInstance : public zdtest::OwnRuntimeFolderTest {
protected:
    static void Start(QProcess& child)
    {
        ASSERT_TRUE(zdtest::StartThisProgram(child, QStringLiteral("InstanceChild.DISABLED_CheckAndHold"),
                                             kChildVariable, QStringLiteral("1")));
    }

    static QByteArray Answer(QProcess& child) { return zdtest::MarkedAnswer(child, "INSTANCE: ", 30000); }
};

enum class HolderEnd { Exits, Killed, Releases };

class SingleInstanceEnd : public SingleInstance, public ::testing::WithParamInterface<HolderEnd> { };

TEST_P(SingleInstanceEnd, SecondProcessIsNotFirstUntilTheHolderIsGone)
{
    QProcess holder;
    Start(holder);
    ASSERT_EQ(Answer(holder), "first");

    {
        QProcess second;
        Start(second);
        EXPECT_EQ(Answer(second), "second");
        second.closeWriteChannel();
        // The second process must be gone before the holder ends, so that the next one meets the
        // holder's state alone.
        ASSERT_TRUE(second.waitForFinished(30000));
    }

    switch (GetParam()) {
    case HolderEnd::Exits:
        holder.closeWriteChannel();
        ASSERT_TRUE(holder.waitForFinished(30000));
        break;
    // SIGKILL leaves the holder no chance to clean up, so this case shows that its claim does not
    // outlive it.
    case HolderEnd::Killed:
        ::kill(pid_t(holder.processId()), SIGKILL);
        ASSERT_TRUE(holder.waitForFinished(30000));
        EXPECT_EQ(holder.exitStatus(), QProcess::CrashExit);
        break;
    case HolderEnd::Releases:
        holder.write("release\n");
        ASSERT_EQ(Answer(holder), "released");
        break;
    }

    QProcess next;
    Start(next);
    EXPECT_EQ(Answer(next), "first");
    next.closeWriteChannel();
    ASSERT_TRUE(next.waitForFinished(30000));
    // After a release the holder still runs and needs its input closed to finish. In the other
    // cases it has already ended, so the result is not checked.
    holder.closeWriteChannel();
    holder.waitForFinished(30000);
}

INSTANTIATE_TEST_SUITE_P(Holders, SingleInstanceEnd,
                         ::testing::Values(HolderEnd::Exits, HolderEnd::Killed, HolderEnd::Releases),
                         [](const ::testing::TestParamInfo<HolderEnd>& info) {
                             switch (info.param) {
                             case HolderEnd::Exits: return std::string("Exits");
                             case HolderEnd::Killed: return std::string("Killed");
                             case HolderEnd::Releases: return std::string("Releases");
                             }
                             return std::string();
                         });

} // namespace
