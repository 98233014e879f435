/*
 * Checks the server's life from its command line to its exit: wrong arguments, a missing
 * application, a plain start and shutdown, and the media cache settings made on the way. Each test
 * prepares a ServerInstallation, sets up a TestHost on it, starts the server and then judges it
 * from outside, by exit status, ready signal, output lines, stored options and files. Whatever the
 * server is to find at start-up, such as options, environment or arguments, has to be set before
 * the start.
 */
#include "TestHost.h"

#include <QFileInfo>

#include <cctype>
#include <gtest/gtest.h>

using namespace zdtest;
using kesp::hostserver::WorkItemType;

namespace {

struct ArgumentCase {
    // Also selects the change made in ArgumentsFor, so the two spellings must agree.
    const char* name;
    int expected; ///< the exit status (the exit code's low byte)
    // Only the beginning is compared, so a text can stop before a part that varies: the misspelt
    // cases end at the opening quote, just ahead of the event's name.
    const char* says; ///< what the one line on standard error begins with
};

// Each case names which argument is wrong; the others are the host's own.
class ServerArguments : public ::testing::TestWithParam<ArgumentCase> { };

// Starts from the five valid arguments and spoils what the case names. A name that matches no
// branch leaves them valid, and the server would then start normally. The last case also changes
// the host, by setting ownProcessFd, so this must run before Start.
std::vector<std::string> ArgumentsFor(const std::string& which, TestHost& host)
{
    std::vector<std::string> args = {host.ReadyName(), host.WorkName(), std::to_string(host.ServerInbound()),
                                     std::to_string(host.ServerOutbound()), std::to_string(host.ProcessFd())};
    // With "inbound 0" three arguments are wrong at once, and the expected complaint about
    // argument 3 shows that the inbound handle is checked before the other two. In the case beyond
    // 32 bits, 4294967299 is 2^32 + 3: cut to 32 bits it would pass as handle 3, so the server has
    // to refuse it by range.
    if (which == "four")
        args.pop_back();
    else if (which == "ready misspelt")
        args[0] += "x";
    else if (which == "work misspelt")
        args[1] += "x";
    else if (which == "work with a slash")
        args[1] = "a/b";
    else if (which == "inbound 0")
        args[2] = "0", args[3] = "0", args[4] = "0";
    else if (which == "outbound abc")
        args[3] = "abc";
    else if (which == "outbound beyond 32 bits")
        args[3] = "4294967299";
    else if (which == "process 0")
        args[4] = "0";
    else if (which == "process is the server")
        args[4] = std::to_string(host.ownProcessFd = 200);
    return args;
}

} // namespace

TEST_P(ServerArguments, EndsWithItsCodeAndNeverSignalsReady)
{
    ServerInstallation installation;
    TestHost host(installation);
    host.arguments = ArgumentsFor(GetParam().name, host);
    // Makes the host pass the list above in place of its own arguments.
    host.haveArguments = true;
    host.Start();
    ASSERT_TRUE(host.Exited(30000));
    EXPECT_EQ(host.ExitStatus(), GetParam().expected);
    EXPECT_FALSE(host.ReadyPosted());
    // One line says what was expected; nothing goes to standard output.
    const QStringList errors = host.ErrorLines();
    // This has to be an ASSERT: with an empty list, errors[0] below would read out of range.
    ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors[0].startsWith(QString::fromUtf8(GetParam().says))) << errors[0].toStdString();
    EXPECT_TRUE(host.OutputLines().isEmpty());
}

// 1000 to 1003 reach the host as their low byte: 232 to 235.
INSTANTIATE_TEST_SUITE_P(
    Table, ServerArguments,
    ::testing::Values(
        ArgumentCase{"four", 1000 & 0xff,
                     "Expected five arguments: the ready event's name, the work event's name, the inbound and "
                     "outbound pipe handles and the host process handle (4 given)."},
        ArgumentCase{"ready misspelt", 1001 & 0xff, "Expected the name of the host's ready event as argument 1: \""},
        ArgumentCase{"work misspelt", 1001 & 0xff, "Expected the name of the host's work event as argument 2: \""},
        ArgumentCase{"work with a slash", 1001 & 0xff,
                     "Expected the name of the host's work event as argument 2: \"a/b\" does not open."},
        ArgumentCase{"inbound 0", 1003 & 0xff,
                     "Expected the inbound pipe handle as a non-zero number as argument 3: \"0\"."},
        ArgumentCase{"outbound abc", 1003 & 0xff,
                     "Expected the outbound pipe handle as a non-zero number as argument 4: \"abc\"."},
        ArgumentCase{"outbound beyond 32 bits", 1003 & 0xff,
                     "Expected the outbound pipe handle as a non-zero number as argument 4: \"4294967299\"."},
        ArgumentCase{"process 0", 1002 & 0xff,
                     "Expected the host process handle as a non-zero number as argument 5: \"0\"."},
        ArgumentCase{"process is the server", 1002 & 0xff,
                     "Expected the host process handle as argument 5 to name another process than the server: "
                     "\"200\"."}));

