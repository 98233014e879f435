// Asset removal and retiming at scale:
// - removing an asset with N users (half clips of the sequence, half asset layers spread over ten
//   composite shots): build, redo and undo, for N = 100 and N = 1,000;
// - a composite shot of N layers whose frame rate doubles (every layer retimed, none removed):
//   build, redo and undo, for N = 1,000 and N = 10,000;
// - an editing sequence of N clips on ten tracks, neighbours sharing a transition, going from 30
//   to 25 frames per second: build, redo and undo, for N = 1,000 and N = 10,000.
// - the dirtying growth at 100, 1,000 and 10,000 users: one layer property edit (push and undo)
//   in a project of N asset layers over ten composite shots and N clips, beside a bare
//   set-and-notify of the same value, and the removal of the asset they use beside the data
//   model's own removal and restore of its users; the removal of a track of N clips that lie
//   apart from each other (as many frame blocks as clips) beside the same of its clips;
// - an edit of a plane shown by one layer of a shot that holds N layers of another plane.
// Goal: ten times the users (layers, clips) cost at most twelve times the time; the layer edit
// costs the same at every size; the removal of an asset itself grows at most twelve times for ten
// times its users (the data model's own removal and restore of them shown beside it); the
// removal of a track grows no faster than the bare removal of its clips (the ratio to it grows
// at most 1.2 times for ten times the clips).

#include "commands/AssetEditCommands.h"
#include "commands/LayerEditCommands.h"
#include "commands/PropertyEditing.h"
#include "commands/RemoveAssetCmd.h"
#include "commands/RemoveTrackCmd.h"
#include "commands/SetPropertyCmd.h"
#include "common/CommandProcessor.h"
#include "common/ModelManager.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "sequence/SequenceModel.h"

#include "BenchApplication.h"
#include "bench/support/GrowthTable.h"

#include <QCoreApplication>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

using zdbench::Application;

AudioVideoSettings Settings(double rate, int frames)
{
    AudioVideoSettings settings;
    settings.SetFrameRate(rate);
    settings.SetFrameCount(frames);
    return settings;
}

