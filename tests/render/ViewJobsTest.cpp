// Render jobs on the GUI side (Prepare against the live project and the render copy) and on the
// engine (project scope, removals, snapshots), with a real engine on Mesa under Xvfb.

#include "support/GLTestContext.h"
#include "support/ShotModelFixture.h"

#include "RenderThreadDoubles.h"

#include "engines/glarn/Glarn.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/glarn/view/GlarnView.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/testing/TestPluginManager.h"
#include "qvtl/gl/QvTexture.h"
#include "render/GlarnJob.h"
#include "render/GlarnThread.h"
#include "render/TimelineProxies.h"
#include "sequence/SequenceModel.h"
#include "support/QtTestEnvironment.h"

#include <QCoreApplication>
#include <QSemaphore>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <stdexcept>
#include <string>
#include <vector>

using namespace kesp::ui::viewer;

namespace {

// Gives each test a live project whose 64 by 48 shot holds one red layer, a second project to copy
// into, an engine and a plug-in manager that records its calls. Tests that call Execute directly
// use this engine; the thread tests look at the one returned by the thread's Engine().
class JobsTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        context = zdtest::SharedGLContext();
        // A fatal failure here ends SetUp, and gtest then skips the test body, so no test runs
        // with half the members unset.
        ASSERT_TRUE(kesp::glarn::GlarnOpenGLInfo::InitializeOpenGLInfo(0));
        document->SetRenderContext(context);
        BuildShot(0, 50);
        // The settings are a local copy, so the new size takes effect on the shot through
        // SetSettings. The same values later create the render copy.
        kesp::ledra::AudioVideoSettings settings = shot->Settings();
        settings.SetWidth(64);
        settings.SetHeight(48);
        shot->SetSettings(settings);
        // The solid is opaque red and half the shot's size each way. The snapshot test relies on
        // this when it expects 255, 0, 0, 255 at the centre.
        auto solid = kesp::ledra::SolidAsset::Create(L"Red", kesp::ledra::KespColor(1, 0, 0, 1, false), 32, 24, 1.0);
        // The layer refers to the solid by its ID, so the solid has to be among the project's
        // assets for that ID to be found.
        project->Assets().All().PushBack(solid);
        plane = kesp::ledra::AssetLayer::Create(solid->ID(), L"Plane", 0, 100, true, false);
        plane->SetParentComposition(shot->ID(), std::static_pointer_cast<kesp::ledra::LayerContainer>(shot));
        shot->Layers().Insert(0, plane);
        renderCopy = kesp::ledra::Project::Create(settings);
        engine = kesp::glarn::Glarn::Create({}, nullptr, "test", "test", false, false, false);
        plugins = std::make_shared<zdtest::RecordingPluginManager>();
    }

    std::shared_ptr<kesp::ui::common::KespRenderContext> context;
    std::shared_ptr<kesp::ledra::AssetLayer> plane;
    // Target of Prepare. It starts without assets, so a count of zero afterwards shows that a
    // refused job copied nothing.
    std::shared_ptr<kesp::ledra::Project> renderCopy;
    std::shared_ptr<kesp::glarn::Glarn> engine;
    // Keeps the calls as strings in the order they came, which lets the tests compare a whole
    // sequence at once.
    std::shared_ptr<zdtest::RecordingPluginManager> plugins;
};

} // namespace

