// What the editing sequence's model costs: a full Reset of four tracks of clips (two effects
// and a mask each, a transition between every second pair) shown in a tree view, against a
// plain item model of the same rows with a hash index by identifier; and one clip removed and
// inserted again among growing numbers of clips; and an insert at frame 0 that pushes every
// clip of the four tracks (one undo step, undone and redone) against a bare undo macro of the
// same clip moves; the copy of every clip to the clipboard and its reading back, against a bare
// XML serialise, stream write, read and parse of records with the same fields; and a drag of every clip ten frames
// later committed as one move; the paste of every clip in overlay mode over the clips it was
// copied from; a ripple delete of the first clip of every track against a bare
// undo macro of the same moves; and the edit limits of a 100-clip selection among growing
// numbers of clips; and a conform of the whole sequence to twice its frame rate.

#include "commands/SequenceTiming.h"
#include "common/AssetUtilities.h"
#include "common/CommandProcessor.h"
#include "common/CommandTransaction.h"
#include "common/DataType.h"
#include "common/InsertMsg.h"
#include "common/MimeFormat.h"
#include "common/RemoveMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/TimelineItem.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/GradeVisualObject.h"
#include "engines/ledra/sequence/SequenceObjectList.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "sequence/RippleEditTools.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceModel.h"
#include "sequence/SequenceTools.h"

#include "bench/sequence/SequenceBenchProject.h"
#include "bench/support/GrowthTable.h"

#include <QDataStream>
#include <QHash>
#include <QMimeData>
#include <QStandardItemModel>
#include <QTreeView>
#include <QUndoCommand>
#include <QUndoStack>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <sstream>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using namespace kesp::ledra;
using namespace kesp::ui::common;
using kesp::ui::sequence::SequenceModel;

/// A project whose sequence has four video tracks sharing `clips` clips.
struct Edit : zdbench::SequenceBenchProject {
    // Integer division shares out the clips, so 10 asked for gives 2 a track and 8 in total, and
    // 100 gives 25 a track. The clips are ten frames long and touch: clip i runs from frame i * 10
    // to i * 10 + 10. The model is opened last, once the tracks hold their clips.
    explicit Edit(int clips)
        : SequenceBenchProject(clips * 10 + 10, 4, 0)
    {
        const auto& tracks = project->Sequence()->VideoTracks();
        const int perTrack = clips / 4;
        for (std::size_t t = 0; t < tracks.size(); ++t) {
            // Starts out empty for each track, so a transition joins neighbours on one track and
            // does not reach across tracks.
            std::shared_ptr<AssetVisualObject> previous;
            for (int i = 0; i < perTrack; ++i) {
                auto clip = MakeClip<AssetVisualObject>(i * 10, i * 10 + 10);
                for (int e = 0; e < 2; ++e) {
                    auto effect =
                        EffectInstance::Create(qvtl::QvID::Generate(), EffectInstance::VisualEffect, 1, L"Fx");
                    effect->SetParentID(clip->ID());
                    clip->Dazezov().PushBack(effect);
                }
                clip->Masks().PushBack(Mask::Create(clip->ID(), L"Mask"));
                Place(*tracks[t], clip, false);
                // Odd clips are joined to the one before, giving the pairs 0-1, 2-3 and so on;
                // with 25 clips a track that is 12 transitions, and clip 24 stays unjoined. Both
                // clips have been placed on the track by this point.
                if (previous && i % 2 == 1)
                    tracks[t]->AddTransition(Transition::Create(qvtl::QvID::Generate(), 2, 4, -2), previous, clip);
                previous = clip;
            }
        }
        Open();
    }
};

/// Every clip of the edit selected, as Select All leaves them.
void SelectAllClips(Edit& edit)
{
    // The IDs from the four tracks go into one list under the clip type, and the selection reaches
    // the model as a message. The paste benchmark needs this done before CopyClips, which is given
    // the model and no list of clips.
    QHash<int, QList<qvtl::QvID>> all;
    for (const auto& track : edit.project->Sequence()->VideoTracks())
        for (const auto& clip : track->Objects())
            all[TypeVisualClip].append(clip->ID());
    SelectionChangedMsg select(all, TypeNone, qvtl::QvID::Null(), 0, 0);
    edit.model->Notify(select);
}

