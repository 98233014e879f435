// Viewer renders through the render thread against bare baselines measured in the same run:
//   the ten-layer 1080p composite as a shot view through the thread (AddJob, the render,
//   RenderCompleted, CopyRenderResult into the view's texture, read-back) vs a bare OpenGL
//   program that clears, draws the same ten textures with the same matrices and blending, reads
//   back and finishes (goal: at least 0.75 of its frame rate);
//   an idle 1080p plane view, request to RenderCompleted, minus the engine's own render of the
//   same view (goal: median at most 2 ms).
#include "bench/support/GrowthTable.h"

#include <GL/glew.h>

#include "common/graphics/KespRenderContext.h"
#include "engines/glarn/Glarn.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/glarn/view/GlarnView.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/cache/CacheDBManager.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "qvtl/gl/QvFrameBuffer.h"
#include "qvtl/gl/QvTexture.h"
#include "render/GlarnJob.h"
#include "render/GlarnThread.h"
#include "render/TimelineFrameCache.h"

#include "TenLayerScene.h"

#include <QCoreApplication>
#include <QImage>
#include <QSemaphore>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using zdbench::ElapsedMs;
using zdbench::Median;

using namespace kesp;
using namespace kesp::ui::viewer;
using Point3 = qvtl::matl::QvPoint<3, float>;
using Clock = std::chrono::steady_clock;

using zdbench::kHeight;
using zdbench::kLayers;
using zdbench::kWidth;

/// Frames per second each benchmark reached, and medians, for the closing comparison.
std::map<std::string, double>& Figures()
{
    static std::map<std::string, double> figures;
    return figures;
}

/// A shot view of a fixed size, posted without a viewer panel: the job's one view is given.
class BenchViewJob : public RenderCompositionViewJob {
public:
    BenchViewJob(const qvtl::QvID& compositionId, const ViewRenderState& view)
        : RenderCompositionViewJob(nullptr, compositionId, 0, std::vector<std::shared_ptr<CompositionProxy>>{})
        , m_view(view)
    {
    }
    bool Prepare(const std::shared_ptr<ledra::Project>& liveProject,
                 const std::shared_ptr<ledra::Project>& renderProject) override
    {
        m_views = {m_view};
        TakeProject(liveProject, renderProject);
        return true;
    }

private:
    ViewRenderState m_view;
};

/// A 1080p shot, the render thread with the shot's project, and the GUI side's drawing objects.
struct ThreadScene {
    std::shared_ptr<ledra::Project> project;
    std::shared_ptr<ledra::CompositionAsset> composition;
    QSemaphore completed;
    std::shared_ptr<GlarnThread> thread;
    std::shared_ptr<glarn::Glarn> gui;
    std::shared_ptr<qvtl::gl::QvFrameBuffer> frameBuffer;
    std::shared_ptr<qvtl::gl::QvTexture> target;
    ViewRenderState view;

    explicit ThreadScene(const std::shared_ptr<ui::common::KespRenderContext>& context)
    {
        ledra::AudioVideoSettings settings;
        settings.SetWidth(kWidth);
        settings.SetHeight(kHeight);
        settings.SetFrameRate(25.0);
        project = ledra::Project::Create(settings);
        composition = ledra::CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(composition);
        thread = std::make_shared<GlarnThread>(context, nullptr, false);
        thread->SetOfflineMediaImage(QImage());
        thread->SetPluginManager(nullptr);
        QObject::connect(
            thread.get(), &GlarnThread::RenderCompleted, thread.get(),
            [this](const qvtl::QvID&, bool) { completed.release(); }, Qt::DirectConnection);
        gui = glarn::Glarn::Create({}, nullptr, "bench", "bench", false, false, false);
        frameBuffer = qvtl::gl::QvFrameBuffer::Create();
        target =
            std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_RGBA, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE);
        view.viewId = qvtl::QvID::Generate();
        view.width = kWidth;
        view.height = kHeight;
        view.downsample = 1;
        view.renderOptions.downsample = 1;
        view.active = true;
    }

    void Add(const std::shared_ptr<ledra::AbstractAsset>& asset, const Point3& position, float opacity)
    {
        project->Assets().All().PushBack(asset);
        auto layer = ledra::AssetLayer::Create(asset->ID(), L"Layer", 0, 100, true, false);
        layer->Properties()->SetStaticValue("position", ledra::PropertyValue(position));
        layer->Properties()->SetStaticValue("opacity", ledra::PropertyValue(opacity * 100.0f));
        layer->SetParentCompositionID(composition->ID());
        composition->Layers().Insert(0, layer);
    }

    /// Posts the view and returns when RenderCompleted has come (false when no frame came).
    bool Render()
    {
        if (!thread->AddJob(std::make_shared<BenchViewJob>(composition->ID(), view)))
            return false;
        const bool noFrame = thread->Wait();
        return !noFrame && completed.tryAcquire(1, 10000);
    }

    /// What the OpenGL view does after RenderCompleted: copies the result into its texture.
    void CopyAndRead(std::vector<std::uint8_t>& pixels)
    {
        std::int64_t setupMs = 0;
        std::int64_t renderMs = 0;
        thread->CopyRenderResult(view.viewId, kWidth, kHeight, false, *frameBuffer, *gui->Shaders(),
                                 *gui->VertexArrayObject(), *gui->VertexBufferObject(), target, setupMs, renderMs);
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer->Name());
        frameBuffer->AttachColorTexture(target);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glFinish();
        frameBuffer->Detach(GL_COLOR_ATTACHMENT0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
};