// A refused job leaves the render copy untouched and has no views to render.
TEST_F(JobsTest, PrepareRefusesJobsWhoseObjectsAreGone)
{
    auto sequenceModel = kesp::ui::sequence::SequenceModel::Create(document);
    auto sequenceProxy = MakeSequenceProxy(sequenceModel, project->Sequence(), nullptr);
    auto shotProxy = MakeCompositionProxy(model, 0, nullptr);
    auto layerProxy = MakeLayerProxy(model, nullptr);
    // These proxies are separate from the ones above because they are destroyed before Prepare
    // runs, while the other rows need theirs alive. That way each row has a single reason to be
    // refused.
    auto goneShotProxy = MakeCompositionProxy(model, 0, nullptr);
    auto goneLayerProxy = MakeLayerProxy(model, nullptr);
    auto goneSequenceProxy = MakeSequenceProxy(sequenceModel, project->Sequence(), nullptr);

    struct Row {
        const char* what;
        std::shared_ptr<ConcurrentRenderJob> job;
    };
    // A newly generated ID matches no layer in the shot, which to the job is the same as a layer
    // that has been deleted.
    const qvtl::QvID deletedLayer = qvtl::QvID::Generate();
    std::vector<Row> rows = {
        {"deleted layer", std::make_shared<RenderLayerViewJob>(plugins, deletedLayer, shot->ID(), 0, 1, layerProxy)},
        {"missing shot",
         std::make_shared<RenderCompositionViewJob>(plugins, qvtl::QvID::Generate(), 0,
                                                    std::vector<std::shared_ptr<CompositionProxy>>{shotProxy})},
        {"layer of a missing shot",
         std::make_shared<RenderLayerViewJob>(plugins, plane->ID(), qvtl::QvID::Generate(), 0, 1, layerProxy)},
        {"foreign sequence",
         std::make_shared<RenderSequenceViewJob>(plugins, qvtl::QvID::Generate(), 0, sequenceProxy)},
        {"gone shot proxy",
         std::make_shared<RenderCompositionViewJob>(
             plugins, shot->ID(), 0, std::vector<std::shared_ptr<CompositionProxy>>{shotProxy, goneShotProxy})},
        {"gone layer proxy",
         std::make_shared<RenderLayerViewJob>(plugins, plane->ID(), shot->ID(), 0, 1, goneLayerProxy)},
        {"gone sequence proxy",
         std::make_shared<RenderSequenceViewJob>(plugins, project->Sequence()->ID(), 0, goneSequenceProxy)},
    };
    // The proxies go away after the jobs were built from them, as when a view closes while its job
    // waits. A job that owned its proxies would keep them alive here, and the three "gone" rows
    // would no longer be refused. The shot row also holds a live proxy, so one dead proxy is
    // enough to refuse the whole job.
    goneShotProxy.reset();
    goneLayerProxy.reset();
    goneSequenceProxy.reset();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Refusal is a return value, not an exception. The caller can drop the job, which then
        // offers neither views nor a render project.
        EXPECT_FALSE(row.job->Prepare(project, renderCopy));
        EXPECT_TRUE(row.job->Views().empty());
        EXPECT_FALSE(row.job->RenderProject());
        EXPECT_EQ(renderCopy->Assets().All().size(), 0u) << "the render copy is untouched";
    }
    // Shot and proxy are both alive in this case, so the null project alone causes the refusal.
    EXPECT_FALSE(std::make_shared<RenderCompositionViewJob>(plugins, shot->ID(), 0,
                                                            std::vector<std::shared_ptr<CompositionProxy>>{shotProxy})
                     ->Prepare(nullptr, renderCopy))
        << "a gone project";
}

