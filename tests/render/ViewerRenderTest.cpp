// Viewer renders on the render thread: the frame a view shows, the results' textures, the
// per-view tables, the frame-cache lookups and CopyRenderResult on the GUI thread. A real
// thread with its own shared context, the real engine, Mesa under Xvfb.

#include "support/GLTestContext.h"
#include "support/ShotModelFixture.h"

#include "RenderThreadDoubles.h"

#include "engines/glarn/Glarn.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/glarn/view/GlarnCanvas.h"
#include "engines/glarn/view/GlarnView.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "qvtl/gl/QvFrameBuffer.h"
#include "qvtl/gl/QvShaderProgramTable.h"
#include "qvtl/gl/QvTexture.h"
#include "qvtl/gl/QvVertexArrayObject.h"
#include "qvtl/gl/QvVertexBufferObject.h"
#include "render/GlarnJob.h"
#include "render/GlarnThread.h"
#include "render/RenderResult.h"
#include "render/TimelineFrameCache.h"
#include "render/TimelineProxies.h"
#include "sequence/SequenceModel.h"

#include <GL/glew.h>

#include <QSemaphore>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

using namespace kesp::ui::viewer;

namespace {

using Pixels = std::vector<std::uint8_t>;

/// The RGBA8 pixels of a texture of the current context, rows bottom-up.
Pixels ReadTexture(const std::shared_ptr<qvtl::gl::QvTexture>& texture, int width, int height)
{
    auto buffer = qvtl::gl::QvFrameBuffer::Create();
    glBindFramebuffer(GL_FRAMEBUFFER, buffer->Name());
    buffer->AttachColorTexture(texture);
    Pixels pixels(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    buffer->Detach(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return pixels;
}

std::array<int, 4> PixelAt(const Pixels& pixels, int width, int x, int y)
{
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
    return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}

class ViewerRenderTest : public zdtest::ShotModelFixture {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override
    {
        context = zdtest::SharedGLContext();
        ASSERT_TRUE(kesp::glarn::GlarnOpenGLInfo::InitializeOpenGLInfo(0));
        document->SetRenderContext(context);
        BuildShot(0, 50);
        kesp::ledra::AudioVideoSettings settings = shot->Settings();
        settings.SetWidth(kWidth);
        settings.SetHeight(kHeight);
        shot->SetSettings(settings);
        // A red plane over the middle of the black shot.
        auto solid = kesp::ledra::SolidAsset::Create(L"Red", kesp::ledra::KespColor(1, 0, 0, 1, false), 32, 24, 1.0);
        project->Assets().All().PushBack(solid);
        plane = kesp::ledra::AssetLayer::Create(solid->ID(), L"Plane", 0, 100, true, false);
        plane->SetParentComposition(shot->ID(), std::static_pointer_cast<kesp::ledra::LayerContainer>(shot));
        shot->Layers().Insert(0, plane);
        plugins = std::make_shared<zdtest::RecordingPluginManager>();
        // The GUI thread's own drawing objects, as an OpenGL view has them.
        gui = kesp::glarn::Glarn::Create({}, nullptr, "test", "test", false, false, false);
        frameBuffer = qvtl::gl::QvFrameBuffer::Create();
    }

    std::shared_ptr<CompositionProxy> Proxy(unsigned position, int downsample = 1)
    {
        auto proxy = MakeCompositionProxy(model, position, nullptr);
        proxy->RecreateView(kWidth, kHeight, downsample);
        return proxy;
    }

    std::shared_ptr<RenderCompositionViewJob> Job(const std::vector<std::shared_ptr<CompositionProxy>>& proxies,
                                                  int frame = 0)
    {
        return std::make_shared<RenderCompositionViewJob>(plugins, shot->ID(), frame, proxies);
    }

    static qvtl::QvID ViewId(CompositionProxy& proxy)
    {
        auto& panel = proxy.PanelState();
        return panel.ViewStateForPosition(panel.Layout(), proxy.ActivePosition());
    }

    /// What CopyRenderResult draws for the view into a fresh texture of the view's size.
    Pixels Copied(GlarnThread& thread, const qvtl::QvID& viewId, std::int64_t* setupMs = nullptr,
                  std::int64_t* renderMs = nullptr)
    {
        auto target =
            std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_RGBA, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE);
        std::int64_t setup = -1;
        std::int64_t render = -1;
        thread.CopyRenderResult(viewId, kWidth, kHeight, false, *frameBuffer, *gui->Shaders(),
                                *gui->VertexArrayObject(), *gui->VertexBufferObject(), target, setup, render);
        if (setupMs)
            *setupMs = setup;
        if (renderMs)
            *renderMs = render;
        return ReadTexture(target, kWidth, kHeight);
    }

    std::shared_ptr<kesp::ui::common::KespRenderContext> context;
    std::shared_ptr<kesp::ledra::AssetLayer> plane;
    std::shared_ptr<zdtest::RecordingPluginManager> plugins;
    std::shared_ptr<kesp::glarn::Glarn> gui;
    std::shared_ptr<qvtl::gl::QvFrameBuffer> frameBuffer;
};

} // namespace

// The frame a shot view shows, copied by CopyRenderResult and read back, is the engine's own
// render of that view.
TEST_F(ViewerRenderTest, ShotViewShowsTheEnginesRender)
{
    zdtest::StartedThread started(plugins);
    GlarnThread& thread = *started.thread;
    thread.SetProject(project);
    auto proxy = Proxy(0);
    QSignalSpy completed(&thread, &GlarnThread::RenderCompleted);
    ASSERT_TRUE(thread.AddJob(Job({proxy})));
    EXPECT_FALSE(thread.Wait()) << "a frame was produced";
    ASSERT_EQ(completed.count(), 1);
    EXPECT_EQ(completed[0][0].value<qvtl::QvID>(), ViewId(*proxy));
    EXPECT_FALSE(completed[0][1].toBool());
    EXPECT_EQ(thread.RenderedFrameCount(ViewId(*proxy)), 1);

    // The engine's render of the same view on the GUI thread.
    auto view = kesp::glarn::GlarnView::Create(kWidth, kHeight, 1, 1000);
    ASSERT_TRUE(view);
    view->Canvas()->Update(kWidth, kHeight, 1);
    view->Options() = EngineRenderOptions(DefaultViewRenderOptions());
    view->Options().downsample = 1;
    gui->SetProject(project);
    ASSERT_EQ(gui->SetComposition(shot, 0, view), 0);
    ASSERT_EQ(gui->Render(view), 0);
    gui->SetProject(nullptr);
    const Pixels expected = ReadTexture(view->Canvas()->Texture(), kWidth, kHeight);

    const Pixels shown = Copied(thread, ViewId(*proxy));
    EXPECT_EQ(PixelAt(shown, kWidth, kWidth / 2, kHeight / 2), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(PixelAt(shown, kWidth, 2, 2), (std::array<int, 4>{0, 0, 0, 255}));
    EXPECT_TRUE(shown == expected) << "a frame of the view's own size is copied texel for texel";

    // Nothing published for another view: opaque black and zero times.
    std::int64_t setup = -1;
    std::int64_t render = -1;
    const Pixels none = Copied(thread, qvtl::QvID::Generate(), &setup, &render);
    EXPECT_EQ(PixelAt(none, kWidth, kWidth / 2, kHeight / 2), (std::array<int, 4>{0, 0, 0, 255}));
    EXPECT_EQ(setup, 0);
    EXPECT_EQ(render, 0);
}

// ShowRenderResult hands the view's canvas the published texture itself, no copy: the canvas
// shows the same texels CopyRenderResult copies, and the render thread never draws into a
// texture a canvas still shows; once let go, the textures are reused. Without a frame of the
// canvas's size the canvas turns black in a texture of its own, leaving the shared one alone.
TEST_F(ViewerRenderTest, ShownFrameIsSharedAndNeverDrawnIntoWhileShown)
{
    zdtest::StartedThread started(plugins);
    GlarnThread& thread = *started.thread;
    thread.SetProject(project);
    auto proxy = Proxy(0);
    const auto viewId = ViewId(*proxy);
    ASSERT_TRUE(thread.AddJob(Job({proxy})));
    ASSERT_FALSE(thread.Wait());
    const Pixels copied = Copied(thread, viewId);

    const auto canvas = kesp::glarn::GlarnCanvas::Create(kWidth, kHeight, 1000);
    std::int64_t setup = -1;
    std::int64_t render = -1;
    thread.ShowRenderResult(viewId, false, *canvas, *frameBuffer, setup, render);
    const auto published = thread.GetRenderResult(viewId, kWidth, kHeight, false);
    ASSERT_TRUE(published);
    EXPECT_EQ(canvas->Texture(), published->texture) << "shared, not copied";
    EXPECT_GE(setup, 0);
    EXPECT_GE(render, setup);
    const auto held = canvas->Texture();
    EXPECT_TRUE(ReadTexture(held, kWidth, kHeight) == copied);

    // Renders while the canvas shows `held`: none of them lands in it.
    for (int frame = 1; frame <= 3; ++frame) {
        ASSERT_TRUE(thread.AddJob(Job({proxy}, frame)));
        ASSERT_FALSE(thread.Wait());
        const auto result = thread.GetRenderResult(viewId, kWidth, kHeight, false);
        ASSERT_TRUE(result);
        EXPECT_NE(result->texture->Name(), held->Name()) << "frame " << frame;
    }
    EXPECT_TRUE(ReadTexture(held, kWidth, kHeight) == copied);

    // A canvas showing each new frame in turn: a steady set of textures, each frame the engine's.
    std::vector<unsigned> names;
    for (int frame = 4; frame < 10; ++frame) {
        ASSERT_TRUE(thread.AddJob(Job({proxy}, frame)));
        ASSERT_FALSE(thread.Wait());
        thread.ShowRenderResult(viewId, false, *canvas, *frameBuffer, setup, render);
        EXPECT_TRUE(ReadTexture(canvas->Texture(), kWidth, kHeight) == copied) << "frame " << frame;
        if (std::find(names.begin(), names.end(), canvas->Texture()->Name()) == names.end())
            names.push_back(canvas->Texture()->Name());
    }
    EXPECT_LE(names.size(), 3u) << "textures let go of are drawn into again";

    // No frame for the view: black in a texture of the canvas's own, the shown one untouched.
    const auto shown = canvas->Texture();
    const Pixels before = ReadTexture(shown, kWidth, kHeight);
    thread.ShowRenderResult(qvtl::QvID::Generate(), false, *canvas, *frameBuffer, setup, render);
    EXPECT_EQ(setup, 0);
    EXPECT_EQ(render, 0);
    EXPECT_NE(canvas->Texture(), shown);
    EXPECT_EQ(canvas->Texture()->Width(), kWidth);
    EXPECT_EQ(canvas->Texture()->Height(), kHeight);
    const Pixels black = ReadTexture(canvas->Texture(), kWidth, kHeight);
    EXPECT_EQ(PixelAt(black, kWidth, kWidth / 2, kHeight / 2), (std::array<int, 4>{0, 0, 0, 255}));
    EXPECT_TRUE(ReadTexture(shown, kWidth, kHeight) == before);

    // A canvas whose texture nobody shares is cleared in place.
    const auto unshared = kesp::glarn::GlarnCanvas::Create(kWidth, kHeight, 1000);
    const auto name = unshared->Texture()->Name();
    thread.ShowRenderResult(qvtl::QvID::Generate(), false, *unshared, *frameBuffer, setup, render);
    EXPECT_EQ(unshared->Texture()->Name(), name);
    EXPECT_EQ(PixelAt(ReadTexture(unshared->Texture(), kWidth, kHeight), kWidth, 1, 1),
              (std::array<int, 4>{0, 0, 0, 255}));
}

// A view at half resolution shows its half-size frame stretched over the whole view.
TEST_F(ViewerRenderTest, DownsampledViewFillsTheView)
{
    zdtest::StartedThread started(plugins);
    GlarnThread& thread = *started.thread;
    thread.SetProject(project);
    auto proxy = Proxy(0, 2);
    ASSERT_TRUE(thread.AddJob(Job({proxy})));
    EXPECT_FALSE(thread.Wait());
    const Pixels shown = Copied(thread, ViewId(*proxy));
    // The plane covers the middle half of each side; away from its edges no filtering shows.
    EXPECT_EQ(PixelAt(shown, kWidth, kWidth / 2, kHeight / 2), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(PixelAt(shown, kWidth, kWidth / 4 + 4, kHeight / 4 + 4), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(PixelAt(shown, kWidth, kWidth - 3, kHeight - 3), (std::array<int, 4>{0, 0, 0, 255}));
    EXPECT_EQ(PixelAt(shown, kWidth, 2, 2), (std::array<int, 4>{0, 0, 0, 255}));
}

// Results are replaced by swapping textures: at a steady size the view's two textures take
// turns and no new one is made.
TEST_F(ViewerRenderTest, ResultsSwapTexturesAtASteadySize)
{
    zdtest::StartedThread started(plugins);
    GlarnThread& thread = *started.thread;
    thread.SetProject(project);
    auto proxy = Proxy(0);
    std::vector<unsigned> names;
    for (int frame = 0; frame < 4; ++frame) {
        ASSERT_TRUE(thread.AddJob(Job({proxy}, frame)));
        thread.Wait();
        const auto result = thread.GetRenderResult(ViewId(*proxy), kWidth, kHeight, false);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->viewKind, 1);
        names.push_back(result->texture->Name());
    }
    EXPECT_NE(names[0], names[1]);
    EXPECT_EQ(names[2], names[0]);
    EXPECT_EQ(names[3], names[1]);
    EXPECT_EQ(thread.RenderedFrameCount(ViewId(*proxy)), 4);
    thread.ResetRenderedFrameCount(ViewId(*proxy));
    EXPECT_EQ(thread.RenderedFrameCount(ViewId(*proxy)), 0);
}

// Only the views of the latest foreground job keep their results; a request of another size or
// of the other kind of view gets nothing.
TEST_F(ViewerRenderTest, ResultsOfViewsLeftOutAreDroppedAndMismatchesGiveNothing)
{
    zdtest::StartedThread started(plugins);
    GlarnThread& thread = *started.thread;
    thread.SetProject(project);
    auto a = Proxy(0);
    auto b = Proxy(1);
    ASSERT_NE(ViewId(*a), ViewId(*b));
    ASSERT_TRUE(thread.AddJob(Job({a, b})));
    thread.Wait();
    EXPECT_TRUE(thread.GetRenderResult(ViewId(*a), kWidth, kHeight, false));
    EXPECT_TRUE(thread.GetRenderResult(ViewId(*b), kWidth, kHeight, false));

    struct Row {
        const char* what;
        int width;
        int height;
        bool editingView;
    };
    const Row rows[] = {{"wider", kWidth + 1, kHeight, false},
                        {"lower", kWidth, kHeight - 1, false},
                        {"asked as an editing view", kWidth, kHeight, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_FALSE(thread.GetRenderResult(ViewId(*a), row.width, row.height, row.editingView));
    }

    ASSERT_TRUE(thread.AddJob(Job({b})));
    thread.Wait();
    EXPECT_FALSE(thread.GetRenderResult(ViewId(*a), kWidth, kHeight, false)) << "A was left out";
    EXPECT_TRUE(thread.GetRenderResult(ViewId(*b), kWidth, kHeight, false));
    EXPECT_EQ(thread.RenderedFrameCount(ViewId(*a)), 0);
    EXPECT_EQ(thread.RenderedFrameCount(ViewId(*b)), 2);
}

// A render that fails (cancelled) leaves the published frame as it was and Wait reports it.
TEST_F(ViewerRenderTest, FailedRenderKeepsThePublishedFrame)
{
    zdtest::StartedThread started(plugins);
    GlarnThread& thread = *started.thread;
    thread.SetProject(project);
    auto proxy = Proxy(0);
    ASSERT_TRUE(thread.AddJob(Job({proxy})));
    EXPECT_FALSE(thread.Wait());
    const auto before = thread.GetRenderResult(ViewId(*proxy), kWidth, kHeight, false);
    ASSERT_TRUE(before);
    const unsigned name = before->texture->Name();

    QSignalSpy completed(&thread, &GlarnThread::RenderCompleted);
    thread.Engine()->SetCancelRender(true);
    ASSERT_TRUE(thread.AddJob(Job({proxy}, 1)));
    EXPECT_TRUE(thread.Wait()) << "no frame";
    EXPECT_EQ(completed.count(), 0);
    const auto after = thread.GetRenderResult(ViewId(*proxy), kWidth, kHeight, false);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->texture->Name(), name);
    EXPECT_EQ(PixelAt(Copied(thread, ViewId(*proxy)), kWidth, kWidth / 2, kHeight / 2),
              (std::array<int, 4>{255, 0, 0, 255}));
    thread.Engine()->SetCancelRender(false);
}

namespace {

/// Frame-cache answers for the tests: a find error per lookup and, when set, a green frame.
struct CacheAnswers {
    std::vector<TimelineCacheFindError> errors;
    bool found = false;
    std::atomic<int> lookups{0};

    TimelineFrameCache::FindFunction Function()
    {
        return [this](const qvtl::QvID&, int, const FrameQuality&, std::shared_ptr<qvtl::gl::QvTexture>& texture) {
            const int at = lookups++;
            if (found) {
                std::vector<std::uint8_t> green(static_cast<std::size_t>(64) * 48 * 4);
                for (std::size_t i = 0; i < green.size(); i += 4) {
                    green[i + 1] = 255;
                    green[i + 3] = 255;
                }
                texture = std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_RGBA, 64, 48, GL_RGBA,
                                                                GL_UNSIGNED_BYTE, 64 * 4, green.data(), GL_LINEAR);
            }
            return at < static_cast<int>(errors.size()) ? errors[at] : 0;
        };
    }
};

} // namespace

// A cached frame is shown without a render: RenderCompleted(view, true), zero times. A view with
// a camera of its own never asks the cache.
TEST_F(ViewerRenderTest, CachedFrameShowsAndOwnCameraViewsNeverAsk)
{
    zdtest::StartedThread started(plugins);
    GlarnThread& thread = *started.thread;
    thread.SetProject(project);
    CacheAnswers answers;
    answers.found = true;
    thread.WithFrameCache([&](TimelineFrameCache& cache) { cache.SetFindFunctionForTesting(answers.Function()); });
    auto proxy = Proxy(0);
    QSignalSpy completed(&thread, &GlarnThread::RenderCompleted);
    ASSERT_TRUE(thread.AddJob(Job({proxy})));
    EXPECT_FALSE(thread.Wait());
    EXPECT_EQ(answers.lookups.load(), 1);
    ASSERT_EQ(completed.count(), 1);
    EXPECT_TRUE(completed[0][1].toBool()) << "a cached frame";
    std::int64_t setup = -1;
    std::int64_t render = -1;
    const Pixels shown = Copied(thread, ViewId(*proxy), &setup, &render);
    EXPECT_EQ(PixelAt(shown, kWidth, kWidth / 2, kHeight / 2), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(setup, 0);
    EXPECT_EQ(render, 0);

    auto withCamera = Proxy(1);
    withCamera->SetCamera(kesp::glarn::GlarnCamera::CreateDefaultCamera(kWidth, kHeight, 1.0));
    ASSERT_TRUE(thread.AddJob(Job({withCamera})));
    EXPECT_FALSE(thread.Wait());
    EXPECT_EQ(answers.lookups.load(), 1) << "the view with its own camera did not ask";
    ASSERT_EQ(completed.count(), 2);
    EXPECT_FALSE(completed[1][1].toBool()) << "rendered";
    EXPECT_EQ(PixelAt(Copied(thread, ViewId(*withCamera)), kWidth, kWidth / 2, kHeight / 2),
              (std::array<int, 4>{255, 0, 0, 255}));
}

// A cache render of a frame already cached renders nothing, inserts nothing and publishes
// nothing; a cache render of a new frame renders (announced to the plug-ins) and inserts it,
// which the store without a database refuses (1).
TEST_F(ViewerRenderTest, CacheRendersInsertOnlyNewFrames)
{
    zdtest::StartedThread started(plugins);
    GlarnThread& thread = *started.thread;
    thread.SetProject(project);
    CacheAnswers answers;
    answers.found = true;
    thread.WithFrameCache([&](TimelineFrameCache& cache) { cache.SetFindFunctionForTesting(answers.Function()); });
    auto proxy = Proxy(0);
    QSignalSpy completed(&thread, &GlarnThread::RenderCompleted);
    QSignalSpy inserted(&thread, &GlarnThread::CacheFrameInserted);
    QSignalSpy manual(&thread, &GlarnThread::ReadyToManualCache);
    auto cacheJob = [&] { return std::make_shared<RenderCompositionViewJob>(plugins, shot->ID(), 3, proxy, 1); };
    ASSERT_TRUE(thread.AddJob(cacheJob()));
    thread.Wait();
    ASSERT_EQ(manual.count(), 1);
    EXPECT_EQ(manual[0][1].toInt(), 0) << "nothing inserted";
    EXPECT_EQ(completed.count(), 0);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(std::count(plugins->calls.begin(), plugins->calls.end(), "begin"), 0) << "nothing rendered";
    EXPECT_FALSE(thread.GetRenderResult(ViewId(*proxy), kWidth, kHeight, false));

    thread.WithFrameCache([](TimelineFrameCache& cache) { cache.SetFindFunctionForTesting(nullptr); });
    const auto job = cacheJob();
    ASSERT_TRUE(thread.AddJob(job));
    thread.Wait();
    ASSERT_EQ(manual.count(), 2);
    EXPECT_EQ(manual[1][0].value<qvtl::QvID>(), job->BackgroundRender()->id);
    EXPECT_EQ(manual[1][1].toInt(), TimelineFrameCache::kNoDatabase);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(completed.count(), 0) << "a cache render shows nothing";
    EXPECT_EQ(std::count(plugins->calls.begin(), plugins->calls.end(), "begin"), 1);
    EXPECT_EQ(std::count(plugins->calls.begin(), plugins->calls.end(), "end"), 1);
}

// The last non-zero find error of a job's views is the one reported.
TEST_F(ViewerRenderTest, LastNonZeroFindErrorIsReported)
{
    struct Row {
        const char* what;
        std::vector<TimelineCacheFindError> errors;
        TimelineCacheFindError reported;
    };
    const std::vector<Row> rows = {
        {"none", {0, 0}, 0}, {"first", {1, 0}, 1}, {"second", {0, 1}, 1}, {"both", {1, 1}, 1}};
    zdtest::StartedThread started(plugins);
    GlarnThread& thread = *started.thread;
    thread.SetProject(project);
    auto a = Proxy(0);
    auto b = Proxy(1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CacheAnswers answers;
        answers.errors = row.errors;
        thread.WithFrameCache([&](TimelineFrameCache& cache) { cache.SetFindFunctionForTesting(answers.Function()); });
        QSignalSpy cacheError(&thread, &GlarnThread::CacheError);
        ASSERT_TRUE(thread.AddJob(Job({a, b})));
        EXPECT_FALSE(thread.Wait()) << "rendered after the failed lookups";
        EXPECT_EQ(answers.lookups.load(), 2);
        ASSERT_EQ(cacheError.count(), 1);
        EXPECT_EQ(cacheError[0][0].toInt(), row.reported);
        thread.WithFrameCache([](TimelineFrameCache& cache) { cache.SetFindFunctionForTesting(nullptr); });
    }
}

// A sequence view always asks the frame cache and, finding nothing, renders the sequence; a
// layer view renders the layer's own content and never asks.
TEST_F(ViewerRenderTest, SequenceAndLayerViews)
{
    zdtest::StartedThread started(plugins);
    GlarnThread& thread = *started.thread;
    thread.SetProject(project);
    CacheAnswers answers;
    thread.WithFrameCache([&](TimelineFrameCache& cache) { cache.SetFindFunctionForTesting(answers.Function()); });
    QSignalSpy completed(&thread, &GlarnThread::RenderCompleted);

    auto sequenceProxy =
        MakeSequenceProxy(kesp::ui::sequence::SequenceModel::Create(document), project->Sequence(), nullptr);
    sequenceProxy->RecreateView(kWidth, kHeight, 1);
    sequenceProxy->SetCamera(kesp::glarn::GlarnCamera::CreateDefaultCamera(kWidth, kHeight, 1.0));
    auto sequenceJob = std::make_shared<RenderSequenceViewJob>(plugins, project->Sequence()->ID(), 0, sequenceProxy);
    ASSERT_TRUE(thread.AddJob(sequenceJob));
    EXPECT_FALSE(thread.Wait());
    EXPECT_EQ(answers.lookups.load(), 1) << "even with a camera of its own";
    ASSERT_EQ(completed.count(), 1);
    EXPECT_EQ(completed[0][0].value<qvtl::QvID>(), sequenceJob->viewId);
    const auto sequenceResult = thread.GetRenderResult(sequenceJob->viewId, kWidth, kHeight, false);
    ASSERT_TRUE(sequenceResult);
    EXPECT_EQ(sequenceResult->viewKind, 0);

    auto layerProxy = MakeLayerProxy(model, nullptr);
    layerProxy->SetLayer(plane);
    layerProxy->RecreateView(kWidth, kHeight, 1);
    ASSERT_TRUE(
        thread.AddJob(std::make_shared<RenderLayerViewJob>(plugins, plane->ID(), shot->ID(), 0, 1, layerProxy)));
    EXPECT_FALSE(thread.Wait());
    EXPECT_EQ(answers.lookups.load(), 1) << "a layer view never asks";
    ASSERT_EQ(completed.count(), 2);
    const qvtl::QvID layerView = ViewId(*layerProxy);
    EXPECT_EQ(completed[1][0].value<qvtl::QvID>(), layerView);
    const auto layerResult = thread.GetRenderResult(layerView, kWidth, kHeight, false);
    ASSERT_TRUE(layerResult);
    EXPECT_EQ(layerResult->viewKind, 2);
    const Pixels shown = Copied(thread, layerView);
    EXPECT_EQ(PixelAt(shown, kWidth, kWidth / 2, kHeight / 2), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(PixelAt(shown, kWidth, 2, 2), (std::array<int, 4>{0, 0, 0, 255}));
    EXPECT_FALSE(thread.GetRenderResult(sequenceJob->viewId, kWidth, kHeight, false))
        << "the sequence view was left out of the latest job";
}

namespace {

/// Holds a cache render at its begin notification until the test lets it go.
class HoldingPluginManager : public zdtest::RecordingPluginManager {
public:
    void BeginBlockingRender() override
    {
        Record("begin");
        entered.release();
        release.acquire();
    }
    QSemaphore entered;
    QSemaphore release;
};

} // namespace

// A cache render records whether the project was modified when it was accepted; cancelling it
// while it runs leaves nothing inserted, and the engine's cancel flag is cleared afterwards.
TEST_F(ViewerRenderTest, CancelledCacheRenderInsertsNothing)
{
    auto holding = std::make_shared<HoldingPluginManager>();
    zdtest::StartedThread started(holding);
    GlarnThread& thread = *started.thread;
    thread.SetProject(project);
    thread.SetProjectModifiedTest([] { return true; });
    auto proxy = Proxy(0);
    QSignalSpy inserted(&thread, &GlarnThread::CacheFrameInserted);
    QSignalSpy manual(&thread, &GlarnThread::ReadyToManualCache);
    const auto job = std::make_shared<RenderCompositionViewJob>(holding, shot->ID(), 5, proxy, 1);
    ASSERT_TRUE(thread.AddJob(job));
    EXPECT_TRUE(job->BackgroundRender()->projectModified);
    ASSERT_TRUE(holding->entered.tryAcquire(1, 10000));
    EXPECT_TRUE(thread.IsBackgroundRunning());
    thread.CancelBackgroundRender();
    EXPECT_TRUE(thread.Engine()->IsRenderCancelled());
    holding->release.release();
    thread.Wait();
    ASSERT_EQ(manual.count(), 1);
    EXPECT_EQ(manual[0][1].toInt(), 0) << "no insert was tried";
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_FALSE(thread.Engine()->IsRenderCancelled()) << "cleared by the queued job";
}
