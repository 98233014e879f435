// Cost of one effect drag move over the viewer: the validator's test (the object under the
// cursor picked, the target layer found, every control's hover set and the view marked for a
// repaint) against picking the same points alone - goal: at most 1.3 times. Shots of 10, 100
// and 1,000 layers in a real panel; the growth from one size to the next is printed.
#include "GrowthTable.h"
#include "ViewerBench.h"

#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "composition/dragdrop/DropManager.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "render/TimelineProxies.h"
#include "viewer/OpenGLView.h"
#include "viewer/ViewerPanelWidget.h"
#include "viewer/drop/ViewDropHandler.h"
#include "viewer/drop/ViewerDropValidator.h"
#include "viewer/selection/CanvasSelection.h"
#include "viewer/view/View.h"

#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <vector>

using namespace kesp::ui::viewer;

namespace {

using Point3 = qvtl::matl::QvPoint<3, float>;

// Result of one layer count: the median time of a pass over all 16 points, once through the
// validator and once by picking alone. BM_ViewerEffectDragMove stores one entry per size in
// `g_drops`, and BM_ViewerDropGoals, registered after it, turns the entries into the printed
// table.
struct DropTiming {
    double canDropMs = 0.0;
    double pickMs = 0.0;
};
// Keyed by layer count; the map's ascending order gives the growth table its rows from small to
// large.
std::map<int, DropTiming> g_drops;

void BM_ViewerEffectDragMove(benchmark::State& state)
{
    using namespace kesp::ledra;
    const int layerCount = static_cast<int>(state.range(0));
    const BenchShot base = MakeBenchShot(200, 100);
    for (int i = 0; i < layerCount; ++i) {
        auto layer = AssetLayer::Create(base.plane->ID(), L"Layer", 0, 100, true, true);
        layer->SetParentComposition(base.shot->ID(), std::static_pointer_cast<LayerContainer>(base.shot));
        // Nine columns 150 apart, from -600 to 600: layer 0 lies at -600, layer 4 at 0, and layer
        // 9 is back at -600. Planes are 200 wide, so neighbours overlap by 50, and more layers
        // mean deeper stacks: with 1000 there are 111 or 112 in each column.
        layer->Properties()->SetStaticValue("position", Point3{float((i % 9) - 4) * 150.0f, 0, 0});
        base.shot->Layers().PushBack(layer);
    }
    base.document->SetProject(base.project);
    auto model = kesp::ui::composition::CompositionModel::Create(base.document, base.shot);
    model->SetDispatchMode(kesp::ui::common::CommonModel::DispatchBroadcast);
    model->Reset();
    {
        // The inner scope destroys the panel before the model and document it shows.
        ViewerPanelWidget panel(nullptr, nullptr);
        const auto record =
            View::CreateCompositionView(model, 0, kesp::ledra::PanelRenderState::ViewType_NoCamera, 0, &panel);
        panel.SetViews({record});
        panel.SetModel(model);
        panel.resize(970, 550);
        panel.show();
        if (!QTest::qWaitForWindowExposed(&panel)) {
            // Leaving here stores nothing in `g_drops`, so the goal table has no row for this
            // size.
            state.SkipWithError("the panel was not shown");
            return;
        }
        OpenGLView* view = panel.Views().front();
        const auto proxy = view->Proxy();
        // Showing and resizing finish through the event loop, so events are processed until the
        // proxy reports the panel's width of 970. The wait ends after 200 x 50 ms, about 10
        // seconds, at the latest.
        for (int wait = 0; wait < 200 && (view->IsResizePending() || proxy->WidgetWidth() != 970); ++wait)
            QTest::qWait(50);
        ViewerDropValidator& validator = record->DropHandler()->Validator();
        kesp::ui::common::DropManager::DropData data;
        data.formats =
            QStringList(kesp::ui::common::DropManager::Format(QStringLiteral("effects-resource-visualeffect")));
        std::vector<QPoint> points;
        // Sixteen points along the middle row of the 550 high panel, x from 200 to 200 + 15 * 36 =
        // 740. They are kept in global coordinates because that is what the drop data carries.
        for (int i = 0; i < 16; ++i)
            points.push_back(view->mapToGlobal(QPoint(200 + i * 36, 275)));
        const double ratio = proxy->DevicePixelRatio();
        const auto canDrop = [&] {
            for (const QPoint& point : points) {
                // The same drop data serves each move; only the position changes.
                data.globalPos = point;
                benchmark::DoNotOptimize(validator.CanDrop(data));
            }
        };
        const auto pick = [&] {
            for (const QPoint& point : points) {
                const QPoint p = view->mapFromGlobal(point);
                // The view's logical coordinates are scaled to device pixels before picking: at a
                // ratio of 2, (200, 275) becomes (400, 550).
                benchmark::DoNotOptimize(ObjectIdAtPoint(proxy, int(p.x() * ratio), int(p.y() * ratio)));
            }
        };
        // Interleaved, the order swapped every round, so that a busy machine weighs on both alike.
        std::vector<double> canDropRuns;
        std::vector<double> pickRuns;
        // The run vectors live outside this loop, so 3 iterations of 10 rounds leave 30 timings
        // for each side.
        for (auto _ : state) {
            for (int round = 0; round < 10; ++round) {
                if (round % 2 == 0) {
                    canDropRuns.push_back(zdbench::MedianMs(1, canDrop));
                    pickRuns.push_back(zdbench::MedianMs(1, pick));
                } else {
                    pickRuns.push_back(zdbench::MedianMs(1, pick));
                    canDropRuns.push_back(zdbench::MedianMs(1, canDrop));
                }
            }
        }
        // Takes its values by copy because it sorts them. With 30 values it returns index 15, the
        // upper of the two middle ones; an empty list gives 0.
        const auto median = [](std::vector<double> values) {
            std::sort(values.begin(), values.end());
            return values.empty() ? 0.0 : values[values.size() / 2];
        };
        DropTiming timing;
        timing.canDropMs = median(canDropRuns);
        timing.pickMs = median(pickRuns);
        g_drops[layerCount] = timing;
        state.counters["candrop_ms"] = timing.canDropMs;
        state.counters["pick_ms"] = timing.pickMs;
    }
}
BENCHMARK(BM_ViewerEffectDragMove)->Arg(10)->Arg(100)->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ViewerDropGoals(benchmark::State& state)
{
    // Nothing is timed here, but the library expects a benchmark to run its state loop to the end.
    for (auto _ : state) { }
    std::vector<zdbench::GrowthRow> rows;
    // Sizes that were filtered out or skipped have no entry and so no row.
    for (const auto& [layers, timing] : g_drops)
        rows.push_back({layers, timing.canDropMs, timing.pickMs});
    zdbench::PrintGrowth("effect drag move over the viewer, 16 points (CanDrop vs ObjectIdAtPoint), by layers", rows,
                         1.3);
}
BENCHMARK(BM_ViewerDropGoals)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