// An accepted job copies the project and each proxy's active view: identifier, options, size of
// the engine view's canvas, downsample and a private copy of the camera.
TEST_F(JobsTest, PrepareCopiesTheProjectAndTheViewStates)
{
    auto proxy = MakeCompositionProxy(model, 0, nullptr);
    // This is a reference to the proxy's live options, so the comparison after Prepare is against
    // the current state of the view and not against a saved copy.
    auto& options = proxy->ActiveViewState().renderOptions;
    options.downsample = 2;
    options.shadows = false;
    options.bitDepth = 1002;
    const auto camera = kesp::glarn::GlarnCamera::CreateDefaultCamera(64, 48, 1.0);
    proxy->SetCamera(camera);
    // The view is recreated with the downsample set above, so that its canvas exists before
    // Prepare reads the size. The expected width and height come from the canvas texture, not from
    // 64 and 48.
    proxy->RecreateView(64, 48, 2);
    const qvtl::QvID viewId = shot->PanelState().ViewStateForPosition(0, 0);

    // This constructor takes a single proxy and a kind, and marks the job as a background render;
    // the kind, 1, comes back in BackgroundRender().
    auto job = std::make_shared<RenderCompositionViewJob>(plugins, shot->ID(), 7, proxy, 1);
    // The view IDs can be read before Prepare, while the view states are filled in by it.
    EXPECT_EQ(job->ViewIds().count(viewId), 1u);
    ASSERT_TRUE(job->BackgroundRender());
    EXPECT_EQ(job->BackgroundRender()->kind, 1);
    EXPECT_FALSE(job->BackgroundRender()->id.IsNull());
    ASSERT_TRUE(job->Prepare(project, renderCopy));
    EXPECT_EQ(job->RenderProject(), renderCopy);
    EXPECT_EQ(renderCopy->Assets().All().size(), project->Assets().All().size());
    EXPECT_NE(renderCopy->Assets().GetByID(shot->ID()), shot) << "a copy, not the live shot";
    ASSERT_EQ(job->Views().size(), 1u);
    const ViewRenderState& view = job->Views()[0];
    EXPECT_EQ(view.viewId, viewId);
    EXPECT_TRUE(view.renderOptions == options);
    EXPECT_EQ(view.downsample, 2);
    EXPECT_EQ(view.width, static_cast<std::uint32_t>(proxy->View()->Canvas()->Texture()->Width()));
    EXPECT_EQ(view.height, static_cast<std::uint32_t>(proxy->View()->Canvas()->Texture()->Height()));
    EXPECT_TRUE(view.active);
    ASSERT_TRUE(view.camera);
    // The pointers differ but the matrices are equal. Moving the live camera while the job is
    // queued therefore cannot change the frame being rendered.
    EXPECT_NE(view.camera, camera) << "the render thread gets its own camera";
    EXPECT_EQ(view.camera->ClipEyeMatrix_64f(), camera->ClipEyeMatrix_64f());

    auto layerProxy = MakeLayerProxy(model, nullptr);
    auto layerJob = std::make_shared<RenderLayerViewJob>(plugins, plane->ID(), shot->ID(), 3, 1, layerProxy);
    // The render copy already holds the result of the previous job. Prepare has to accept a filled
    // copy too, since one copy serves job after job.
    EXPECT_TRUE(layerJob->Prepare(project, renderCopy));
    EXPECT_FALSE(layerJob->BackgroundRender());
    EXPECT_EQ(layerJob->ViewKind(), 2);

    auto sequenceProxy =
        MakeSequenceProxy(kesp::ui::sequence::SequenceModel::Create(document), project->Sequence(), nullptr);
    auto sequenceJob = std::make_shared<RenderSequenceViewJob>(plugins, project->Sequence()->ID(), 0, sequenceProxy);
    EXPECT_TRUE(sequenceJob->Prepare(project, renderCopy));
    EXPECT_EQ(sequenceJob->Views()[0].viewId, sequenceJob->viewId);
    // The sequence proxy's options were not changed in this test, so 1 is the downsample a new
    // sequence view starts with.
    EXPECT_EQ(sequenceJob->Views()[0].renderOptions.downsample, 1);
}

// The project is set on the engine and the plug-ins for a render, and cleared again when the
// render throws.
TEST_F(JobsTest, ProjectScopeIsLeftWhenARenderThrows)
{
    EXPECT_THROW(
        {
            RenderProjectScope scope(engine, plugins, project);
            EXPECT_EQ(engine->CurrentProject(), project);
            throw std::runtime_error("render failed");
        },
        std::runtime_error);
    EXPECT_FALSE(engine->CurrentProject());
    // The first entry comes from entering the scope with a project, the second from leaving it
    // with none.
    EXPECT_EQ(plugins->calls, (std::vector<std::string>{"project false", "none false"}));
}

