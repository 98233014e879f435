// Effect and tracker control costs on a 1920 x 1080 view, each beside a bare baseline of the same
// run, at three sizes 10 times apart:
//   the overlay pass of an effect's 2, 20 and 200 canvas buttons (clear included) against a bare
//   drawComplexControl of as many tool buttons on the same image - goal at 20: at most 1.5 times;
//   one search-area drag step of a tracking point on a layer with 10, 100 and 1,000 tracking
//   points against a bare merged property push of the same value - goal: at most 2 times.
#include "GrowthTable.h"
#include "ViewerBench.h"

#include "commands/MergePropertyCmd.h"
#include "common/CommonModel.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/plugin/PluginUITreeNode.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/testing/TestControlsPlugin.h"
#include "engines/ledra/tracking/Tracker.h"
#include "engines/ledra/tracking/TrackingPoint.h"
#include "render/TimelineProxy.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/MouseState.h"
#include "viewer/effectcontrols/Effect2DControl.h"
#include "viewer/effectcontrols/EffectOverlayControls.h"
#include "viewer/selection/CanvasSelection.h"
#include "viewer/trackercontrols/TrackerControls.h"

#include <QImage>
#include <QPainter>
#include <QStyleOptionToolButton>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace kesp::ui::viewer;
namespace ledra = kesp::ledra;
using Point2 = qvtl::matl::QvPoint<2, float>;

