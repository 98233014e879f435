/*
 * Runs the server program as a child process and checks its replies, its output lines and its exit
 * status. A test normally builds a ReadyServer, which starts the child and waits for ready, then
 * sends item bytes and reads a reply of a length it must know beforehand. In these replies the
 * status lies at offset 0 and the reply's kind at offset 4, with the remaining fields from offset
 * 8. Ending is tested by a Shutdown item, by killing the watched host process and by closing the
 * inbound pipe.
 */
#include "TestHost.h"

#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "projectio/ProjectIO.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace zdtest;
using kesp::hostserver::WorkItemType;

namespace {

constexpr int kTypeShutdown = 1;

/// A started, ready server; ended by a Shutdown unless the test ends it otherwise.
struct ReadyServer {
    // Must stay before `host`, which keeps a reference to it. Members are destroyed in reverse
    // order, so a server still running is killed before its folder goes away.
    ServerInstallation installation;
    TestHost host{installation};

    // `watchedProcess` is a process descriptor, not a process identifier. At -1 the server watches
    // this test's own process.
    explicit ReadyServer(bool logging = false, int watchedProcess = -1)
    {
        // The registry value and the watched descriptor have to be set before Start, which builds
        // the arguments and forks; a later WatchProcess would not reach the running child.
        if (logging)
            installation.EnableLogging();
        if (watchedProcess > 0)
            host.WatchProcess(watchedProcess);
        host.Start();
        // An EXPECT, since gtest's ASSERT macros cannot be used in a constructor. The test body
        // therefore still runs after a failed start.
        EXPECT_TRUE(host.WaitReady());
    }

    // Gives the server's exit status, 128 plus the signal number if a signal ended it, or -1 if it
    // is still running after 30 seconds.
    int ShutDown()
    {
        host.Send(TypeBytes(kTypeShutdown));
        EXPECT_TRUE(host.Exited(30000));
        return host.ExitStatus();
    }