// Snapshots deliver the rendered pixels inside the project scope; a gone shot renders nothing.
TEST_F(JobsTest, SnapshotDeliversPixels)
{
    kesp::glarn::FrameRequest request;
    request.width = 64;
    request.height = 48;
    int delivered = 0;
    // Starts as zeros, so a snapshot that is not delivered cannot pass for the red pixel.
    std::array<int, 4> centre{};
    request.deliver = [&](const void* pixels, int w, int h, int rowBytes) {
        ++delivered;
        EXPECT_EQ(w, 64);
        EXPECT_EQ(h, 48);
        // Centre of the 64 by 48 image: 24 rows down and 32 pixels of 4 bytes across, which is 24
        // * rowBytes + 128. Using rowBytes keeps the offset right when rows are padded. The pixel
        // is copied out here, so nothing depends on the buffer after the callback returns.
        const auto* p = static_cast<const std::uint8_t*>(pixels) + 24 * rowBytes + 32 * 4;
        centre = {p[0], p[1], p[2], p[3]};
    };
    RenderSnapshotJob job(plugins, project, 2, nullptr, shot, 0, request);
    EXPECT_EQ(job.Kind(), AbstractJob::Kind_BlockingRender);
    // Execute runs on the test's own thread, so the callback has finished and its counters can be
    // read as soon as it returns.
    job.Execute(engine);
    EXPECT_EQ(job.Result(), 0);
    EXPECT_EQ(delivered, 1);
    EXPECT_EQ(centre, (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_FALSE(engine->CurrentProject());
    EXPECT_EQ(plugins->calls, (std::vector<std::string>{"project false", "none false"}));

    // The same request is used again without a shot. The result changes from 0 to 1, and the
    // delivery count stays at 1 because the callback is not called a second time.
    RenderSnapshotJob gone(plugins, project, 2, nullptr, nullptr, 0, request);
    gone.Execute(engine);
    EXPECT_EQ(gone.Result(), 1);
    EXPECT_EQ(delivered, 1);
}

// The engine commands reach the engine with their arguments; RemoveAllJob only clears.
TEST_F(JobsTest, EngineCommands)
{
    SetPlaybackJob(1, project, nullptr, shot, 3, true).Execute(engine);
    EXPECT_TRUE(engine->IsPlaying());
    EXPECT_EQ(engine->PlaybackDownsample(), 3);
    SetPlaybackJob(2, project, nullptr, nullptr, 2, false).Execute(engine);
    EXPECT_FALSE(engine->IsPlaying());
    SetCancelRenderJob(true).Execute(engine);
    EXPECT_TRUE(engine->IsRenderCancelled());
    SetCancelRenderJob(false).Execute(engine);
    EXPECT_FALSE(engine->IsRenderCancelled());
    SetDefaultEnvironmentMapJob(L"/maps/sky.hdr").Execute(engine);
    EXPECT_EQ(engine->DefaultEnvironmentMap(), L"/maps/sky.hdr");
    SetHardwareVideoDecodingJob(true).Execute(engine);
    EXPECT_TRUE(engine->HardwareVideoDecodingEnabled());

    // A project is set first so that the check below can tell clearing the engine's content from
    // dropping its project.
    engine->SetProject(project);
    const int layersBefore = engine->LayersDrawn();
    RemoveAllJob job;
    EXPECT_EQ(job.Kind(), AbstractJob::Kind_Remove);
    job.Execute(engine);
    EXPECT_EQ(engine->LayersDrawn(), layersBefore) << "nothing rendered";
    EXPECT_EQ(engine->CurrentProject(), project) << "the project stays";
    EXPECT_TRUE(plugins->calls.empty());
}

namespace {

/// A blocking render that records itself, then throws what it is given.
class ScriptedBlockingJob : public BlockingRenderJob {
public:
    ScriptedBlockingJob(const std::shared_ptr<zdtest::RecordingPluginManager>& manager, std::function<void()> body)
        : BlockingRenderJob(manager, nullptr)
        , m_manager(manager)
        , m_body(std::move(body))
    {
    }
    // Records before running the body, so "render" is listed even when the body throws. An empty
    // body is allowed and skipped; calling an empty std::function would itself throw.
    void Run(const std::shared_ptr<kesp::glarn::Glarn>&) override
    {
        m_manager->Record("render");
        if (m_body)
            m_body();
    }

private:
    // Kept under its concrete type because Run needs Record().
    std::shared_ptr<zdtest::RecordingPluginManager> m_manager;
    std::function<void()> m_body;
};

} // namespace

// A render a caller waits for is announced before and after, also when it throws.
TEST_F(JobsTest, ThreadAnnouncesBlockingRenders)
{
    zdtest::StartedThread started(plugins);
    ASSERT_TRUE(started.thread->AddJob(std::make_shared<ScriptedBlockingJob>(plugins, nullptr)));
    // Wait returns true when a viewer render gave no frame, so false is expected after a blocking
    // render. It also has to come before the calls are read, because they are recorded while the
    // thread works.
    EXPECT_FALSE(started.thread->Wait());
    EXPECT_EQ(plugins->calls, (std::vector<std::string>{"begin", "render", "end"}));

    plugins->calls.clear();
    // "end" must follow although the body throws. A plug-in that was told a render had begun would
    // otherwise go on waiting for it to finish.
    ASSERT_TRUE(started.thread->AddJob(std::make_shared<ScriptedBlockingJob>(
        plugins, [] { throw qvtl::gl::QvGLexception("GL_INVALID_VALUE", 1281); })));
    started.thread->Wait();
    EXPECT_EQ(plugins->calls, (std::vector<std::string>{"begin", "render", "end"}));
    QCoreApplication::processEvents();
}

// OpenGL errors and out-of-memory reach the GUI thread as signals, in order; any other exception
// is logged and the thread goes on with the next job.
TEST_F(JobsTest, ThreadReportsErrorsInOrder)
{
    zdtest::StartedThread started;
    // Both signals write to one list, so it also shows their order relative to each other. A
    // std::bad_alloc has no OpenGL code and is entered as 0.
    std::vector<int> reports;
    QObject::connect(started.thread.get(), &GlarnThread::RenderException,
                     [&](const qvtl::gl::QvGLexception& error) { reports.push_back(error.ErrorCode()); });
    QObject::connect(started.thread.get(), &GlarnThread::BadAllocException,
                     [&](const std::bad_alloc&) { reports.push_back(0); });
    started.thread->AddJob(
        std::make_shared<ScriptedBlockingJob>(plugins, [] { throw qvtl::gl::QvGLexception("GL_INVALID_ENUM", 1280); }));
    // Running out of memory inside OpenGL arrives through RenderException with its code, 1285; the
    // C++ exception in the next job takes the other signal.
    started.thread->AddJob(std::make_shared<ScriptedBlockingJob>(
        plugins, [] { throw qvtl::gl::QvGLexception("GL_OUT_OF_MEMORY", 1285); }));
    started.thread->AddJob(std::make_shared<ScriptedBlockingJob>(plugins, [] { throw std::bad_alloc(); }));
    {
        // The message is logged while the thread works through its queue, so the expectation is
        // set up before the job is added, and Wait is called before the block ends.
        zdtest::ExpectQtMessage expected("ID not found");
        started.thread->AddJob(
            std::make_shared<ScriptedBlockingJob>(plugins, [] { throw std::invalid_argument("ID not found"); }));
        // An ordinary job behind the failing one shows that the thread survived. It is the fifth
        // "render" counted below, after four that threw.
        started.thread->AddJob(std::make_shared<ScriptedBlockingJob>(plugins, nullptr));
        started.thread->Wait();
        EXPECT_EQ(expected.Count(), 1);
    }
    EXPECT_EQ(std::count(plugins->calls.begin(), plugins->calls.end(), "render"), 5) << "the thread went on";
    // Handles GUI events until three reports are in, for at most 100 rounds. A lost signal then
    // ends in a failed comparison and not in an endless loop.
    for (int i = 0; i < 100 && reports.size() < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(reports, (std::vector<int>{1280, 1285, 0}));
}

// Of three viewer renders posted while one runs, only the last runs after it; a cancel sets the
// engine's flag at once, posts one job that clears it, and drops the pending render; with no
// render running it leaves the flag down.
TEST_F(JobsTest, ThreadKeepsOnlyTheNewestPendingViewerRender)
{
    zdtest::StartedThread started;
    GlarnThread& thread = *started.thread;
    const auto& renderEngine = thread.Engine();
    thread.SetProject(project);
    // These two semaphores let the test hold a render in place: the renderer adds a permit to
    // entered once it has begun, then blocks until it gets one from release.
    QSemaphore entered;
    QSemaphore release;
    std::vector<int> rendered;
    thread.SetViewRenderer([&](ConcurrentRenderJob& job, const std::shared_ptr<kesp::glarn::Glarn>&) {
        // The cast relies on this test posting composition jobs and no other kind of viewer
        // render.
        rendered.push_back(static_cast<RenderCompositionViewJob&>(job).frame);
        entered.release();
        release.acquire();
        return true;
    });
    auto proxy = MakeCompositionProxy(model, 0, nullptr);
    auto post = [&](int frame) {
        return thread.AddJob(std::make_shared<RenderCompositionViewJob>(
            plugins, shot->ID(), frame, std::vector<std::shared_ptr<CompositionProxy>>{proxy}));
    };
    ASSERT_TRUE(post(1));
    // Render 1 has to be running before the next ones are posted; while still pending it could be
    // replaced by them. The ten second limit turns a stuck thread into a failure.
    ASSERT_TRUE(entered.tryAcquire(1, 10000));
    EXPECT_TRUE(thread.IsBusy());
    EXPECT_TRUE(post(2));
    EXPECT_TRUE(post(3));
    EXPECT_TRUE(post(4));
    // Two permits, one for render 1 and one for render 4. Render 2 was replaced by 3, and 3 by 4,
    // before either could start.
    release.release(2);
    EXPECT_FALSE(thread.Wait()) << "both renders produced a frame";
    EXPECT_EQ(rendered, (std::vector<int>{1, 4}));
    EXPECT_FALSE(thread.IsBusy());

    // A refused render (its shot is gone) is dropped.
    EXPECT_FALSE(thread.AddJob(std::make_shared<RenderCompositionViewJob>(
        plugins, qvtl::QvID::Generate(), 9, std::vector<std::shared_ptr<CompositionProxy>>{proxy})));

    // Cancel while a render runs: the flag is set now, the pending render is dropped, and the
    // queued job clears the flag after the running render.
    ASSERT_TRUE(post(5));
    ASSERT_TRUE(entered.tryAcquire(1, 10000));
    EXPECT_TRUE(post(6));
    thread.Cancel();
    // Render 5 cannot finish without a permit, so the flag seen here was raised by Cancel itself
    // and not by a job waiting behind that render.
    EXPECT_TRUE(renderEngine->IsRenderCancelled());
    thread.Cancel();
    // A single permit is enough because render 6 was dropped. If it ran after all, it would block
    // in the renderer and Wait would not return.
    release.release(1);
    thread.Wait();
    EXPECT_FALSE(renderEngine->IsRenderCancelled()) << "cleared by the one queued job";
    EXPECT_EQ(rendered, (std::vector<int>{1, 4, 5}));

    // Cancel with no render running: there is nothing to stop, the flag stays down and the next
    // render runs to its end.
    thread.Cancel();
    EXPECT_FALSE(renderEngine->IsRenderCancelled());
    ASSERT_TRUE(post(7));
    ASSERT_TRUE(entered.tryAcquire(1, 10000));
    // Had the earlier Cancel left the flag up, this render would have begun already cancelled.
    EXPECT_FALSE(renderEngine->IsRenderCancelled()) << "the render is not cancelled";
    release.release(1);
    EXPECT_FALSE(thread.Wait());
    EXPECT_EQ(rendered, (std::vector<int>{1, 4, 5, 7}));
}

// A viewer render that throws clears busy, so the next one is accepted; one without a frame sets
// the flag that Wait reports.
TEST_F(JobsTest, ThreadClearsBusyWhenAViewerRenderThrows)
{
    zdtest::StartedThread started;
    GlarnThread& thread = *started.thread;
    thread.SetProject(project);
    int calls = 0;
    // Covers the three outcomes in turn: the first call throws, the second returns false for no
    // frame, the third returns true.
    thread.SetViewRenderer([&](ConcurrentRenderJob&, const std::shared_ptr<kesp::glarn::Glarn>&) -> bool {
        ++calls;
        if (calls == 1)
            throw qvtl::gl::QvGLexception("GL_INVALID_OPERATION", 1282);
        return calls != 2;
    });
    auto proxy = MakeCompositionProxy(model, 0, nullptr);
    auto post = [&] {
        return thread.AddJob(std::make_shared<RenderCompositionViewJob>(
            plugins, shot->ID(), 0, std::vector<std::shared_ptr<CompositionProxy>>{proxy}));
    };
    std::vector<int> reports;
    QObject::connect(&thread, &GlarnThread::RenderException,
                     [&](const qvtl::gl::QvGLexception& error) { reports.push_back(error.ErrorCode()); });
    ASSERT_TRUE(post());
    EXPECT_TRUE(thread.Wait()) << "a render that failed gave no frame";
    EXPECT_FALSE(thread.IsBusy());
    // The report is expected as soon as Wait returns; the test does not process events itself in
    // between.
    EXPECT_EQ(reports, std::vector<int>{1282});
    ASSERT_TRUE(post());
    EXPECT_TRUE(thread.Wait()) << "no frame";
    ASSERT_TRUE(post());
    // The two renders without a frame leave no trace: after a good one, Wait reports false again.
    EXPECT_FALSE(thread.Wait()) << "a frame";
    EXPECT_EQ(calls, 3);
    // Three renders give three pairs of entering and leaving, the first pair from the render that
    // threw.
    EXPECT_EQ(plugins->calls,
              (std::vector<std::string>{"project false", "none false", "project false", "none false", "project false",
                                        "none false"}))
        << "the project scope is left every time";
}

// Cancelling the background render keeps a foreground render running and its pending successor;
// it cancels a running cache render and drops a pending one.
TEST_F(JobsTest, CancelBackgroundRenderKeepsForegroundRenders)
{
    zdtest::StartedThread started;
    GlarnThread& thread = *started.thread;
    const auto& renderEngine = thread.Engine();
    thread.SetProject(project);
    QSemaphore entered;
    QSemaphore release;
    std::vector<int> rendered;
    thread.SetViewRenderer([&](ConcurrentRenderJob& job, const std::shared_ptr<kesp::glarn::Glarn>&) {
        rendered.push_back(static_cast<RenderCompositionViewJob&>(job).frame);
        entered.release();
        release.acquire();
        return true;
    });
    auto proxy = MakeCompositionProxy(model, 0, nullptr);
    // The list constructor makes a foreground job. The one below passes a single proxy and a kind,
    // which makes it a background job; the thread tells them apart by this when cancelling.
    auto foreground = [&](int frame) {
        return std::make_shared<RenderCompositionViewJob>(plugins, shot->ID(), frame,
                                                          std::vector<std::shared_ptr<CompositionProxy>>{proxy});
    };
    auto background = [&](int frame) {
        return std::make_shared<RenderCompositionViewJob>(plugins, shot->ID(), frame, proxy, 0);
    };

    ASSERT_TRUE(thread.AddJob(foreground(1)));
    ASSERT_TRUE(entered.tryAcquire(1, 10000));
    EXPECT_FALSE(thread.IsBackgroundRunning());
    ASSERT_TRUE(thread.AddJob(foreground(2)));
    thread.CancelBackgroundRender();
    // Cancelling looks at what kind of render is running, not just at whether the thread is busy.
    EXPECT_FALSE(renderEngine->IsRenderCancelled()) << "the foreground render goes on";
    // One permit each for renders 1 and 2, since the pending one is expected to run as well.
    release.release(2);
    thread.Wait();
    EXPECT_EQ(rendered, (std::vector<int>{1, 2})) << "the pending foreground render was kept";

    ASSERT_TRUE(thread.AddJob(background(3)));
    ASSERT_TRUE(entered.tryAcquire(1, 10000));
    EXPECT_TRUE(thread.IsBackgroundRunning());
    ASSERT_TRUE(thread.AddJob(background(4)));
    thread.CancelBackgroundRender();
    EXPECT_TRUE(renderEngine->IsRenderCancelled());
    // One permit, for render 3; render 4 must not reach the renderer, where it would block.
    release.release(1);
    thread.Wait();
    EXPECT_EQ(rendered, (std::vector<int>{1, 2, 3})) << "the pending cache render was dropped";
    // The flag is down again once the thread is idle, so the cancel does not spill over into the
    // next render.
    EXPECT_FALSE(renderEngine->IsRenderCancelled());
    EXPECT_FALSE(thread.IsBackgroundRunning());
}

// Without an engine no job does anything: the check is made once, before any job's work.
TEST_F(JobsTest, JobsWithoutAnEngineDoNothing)
{
    kesp::glarn::FrameRequest request;
    request.width = 8;
    request.height = 8;
    int delivered = 0;
    request.deliver = [&](const void*, int, int, int) { ++delivered; };
    RenderSnapshotJob snapshot(plugins, project, 2, nullptr, shot, 0, request);
    snapshot.Execute(nullptr);
    // The same result as for a snapshot without a shot: 1 means that nothing was rendered,
    // whatever the cause.
    EXPECT_EQ(snapshot.Result(), 1);
    EXPECT_EQ(delivered, 0);
    EXPECT_TRUE(plugins->calls.empty()) << "no project scope was entered";
    // These jobs have no result to read. Passing means that Execute returns without using the null
    // engine.
    SetCancelRenderJob(true).Execute(nullptr);
    RemoveAllJob().Execute(nullptr);
    RemovePixelDataJob(kesp::ledra::MediaPath::CreateFilePath(L"/media/clip.mp4")).Execute(nullptr);
    EXPECT_FALSE(engine->IsRenderCancelled());
}
