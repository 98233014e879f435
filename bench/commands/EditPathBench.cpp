// The edit-to-frame path: one step of an interactive drag (push, merge, dispatch to 50
// observers) measured early and late in a 1,000-step drag beside a bare set-and-notify of the
// same values, and single key-frame edits in a list of 10,000 key frames.
// Goal: a merged step costs the same at step 1,000 as at step 10 (within 1.2 times).

#include "app/KespDocument.h"
#include "commands/InsertKeyFrameCmd.h"
#include "commands/MergePropertyCmd.h"
#include "commands/MoveKeyFrameCmd.h"
#include "commands/PropertyEditing.h"
#include "commands/RemoveKeyFrameCmd.h"
#include "common/CommandProcessor.h"
#include "common/ModelObserverAdaptor.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"

#include "BenchApplication.h"

#include <QCoreApplication>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

constexpr int kObservers = 50;
constexpr int kKeyFrames = 10000;

class CountingObserver : public ModelObserverAdaptor<CommonModel> {
public:
    void OnMessage(const Message&) override { ++count; }
    long long count = 0;
};

/// A document whose composite shot holds one layer, its model observed 50 times.
struct Scene {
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
    boost::any Object() const { return std::shared_ptr<AbstractLayer>(layer); }
    void Step(int step)
    {
        CommonModel::Push(model,
                          new MergePropertyCmd(model, TypeAssetLayer, Object(), "opacity", QString(), 0,
                                               PropertyValue(static_cast<float>(step % 100))));
    }

    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<Project> project;
    std::shared_ptr<CompositionAsset> composition;
    std::shared_ptr<AssetLayer> layer;
    std::shared_ptr<kesp::ui::composition::CompositionModel> model;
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
        scene.document->CommandProcessor().UndoStack()->clear();
        for (int i = 1; i < step; ++i)
            scene.Step(i);
        const auto start = std::chrono::steady_clock::now();
        scene.Step(step);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    if (scene.document->CommandProcessor().UndoStack()->count() != 1)
        state.SkipWithError("the drag did not merge into one entry");
}
BENCHMARK(BM_MergedDragStep)->Arg(10)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

/// A whole 1,000-step drag.
void BM_MergedDrag1000(benchmark::State& state)
{
    Application();
    Scene scene;
    for (auto _ : state) {
        for (int i = 1; i <= 1000; ++i)
            scene.Step(i);
        state.PauseTiming();
        scene.document->CommandProcessor().UndoStack()->clear();
        state.ResumeTiming();
    }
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
    LongList()
    {
        KeyFrameList& list = layer->Properties()->KeyFrames("rotationZ");
        for (int i = 0; i < kKeyFrames; ++i)
            list.Add(KeyFrame::Create(i * 40, PropertyValue(static_cast<float>(i % 360)), KeyFrame::TemporalSmooth));
    }
    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }
};

void BM_InsertKeyFrameInLongList(benchmark::State& state)
{
    Application();
    LongList scene;
    for (auto _ : state) {
        const KeyFramePtr keyFrame = KeyFrame::Create(200020, PropertyValue(1.0f), KeyFrame::TemporalSmooth);
        CommonModel::Push(
            scene.model,
            new InsertKeyFrameCmd(scene.model, TypeAssetLayer, scene.Object(), "rotationZ", keyFrame, nullptr, true));
        state.PauseTiming();
        scene.Stack().undo();
        scene.Stack().clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertKeyFrameInLongList)->Unit(benchmark::kMicrosecond);

void BM_MoveKeyFrameInLongList(benchmark::State& state)
{
    Application();
    LongList scene;
    const KeyFramePtr keyFrame = scene.layer->Properties()->KeyFrames("rotationZ").At(200000);
    for (auto _ : state) {
        CommonModel::Push(scene.model,
                          new MoveKeyFrameCmd(scene.model, nullptr, TypeAssetLayer, scene.Object(), "rotationZ",
                                              keyFrame->ID(), 200020, 200000));
        state.PauseTiming();
        scene.Stack().undo();
        scene.Stack().clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MoveKeyFrameInLongList)->Unit(benchmark::kMicrosecond);

void BM_RemoveKeyFrameInLongList(benchmark::State& state)
{
    Application();
    LongList scene;
    const KeyFramePtr keyFrame = scene.layer->Properties()->KeyFrames("rotationZ").At(200000);
    for (auto _ : state) {
        CommonModel::Push(
            scene.model,
            new RemoveKeyFrameCmd(scene.model, TypeAssetLayer, scene.Object(), "rotationZ", keyFrame, nullptr, true));
        state.PauseTiming();
        scene.Stack().undo();
        scene.Stack().clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RemoveKeyFrameInLongList)->Unit(benchmark::kMicrosecond);

} // namespace