    // Reads the output file anew at each call, so it can be polled while the server runs. The
    // prefix is 11 characters long: "Work item: OpenProject" becomes "OpenProject".
    QStringList ItemLines() const
    {
        QStringList items;
        for (const QString& line : host.OutputLines())
            if (line.startsWith(QStringLiteral("Work item: ")))
                items << line.mid(11);
        return items;
    }
};

/// A project file of this edition with a sequence of the given size, 25 frames a second.
QString WriteProject(const QString& path, int width, int height, int frames)
{
    kesp::ledra::AudioVideoSettings settings;
    settings.SetWidth(width);
    settings.SetHeight(height);
    settings.SetFrameCount(frames);
    settings.SetFrameRate(25.0);
    auto project = kesp::ledra::Project::Create(settings);
    EXPECT_TRUE(kesp::ui::common::ProjectIO::SaveProject(5000, path, project, 0, QString(), QString(), false));
    return path;
}

/// A short 16-bit stereo WAV file of silence, written byte by byte.
QString WriteSilence(const QString& path)
{
    // A tenth of a second at 48000 Hz. A frame is two 16-bit samples, 4 bytes, so the data takes
    // 19200 bytes.
    constexpr int kFrames = 4800;
    QByteArray bytes;
    // Both helpers copy the value as it lies in memory, which matches WAV's little-endian fields
    // only on a little-endian machine.
    const auto put32 = [&bytes](quint32 value) { bytes.append(reinterpret_cast<const char*>(&value), 4); };
    const auto put16 = [&bytes](quint16 value) { bytes.append(reinterpret_cast<const char*>(&value), 2); };
    bytes.append("RIFF");
    // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of format chunk and 8 of
    // data header make 36, plus 19200 of samples gives 19236.
    put32(36 + kFrames * 4);
    bytes.append("WAVEfmt ");
    // The format chunk's 16 bytes: PCM, two channels, sample rate, bytes per second, bytes per
    // frame and bits per sample.
    put32(16);
    put16(1);
    put16(2);
    put32(48000);
    put32(48000 * 4);
    put16(4);
    put16(16);
    bytes.append("data");
    put32(kFrames * 4);
    bytes.append(QByteArray(kFrames * 4, '\0'));
    // The destructor flushes and closes the file on return, so it is complete before a project
    // refers to it.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

/// A project file of this edition whose many sounds take the server seconds to read: it opens
/// each one's file.
QString WriteLargeProject(const QString& path, int sounds)
{
    const QString wav = WriteSilence(QFileInfo(path).absolutePath() + QStringLiteral("/silence.wav"));
    kesp::ledra::AudioVideoSettings settings;
    settings.SetWidth(640);
    settings.SetHeight(360);
    settings.SetFrameCount(100);
    settings.SetFrameRate(25.0);
    auto project = kesp::ledra::Project::Create(settings);
    // Each sound is an asset of its own, though all name the same short file; the number of assets
    // makes the read long, not the amount of audio.
    for (int i = 0; i < sounds; ++i) {
        auto sound = kesp::ledra::MediaAsset::Create(wav.toStdWString());
        sound->SetMediaInfo(false, true, 0, 0, 25.0, 2);
        project->Assets().All().PushBack(sound);
    }
    EXPECT_TRUE(kesp::ui::common::ProjectIO::SaveProject(5000, path, project, 0, QString(), QString(), false));
    return path;
}

/// A process that only waits to be killed: a host of its own for the server to watch.
struct OtherHost {
    pid_t pid = -1;
    int fd = -1;
    OtherHost()
    {
        pid = fork();
        if (pid == 0) {
            // The child stays here until it is killed. Should a handled signal end the pause,
            // `_exit` leaves without running the exit handlers inherited from the test program.
            pause();
            _exit(0);
        }
        fd = OpenPidfd(pid);
    }
    ~OtherHost()
    {
        // Kill leaves `pid` at -1, and this check then skips the process. Passing -1 to kill would
        // address every process the caller may signal.
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (fd > 0)
            close(fd);
    }
    void Kill()
    {
        kill(pid, SIGKILL);
        // Reaps the child, so it is fully gone when Kill returns. The descriptor stays open until
        // the destructor.
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
};

} // namespace

TEST(WorkLoop, ItemsBehindAShutdownInTheSameWriteAreStillAnswered)
{
    ReadyServer server;
    // One write and one signal carry both items, so no second wake-up announces the VideoInfo.
    server.host.Send(TypeBytes(kTypeShutdown) + PathItemBytes(WorkItemType::VideoInfo, QStringLiteral("/nowhere")));
    const QByteArray reply = server.host.Receive(48);
    ASSERT_EQ(reply.size(), 48);
    EXPECT_EQ(Field(reply, 0), 2);
    EXPECT_EQ(Field(reply, 4), 3);
    ASSERT_TRUE(server.host.Exited(30000));
    EXPECT_EQ(server.host.ExitStatus(), 0);
    EXPECT_EQ(server.ItemLines(), (QStringList{QStringLiteral("Shutdown"), QStringLiteral("VideoInfo")}));
}

TEST(WorkLoop, UnknownTypesAreDroppedWithoutAReplyAndTheNextFourBytesAreAType)
{
    ReadyServer server;
    // The two unknown types take four bytes each. If the server skipped a payload after them as
    // well, the start of the AudioInfo item would be lost.
    server.host.Send(TypeBytes(0) + TypeBytes(8) + PathItemBytes(WorkItemType::AudioInfo, QStringLiteral("/nowhere")));
    const QByteArray reply = server.host.Receive(32);
    ASSERT_EQ(reply.size(), 32);
    EXPECT_EQ(Field(reply, 4), 2);
    EXPECT_EQ(server.host.PendingReplyBytes(300), 0);
    EXPECT_EQ(server.ShutDown(), 0);
    EXPECT_EQ(server.ItemLines(), (QStringList{QStringLiteral("AudioInfo"), QStringLiteral("Shutdown")}));
}

TEST(WorkLoop, AnItemInPiecesIsAnsweredOnceWhenWhole)
{
    ReadyServer server;
    const QByteArray item = PathItemBytes(WorkItemType::VideoInfo, QStringLiteral("/nowhere"));
    // The pieces are bytes 0 to 1, 2 to 299 and the rest: the first cut splits the four-byte type,
    // the second the path. Each piece is signalled, so the server wakes to an incomplete item
    // twice.
    for (int start : {0, 2, 300}) {
        const int end = start == 0 ? 2 : start == 2 ? 300 : item.size();
        server.host.Send(item.mid(start, end - start));
        if (end < item.size()) {
            EXPECT_EQ(server.host.PendingReplyBytes(250), 0);
        }
    }
    EXPECT_EQ(server.host.Receive(48).size(), 48);
    EXPECT_EQ(server.host.PendingReplyBytes(300), 0);
    EXPECT_EQ(server.ShutDown(), 0);
}

TEST(WorkLoop, EveryReplyHasItsKindsLengthWhateverTheStatus)
{
    struct Case {
        QByteArray item;
        int length;
        int status;
        int kind;
    };
    // Lends only a path at which no file exists; the server runs on the installation inside
    // ReadyServer.
    ServerInstallation folders;
    const QString missing = folders.Path(QStringLiteral("missing.zavpx"));
    // Opening a missing file gives status 3, while the requests that need an open project give 2.
    // Open and close share kind 1.
    const std::vector<Case> cases = {
        {PathItemBytes(WorkItemType::OpenProject, missing), 8, 3, 1},
        {PathItemBytes(WorkItemType::CloseProject, missing), 8, 2, 1},
        {PathItemBytes(WorkItemType::AudioInfo, missing), 32, 2, 2},
        {PathItemBytes(WorkItemType::VideoInfo, missing), 48, 2, 3},
        {VideoFrameBytes(missing, 0, 4, 4), 16, 2, 4},
        {AudioSamplesBytes(missing, 0, 10), 16, 2, 5},
    };
    ReadyServer server;
    for (const Case& c : cases) {
        server.host.Send(c.item);
        const QByteArray reply = server.host.Receive(c.length);
        ASSERT_EQ(reply.size(), c.length);
        EXPECT_EQ(Field(reply, 0), c.status);
        EXPECT_EQ(Field(reply, 4), c.kind);
        // Past status and kind a failed reply is all zeros: a 16-byte one is checked at offsets 8
        // and 12, an 8-byte one has nothing left to check.
        for (int offset = 8; offset < c.length; offset += 4)
            EXPECT_EQ(Field(reply, offset), 0) << "kind " << c.kind << " offset " << offset;
        EXPECT_EQ(server.host.PendingReplyBytes(0), 0);
    }
    EXPECT_EQ(server.ShutDown(), 0);
}

TEST(WorkLoop, EndsWithZeroSoonAfterTheHostIsKilledWhileIdle)
{
    const pid_t otherHost = fork();
    if (otherHost == 0) {
        pause();
        _exit(0);
    }
    ASSERT_GT(otherHost, 0);
    const int otherHostFd = OpenPidfd(otherHost);
    // ReadyServer ignores a descriptor that is not positive; the server would then watch this
    // test's process, which does not end.
    ASSERT_GT(otherHostFd, 0);
    {
        // The inner scope ends the server before the descriptor it was given is closed here.
        ReadyServer server(false, otherHostFd);
        QElapsedTimer timer;
        kill(otherHost, SIGKILL);
        timer.start();
        waitpid(otherHost, nullptr, 0);
        // The server notices at the end of its next 200 ms wait; the bound only keeps a server
        // that never notices from stalling the run (a sanitizer build's exit takes seconds).
        ASSERT_TRUE(server.host.Exited(30000));
        EXPECT_EQ(server.host.ExitStatus(), 0);
    }
    close(otherHostFd);
}

TEST(WorkLoop, EndsWithZeroAtOnceWhenTheHostIsKilledWhileAProjectIsRead)
{
    OtherHost other;
    ASSERT_GT(other.pid, 0);
    ASSERT_GT(other.fd, 0);
    ReadyServer server(false, other.fd);
    const QString path = WriteLargeProject(server.installation.Path(QStringLiteral("Large.zavpx")), 2000);
    server.host.Send(PathItemBytes(WorkItemType::OpenProject, path));
    // The item's line is written once the item is whole, before its work begins.
    QElapsedTimer timer;
    timer.start();
    while (!server.ItemLines().contains(QStringLiteral("OpenProject")) && timer.elapsed() < 60000)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Tells a server that never took up the item from one that did, as the loop above also ends on
    // its time limit.
    ASSERT_TRUE(server.ItemLines().contains(QStringLiteral("OpenProject")));
    other.Kill();
    ASSERT_TRUE(server.host.Exited(60000));
    EXPECT_EQ(server.host.ExitStatus(), 0);
    // It ended inside the read: the project's reply never came.
    EXPECT_EQ(server.host.PendingReplyBytes(0), 0);
}

TEST(WorkLoop, AProjectReadWhileTheHostLivesIsAnswered)
{
    // Declared before the server and so destroyed after it: the watched process lives throughout.
    // With the same project as in the test above, this shows that the reply does come when nothing
    // is killed.
    OtherHost other;
    ASSERT_GT(other.fd, 0);
    ReadyServer server(false, other.fd);
    const QString path = WriteLargeProject(server.installation.Path(QStringLiteral("Large.zavpx")), 2000);
    server.host.Send(PathItemBytes(WorkItemType::OpenProject, path));
    const QByteArray reply = server.host.Receive(8, 120000);
    ASSERT_EQ(reply.size(), 8);
    EXPECT_EQ(Field(reply, 0), 11);
    EXPECT_EQ(server.ShutDown(), 0);
}

TEST(WorkLoop, AnInboundPipeClosedInTheMiddleOfAnItemEndsTheServerWithOne)
{
    ReadyServer server;
    // The type and 48 of the path's units, (100 - 4) / 2, so the item stays incomplete.
    server.host.Send(PathItemBytes(WorkItemType::OpenProject, QStringLiteral("/nowhere")).left(100));
    EXPECT_EQ(server.host.PendingReplyBytes(250), 0);
    // The child holds no copy of this close-on-exec write end, so closing it brings the server end
    // of file.
    server.host.CloseInbound();
    ASSERT_TRUE(server.host.Exited(30000));
    EXPECT_EQ(server.host.ExitStatus(), 1);
    EXPECT_EQ(server.host.PendingReplyBytes(0), 0);
}

TEST(WorkLoop, OpensServesAndClosesProjectsByTheirPath)
{
    ReadyServer server;
    const QString path = WriteProject(server.installation.Path(QStringLiteral("Shot.zavpx")), 640, 360, 100);
    server.host.Send(PathItemBytes(WorkItemType::OpenProject, path));
    QByteArray reply = server.host.Receive(8);
    EXPECT_EQ(Field(reply, 0), 11);
    EXPECT_EQ(Field(reply, 4), 1);

    // Another letter case names the same entry; another separator does not.
    server.host.Send(PathItemBytes(WorkItemType::VideoInfo, path.toUpper()));
    reply = server.host.Receive(48);
    ASSERT_EQ(reply.size(), 48);
    EXPECT_EQ(Field(reply, 0), 11);
    EXPECT_EQ(Field(reply, 8), 640);
    EXPECT_EQ(Field(reply, 12), 360);
    EXPECT_EQ(Field(reply, 16), 32);
    EXPECT_EQ(Field(reply, 20), 0);
    EXPECT_EQ(Field(reply, 24), 100);
    double rate = 0;
    // Field reads four bytes, so the eight-byte rate is copied out separately.
    std::memcpy(&rate, reply.constData() + 40, 8);
    EXPECT_DOUBLE_EQ(rate, 25.0);
    // The doubled slash still leads to the same file on disk, but the server finds no open project
    // under that spelling.
    server.host.Send(PathItemBytes(WorkItemType::VideoInfo,
                                   QString(path).replace(QStringLiteral("/Shot"), QStringLiteral("//Shot"))));
    EXPECT_EQ(Field(server.host.Receive(48), 0), 2);

    // 100 frames at 25 a second, 48000 Hz: 192000 sample frames.
    server.host.Send(PathItemBytes(WorkItemType::AudioInfo, path));
    reply = server.host.Receive(32);
    ASSERT_EQ(reply.size(), 32);
    EXPECT_EQ(Field(reply, 0), 11);
    EXPECT_EQ(Field(reply, 8), 48000);
    EXPECT_EQ(Field(reply, 12), 2);
    EXPECT_EQ(Field(reply, 16), 16);
    std::int64_t length = 0;
    std::memcpy(&length, reply.constData() + 24, 8);
    EXPECT_EQ(length, 192000);

    // A frame number at the frame count is out of range.
    server.host.Send(VideoFrameBytes(path, 100, 640, 360));
    reply = server.host.Receive(16);
    EXPECT_EQ(Field(reply, 0), 9);
    EXPECT_EQ(Field(reply, 4), 4);

    server.host.Send(PathItemBytes(WorkItemType::CloseProject, path));
    EXPECT_EQ(Field(server.host.Receive(8), 0), 11);
    // The first close removed the entry, so closing again and asking for its video information
    // both give 2, as for a path never opened.
    server.host.Send(PathItemBytes(WorkItemType::CloseProject, path));
    EXPECT_EQ(Field(server.host.Receive(8), 0), 2);
    server.host.Send(PathItemBytes(WorkItemType::VideoInfo, path));
    EXPECT_EQ(Field(server.host.Receive(48), 0), 2);
    EXPECT_EQ(server.ShutDown(), 0);
}

TEST(WorkLoop, PathsOutsideTheBasicPlaneAndPathsFillingTheFieldOpen)
{
    ReadyServer server;
    // The escaped bytes are one character in UTF-8 that takes two UTF-16 units in the path field.
    const QString nonBmp =
        WriteProject(server.installation.Path(QString::fromUtf8("shot \xF0\x9F\x8E\xAC.zavpx")), 64, 36, 5);
    // A path of exactly 260 units: no NUL in the field.
    QString whole = server.installation.Path(QStringLiteral("p"));
    // The 6 is the length of ".zavpx". With a 40-unit start, 214 filler letters give 40 + 214 + 6
    // = 260.
    whole += QString(260 - whole.size() - 6, QLatin1Char('x')) + QStringLiteral(".zavpx");
    ASSERT_EQ(whole.size(), 260);
    WriteProject(whole, 64, 36, 5);
    for (const QString& path : {nonBmp, whole}) {
        server.host.Send(PathItemBytes(WorkItemType::OpenProject, path));
        EXPECT_EQ(Field(server.host.Receive(8), 0), 11) << path.toStdString();
    }
    EXPECT_EQ(server.ShutDown(), 0);
}