TEST(ServerStartup, WithoutAnInstalledApplicationEndsWithOneAndNeverSignalsReady)
{
    ServerInstallation installation;
    // The arguments stay valid here, so the exit status of 1 comes from the missing application
    // and is distinct from the argument codes 232 to 235.
    installation.RemoveApplication();
    TestHost host(installation);
    host.Start();
    ASSERT_TRUE(host.Exited(60000));
    EXPECT_EQ(host.ExitStatus(), 1);
    EXPECT_FALSE(host.ReadyPosted());
}

TEST(ServerStartup, SignalsReadyOnceThenAShutdownEndsIt)
{
    ServerInstallation installation;
    TestHost host(installation);
    host.Start();
    ASSERT_TRUE(host.WaitReady());
    // WaitReady has already taken the one signal, so a signal still posted here would be a second
    // one.
    EXPECT_FALSE(host.ReadyPosted());
    host.Send(TypeBytes(std::int32_t(WorkItemType::Shutdown)));
    ASSERT_TRUE(host.Exited(30000));
    EXPECT_EQ(host.ExitStatus(), 0);
    // A shutdown is answered by the exit alone; nothing is written to the reply pipe.
    EXPECT_EQ(host.PendingReplyBytes(0), 0);
    // Without the log value only the item lines are written.
    EXPECT_EQ(host.OutputLines(), QStringList{QStringLiteral("Work item: Shutdown")});
}

TEST(ServerStartup, MakesAndStoresTheDefaultMediaCacheAndLogsIt)
{
    ServerInstallation installation;
    installation.EnableLogging();
    TestHost host(installation);
    ASSERT_TRUE(host.StartAndShutDown());
    // Nothing was stored beforehand, so the server has to choose this folder, create it with its
    // Files subfolder and store both paths as global options.
    const QString media = installation.AppDataFolder() + QStringLiteral("/Tessaro/Zavora Dazezov/Media");
    const QString database = media + QStringLiteral("/cache.db");
    EXPECT_TRUE(QFileInfo(media).isDir());
    EXPECT_TRUE(QFileInfo(media + QStringLiteral("/Files")).isDir());
    EXPECT_EQ(installation.GlobalOption(QStringLiteral("MediaCacheDB")), database);
    EXPECT_EQ(installation.GlobalOption(QStringLiteral("MediaCacheFiles")), media + QStringLiteral("/Files"));
    const QStringList lines = host.OutputLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("Zavora Dazezov installed:: 1"))) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Setting MediaCacheDB: ") + database));
    // Reports that storing the option succeeded; a refused write logs 0 instead.
    EXPECT_TRUE(lines.contains(QStringLiteral("Result: 1")));
}

TEST(ServerStartup, ARefusedWriteOfTheDefaultIsLoggedAndStartUpGoesOn)
{
    ServerInstallation installation;
    installation.EnableLogging();
    TestHost host(installation);
    // Makes the write of the option fail. The server reads its environment when it starts, so this
    // must come before StartAndShutDown.
    host.environment["ZD_REGISTRY_ELEVATED"] = "0";
    // Passing here shows that a refused write doesn't stop the server: it still becomes ready and
    // shuts down.
    ASSERT_TRUE(host.StartAndShutDown());
    EXPECT_TRUE(host.OutputLines().contains(QStringLiteral("Result: 0")));
    EXPECT_TRUE(installation.GlobalOption(QStringLiteral("MediaCacheDB")).isEmpty());
}

TEST(ServerStartup, AStoredMediaCacheIsUsedAsItIs)
{
    ServerInstallation installation;
    installation.EnableLogging();
    const QString database = installation.Path(QStringLiteral("elsewhere/my cache.db"));
    // Creates only the folder. The database file is left out on purpose, so its existence at the
    // end shows that the server opened its cache at the stored path, space included.
    QDir().mkpath(installation.Path(QStringLiteral("elsewhere")));
    installation.SetGlobalOption(QStringLiteral("MediaCacheDB"), database);
    TestHost host(installation);
    ASSERT_TRUE(host.StartAndShutDown());
    EXPECT_EQ(installation.GlobalOption(QStringLiteral("MediaCacheDB")), database);
    // No line may announce a new value, whatever path would follow the colon; hence the comparison
    // by prefix.
    for (const QString& line : host.OutputLines())
        EXPECT_FALSE(line.startsWith(QStringLiteral("Setting MediaCacheDB"))) << line.toStdString();
    EXPECT_TRUE(QFileInfo::exists(database));
}