/// The editor's shared context for the render thread to share with (current on the GUI thread).
const std::shared_ptr<ui::common::KespRenderContext>& Context()
{
    // Kept for the whole run: its widget must not outlive the application object at exit.
    static const auto* context =
        new std::shared_ptr<ui::common::KespRenderContext>(ui::common::KespRenderContext::Create(true));
    (*context)->MakeCurrent();
    return *context;
}

/// The bare baseline: the same ten textures, matrices and blending, a clear, a read-back, a finish.
void BM_BareTenTexturedQuads(benchmark::State& state)
{
    Context();
    zdbench::BareTenTexturedQuads bare;
    std::optional<zdbench::RateClock> clock;
    clock.emplace(state, Figures(), "bare ten quads");
    for (auto _ : state)
        bare.Draw();
    clock.reset();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareTenTexturedQuads)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The same composite as a shot view through the render thread, shown and read back.
void BM_ThreadTenLayerShotView(benchmark::State& state)
{
    ThreadScene scene(Context());
    for (int i = 0; i < kLayers; ++i)
        scene.Add(ledra::ImageAsset::Create(zdbench::TenPictures()[static_cast<std::size_t>(i)].toStdWString()),
                  zdbench::LayerOffset(i), zdbench::LayerOpacity(i));
    scene.thread->SetProject(scene.project);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
    if (!scene.Render()) // pictures decoded outside the timing
        state.SkipWithError("no frame");
    {
        zdbench::RateClock clock(state, Figures(), "thread ten layers");
        for (auto _ : state) {
            if (!scene.Render())
                state.SkipWithError("no frame");
            scene.CopyAndRead(pixels);
            benchmark::DoNotOptimize(pixels.data());
        }
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ThreadTenLayerShotView)->Unit(benchmark::kMillisecond)->UseRealTime();

/// An idle 1080p plane view: request to RenderCompleted, against the engine's own render of the
/// same view (set-up, render, finish) on the GUI thread, measured in turns.
void BM_IdleViewRequestToCompleted(benchmark::State& state)
{
    ThreadScene scene(Context());
    scene.Add(ledra::SolidAsset::Create(L"Plane", ledra::KespColor(1, 0, 0, 1, false), kWidth, kHeight, 1.0),
              zdbench::LayerOffset(0), 0.5f);
    scene.thread->SetProject(scene.project);
    std::atomic<Clock::rep> completedAt{0};
    QObject::connect(
        scene.thread.get(), &GlarnThread::RenderCompleted, scene.thread.get(),
        [&completedAt](const qvtl::QvID&, bool) { completedAt.store(Clock::now().time_since_epoch().count()); },
        Qt::DirectConnection);
    auto view = glarn::GlarnView::Create(kWidth, kHeight, 1, 1000);
    view->Options() = EngineRenderOptions(scene.view.renderOptions);
    scene.gui->SetProject(scene.project);
    scene.Render();
    std::vector<double> requests;
    std::vector<double> engine;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!scene.Render())
            state.SkipWithError("no frame");
        requests.push_back(
            std::chrono::duration<double, std::milli>(Clock::duration(completedAt.load()) - start.time_since_epoch())
                .count());
        const auto own = Clock::now();
        scene.gui->SetComposition(scene.composition, 0, view);
        scene.gui->Render(view);
        glFinish();
        engine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - own).count());
    }
    scene.gui->SetProject(nullptr);
    const double overhead = Median(requests) - Median(engine);
    state.counters["request ms"] = Median(requests);
    state.counters["engine ms"] = Median(engine);
    state.counters["overhead ms"] = overhead;
    Figures()["idle overhead ms"] = overhead;
}
BENCHMARK(BM_IdleViewRequestToCompleted)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);

