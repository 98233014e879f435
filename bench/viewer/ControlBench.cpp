// On-canvas control costs with 1,000 controls over 1,000 real layers of a composite shot:
//   ControlAt missing every one of 1,000 active selected handle controls (each hit test projects
//   its object's position through the view, as handles do; nothing is cached), at device pixel
//   ratio 1 and 2 - goal: median at most 1 ms;
//   PropertyModifier::ApplyDelta on 20 selected layers among the 1,000 controls - goal: at most
//   100 us - against 20 bare merged property pushes of the same values in the same run.
#include "ViewerBench.h"

#include "commands/MergePropertyCmd.h"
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
#include "viewer/TimelineObject.h"
#include "viewer/controls/Control.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/PropertyModifier.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

using namespace kesp::ui::viewer;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

// Also the number of layers, since each control stands on a layer of its own. The grid in Scene
// has 40 columns, so 1,000 fills 25 rows.
constexpr int kControls = 1000;
// The first this many controls get a position modifier, and BarePushes moves the same first
// layers, so both sides of the comparison write the same objects.
constexpr int kSelectedLayers = 20;

// A handle at its object's position, hit within the handle hit size.
class HandleControl : public Control {
public:
    HandleControl(const std::shared_ptr<ControlManager>& manager, const std::shared_ptr<TimelineObject>& object)
        : Control(manager, object, object->ID(), object->DataType(), 1002, 601)
    {
    }
    // Expects x and y in the pixels that ObjectToView answers, which are device pixels: at ratio 2
    // the probe is passed already doubled.
    bool hitTest(int x, int y) override
    {
        const QPointF p = ObjectToView(ObjectPosition());
        const double dx = p.x() - x, dy = p.y() - y;
        // Compares squares, which saves a square root in each of the 1,000 tests. The rim counts
        // as a hit: with a hit size of 5, an offset of (3, 4) gives 25 <= 25.
        return dx * dx + dy * dy <= double(HandleHitSize()) * HandleHitSize();
    }
    using Control::AddPropertyModifier;
};

// Everything a run needs, from the document to the registered controls. Each benchmark builds its
// own, because edits move the layers and leave a merged edit open until the destructor.
struct Scene {
    // The ratio scales the view and its zoom; selected is how many controls, counted from the
    // first, are marked selected. The default marks them all, so a filter on selected controls
    // leaves none out of the miss test.
    explicit Scene(double ratio, int selected = kControls)
    {
        using namespace kesp::ledra;
        const BenchShot base = MakeBenchShot(64, 64);
        document = base.document;
        project = base.project;
        shot = base.shot;
        const auto& plane = base.plane;
        // The layers go into the shot before the model is created and reset, so they are part of
        // the setup and not edits. Layer 0 lies at (-900, -500) and layer 999, in column 39 and
        // row 24, at (-120, 460); x never goes above -120, which keeps the right half free for the
        // probe.
        for (int i = 0; i < kControls; ++i) {
            auto layer = AssetLayer::Create(plane->ID(), L"Layer", 0, 100, true, true);
            layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
            // Spread over the left half of the canvas; the probe point is in the right half.
            layer->Properties()->SetStaticValue(
                "position", PropertyValue(Point3{-900.0f + (i % 40) * 20.0f, -500.0f + (i / 40) * 40.0f, 0.0f}));
            shot->Layers().PushBack(layer);
            layers.push_back(layer);
        }
        document->SetProject(project);
        model = kesp::ui::composition::CompositionModel::Create(document, shot);
        model->Reset();
        proxy = MakeCompositionProxy(model, 0, nullptr);
        proxy->SetWidgetSize(960, 540);
        proxy->SetDevicePixelRatio(ratio);
        // The widget size stays in logical pixels while the view is sized in device pixels: 960 x
        // 540 at ratio 1, 1920 x 1080 at ratio 2.
        proxy->RecreateView(static_cast<unsigned>(960 * ratio), static_cast<unsigned>(540 * ratio), 1);
        proxy->View()->Canvas()->Update(1920, 1080, 1);
        // Scaled with the ratio so that the canvas fills the view either way: 1920 * 0.5 = 960
        // pixels at ratio 1 and 1920 * 1.0 = 1920 at ratio 2. Without the factor, the controls
        // would cover a different share of the view at each ratio.
        proxy->ActiveViewState().zoom = 0.5 * ratio;
        manager = std::make_shared<ControlManager>(proxy);
        for (int i = 0; i < kControls; ++i) {
            auto object = std::make_shared<TimelineObject>(
                TimelineObject::Object(std::static_pointer_cast<kesp::ledra::AbstractLayer>(layers[i])));
            auto control = std::make_shared<HandleControl>(manager, object);
            control->setSelected(i < selected);
            // Does not depend on the selected argument: even with all 1,000 controls selected,
            // only the first 20 carry a modifier.
            if (i < kSelectedLayers)
                control->AddPropertyModifier(PropertyModifier::CreateForObject(
                    "position", QStringLiteral("Position"), layers[i]->ID(), object->DataType(), proxy));
            manager->Register(control);
            controls.push_back(control);
        }
        // The result is dropped. The call is made here so that whatever the first request for the
        // sorted list costs falls into the setup and not into a timed run.
        manager->SortedControls(0);
    }
    ~Scene()
    {
        // Ends the merged edit of the drag, as the release does.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers before it returns, so the edit is ended while the controls, manager
        // and proxy still exist. It goes to the application object, where application-wide event
        // filters see it, and needs a living QCoreApplication.
        QCoreApplication::sendEvent(QCoreApplication::instance(), &release);
        // Released in the reverse of the order they were built in: the controls were given the
        // manager, and the manager the proxy. The remaining members follow in reverse order of
        // declaration, so the model goes before the project and document.
        controls.clear();
        manager.reset();
        proxy.reset();
    }

