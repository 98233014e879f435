// Transform gizmo costs over the real controls a selection builds (layer control, position quad,
// transform container, rotation-handle and arrow containers, handles and arrows):
//   ControlAt missing all of about 1,000 registered gizmo controls of 125 selected layers - goal:
//   median at most 1 ms, with nothing cached;
//   one drag step of an arrow from the mouse record through the selection tool to 20 moved
//   layers - goal: median at most 1 ms - with its ratio to ApplyDelta of the same 20 layers.
#include "ViewerBench.h"

#include "common/CommonModel.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/glarn/view/GlarnCanvas.h"
#include "engines/glarn/view/GlarnView.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/properties/PropertyValue.h"
#include "render/TimelineProxies.h"
#include "viewer/controls/ArrowControl.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/MouseState.h"
#include "viewer/controls/PropertyModifier.h"
#include "viewer/selection/CanvasSelection.h"
#include "viewer/tools/SelectionToolMode.h"
#include "viewer/tools/ToolModeFactory.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include "bench/support/GrowthTable.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace kesp::ui::viewer;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

// Layers in the standard scene. By the 1,625 controls noted for it at the end, each selected layer
// brings 13.
constexpr int kLayers = 125;
// Layers selected for the drag; the other 105 stay in the scene unselected.
constexpr int kDragged = 20;