/// A document with a project; `Cache` makes the model cache once the shots are in.
struct Document {
    explicit Document(double rate)
    {
        Application();
        project = Project::Create(Settings(rate, 3000));
        document->SetProject(project);
        solid = SolidAsset::Create(L"Solid", KespColor(), 64, 64, 1.0);
        project->Assets().All().PushBack(solid);
        project->Bin()->AppendAsset(solid);
        sequence = project->Sequence();
        while (!sequence->VideoTracks().empty())
            sequence->RemoveTrack(sequence->VideoTracks().front()->ID());
        while (!sequence->AudioTracks().empty())
            sequence->RemoveTrack(sequence->AudioTracks().front()->ID());
        for (int t = 0; t < 10; ++t)
            sequence->InsertVideoTrack(std::size_t(t), VideoTrack::Create(L"V" + std::to_wstring(t + 1)));
        model = kesp::ui::sequence::SequenceModel::Create(document);
    }
    void Cache()
    {
        document->SetModelManager(
            std::make_shared<ModelManager>(document, &kesp::ui::composition::CompositionModel::Create));
    }
    std::shared_ptr<CompositionAsset> Shot(int layers, bool listed)
    {
        auto shot = CompositionAsset::Create(L"Shot", Settings(25.0, 250));
        project->Assets().All().PushBack(shot);
        for (int i = 0; i < layers; ++i) {
            const auto layer = AssetLayer::Create(solid->ID(), L"Layer", i % 100, 100 + i % 100, true, false);
            layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
            shot->Layers().PushBack(layer);
            if (listed)
                solid->Instances().Append(layer->AssetInstance());
        }
        return shot;
    }
    /// `count` clips of ten frames, round the ten tracks; neighbours on a track share a transition.
    void Clips(int count)
    {
        std::vector<std::shared_ptr<AbstractSequenceObject>> last(10);
        for (int i = 0; i < count; ++i) {
            const auto clip = AssetVisualObject::Create(solid);
            const int start = (i / 10) * 10;
            clip->SetFrames(start, start + 10);
            const auto& track = sequence->VideoTracks()[std::size_t(i % 10)];
            track->InsertObject(clip);
            solid->Instances().Append(clip->AssetInstance());
            if (auto& before = last[std::size_t(i % 10)])
                track->AddTransition(Transition::Create(qvtl::QvID(), Transition::VideoTransition, 4, -2), before,
                                     clip);
            last[std::size_t(i % 10)] = clip;
        }
    }
    /// `count` clips of ten frames round the first `tracks` tracks, each ten frames after the one
    /// before: no two touch, so the frames they cover are as many blocks as there are clips.
    void ClipsApart(int count, int tracks)
    {
        for (int i = 0; i < count; ++i) {
            const auto clip = AssetVisualObject::Create(solid);
            clip->SetFrames(i * 20, i * 20 + 10);
            sequence->VideoTracks()[std::size_t(i % tracks)]->InsertObject(clip);
            solid->Instances().Append(clip->AssetInstance());
        }
    }
    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }
    /// One whole step of the command `make` builds: built, pushed, undone and cleared from the
    /// history.
    void Step(const std::function<AbstractCommand*()>& make)
    {
        CommonModel::Push(model, make());
        Stack().undo();
        Stack().clear();
    }
    /// Seven whole steps of the command `make` builds, taken in turn with seven runs of `bare`:
    /// the row gets the medians of both.
    void MeasureStep(zdbench::GrowthRow& row, const std::function<AbstractCommand*()>& make,
                     const std::function<void()>& bare)
    {
        zdbench::MeasureInterleaved(
            row, 7, [&] { Step(make); }, bare);
    }
    /// A bare removal of the solid's users by the data model alone: every clip of the sequence
    /// (its transitions first) and every layer of `shots` taken out of its list from the end, the
    /// solid's instance list emptied, and all of it put back; no command, message or dirtying.
    void BareRemoval(const std::vector<std::shared_ptr<CompositionAsset>>& shots)
    {
        struct Track {
            std::shared_ptr<AbstractSequenceTrack> track;
            std::vector<std::shared_ptr<AbstractSequenceObject>> clips;
            std::vector<std::shared_ptr<Transition>> transitions;
            std::vector<std::pair<std::shared_ptr<AbstractSequenceObject>, std::shared_ptr<AbstractSequenceObject>>>
                ends;
        };
        std::vector<Track> tracks;
        for (const auto& each : sequence->VideoTracks()) {
            Track held{each, {each->Objects().begin(), each->Objects().end()}, each->Transitions(), {}};
            for (const auto& transition : held.transitions)
                held.ends.emplace_back(transition->FromObject(), transition->ToObject());
            for (auto t = held.transitions.rbegin(); t != held.transitions.rend(); ++t)
                each->RemoveTransition(*t);
            for (auto clip = held.clips.rbegin(); clip != held.clips.rend(); ++clip)
                each->RemoveObject(*clip);
            tracks.push_back(std::move(held));
        }
        std::vector<std::vector<std::shared_ptr<AbstractLayer>>> layers(shots.size());
        for (std::size_t s = 0; s < shots.size(); ++s)
            for (auto count = shots[s]->Layers().Count(); count > 0; --count)
                layers[s].push_back(shots[s]->Layers().RemoveAt(count - 1));
        std::vector<std::weak_ptr<AbstractAssetInstance>> instances;
        solid->Instances().ForEach(
            [&](const std::shared_ptr<AbstractAssetInstance>& each) { instances.push_back(each); });
        solid->Instances().Clear();

        for (const auto& each : instances)
            solid->Instances().Append(each);
        for (std::size_t s = 0; s < shots.size(); ++s)
            for (auto layer = layers[s].rbegin(); layer != layers[s].rend(); ++layer)
                shots[s]->Layers().PushBack(*layer);
        for (auto& held : tracks) {
            for (const auto& clip : held.clips)
                held.track->InsertObject(clip);
            for (std::size_t i = 0; i < held.transitions.size(); ++i)
                held.track->AddTransition(held.transitions[i], held.ends[i].first, held.ends[i].second);
        }
    }
    /// A bare pass of the data model over a track's clips: each taken out of the track from the
    /// end, then all put back.
    static void BareTrackPass(const std::shared_ptr<AbstractSequenceTrack>& track)
    {
        const std::vector<std::shared_ptr<AbstractSequenceObject>> clips(track->Objects().begin(),
                                                                         track->Objects().end());
        for (auto clip = clips.rbegin(); clip != clips.rend(); ++clip)
            track->RemoveObject(*clip);
        for (const auto& clip : clips)
            track->InsertObject(clip);
    }
    /// Pushes the command, undoes it and clears the history outside the timing.
    void Run(benchmark::State& state, AbstractCommand* command)
    {
        CommonModel::Push(model, command);
        Stack().undo();
        state.PauseTiming();
        Stack().clear();
        state.ResumeTiming();
    }

    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<Project> project;
    std::shared_ptr<SolidAsset> solid;
    std::shared_ptr<EditorSequence> sequence;
    std::shared_ptr<CommonModel> model;
};

