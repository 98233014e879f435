// Removing a clip of the editing sequence that behaviour effects pick:
// - a sequence of N clips on ten video tracks, N / 10 of them with a behaviour effect whose
//   layer picker names the removed clip; building the removal (one clean-up child per pick),
//   redo and undo, for N = 1,000 and N = 10,000.
// Goal: ten times the clips cost at most twelve times the time.

#include "commands/RemoveObjectCmd.h"
#include "common/CommandProcessor.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "sequence/SequenceModel.h"

#include "BenchApplication.h"

#include <QCoreApplication>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

using zdbench::Application;

void BM_RemovePickedClip(benchmark::State& state)
{
    Application();
    const int clips = int(state.range(0));
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(250);
    const auto project = Project::Create(settings);
    const auto solid = SolidAsset::Create(L"Solid", KespColor(), 64, 64, 1.0);
    project->Assets().All().PushBack(solid);
    const auto document = std::make_shared<KespDocument>();
    document->SetProject(project);
    const auto model = kesp::ui::sequence::SequenceModel::Create(document);
    const auto sequence = project->Sequence();
    while (!sequence->VideoTracks().empty())
        sequence->RemoveTrack(sequence->VideoTracks().front()->ID());
    for (int t = 0; t < 10; ++t)
        sequence->InsertVideoTrack(std::size_t(t), VideoTrack::Create(L"V" + std::to_wstring(t + 1)));

    std::vector<std::shared_ptr<AbstractSequenceObject>> placed;
    for (int i = 0; i < clips; ++i) {
        const auto clip = AssetVisualObject::Create(solid);
        const int start = (i / 10) * 10;
        clip->SetFrames(start, start + 10);
        sequence->VideoTracks()[std::size_t(i % 10)]->InsertObject(clip);
        solid->Instances().Append(clip->AssetInstance());
        placed.push_back(clip);
    }
    const auto removed = placed[std::size_t(clips / 2)];
    const auto track = sequence->VideoTracks()[std::size_t((clips / 2) % 10)];
    for (int i = 0; i < clips; i += 10) {
        const auto& owner = placed[std::size_t(i + 1)];
        const auto effect = EffectInstance::Create(qvtl::QvID(), EffectInstance::BehaviorEffect, 1, L"Follow");
        effect->Properties()->CreateProperty("target", PropertyValue(removed->ID()));
        effect->SetPickerPropertyNames({"target"}, {});
        owner->BehaviorDazezov().PushBack(effect);
        // As the insert command and a project read leave it: the effect names its clip.
        effect->SetParent(owner->ID(), sequence->ID(), 1);
    }

    QUndoStack& stack = *document->CommandProcessor().UndoStack();
    for (auto _ : state) {
        CommonModel::Push(model, new RemoveObjectCmd(model, removed, track));
        stack.undo();
        state.PauseTiming();
        stack.clear();
        state.ResumeTiming();
    }
    state.SetComplexityN(clips);
}
BENCHMARK(BM_RemovePickedClip)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
