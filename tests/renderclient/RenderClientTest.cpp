// The render client program as the editor meets it: the built client started by a client
// process manager (or by a plain process) on the test's display, over a real local socket and
// shared memory, with project snapshots and preset files written as the editor writes them.

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/MediaAssetReader.h"
#include "engines/ledra/assets/PreRenders.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "exporter/ClientProcess.h"
#include "exporter/ClientProcessManager.h"
#include "exporter/Server.h"
#include "exporter/presets/AVIExportPreset.h"
#include "exporter/presets/ImageSequenceExportPreset.h"
#include "exporter/presets/MOVExportPreset.h"
#include "exporter/presets/MP4ExportPreset.h"
#include "exporter/presets/WAVExportPreset.h"
#include "exporter/protocol/CancelMsg.h"
#include "exporter/protocol/ClientErrorLine.h"
#include "exporter/protocol/ErrorMsg.h"
#include "exporter/protocol/InitializeMsg.h"
#include "exporter/protocol/MsgReader.h"
#include "exporter/protocol/PreviewMsg.h"
#include "exporter/protocol/ProgressMsg.h"
#include "exporter/protocol/ResumeMsg.h"
#include "exporter/protocol/StartMsg.h"
#include "exporter/protocol/StateChangedMsg.h"
#include "exporter/protocol/SuspendMsg.h"
#include "exporter/protocol/WarningMsg.h"

#include "ClientShot.h"

#include "support/QtTestEnvironment.h"
#include "support/TempFolder.h"
#include "support/ThisProgram.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocalSocket>
#include <QProcess>
#include <QSharedMemory>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <utility>

using namespace kesp::ui::exporter;
using namespace kesp::ledra;
using namespace zdtest::clientshot;

namespace {

struct Received {
    std::vector<MsgPtr> messages;

    std::vector<MsgPtr> OfType(quint16 type) const
    {
        std::vector<MsgPtr> found;
        for (const MsgPtr& msg : messages)
            if (msg->Type() == type)
                found.push_back(msg);
        return found;
    }
    std::vector<int> States() const
    {
        std::vector<int> states;
        for (const MsgPtr& msg : OfType(StateChangedMsg::TypeId))
            states.push_back(static_cast<const StateChangedMsg&>(*msg).state);
        return states;
    }
    int LastState() const
    {
        const auto states = States();
        return states.empty() ? 0 : states.back();
    }
    std::vector<int> Percents() const
    {
        std::vector<int> percents;
        for (const MsgPtr& msg : OfType(ProgressMsg::TypeId))
            percents.push_back(static_cast<const ProgressMsg&>(*msg).percent);
        return percents;
    }
    QStringList Errors() const
    {
        QStringList texts;
        for (const MsgPtr& msg : OfType(ErrorMsg::TypeId))
            texts << static_cast<const ErrorMsg&>(*msg).text;
        return texts;
    }
    /// The kinds in arrival order.
    std::vector<quint16> Kinds() const
    {
        std::vector<quint16> kinds;
        for (const MsgPtr& msg : messages)
            kinds.push_back(msg->Type());
        return kinds;
    }
};

/// The built client started by hand on a server of the test's, for the conversations that the
/// manager would not hold: the test writes the bytes and sees the exit code.
struct DirectClient {
    explicit DirectClient(const QUuid& id, const QString& argument)
        : server(id)
        , process(ZD_RENDER_CLIENT, {argument})
        , finished(&process, &ClientProcess::Finished)
    {
        QObject::connect(&server, &Server::ClientConnected, [this](const SocketPtr& s) {
            socket = s;
            QObject::connect(s.get(), &Socket::MessageReceived, [this](const MsgPtr& m) { messages.push_back(m); });
        });
    }
    /// Starts the client and waits for its connection (or its end: then there is none). A
    /// loaded machine can take many seconds to start the client's libraries and its OpenGL.
    bool Connect()
    {
        if (!server.Start() || !process.Start())
            return false;
        server.SetClientProcessId(process.ProcessId());
        QElapsedTimer clock;
        clock.start();
        while (!socket && finished.isEmpty() && clock.elapsed() < 60000)
            QTest::qWait(5);
        return socket != nullptr;
    }
    bool Write(const QByteArray& bytes) { return socket->LocalSocket()->write(bytes) == bytes.size(); }
    /// The exit code once the client ended within 30 s; -1000 when it did not.
    int ExitCode()
    {
        if (finished.isEmpty() && !finished.wait(30000) && finished.isEmpty())
            return -1000;
        return finished.at(0).at(0).toInt();
    }

    Server server;
    ClientProcess process;
    QSignalSpy finished;
    SocketPtr socket;
    std::vector<MsgPtr> messages;
};

class RenderClientTest : public zdtest::OwnRuntimeFolderTest {
protected:
    void SetUp() override
    {
        OwnRuntimeFolderTest::SetUp();
        delegate = std::make_shared<BuiltClientDelegate>(name);
        manager = ClientProcessManager::Create(5000, name, delegate);
        QObject::connect(manager.get(), &ClientProcessManager::MessageWasReceived,
                         [this](const MsgPtr& msg) { received.messages.push_back(msg); });
    }
    void TearDown() override
    {
        manager.reset();
        OwnRuntimeFolderTest::TearDown();
    }

    void StartClient()
    {
        QSignalSpy started(manager.get(), &ClientProcessManager::Started);
        manager->Start(nullptr);
        ASSERT_TRUE(started.wait(30000) || started.count() == 1) << manager->LastError().toStdString();
        received.messages.clear();
    }

    /// Writes the shot's snapshot as the editor's export task does; returns its path.
    QString WriteSnapshot(int frames = kFrames, bool withMissingMedia = false)
    {
        ShotProject made(frames);
        shot = made.shot;
        redLayer = made.redLayer;
        if (withMissingMedia) {
            auto missing = MediaAsset::Create(folder.Path("gone.mp4").toStdWString());
            missing->SetMediaInfo(true, false, kWidth, kHeight, 25.0, frames);
            made.Add(missing);
        }
        const QString path = folder.Path("shot_abc123.cvxs");
        made.WriteSnapshot(path);
        return path;
    }

    static QString WritePreset(ExportPreset& preset, const QString& path)
    {
        XmlDocument document;
        document.AppendXmlDeclaration();
        XmlNode root = document.AppendRootElementNode(QStringLiteral("Preset"));
        preset.WriteXml(root);
        EXPECT_EQ(document.WriteFile(path), XmlDocument::WriteOk);
        return path;
    }

    QString WriteMp4Preset()
    {
        MP4ExportPreset preset;
        for (const char* flag : {"width_useSource", "height_useSource", "frameRate_useSource"})
            preset.Properties()->SetStaticValue(flag, PropertyValue(true));
        return WritePreset(preset, folder.Path("movie.cvxp"));
    }