    std::shared_ptr<kesp::ui::common::KespDocument> document;
    std::shared_ptr<kesp::ledra::Project> project;
    std::shared_ptr<kesp::ledra::CompositionAsset> shot;
    std::vector<std::shared_ptr<kesp::ledra::AssetLayer>> layers;
    std::shared_ptr<kesp::ui::composition::CompositionModel> model;
    std::shared_ptr<TimelineProxy> proxy;
    std::shared_ptr<ControlManager> manager;
    std::vector<std::shared_ptr<HandleControl>> controls;
};

// Times each run on its own and answers the middle one, so a few slow runs do not shift the result
// as they would a mean. At least one run is required, as the middle element is read without a
// check.
double MedianMicroseconds(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    // Puts only the middle element in its sorted place, which is all the median needs. For 101
    // runs that is index 50, with 50 times on either side; an even count gives the upper of the
    // two middle times.
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

void ControlAtMiss(Scene& scene, benchmark::State& state, double ratio)
{
    // The probe is given in logical pixels and scaled to the view: (900, 270) at ratio 1, (1800,
    // 540) at ratio 2. Both lie near the right edge, away from the controls.
    const int x = static_cast<int>(900 * ratio), y = static_cast<int>(270 * ratio);
    // A hit would mean that something other than a full miss is being timed, so it is reported as
    // an error and not passed off as a result.
    if (scene.manager->ControlAt(x, y, ControlManager::FilterActive | ControlManager::FilterSelected))
        state.SkipWithError("the probe point hits a control");
}

void BM_ControlAtMissing1000(benchmark::State& state)
{
    const double ratio = static_cast<double>(state.range(0));
    Scene scene(ratio);
    for (auto _ : state)
        ControlAtMiss(scene, state, ratio);
    state.counters["per_control_us"] = benchmark::Counter(static_cast<double>(state.iterations()) * kControls,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ControlAtMissing1000)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The same move in its two-number and three-number forms; keep them equal. BarePushes adds kPlanar
// and leaves z alone, which matches the zero in kSpatial. Both steps are exact binary fractions,
// so adding them again and again to the layers' coordinates does not round.
const float kPlanar[2] = {0.5f, -0.25f};
const float kSpatial[3] = {0.5f, -0.25f, 0.0f};

void BM_ApplyDelta20Of1000(benchmark::State& state)
{
    Scene scene(1.0, kSelectedLayers);
    // Opens the edit once, outside the timed loop, so that the loop measures the deltas alone. The
    // edit is closed by the release that the scene's destructor sends.
    PropertyModifier::BeginEdit("position", 0, scene.manager);
    for (auto _ : state)
        PropertyModifier::ApplyDelta("position", kPlanar, kSpatial, 0, scene.manager);
}
BENCHMARK(BM_ApplyDelta20Of1000)->Unit(benchmark::kMicrosecond);

// The baseline: it goes to the layers directly, without consulting the manager, the controls or
// the selection.
void BarePushes(Scene& scene, int step)
{
    for (int i = 0; i < kSelectedLayers; ++i) {
        const auto& layer = scene.layers[i];
        // Read afresh on each call, so the moves add up: layer 0 goes from (-900, -500) to
        // (-899.5, -500.25) and on from there. The get throws if the property holds another type;
        // the scene set it as a Point3.
        const auto value = boost::get<Point3>(layer->Properties()->StaticValue("position"));
        kesp::ui::common::CommonModel::Push(
            scene.model,
            new kesp::ui::common::MergePropertyCmd(
                scene.model, 1500, std::static_pointer_cast<kesp::ledra::AbstractLayer>(layer), "position",
                QStringLiteral("Position"), 0,
                kesp::ledra::PropertyValue(Point3{value.x + kPlanar[0], value.y + kPlanar[1] + step * 0.0f, value.z})));
    }
}

void BM_Bare20MergedPushes(benchmark::State& state)
{
    Scene scene(1.0);
    for (auto _ : state)
        BarePushes(scene, 0);
}
BENCHMARK(BM_Bare20MergedPushes)->Unit(benchmark::kMicrosecond);

// Medians of the goals, measured in one run, with their verdicts.
void BM_Goals(benchmark::State& state)
{
    for (auto _ : state) {
        double controlAt[2] = {};
        for (int r = 1; r <= 2; ++r) {
            // Built inside the loop, so the scene of ratio 1 is torn down before that of ratio 2
            // is set up and the two never exist together.
            Scene scene(r);
            benchmark::State* unused = &state;
            (void)unused;
            controlAt[r - 1] = MedianMicroseconds(101, [&] {
                // Keeps the compiler from dropping a lookup whose answer is not used.
                benchmark::DoNotOptimize(
                    scene.manager->ControlAt(static_cast<int>(900 * r), static_cast<int>(270 * r),
                                             ControlManager::FilterActive | ControlManager::FilterSelected));
            });
        }
        Scene scene(1.0, kSelectedLayers);
        PropertyModifier::BeginEdit("position", 0, scene.manager);
        // Warm the merged command up to its 20 records first.
        PropertyModifier::ApplyDelta("position", kPlanar, kSpatial, 0, scene.manager);
        const double applyDelta = MedianMicroseconds(
            201, [&] { PropertyModifier::ApplyDelta("position", kPlanar, kSpatial, 0, scene.manager); });
        // Runs in the same scene right after the deltas. The release is not sent before the scene
        // is destroyed, so these pushes also fall within the open edit and start from positions
        // already moved.
        const double bare = MedianMicroseconds(201, [&] { BarePushes(scene, 1); });
        state.counters["controlAt_dpr1_us"] = controlAt[0];
        state.counters["controlAt_dpr2_us"] = controlAt[1];
        // From microseconds per lookup to nanoseconds per control: a median of 250 us over 1,000
        // controls gives 250 ns.
        state.counters["per_control_ns"] = controlAt[0] * 1000.0 / kControls;
        state.counters["applyDelta_us"] = applyDelta;
        state.counters["bare_pushes_us"] = bare;
        state.counters["ratio"] = applyDelta / bare;
        // One verdict for both ratios, taken from the slower: 800 us and 1,100 us together count
        // as not met.
        std::printf("ControlAt miss of %d: median %.1f us at ratio 1, %.1f us at ratio 2 (goal <= 1000 us): %s; "
                    "%.0f ns per control\n",
                    kControls, controlAt[0], controlAt[1],
                    std::max(controlAt[0], controlAt[1]) <= 1000.0 ? "met" : "NOT met",
                    controlAt[0] * 1000.0 / kControls);
        std::printf("ApplyDelta on %d of %d: median %.1f us (goal <= 100 us): %s; 20 bare merged pushes %.1f us, "
                    "ratio %.2f\n",
                    kSelectedLayers, kControls, applyDelta, applyDelta <= 100.0 ? "met" : "NOT met", bare,
                    applyDelta / bare);
    }
}
// One iteration is enough, because the body repeats each piece of work itself, 101 or 201 times.
// The time the library prints covers the scene setup too; the counters and printed lines hold the
// results.
BENCHMARK(BM_Goals)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
