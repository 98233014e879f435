// The composite-shot viewer panel, bound to its shot:
//   five seconds of playback of a 960 x 540 shot of three layers - goal: at least 90 % of the
//   frames the render thread completes for the active view reach the screen (a paint of the view)
//   before the next one completes, counted in the same run;
//   1,000 property changes through a bound four-view panel - goal: one render request and at most
//   30 us per message.
#include "ViewerBench.h"

#include "common/PropertyChangeMsg.h"
#include "common/application/KespDocument.h"
#include "common/graphics/KespRenderContext.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/project/ProjectMetadata.h"
#include "engines/tovel/Tovel.h"
#include "engines/tovel/TovelPlayback.h"
#include "engines/zelk/PluginManager.h"
#include "render/GlarnThread.h"
#include "render/RenderManager.h"
#include "render/TimelineProxy.h"
#include "timeline/PlaybackEngine.h"
#include "viewer/CompositionViewerPanelWidget.h"
#include "viewer/OpenGLView.h"
#include "viewer/ViewResponder.h"
#include "viewer/playback/PlaybackWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace kesp::ui::viewer;

namespace {

// These carry the results from the two measuring benchmarks to BM_PanelGoals, which prints them.
// The negative starting values show that a benchmark did not run: filtered down to BM_PanelGoals
// alone, the output reads -100.0 % and -1 render requests.
double g_reachedShare = -1.0;
int g_completed = 0;
int g_paints = 0;
double g_messageUs = 0.0;
int g_renders = -1;

/// A shot of `width` x `height` with three plane layers, bound to a shown composition panel with
/// the real render manager, as the viewer activated last of the current timeline.
struct PanelScene {
    // Builds from the data outwards: shot and layers, then the document's services, the model, the
    // render manager and finally the panel, so that the panel is bound only when everything it
    // draws from is in place.
    PanelScene(int width, int height, int layout)
    {
        using namespace kesp::ledra;
        const BenchShot base = MakeBenchShot(width / 3, height / 3);
        document = base.document;
        project = base.project;
        shot = base.shot;
        // Settings() is copied here, so the new size reaches the shot only through SetSettings.
        auto settings = shot->Settings();
        settings.SetWidth(width);
        settings.SetHeight(height);
        shot->SetSettings(settings);
        for (int i = 0; i < 3; ++i) {
            // All three layers show the same plane asset. Each gets its parent composition before
            // it joins the shot's layer list.
            auto layer = AssetLayer::Create(base.plane->ID(), L"Layer", 0, 100, true, true);
            layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
            shot->Layers().PushBack(layer);
            layers.push_back(layer);
        }
        // The layout is stored in the shot's panel state before the panel exists;
        // BM_FourViewPropertyBurst1000 passes 4 and checks that four views result.
        shot->PanelState().SetLayout(layout);
        document->SetProject(project);
        // Playback follows the library's clock: the null output's runs in real time.
        auto library = kesp::tovel::Tovel::Create();
        library->SetAudioOutput(std::make_shared<kesp::tovel::NullAudioOutput>());
        document->SetTovel(library);
        auto& metadata = project->Metadata();
        metadata.SetIntegerValue(project->ID(), 11000, 1404);
        metadata.SetQvIDValue(project->ID(), 11001, shot->ID());
        metadata.SetIntegerValue(project->ID(), 4708, 32);
        model = kesp::ui::composition::CompositionModel::Create(document, shot);
        model->SetDispatchMode(kesp::ui::common::CommonModel::DispatchBroadcast);
        model->Reset();
        plugins = kesp::zelk::PluginManager::Create();
        document->SetPluginManager(plugins);
        // The render manager receives the plugins, signals and project before the document is
        // given it, so whoever reaches it through the document finds it fully set up.
        renderManager = std::make_shared<RenderManager>(BenchRenderContext(), nullptr, false, false);
        renderManager->Thread()->SetOfflineMediaImage(QImage());
        renderManager->SetPluginManager(plugins);
        renderManager->SetSignals(document->Signals());
        renderManager->SetProject(project);
        document->SetRenderManager(renderManager);
        panel = std::make_unique<CompositionViewerPanelWidget>(nullptr, nullptr);
        // Leaves 60 pixels beyond the shot's size each way, 1020 x 600 for a 960 x 540 shot.
        panel->resize(width + 60, height + 60);
        panel->SetModel(model);
        panel->show();
        // Runs the event loop until the window is exposed or the wait times out. On a timeout
        // `shown` stays false and the benchmarks skip, as a window that is never exposed would
        // give no paints to count.
        shown = QTest::qWaitForWindowExposed(panel.get());
        panel->SetCurrent(true);
        panel->Refresh();
    }

    // Shuts down in the direction opposite to the data flow: playback stops asking for frames, the
    // panel goes, and then the render thread is waited for. The engine may be null, hence the
    // check.
    ~PanelScene()
    {
        if (panel && panel->Playback()->Engine())
            panel->Playback()->Engine()->Stop();
        panel.reset();
        if (renderManager && renderManager->Thread())
            renderManager->Thread()->Wait();
        // The members are released after this body ends, so the context the render manager was
        // built with is made current for that.
        BenchRenderContext()->MakeCurrent();
    }