    StartMsg Start(const QString& snapshot, const QString& preset, const QString& output)
    {
        StartMsg start;
        start.taskId = QUuid::createUuid();
        start.projectPath = snapshot;
        start.timelineId = QUuid(QString::fromStdString(shot->ID().ToStdString()));
        start.outputPath = output;
        start.presetPath = preset;
        start.startFrame = 0;
        start.endFrame = -1;
        return start;
    }

    bool WaitForState(int state, int timeoutMs = 60000)
    {
        QElapsedTimer clock;
        clock.start();
        while (received.LastState() != state && clock.elapsed() < timeoutMs)
            QTest::qWait(20);
        return received.LastState() == state;
    }

    zdtest::TempFolder folder;
    QUuid name = QUuid::createUuid();
    std::shared_ptr<BuiltClientDelegate> delegate;
    std::shared_ptr<ClientProcessManager> manager;
    std::shared_ptr<CompositionAsset> shot;
    std::shared_ptr<AssetLayer> redLayer;
    Received received;
};

} // namespace

TEST_F(RenderClientTest, ExportsAShotIntoAnMp4WithPreviewsAndReports)
{
    ASSERT_NO_FATAL_FAILURE(StartClient());
    const QString output = folder.Path("shot.mp4");
    StartMsg start = Start(WriteSnapshot(), WriteMp4Preset(), output);
    start.previewWidth = 80;
    start.previewHeight = 45;
    // The editor holds the preview segment so that the last preview outlives the task.
    QSharedMemory preview(start.taskId.toString());
    ASSERT_TRUE(manager->Send(start));
    QElapsedTimer clock;
    clock.start();
    while (!preview.attach(QSharedMemory::ReadOnly) && clock.elapsed() < 30000)
        QTest::qWait(1);
    ASSERT_TRUE(WaitForState(4)) << received.Errors().join("\n").toStdString();
    const qint64 elapsed = clock.elapsed();
    EXPECT_TRUE(received.Errors().isEmpty()) << received.Errors().join("\n").toStdString();
    // Previews at most every 34 ms and progress at most every 501 ms, each with the last frame's.
    EXPECT_LE(qint64(received.OfType(PreviewMsg::TypeId).size()), elapsed / 34 + 2);
    EXPECT_LE(qint64(received.Percents().size()), elapsed / 501 + 3);

    // State 2 and the first progress, the streams, then frames, and state 4 last.
    const auto kinds = received.Kinds();
    ASSERT_GE(kinds.size(), 6u);
    EXPECT_EQ(kinds[0], StateChangedMsg::TypeId);
    EXPECT_EQ(kinds[1], ProgressMsg::TypeId);
    EXPECT_EQ(kinds.back(), StateChangedMsg::TypeId);
    EXPECT_EQ(received.States(), (std::vector<int>{2, 4}));
    const auto percents = received.Percents();
    ASSERT_GE(percents.size(), 2u);
    EXPECT_EQ(percents.front(), 0);
    EXPECT_EQ(percents[1], 10); // the first frame is the first considered
    EXPECT_EQ(percents.back(), 100);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    const auto previews = received.OfType(PreviewMsg::TypeId);
    ASSERT_GE(previews.size(), 2u);
    EXPECT_EQ(static_cast<const PreviewMsg&>(*previews.front()).frameOffset, 0);
    EXPECT_EQ(static_cast<const PreviewMsg&>(*previews.back()).frameOffset, kFrames - 1);

    // The preview of the last frame, scaled into 80 x 45.
    ASSERT_TRUE(preview.isAttached());
    ASSERT_TRUE(preview.lock());
    const QByteArray previewPixels(static_cast<const char*>(preview.constData()), 80 * 45 * 3);
    preview.unlock();
    EXPECT_GE(LumaPsnr(previewPixels, ExpectedFrame(80, 45)), 30.0); // scaled edges blend by design

    const QByteArray probe = RunTool("ffprobe",
                                     {"-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                                      "stream=codec_name,width,height,nb_read_frames", "-of", "csv=p=0", output});
    EXPECT_EQ(probe.trimmed(), QByteArray("h264,160,90,10"));
    const QByteArray decoded =
        RunTool("ffmpeg", {"-v", "error", "-i", output, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    ASSERT_EQ(decoded.size(), kWidth * kHeight * 3 * kFrames);
    const QByteArray expected = ExpectedFrame(kWidth, kHeight);
    for (int frame = 0; frame < kFrames; ++frame)
        EXPECT_GE(LumaPsnr(decoded.mid(frame * expected.size(), expected.size()), expected), 38.0) << frame;
}

TEST_F(RenderClientTest, RangesResumeSuspendAndCancel)
{
    ASSERT_NO_FATAL_FAILURE(StartClient());
    const QString snapshot = WriteSnapshot(200);
    WAVExportPreset wav;
    const QString preset = WritePreset(wav, folder.Path("sound.cvxp"));

    // start 100, resume 50, end 200: the first progress is the half already done.
    StartMsg start = Start(snapshot, preset, folder.Path("range.wav"));
    start.startFrame = 100;
    start.resumeOffset = 50;
    start.endFrame = 200;
    ASSERT_TRUE(manager->Send(start));
    ASSERT_TRUE(WaitForState(4));
    EXPECT_TRUE(received.Errors().isEmpty()) << received.Errors().join("\n").toStdString();
    EXPECT_EQ(received.Percents().front(), 50);
    EXPECT_EQ(received.Percents().back(), 100);

    // Resume after the task finished: state 4 again, nothing rendered.
    received.messages.clear();
    ASSERT_TRUE(manager->Send(ResumeMsg()));
    ASSERT_TRUE(WaitForState(4));
    EXPECT_EQ(received.States(), std::vector<int>{4});

    // A resumed task already at its end finishes at once with 100.
    received.messages.clear();
    start.resumeOffset = 100;
    ASSERT_TRUE(manager->Send(start));
    ASSERT_TRUE(WaitForState(4));
    EXPECT_EQ(received.States(), (std::vector<int>{2, 4}));
    EXPECT_EQ(received.Percents(), std::vector<int>{100});

    // An empty range fails with an error and no state.
    received.messages.clear();
    start.startFrame = 150;
    start.resumeOffset = 0;
    start.endFrame = 150;
    ASSERT_TRUE(manager->Send(start));
    QTRY_COMPARE_WITH_TIMEOUT(received.Errors().size(), 1, 30000);
    EXPECT_EQ(received.Errors().front(), "The range of frames to export is empty.");
    EXPECT_TRUE(received.States().empty());

    // Suspend, resume and cancel a long task, all in one read.
    received.messages.clear();
    // (long enough that the Suspend comes well before its end)
    StartMsg longTask = Start(WriteSnapshot(100000), WriteMp4Preset(), folder.Path("long.mp4"));
    ASSERT_TRUE(manager->Send(longTask));
    ASSERT_TRUE(manager->Send(SuspendMsg()));
    ASSERT_TRUE(WaitForState(3));
    const auto framesBefore = received.Percents();
    QTest::qWait(300);
    EXPECT_EQ(received.Percents(), framesBefore); // nothing rendered while suspended
    ASSERT_TRUE(manager->Send(CancelMsg()));
    ASSERT_TRUE(WaitForState(4));
    EXPECT_EQ(received.States(), (std::vector<int>{2, 3, 4}));
}

// A Cancel that comes while the client sets a task up, the set-up reading a large project and
// opening its many sounds, is answered at once: the set-up is dropped without a word, and the
// next Start is met as a ready client meets it.
TEST_F(RenderClientTest, ACancelDuringALongSetUpIsAnsweredAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(StartClient());
    const QString wav = folder.Path("silence.wav");
    {
        // 0.1 s of 16-bit stereo silence at 48 kHz.
        constexpr quint32 kBytes = 4800 * 4;
        QByteArray bytes("RIFF");
        const auto put = [&bytes](quint32 value, int size) {
            bytes.append(reinterpret_cast<const char*>(&value), size);
        };
        put(36 + kBytes, 4);
        bytes.append("WAVEfmt ");
        const std::pair<quint32, int> format[] = {{16, 4}, {1, 2}, {2, 2}, {48000, 4}, {48000 * 4, 4}, {4, 2}, {16, 2}};
        for (const auto& [value, size] : format)
            put(value, size);
        bytes.append("data");
        put(kBytes, 4);
        bytes.append(QByteArray(int(kBytes), '\0'));
        QFile file(wav);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    ShotProject large(kFrames);
    shot = large.shot;
    for (int i = 0; i < 3000; ++i) {
        auto sound = MediaAsset::Create(wav.toStdWString());
        sound->SetMediaInfo(false, true, 0, 0, 25.0, 2);
        large.Add(sound);
    }
    const QString snapshot = folder.Path("large.cvxs");
    large.WriteSnapshot(snapshot);
    WAVExportPreset wavPreset;
    const QString preset = WritePreset(wavPreset, folder.Path("sound.cvxp"));

    // The set-up has begun once the client holds the sound's file open.
    const qint64 pid = delegate->Process()->ProcessId();
    ASSERT_GT(pid, 0);
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    const QString sound = QFileInfo(wav).canonicalFilePath();
    const auto holdsTheSound = [&] {
        for (const QFileInfo& fd : QDir(fds).entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
            if (fd.symLinkTarget() == sound)
                return true;
        return false;
    };
    ASSERT_TRUE(manager->Send(Start(snapshot, preset, folder.Path("large.wav"))));
    QElapsedTimer clock;
    clock.start();
    // The client opens the sound's file once per asset and closes it again: a second look may
    // fall between two of them, so the look that saw it held is the one that counts.
    bool held = false;
    while (!(held = holdsTheSound()) && received.messages.empty() && clock.elapsed() < 60000)
        QTest::qWait(1);
    ASSERT_TRUE(received.messages.empty()) << received.Errors().join('\n').toStdString();
    ASSERT_TRUE(held);
    ASSERT_TRUE(manager->Send(CancelMsg()));
    ASSERT_TRUE(WaitForState(4));
    EXPECT_EQ(received.States(), std::vector<int>{4});
    EXPECT_TRUE(received.Errors().isEmpty()) << received.Errors().join('\n').toStdString();

    // Whatever the set-up still did comes out as nothing; the next task runs whole.
    received.messages.clear();
    ASSERT_TRUE(manager->Send(Start(WriteSnapshot(), preset, folder.Path("after.wav"))));
    ASSERT_TRUE(WaitForState(4, 120000));
    EXPECT_EQ(received.States(), (std::vector<int>{2, 4}));
    EXPECT_TRUE(received.Errors().isEmpty()) << received.Errors().join('\n').toStdString();
    EXPECT_EQ(received.Percents().back(), 100);
    EXPECT_FALSE(QFileInfo::exists(folder.Path("large.wav")));
}

// A Start whose set-up fails while an export runs ends that export with the error, and the
// client meets the next Start as a ready client does; a resume offset from the peer that passes
// the range's end finishes the task at once.
TEST_F(RenderClientTest, AStartThatFailsDuringAnExportEndsItAndTheClientGoesOn)
{
    ASSERT_NO_FATAL_FAILURE(StartClient());
    // The long shot first: each snapshot is written to the same file, and the short one the
    // failing and the following tasks read must be the last written.
    const QString longSnapshot = folder.Path("long.cvxs");
    ASSERT_TRUE(QFile::copy(WriteSnapshot(100000), longSnapshot));
    const QUuid longShot(QString::fromStdString(shot->ID().ToStdString()));
    const QString snapshot = WriteSnapshot(200);
    WAVExportPreset wav;
    const QString preset = WritePreset(wav, folder.Path("sound.cvxp"));
    const QString movie = WriteMp4Preset();
    struct Case {
        const char* what;
        QUuid clipId;
        qint32 startFrame;
        qint32 endFrame;
        QString error;
    };
    const Case cases[] = {
        {"a clip that names no layer", QUuid::createUuid(), 0, -1, "Cannot find the layer to export."},
        {"an empty range", QUuid(), 5, 5, "The range of frames to export is empty."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        received.messages.clear();
        StartMsg running = Start(longSnapshot, movie, folder.Path(QStringLiteral("long-%1.mp4").arg(c.startFrame)));
        running.timelineId = longShot;
        ASSERT_TRUE(manager->Send(running));
        ASSERT_TRUE(WaitForState(2));
        StartMsg failing = Start(snapshot, preset, folder.Path("failing.wav"));
        failing.clipId = c.clipId;
        failing.startFrame = c.startFrame;
        failing.endFrame = c.endFrame;
        ASSERT_TRUE(manager->Send(failing));
        ASSERT_TRUE(WaitForState(4));
        EXPECT_EQ(received.Errors(), QStringList{c.error});

        received.messages.clear();
        ASSERT_TRUE(manager->Send(Start(snapshot, preset, folder.Path("after.wav"))));
        ASSERT_TRUE(WaitForState(4));
        EXPECT_TRUE(received.Errors().isEmpty()) << received.Errors().join('\n').toStdString();
        EXPECT_EQ(received.Percents().back(), 100);
    }

    received.messages.clear();
    StartMsg past = Start(snapshot, preset, folder.Path("past.wav"));
    past.startFrame = 100;
    past.resumeOffset = std::numeric_limits<qint32>::max();
    ASSERT_TRUE(manager->Send(past));
    ASSERT_TRUE(WaitForState(4));
    EXPECT_EQ(received.States(), (std::vector<int>{2, 4}));
    EXPECT_EQ(received.Percents(), std::vector<int>{100});
}

TEST_F(RenderClientTest, PreRendersAShotIntoItsTwoFiles)
{
    ASSERT_NO_FATAL_FAILURE(StartClient());
    const QString snapshot = WriteSnapshot();
    const QString target = folder.Path("prerender/shot1");
    ASSERT_TRUE(QDir().mkpath(target));
    StartMsg start = Start(snapshot, "PreRenderPreset", target);
    start.previewWidth = 80; // a pre-render has no preview
    start.previewHeight = 45;
    ASSERT_TRUE(manager->Send(start));
    ASSERT_TRUE(WaitForState(4)) << received.Errors().join("\n").toStdString();
    EXPECT_TRUE(received.Errors().isEmpty()) << received.Errors().join("\n").toStdString();
    EXPECT_TRUE(received.OfType(PreviewMsg::TypeId).empty());
    EXPECT_EQ(received.Percents().back(), 100);
    EXPECT_TRUE(QFile::exists(target + "/video.pvx"));
    EXPECT_TRUE(QFile::exists(target + "/audio.mp4"));
    const QByteArray decoded =
        RunTool("ffmpeg", {"-v", "error", "-i", target + "/video.pvx", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    ASSERT_EQ(decoded.size(), kWidth * kHeight * 3 * kFrames);
    const QByteArray expected = ExpectedFrame(kWidth, kHeight);
    // Lossless: only the renderer's own rounding is left.
    for (int frame = 0; frame < kFrames; ++frame)
        EXPECT_GE(LumaPsnr(decoded.mid(frame * expected.size(), expected.size()), expected), 45.0) << frame;

    received.messages.clear();
    ASSERT_TRUE(manager->Send(Start(snapshot, "PreRenderPreset", folder.Path("nowhere"))));
    QTRY_COMPARE_WITH_TIMEOUT(received.Errors().size(), 1, 30000);
    EXPECT_EQ(received.Errors().front(),
              QString("The pre-render directory does not exist '%1'.").arg(folder.Path("nowhere")));
}

// A shot of a 32-bit float project is pre-rendered by the client at that depth: every channel of
// the intermediate file, decoded by FFmpeg alone and put together from the two halves of its
// frames, holds the float the renderer drew (the planes' colours), finer than any 16-bit value
// could, and the editor's media reader
// shows the shot's picture at its own size.
TEST_F(RenderClientTest, PreRendersAFloatShotKeepingItsFloats)
{
    ASSERT_NO_FATAL_FAILURE(StartClient());
    ShotProject made(3);
    made.project->Settings().SetColorBitDepth(BPC_32BitFloat);
    shot = made.shot;
    const QString snapshot = folder.Path("shot_float.cvxs");
    made.WriteSnapshot(snapshot);
    const QString target = folder.Path("prerender/float");
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_TRUE(manager->Send(Start(snapshot, "PreRenderPreset", target)));
    ASSERT_TRUE(WaitForState(4)) << received.Errors().join("\n").toStdString();
    EXPECT_TRUE(received.Errors().isEmpty()) << received.Errors().join("\n").toStdString();
    const QString video = target + "/video.pvx";
    ASSERT_TRUE(QFile::exists(video));

    // gbrap16le planes of kWidth x 2 kHeight words: the upper halves above the lower ones.
    const QByteArray planes =
        RunTool("ffmpeg", {"-v", "error", "-i", video, "-f", "rawvideo", "-pix_fmt", "gbrap16le", "-"});
    const int planeBytes = kWidth * kHeight * 2 * 2;
    ASSERT_EQ(planes.size(), planeBytes * 4 * 3);
    const auto channel = [&](int frame, int plane, int x, int y) {
        const char* base =
            planes.constData() + std::ptrdiff_t(frame) * planeBytes * 4 + std::ptrdiff_t(plane) * planeBytes;
        std::uint16_t upper = 0, lower = 0;
        std::memcpy(&upper, base + (std::ptrdiff_t(y) * kWidth + x) * 2, 2);
        std::memcpy(&lower, base + (std::ptrdiff_t(y + kHeight) * kWidth + x) * 2, 2);
        const std::uint32_t bits = std::uint32_t(upper) << 16 | lower;
        float value = 0;
        std::memcpy(&value, &bits, 4);
        return value;
    };
    const float backdrop[3] = {0.2f, 0.4f, 0.6f}, red[3] = {0.9f, 0.1f, 0.1f};
    for (int frame = 0; frame < 3; ++frame) {
        int differing = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const bool inRed = x >= 60 && x < 100 && y >= 30 && y < 60;
                const float* rgb = inRed ? red : backdrop;
                // Planes: green, blue, red, alpha.
                const float got[4] = {channel(frame, 2, x, y), channel(frame, 0, x, y), channel(frame, 1, x, y),
                                      channel(frame, 3, x, y)};
                // Within the renderer's own rounding at the red plane's edges, far finer than a
                // half float's step (about 2.4e-4 here).
                for (int c = 0; c < 3; ++c)
                    differing += std::abs(got[c] - rgb[c]) > 2e-5f;
                differing += got[3] != 1.0f;
            }
        EXPECT_EQ(differing, 0) << frame;
    }

    auto media = MediaAsset::Create(video.toStdWString());
    media->Open(std::make_shared<tso::media::QvMediaBackend>());
    ASSERT_FALSE(media->IsOffline());
    EXPECT_EQ(media->Width(), kWidth);
    EXPECT_EQ(media->Height(), kHeight);
    kesp::ledra::VideoFramePixels pixels;
    ASSERT_TRUE(media->GetReader() && media->GetReader()->ReadVideoFrame(1, pixels));
    QByteArray rgb;
    for (std::size_t i = 0; i < pixels.rgba.size(); i += 4)
        rgb.append(reinterpret_cast<const char*>(&pixels.rgba[i]), 3);
    EXPECT_GE(LumaPsnr(rgb, ExpectedFrame(kWidth, kHeight)), 45.0);
}

TEST_F(RenderClientTest, SetUpIsolatesALayerConformsTheRateAndWarnsOfOfflineMedia)
{
    ASSERT_NO_FATAL_FAILURE(StartClient());

    // One layer of the shot: every other asset layer is hidden.
    const QString output = folder.Path("red.mp4");
    StartMsg start = Start(WriteSnapshot(), WriteMp4Preset(), output);
    start.clipId = QUuid(QString::fromStdString(redLayer->ID().ToStdString()));
    ASSERT_TRUE(manager->Send(start));
    ASSERT_TRUE(WaitForState(4));
    EXPECT_TRUE(received.Errors().isEmpty()) << received.Errors().join("\n").toStdString();
    const QByteArray decoded =
        RunTool("ffmpeg", {"-v", "error", "-i", output, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    ASSERT_EQ(decoded.size(), kWidth * kHeight * 3);
    QByteArray expected = ExpectedFrame(kWidth, kHeight);
    for (int i = 0; i < expected.size(); i += 3)
        if (std::uint8_t(expected[i]) == kBackdrop[0] && std::uint8_t(expected[i + 2]) == kBackdrop[2])
            expected[i] = expected[i + 1] = expected[i + 2] = 0; // over black
    EXPECT_GE(LumaPsnr(decoded, expected), 38.0);

    // A 44100 Hz output: the shot mixes at that rate, 0.4 s are 17640 sample frames.
    received.messages.clear();
    WAVExportPreset wav;
    wav.Properties()->SetStaticValue("pcm_sampleRate_useSource", PropertyValue(false));
    wav.Properties()->SetStaticValue("pcm_sampleRate", PropertyValue(7));
    const QString sound = folder.Path("sound44.wav");
    ASSERT_TRUE(manager->Send(Start(WriteSnapshot(), WritePreset(wav, folder.Path("wav44.cvxp")), sound)));
    ASSERT_TRUE(WaitForState(4));
    EXPECT_TRUE(received.Errors().isEmpty()) << received.Errors().join("\n").toStdString();
    EXPECT_EQ(
        RunTool("ffprobe", {"-v", "error", "-show_entries", "stream=sample_rate,duration_ts", "-of", "csv=p=0", sound})
            .trimmed(),
        QByteArray("44100,17640"));

    // A missing media file on the shot: the task runs and warns first.
    received.messages.clear();
    ASSERT_TRUE(manager->Send(Start(WriteSnapshot(kFrames, true), WriteMp4Preset(), folder.Path("offline.mp4"))));
    ASSERT_TRUE(WaitForState(4));
    const auto warnings = received.OfType(WarningMsg::TypeId);
    ASSERT_EQ(warnings.size(), 2u); // and the preview that was not asked for
    EXPECT_TRUE(static_cast<const WarningMsg&>(*warnings[0]).text.contains("gone.mp4"));
    EXPECT_EQ(received.Kinds().front(), WarningMsg::TypeId); // before state 2
    // The offline clip covers the frame with the program's offline picture, stretched to it.
    QImage offline(QStringLiteral(":/watermarks/OfflineMedia/offline-media300.png"));
    ASSERT_FALSE(offline.isNull());
    offline = offline.scaled(kWidth, kHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                  .convertToFormat(QImage::Format_RGB888);
    QByteArray picture;
    for (int y = 0; y < kHeight; ++y)
        picture.append(reinterpret_cast<const char*>(offline.constScanLine(y)), kWidth * 3);
    const QByteArray shown = RunTool("ffmpeg",
                                     {"-v", "error", "-i", folder.Path("offline.mp4"), "-frames:v", "1", "-f",
                                      "rawvideo", "-pix_fmt", "rgb24", "-"});
    ASSERT_EQ(shown.size(), picture.size());
    EXPECT_GE(LumaPsnr(shown, picture), 30.0);
}

TEST_F(RenderClientTest, FinishedProxiesAreDrawnAndStaleOnesClearedForTheTask)
{
    // Flat-colour movies made by FFmpeg stand for the source footage, its proxy and a nested
    // shot's pre-render; the centre of the exported still tells which one was drawn.
    const auto movie = [&](const QString& name, const char* colour) {
        const QString path = folder.Path(name);
        RunTool("ffmpeg",
                {"-v", "error", "-y", "-f", "lavfi", "-i",
                 QStringLiteral("color=c=%1:size=%2x%3:rate=25:d=1").arg(colour).arg(kWidth).arg(kHeight), "-c:v",
                 "libx264", "-qp", "0", "-pix_fmt", "yuv444p", path});
        EXPECT_TRUE(QFileInfo::exists(path)) << name.toStdString();
        return path;
    };
    const QString source = movie("source.mp4", "0xE0E020");
    const QString proxy = movie("proxy.mp4", "0x20E0E0");
    const QString preRender = movie("prerender.mp4", "0xE020E0");
    const QString preRenderSound = folder.Path("prerender-audio.mp4");
    RunTool("ffmpeg",
            {"-v", "error", "-y", "-f", "lavfi", "-i", "anullsrc=r=48000:cl=stereo", "-t", "1", "-c:a", "aac",
             preRenderSound});
    ASSERT_TRUE(QFileInfo::exists(preRenderSound));
    const int sourceColour[3] = {0xE0, 0xE0, 0x20}, proxyColour[3] = {0x20, 0xE0, 0xE0};
    const int preRenderColour[3] = {0xE0, 0x20, 0xE0}, innerColour[3] = {26, 230, 26};

    struct Case {
        const char* name;
        bool nestedShot; // a pre-rendered shot on the layer, else footage with a proxy
        int state; // of the record the snapshot carries
        bool fileKept; // the stand-in's video file still there
        bool useProxies; // the task asks for media proxies
        const int* expected; // the colour drawn
    };
    const Case cases[] = {
        {"finished proxy", false, AssetProxy::ProxyState_Ready, true, true, proxyColour},
        {"proxy file deleted", false, AssetProxy::ProxyState_Ready, false, true, sourceColour},
        {"proxy not finished", false, AssetProxy::ProxyState_InProgress, true, true, sourceColour},
        {"proxies not asked for", false, AssetProxy::ProxyState_Ready, true, false, sourceColour},
        {"finished pre-render", true, AssetProxy::ProxyState_Ready, true, false, preRenderColour},
        {"pre-render file deleted", true, AssetProxy::ProxyState_Ready, false, false, innerColour},
        {"pre-render not finished", true, AssetProxy::ProxyState_InProgress, true, false, innerColour},
    };
    ASSERT_NO_FATAL_FAILURE(StartClient());
    ImageSequenceExportPreset images;
    for (const char* flag : {"width_useSource", "height_useSource"})
        images.Properties()->SetStaticValue(flag, PropertyValue(true));
    const QString preset = WritePreset(images, folder.Path("stills.cvxp"));
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShotProject made(kFrames);
        shot = made.shot;
        auto record = AssetProxy::Create();
        record->SetState(c.state);
        record->SetSaveWithProject(true);
        const QString gone = folder.Path(QStringLiteral("gone-%1.mp4").arg(index));
        if (c.nestedShot) {
            AudioVideoSettings settings = shot->Settings();
            auto inner = CompositionAsset::Create(L"Inner", settings);
            made.project->Assets().All().PushBack(inner);
            auto green = SolidAsset::Create(L"Green", KespColor(0.1f, 0.9f, 0.1f, 1, false), kWidth, kHeight, 1.0);
            made.project->Assets().All().PushBack(green);
            auto layer = AssetLayer::Create(green->ID(), L"Green", 0, kFrames, true, false);
            layer->SetParentCompositionID(inner->ID());
            inner->Layers().Insert(0, layer);
            record->SetVideoAssetPath((c.fileKept ? preRender : gone).toStdWString());
            record->SetAudioAssetPath(preRenderSound.toStdWString());
            SetPreRender(*inner, record);
            made.Add(inner);
        } else {
            auto footage = MediaAsset::Create(source.toStdWString());
            footage->Open(std::make_shared<tso::media::QvMediaBackend>());
            ASSERT_FALSE(footage->IsOffline());
            record->SetQuality(1);
            record->SetVideoAssetPath((c.fileKept ? proxy : gone).toStdWString());
            footage->SetProxy(record);
            made.Add(footage)->SetUseProxyMedia(true);
        }
        const QString snapshot = folder.Path(QStringLiteral("proxies-%1.cvxs").arg(index));
        made.WriteSnapshot(snapshot);
        const QString target = folder.Path(QStringLiteral("proxies-%1").arg(index++));
        ASSERT_TRUE(QDir().mkpath(target));
        received.messages.clear();
        StartMsg start = Start(snapshot, preset, target);
        start.endFrame = 1;
        start.useProxies = c.useProxies;
        ASSERT_TRUE(manager->Send(start));
        ASSERT_TRUE(WaitForState(4));
        ASSERT_TRUE(received.Errors().isEmpty()) << received.Errors().join("\n").toStdString();
        const QStringList pngs = QDir(target).entryList({"*.png"}, QDir::Files, QDir::Name);
        ASSERT_EQ(pngs.size(), 1);
        const QColor centre = QImage(QDir(target).filePath(pngs.front())).pixelColor(kWidth / 2, kHeight / 2);
        EXPECT_NEAR(centre.red(), c.expected[0], 8);
        EXPECT_NEAR(centre.green(), c.expected[1], 8);
        EXPECT_NEAR(centre.blue(), c.expected[2], 8);
    }
}

TEST_F(RenderClientTest, SetUpConformsTheAudioOfEachUsedMediaAssetToTheTasksRate)
{
    // The client's media cache lives in a cache folder of the test's; fresh preferences keep it
    // from following a cache path stored by an earlier run.
    const QString cache = folder.Path("cache");
    struct Scoped {
        Scoped(const char* name, const QString& value)
            : name(name)
            , saved(qgetenv(name))
        {
            qputenv(name, value.toUtf8());
        }
        ~Scoped()
        {
            if (saved.isNull())
                qunsetenv(name);
            else
                qputenv(name, saved);
        }
        const char* name;
        QByteArray saved;
    } cacheHome("XDG_CACHE_HOME", cache), configHome("XDG_CONFIG_HOME", folder.Path("config"));
    const auto conformedFiles = [&] {
        QStringList found;
        QDirIterator it(cache, {"*.cvmc"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        return found;
    };

    // A 48 kHz recording and a movie without sound, both on the shot.
    const QString tone = folder.Path("tone48k.wav");
    RunTool("ffmpeg",
            {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", "1", "-ac", "2",
             tone});
    const QString silent = folder.Path("silent.mp4");
    RunTool("ffmpeg",
            {"-v", "error", "-y", "-f", "lavfi", "-i",
             QStringLiteral("color=c=blue:size=%1x%2:rate=25:d=1").arg(kWidth).arg(kHeight), "-c:v", "libx264",
             silent});
    ASSERT_TRUE(QFileInfo::exists(tone) && QFileInfo::exists(silent));
    ShotProject made(kFrames);
    shot = made.shot;
    for (const QString& path : {tone, silent}) {
        auto media = MediaAsset::Create(path.toStdWString());
        media->Open(std::make_shared<tso::media::QvMediaBackend>());
        ASSERT_FALSE(media->IsOffline()) << path.toStdString();
        made.Add(media);
    }
    const QString snapshot = folder.Path("conform.cvxs");
    made.WriteSnapshot(snapshot);
    WAVExportPreset wav;
    wav.Properties()->SetStaticValue("pcm_sampleRate_useSource", PropertyValue(false));
    wav.Properties()->SetStaticValue("pcm_sampleRate", PropertyValue(7)); // 44100 Hz
    const QString preset = WritePreset(wav, folder.Path("wav44.cvxp"));

    ASSERT_NO_FATAL_FAILURE(StartClient());
    ASSERT_TRUE(manager->Send(Start(snapshot, preset, folder.Path("first.wav"))));
    ASSERT_TRUE(WaitForState(4));
    ASSERT_TRUE(received.Errors().isEmpty()) << received.Errors().join("\n").toStdString();
    // One conformed file, of the recording, at the task's rate: bytes 8-11 hold the rate.
    const QStringList files = conformedFiles();
    ASSERT_EQ(files.size(), 1) << files.join(", ").toStdString();
    QFile file(files.front());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(12);
    file.close();
    ASSERT_EQ(head.size(), 12);
    EXPECT_TRUE(head.startsWith("ZDCA"));
    const quint32 rate = quint32(quint8(head[8])) | quint32(quint8(head[9])) << 8 | quint32(quint8(head[10])) << 16
        | quint32(quint8(head[11])) << 24;
    EXPECT_EQ(rate, 44100u);

    // The next task at that rate finds the file and leaves it alone.
    const QDateTime written = QFileInfo(files.front()).lastModified();
    received.messages.clear();
    ASSERT_TRUE(manager->Send(Start(snapshot, preset, folder.Path("second.wav"))));
    ASSERT_TRUE(WaitForState(4));
    ASSERT_TRUE(received.Errors().isEmpty()) << received.Errors().join("\n").toStdString();
    EXPECT_EQ(conformedFiles(), files);
    EXPECT_EQ(QFileInfo(files.front()).lastModified(), written);
}

// An export with alpha keeps the shot's transparency where no layer covers: of the shot with its
// backdrop hidden, the red plane is opaque (alpha 255, its own colour) and the rest of the frame
// transparent (alpha 0), in each format that keeps alpha.
TEST_F(RenderClientTest, ExportsWithAlphaKeepTheShotsTransparency)
{
    ASSERT_NO_FATAL_FAILURE(StartClient());
    ShotProject made(2);
    shot = made.shot;
    made.shot->Layers().At(1)->SetVisible(false); // the backdrop
    const QString snapshot = folder.Path("alpha.cvxs");
    made.WriteSnapshot(snapshot);

    ImageSequenceExportPreset png;
    ImageSequenceExportPreset exr;
    exr.Properties()->SetStaticValue("format", PropertyValue(3));
    AVIExportPreset avi; // uncompressed
    MOVExportPreset prores;
    prores.Properties()->SetStaticValue("videoCodec", PropertyValue(6)); // ProRes 4444
    struct Case {
        const char* name;
        ExportPreset* preset;
        const char* file; // the movie's name; a folder of images when empty
        QStringList decode; // FFmpeg's options before the output's
        int tolerance; // of the plane's colour; -1 when the format's transfer is not checked
    };
    const Case cases[] = {
        {"PNG", &png, "", {}, 1},
        {"OpenEXR", &exr, "", {}, -1},
        {"AVI uncompressed", &avi, "alpha.avi", {}, 1},
        // The writer tags the matrix it codes with (BT.601 at this size), which the decoder follows.
        {"ProRes 4444", &prores, "alpha.mov", {}, 4},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& properties = *c.preset->Properties();
        for (const char* flag : {"width_useSource", "height_useSource", "frameRate_useSource"}) {
            if (properties.HasProperty(flag))
                properties.SetStaticValue(flag, PropertyValue(true));
        }
        properties.SetStaticValue("imageChannels", PropertyValue(1));
        if (properties.HasProperty("exportAudio"))
            properties.SetStaticValue("exportAudio", PropertyValue(false));
        const bool sequence = !*c.file;
        const QString output = folder.Path(sequence ? QStringLiteral("alpha-frames-%1").arg(index) : c.file);
        if (sequence) {
            ASSERT_TRUE(QDir().mkpath(output));
        }
        received.messages.clear();
        StartMsg start =
            Start(snapshot, WritePreset(*c.preset, folder.Path(QStringLiteral("alpha-%1.cvxp").arg(index++))), output);
        start.endFrame = 1;
        // With the preview the editor asks for, drawn opaque from the same render.
        start.previewWidth = 80;
        start.previewHeight = 45;
        QSharedMemory preview(start.taskId.toString());
        ASSERT_TRUE(manager->Send(start));
        ASSERT_TRUE(WaitForState(4));
        ASSERT_TRUE(received.Errors().isEmpty()) << received.Errors().join("\n").toStdString();
        QString file = output;
        if (sequence) {
            const QStringList files = QDir(output).entryList(QDir::Files, QDir::Name);
            ASSERT_EQ(files.size(), 1);
            file = QDir(output).filePath(files.front());
        }
        const QByteArray rgba = RunTool("ffmpeg",
                                        QStringList{"-v", "error", "-i", file, "-frames:v", "1"} + c.decode
                                            + QStringList{"-f", "rawvideo", "-pix_fmt", "rgba", "-"});
        ASSERT_EQ(rgba.size(), kWidth * kHeight * 4);
        // The red plane over columns 60..100 and rows 30..60, nothing elsewhere.
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const bool red = x >= 60 && x < 100 && y >= 30 && y < 60;
                const char* p = rgba.constData() + (y * kWidth + x) * 4;
                const int alpha = std::uint8_t(p[3]);
                bool ok = std::abs(alpha - (red ? 255 : 0)) <= 1;
                for (int k = 0; k < 3 && red && c.tolerance >= 0; ++k)
                    ok = ok && std::abs(int(std::uint8_t(p[k])) - kRed[k]) <= c.tolerance;
                if (!ok && wrong++ < 5)
                    ADD_FAILURE() << "pixel " << x << ", " << y << " alpha " << alpha << " colour "
                                  << int(std::uint8_t(p[0])) << ", " << int(std::uint8_t(p[1])) << ", "
                                  << int(std::uint8_t(p[2]));
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(RenderClientTest, AFailingWriteEndsTheTaskWithTheWritersText)
{
    ASSERT_NO_FATAL_FAILURE(StartClient());
    ImageSequenceExportPreset images;
    for (const char* flag : {"width_useSource", "height_useSource"})
        images.Properties()->SetStaticValue(flag, PropertyValue(true));
    const QString target = folder.Path("frames");
    ASSERT_TRUE(manager->Send(Start(WriteSnapshot(100000), WritePreset(images, folder.Path("images.cvxp")), target)));
    QTRY_VERIFY_WITH_TIMEOUT(received.Percents().size() >= 1 || !received.Errors().isEmpty(), 30000);
    ASSERT_TRUE(received.Errors().isEmpty()) << received.Errors().join("\n").toStdString();
    // The folder goes while frames are written into it (once the first one is there).
    QTRY_VERIFY_WITH_TIMEOUT(!QDir(target).entryList({"*.png"}, QDir::Files).isEmpty(), 30000);
    ASSERT_TRUE(QDir().rename(target, target + "-gone"));
    ASSERT_TRUE(WaitForState(4));
    ASSERT_EQ(received.Errors().size(), 1);
    EXPECT_FALSE(received.Errors().front().isEmpty());
    // Nothing follows the final state.
    const std::size_t count = received.messages.size();
    QTest::qWait(300);
    EXPECT_EQ(received.messages.size(), count);
    EXPECT_EQ(received.Kinds().back(), StateChangedMsg::TypeId);
}

TEST_F(RenderClientTest, SetUpFailuresAnswerWithTheirTexts)
{
    ASSERT_NO_FATAL_FAILURE(StartClient());
    const QString snapshot = WriteSnapshot();
    const QString preset = WriteMp4Preset();
    const QString wrongRoot = folder.Path("wrong.cvxs");
    {
        QFile file(wrongRoot);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\"?><Project/>");
    }
    const QString notAPreset = folder.Path("unknown.cvxp");
    {
        QFile file(notAPreset);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\"?><Preset><Flipbook/></Preset>");
    }
    // The same shot, 20000 pixels wide: more than the renderer takes.
    const QString tooWide = folder.Path("wide.cvxs");
    {
        QFile in(snapshot), out(tooWide);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
        QByteArray text = in.readAll();
        ASSERT_TRUE(text.contains("<Width>160</Width>"));
        out.write(text.replace("<Width>160</Width>", "<Width>20000</Width>"));
    }
    // A named pipe nobody writes would hold the open for good, and a device never ends.
    const QString pipe = folder.Path("pipe.cvxs");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    struct Case {
        QString snapshot;
        QString preset;
        QString error;
    };
    const Case cases[] = {
        {pipe, preset, "Could not open the project for reading."},
        {QStringLiteral("/dev/zero"), preset, "Could not open the project for reading."},
        {tooWide, preset, "One or more timelines exceed the maximum dimensions."},
        {folder.Path("missing.cvxs"), preset, "Could not find the project for reading."},
        {wrongRoot, preset, "The document XML root node is invalid."},
        {snapshot, folder.Path("missing.cvxp"),
         QString("Could not find preset '%1' for reading.").arg(folder.Path("missing.cvxp"))},
        {snapshot, notAPreset, QString("Could not load the preset '%1' for reading.").arg(notAPreset)},
    };
    for (const Case& c : cases) {
        received.messages.clear();
        ASSERT_TRUE(manager->Send(Start(c.snapshot, c.preset, folder.Path("out.mp4"))));
        QTRY_COMPARE_WITH_TIMEOUT(received.Errors().size(), 1, 30000);
        EXPECT_EQ(received.Errors().front(), c.error);
        EXPECT_TRUE(received.States().empty()); // the client stays ready
    }
}

TEST_F(RenderClientTest, AKilledClientIsACrashAndStopAsyncBringsANewOne)
{
    ASSERT_NO_FATAL_FAILURE(StartClient());
    QSignalSpy errors(manager.get(), &ClientProcessManager::Error);
    QSignalSpy started(manager.get(), &ClientProcessManager::Started);
    const qint64 pid = delegate->Process()->ProcessId();
    ASSERT_GT(pid, 0);
    ::kill(pid_t(pid), SIGKILL);
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 10000);
    EXPECT_EQ(errors.at(0).at(0).toString(), "The render process crashed. Please try again.");
    EXPECT_EQ(manager->CurrentState(), ClientProcessManager::State_Error);
    manager->StopAsync();
    QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 30000);
    EXPECT_EQ(manager->CurrentState(), ClientProcessManager::State_Ready);
}

TEST_F(RenderClientTest, InitializeAndStartInOneReadThenTheEditorClosesMidTask)
{
    DirectClient client(name, name.toString());
    ASSERT_TRUE(client.Connect());
    InitializeMsg initialize;
    initialize.edition = 5000;
    StartMsg start = Start(WriteSnapshot(100000), WriteMp4Preset(), folder.Path("long.mp4"));
    start.previewWidth = 80;
    start.previewHeight = 45;
    ASSERT_TRUE(client.Write(MsgReader::BuildFrame(initialize) + MsgReader::BuildFrame(start)));
    // Both were handled in one pass: ready, then exporting.
    received.messages = {};
    QTRY_VERIFY_WITH_TIMEOUT((received.messages = client.messages, received.OfType(PreviewMsg::TypeId).size() >= 2),
                             60000);
    EXPECT_EQ(received.States(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(received.Errors().isEmpty()) << received.Errors().join("\n").toStdString();
    // The editor goes mid-task: the client ends with 1, leaving the output unfinished.
    client.server.Stop();
    client.socket.reset();
    EXPECT_EQ(client.ExitCode(), 1);
}

TEST_F(RenderClientTest, MessagesBeforeInitializeAndOfTheEditorsKinds)
{
    DirectClient client(name, name.toString());
    ASSERT_TRUE(client.Connect());
    // A kind the editor receives is ignored; a Start before the engines exist is refused.
    StateChangedMsg state;
    state.state = 1;
    ASSERT_TRUE(client.Write(MsgReader::BuildFrame(state)
                             + MsgReader::BuildFrame(Start(WriteSnapshot(), WriteMp4Preset(), folder.Path("x.mp4")))));
    QTRY_COMPARE_WITH_TIMEOUT(client.messages.size(), std::size_t(1), 10000);
    QTest::qWait(300);
    Received answers{client.messages};
    EXPECT_EQ(answers.Errors(), QStringList{"The render client is not initialized."});
    EXPECT_TRUE(answers.States().empty());
    EXPECT_FALSE(QFile::exists(folder.Path("x.mp4")));
}

TEST(RenderClientProgram, ArgumentsAndEndings)
{
    zdtest::TempFolder runtime;
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.Path().toUtf8());
    struct Case {
        QStringList arguments;
        QString error; // after the marker; empty: no line
        int exitCode;
    };
    const Case cases[] = {
        {{}, "Server ID not supplied", 255},
        {{QUuid::createUuid().toString(), "more"}, "Server ID not supplied", 255},
        {{"plain"}, "Server ID is invalid", 255},
        {{"{00000000-0000-0000-0000-000000000000}"}, "Server ID is invalid", 255},
    };
    for (const Case& c : cases) {
        QProcess client;
        client.start(ZD_RENDER_CLIENT, c.arguments);
        ASSERT_TRUE(client.waitForFinished(30000));
        EXPECT_EQ(client.exitCode(), c.exitCode) << c.arguments.join(' ').toStdString();
        const QByteArray errors = client.readAllStandardError();
        EXPECT_TRUE(errors.contains((ClientErrorLine::Marker() + c.error).toUtf8() + '\n')) << errors.toStdString();
        EXPECT_EQ(ClientErrorLine::Parse(errors), QStringList{c.error});
    }

    // No editor listening: the client gives up after 5000 ms and ends with 0.
    {
        QProcess client;
        QElapsedTimer clock;
        clock.start();
        client.start(ZD_RENDER_CLIENT, {QUuid::createUuid().toString()});
        ASSERT_TRUE(client.waitForFinished(30000));
        EXPECT_EQ(client.exitCode(), 0);
        EXPECT_GE(clock.elapsed(), 5000);
        EXPECT_LT(clock.elapsed(), 15000);
    }

    // Upper case without braces is taken: the client connects to the lower-case brace name.
    // Edition 7000 is then a fatal error, reported over the socket, and the client ends with 0;
    // the Start in the same read is dropped with the failed initialisation.
    {
        const QUuid id = QUuid::createUuid();
        DirectClient client(id, id.toString(QUuid::WithoutBraces).toUpper());
        ASSERT_TRUE(client.Connect());
        InitializeMsg initialize;
        initialize.edition = 7000;
        StartMsg start;
        start.projectPath = "/nowhere.cvxs";
        ASSERT_TRUE(client.Write(MsgReader::BuildFrame(initialize) + MsgReader::BuildFrame(start)));
        EXPECT_EQ(client.ExitCode(), 0);
        QTest::qWait(50);
        Received received{client.messages};
        EXPECT_EQ(received.Errors(),
                  QStringList{"A fatal error occured (invalid product edition).\nPlease try again."});
        EXPECT_EQ(received.Kinds(), (std::vector<quint16>{ErrorMsg::TypeId, StateChangedMsg::TypeId}));
        EXPECT_EQ(received.States(), std::vector<int>{4});
    }

    // A broken frame (a length below 2) ends the conversation as the editor's socket does: the
    // client closes the connection and ends with 1.
    {
        const QUuid id = QUuid::createUuid();
        DirectClient client(id, id.toString());
        ASSERT_TRUE(client.Connect());
        QSignalSpy closed(client.socket.get(), &Socket::Disconnected);
        ASSERT_TRUE(client.Write(QByteArray("\x00\x01\x03", 3)));
        QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 10000);
        EXPECT_EQ(client.ExitCode(), 1);
    }

    // A frame that arrives in two writes is read whole: the edition's fatal error comes back as
    // when it arrives at once.
    {
        const QUuid id = QUuid::createUuid();
        DirectClient client(id, id.toString());
        ASSERT_TRUE(client.Connect());
        InitializeMsg initialize;
        initialize.edition = 7000;
        const QByteArray frame = MsgReader::BuildFrame(initialize);
        ASSERT_TRUE(client.Write(frame.left(3)));
        client.socket->LocalSocket()->flush();
        QTest::qWait(300);
        ASSERT_TRUE(client.Write(frame.mid(3)));
        EXPECT_EQ(client.ExitCode(), 0);
        QTest::qWait(50);
        EXPECT_EQ(Received{client.messages}.States(), std::vector<int>{4});
    }

    // The editor goes away in the middle of a frame, or after a length that more bytes than
    // follow: the client ends with 1 at once, as when the editor closes between frames.
    for (const QByteArray& partial : {QByteArray("\x00\x10\x00", 3), QByteArray("\xff\xff\x01\x02\x03", 5)}) {
        const QUuid id = QUuid::createUuid();
        DirectClient client(id, id.toString());
        ASSERT_TRUE(client.Connect());
        ASSERT_TRUE(client.Write(partial));
        client.socket->LocalSocket()->flush();
        QTest::qWait(300);
        QElapsedTimer clock;
        clock.start();
        client.server.Stop();
        client.socket.reset();
        EXPECT_EQ(client.ExitCode(), 1);
        EXPECT_LT(clock.elapsed(), 10000);
    }

    // The editor closes the connection: the client ends with 1.
    {
        const QUuid id = QUuid::createUuid();
        DirectClient client(id, id.toString());
        ASSERT_TRUE(client.Connect());
        client.server.Stop();
        client.socket.reset();
        EXPECT_EQ(client.ExitCode(), 1);
    }
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
}
