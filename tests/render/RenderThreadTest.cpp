// The render thread's own life: its context shared with the application's, the readiness steps,
// a context that cannot be made current, calls to the GUI thread served inside Wait, asset
// sleeps and wakes, progress and automatic caching. A real thread, real timers, Mesa under Xvfb.

#include "support/GLTestContext.h"
#include "support/QtTestEnvironment.h"
#include "support/ShotModelFixture.h"

#include "RenderThreadDoubles.h"

#include "engines/glarn/Glarn.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/testing/OfflineMediaBackend.h"
#include "engines/ledra/testing/OfflineMediaReader.h"
#include "engines/zelk/PluginManager.h"
#include "platform/ComInit.h"
#include "qvtl/gl/QvRenderContext.h"
#include "qvtl/gl/QvTexture.h"
#include "render/GlarnJob.h"
#include "render/GlarnThread.h"
#include "render/TimelineProxies.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace kesp::ui::viewer;

namespace {

/// An engine command that runs what it is given on the render thread.
class CallJob : public GenericJob {
public:
    explicit CallJob(std::function<void()> body)
        : m_body(std::move(body))
    {
    }
    void Run(const std::shared_ptr<kesp::glarn::Glarn>&) override { m_body(); }

private:
    std::function<void()> m_body;
};

class ThreadTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        context = zdtest::SharedGLContext();
        ASSERT_TRUE(kesp::glarn::GlarnOpenGLInfo::InitializeOpenGLInfo(0));
        document->SetRenderContext(context);
        BuildShot(0, 50);
        plugins = std::make_shared<zdtest::RecordingPluginManager>();
        proxy = MakeCompositionProxy(model, 0, nullptr);
    }

    std::shared_ptr<RenderCompositionViewJob> ShotJob(int frame, int backgroundKind = -1)
    {
        if (backgroundKind >= 0)
            return std::make_shared<RenderCompositionViewJob>(plugins, shot->ID(), frame, proxy, backgroundKind);
        return std::make_shared<RenderCompositionViewJob>(plugins, shot->ID(), frame,
                                                          std::vector<std::shared_ptr<CompositionProxy>>{proxy});
    }

    /// Viewer renders that wait on the render thread until the test releases them.
    void HoldViewerRenders(GlarnThread& thread)
    {
        thread.SetViewRenderer([this](ConcurrentRenderJob&, const std::shared_ptr<kesp::glarn::Glarn>&) {
            entered.release();
            release.acquire();
            return true;
        });
    }

    std::shared_ptr<kesp::ui::common::KespRenderContext> context;
    std::shared_ptr<zdtest::RecordingPluginManager> plugins;
    std::shared_ptr<CompositionProxy> proxy;
    QSemaphore entered;
    QSemaphore release;
};

} // namespace

// The thread's context shares objects with the application's: a texture made on the GUI thread
// is a texture in the job's context on the render thread. Jobs run there, one thread for all.
TEST_F(ThreadTest, OwnContextSharesTheApplicationsObjects)
{
    qvtl::gl::QvTexture texture(GL_TEXTURE_2D, GL_RGBA, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE);
    QOpenGLContext::currentContext()->functions()->glFinish();
    zdtest::StartedThread started(plugins);
    GlarnThread& thread = *started.thread;
    EXPECT_FALSE(thread.IsRenderThread());
    bool onRenderThread = false;
    bool ownContext = false;
    bool sharedTexture = false;
    ASSERT_TRUE(thread.AddJob(std::make_shared<CallJob>([&] {
        onRenderThread = thread.IsRenderThread();
        ownContext = QOpenGLContext::currentContext() == thread.RenderContext()->Context();
        sharedTexture = QOpenGLContext::currentContext()->functions()->glIsTexture(texture.Name()) == GL_TRUE;
    })));
    EXPECT_FALSE(thread.Wait());
    EXPECT_TRUE(onRenderThread);
    EXPECT_TRUE(ownContext);
    EXPECT_TRUE(sharedTexture);
    EXPECT_EQ(QOpenGLContext::currentContext(), context->Context()) << "the GUI thread keeps its context";
}