    bool shown = false;
    // Members are destroyed from the bottom up, so the scene lets go of the render manager before
    // the plugins, the model and the shot it works with.
    std::shared_ptr<kesp::ui::common::KespDocument> document;
    std::shared_ptr<kesp::ledra::Project> project;
    std::shared_ptr<kesp::ledra::CompositionAsset> shot;
    std::vector<std::shared_ptr<kesp::ledra::AssetLayer>> layers;
    std::shared_ptr<kesp::ui::composition::CompositionModel> model;
    std::shared_ptr<kesp::zelk::PluginManager> plugins;
    std::shared_ptr<RenderManager> renderManager;
    std::unique_ptr<CompositionViewerPanelWidget> panel;
};

// Finds the view state at the active position of the current layout. Its ID is what
// RenderCompleted is compared with, so that only frames of the active view are counted.
qvtl::QvID ViewIdOf(TimelineProxy& proxy)
{
    auto& state = proxy.PanelState();
    return state.ViewStateForPosition(state.Layout(), proxy.ActivePosition());
}

// Records the view's paint count each time a frame of the active view completes. A higher count at
// the next completion means that a paint took place in between, which is how a frame is judged to
// have reached the screen.
void BM_PanelPlayback5s(benchmark::State& state)
{
    PanelScene scene(960, 540, 0);
    if (!scene.shown || scene.panel->Views().empty()) {
        state.SkipWithError("the panel did not show");
        return;
    }
    OpenGLView* view = scene.panel->Views().front();
    const auto proxy = view->Proxy();
    const qvtl::QvID viewId = ViewIdOf(*proxy);
    for (auto _ : state) {
        // Paints seen when each frame of the active view completed.
        std::vector<int> paintsAtCompletion;
        auto connection = QObject::connect(scene.renderManager.get(), &RenderManager::RenderCompleted,
                                           [&](const qvtl::QvID& id, bool) {
                                               if (id == viewId)
                                                   paintsAtCompletion.push_back(view->FrameCount());
                                           });
        // FrameCount() is a running total, so the paints made while the panel was being shown are
        // subtracted later.
        const int paintsBefore = view->FrameCount();
        scene.panel->Playback()->Play(0, 1);
        QElapsedTimer clock;
        clock.start();
        // Paints and queued signals are delivered only while events are processed. Each call
        // handles events for at most about 5 ms, so the clock is checked often and playback ends
        // close to five seconds.
        while (clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        scene.panel->Playback()->Engine()->Stop();
        // The slot refers to `paintsAtCompletion`, a local of this iteration, so it must be
        // disconnected before that vector goes away.
        QObject::disconnect(connection);
        int reached = 0;
        // Paint counts of 10, 11, 11, 13 give two rises over three intervals, a share of 0.67. The
        // last frame has no successor to compare with and is left out. Writing i + 1 < size()
        // keeps the loop from running on an empty vector, where size() - 1 would wrap around.
        for (std::size_t i = 0; i + 1 < paintsAtCompletion.size(); ++i) {
            if (paintsAtCompletion[i + 1] > paintsAtCompletion[i])
                ++reached;
        }
        // The cast comes before the subtraction, so no completed frames gives -1, and the share
        // below becomes 0 instead of a division by zero or by a negative count.
        const int counted = int(paintsAtCompletion.size()) - 1;
        g_completed = int(paintsAtCompletion.size());
        g_paints = view->FrameCount() - paintsBefore;
        g_reachedShare = counted > 0 ? double(reached) / counted : 0.0;
    }
    state.counters["completed"] = g_completed;
    state.counters["paints"] = g_paints;
    state.counters["reached_share"] = g_reachedShare;
}
BENCHMARK(BM_PanelPlayback5s)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FourViewPropertyBurst1000(benchmark::State& state)
{
    PanelScene scene(960, 540, 4);
    if (!scene.shown || scene.panel->Views().size() != 4) {
        state.SkipWithError("the four views did not show");
        return;
    }
    // One message is built up front and sent every time, so the timed loop holds only the
    // notification and what it sets off.
    kesp::ui::common::PropertyChangeMsg message;
    message.type = 1500;
    message.id = scene.layers[0]->ID();
    message.object = std::static_pointer_cast<kesp::ledra::AbstractLayer>(scene.layers[0]);
    message.property = "position";
    std::vector<double> perMessage;
    for (auto _ : state) {
        // Delivers what is still pending from the setup or the previous iteration, so that those
        // requests are not counted by the spy created next.
        QCoreApplication::processEvents();
        QSignalSpy renders(scene.panel->Responder().get(), &ViewResponder::RequestRender);
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 1000; ++i)
            scene.model->Notify(message);
        const auto t1 = std::chrono::steady_clock::now();
        // Gives a render request that was put off to the event loop the chance to arrive before
        // the spy is read. It runs after t1, so it adds nothing to the time per message.
        QCoreApplication::processEvents();
        // The burst is divided by its 1,000 messages: 25,000 us for the burst is 25 us each.
        perMessage.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() / 1000.0);
        // Overwritten on each iteration, so the printed count is that of the last burst, while the
        // time is the median over all ten.
        g_renders = renders.count();
    }
    std::sort(perMessage.begin(), perMessage.end());
    g_messageUs = perMessage.empty() ? 0.0 : perMessage[perMessage.size() / 2];
    state.counters["per_message_us"] = g_messageUs;
    state.counters["renders"] = g_renders;
}
BENCHMARK(BM_FourViewPropertyBurst1000)->Iterations(10)->Unit(benchmark::kMillisecond);

// Measures nothing itself. It is registered last because benchmarks run in the order of
// registration by default, and the two above must have filled the globals first.
void BM_PanelGoals(benchmark::State& state)
{
    // The library expects the state to be iterated even when there is nothing to time.
    for (auto _ : state) { }
    std::printf("playback 5 s: %d frames completed for the active view, %d paints, %.1f %% reached the screen "
                "before the next completed (goal >= 90 %%)\n",
                g_completed, g_paints, g_reachedShare * 100.0);
    std::printf("four-view panel, 1,000 property changes: %.2f us per message, %d render request(s) (goal <= 30, "
                "1)\n",
                g_messageUs, g_renders);
}
BENCHMARK(BM_PanelGoals)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