// A composition with the real selection tool on it, so the controls are those the tool builds and
// not stand-alone ones. The destructor ends the drag that PressArrow may have begun.
struct GizmoScene {
    // selected must not exceed layerCount, because the selection loop indexes the layers up to it.
    explicit GizmoScene(int selected, int layerCount = kLayers)
    {
        using namespace kesp::ledra;
        const BenchShot base = MakeBenchShot(64, 64);
        document = base.document;
        project = base.project;
        shot = base.shot;
        const auto& plane = base.plane;
        // Ten columns: layer 124, in column 4 and row 12, lies at (-660, 390). More layers add
        // rows downwards, to y = 6480 for 1,000 of them, but x never goes above -360, so the probe
        // point stays free at each size.
        for (int i = 0; i < layerCount; ++i) {
            auto layer = AssetLayer::Create(plane->ID(), L"Layer", 0, 100, true, true);
            layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
            // Spread over the left half of the canvas; the probe point is in the right half.
            layer->Properties()->SetStaticValue(
                "position", PropertyValue(Point3{-900.0f + (i % 10) * 60.0f, -450.0f + (i / 10) * 70.0f, 0.0f}));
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
        // Fits the canvas to the view: 1920 * 0.5 = 960 pixels wide.
        proxy->ActiveViewState().zoom = 0.5;
        tool = CreateToolMode(proxy, nullptr, ToolModeSelection);
        // The manager is told which control types to build before it is asked to rebuild.
        tool->Manager()->SetControlTypes(tool->DefaultControlTypes());
        tool->Manager()->RebuildAll();
        const int kind = 1500;
        // The last argument is false for the first layer only, which starts the selection; the
        // later ones join it.
        for (int i = 0; i < selected; ++i)
            AddToSelection(proxy, kind, layers[i]->ID(), i > 0);
        // The selection was made after RebuildAll, so the tool is refreshed to take it in. The
        // list is then requested once, which keeps the first request out of the timings.
        tool->Refresh();
        tool->Manager()->SortedControls(0);
    }
    ~GizmoScene()
    {
        // Ends the merged edit of the drag, as the release does.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        // Delivered before the call returns, so the edit ends while the tool and proxy are still
        // there. The tool was created from the proxy and is released first.
        QCoreApplication::sendEvent(QCoreApplication::instance(), &release);
        tool.reset();
        proxy.reset();
    }
    // Counts controls, not layers; one selected layer accounts for several.
    size_t Registered() { return tool->Manager()->SortedControls(0).size(); }

    /// Presses the X arrow of the first layer through the manager and answers the record.
    MouseState PressArrow()
    {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // The application object is sent the press before the manager is, so that the release sent
        // by the destructor has a press to match.
        QCoreApplication::sendEvent(QCoreApplication::instance(), &press);
        std::shared_ptr<ArrowControl> arrow;
        // Looks for the one arrow that belongs to the first layer and points along axis 0. The
        // cast relies on type 1007 being registered for ArrowControl objects only.
        for (const auto& control : tool->Manager()->ControlsOfType(1007, 0)) {
            auto candidate = std::static_pointer_cast<ArrowControl>(control);
            if (candidate->ObjectId() == layers[0]->ID() && candidate->Axis() == 0)
                arrow = candidate;
        }
        MouseState mouse;
        // Without such an arrow nothing is pressed and the record comes back with its initial
        // values.
        if (!arrow)
            return mouse;
        // Aims 35 units along the arrow's axis from the object's position, then projects that
        // point to the view. Pressing at the position itself would land at the arrow's root, where
        // other controls of the gizmo may lie.
        const QPointF cone =
            arrow->ObjectToView(arrow->PointAlongAxis(arrow->ObjectPosition(), arrow->AxisVector(), 35.0f));
        mouse.Press(static_cast<int>(cone.x()), static_cast<int>(cone.y()), Qt::LeftButton, 0);
        tool->Manager()->MousePress(mouse, layers[0]->ID());
        return mouse;
    }

    std::shared_ptr<kesp::ui::common::KespDocument> document;
    std::shared_ptr<kesp::ledra::Project> project;
    std::shared_ptr<kesp::ledra::CompositionAsset> shot;
    std::vector<std::shared_ptr<kesp::ledra::AssetLayer>> layers;
    std::shared_ptr<kesp::ui::composition::CompositionModel> model;
    std::shared_ptr<TimelineProxy> proxy;
    std::shared_ptr<ToolMode> tool;
};

// The median is read at index runs / 2, so runs must be at least 1; odd counts such as 101 and 201
// give a true middle.
double MedianMicroseconds(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    // A full sort is not needed: this places the middle time and leaves the others in no
    // particular order.
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

// One mouse move of the drag. The record and the direction are passed by reference, as each step
// continues from the one before.
void DragStep(GizmoScene& scene, MouseState& mouse, int& direction)
{
    // The old position has to be saved before x changes, since the difference between the two is
    // the movement of this step.
    mouse.previousX = mouse.x;
    mouse.previousY = mouse.y;
    mouse.x += direction;
    // Turns round after each step: from x = 500 with direction 2 the pointer goes to 502, then
    // back to 500. The layers therefore do not wander off, however many steps are timed.
    direction = -direction;
    scene.tool->MouseMove(mouse);
}

void BM_GizmoControlAtMissing(benchmark::State& state)
{
    GizmoScene scene(kLayers);
    const auto filters = ControlManager::FilterActive | ControlManager::FilterSelected;
    // Checked once before the loop, so the check costs the timed lookups nothing.
    if (scene.tool->Manager()->ControlAt(900, 270, filters))
        state.SkipWithError("the probe point hits a control");
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.tool->Manager()->ControlAt(900, 270, filters));
    state.counters["registered"] = static_cast<double>(scene.Registered());
}
BENCHMARK(BM_GizmoControlAtMissing)->Unit(benchmark::kMicrosecond);

void BM_SelectionToolDragStep20(benchmark::State& state)
{
    GizmoScene scene(kDragged);
    // The press is part of the setup; the loop times only the moves that follow it. No release is
    // sent between them, so they all belong to one drag.
    MouseState mouse = scene.PressArrow();
    int direction = 2;
    for (auto _ : state)
        DragStep(scene, mouse, direction);
}
BENCHMARK(BM_SelectionToolDragStep20)->Unit(benchmark::kMicrosecond);

// Medians of the goals, measured in one run, with their verdicts.
void BM_GizmoGoals(benchmark::State& state)
{
    for (auto _ : state) {
        double controlAt = 0.0;
        size_t registered = 0;
        {
            // Has a block of its own so that this scene is gone before the drag scene is built.
            GizmoScene scene(kLayers);
            registered = scene.Registered();
            controlAt = MedianMicroseconds(101, [&] {
                benchmark::DoNotOptimize(scene.tool->Manager()->ControlAt(
                    900, 270, ControlManager::FilterActive | ControlManager::FilterSelected));
            });
        }
        GizmoScene scene(kDragged);
        MouseState mouse = scene.PressArrow();
        int direction = 2;
        // An untimed first step takes whatever starting the drag costs only once. It also flips
        // direction, so the timed steps begin by moving back.
        DragStep(scene, mouse, direction);
        const double step = MedianMicroseconds(201, [&] { DragStep(scene, mouse, direction); });
        const float planar[2] = {0.5f, 0.0f};
        const float spatial[3] = {0.5f, 0.0f, 0.0f};
        // Goes to the tool's manager while the drag is still open, and so reaches the same 20
        // selected layers but skips the mouse record and the tool. The ratio below shows what
        // those add.
        const double applyDelta = MedianMicroseconds(
            201, [&] { PropertyModifier::ApplyDelta("position", planar, spatial, 0, scene.tool->Manager()); });
        state.counters["controlAt_us"] = controlAt;
        state.counters["registered"] = static_cast<double>(registered);
        state.counters["drag_step_us"] = step;
        state.counters["applyDelta_us"] = applyDelta;
        state.counters["ratio"] = step / applyDelta;
        std::printf("ControlAt missing %zu gizmo controls: median %.1f us (goal <= 1000 us): %s\n", registered,
                    controlAt, controlAt <= 1000.0 ? "met" : "NOT met");
        std::printf("Drag step through the selection tool, %d layers: median %.1f us (goal <= 1000 us): %s; "
                    "ApplyDelta of the same layers %.1f us, ratio %.2f\n",
                    kDragged, step, step <= 1000.0 ? "met" : "NOT met", applyDelta, step / applyDelta);
    }
}
BENCHMARK(BM_GizmoGoals)->Iterations(1)->Unit(benchmark::kMillisecond);

// ControlAt missing the gizmo controls of 10, 100 and 1,000 selected layers, medians of 101;
// the goal is the one of the 125-layer scene above (at most 1 ms) per 1,625 controls.
void BM_GizmoControlAtGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<zdbench::GrowthRow> rows;
        // Every layer of each scene is selected, so the registered controls grow in step with the
        // layers.
        for (int layers : {10, 100, 1000}) {
            GizmoScene scene(layers, layers);
            zdbench::GrowthRow row;
            // The row is sized by controls, as these are what a lookup has to go through.
            row.size = static_cast<int>(scene.Registered());
            row.measured = zdbench::MedianMs(101, [&] {
                benchmark::DoNotOptimize(scene.tool->Manager()->ControlAt(
                    900, 270, ControlManager::FilterActive | ControlManager::FilterSelected));
            });
            // The goal scaled to the controls of this size.
            row.bare = 1.0 * static_cast<double>(row.size) / 1625.0;
            // The bare value of this row is computed and not measured: 3,250 controls would be
            // allowed 3250 / 1625 = 2 ms.
            rows.push_back(row);
        }
        // With the scaled goal as baseline, the limit of 1.0 means that the median itself must not
        // exceed the goal for its size.
        zdbench::PrintGrowth("ControlAt missing every gizmo control (size: registered controls; baseline: the "
                             "1 ms per 1,625 controls goal scaled)",
                             rows, 1.0);
    }
}
BENCHMARK(BM_GizmoControlAtGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
