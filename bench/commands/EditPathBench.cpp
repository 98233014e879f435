// The edit-to-frame path: one step of an interactive drag (push, merge, dispatch to 50
// observers) measured early and late in a 1,000-step drag beside a bare set-and-notify of the
// same values, and single key-frame edits in a list of 10,000 key frames.
// Goal: a merged step costs the same at step 1,000 as at step 10 (within 1.2 times).

#include "commands/InsertKeyFrameCmd.h"
#include "commands/MergePropertyCmd.h"
#include "commands/MoveKeyFrameCmd.h"
#include "commands/PropertyEditing.h"
#include "commands/RemoveKeyFrameCmd.h"
#include "common/CommandProcessor.h"
#include "common/ModelObserverAdaptor.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"

#include "BenchApplication.h"
#include "bench/support/GrowthTable.h"

#include <QCoreApplication>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

// Size of the observer vector in Scene, so a message that reaches all observers makes 50 OnMessage
// calls.
constexpr int kObservers = 50;
// With the 40 ms spacing used in LongList, the key frames run from 0 to 399,960 ms, which puts
// time 200,000 at index 5,000, in the middle of the list.
constexpr int kKeyFrames = 10000;

class CountingObserver : public ModelObserverAdaptor<CommonModel> {
public:
    // Does almost nothing, so that the time measured is that of the dispatch and not of the
    // observers' own work.
    void OnMessage(const Message&) override { ++count; }
    long long count = 0;
};

/// A document whose composite shot holds one layer, its model observed 50 times.
struct Scene {
    // The order matters: the project, shot and layer are complete before the document takes the
    // project, and the model is built over both. The observers attach last, so whatever Reset()
    // sends does not reach them.
    Scene()
    {
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(100000);
        project = Project::Create(settings);
        composition = CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(composition);
        layer = AssetLayer::Create(qvtl::QvID::Null(), L"Layer", 0, 100000, true, true);
        layer->SetParentComposition(composition->ID(), std::static_pointer_cast<LayerContainer>(composition));
        composition->Layers().PushBack(layer);
        document->SetProject(project);
        model = kesp::ui::composition::CompositionModel::Create(document, composition);
        model->SetDispatchMode(CommonModel::DispatchBroadcast);
        model->Reset();
        for (CountingObserver& observer : observers)
            observer.SetModel(model);
    }
    // boost::any gives a value back only under the exact type it was stored with, so the layer is
    // converted to its AbstractLayer pointer before it is wrapped.
    boost::any Object() const { return std::shared_ptr<AbstractLayer>(layer); }
    // Pushes one opacity command. The value is step % 100, so neighbouring steps always differ:
    // step 99 sets 99, step 100 sets 0, step 101 sets 1.
    void Step(int step)
    {
        CommonModel::Push(model,
                          new MergePropertyCmd(model, TypeAssetLayer, Object(), "opacity", QString(), 0,
                                               PropertyValue(static_cast<float>(step % 100))));
    }

    // The document and the observers are built by these initialisers before the constructor body
    // uses them. Members are destroyed in reverse order, so the observers go before the model they
    // watch.
    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<Project> project;
    std::shared_ptr<CompositionAsset> composition;
    std::shared_ptr<AssetLayer> layer;
    std::shared_ptr<kesp::ui::composition::CompositionModel> model;
    // Sized once and never resized, so the observers keep their addresses after SetModel().
    std::vector<CountingObserver> observers = std::vector<CountingObserver>(kObservers);
};

using zdbench::Application;