TEST_F(ThreadTest, ContextThatCannotShareIsRefused)
{
    try {
        GlarnThread thread(nullptr, nullptr, false);
        FAIL() << "made without a context to share";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Unable to Share GL Contexts");
    }
}

// Jobs posted before both readiness steps are dropped and Wait answers false at once; the plug-in
// manager gets the engine's renderer; the offline-media image is handed over once.
TEST_F(ThreadTest, StartsOnlyAfterBothReadinessSteps)
{
    GlarnThread thread(context, nullptr, false);
    std::atomic<int> ran{0};
    auto job = [&] { return std::make_shared<CallJob>([&] { ++ran; }); };
    EXPECT_FALSE(thread.AddJob(job()));
    EXPECT_FALSE(thread.Wait());

    QImage offline(8, 8, QImage::Format_ARGB32);
    offline.fill(Qt::red);
    thread.SetOfflineMediaImage(offline);
    EXPECT_EQ(thread.Engine()->OfflineMediaImage().pixelColor(1, 1), QColor(Qt::red));
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.AddJob(job())) << "one readiness step is not enough";
    EXPECT_FALSE(thread.Wait());

    thread.SetPluginManager(plugins);
    EXPECT_EQ(plugins->renderer.lock(), thread.Engine()->Renderer());
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_TRUE(thread.AddJob(job()));
    EXPECT_FALSE(thread.Wait());
    EXPECT_EQ(ran.load(), 1);

    QImage other(8, 8, QImage::Format_ARGB32);
    other.fill(Qt::blue);
    thread.SetOfflineMediaImage(other);
    EXPECT_EQ(thread.Engine()->OfflineMediaImage().pixelColor(1, 1), QColor(Qt::red)) << "handed over once";
}

// A thread whose body cannot start (its context cannot be made current, or COM cannot be
// initialised) stops: one RenderException (1282 with the failure's text), later jobs dropped, Wait
// returns false instead of blocking for ever, and the context comes back to the GUI thread.
TEST_F(ThreadTest, BodyFailureStopsTheThreadAndIsReportedOnce)
{
    struct Row {
        const char* what;
        std::function<void(bool)> fail;
        const char* text;
    };
    QThread* gui = QThread::currentThread();
    const Row rows[] = {
        {"context",
         [gui](bool on) {
             qvtl::gl::QvRenderContext::SetMakeCurrentFunctionForTesting(
                 on ? qvtl::gl::QvRenderContext::MakeCurrentFunction([gui](QOpenGLContext* c, QSurface* s) {
                     return QThread::currentThread() == gui && c->makeCurrent(s);
                 })
                    : nullptr);
         },
         "Unable to set current GL context (0)"},
        {"COM", [](bool on) { kesp::platform::ComInit::SetForceFailure(on); }, "COM not initialized"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        struct Restore {
            const Row& row;
            ~Restore() { row.fail(false); }
        } restore{row};
        auto thread = std::make_shared<GlarnThread>(context, nullptr, false);
        row.fail(true);
        std::vector<std::pair<int, std::string>> reports;
        QObject::connect(thread.get(), &GlarnThread::RenderException, [&](const qvtl::gl::QvGLexception& error) {
            reports.emplace_back(error.ErrorCode(), error.what());
        });
        thread->SetOfflineMediaImage(QImage());
        thread->SetPluginManager(plugins);
        std::atomic<int> ran{0};
        thread->AddJob(std::make_shared<CallJob>([&] { ++ran; }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !reports.empty(); }, 30000));
        EXPECT_FALSE(thread->IsRunning());
        EXPECT_FALSE(thread->AddJob(std::make_shared<CallJob>([&] { ++ran; })));
        EXPECT_FALSE(thread->Wait());
        EXPECT_FALSE(thread->AddJob(ShotJob(0)));
        QCoreApplication::processEvents();
        EXPECT_EQ(reports, (std::vector<std::pair<int, std::string>>{{1282, row.text}}));
        EXPECT_EQ(ran.load(), 0);
        row.fail(false);
        thread.reset();
        // The destructor released the engine in the returned context and went back to ours.
        EXPECT_EQ(QOpenGLContext::currentContext(), context->Context());
    }
}

