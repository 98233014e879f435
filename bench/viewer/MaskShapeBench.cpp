// Two drag steps of the mask tools, each size against a bare baseline in the same run, with the
// growth printed:
//   one move of a star drag of N points (N = 4, 40, 400): the generator rebuilding the 2N path
//   points, mapping them onto the layer and posting its messages - goal for 40 points: at most
//   1.3x a bare loop writing the same 6N static values and posting the same messages;
//   one box-handle scale step over N selected path points (N = 20, 200, 2000) - goal for 200
//   points: at most 1.5x pushing the same 3N merged property commands directly.
#include "ViewerBench.h"

#include "commands/MergePropertyCmd.h"
#include "common/CommandProcessor.h"
#include "common/CommonModel.h"
#include "common/InsertMsg.h"
#include "common/PropertyChangeMsg.h"
#include "common/RemoveMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "engines/glarn/view/GlarnCanvas.h"
#include "engines/glarn/view/GlarnView.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "render/TimelineProxies.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/masks/MaskControl.h"
#include "viewer/masks/MaskShapeGenerator.h"

#include "bench/support/GrowthTable.h"

#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

using namespace kesp::ui::viewer;
using Point2 = qvtl::matl::QvPoint<2, float>;
using Vector2 = qvtl::matl::QvVector<2, float>;
namespace common = kesp::ui::common;

namespace {

using zdbench::ElapsedMs;
using zdbench::Median;

// Both step benchmarks build one of these per run. It adds a mask to the base scene's layer and
// puts no points in it: the star generator fills the path in one benchmark, and the scale
// benchmark pushes its own points in the other.
struct Scene : BenchLayerScene {
    Scene()
    {
        using namespace kesp::ledra;
        mask = Mask::Create(layer->ID(), L"Mask");
        layer->Masks().PushBack(mask);
        Show();
        object =
            std::make_shared<TimelineObject>(TimelineObject::Object(std::static_pointer_cast<AbstractLayer>(layer)));
    }

