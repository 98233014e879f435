// A proxy task with the real transcoder child and the real media handler: from an ffmpeg-made
// source to a loaded proxy media asset.

#include "prerender/ProxyMediaTask.h"

#include "engines/ledra/assets/AbstractMediaBackend.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/media/MediaManager.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "projectio/MediaHandler.h"
#include "tests/support/TempFolder.h"

#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using kesp::ledra::MediaAsset;
using kesp::ui::common::AsyncTask;
using kesp::ui::proxy::ProxyMediaTask;
using kesp::ui::proxy::TranscoderProcessDelegate;

// Waits for up to two minutes. The result is false when ffmpeg cannot be started, runs out of time
// or exits with a code other than 0. The -y flag makes it overwrite without asking, so it cannot
// hang on a question.
bool RunFfmpeg(const QStringList& arguments)
{
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", QStringList{"-v", "error", "-y"} + arguments);
    return ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0;
}

class ProxyTranscodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The backend has to exist before the source is opened with it below.
        backend = tso::media::QvMediaBackend::InstallAsDefault();
        // 1 s of 640 x 360 at 30 frames a second.
        ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30:duration=1", "-c:v", "libx264",
                               "-pix_fmt", "yuv420p", folder.Path("clip.mp4")}));
        source = MediaAsset::Create(folder.Path("clip.mp4").toStdWString());
        source->SetName(L"clip");
        manager->Adopt(source);
        source->Open(backend);
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // loaded source.
        ASSERT_TRUE(source->IsMediaLoaded());
    }
    // Also runs when SetUp stopped early, which is fine for `handler` because its member
    // initializer has already set it. Loads are cancelled before the default backend is taken
    // away.
    void TearDown() override
    {
        handler->CancelAll();
        kesp::ledra::AbstractMediaBackend::SetDefault(nullptr);
    }

    // Declared first and therefore destroyed last: the files stay until the other members are
    // gone.
    zdtest::TempFolder folder;
    std::shared_ptr<tso::media::QvMediaBackend> backend;
    std::shared_ptr<kesp::ledra::MediaManager> manager = std::make_shared<kesp::ledra::MediaManager>();
    std::shared_ptr<kesp::ui::common::MediaHandler> handler = kesp::ui::common::MediaHandler::Create();
    std::shared_ptr<MediaAsset> source;
};

TEST_F(ProxyTranscodeTest, APerformanceProxyIsTranscodedLoadedAndReported)
{
    // Nothing in the test creates this subfolder, so the proxy can appear only if the code under
    // test makes it.
    const QString output = folder.Path("0b9f7a52-8f0e-4c5a-9d3e-2a7c1b6e5f40/video.mp4");
    auto task = std::make_shared<ProxyMediaTask>(QUuid::createUuid(), manager, source, handler, output,
                                                 ProxyMediaTask::Settings{},
                                                 std::make_shared<TranscoderProcessDelegate>(ZD_TRANSCODER));
    std::vector<int> progress;
    QObject::connect(task.get(), &AsyncTask::ProgressValueChanged, [&] { progress.push_back(task->ProgressValue()); });
    task->Start();
    // Accepting the error state too ends the wait as soon as the task fails, and the next line
    // then prints its warnings instead of a bare timeout.
    QTRY_VERIFY_WITH_TIMEOUT(
        task->CurrentState() == AsyncTask::State_Finished || task->CurrentState() == AsyncTask::State_Error, 60000);
    ASSERT_EQ(task->CurrentState(), AsyncTask::State_Finished) << task->Warnings().join('\n').toStdString();
    EXPECT_TRUE(task->Warnings().isEmpty());
    ASSERT_FALSE(progress.empty());
    // Equal neighbours count as sorted, so this demands only that progress never goes backwards.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 100);

    const auto proxy = task->ProxyMedia();
    ASSERT_NE(proxy, nullptr);
    EXPECT_TRUE(proxy->IsMediaLoaded());
    EXPECT_TRUE(proxy->HasVideo());
    EXPECT_TRUE(proxy->IsHidden()) << "a proxy never shows in the bin";
    // The default settings halve each side: 640 / 2 = 320 and 360 / 2 = 180.
    EXPECT_EQ(proxy->Width(), 320);
    EXPECT_EQ(proxy->Height(), 180);
    EXPECT_EQ(QString::fromStdWString(proxy->Filename()), output);
}

TEST_F(ProxyTranscodeTest, CancellingStopsTheChildAndLeavesNoProxy)
{
    const QString output = folder.Path("task/video.mp4");
    ProxyMediaTask::Settings settings;
    settings.proxyQuality = kesp::ledra::ProxyQuality_Quality;
    auto task = std::make_shared<ProxyMediaTask>(QUuid::createUuid(), manager, source, handler, output, settings,
                                                 std::make_shared<TranscoderProcessDelegate>(ZD_TRANSCODER));
    task->Start();
    // Waits until the start is over, so that the cancel meets a task that has got past its
    // preparations.
    QTRY_VERIFY_WITH_TIMEOUT(task->CurrentState() != AsyncTask::State_Starting, 30000);
    task->Cancel();
    QTRY_COMPARE_WITH_TIMEOUT(task->CurrentState(), AsyncTask::State_Cancelled, 30000);
    // A cancelled task must not hand out an asset, even if the child had already written part of
    // the file.
    EXPECT_EQ(task->ProxyMedia(), nullptr);
}

} // namespace
