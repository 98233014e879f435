// Clip drags on the editing-sequence timeline at 100, 1,000 and 10,000 clips on ten video
// tracks, each against a bare counterpart in the same run:
// - one move of a rolling edit (the clip and its neighbour) with the panel shown, its items,
//   messages and repaint (goal: at most 1.5 times a bare view over the same frames and rows
//   moving three rect items and repainting);
// - committing an end resize of 100 selected clips (goal: at most 1.5 times the same 100
//   ResizeObjectCmds pushed in one transaction).

#include "commands/ResizeObjectCmd.h"
#include "common/AssetUtilities.h"
#include "common/CommandProcessor.h"
#include "common/CommandTransaction.h"
#include "common/DataType.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "sequence/EditorSequenceWidget.h"
#include "sequence/SequenceModel.h"
#include "sequence/drag/SequenceObjectManager.h"
#include "sequence/timeline/SequenceTimelineGpxView.h"

#include "bench/sequence/SameViewAs.h"
#include "bench/support/GrowthTable.h"

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

using namespace kesp::ledra;
using kesp::ui::common::KespDocument;
using kesp::ui::sequence::EditorSequenceWidget;
using kesp::ui::sequence::SequenceModel;
using Clip = std::shared_ptr<AbstractSequenceObject>;

// Also the divisor that turns a clip count into clips per track; a remainder would be dropped, so
// counts should be multiples of ten.
constexpr int kTracks = 10;
constexpr int kClipFrames = 10;

/// Touching clips of ten frames on ten video tracks.
struct Sequence {
    // Builds the project first and the document and model last, so that the model is created and
    // reset over a complete timeline. For 100 clips the project gets 10 * 10 + 100 = 200 frames,
    // and the clips end at 100.
    explicit Sequence(int clips)
    {
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount((clips / kTracks) * kClipFrames + 100);
        project = Project::Create(settings);
        auto plane = SolidAsset::Create(L"Plane", KespColor(1, 0, 0, 1, false), 20, 10, 1.0);
        project->Assets().All().PushBack(plane);
        const auto sequence = project->Sequence();
        // Only the missing tracks are added, so any the new project already holds count towards
        // the ten.
        while (sequence->VideoTracks().size() < kTracks)
            sequence->InsertVideoTrack(sequence->VideoTracks().size(), VideoTrack::Create(L"Video"));
        const int perTrack = clips / kTracks;
        for (int t = 0; t < kTracks; ++t) {
            for (int i = 0; i < perTrack; ++i) {
                auto video = AssetVisualObject::Create(plane);
                // Clip 0 gets 0 and 10, clip 1 gets 10 and 20: each end value is the next clip's
                // start value, which leaves no gap between the neighbours a rolling edit works on.
                video->SetFrames(i * kClipFrames, i * kClipFrames + kClipFrames);
                sequence->VideoTracks()[std::size_t(t)]->InsertObject(video);
                kesp::ui::common::AssetUtilities::AddAssetInstance(project->Assets(), video->AssetInstance());
            }
        }
        document = std::make_shared<KespDocument>();
        document->SetProject(project);
        model = SequenceModel::Create(document);
        model->Reset();
    }
    // Nothing checks the range: the index must stay below the clips per track, which is 10 at the
    // smallest size. The result refers to the track's own element, so both callers copy the
    // pointer before they change the sequence.
    const Clip& ClipAt(int track, int index) const
    {
        return *(project->Sequence()->VideoTracks()[std::size_t(track)]->Objects().begin() + index);
    }
    // Selects through a message to the model, so it works with or without a widget. All IDs go
    // under the visual clip type, so the list must hold video clips only.
    void Select(const QList<Clip>& clips) const
    {
        QHash<int, QList<qvtl::QvID>> selection;
        for (const Clip& clip : clips)
            selection[kesp::ui::common::TypeVisualClip].append(clip->ID());
        kesp::ui::common::SelectionChangedMsg message(selection, kesp::ui::common::TypeNone, qvtl::QvID::Null(), 0, 0);
        model->Notify(message);
    }

    std::shared_ptr<Project> project;
    std::shared_ptr<KespDocument> document;
    std::shared_ptr<SequenceModel> model;
};

// Handling one event can queue others, such as layout and paint after a show, hence several
// rounds.
void Settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