/// One merged step after `state.range(0) - 1` earlier steps of the same drag; only that step is
/// timed (manual time, so that the earlier steps cost nothing in the figure).
void BM_MergedDragStep(benchmark::State& state)
{
    Application();
    const int step = static_cast<int>(state.range(0));
    Scene scene;
    for (auto _ : state) {
        // The scene outlives the iteration, so the stack is emptied first: step 1 then starts a
        // new entry instead of meeting the one left by the previous drag.
        scene.document->CommandProcessor().UndoStack()->clear();
        for (int i = 1; i < step; ++i)
            scene.Step(i);
        const auto start = std::chrono::steady_clock::now();
        scene.Step(step);
        const auto end = std::chrono::steady_clock::now();
        // Manual time is given in seconds, whatever unit the benchmark reports in.
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    // The stack still holds the last drag here. Had its steps not merged, a run with step 10 would
    // leave ten entries, and the figure would not be that of a merged step.
    if (scene.document->CommandProcessor().UndoStack()->count() != 1)
        state.SkipWithError("the drag did not merge into one entry");
}
// Each timed step costs its earlier steps untimed: the iterations are held to a count that
// keeps the program's run in seconds.
BENCHMARK(BM_MergedDragStep)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

/// Steps 10, 100 and 1,000 of the same drags, each timed in place (median over 30 drags),
/// against the bare set-and-notify of one value. Goal: step 1,000 within 1.2 times step 10.
void BM_MergedDragStepGrowth(benchmark::State& state)
{
    Application();
    for (auto _ : state) {
        Scene scene;
        const int probes[] = {10, 100, 1000};
        std::vector<double> times[3];
        for (int drag = 0; drag < 30; ++drag) {
            scene.document->CommandProcessor().UndoStack()->clear();
            for (int i = 1; i <= 1000; ++i) {
                // Every step is timed, not just the probed ones, so that the probed steps run
                // under the same conditions as their neighbours.
                const auto start = std::chrono::steady_clock::now();
                scene.Step(i);
                const double ms =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                // Keeps the time only at steps 10, 100 and 1,000, so each list ends with 30
                // samples, one per drag.
                for (int p = 0; p < 3; ++p)
                    if (probes[p] == i)
                        times[p].push_back(ms);
            }
        }
        // Measured once after the drags, on the same scene, and used as the reference in all three
        // rows.
        const double bare = zdbench::MedianMs(101, [&] {
            PropertyEditing::SetStaticValueAndNotify(TypeAssetLayer, scene.Object(), "opacity", PropertyValue(0.5f),
                                                     scene.model.get());
        });
        std::vector<zdbench::GrowthRow> rows;
        for (int p = 0; p < 3; ++p) {
            // With 30 sorted samples, index 15 is the upper of the two middle values.
            std::sort(times[p].begin(), times[p].end());
            rows.push_back({probes[p], times[p][times[p].size() / 2], bare});
        }
        zdbench::PrintGrowth("One merged drag step at step 10, 100 and 1,000 of the drag, against a bare "
                             "set-and-notify (growth: at most 1.2x)",
                             rows, 0.0);
    }
}
// One iteration is enough, since the body already runs 30 drags of 1,000 steps and takes its own
// medians.
BENCHMARK(BM_MergedDragStepGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

/// A whole 1,000-step drag.
void BM_MergedDrag1000(benchmark::State& state)
{
    Application();
    Scene scene;
    for (auto _ : state) {
        for (int i = 1; i <= 1000; ++i)
            scene.Step(i);
        // Emptying the stack is not part of a drag, but it must happen before the next one, which
        // would otherwise start on top of this drag's entry.
        state.PauseTiming();
        scene.document->CommandProcessor().UndoStack()->clear();
        state.ResumeTiming();
    }
    // Counts steps, not drags, so the rate compares directly with BM_BareSetAndNotify1000.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_MergedDrag1000)->Unit(benchmark::kMillisecond);

/// The same 1,000 values set directly with their message, no command.
void BM_BareSetAndNotify1000(benchmark::State& state)
{
    Application();
    Scene scene;
    for (auto _ : state) {
        for (int i = 1; i <= 1000; ++i)
            PropertyEditing::SetStaticValueAndNotify(TypeAssetLayer, scene.Object(), "opacity",
                                                     PropertyValue(static_cast<float>(i % 100)), scene.model.get());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_BareSetAndNotify1000)->Unit(benchmark::kMillisecond);

/// A scene whose "rotationZ" holds 10,000 key frames, 40 ms apart.
struct LongList : Scene {
    // Scene's constructor has already run, so the layer exists. The key frames go straight into
    // the list without commands and leave the undo stack alone.
    LongList()
    {
        KeyFrameList& list = layer->Properties()->KeyFrames("rotationZ");
        // For example, i = 5,000 gives time 200,000 and value 320 (5,000 % 360).
        for (int i = 0; i < kKeyFrames; ++i)
            list.Add(KeyFrame::Create(i * 40, PropertyValue(static_cast<float>(i % 360)), KeyFrame::TemporalSmooth));
    }
    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }
};

// Times building and pushing the insert, along with creating the key frame; the undo is left out.
void BM_InsertKeyFrameInLongList(benchmark::State& state)
{
    Application();
    LongList scene;
    for (auto _ : state) {
        // 200,020 lies halfway between the key frames at 200,000 and 200,040, so the insert lands
        // mid-list and meets no key frame at its own time.
        const KeyFramePtr keyFrame = KeyFrame::Create(200020, PropertyValue(1.0f), KeyFrame::TemporalSmooth);
        CommonModel::Push(
            scene.model,
            new InsertKeyFrameCmd(scene.model, TypeAssetLayer, scene.Object(), "rotationZ", keyFrame, nullptr, true));
        // Undo comes before clear, because QUndoStack::clear() deletes commands without undoing
        // them. Without the undo the list would grow by one key frame per iteration.
        state.PauseTiming();
        scene.Stack().undo();
        scene.Stack().clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertKeyFrameInLongList)->Unit(benchmark::kMicrosecond);

// Moves one key frame from 200,000 to 200,020, between the same neighbours, so its place in the
// order does not change.
void BM_MoveKeyFrameInLongList(benchmark::State& state)
{
    Application();
    LongList scene;
    // Looked up once, outside the timed loop; the iterations refer to it by its ID.
    const KeyFramePtr keyFrame = scene.layer->Properties()->KeyFrames("rotationZ").At(200000);
    for (auto _ : state) {
        CommonModel::Push(scene.model,
                          new MoveKeyFrameCmd(scene.model, nullptr, TypeAssetLayer, scene.Object(), "rotationZ",
                                              keyFrame->ID(), 200020, 200000));
        // The undo takes the key frame back to 200,000, the old time that the next iteration's
        // command states.
        state.PauseTiming();
        scene.Stack().undo();
        scene.Stack().clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MoveKeyFrameInLongList)->Unit(benchmark::kMicrosecond);

// Removes the key frame in the middle of the list, at index 5,000.
void BM_RemoveKeyFrameInLongList(benchmark::State& state)
{
    Application();
    LongList scene;
    // This pointer keeps the key frame alive while it is out of the list, and every iteration
    // passes the same object to its command.
    const KeyFramePtr keyFrame = scene.layer->Properties()->KeyFrames("rotationZ").At(200000);
    for (auto _ : state) {
        CommonModel::Push(
            scene.model,
            new RemoveKeyFrameCmd(scene.model, TypeAssetLayer, scene.Object(), "rotationZ", keyFrame, nullptr, true));
        // The undo puts the key frame back, so each iteration removes it from a full list of
        // 10,000.
        state.PauseTiming();
        scene.Stack().undo();
        scene.Stack().clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RemoveKeyFrameInLongList)->Unit(benchmark::kMicrosecond);

} // namespace