// A call the render thread makes to the GUI thread while the GUI thread is blocked in Wait is
// served inside Wait.
TEST_F(ThreadTest, CallToTheGuiThreadIsServedInsideWait)
{
    zdtest::StartedThread started(plugins);
    GlarnThread& thread = *started.thread;
    QThread* servedOn = nullptr;
    bool returned = false;
    ASSERT_TRUE(thread.AddJob(std::make_shared<CallJob>([&] {
        thread.CallOnGuiThread([&] { servedOn = QThread::currentThread(); });
        returned = true;
    })));
    EXPECT_FALSE(thread.Wait());
    EXPECT_EQ(servedOn, QCoreApplication::instance()->thread());
    EXPECT_TRUE(returned);
}

// Sleeps and wakes of an image asset reach the render copy only while no viewer render is busy:
// recorded during a render, they are replayed when it ends.
TEST_F(ThreadTest, AssetSleepAndWakeWaitForAnIdleRender)
{
    auto media = kesp::ledra::MediaAsset::Create(L"/media/still.png");
    media->Open(std::make_shared<kesp::ledra::testkit::OfflineMediaBackend>());
    project->Assets().All().PushBack(media);
    const auto reader = std::dynamic_pointer_cast<kesp::ledra::testkit::OfflineMediaReader>(media->GetReader());
    ASSERT_TRUE(reader);

    zdtest::StartedThread started(plugins);
    GlarnThread& thread = *started.thread;
    thread.SetProject(project);
    HoldViewerRenders(thread);
    ASSERT_TRUE(thread.AddJob(ShotJob(1)));
    ASSERT_TRUE(entered.tryAcquire(1, 10000));
    thread.RecordAssetState(media->ID(), 0);
    EXPECT_TRUE(thread.ApplyPendingAssetStates()) << "a render is busy";
    EXPECT_FALSE(reader->IsSleeping());
    release.release();
    thread.Wait();
    EXPECT_TRUE(reader->IsSleeping()) << "replayed at the end of the render";

    thread.RecordAssetState(media->ID(), 1);
    EXPECT_FALSE(reader->IsSleeping()) << "idle: at once";
    EXPECT_FALSE(thread.ApplyPendingAssetStates());
}