/// The view of `BenchViewJob` rendered for the frame cache (a manual cache render).
class BenchCacheJob : public BenchViewJob {
public:
    using BenchViewJob::BenchViewJob;
    std::shared_ptr<ConcurrentBackgroundRender> BackgroundRender() const override { return m_background; }

private:
    std::shared_ptr<ConcurrentBackgroundRender> m_background = std::make_shared<ConcurrentBackgroundRender>(1);
};

/// The ten-layer frame shown from the frame cache: from memory (arg 0) or from its frame file
/// on disk, the memory cache emptied before each (arg 1). Compare with BM_ThreadTenLayerShotView,
/// which renders it.
void BM_CachedTenLayerShotView(benchmark::State& state)
{
    const bool fromDisk = state.range(0) == 1;
    QTemporaryDir cacheFolder;
    std::string error;
    auto database = ledra::CacheDBManager::Create(1, cacheFolder.filePath("timeline.db").toStdWString(),
                                                  cacheFolder.filePath("frames").toStdWString(), &error, 1);
    if (!database) {
        state.SkipWithError(error.c_str());
        return;
    }
    ThreadScene scene(Context());
    for (int i = 0; i < kLayers; ++i)
        scene.Add(ledra::ImageAsset::Create(zdbench::TenPictures()[static_cast<std::size_t>(i)].toStdWString()),
                  zdbench::LayerOffset(i), zdbench::LayerOpacity(i));
    scene.thread->WithFrameCache([&database](TimelineFrameCache& cache) { cache.Files().SetDatabase(database); });
    scene.thread->SetProject(scene.project);
    int answer = -1;
    QObject::connect(scene.thread.get(), &GlarnThread::ReadyToManualCache, scene.thread.get(),
                     [&answer](const qvtl::QvID&, TimelineCacheInsertError error) { answer = error; });
    scene.thread->AddJob(std::make_shared<BenchCacheJob>(scene.composition->ID(), scene.view));
    scene.thread->Wait();
    QCoreApplication::processEvents();
    if (answer != 0) {
        state.SkipWithError("the frame was not cached");
        return;
    }
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
    bool cached = false;
    QObject::connect(
        scene.thread.get(), &GlarnThread::RenderCompleted, scene.thread.get(),
        [&cached](const qvtl::QvID&, bool isCached) { cached = isCached; }, Qt::DirectConnection);
    const char* name = fromDisk ? "disk cache ten layers" : "memory cache ten layers";
    {
        zdbench::RateClock clock(state, Figures(), name);
        for (auto _ : state) {
            if (fromDisk) {
                state.PauseTiming();
                scene.thread->WithFrameCache([](TimelineFrameCache& cache) { cache.MemoryCache().Clear(); });
                state.ResumeTiming();
            }
            if (!scene.Render() || !cached)
                state.SkipWithError("not shown from the cache");
            scene.CopyAndRead(pixels);
            benchmark::DoNotOptimize(pixels.data());
        }
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CachedTenLayerShotView)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

/// Runs last: the thread's figures against the bare program of the same run, with the goals.
void BM_ComparedWithGoals(benchmark::State& state)
{
    for (auto _ : state) { }
    const auto& figures = Figures();
    const auto thread = figures.find("thread ten layers");
    const auto bare = figures.find("bare ten quads");
    if (thread != figures.end() && bare != figures.end() && bare->second > 0) {
        const double ratio = thread->second / bare->second;
        state.counters["thread/bare"] = ratio;
        std::fprintf(stderr, "thread/bare: %.2f (%.1f against %.1f per second), goal at least 0.75: %s\n", ratio,
                     thread->second, bare->second, ratio >= 0.75 ? "met" : "NOT met");
    } else {
        std::fprintf(stderr, "thread/bare: not measured in this run (run every benchmark to compare)\n");
    }
    for (const char* cache : {"memory cache ten layers", "disk cache ten layers"}) {
        const auto found = figures.find(cache);
        if (found != figures.end() && thread != figures.end() && found->second > 0)
            std::fprintf(stderr, "%s: %.1f ms a frame against %.1f ms rendering it\n", cache, 1000.0 / found->second,
                         1000.0 / thread->second);
    }
    const auto overhead = figures.find("idle overhead ms");
    if (overhead != figures.end()) {
        state.counters["idle overhead ms"] = overhead->second;
        std::fprintf(stderr, "idle request to RenderCompleted minus the engine's render: %.2f ms, goal at most 2: %s\n",
                     overhead->second, overhead->second <= 2.0 ? "met" : "NOT met");
    }
}
BENCHMARK(BM_ComparedWithGoals)->Iterations(1);

} // namespace
