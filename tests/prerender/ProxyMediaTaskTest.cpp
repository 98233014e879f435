// The proxy task driven through a scripted child (command lines, output, exit codes) and the real
// transcoder delegate's launch checks.

#include "prerender/ProxyMediaTask.h"

#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/media/MediaManager.h"
#include "platform/ProcessIdentity.h"
#include "projectio/MediaHandler.h"
#include "tests/support/FixedMediaBackend.h"
#include "tests/support/TempFolder.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using kesp::ledra::MediaAsset;
using kesp::ledra::MediaInfo;
using kesp::ui::common::AsyncTask;
using kesp::ui::proxy::ProcessDelegate;
using kesp::ui::proxy::ProxyMediaTask;

// Output handed over in the pieces a pipe delivers.
class FeedDevice : public QIODevice {
public:
    // QIODevice refuses reads on a device that is not open, so the device opens itself before any
    // test can hand it out.
    FeedDevice() { open(QIODevice::ReadOnly); }
    void Feed(const QByteArray& bytes) { m_pending += bytes; }
    bool isSequential() const override { return true; }
    // QIODevice may already have moved bytes from readData into its own buffer. The base count
    // adds those, so the total covers everything not yet consumed.
    qint64 bytesAvailable() const override { return m_pending.size() + QIODevice::bytesAvailable(); }

protected:
    // Bytes leave m_pending as they are handed over, so each is delivered once. With nothing
    // pending the result is 0, which on a sequential device means "nothing now" rather than the
    // end.
    qint64 readData(char* data, qint64 size) override
    {
        const qint64 n = std::min<qint64>(size, m_pending.size());
        memcpy(data, m_pending.constData(), static_cast<size_t>(n));
        m_pending.remove(0, static_cast<int>(n));
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_pending;
};

// Stands in for the child process and does nothing by itself: Launch records and answers with
// `launches`, Stop only counts, and neither emits a signal. Output and exit happen only when a
// test calls Say or Exit.
class ScriptedProcess : public ProcessDelegate {
public:
    QIODevice* Device() override { return &device; }
    bool Launch(const QStringList& arguments) override
    {
        launched.push_back(arguments);
        return launches;
    }
    bool Stop() override
    {
        ++stops;
        return true;
    }
    // The bytes must be in the device before the signal goes out, because a directly connected
    // slot reads them during the emit.
    void Say(const QByteArray& bytes)
    {
        device.Feed(bytes);
        emit ReadyRead();
    }
    void Exit(int code) { emit Finished(code); }

    FeedDevice device;
    // One entry for each Launch call, also for those refused because `launches` is false.
    std::vector<QStringList> launched;
    bool launches = true;
    int stops = 0;
};

// Makes an opened asset whose picture facts come from `info` through FixedMedia, so a test can
// pick any size or channel order without a matching clip. A non-empty `last` makes the source an
// image sequence running from `path` to `last`.
std::shared_ptr<MediaAsset> Media(int width, int height, bool video = true, int channelOrder = 0,
                                  const std::wstring& path = L"/media/clip.mp4", const std::wstring& last = {})
{
    MediaInfo info;
    info.hasVideo = video;
    info.width = width;
    info.height = height;
    info.frameRate = 30;
    info.frameCount = 30;
    info.videoStream.pixelChannelOrder = channelOrder;
    auto media = MediaAsset::Create(path, last);
    media->SetName(L"clip");
    media->Open(std::make_shared<zdtest::FixedMedia>(info));
    return media;
}

struct Fixture {
    zdtest::TempFolder folder;
    std::shared_ptr<kesp::ledra::MediaManager> manager = std::make_shared<kesp::ledra::MediaManager>();
    std::shared_ptr<kesp::ui::common::MediaHandler> handler = kesp::ui::common::MediaHandler::Create();
    std::shared_ptr<ScriptedProcess> process = std::make_shared<ScriptedProcess>();

    // The task holds its source weakly, as the project would: the fixture keeps it.
    std::vector<std::shared_ptr<MediaAsset>> sources;