void BM_RollMoveGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({100, 1000, 10000}, [](zdbench::GrowthRow& row) {
            Sequence sequence(row.size);
            EditorSequenceWidget widget(sequence.model, nullptr);
            widget.resize(1600, 700);
            widget.show();
            Settle();
            // The third clip of the first track, from 20 to 30, has a neighbour on either side.
            const Clip grabbed = sequence.ClipAt(0, 2);
            sequence.Select({grabbed});
            auto& manager = sequence.model->ObjectManager();
            // The manager is cleared before the clip and the operation are set, and the drag
            // begins last; the same operation number goes to both calls.
            manager.Reset();
            manager.SetGrabbedClip(grabbed);
            manager.SetOperation(19);
            manager.BeginDrag(19);
            int step = 0;
            QWidget* viewport = widget.VideoTimeline()->viewport();
            row.measured = zdbench::MedianMs(21, [&] {
                // The offset alternates between 2 and 1, so no move repeats the one before it.
                // repaint() paints at once, which keeps the painting inside the timed block;
                // update() would leave it for the event loop.
                manager.DragMove(1 + (++step % 2));
                viewport->repaint();
            });
            // Ends the drag and takes its edit back outside the timing, before the bare view is
            // built.
            manager.CommitDrag();
            sequence.document->CommandProcessor().UndoStack()->undo();

            QGraphicsScene scene;
            // Without an index the scene spends nothing on index upkeep when rects move, but a
            // lookup goes through all items.
            scene.setItemIndexMethod(QGraphicsScene::NoIndex);
            std::vector<QGraphicsRectItem*> items;
            const int perTrack = row.size / kTracks;
            // Items are stored track by track, at 40 units a frame and 48 a row: clip 2 of the
            // first track is items[2], at x = 800 and 400 wide.
            for (int t = 0; t < kTracks; ++t)
                for (int i = 0; i < perTrack; ++i)
                    items.push_back(scene.addRect(i * kClipFrames * 40.0, t * 48.0, kClipFrames * 40.0, 46));
            // Shown over the frames and rows the timeline shows at its opening zoom.
            QGraphicsView view(&scene);
            zdbench::ShowSameViewAs(view, *widget.VideoTimeline());
            row.bare = zdbench::MedianMs(21, [&] {
                // Shifts by 80 or 40 units, two frames or one. Each rect is set from its home
                // position, so shifts don't add up: item 2 moves between 880 and 840.
                const double shift = 40.0 * (1 + (++step % 2));
                for (int i = 2; i < 5; ++i)
                    items[std::size_t(i)]->setRect(i * kClipFrames * 40.0 + shift, 0, kClipFrames * 40.0, 46);
                view.viewport()->repaint();
            });
        });
        zdbench::PrintGrowth("One move of a rolling edit with the panel shown (items, messages, repaint), against a "
                             "bare view moving three rect items and repainting",
                             rows, 1.5);
    }
}
BENCHMARK(BM_RollMoveGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CommitResizeGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({100, 1000, 10000}, [](zdbench::GrowthRow& row) {
            Sequence sequence(row.size);
            QList<Clip> clips;
            // Takes the first ten clips of every track: i = 37 gives track 7, index 3. At 100
            // clips that is the whole timeline; at 10,000 the selection is still 100, so growth in
            // the time comes from the clips around it.
            for (int i = 0; i < 100; ++i)
                clips.append(sequence.ClipAt(i % kTracks, i / kTracks));
            sequence.Select(clips);
            auto& manager = sequence.model->ObjectManager();
            QUndoStack& stack = *sequence.document->CommandProcessor().UndoStack();
            std::vector<double> times;
            // Timed by hand because the drag has to be set up again for each run, and only the
            // commit should count.
            for (int run = 0; run < 9; ++run) {
                manager.Reset();
                manager.SetGrabbedClip(clips.front());
                manager.SetOperation(15);
                manager.BeginDrag(15);
                manager.DragMove(-1);
                const auto start = std::chrono::steady_clock::now();
                manager.CommitDrag();
                times.push_back(zdbench::ElapsedMs(start));
                // Takes the resize back after the clock is read, so the next run starts from the
                // same clip lengths.
                stack.undo();
            }
            row.measured = zdbench::Median(times);
            // The vector is shared by both loops; without this the bare median would include the
            // measured times.
            times.clear();
            for (int run = 0; run < 9; ++run) {
                const auto start = std::chrono::steady_clock::now();
                {
                    // The inner braces end the transaction before the elapsed time is read and
                    // before the undo, so its closing cost is counted here too.
                    const kesp::ui::common::CommandTransaction step(sequence.model, QStringLiteral("Resize"));
                    // Each end moves back by one and the start stays, the same change as
                    // DragMove(-1): a clip from 20 to 30 becomes 20 to 29. Looking up the track is
                    // part of the bare time.
                    for (const Clip& clip : clips)
                        kesp::ui::common::CommonModel::Push(
                            sequence.model,
                            new kesp::ui::common::ResizeObjectCmd(sequence.model, clip,
                                                                  sequence.model->CachedTrack(clip->ParentTrackID()),
                                                                  clip->StartFrame(), clip->EndFrame() - 1, false));
                }
                times.push_back(zdbench::ElapsedMs(start));
                stack.undo();
            }
            row.bare = zdbench::Median(times);
        });
        zdbench::PrintGrowth("Committing an end resize of 100 selected clips, against the same 100 "
                             "ResizeObjectCmds pushed in one transaction",
                             rows, 1.5);
    }
}
BENCHMARK(BM_CommitResizeGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