/// The model's rows copied into a plain item model, each indexed by its identifier.
void CopyRows(const std::shared_ptr<TreeItem>& row, QStandardItem* into, QHash<QString, QStandardItem*>& index)
{
    // Walks depth first and skips the row passed in, so the root gets no item of its own. A
    // child's subtree is filled before the child is appended, so a model showing `into` gets a
    // single row insertion with the branch already inside. appendRow hands the item over to its
    // parent; the index merely points at it and is valid only as long as the model lives.
    for (const auto& child : row->Children()) {
        auto* item = new QStandardItem(child->Label());
        index.insert(QString::fromStdString(child->ID().ToStdString()), item);
        CopyRows(child, item, index);
        into->appendRow(item);
    }
}

void BM_ResetGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({10, 100, 1000}, [](zdbench::GrowthRow& row) {
            Edit edit(row.size);
            QTreeView view;
            // The view is attached before the timing starts, so its reaction to the reset is part
            // of the measured time.
            view.setModel(&edit.model->PropertyTreeModel());
            row.measured = zdbench::MedianMs(5, [&] { edit.model->Reset(); });
            const auto root = edit.model->PropertyTreeModel().RootItem();
            row.bare = zdbench::MedianMs(5, [&] {
                // Model, view and index are built and torn down within the timed pass. The model
                // is declared before the view and so outlives it, and the view is attached while
                // the model is still empty, so it sees the rows arrive.
                QStandardItemModel plain;
                QTreeView bareView;
                bareView.setModel(&plain);
                QHash<QString, QStandardItem*> index;
                CopyRows(root, plain.invisibleRootItem(), index);
                benchmark::DoNotOptimize(index.size());
            });
        });
        zdbench::PrintGrowth("Reset of four tracks of clips (two effects and a mask each) shown in a tree view, "
                             "against a plain item model of the same rows with a hash index",
                             rows, 3.0);
    }
}
BENCHMARK(BM_ResetGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

// Sends the model the remove and insert messages directly, with no undo step opened around them
// here. The insert puts back what the remove took, so the samples start from the same rows.
void BM_RemoveAndReinsertGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({100, 1000, 10000}, [](zdbench::GrowthRow& row) {
            Edit edit(row.size);
            QTreeView view;
            view.setModel(&edit.model->PropertyTreeModel());
            edit.model->Reset();
            const auto& track = edit.project->Sequence()->VideoTracks().front();
            // Takes a clip near the middle of the first track: with 25 clips, 25 / 2 - 1 is index
            // 11. The track needs at least two clips, since a single one would give index -1. The
            // shared pointer held here keeps the clip alive between removal and insertion.
            const auto clip = track->Objects().At(track->Objects().Count() / 2 - 1);
            // Each sample is a fraction of a millisecond: enough of them for a steady median.
            row.measured = zdbench::MedianMs(301, [&] {
                RemoveMsg remove(TypeVisualClip, clip, track->ID(), 0, 0);
                edit.model->Notify(remove);
                InsertMsg insert(TypeVisualClip, clip, track->ID(), 0);
                edit.model->Notify(insert);
            });
        });
        zdbench::PrintGrowth("One clip (with its effects and mask) removed and inserted again", rows, 0.0);
    }
}
BENCHMARK(BM_RemoveAndReinsertGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

/// One clip moved within its track on the data model, the bare counterpart of the insert's moves.
class BareMove : public QUndoCommand {
public:
    // Both frames are fixed when the command is built, so it must be built while the clip still
    // stands where the move is to begin. A clip at 30 with offset 150 goes to 180 on redo and back
    // to 30 on undo, however often the two are repeated. Passing `parent` makes the command a
    // child of the macro, which then runs and deletes it.
    BareMove(const std::shared_ptr<VideoTrack>& track, const std::shared_ptr<AbstractSequenceObject>& clip, int offset,
             QUndoCommand* parent)
        : QUndoCommand(parent)
        , m_track(track)
        , m_clip(clip)
        , m_from(clip->StartFrame())
        , m_to(clip->StartFrame() + offset)
    {
    }
    void redo() override { m_track->Objects().Move(m_clip, m_to, true); }
    void undo() override { m_track->Objects().Move(m_clip, m_from, true); }

private:
    // Shared ownership keeps the track and the clip alive as long as the command sits on an undo
    // stack.
    std::shared_ptr<VideoTrack> m_track;
    std::shared_ptr<AbstractSequenceObject> m_clip;
    int m_from;
    int m_to;
};

/// A bare undo macro moving every clip of the video tracks from the `first` of each track on,
/// last clip first when `backwards`, by `offset(clip)` frames.
QUndoCommand* BareMoves(const Edit& edit, std::size_t first, bool backwards,
                        const std::function<int(const AbstractSequenceObject&)>& offset)
{
    // The caller owns the macro until it is pushed onto a stack, and the push carries out the
    // moves at once. Redo runs the child commands in the order they were added and undo in
    // reverse, so one order serves both. With an offset of 150 the last clip must go first, or
    // clip 0 moved to frame 150 would land on clip 15.
    auto* macro = new QUndoCommand(QStringLiteral("Moves"));
    for (const auto& track : edit.project->Sequence()->VideoTracks()) {
        // Works on a copy of the track's clip pointers, so dropping the first ones and reversing
        // the order leaves the track's own list as it is.
        std::vector<std::shared_ptr<AbstractSequenceObject>> clips(track->Objects().begin(), track->Objects().end());
        // A track with no clip left to move adds no command, and the check keeps begin() + first
        // within the vector.
        if (first >= clips.size())
            continue;
        clips.erase(clips.begin(), clips.begin() + static_cast<std::ptrdiff_t>(first));
        if (backwards)
            std::reverse(clips.begin(), clips.end());
        for (const auto& clip : clips)
            new BareMove(track, clip, offset(*clip), macro);
    }
    return macro;
}

void BM_InsertClipsGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({100, 1000, 10000}, [](zdbench::GrowthRow& row) {
            Edit edit(row.size);
            edit.model->Reset();
            const auto plane = edit.project->Assets().All().At(0);
            QUndoStack& stack = *edit.document->CommandProcessor().UndoStack();
            // The closing undo brings the sequence back to where the sample began, so the next
            // sample and the bare pass start from the same clips. An undone command stays on a
            // QUndoStack until the next push deletes it, so the stack does not grow with the
            // samples.
            row.measured = zdbench::MedianMs(3, [&] {
                kesp::ui::sequence::SequenceTools::InsertClips(edit.model, plane, 0);
                stack.undo();
                stack.redo();
                stack.undo();
            });
            row.bare = zdbench::MedianMs(3, [&] {
                // A stack of its own keeps these commands out of the document's undo history and
                // deletes them when the pass ends.
                QUndoStack bare;
                bare.push(BareMoves(edit, 0, true, [](const AbstractSequenceObject&) { return 150; }));
                bare.undo();
                bare.redo();
                bare.undo();
            });
        });
        zdbench::PrintGrowth("An insert at frame 0 pushing every clip of four tracks (done, undone, redone, undone), "
                             "against a bare undo macro of the same clip moves",
                             rows, 4.0);
    }
}
BENCHMARK(BM_InsertClipsGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

/// Every clip of one track moved on by 150 frames and back, each move followed by a look-up of
/// the frame it now starts at, as an edit's moves are followed by the model's look-ups.
void BM_ClipListMoveAndLookUpGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({1000, 10000, 100000}, [](zdbench::GrowthRow& row) {
            SequenceObjectList list;
            std::vector<std::shared_ptr<AbstractSequenceObject>> clips;
            for (int i = 0; i < row.size; ++i) {
                auto clip = GradeVisualObject::Create(1, 1);
                clip->SetFrames(i * 10, i * 10 + 10);
                clips.push_back(clip);
                list.Insert(clip);
            }
            // One look-up ahead of the timing, so that a cost tied to the first look-up does not
            // fall on the first sample.
            benchmark::DoNotOptimize(list.FindOnFrame(0));
            int offset = 150;
            // Moved on last clip first and back first clip first, as an insert and its undo do,
            // so that no clip passes another.
            const auto moveAll = [&](bool lookUp) {
                const auto move = [&](const std::shared_ptr<AbstractSequenceObject>& clip) {
                    list.Move(clip, clip->StartFrame() + offset, false);
                    if (lookUp)
                        benchmark::DoNotOptimize(list.FindOnFrame(clip->StartFrame()));
                };
                if (offset > 0)
                    std::for_each(clips.rbegin(), clips.rend(), move);
                else
                    std::for_each(clips.begin(), clips.end(), move);
                // Turns the next pass round: 150, then -150, and so on. An even number of passes,
                // such as the four asked for below, leaves the clips where they started and
                // `offset` at 150 again, so the bare timing repeats the same moves.
                offset = -offset;
            };
            row.measured = zdbench::MedianMs(4, [&] { moveAll(true); });
            row.bare = zdbench::MedianMs(4, [&] { moveAll(false); });
        });
        zdbench::PrintGrowth("Every clip of a track moved, each move followed by a look-up, against the moves alone",
                             rows, 0.0);
    }
}
BENCHMARK(BM_ClipListMoveAndLookUpGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ConformToFrameRateGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({100, 1000, 10000}, [](zdbench::GrowthRow& row) {
            Edit edit(row.size);
            edit.model->Reset();
            QUndoStack& stack = *edit.document->CommandProcessor().UndoStack();
            row.measured = zdbench::MedianMs(3, [&] {
                {
                    // The inner block destroys the transaction before undo runs, so the undo acts
                    // on a finished step.
                    CommandTransaction transaction(edit.model, QStringLiteral("Set Editor Settings"));
                    kesp::ui::sequence::SequenceTiming::ConformToFrameRate(edit.model, edit.project->Sequence(), 50.0);
                }
                stack.undo();
            });
            row.bare = zdbench::MedianMs(3, [&] {
                QUndoStack bare;
                // Adding a clip's start frame to itself doubles it, as going from 25 to 50 fps
                // does: 30 becomes 60 and 0 stays 0. The last clip goes first, because clip 1
                // moved from 10 to 20 ahead of the others would land on clip 2.
                bare.push(BareMoves(edit, 0, true, [](const AbstractSequenceObject& clip) {
                    return static_cast<int>(clip.StartFrame());
                }));
                bare.undo();
            });
        });
        zdbench::PrintGrowth("A conform from 25 to 50 fps of four tracks of clips with a transition every second "
                             "pair (done and undone), against a bare undo macro of a move of every clip",
                             rows, 4.0);
    }
}
BENCHMARK(BM_ConformToFrameRateGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MoveClipsGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({100, 1000, 10000}, [](zdbench::GrowthRow& row) {
            Edit edit(row.size);
            edit.model->Reset();
            kesp::ui::sequence::SequenceCommon::DragPlacement placement;
            const auto& tracks = edit.project->Sequence()->VideoTracks();
            // Builds the state of a drag in progress once, ahead of the timing. A timeline item is
            // made for the clip, announced to the model and then set ten frames later, while this
            // code leaves the clip at its old start; a clip at 30 has its item at 40. The loop
            // counts the tracks because the item is given its track's index.
            for (std::size_t t = 0; t < tracks.size(); ++t)
                for (const auto& clip : tracks[t]->Objects()) {
                    const auto item = TimelineItem::CreateForClip(clip, static_cast<std::int64_t>(t));
                    InsertMsg insert(TypeTimelineItem, item, qvtl::QvID::Null(), 0);
                    edit.model->Notify(insert);
                    item->SetStartFrame(clip->StartFrame() + 10);
                    placement.objects.append(clip);
                }
            placement.horizontalDirection = 1;
            QUndoStack& stack = *edit.document->CommandProcessor().UndoStack();
            row.measured = zdbench::MedianMs(3, [&] {
                {
                    const CommandTransaction step(edit.model, QStringLiteral("Move Sequence Clip(s)"));
                    // The 10 passed here equals the shift given to the timeline items above, so
                    // the two must be changed together. The undo after the block puts the clips
                    // back for the next sample.
                    kesp::ui::sequence::SequenceTools::MoveClips(edit.model, placement, false, 10, 0, Qt::NoModifier);
                }
                stack.undo();
            });
        });
        zdbench::PrintGrowth("Every clip of four tracks dragged ten frames later and committed (then undone)", rows,
                             0.0);
    }
}
BENCHMARK(BM_MoveClipsGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PasteClipsGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({100, 1000, 10000}, [](zdbench::GrowthRow& row) {
            Edit edit(row.size);
            edit.model->Reset();
            // The overwritten clips leave their asset's instance list.
            for (const auto& track : edit.project->Sequence()->VideoTracks())
                for (const auto& clip : track->Objects())
                    AssetUtilities::AddAssetInstance(edit.project->Assets(), clip->AssetInstance());
            SelectAllClips(edit);
            // The copied data is owned here and made once, outside the timing; the samples read
            // from it through a plain pointer. The selection must have been sent to the model by
            // then.
            const std::unique_ptr<QMimeData> mime(kesp::ui::sequence::SequenceTools::CopyClips(edit.model));
            const auto target = edit.project->Sequence()->VideoTracks().front();
            QUndoStack& stack = *edit.document->CommandProcessor().UndoStack();
            // Pasting at frame 0 with the first track as target brings the clips onto the frames
            // they came from, so the overlay has existing clips to overwrite. The undo restores
            // those, and the next sample meets a full sequence again.
            row.measured = zdbench::MedianMs(3, [&] {
                kesp::ui::sequence::SequenceTools::PasteClips(edit.model, mime.get(), 0, target,
                                                              kesp::ui::sequence::SequenceTools::PasteOverlay);
                stack.undo();
            });
        });
        zdbench::PrintGrowth("Every clip of four tracks (half of them joined by transitions) pasted in overlay mode "
                             "over the clips they were copied from (then undone)",
                             rows, 0.0);
    }
}
BENCHMARK(BM_PasteClipsGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RippleDeleteClipsGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({100, 1000, 10000}, [](zdbench::GrowthRow& row) {
            Edit edit(row.size);
            edit.model->Reset();
            using kesp::ui::sequence::RippleEditTools;
            // Holds the earliest clip of each track. The set is fixed before the timing, and the
            // undo in the sample brings those clips back for the next one.
            RippleEditTools::ClipSet firsts;
            for (const auto& track : edit.project->Sequence()->VideoTracks()) {
                const auto first = track->Objects().FirstByTime();
                // Removed clips leave their asset's instance list.
                AssetUtilities::AddAssetInstance(edit.project->Assets(), first->AssetInstance());
                firsts.insert(first);
            }
            QUndoStack& stack = *edit.document->CommandProcessor().UndoStack();
            kesp::ui::sequence::SequenceEditRecords records;
            row.measured = zdbench::MedianMs(3, [&] {
                // A fresh set for each pass: CanRippleDeleteClip receives it by pointer to fill
                // in, and RippleDeleteClips then takes it as input, so the check has to run first.
                RippleEditTools::TrackSet participants;
                RippleEditTools::CanRippleDeleteClip(*edit.project->Sequence(), firsts, &participants);
                RippleEditTools::RippleDeleteClips(edit.model, participants, firsts, records);
                stack.undo();
            });
            row.bare = zdbench::MedianMs(3, [&] {
                QUndoStack bare;
                // Starts at index 1, since the deleted first clip has no move of its own. The
                // order is first clip first because the clips move to earlier frames: clip 2 can
                // go from 20 to 10 once clip 1 has gone from 10 to 0.
                bare.push(BareMoves(edit, 1, false, [](const AbstractSequenceObject&) { return -10; }));
                bare.undo();
            });
        });
        zdbench::PrintGrowth("A ripple delete of the first clip of four tracks pulling every other clip (done, "
                             "undone), against a bare undo macro of the same clip moves",
                             rows, 4.0);
    }
}
BENCHMARK(BM_RippleDeleteClipsGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_EditLimitsGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({1000, 10000, 100000}, [](zdbench::GrowthRow& row) {
            Edit edit(row.size);
            edit.model->Reset();
            QList<std::shared_ptr<AbstractSequenceObject>> selection;
            const auto& track = edit.project->Sequence()->VideoTracks().front();
            // The selection stops at 100 clips for the three sizes, the smallest of which has 250
            // clips on this track, so growth in the time comes from the clips that are not
            // selected. Below 400 clips in total the track would hold fewer than 100.
            for (const auto& clip : track->Objects()) {
                if (selection.size() == 100)
                    break;
                selection.append(clip);
            }
            int sum = 0;
            row.measured = zdbench::MedianMs(5, [&] {
                // One sample asks for the limits twelve times, for operations 14 to 25 on the same
                // selection. The sum of the ranges goes to DoNotOptimize after the timing, so the
                // calls cannot be optimised away as unused.
                for (int op = 14; op <= 25; ++op) {
                    const auto range =
                        kesp::ui::sequence::SequenceCommon::EditLimits(*edit.model, op, selection, selection.front());
                    sum += range.left + range.right;
                }
            });
            benchmark::DoNotOptimize(sum);
        });
        zdbench::PrintGrowth("The edit limits of every drag operation for 100 selected clips among all clips", rows,
                             0.0);
    }
}
BENCHMARK(BM_EditLimitsGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CopyAndReadGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({100, 1000, 10000}, [](zdbench::GrowthRow& row) {
            Edit edit(row.size);
            edit.model->Reset();
            // The selection and the clips' XML are gathered in one walk ahead of the timing, so
            // the bare pass works on the text of the same clips that the model copies.
            QHash<int, QList<qvtl::QvID>> all;
            std::vector<QString> texts;
            for (const auto& track : edit.project->Sequence()->VideoTracks())
                for (const auto& clip : track->Objects()) {
                    all[TypeVisualClip].append(clip->ID());
                    XmlDocument document;
                    XmlNode root = document.AppendRootElementNode(QStringLiteral("SequenceObjects"));
                    texts.push_back(clip->Serialize(root).ToXmlString());
                }
            SelectionChangedMsg select(all, TypeNone, qvtl::QvID::Null(), 0, 0);
            edit.model->Notify(select);
            row.measured = zdbench::MedianMs(3, [&] {
                // The copied data is made anew and freed in each sample, so writing and reading
                // are both timed. QDataStream keeps its own reference to the byte array, so the
                // temporary returned by data() may go.
                std::unique_ptr<QMimeData> mime(kesp::ui::sequence::SequenceTools::CopyClips(edit.model));
                QDataStream stream(mime->data(MimeFormat::SequenceObject()));
                kesp::ui::sequence::SequenceCommon::SequenceClipboardRead read;
                kesp::ui::sequence::SequenceCommon::ReadSequenceObjects(*edit.model, stream, read);
                benchmark::DoNotOptimize(read.clips.size());
            });
            // The same fields per record: the clip's XML serialised from a parsed tree, the
            // track index, two transition texts and plug-ins, two identifiers, the assets.
            std::vector<pugi::xml_document> trees(texts.size());
            // Parsing here, outside the timing, leaves the bare pass with ready trees to
            // serialise. The vector was created at full size and is filled in place, because pugi
            // documents cannot be copied.
            for (std::size_t i = 0; i < texts.size(); ++i)
                trees[i].load_string(texts[i].toStdString().c_str());
            row.bare = zdbench::MedianMs(3, [&] {
                QByteArray bytes;
                {
                    QDataStream out(&bytes, QIODevice::WriteOnly);
                    // QDataStream stores no field tags, so the reader below must take the same
                    // types in the same order: two qint32 up front, then for each record a qint32,
                    // the XML, a quint64, six strings and a byte array. A field left out or of
                    // another width would shift what follows it.
                    out << qint32(trees.size()) << qint32(-1);
                    for (const auto& tree : trees) {
                        std::ostringstream xml;
                        tree.save(xml, "  ");
                        out << qint32(10) << QString::fromStdString(xml.str()) << quint64(0) << QString() << QString()
                            << QString() << QString() << QStringLiteral("id") << QStringLiteral("linked")
                            << QByteArray();
                    }
                }
                QDataStream in(bytes);
                qint32 count = 0;
                qint32 grab = 0;
                in >> count >> grab;
                // Counts the records whose XML parses; a failed parse adds 0. Handing the count to
                // DoNotOptimize keeps the parsing from being dropped as unused work.
                std::size_t parsed = 0;
                for (qint32 i = 0; i < count; ++i) {
                    qint32 kind = 0;
                    QString xml, a, b, c, d, id, linked;
                    quint64 track = 0;
                    QByteArray assets;
                    in >> kind >> xml >> track >> a >> b >> c >> d >> id >> linked >> assets;
                    pugi::xml_document tree;
                    parsed += tree.load_string(xml.toStdString().c_str()) ? 1 : 0;
                }
                benchmark::DoNotOptimize(parsed);
            });
        });
        zdbench::PrintGrowth("Every clip (half of them joined by transitions) copied to the clipboard and read back, "
                             "against a bare XML serialise, stream write, read and parse of the same fields",
                             rows, 3.0);
    }
}
BENCHMARK(BM_CopyAndReadGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