namespace {

// Runs behind each overlay median; the much shorter drag steps and pushes take ten times as many,
// 300.
constexpr int kRuns = 30;

// Makes a plugin whose interface is just count buttons on the canvas. Button and property are tied
// by name, so both loops must build the same one: "go0", "go1" and so on.
std::shared_ptr<ledra::testkit::TestControlsPlugin> ButtonsPlugin(int count)
{
    auto root = std::make_shared<ledra::PluginUIRootContainer>(nullptr, L"", L"", 0);
    for (int i = 0; i < count; ++i)
        root->AppendChildNode(std::make_shared<ledra::PluginUIButton>(root, L"Go " + std::to_wstring(i),
                                                                      L"go" + std::to_wstring(i),
                                                                      ledra::AbstractPluginUITreeNode::FlagOnCanvas));
    // The callback captures count by value because it is handed to the plugin and may be called
    // after this function has returned.
    return std::make_shared<ledra::testkit::TestControlsPlugin>(
        qvtl::QvID::Generate(), L"Buttons", root, [count](ledra::PropertyManager& properties) {
            for (int i = 0; i < count; ++i)
                properties.CreateProperty("go" + std::to_string(i), 0);
        });
}

// Fills one row: measured is the manager painting the effect's controls, bare is the style drawing
// as many buttons directly.
void OverlayPass(zdbench::GrowthRow& row)
{
    BenchLayerScene scene;
    auto effect = ledra::EffectInstance::Create(nullptr, ButtonsPlugin(row.size));
    // The effect is given its parent and put on the layer before Show, so that it is already in
    // place when the scene is shown.
    effect->SetParent(scene.layer->ID(), scene.shot->ID(), 0);
    scene.layer->Dazezov().PushBack(effect);
    scene.Show();
    scene.proxy->ActiveViewState().showEffectControls = true;
    AddToSelection(scene.proxy, 1500, scene.layer->ID(), false);
    AddToSelection(scene.proxy, 1900, effect->ID(), true);
    auto node = Effect2DControl::Create(std::make_shared<TimelineObject>(TimelineObject::Object(scene.layer)),
                                        scene.manager, effect);
    scene.manager->Register(node);
    // Both sides must draw the same number of buttons or the ratio means nothing. A difference is
    // only printed; the row is still measured.
    if (static_cast<int>(node->Children().size()) != row.size)
        std::printf("overlay pass: %zu controls for %d buttons\n", node->Children().size(), row.size);

    // Allocated once and shared by both sides, so neither time includes creating the image.
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    // The clear and the creation of the painter are in both timed bodies and cost both sides the
    // same. The painter ends with each run, before the next one fills the image again.
    row.measured = zdbench::MedianMs(kRuns, [&] {
        image.fill(Qt::black);
        QPainter painter(&image);
        scene.manager->PaintOverlay(painter);
    });

    // The buttons are created, sized and polished ahead of the timing, which leaves only their
    // drawing in the baseline. They are never shown, so no layout sizes them and they are resized
    // to their own minimum hint.
    std::vector<std::unique_ptr<EffectToolButton>> buttons;
    for (int i = 0; i < row.size; ++i) {
        auto button = std::make_unique<EffectToolButton>();
        button->setText(QStringLiteral("Go %1").arg(i));
        button->resize(button->minimumSizeHint());
        button->ensurePolished();
        buttons.push_back(std::move(button));
    }
    row.bare = zdbench::MedianMs(kRuns, [&] {
        image.fill(Qt::black);
        QPainter painter(&image);
        int x = 0;
        for (const auto& button : buttons) {
            // Filled anew for each button in each run, so the baseline pays for preparing the
            // option as well as for drawing it.
            QStyleOptionToolButton option;
            button->InitStyleOption(&option);
            // Sets the buttons side by side along y = 1040: with widths of 40 and 50, the third
            // starts at x = 90.
            option.rect.moveTopLeft(QPoint(x, 1040));
            x += option.rect.width();
            button->style()->drawComplexControl(QStyle::CC_ToolButton, &option, &painter, button.get());
        }
    });
}

void SearchDragStep(zdbench::GrowthRow& row)
{
    BenchLayerScene scene;
    std::shared_ptr<ledra::TrackingPoint> point;
    // Each tracker brings a tracking point, so row.size sets how crowded the layer is. Only the
    // first tracker's primary point is dragged; the others are there as load.
    for (int i = 0; i < row.size; ++i) {
        auto tracker = ledra::Tracker::Create(scene.layer->ID(), L"Track", 10, 40);
        scene.layer->Trackers().PushBack(tracker);
        if (!point)
            point = tracker->PrimaryTrackingPoint();
    }
    scene.Show();
    const auto object = std::make_shared<TimelineObject>(TimelineObject::Object(scene.layer));
    auto search = std::make_shared<TrackingAreaControl>(object, scene.manager, point, 1051, 503);
    scene.manager->Register(search);
    // Takes a spot 25 units to the right of the origin in the control's tracker space and maps it
    // to view pixels, because the mouse record works in those.
    const QPointF at = TrackerSpace(*search).ToView(Point2{25, 0});
    MouseState state;
    // Press, previous and current position start out equal, so the drag begins with no offset.
    state.x = state.pressX = state.previousX = static_cast<int>(at.x());
    state.y = state.pressY = state.previousY = static_cast<int>(at.y());
    // The drag steps rely on this press having been taken. A miss is reported in the output and
    // does not stop the run.
    if (!search->mousePress(state))
        std::printf("search drag: the press missed the search area\n");
    int step = 0;
    row.measured = zdbench::MedianMs(kRuns * 10, [&] {
        // Cycles through offsets 0 to 9 and back to 0, so successive steps differ while the
        // pointer stays within 9 pixels of the press, however many runs are made.
        state.x = static_cast<int>(at.x()) + (step++ % 10);
        search->mouseDrag(state);
    });
    const auto model = scene.model;
    int value = 0;
    // Cycles x through 0 to 9 in the same way, so each push carries a value different from the one
    // before.
    row.bare = zdbench::MedianMs(kRuns * 10, [&] {
        kesp::ui::common::CommonModel::Push(
            model,
            new kesp::ui::common::MergePropertyCmd(model, 2401, boost::any(point), "searchPosition",
                                                   QStringLiteral("Search Position"), 0,
                                                   ledra::PropertyValue(Point2{float(value++ % 10), 0.0f})));
    });
}

void BM_EffectControlsGoals(benchmark::State& state)
{
    // Only satisfies the library, which expects the loop to run. The work is done after it, so the
    // result is in the printed tables and not in the benchmark's own time.
    for (auto _ : state) { }
    zdbench::PrintGrowth("Overlay pass of an effect's canvas buttons, 1080p with the clear",
                         zdbench::MeasureSizes({2, 20, 200}, OverlayPass), 1.5);
    // The last argument is the limit for the measured time as a multiple of the bare one: a step
    // of 30 us against a push of 20 us is 1.5 and within 2.0.
    zdbench::PrintGrowth("One search-area drag step, tracking points on the layer",
                         zdbench::MeasureSizes({10, 100, 1000}, SearchDragStep), 2.0);
}
BENCHMARK(BM_EffectControlsGoals)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