    // Without a delegate the task gets the fixture's ScriptedProcess, so `launched` and `stops`
    // are shared by all tasks made from one fixture. Tests that count them use a new fixture for
    // each case.
    std::shared_ptr<ProxyMediaTask> Task(const std::shared_ptr<MediaAsset>& source,
                                         ProxyMediaTask::Settings settings = {},
                                         std::shared_ptr<ProcessDelegate> delegate = nullptr)
    {
        sources.push_back(source);
        return std::make_shared<ProxyMediaTask>(QUuid::createUuid(), manager, source, handler,
                                                folder.Path("task/video.mp4"), settings, delegate ? delegate : process);
    }
};

QString After(const QStringList& arguments, const QString& flag)
{
    const int at = arguments.indexOf(flag);
    return at >= 0 && at + 1 < arguments.size() ? arguments[at + 1] : QString("<none>");
}

// Asks for the arguments without starting the task, so neither the event loop nor a launch is
// involved.
TEST(ProxyMediaTaskTest, ReductionBitRateAndKeyFramesFollowQualityAndSize)
{
    struct Case {
        int width, height, quality;
        const char *reduction, *bitRate, *keyFrames;
    };
    // The size limits are inclusive. 1920 x 1080 at quality 1 still gets reduction 2 and 10000000,
    // and one more row gives 4 and 15000000. At 4096 x 3113 only the bit rate rises again, to
    // 20000000. The quality 2 rows show the same values for a small and a very large picture, so
    // size plays no part there.
    const Case cases[] = {
        {1920, 1080, 1, "2", "10000000", "2"}, {1920, 1081, 1, "4", "15000000", "2"},
        {4096, 3112, 1, "4", "15000000", "2"}, {4096, 3113, 1, "4", "20000000", "2"},
        {640, 360, 2, "1", "-1", "8"},         {8192, 4320, 2, "1", "-1", "8"},
        {1920, 1080, 0, "1", "5000000", "2"},
    };
    Fixture f;
    for (const Case& c : cases) {
        ProxyMediaTask::Settings settings;
        settings.proxyQuality = c.quality;
        const QStringList arguments = f.Task(Media(c.width, c.height), settings)->TranscoderArguments();
        const std::string what =
            std::to_string(c.width) + "x" + std::to_string(c.height) + " q" + std::to_string(c.quality);
        EXPECT_EQ(After(arguments, "-r"), c.reduction) << what;
        EXPECT_EQ(After(arguments, "-b"), c.bitRate) << what;
        EXPECT_EQ(After(arguments, "-g"), c.keyFrames) << what;
    }
}

// Pins the positions as well as the values. Six pairs (-k, -c, -r, -b, -g, -o) fill indexes 0 to
// 11 and the tail starts at 12. The number after -c is the sum of the set switch bits: 4 + 8 + 16
// + 64 + 256 + 512 + 1024 = 1884.
TEST(ProxyMediaTaskTest, TheCommandLineStartsWithTheKeyAndEndsWithTheInput)
{
    struct Case {
        bool hardware, integrated;
        std::wstring first, last;
        QStringList tail;
    };
    // Without hardware decoding the tail has -s, and the GPU preference changes nothing, as the
    // first two rows show. With hardware decoding the integrated preference adds -p, and without
    // that preference neither flag appears. A sequence names its last file after -j and adds -q.
    const Case cases[] = {
        {false, true, L"/m/a.mp4", {}, {"-t", "-s", "-i", "/m/a.mp4"}},
        {false, false, L"/m/a.mp4", {}, {"-t", "-s", "-i", "/m/a.mp4"}},
        {true, true, L"/m/a.mp4", {}, {"-t", "-p", "-i", "/m/a.mp4"}},
        {true, false, L"/m/s_001.png", L"/m/s_030.png", {"-t", "-i", "/m/s_001.png", "-j", "/m/s_030.png", "-q"}},
    };
    Fixture f;
    for (const Case& c : cases) {
        ProxyMediaTask::Settings settings;
        settings.hardwareDecodingAllowed = c.hardware;
        settings.preferIntegratedGpu = c.integrated;
        const auto task = f.Task(Media(1920, 1080, true, 0, c.first, c.last), settings);
        const QStringList arguments = task->TranscoderArguments();
        // Stops the test before the fixed indexes below are used on a list too short for them.
        ASSERT_GE(arguments.size(), 13);
        EXPECT_EQ(arguments[0], "-k");
        // The key is derived from the id of the launching process, here the test program itself.
        EXPECT_EQ(arguments[1], kesp::platform::ProcessLaunchKey(QCoreApplication::applicationPid()));
        EXPECT_EQ(arguments[1].size(), 8);
        // The default switches 0 0 1 1 1 0 1 0 1 1 1, bit i for switch i.
        EXPECT_EQ(arguments.mid(2, 2), QStringList({"-c", "1884"}));
        EXPECT_EQ(arguments[4], "-r");
        EXPECT_EQ(After(arguments, "-o"), f.folder.Path("task/video.mp4"));
        EXPECT_EQ(arguments.mid(12), c.tail);
    }
}

TEST(ProxyMediaTaskTest, ProgressIsReadFromOutputThatArrivesInPieces)
{
    struct Case {
        std::vector<QByteArray> pieces;
        std::vector<int> progress;
        QStringList warnings;
    };
    // The first row cuts both a tag and the number 42, so parser state has to survive between
    // reads. The second shows that a repeated 5 is signalled once and that "abc" is skipped
    // without disturbing the 6 after it. In the third an empty Error element adds no warning. The
    // root element is left open in every row, as it is while a child is still running.
    const Case cases[] = {
        {{"<Transcoder><Progr", "essPcnt>4", "2</ProgressPcnt>"}, {42}, {}},
        {{"<Transcoder><ProgressPcnt>5</ProgressPcnt><ProgressPcnt>5</ProgressPcnt>",
          "<ProgressPcnt>abc</ProgressPcnt><ProgressPcnt>6</ProgressPcnt>"},
         {5, 6},
         {}},
        {{"<Transcoder><Device>CPU</Device><Error>bad frame</Error><Error></Error><ProgressPcnt>7</ProgressPcnt>"},
         {7},
         {"bad frame"}},
        // A value outside 0..100 from the child is held to the range, never wrapped.
        {{"<Transcoder><ProgressPcnt>300</ProgressPcnt><ProgressPcnt>-5</ProgressPcnt>"}, {100, 0}, {}},
    };
    for (const Case& c : cases) {
        Fixture f;
        const auto task = f.Task(Media(1920, 1080));
        std::vector<int> progress;
        // A functor connected without a context object runs inside the emit, so `progress` is
        // complete as soon as Say returns. The comparison below relies on this and does not wait.
        QObject::connect(task.get(), &AsyncTask::ProgressValueChanged,
                         [&] { progress.push_back(task->ProgressValue()); });
        task->Start();
        // The wait runs the event loop until the launch has happened; the scripted output must not
        // be sent before that.
        QTRY_COMPARE_WITH_TIMEOUT(task->CurrentState(), AsyncTask::State_Started, 5000);
        ASSERT_EQ(f.process->launched.size(), 1u);
        for (const QByteArray& piece : c.pieces)
            f.process->Say(piece);
        EXPECT_EQ(progress, c.progress) << c.pieces.front().toStdString();
        EXPECT_EQ(task->Warnings(), c.warnings);
        EXPECT_EQ(task->CurrentState(), AsyncTask::State_Started) << "an Error element alone fails nothing";
    }
}

TEST(ProxyMediaTaskTest, FailuresEndInErrorWithTheirText)
{
    struct Case {
        const char* what;
        int width, height;
        bool launches;
        int exitCode; // -1: the child does not end
        QString warning;
    };
    // Exit code 0 is not enough for success: the last row launches and exits cleanly but leaves no
    // output file, and still ends in error. The refused launch and the odd width reach the error
    // without any exit from the child.
    const Case cases[] = {
        {"exit 3", 1920, 1080, true, 3, "Media transcoding failed. (Error code: 3)"},
        {"exit 255", 1920, 1080, true, 255, "Media transcoding failed. (Error code: 255)"},
        {"no launch", 1920, 1080, false, -1, "Could not launch the transcoder process."},
        {"odd size", 1919, 1080, true, -1,
         "The width and height of the source media (1919 x 1080) must be multiples of 2."},
        {"no output", 1920, 1080, true, 0, "The proxy media could not be found."},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.process->launches = c.launches;
        const auto task = f.Task(Media(c.width, c.height));
        // The spy is connected before Start so that a warning given during the start is also
        // caught.
        QSignalSpy warnings(task.get(), &AsyncTask::Warning);
        task->Start();
        // A child can exit only after it was launched, so these rows first wait for State_Started.
        if (c.exitCode >= 0) {
            QTRY_COMPARE_WITH_TIMEOUT(task->CurrentState(), AsyncTask::State_Started, 5000);
            f.process->Exit(c.exitCode);
        }
        QTRY_COMPARE_WITH_TIMEOUT(task->CurrentState(), AsyncTask::State_Error, 5000);
        // Guards last(), which must not be called on an empty list. Only the final warning is
        // compared; earlier ones are allowed.
        ASSERT_GE(warnings.size(), 1) << c.what;
        EXPECT_EQ(warnings.last().at(0).toString(), c.warning) << c.what;
    }
}

TEST(ProxyMediaTaskTest, SourcesWithoutAProxyablePictureAreCancelledSilently)
{
    struct Case {
        bool video;
        int channelOrder;
    };
    // A source without video and the channel orders 2 to 5 end as cancelled, not as an error: no
    // warning is given and no child is launched.
    for (const Case c : {Case{false, 0}, Case{true, 2}, Case{true, 3}, Case{true, 4}, Case{true, 5}}) {
        Fixture f;
        const auto task = f.Task(Media(1920, 1080, c.video, c.channelOrder));
        QSignalSpy warnings(task.get(), &AsyncTask::Warning);
        task->Start();
        QTRY_COMPARE_WITH_TIMEOUT(task->CurrentState(), AsyncTask::State_Cancelled, 5000);
        EXPECT_EQ(warnings.size(), 0);
        EXPECT_TRUE(f.process->launched.empty());
    }
    // Channel orders next to the range still get a proxy.
    for (const int order : {1, 6}) {
        Fixture f;
        const auto task = f.Task(Media(1920, 1080, true, order));
        task->Start();
        QTRY_COMPARE_WITH_TIMEOUT(task->CurrentState(), AsyncTask::State_Started, 5000);
    }
}

TEST(ProxyMediaTaskTest, AnUnloadedSourceWaitsForItsLoadThenStarts)
{
    Fixture f;
    auto source = MediaAsset::Create(L"/media/clip.mp4");
    // Gives the asset its picture facts while no media is open, so the source is described but not
    // loaded when the task starts.
    source->SetMediaInfo(true, false, 1920, 1080, 30, 30);
    const auto task = f.Task(source);
    task->Start();
    EXPECT_EQ(task->CurrentState(), AsyncTask::State_Starting);
    // Another asset's load changes nothing.
    const auto other = Media(640, 360);
    emit f.handler->Loaded(other);
    // Lets queued work run first. Without it the check below could pass while a wrongly triggered
    // start was still waiting in the queue.
    QCoreApplication::processEvents();
    EXPECT_EQ(task->CurrentState(), AsyncTask::State_Starting);

    MediaInfo info;
    info.hasVideo = true;
    info.width = 1920;
    info.height = 1080;
    // The source must be open before the signal reports it as loaded. The signal is emitted by
    // hand because the source is opened directly and not through the handler.
    source->Open(std::make_shared<zdtest::FixedMedia>(info));
    emit f.handler->Loaded(source);
    QTRY_COMPARE_WITH_TIMEOUT(task->CurrentState(), AsyncTask::State_Started, 5000);
    EXPECT_EQ(f.process->launched.size(), 1u);
}

// ScriptedProcess emits no Finished when stopped, so the task has to reach State_Cancelled without
// an exit signal, after exactly one Stop.
TEST(ProxyMediaTaskTest, CancellingARunningTaskStopsTheChild)
{
    Fixture f;
    const auto task = f.Task(Media(1920, 1080));
    task->Start();
    QTRY_COMPARE_WITH_TIMEOUT(task->CurrentState(), AsyncTask::State_Started, 5000);
    task->Cancel();
    QTRY_COMPARE_WITH_TIMEOUT(task->CurrentState(), AsyncTask::State_Cancelled, 5000);
    EXPECT_EQ(f.process->stops, 1);
}

TEST(ProxyMediaTaskTest, AMissingTranscoderFailsTheLaunchAtOnce)
{
    zdtest::TempFolder folder;
    // The temporary folder is empty, so no program exists at this path and Launch has to report
    // false itself instead of leaving the failure to a later signal.
    kesp::ui::proxy::TranscoderProcessDelegate missing(folder.Path("QvMediaTranscoder"));
    EXPECT_FALSE(missing.Launch({"-k", "00000000"}));
    EXPECT_TRUE(missing.Stop()) << "nothing runs, nothing to stop";
    EXPECT_TRUE(kesp::ui::proxy::TranscoderProcessDelegate::ProgramPath().endsWith("/QvMediaTranscoder"));
}

} // namespace