    std::shared_ptr<kesp::ledra::Mask> mask;
    std::shared_ptr<TimelineObject> object;
};

// Medians in microseconds for one size, both taken in the same run so that their ratio compares
// like with like.
struct Timing {
    double stepUs = 0.0;
    double bareUs = 0.0;
};
// Filled by the two step benchmarks under their point count and read at the end by
// BM_MaskShapeGoals. The ordered map matters: Print walks the sizes upwards and compares each with
// the one before. A repeated run of a size overwrites its entry.
std::map<int, Timing> g_star;
std::map<int, Timing> g_scale;

// A floating-point duration keeps the fractions of a microsecond that a whole-number cast would
// drop.
double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// Times one generator move and one bare loop in turn within each iteration. The library's own time
// covers both together, so the results to read are the step_us and bare_us counters.
void BM_StarDragMove(benchmark::State& state)
{
    const int points = static_cast<int>(state.range(0));
    Scene scene;
    auto star = std::make_shared<MaskStarShapeGenerator>(scene.proxy);
    star->SetMask(scene.mask);
    star->Params().points = points;
    star->Params().outerRoundness = 20;
    star->Params().innerRoundness = 10;
    qvtl::matl::QvMatrix<4, 4, float> target;
    star->Initialize(false, target, 1800, 1000);
    star->Drag().pressPoint = {960, 540};
    float radius = 100.0f;
    std::vector<double> steps, bare;
    for (auto _ : state) {
        // Every move has to differ from the one before. Over the 200 iterations the radius runs
        // from 100.5 to 200, so the cursor goes from x = 1060.5 to 1160 at a constant height.
        radius += 0.5f;
        star->Drag().currentPoint = {960 + radius, 540};
        auto t0 = std::chrono::steady_clock::now();
        star->Generate();
        steps.push_back(Since(t0));
        // The bare loop: the same values written and the same messages posted (broadcast, as the
        // generator's are), nothing computed.
        t0 = std::chrono::steady_clock::now();
        // Walks the points that Generate() has just left in the path, so the generator has to run
        // first. For 40 star points that is 80 path points: 240 values written, but 80 messages,
        // one for each point and not one for each value.
        for (const auto& point : scene.mask->Path()->Points()) {
            auto& properties = *point->Properties();
            properties.SetStaticValue("position", kesp::ledra::PropertyValue(Point2{radius, 0}));
            properties.SetStaticValue("leftHandle", kesp::ledra::PropertyValue(Vector2{0, radius}));
            properties.SetStaticValue("rightHandle", kesp::ledra::PropertyValue(Vector2{0, -radius}));
            common::PropertyChangeMsg message;
            message.type = 1602;
            message.object = point;
            message.id = point->ID();
            message.property = "position";
            message.marker = 1;
            message.broadcast = true;
            scene.model->Notify(message);
        }
        bare.push_back(Since(t0));
    }
    Timing& timing = g_star[points];
    timing.stepUs = Median(steps);
    timing.bareUs = Median(bare);
    state.counters["step_us"] = timing.stepUs;
    state.counters["bare_us"] = timing.bareUs;
}
// The fixed iteration count gives every size the same number of samples. The sizes must stay a
// factor of ten apart, because the growth text in Print says so.
BENCHMARK(BM_StarDragMove)->Arg(4)->Arg(40)->Arg(400)->Iterations(200)->Unit(benchmark::kMicrosecond);

void BM_BoxHandleScaleStep(benchmark::State& state)
{
    using namespace kesp::ledra;
    const int count = static_cast<int>(state.range(0));
    Scene scene;
    QList<qvtl::QvID> ids;
    for (int i = 0; i < count; ++i) {
        // The product is a float before the division, so no integer division occurs. With 20
        // points, i = 5 gives a quarter turn and the point (0, 200) on the 300 by 200 ellipse.
        const float angle = 6.2831853f * i / count;
        auto point = PathPoint::Create(scene.mask->Path()->ID(), {300 * std::cos(angle), 200 * std::sin(angle)});
        point->SetLinear(false);
        point->Properties()->SetStaticValue("leftHandle", PropertyValue(Vector2{-3, 1}));
        point->Properties()->SetStaticValue("rightHandle", PropertyValue(Vector2{3, -1}));
        scene.mask->Path()->Points().PushBack(point);
        ids << point->ID();
    }
    scene.mask->Path()->SetClosed(true);
    // The points went straight into the path after Show(), so the model is reset before a
    // selection names their IDs.
    scene.model->Reset();
    common::SelectionChangedMsg select(QHash<int, QList<qvtl::QvID>>{{1602, ids}}, 1000, qvtl::QvID::Null(), 0, 2);
    scene.model->Notify(select);
    auto control = std::make_shared<MaskControl>(scene.object, scene.manager, scene.mask);
    // The control did not exist when the selection message went out, so it is told to read the
    // selection here.
    control->updateSelection();
    auto* stack = scene.document->CommandProcessor().UndoStack();
    std::vector<double> steps, bare;
    float s = 1.0f;
    for (auto _ : state) {
        s += 0.001f;
        // BeginEdit and EndEdit stay outside the timed span; the step is the handle move alone. On
        // the first pass the handle goes from (300, 200) to (300.3, 200.2).
        control->BeginEdit();
        auto t0 = std::chrono::steady_clock::now();
        control->OnBoundingBoxHandleMoved(2, Point2{300, 200}, Point2{300 * s, 200 * s}, Qt::NoModifier);
        steps.push_back(Since(t0));
        control->EndEdit();
        // clear() deletes the commands without undoing them. The bare pushes therefore start on an
        // empty stack, with no command of the measured step to merge into.
        stack->clear();
        // The bare pushes: three merged commands a point with the values of a scale by s.
        t0 = std::chrono::steady_clock::now();
        for (const auto& point : scene.mask->Path()->Points()) {
            const boost::any held = point;
            // The position is read back inside the timed span, so the bare figure includes one
            // look-up per point besides its three pushes: 600 pushes for 200 points. The handles
            // are computed from their starting values instead.
            const auto p = boost::get<Point2>(point->Properties()->StaticValue("position"));
            common::CommonModel::Push(scene.model,
                                      new common::MergePropertyCmd(scene.model, 1602, held, "position",
                                                                   QStringLiteral("Position(s)"), 0,
                                                                   Point2{p.x * s, p.y * s}));
            common::CommonModel::Push(scene.model,
                                      new common::MergePropertyCmd(scene.model, 1602, held, "leftHandle",
                                                                   QStringLiteral("Left Handle(s)"), 0,
                                                                   Vector2{-3 * s, 1 * s}));
            common::CommonModel::Push(scene.model,
                                      new common::MergePropertyCmd(scene.model, 1602, held, "rightHandle",
                                                                   QStringLiteral("Right Handle(s)"), 0,
                                                                   Vector2{3 * s, -1 * s}));
        }
        bare.push_back(Since(t0));
        // Undone and cleared after the time is taken, so neither counts and the next step meets an
        // empty stack.
        stack->undo();
        stack->clear();
    }
    Timing& timing = g_scale[count];
    timing.stepUs = Median(steps);
    timing.bareUs = Median(bare);
    state.counters["step_us"] = timing.stepUs;
    state.counters["bare_us"] = timing.bareUs;
}
BENCHMARK(BM_BoxHandleScaleStep)->Arg(20)->Arg(200)->Arg(2000)->Iterations(30)->Unit(benchmark::kMicrosecond);

// Prints one line per measured size, smallest first. The verdict appears for goalSize alone: with
// a goal of 1.3, 120 us against 100 us gives 1.20 and "met".
void Print(const char* what, const std::map<int, Timing>& timings, int goalSize, double goal)
{
    double previous = 0.0;
    for (const auto& [size, timing] : timings) {
        const double ratio = timing.bareUs > 0 ? timing.stepUs / timing.bareUs : 0;
        std::printf("%s, %d: %.1f us vs bare %.1f us: ratio %.2f", what, size, timing.stepUs, timing.bareUs, ratio);
        if (size == goalSize)
            std::printf(" (goal <= %.1f: %s)", goal, ratio <= goal ? "met" : "missed");
        // Zero marks the first row, which has nothing to grow from. A step of 50 us followed by
        // one of 450 us prints x9.00.
        if (previous > 0.0)
            std::printf(", growth x%.2f for 10 times the points", timing.stepUs / previous);
        std::printf("\n");
        previous = timing.stepUs;
    }
}

// Has to be registered after the two step benchmarks, since it measures nothing and prints what
// they stored. If a filter leaves them out, the maps are empty and no rows appear.
void BM_MaskShapeGoals(benchmark::State& state)
{
    // The library expects every benchmark to run its state loop to the end, so an empty one comes
    // before the printing.
    for (auto _ : state) { }
    Print("star drag move, points", g_star, 40, 1.3);
    Print("box-handle scale step, selected points", g_scale, 200, 1.5);
}
// One fixed iteration also keeps the library from calling the function repeatedly to find a count,
// which would print the tables again.
BENCHMARK(BM_MaskShapeGoals)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