// Whether a running render is shown as busy: only a foreground render outside playback is;
// playback hides it at once; the end of the render hides it after the stop delay.
TEST_F(ThreadTest, RenderProgressFollowsForegroundRendersAndPlayback)
{
    struct Row {
        const char* what;
        bool playbackBefore;
        bool background;
        bool startPlaybackDuring;
        int startedDuring;
        int stoppedDuring;
        bool shownAfter;
    };
    const Row rows[] = {
        {"foreground render", false, false, false, 1, 0, true},
        {"cache render", false, true, false, 0, 0, false},
        {"foreground render during playback", true, false, false, 0, 0, false},
        {"playback starts during a foreground render", false, false, true, 1, 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        zdtest::StartedThread started(plugins);
        GlarnThread& thread = *started.thread;
        thread.SetProject(project);
        HoldViewerRenders(thread);
        QSignalSpy startedSpy(&thread, &GlarnThread::RenderProgressStarted);
        QSignalSpy stoppedSpy(&thread, &GlarnThread::RenderProgressStopped);
        if (row.playbackBefore)
            thread.PlaybackStarted();
        ASSERT_TRUE(thread.AddJob(ShotJob(1, row.background ? 1 : -1)));
        ASSERT_TRUE(entered.tryAcquire(1, 10000));
        if (row.startPlaybackDuring)
            thread.PlaybackStarted();
        EXPECT_EQ(startedSpy.count(), row.startedDuring);
        EXPECT_EQ(stoppedSpy.count(), row.stoppedDuring);
        release.release();
        thread.Wait();
        if (row.shownAfter) {
            EXPECT_TRUE(thread.IsProgressShown()) << "hidden only after the stop delay";
            EXPECT_TRUE(stoppedSpy.wait(10000));
        }
        EXPECT_FALSE(thread.IsProgressShown());
        EXPECT_EQ(startedSpy.count(), row.startedDuring);
    }
}

// Playback that stops while a foreground render runs shows the render as busy again.
TEST_F(ThreadTest, PlaybackStoppedDuringAForegroundRenderShowsProgress)
{
    zdtest::StartedThread started(plugins);
    GlarnThread& thread = *started.thread;
    thread.SetProject(project);
    HoldViewerRenders(thread);
    QSignalSpy startedSpy(&thread, &GlarnThread::RenderProgressStarted);
    thread.PlaybackStarted();
    ASSERT_TRUE(thread.AddJob(ShotJob(1)));
    ASSERT_TRUE(entered.tryAcquire(1, 10000));
    EXPECT_EQ(startedSpy.count(), 0);
    thread.PlaybackStopped();
    EXPECT_EQ(startedSpy.count(), 1);
    release.release();
    thread.Wait();
}

// With automatic caching on, ReadyToAutoCache first fires the delay after a viewer render ended,
// then every 500 ms while nothing is accepted.
TEST_F(ThreadTest, AutomaticCachingFiresAfterTheDelayThenEvery500Ms)
{
    zdtest::StartedThread started(plugins);
    GlarnThread& thread = *started.thread;
    thread.SetProject(project);
    thread.SetViewRenderer([](ConcurrentRenderJob&, const std::shared_ptr<kesp::glarn::Glarn>&) { return true; });
    constexpr int kDelay = 300;
    thread.SetAutoCacheDelay(kDelay);
    thread.SetAutoCacheEnabled(true);
    QSignalSpy spy(&thread, &GlarnThread::ReadyToAutoCache);
    EXPECT_FALSE(spy.wait(kDelay * 2)) << "nothing before a render has ended";

    QElapsedTimer clock;
    clock.start();
    qint64 ended = -1;
    std::vector<qint64> fired;
    // Times are taken when the signals reach this thread, which under load may be late but never
    // early; Qt's coarse timers may fire up to 5% early, and the early parts add up over the
    // periods. So each firing is measured from before the job was added: the k-th comes no
    // sooner than the delay plus k periods, less a tenth.
    QObject::connect(&thread, &GlarnThread::CacheError, [&] { ended = clock.elapsed(); });
    QObject::connect(&thread, &GlarnThread::ReadyToAutoCache, [&] { fired.push_back(clock.elapsed()); });
    ASSERT_TRUE(thread.AddJob(ShotJob(1)));
    thread.Wait();
    for (int i = 0; i < 100 && fired.size() < 3; ++i)
        spy.wait(1000);
    ASSERT_GE(ended, 0);
    ASSERT_GE(fired.size(), 3u);
    for (size_t k = 0; k < 3; ++k)
        EXPECT_GE(fired[k], (kDelay + 500 * qint64(k)) * 90 / 100) << "firing " << k;

    // Turned off, it stays quiet.
    thread.SetAutoCacheEnabled(false);
    const auto count = fired.size();
    EXPECT_FALSE(spy.wait(kDelay * 3));
    EXPECT_EQ(fired.size(), count);
}

// The effect runtime's plug-in manager hears of a snapshot render on the render thread: the
// renderer when the thread gets ready, then begin, the render's project and its end, in order.
TEST_F(ThreadTest, EffectRuntimeHearsBeginRenderEnd)
{
    using Call = kesp::zelk::PluginManager::Call;
    const auto manager = kesp::zelk::PluginManager::Create();
    zdtest::StartedThread started(manager);
    GlarnThread& thread = *started.thread;
    EXPECT_EQ(manager->Renderer(), thread.Engine()->Renderer());

    kesp::glarn::FrameRequest request;
    request.width = 16;
    request.height = 12;
    int delivered = 0;
    request.deliver = [&](const void*, int, int, int) { ++delivered; };
    ASSERT_TRUE(thread.AddJob(std::make_shared<RenderSnapshotJob>(manager, project, 2, nullptr, shot, 0, request)));
    EXPECT_FALSE(thread.Wait());
    EXPECT_EQ(delivered, 1);
    EXPECT_EQ(manager->Calls(),
              (std::vector<Call>{{Call::Renderer, true, false},
                                 {Call::BeginBlockingRender},
                                 {Call::Project, true, false},
                                 {Call::Project, false, false},
                                 {Call::EndBlockingRender}}));
    EXPECT_FALSE(manager->CurrentProject()) << "the render's project is left";
}

// A viewer render that fails with any other exception (the layer view's "ID not found") is
// logged, ends like any render (busy cleared, the pending render accepted) and counts as no frame.
TEST_F(ThreadTest, ViewerRenderFailingOtherwiseEndsCleanly)
{
    zdtest::StartedThread started(plugins);
    GlarnThread& thread = *started.thread;
    thread.SetProject(project);
    std::atomic<int> calls{0};
    thread.SetViewRenderer([&](ConcurrentRenderJob&, const std::shared_ptr<kesp::glarn::Glarn>&) -> bool {
        if (calls++ == 0)
            throw std::invalid_argument("ID not found");
        return true;
    });
    QSignalSpy exceptions(&thread, &GlarnThread::ReadyToHandleRenderException);
    {
        zdtest::ExpectQtMessage expected("ID not found");
        ASSERT_TRUE(thread.AddJob(ShotJob(1)));
        EXPECT_TRUE(thread.Wait()) << "no frame";
        EXPECT_EQ(expected.Count(), 1);
    }
    EXPECT_FALSE(thread.IsBusy());
    EXPECT_EQ(exceptions.count(), 0) << "not an OpenGL or memory error";
    ASSERT_TRUE(thread.AddJob(ShotJob(2)));
    EXPECT_FALSE(thread.Wait());
    EXPECT_EQ(calls.load(), 2);
}

// After a job the thread watches the queue for a moment before it sleeps: a job queued at once,
// within that moment or long after it runs, each in its turn, and the thread stops while it is
// still watching.
TEST_F(ThreadTest, JobsQueuedSoonOrLongAfterTheLastOneRunInOrder)
{
    zdtest::StartedThread started(plugins);
    GlarnThread& thread = *started.thread;
    std::vector<int> order;
    std::atomic<int> ran{0};
    const auto runs = [&](int k) {
        return std::make_shared<CallJob>([&order, &ran, k] {
            order.push_back(k);
            ran.store(k + 1);
        });
    };
    ASSERT_TRUE(thread.AddJob(runs(0)));
    const int gapsUs[] = {0, 50, 1000, 30000, 0};
    int k = 1;
    for (const int gap : gapsUs) {
        QElapsedTimer waited;
        waited.start();
        while (ran.load() != k && waited.elapsed() < 5000)
            QThread::yieldCurrentThread();
        ASSERT_EQ(ran.load(), k) << "job " << k - 1 << " did not run";
        if (gap > 0)
            QThread::usleep(static_cast<unsigned long>(gap));
        ASSERT_TRUE(thread.AddJob(runs(k)));
        ++k;
    }
    EXPECT_FALSE(thread.Wait());
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    thread.Stop();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.AddJob(runs(6))) << "a stopped thread takes no job";
}