void BM_RemoveAssetWithUsers(benchmark::State& state)
{
    const int users = int(state.range(0));
    Document doc(25.0);
    for (int s = 0; s < 10; ++s)
        doc.Shot(users / 20, true);
    doc.Clips(users / 2);
    doc.Cache();
    for (auto _ : state)
        doc.Run(state, new RemoveAssetCmd(doc.model, doc.solid, doc.project->Bin(), 0));
    state.SetComplexityN(users);
}
BENCHMARK(BM_RemoveAssetWithUsers)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_RetimeCompositeShot(benchmark::State& state)
{
    const int layers = int(state.range(0));
    Document doc(25.0);
    const auto shot = doc.Shot(layers, true);
    doc.Cache();
    CompositionAssetInfo info(shot);
    info.frameRate = 50.0;
    for (auto _ : state)
        doc.Run(state, new EditCompositionAssetCmd(doc.model, shot, info));
    state.SetComplexityN(layers);
}
BENCHMARK(BM_RetimeCompositeShot)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_RetimeSequence(benchmark::State& state)
{
    const int clips = int(state.range(0));
    Document doc(30.0);
    doc.Clips(clips);
    AudioVideoSettings settings = doc.sequence->Settings();
    settings.SetFrameRate(25.0);
    for (auto _ : state)
        doc.Run(state, new EditSequenceCmd(doc.model, settings));
    state.SetComplexityN(clips);
}
BENCHMARK(BM_RetimeSequence)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_DirtyingGrowth(benchmark::State& state)
{
    const std::vector<int> sizes = {100, 1000, 10000};
    /// Ten shots of N / 20 layers each and N / 2 clips, all showing the solid; the shots.
    const auto fill = [](Document& doc, int users) {
        std::vector<std::shared_ptr<CompositionAsset>> shots;
        for (int s = 0; s < 10; ++s)
            shots.push_back(doc.Shot(users / 20, true));
        doc.Clips(users / 2);
        return shots;
    };
    for (auto _ : state) {
        const auto edits = zdbench::MeasureSizes(sizes, [&](zdbench::GrowthRow& row) {
            Document doc(25.0);
            const auto shot = fill(doc, row.size).back();
            const auto model = kesp::ui::composition::CompositionModel::Create(doc.document, shot);
            model->Reset();
            const boost::any object = std::shared_ptr<AbstractLayer>(shot->Layers().At(0));
            float value = 0.0f;
            row.measured = zdbench::MedianMs(201, [&] {
                CommonModel::Push(model,
                                  new SetPropertyCmd(model, TypeAssetLayer, object, "rotationZ", QString(),
                                                     PropertyValue(value += 1.0f), nullptr, false));
                doc.Stack().undo();
            });
            doc.Stack().clear();
            row.bare = zdbench::MedianMs(201, [&] {
                PropertyEditing::SetStaticValueAndNotify(TypeAssetLayer, object, "rotationZ",
                                                         PropertyValue(value += 1.0f), model.get());
            });
        });
        zdbench::PrintGrowth("One layer edit (push and undo) among N users of an asset, against a bare "
                             "set-and-notify (growth: near 1x)",
                             edits, 0.0);
        const auto removals = zdbench::MeasureSizes(sizes, [&](zdbench::GrowthRow& row) {
            Document doc(25.0);
            const auto shots = fill(doc, row.size);
            doc.Cache();
            doc.MeasureStep(
                row, [&] { return new RemoveAssetCmd(doc.model, doc.solid, doc.project->Bin(), 0); },
                [&] { doc.BareRemoval(shots); });
        });
        // The goal is the removal's own growth: at most 12 times its cost for 10 times the users.
        // The data model's own removal and restore of the same users is shown beside it.
        zdbench::PrintSizeGrowth("Removing an asset with N users: build, redo, undo and clear (the baseline: the data "
                                 "model's own removal and restore of the same users)",
                                 removals, 1.2);
        const auto apart = zdbench::MeasureSizes(sizes, [&](zdbench::GrowthRow& row) {
            // One track of N clips that lie apart: its frames are N blocks.
            Document doc(25.0);
            doc.ClipsApart(row.size, 1);
            const auto track = doc.sequence->VideoTracks().front();
            doc.MeasureStep(
                row, [&] { return new RemoveTrackCmd(doc.model, track, doc.sequence); },
                [&] { Document::BareTrackPass(track); });
        });
        zdbench::PrintRatioGrowth("Removing a track of N clips apart from each other: build, redo, undo and clear, "
                                  "against the data model's own removal and restore of its clips",
                                  apart, 1.2);
        const auto assetEdits = zdbench::MeasureSizes(sizes, [&](zdbench::GrowthRow& row) {
            // One shot of N layers showing another plane; the edited plane shows in one layer.
            Document doc(25.0);
            const auto shot = doc.Shot(1, true);
            const auto plane = SolidAsset::Create(L"Other", KespColor(), 64, 64, 1.0);
            doc.project->Assets().All().PushBack(plane);
            for (int i = 0; i < row.size; ++i) {
                const auto layer = AssetLayer::Create(plane->ID(), L"Layer", i % 100, 100 + i % 100, true, false);
                layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
                shot->Layers().PushBack(layer);
                plane->Instances().Append(layer->AssetInstance());
            }
            SolidAssetInfo info(doc.solid);
            float green = 0.0f;
            row.measured = zdbench::MedianMs(201, [&] {
                info.color = KespColor(0.0f, green += 0.001f, 0.0f, 1.0f, false);
                CommonModel::Push(doc.model, new EditSolidAssetCmd(doc.model, doc.solid, info));
                doc.Stack().undo();
            });
            doc.Stack().clear();
        });
        zdbench::PrintGrowth("Editing an asset shown by one layer among N layers of other kinds: push and undo "
                             "(growth: near 1x)",
                             assetEdits, 0.0);
    }
}
BENCHMARK(BM_DirtyingGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
