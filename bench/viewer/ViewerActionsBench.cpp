// The viewer actions' answer to a playhead move, which every viewer runs once per played frame:
// OnMessage with the composite shot's playhead field, every action bound to a real panel widget
// and a composite-shot model - goal: median at most 50 us.
#include "common/FieldChangeMsg.h"
#include "common/ShortcutsController.h"
#include "common/application/KespDocument.h"
#include "common/settings/EditionConstants.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "render/TimelineProxies.h"
#include "viewer/actions/ViewerActions.h"

#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using namespace kesp::ui;

// Fixture that both benchmarks below build anew: the constructor makes the document, a project
// with one shot and one layer, and the model, then creates the actions and binds model and proxy
// to them. A benchmark then moves the playhead on `model` and hands the prepared `message` to
// `actions`. `owner` is a QWidget, so a fixture can be made only while a QApplication exists.
struct Viewer {
    Viewer()
    {
        using namespace kesp::ledra;
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(1000);
        document->SetShortcutsController(common::ShortcutsController::Create(common::kZavoraEdition, true));
        project = Project::Create(settings);
        shot = CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(shot);
        // The null ID stands where the bench scenes pass their plane's ID, so this layer has no
        // asset behind it.
        auto layer = AssetLayer::Create(qvtl::QvID::Null(), L"Layer", 100, 600, true, true);
        layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
        shot->Layers().PushBack(layer);
        document->SetProject(project);
        model = composition::CompositionModel::Create(document, shot);
        model->Reset();
        actions = viewer::ViewerActions::Create(document, &owner, qvtl::QvID::Generate());
        actions->SetModel(model);
        proxy = viewer::MakeCompositionProxy(model, 0, nullptr);
        actions->SetTimelineProxy(proxy);
        // Filled once and sent unchanged on each pass; only the model's playhead differs between
        // sends.
        message.type = 1404;
        message.id = shot->ID();
        message.field = 2609;
    }
    // Members go in reverse order of declaration, which would release `proxy` before `actions`.
    // Resetting here drops the actions first, while the proxy, model and owner widget still exist.
    ~Viewer() { actions.reset(); }

    std::shared_ptr<common::KespDocument> document = std::make_shared<common::KespDocument>();
    std::shared_ptr<kesp::ledra::Project> project;
    std::shared_ptr<kesp::ledra::CompositionAsset> shot;
    std::shared_ptr<composition::CompositionModel> model;
    QWidget owner;
    std::shared_ptr<viewer::ViewerActions> actions;
    std::shared_ptr<viewer::TimelineProxy> proxy;
    common::FieldChangeMsg message;
};

void BM_PlayheadMessage(benchmark::State& state)
{
    Viewer viewer;
    int frame = 0;
    for (auto _ : state) {
        // Frames run 1, 2, ... 999, 0, 1, inside the shot's 1000 frames. The move is within the
        // timed loop, so this figure covers SetPlayheadFrame as well as OnMessage.
        viewer.model->SetPlayheadFrame(frame = (frame + 1) % 1000, false);
        viewer.actions->OnMessage(viewer.message);
    }
}
BENCHMARK(BM_PlayheadMessage)->Unit(benchmark::kMicrosecond);

void BM_PlayheadMessageGoal(benchmark::State& state)
{
    for (auto _ : state) {
        Viewer viewer;
        std::vector<double> samples;
        // An odd number of samples has one exact middle: 1001 / 2 = 500, with 500 samples on
        // either side. The last pass wraps to frame 0.
        for (int i = 0; i < 1001; ++i) {
            viewer.model->SetPlayheadFrame(i % 1000, false);
            // The clock starts after the playhead has moved, so a sample holds OnMessage alone.
            const auto start = std::chrono::steady_clock::now();
            viewer.actions->OnMessage(viewer.message);
            samples.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
        // Only the middle element has to be in its sorted place, so a full sort isn't needed.
        std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
        const double median = samples[samples.size() / 2];
        state.counters["median_us"] = median;
        std::printf("OnMessage of a playhead field with every action bound: median %.2f us (goal <= 50 us): %s\n",
                    median, median <= 50.0 ? "met" : "NOT met");
    }
}
// One iteration takes all 1001 samples itself. The library's own time also includes building the
// fixture, so `median_us` is the figure to read.
BENCHMARK(BM_PlayheadMessageGoal)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
