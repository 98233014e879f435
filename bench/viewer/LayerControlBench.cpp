// Layer control costs on a 1,000-layer shot in a composition viewer:
//   a selection change (every layer control rebuilds its children) against the manager's first
//   build of the same controls - goal: at most 1.5 times, medians in milliseconds, with the cost
//   per control;
//   the selected-owner queries of one layer against a bare walk of the same selection through
//   the row index - goal: at most 2 times.
#include "ViewerBench.h"

#include "common/CommonModel.h"
#include "common/application/KespDocument.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "engines/glarn/view/GlarnCanvas.h"
#include "engines/glarn/view/GlarnView.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/project/Project.h"
#include "render/TimelineProxies.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/ControlFactory.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/PropertyModifier.h"
#include "viewer/controls/SelectedParts.h"
#include "viewer/selection/CanvasSelection.h"
#include "viewer/selection/SelectionOwnersPass.h"
#include "viewer/tools/ToolMode.h"

#include "bench/support/GrowthTable.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace kesp::ui::viewer;

namespace {

constexpr int kLayers = 1000;

struct LayerScene {
    explicit LayerScene(int layerCount = kLayers)
    {
        using namespace kesp::ledra;
        const BenchShot base = MakeBenchShot(64, 64);
        document = base.document;
        project = base.project;
        shot = base.shot;
        for (int i = 0; i < layerCount; ++i) {
            auto layer = AssetLayer::Create(base.plane->ID(), L"Layer", 0, 100, true, true);
            layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
            layer->Masks().PushBack(Mask::Create(layer->ID(), L"Mask"));
            layer->Dazezov().PushBack(
                EffectInstance::Create(qvtl::QvID::Generate(), EffectInstance::VisualEffect, 1, L"Effect"));
            shot->Layers().PushBack(layer);
            layers.push_back(layer);
        }
        document->SetProject(project);
        model = kesp::ui::composition::CompositionModel::Create(document, shot);
        model->SetDispatchMode(kesp::ui::common::CommonModel::DispatchBroadcast);
        model->Reset();
        proxy = MakeCompositionProxy(model, 0, nullptr);
        proxy->SetWidgetSize(960, 540);
        proxy->RecreateView(960, 540, 1);
        proxy->View()->Canvas()->Update(1920, 1080, 1);
        manager = std::make_shared<ControlManager>(proxy);
        manager->SetControlTypes(SelectionControlTypes(1));
    }
    ~LayerScene()
    {
        manager.reset();
        proxy.reset();
    }
    void Select(int first, int count)
    {
        for (int i = 0; i < count; ++i)
            AddToSelection(proxy, 1500, layers[first + i]->ID(), i > 0);
    }
    std::shared_ptr<kesp::ui::common::KespDocument> document;
    std::shared_ptr<kesp::ledra::Project> project;
    std::shared_ptr<kesp::ledra::CompositionAsset> shot;
    std::vector<std::shared_ptr<kesp::ledra::AssetLayer>> layers;
    std::shared_ptr<kesp::ui::composition::CompositionModel> model;
    std::shared_ptr<TimelineProxy> proxy;
    std::shared_ptr<ControlManager> manager;
};

double MedianMilliseconds(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

void BM_LayerControlGoals(benchmark::State& state)
{
    for (auto _ : state) {
        LayerScene scene;
        // Half the layers selected, so that a change rebuilds selected and unselected ones.
        scene.Select(0, kLayers / 2);
        // The first build of a manager that holds no controls yet, three times afresh.
        const double build = MedianMilliseconds(3, [&] {
            scene.manager = std::make_shared<ControlManager>(scene.proxy);
            scene.manager->SetControlTypes(SelectionControlTypes(1));
            scene.manager->RebuildAll();
        });
        int flip = 0;
        const double change = MedianMilliseconds(5, [&] {
            flip = 1 - flip;
            scene.Select(flip * (kLayers / 2), kLayers / 2);
        });
        // The queries of one layer whose mask and effect rows are selected among 1,000 others.
        AddToSelection(scene.proxy, 1600, scene.layers[0]->Masks()[0]->ID(), false);
        for (int i = 0; i < kLayers; ++i)
            AddToSelection(scene.proxy, 1900, scene.layers[i]->Dazezov()[0]->ID(), true);
        const auto id = scene.layers[0]->ID();
        const double queries = MedianMilliseconds(21, [&] {
            benchmark::DoNotOptimize(SelectedMasksOfLayer(id, scene.proxy));
            benchmark::DoNotOptimize(SelectedDazezovOfLayer(id, scene.proxy));
        });
        const double bare = MedianMilliseconds(21, [&] {
            // The same walks by hand: each selected row, its owner of the kind and that
            // owner's top-level row, for the mask kind and the four effect kinds.
            int found = 0;
            for (int kind : {1600, 1900, 1902, 1904, 1905}) {
                const auto& selection = scene.model->Selection();
                for (auto it = selection.cbegin(); it != selection.cend(); ++it)
                    for (const auto& row : it.value()) {
                        const auto owner = scene.proxy->ObjectIdOfType(row, kind);
                        if (owner.IsNull())
                            continue;
                        const auto item = scene.model->TreeItemForID(owner);
                        const auto top = item ? kesp::ui::common::TreeItem::TopLevelItem(item) : nullptr;
                        found += top && top->ID() == id;
                    }
            }
            benchmark::DoNotOptimize(found);
        });
        const auto controls = static_cast<double>(scene.manager->SortedControls(0).size());
        state.counters["build_ms"] = build;
        state.counters["change_ms"] = change;
        state.counters["per_control_us"] = change * 1000.0 / controls;
        state.counters["queries_ms"] = queries;
        state.counters["bare_ms"] = bare;
        std::printf("Selection change on %d layers: median %.2f ms against a first build of %.2f ms, ratio %.2f "
                    "(goal <= 1.5): %s; %.0f controls, %.2f us each\n",
                    kLayers, change, build, change / build, change <= 1.5 * build ? "met" : "NOT met", controls,
                    change * 1000.0 / controls);
        std::printf("Queries of one layer: median %.3f ms against a bare walk of %.3f ms, ratio %.2f (goal <= 2): "
                    "%s\n",
                    queries, bare, queries / bare, queries <= 2.0 * bare ? "met" : "NOT met");
    }
}
BENCHMARK(BM_LayerControlGoals)->Iterations(1)->Unit(benchmark::kMillisecond);

// The manager's first build of the layer controls of a selection of 10, 100 and 1,000 layers
// against building and registering the same controls with no look-up for a duplicate, medians
// of three fresh managers. Goal: at most three times at every size.
void BM_FirstBuildGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<zdbench::GrowthRow> rows;
        for (int layers : {10, 100, 1000}) {
            LayerScene scene(layers);
            scene.Select(0, layers);
            zdbench::GrowthRow row;
            row.size = layers;
            row.measured = zdbench::MedianMs(3, [&] {
                scene.manager = std::make_shared<ControlManager>(scene.proxy);
                scene.manager->SetControlTypes(SelectionControlTypes(1));
                scene.manager->RebuildAll();
            });
            const auto types = SelectionControlTypes(1);
            row.bare = zdbench::MedianMs(3, [&] {
                scene.manager = std::make_shared<ControlManager>(scene.proxy);
                scene.manager->SetControlTypes(types);
                // Like the manager's build, the selection is read once for every new control.
                const SelectionOwnersPass selectionPass;
                for (const auto& layer : scene.layers) {
                    const auto object = std::make_shared<TimelineObject>(
                        TimelineObject::Object(std::static_pointer_cast<kesp::ledra::AbstractLayer>(layer)));
                    if (!CreateObjectAnimation(object, scene.proxy))
                        continue;
                    scene.manager->Register(ControlFactory::Create(types.at(1500), object, scene.manager));
                }
            });
            rows.push_back(row);
        }
        zdbench::PrintGrowth("First build of the layer controls against the same controls with no duplicate look-up",
                             rows, 3.0);
    }
}
BENCHMARK(BM_FirstBuildGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

// Building the layer controls again in a manager that holds them already (as a tool change
// does), against the first build in a fresh manager, for selections of 10, 100 and 1,000
// layers, medians of three. Goal: at most three times at every size.
void BM_RebuildGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<zdbench::GrowthRow> rows;
        for (int layers : {10, 100, 1000}) {
            LayerScene scene(layers);
            scene.Select(0, layers);
            zdbench::GrowthRow row;
            row.size = layers;
            row.bare = zdbench::MedianMs(3, [&] {
                scene.manager = std::make_shared<ControlManager>(scene.proxy);
                scene.manager->SetControlTypes(SelectionControlTypes(1));
                scene.manager->RebuildAll();
            });
            row.measured = zdbench::MedianMs(3, [&] { scene.manager->RebuildAll(); });
            rows.push_back(row);
        }
        zdbench::PrintGrowth("Building the layer controls again against their first build", rows, 3.0);
    }
}
BENCHMARK(BM_RebuildGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
