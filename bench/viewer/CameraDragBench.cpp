// Cost of one drag step of the Active Camera view: a pan step of the camera controller, which
// reads the active camera layer and writes its position and target as two merged property
// commands, against pushing the same two commands directly - goal: at most 1.5 times. Shots of
// 10, 100 and 1,000 layers; the growth from one size to the next is printed.
#include "ViewerBench.h"

#include "commands/MergePropertyCmd.h"
#include "common/CommandProcessor.h"
#include "common/CommonModel.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "render/TimelineProxies.h"
#include "viewer/camera/ActiveCameraController.h"

#include "bench/support/GrowthTable.h"

#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

using namespace kesp::ui::viewer;

namespace {

using zdbench::ElapsedMs;
using zdbench::Median;

using Point3 = qvtl::matl::QvPoint<3, float>;

// Medians for one layer count, in microseconds: one controller pan step against the same two
// property writes pushed by hand.
struct Timing {
    double stepUs = 0.0;
    double directUs = 0.0;
};
// Keyed by layer count and filled by the pan benchmark. The map's ascending order lets the summary
// compare each size with the next smaller one.
std::map<int, Timing> g_timings;

// Builds a shot with the given number of layers plus one camera, then alternates a controller step
// and a direct push in each iteration, so both sides meet the same machine load. The library's own
// time covers the two together; the separate figures are in the counters.
void BM_ActiveCameraPanStep(benchmark::State& state)
{
    using namespace kesp::ledra;
    const int layerCount = static_cast<int>(state.range(0));
    const BenchShot base = MakeBenchShot(200, 100);
    // Every layer uses the same plane asset, so only the layer count changes between sizes.
    for (int i = 0; i < layerCount; ++i) {
        auto layer = AssetLayer::Create(base.plane->ID(), L"Layer", 0, 100, true, true);
        layer->SetParentComposition(base.shot->ID(), std::static_pointer_cast<LayerContainer>(base.shot));
        base.shot->Layers().PushBack(layer);
    }
    auto camera = CameraLayer::Create(L"Camera", 0, 100);
    camera->SetParentComposition(base.shot->ID(), std::static_pointer_cast<LayerContainer>(base.shot));
    base.shot->Layers().PushBack(camera);
    camera->SetAutoOrientation(AutoOrient_TowardsTargetPosition);
    camera->Properties()->SetStaticValue("position", Point3{0, 0, 5000});
    base.document->SetProject(base.project);
    auto model = kesp::ui::composition::CompositionModel::Create(base.document, base.shot);
    model->Reset();
    auto proxy = MakeCompositionProxy(model, 0, nullptr);
    proxy->SetWidgetSize(800, 600);
    proxy->ActiveViewState().viewType = 1;
    ActiveCameraController controller(proxy);
    auto* stack = base.document->CommandProcessor().UndoStack();
    // Looked up once before the loop, so the direct side pays only for its commands.
    const boost::any object = model->Object(camera->ID(), 1502);

    std::vector<double> steps;
    std::vector<double> direct;
    float x = 0.0f;
    // The last argument is 0 here, 1 for each step and 2 after the loop, so one drag spans all
    // iterations and its two ends stay untimed.
    controller.Navigate(2, 0, 0, 0);
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        controller.Navigate(2, 1, 0, 1);
        auto t1 = std::chrono::steady_clock::now();
        // Position and target take the same x, so the viewing direction holds while the values
        // change at each push: the third iteration writes (-3, 0, 5000) and (-3, 0, 0).
        x -= 1.0f;
        kesp::ui::common::CommonModel::Push(model,
                                            new kesp::ui::common::MergePropertyCmd(model, 1502, object, "position",
                                                                                   QStringLiteral("Position"), 0,
                                                                                   Point3{x, 0, 5000}));
        kesp::ui::common::CommonModel::Push(model,
                                            new kesp::ui::common::MergePropertyCmd(model, 1502, object, "target",
                                                                                   QStringLiteral("Target"), 0,
                                                                                   Point3{x, 0, 0}));
        auto t2 = std::chrono::steady_clock::now();
        steps.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        direct.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
    controller.Navigate(2, 0, 0, 2);
    // Clearing deletes the commands without undoing them; the moved camera does not matter, as the
    // next size builds its own shot.
    stack->clear();
    Timing& timing = g_timings[layerCount];
    timing.stepUs = Median(steps);
    timing.directUs = Median(direct);
    state.counters["step_us"] = timing.stepUs;
    state.counters["direct_us"] = timing.directUs;
    // 30 us against 20 us gives 1.5, just at the goal; 0 means there was no direct time to divide
    // by.
    state.counters["ratio"] = timing.directUs > 0 ? timing.stepUs / timing.directUs : 0;
}
// The fixed iteration count gives 200 samples a side and spares the trial runs that would repeat
// the setup.
BENCHMARK(BM_ActiveCameraPanStep)->Arg(10)->Arg(100)->Arg(1000)->Iterations(200)->Unit(benchmark::kMicrosecond);

void BM_CameraDragGoals(benchmark::State& state)
{
    // The library expects the state loop to run to its end, even when there is nothing to time.
    for (auto _ : state) { }
    double previous = 0.0;
    for (const auto& [layers, timing] : g_timings) {
        std::printf("active camera pan step, %d layers: %.1f us vs two merged commands %.1f us: ratio %.2f "
                    "(goal <= 1.5)",
                    layers, timing.stepUs, timing.directUs, timing.directUs > 0 ? timing.stepUs / timing.directUs : 0);
        // Zero marks the first size, which has nothing to compare with; 20 us followed by 30 us
        // prints x1.50.
        if (previous > 0.0)
            std::printf(", growth x%.2f for 10 times the layers", timing.stepUs / previous);
        std::printf("\n");
        previous = timing.stepUs;
    }
}
// Registered after the pan benchmark because benchmarks run in registration order and this one
// needs the map filled; run alone, it prints nothing.
BENCHMARK(BM_CameraDragGoals)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
