// Effect rows dropped on another clip in the controls panel's tree of the editing sequence: a
// drop moving N effects (10, 100 and 1,000) from one clip to the shown clip through the tree's
// drop delegate, against the same move commands pushed in one transaction by hand (goal: at most
// 1.5 times). Each run is undone before the next, and the tree laid out again, outside the
// timing.

#include "commands/MoveEffectInstanceCmd.h"
#include "common/AssetUtilities.h"
#include "common/CommandProcessor.h"
#include "common/CommandTransaction.h"
#include "common/DataType.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/TimelinePropertyTree.h"
#include "sequence/SequenceModel.h"
#include "shell/TimelineControlPanel.h"

#include "bench/support/GrowthTable.h"

#include <QApplication>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace kesp::ledra;
namespace common = kesp::ui::common;
using kesp::ui::sequence::SequenceModel;

// A project with two solid clips on one video track, and a controls panel that has been told the
// second clip is selected. The constructor gives the first clip `moved` effects and prepares the
// drop arguments that carry them all over to the second.
struct TwoClips {
    explicit TwoClips(int moved)
    {
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(200);
        project = Project::Create(settings);
        auto plane = SolidAsset::Create(L"Plane", KespColor(1, 0, 0, 1, false), 20, 10, 1.0);
        project->Assets().All().PushBack(plane);
        const auto sequence = project->Sequence();
        sequence->InsertVideoTrack(0, VideoTrack::Create(L"Video"));
        // The clips take frames 0 to 40 and 50 to 90, so they share the track without overlapping
        // and stay inside the 200 frames.
        for (int i = 0; i < 2; ++i) {
            auto clip = AssetVisualObject::Create(plane);
            clip->SetFrames(i * 50, i * 50 + 40);
            sequence->VideoTracks()[0]->InsertObject(clip);
            common::AssetUtilities::AddAssetInstance(project->Assets(), clip->AssetInstance());
            clips.push_back(clip);
        }
        const qvtl::QvID plugin = qvtl::QvID::Generate();
        // One pass more than `moved`: with 10 to move, passes 0 to 9 fill the first clip and pass
        // 10 gives the shown clip its own effect, which is not added to `effects`.
        for (int i = 0; i <= moved; ++i) {
            // The first clip's effects are moved; the shown clip holds one of its own.
            const auto& owner = i < moved ? clips[0] : clips[1];
            auto effect = EffectInstance::Create(plugin, EffectInstance::VisualEffect, 1, L"Effect");
            effect->SetParent(owner->ID(), sequence->ID(), 1);
            owner->Dazezov().PushBack(effect);
            if (i < moved)
                effects.push_back(effect);
        }
        // The project is filled before the document and the model take it, and the model is reset
        // before the panel gets it and before a row is looked up by ID.
        document = std::make_shared<common::KespDocument>();
        document->SetProject(project);
        model = SequenceModel::Create(document);
        model->Reset();
        panel = std::make_unique<common::TimelineControlPanel>(qvtl::QvID::Generate(), nullptr, nullptr);
        panel->resize(900, 700);
        panel->SetModel(model);
        common::SelectionChangedMsg select(common::TypeVisualClip, clips[1]->ID(), qvtl::QvID::Null());
        model->Notify(select);
        // Lets work queued by the selection message run before the clip's row is located in the
        // tree.
        QApplication::processEvents();
        common::TimelinePropertyTree* tree = panel->PropertyTree();
        // The tree shows the filter proxy, so the source index of the clip's row has to be mapped
        // to a proxy index before visualRect can use it.
        const QModelIndex row = tree->FilterProxyModel()->mapFromSource(
            model->PropertyTreeModel().IndexFromItem(model->Rows().FindByID(clips[1]->ID())));
        data.globalPos = tree->viewport()->mapToGlobal(tree->visualRect(row).center());
        // Index 0 is the shown clip's own effect, so the dropped ones go in behind it.
        data.dropIndex = 1;
        for (const auto& effect : effects)
            ids[common::TypeAnyEffect].append(effect->ID());
    }
    // The panel lets go of the model and is destroyed first, while the model, the document and the
    // project are still held by their members.
    ~TwoClips()
    {
        panel->SetModel(nullptr);
        panel.reset();
    }
    QUndoStack& Stack() const { return *document->CommandProcessor().UndoStack(); }

    /// The median of five timed runs of `work`, each undone untimed.
    double Timed(const std::function<void()>& work)
    {
        std::vector<double> times;
        // In a QTreeView, indexAt carries out a layout that is still pending, so the first run
        // does not pay for the one left over from the setup.
        panel->PropertyTree()->indexAt(QPoint(0, 0));
        for (int run = 0; run < 5; ++run) {
            const auto start = std::chrono::steady_clock::now();
            work();
            times.push_back(zdbench::ElapsedMs(start));
            // Checked after the time is taken. A run that leaves effects behind is reported on
            // stderr, but its time still counts.
            if (clips[0]->Dazezov().size() != 0)
                std::fprintf(stderr, "the effects did not all move\n");
            // This is a single undo, so `work` has to leave all its moves on the stack as one
            // step. Otherwise the first clip would start the next run with fewer effects.
            Stack().undo();
            // A real drop comes after the drag's moves, which have laid the tree out again.
            panel->PropertyTree()->indexAt(QPoint(0, 0));
        }
        return zdbench::Median(times);
    }

    std::shared_ptr<Project> project;
    std::shared_ptr<common::KespDocument> document;
    std::shared_ptr<SequenceModel> model;
    std::vector<std::shared_ptr<AbstractSequenceObject>> clips;
    std::vector<std::shared_ptr<EffectInstance>> effects;
    std::unique_ptr<common::TimelineControlPanel> panel;
    common::DropManager::DropData data;
    common::DropManager::IdTable ids;
};

// Both sides run on the same TwoClips, the drop first. The hand-pushed moves therefore depend on
// the last undo of the drop having put the effects back on the first clip.
void BM_TreeEffectMoveGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({10, 100, 1000}, [](zdbench::GrowthRow& row) {
            TwoClips scene(row.size);
            row.measured = scene.Timed([&] { scene.panel->DropDelegate()->DropMove(scene.ids, scene.data); });
            const auto self = std::static_pointer_cast<common::CommonModel>(scene.model);
            row.bare = scene.Timed([&] {
                // The transaction lives until the lambda returns, so closing it is part of the
                // measured time, and the moves share one step for the undo in Timed.
                const common::CommandTransaction step(self, QStringLiteral("Bare"));
                // The target index grows with each effect to keep their order: three effects go to
                // 1, 2 and 3, behind the one the clip already has.
                for (std::size_t i = 0; i < scene.effects.size(); ++i)
                    common::CommonModel::Push(self,
                                              new common::MoveEffectInstanceCmd(self, scene.effects[i], scene.clips[0],
                                                                                0, scene.clips[1], 1 + i));
            });
        });
        zdbench::PrintGrowth("A drop of N effect rows on another clip in the controls panel's tree, against the "
                             "same move commands pushed in one transaction",
                             rows, 1.5);
    }
}
// One iteration is enough, as Timed repeats the work itself and takes the median.
BENCHMARK(BM_TreeEffectMoveGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
