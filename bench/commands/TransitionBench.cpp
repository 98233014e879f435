// Removing the first transition of a track of N clips (neighbours sharing a transition) and
// undoing it, which puts the transition back at the head of the track's list, for N = 100,
// 1,000 and 10,000; beside it the bare list work of the same size (a find and an insert at the
// head of a vector of N shared pointers). Goal: ten times the clips cost at most twelve times
// the time.

#include "commands/TransitionCommands.h"
#include "common/CommandProcessor.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "sequence/SequenceModel.h"

#include "BenchApplication.h"
#include "bench/support/GrowthTable.h"

#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

struct Track {
    explicit Track(int clips)
    {
        zdbench::Application();
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(clips * 10 + 10);
        project = Project::Create(settings);
        const auto solid = SolidAsset::Create(L"Solid", KespColor(), 64, 64, 1.0);
        project->Assets().All().PushBack(solid);
        document->SetProject(project);
        const auto sequence = project->Sequence();
        while (!sequence->VideoTracks().empty())
            sequence->RemoveTrack(sequence->VideoTracks().front()->ID());
        sequence->InsertVideoTrack(0, VideoTrack::Create(L"V1"));
        track = sequence->VideoTracks().front();
        std::shared_ptr<AbstractSequenceObject> before;
        for (int i = 0; i < clips; ++i) {
            const auto clip = AssetVisualObject::Create(solid);
            clip->SetFrames(i * 10, i * 10 + 10);
            track->InsertObject(clip);
            solid->Instances().Append(clip->AssetInstance());
            if (before)
                track->AddTransition(Transition::Create(qvtl::QvID(), Transition::VideoTransition, 4, -2), before,
                                     clip);
            before = clip;
        }
        model = kesp::ui::sequence::SequenceModel::Create(document);
    }
    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<Project> project;
    std::shared_ptr<VideoTrack> track;
    std::shared_ptr<CommonModel> model;
};

void BM_ReattachFirstTransitionGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<zdbench::GrowthRow> rows;
        for (int clips : {100, 1000, 10000}) {
            Track scene(clips);
            QUndoStack& stack = *scene.document->CommandProcessor().UndoStack();
            zdbench::GrowthRow row;
            row.size = clips;
            row.measured = zdbench::MedianMs(5, [&] {
                const auto transition = scene.track->Transitions().front();
                CommonModel::Push(
                    scene.model,
                    new RemoveTransitionCmd(scene.model, transition, transition->FromObject(), transition->ToObject()));
                stack.undo();
            });
            stack.clear();
            std::vector<std::shared_ptr<Transition>> list(scene.track->Transitions());
            row.bare = zdbench::MedianMs(5, [&] {
                const auto first = list.front();
                list.erase(std::find(list.begin(), list.end(), first));
                benchmark::DoNotOptimize(std::find(list.begin(), list.end(), first));
                list.insert(list.begin(), first);
            });
            rows.push_back(row);
        }
        // The command also notifies the model and dirties frames; the ratio is not the goal, the
        // growth is (at most 12x for 10x the clips).
        zdbench::PrintGrowth("Undoing the removal of a track's first transition against bare list work", rows, 0.0);
    }
}
BENCHMARK(BM_ReattachFirstTransitionGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
