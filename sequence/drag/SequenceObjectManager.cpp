/*
 * Drives a timeline drag from press to release through provisional timeline items, so that the
 * clips' own frames stay the fixed base to measure from. BeginDrag chooses the affected clips and
 * caches an item for each, and DragMove recomputes those items from the clips plus the whole
 * offset. ApplyDrag then compares each item's present frames with its initial ones and turns the
 * difference into commands or into records for a viewer. Classify is shared by the preview and the
 * edit, so both move the same edge. The list of cached identifiers and the viewer flag outlive
 * Reset, which lets Withdraw clean up after a drag that was not committed.
 */
#include "sequence/drag/SequenceObjectManager.h"

#include "commands/MoveKeyFrameCmd.h"
#include "commands/ResizeObjectCmd.h"
#include "commands/SetFieldCmd.h"
#include "commands/TrackCommands.h"
#include "common/CommandTransaction.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/EditingViewerData.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/KeyFrameTimeShifter.h"
#include "common/RemoveMsg.h"
#include "common/TimelineItem.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "sequence/RippleEditTools.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceEditTarget.h"
#include "sequence/SequenceModel.h"
#include "sequence/SequenceModelPrivate.h"
#include "sequence/SequenceTools.h"

#include <boost/any.hpp>

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

namespace kesp::ui::sequence {

namespace {

using ClipPtr = SequenceObjectManager::ClipPtr;
using TrackPtr = std::shared_ptr<ledra::AbstractSequenceTrack>;

constexpr int kViewerNormal = viewer::ViewerModeNormal;
constexpr int kViewerEditing = viewer::ViewerModeEditing;
constexpr int kFieldViewerMode = 9100;
constexpr int kFieldItemStart = 5650;
constexpr int kFieldItemLength = 5651;

// Throws for an object that is neither visual nor audio, so a new source start cannot be filed
// under a wrong data type.
int ClipDataType(const ledra::AbstractSequenceObject& clip)
{
    switch (clip.Type()) {
    case ledra::AbstractSequenceObject::Visual: return common::TypeVisualClip;
    case ledra::AbstractSequenceObject::Audio: return common::TypeAudioClip;
    default: throw std::invalid_argument("Unknown object type");
    }
}

/// The clip's asset instance when it plays media or a composite shot, whose first source frame
/// edits move; null for generated clips.
std::shared_ptr<ledra::SequenceAssetInstance> MovableSource(const ledra::AbstractSequenceObject& clip)
{
    if (clip.ContentType() != ledra::AbstractSequenceObject::Content_Asset)
        return nullptr;
    auto instance = clip.AssetInstance();
    if (!instance)
        return nullptr;
    // Other asset types give null too, and a slip or start trim then leaves the source start as it
    // is.
    const auto type = instance->GetAssetType();
    return type == ledra::AssetType_Media || type == ledra::AssetType_Composition ? instance : nullptr;
}

// Compares the pointers themselves, so a clip is found by identity and not by equal frames or
// identifiers.
bool Holds(const QList<ClipPtr>& list, const ClipPtr& clip)
{
    return std::find(list.begin(), list.end(), clip) != list.end();
}

bool SameTrack(const ClipPtr& a, const ClipPtr& b) { return a->ParentTrackID() == b->ParentTrackID(); }

/// Whether every other listed clip of the clip's track starts strictly later (side 1) or ends
/// strictly earlier (side 2).
bool Outermost(int side, const ClipPtr& clip, const QList<ClipPtr>& clips)
{
    for (const ClipPtr& other : clips) {
        if (other == clip || !SameTrack(other, clip))
            continue;
        // The comparison includes equality, so of two clips on one track with the same start
        // neither is outermost on side 1. With clips 10 to 20 and 30 to 40 listed, side 1 accepts
        // the first and side 2 the second; a clip alone on its track passes both.
        if (side == 1 ? other->StartFrame() <= clip->StartFrame() : other->EndFrame() >= clip->EndFrame())
            return false;
    }
    return true;
}

/// Milliseconds of `frames` sequence frames, truncated toward zero.
int MillisecondsOf(const SequenceModel& model, int frames)
{
    // Truncation gives a shift and its reverse the same size: at 33.37 ms per frame, 3 frames
    // become 100 and -3 frames become -100.
    return static_cast<int>(frames * ledra::AudioVideoSettings::MsPerFrame(model.Settings().FrameRate()));
}

} // namespace

// Constructing from the weak pointer, where lock() would return null, makes an expired model throw
// here, so callers use the result without a null check.
std::shared_ptr<SequenceModel> SequenceObjectManager::Model() const { return std::shared_ptr<SequenceModel>(m_model); }

// The empty text doubles as CommitDrag's test for "not a drag": idle operation 10 ends there. Up
// to 21 and again for 24 and 25, even codes drag the start edge and odd codes the end edge.
QString SequenceObjectManager::UndoText(int operation)
{
    switch (operation) {
    case 14:
    case 15: return tr("Resize Clips");
    case 16:
    case 17: return tr("Resize Clip");
    case 18:
    case 19: return tr("Rolling Edit Clips");
    case 20:
    case 21: return tr("Ripple Edit Clips");
    case 22: return tr("Slip Clips");
    case 23: return tr("Slide Clips");
    case 24:
    case 25: return tr("Rate Stretch Clips");
    default: return QString();
    }
}

// Leaves m_cachedIds and m_viewerSwitched alone, because Withdraw still needs them for whatever is
// left in the model. The grabbed clip is cleared, so it has to be set after this call. INT_MIN in
// the posted pair keeps the first post of the next drag, even one at offset 0, from being taken
// for a repeat.
void SequenceObjectManager::Reset()
{
    m_grabbed.reset();
    m_dragClips.clear();
    m_selection.clear();
    m_slideLeft.clear();
    m_slideRight.clear();
    m_operation = 10;
    m_delta = 0;
    m_editingViewOn = false;
    m_postedStart = INT_MIN;
    m_postedEnd = INT_MIN;
}

void SequenceObjectManager::PostViewerMode(int mode)
{
    const auto model = Model();
    common::FieldChangeMsg message;
    message.type = common::TypeEditingViewerState;
    message.id = model->Project() ? model->Project()->ID() : qvtl::QvID::Null();
    message.object = mode;
    message.field = kFieldViewerMode;
    message.marker = 1;
    message.broadcast = true;
    model->Notify(message);
}

void SequenceObjectManager::Withdraw()
{
    const auto model = Model();
    // The loops below run on a copy and the member is emptied before any message goes out, so a
    // repeated call finds nothing left to withdraw.
    const QList<qvtl::QvID> ids = m_cachedIds;
    m_cachedIds.clear();
    // Keyframes that followed the drag live go back to where they were before it.
    common::KeyFrameTimeShifter& shifter = model->TimeShifter();
    for (const qvtl::QvID& id : ids)
        shifter.ShiftObjectKeyFrames(id, 0, common::KeyFrameTimeShifter::Mode::Preview);
    // Has to follow the loop above, since the zero shifts are measured from the remembered times
    // that this call drops.
    shifter.ForgetStartTimes();
    for (const qvtl::QvID& id : ids) {
        // An item that has already left the model gets no removal message.
        if (!model->Internal().timelineItems.count(id))
            continue;
        common::RemoveMsg message(common::TypeTimelineItem, id, boost::any(model->CachedTimelineItem(id)));
        message.broadcast = true;
        model->Notify(message);
    }
    // Tests this flag and not m_editingViewOn, which Reset may have cleared while the viewer was
    // still switched.
    if (m_viewerSwitched) {
        m_viewerSwitched = false;
        PostViewerMode(kViewerNormal);
    }
}

// Relies on Reset having emptied the drag and slide lists: only the selection is cleared here, and
// most operations append to what is there. Operations 16 and 17 also need the grabbed clip to be
// set beforehand.
void SequenceObjectManager::BeginDrag(int operation)
{
    const auto model = Model();
    // A drag that never reached its release (its items still cached) is ended here, so that the
    // new one can cache its own items.
    Withdraw();
    m_operation = operation;
    m_selection.clear();
    for (const ClipPtr& clip : SequenceTools::SelectedSequenceObjects(*model))
        m_selection.append(clip);
    const auto sequence = model->Sequence();
    switch (operation) {
    case 16:
    case 17:
        // These two resize the grabbed clip alone, whatever else is selected; with no clip
        // grabbed, no item is cached.
        if (m_grabbed)
            m_dragClips.append(m_grabbed);
        break;
    case 14:
    case 15:
    case 22:
    case 24:
    // Every selected clip takes part, each measured from its own frames.
    case 25: m_dragClips = m_selection; break;
    case 18:
    case 19:
    case 20:
    case 21: {
        const bool startSide = operation == 18 || operation == 20;
        for (const ClipPtr& clip : m_selection) {
            // On each track just the outermost selected clip is dragged, so the clips of a
            // multiple selection are not trimmed against each other.
            if (!Outermost(startSide ? 1 : 2, clip, m_selection))
                continue;
            m_dragClips.append(clip);
            if (operation == 18 || operation == 19) {
                ClipPtr previous;
                ClipPtr next;
                SequenceCommon::AdjacentObjects(*sequence, clip, previous, next);
                // A rolling edit also takes the clip on the other side of the cut. Rolling the
                // start of a clip at 10 to 30 by 5, with a neighbour at 0 to 10, gives 0 to 15 and
                // 15 to 30.
                const ClipPtr& neighbour = operation == 18 ? previous : next;
                if (neighbour && !Holds(m_dragClips, neighbour))
                    m_dragClips.append(neighbour);
            }
        }
        break;
    }
    case 23: {
        // The first and last selected clip of each track, tracks in the order met.
        std::vector<std::pair<qvtl::QvID, QList<ClipPtr>>> recorded;
        // The returned reference lasts until the next call, which may grow the vector and move its
        // entries; the loop below is done with it before asking again.
        const auto recordedOn = [&recorded](const qvtl::QvID& trackId) -> QList<ClipPtr>& {
            for (auto& entry : recorded) {
                if (entry.first == trackId)
                    return entry.second;
            }
            recorded.emplace_back(trackId, QList<ClipPtr>());
            return recorded.back().second;
        };
        for (const ClipPtr& clip : m_selection) {
            m_dragClips.append(clip);
            ClipPtr previous;
            ClipPtr next;
            SequenceCommon::AdjacentObjects(*sequence, clip, previous, next);
            QList<ClipPtr>& onTrack = recordedOn(clip->ParentTrackID());
            // The unselected neighbours of a track's outer clips absorb the slide. Which list a
            // neighbour goes into decides the edge Classify gives it.
            if (Outermost(1, clip, m_selection)) {
                if (previous && !Holds(m_dragClips, previous)) {
                    m_dragClips.append(previous);
                    m_slideLeft.append(previous);
                }
                if (!Holds(onTrack, clip))
                    onTrack.append(clip);
            }
            if (Outermost(2, clip, m_selection)) {
                if (next && !Holds(m_dragClips, next)) {
                    m_dragClips.append(next);
                    m_slideRight.append(next);
                }
                // A clip that is both first and last on its track is recorded once, which leaves
                // the track with a single entry.
                if (!Holds(onTrack, clip))
                    onTrack.append(clip);
            }
        }
        for (const auto& [trackId, clips] : recorded) {
            // Two entries mean distinct first and last clips, so there may be unselected clips
            // between them. One entry encloses nothing.
            if (clips.size() != 2)
                continue;
            const TrackPtr track = model->CachedTrack(trackId);
            // The two clips were recorded in selection order, which need not be timeline order,
            // hence the minimum and maximum.
            const int first = std::min(clips[0]->StartFrame(), clips[1]->StartFrame());
            const int last = std::max(clips[0]->EndFrame(), clips[1]->EndFrame());
            for (const ClipPtr& between : track->Objects().FindInRange(first, last)) {
                // Clips caught between selected ones slide along whole. With 0 to 10 and 30 to 40
                // selected, a clip at 10 to 30 joins the drag.
                if (!Holds(m_dragClips, between))
                    m_dragClips.append(between);
            }
        }
        break;
    }
    default: break;
    }
    for (const ClipPtr& clip : m_dragClips) {
        const TrackPtr track = model->CachedTrack(clip->ParentTrackID());
        const auto row = static_cast<std::int64_t>(common::TrackCommands::FindTrackIndex(*sequence, track));
        const auto item = common::TimelineItem::CreateForClip(clip, row);
        common::InsertMsg message(common::TypeTimelineItem, boost::any(item), qvtl::QvID::Null(), 0);
        message.id = clip->ID();
        message.broadcast = true;
        model->Notify(message);
        // Remembered per item, so that Withdraw can find it even when the drag lists have been
        // reset.
        m_cachedIds.append(clip->ID());
    }
}

// Decides the moving edge for both the preview and the edit. For a slide by 3 with clips at 0 to
// 10, 10 to 20 (selected) and 20 to 40, the left one ends at 13, the selected one moves to 13 to
// 23 and the right one starts at 23.
SequenceObjectManager::EdgeClass SequenceObjectManager::Classify(const ClipPtr& clip) const
{
    switch (m_operation) {
    case 14:
    case 16:
    case 20:
    case 24: return StartEdge;
    case 15:
    case 17:
    case 21:
    case 25: return EndEdge;
    // The neighbour is told apart by not being selected and gets the opposite edge, which keeps
    // the cut closed.
    case 18: return Holds(m_selection, clip) ? StartEdge : EndEdge;
    case 19: return Holds(m_selection, clip) ? EndEdge : StartEdge;
    case 23:
        if (Holds(m_slideRight, clip))
            return StartEdge;
        if (Holds(m_slideLeft, clip))
            return EndEdge;
        return WholeClip;
    // Slip lands here: its clips keep their frames and only their source start changes.
    default: return NoEdge;
    }
}

void SequenceObjectManager::DragMove(int delta)
{
    const bool stretch = m_operation == 24 || m_operation == 25;
    const bool visual = m_grabbed && m_grabbed->Type() == ledra::AbstractSequenceObject::Visual;
    // Called for its exception alone: an expired model stops the move before the viewer flags
    // change.
    Model();
    // The switch is made at most once per drag, and only for a grabbed visual clip with the
    // preference on; rate stretches do not use the editing view.
    if (!m_editingViewOn && !stretch && visual && common::KespUserPref::EditingViewerActivated()) {
        PostViewerMode(kViewerEditing);
        m_editingViewOn = true;
        m_viewerSwitched = true;
    }
    // Comes before the post below, which reads the grabbed clip's edges from its item.
    UpdateDragItems(delta);
    if (m_editingViewOn)
        PostEdgeViewerData();
}

void SequenceObjectManager::PostEdgeViewerData()
{
    if (!m_grabbed || m_operation < 14 || m_operation > 23)
        return;
    const auto model = Model();
    const auto project = model->Project();
    if (m_operation == 22 || m_operation == 23) {
        // The posted pair holds the offset and the operation for these drags.
        if (!project || (m_postedStart == m_delta && m_postedEnd == m_operation))
            return; // the view shows this offset already
        // Stored before the data is built, so an offset that yields no data is not tried again
        // until it changes.
        m_postedStart = m_delta;
        m_postedEnd = m_operation;
        const std::vector<ClipPtr> selected(m_selection.begin(), m_selection.end());
        const auto data = SequenceCommon::SlipSlideViewerData(*project, selected, m_grabbed, m_operation, m_delta);
        if (data)
            SequenceCommon::PostEditingViewerData(*model, *data);
        return;
    }
    // Only a grabbed clip the drag moves has an item with the drag's edges.
    if (!project || !model->Internal().timelineItems.count(m_grabbed->ID()))
        return;
    const auto item = model->CachedTimelineItem(m_grabbed->ID());
    if (!item)
        return;
    const int start = item->StartFrame();
    const int end = start + item->Length();
    if (start == m_postedStart && end == m_postedEnd)
        return; // the view shows these edges already
    m_postedStart = start;
    m_postedEnd = end;
    const auto data = SequenceCommon::EdgeDragViewerData(*project, m_grabbed, m_operation, start, end);
    if (data)
        SequenceCommon::PostEditingViewerData(*model, *data);
}

// `delta` is the whole offset since the press, not the step since the last move. Calling this
// twice with 5 therefore leaves an item 5 frames away, not 10.
void SequenceObjectManager::UpdateDragItems(int delta)
{
    m_delta = delta;
    // A slip leaves the items untouched; the stored delta is all that ApplyDrag needs.
    if (m_operation == 22)
        return;
    const auto model = Model();
    for (const ClipPtr& clip : m_dragClips) {
        const auto item = model->CachedTimelineItem(clip->ID());
        const int oldStart = item->StartFrame();
        const int oldLength = item->Length();
        switch (Classify(clip)) {
        case StartEdge:
            // Start and length change by opposite amounts so the end stays put: a clip at 100 with
            // length 50, dragged by 10, gets start 110 and length 40.
            item->SetStartFrame(clip->StartFrame() + delta);
            item->SetLength(clip->Length() - delta);
            // The clip's keyframes stay on the media while its start follows the drag; a rate
            // stretch retimes them at the release instead.
            if (m_operation != 24 && m_operation != 25)
                model->TimeShifter().ShiftObjectKeyFrames(clip->ID(), MillisecondsOf(*model, -delta),
                                                          common::KeyFrameTimeShifter::Mode::Preview);
            break;
        case EndEdge: item->SetLength(clip->Length() + delta); break;
        case WholeClip:
            item->SetStartFrame(clip->StartFrame() + delta);
            item->SetLength(clip->Length());
            break;
        default: break;
        }
        // Each field is announced only if this move changed it, so a repeated delta posts nothing.
        if (item->StartFrame() != oldStart)
            SequenceCommon::PostItemField(*model, item, kFieldItemStart);
        if (item->Length() != oldLength)
            SequenceCommon::PostItemField(*model, item, kFieldItemLength);
    }
}

// Item frames are compared with the initial ones kept in the item's second start and length, and a
// clip whose edge came back to its origin gets no edit. The frames come from the last
// UpdateDragItems, so the items must still be cached.
void SequenceObjectManager::ApplyDrag(int& highestInitialEnd, int& highestNewEnd, bool commit,
                                      SequenceEditRecords& edits)
{
    if (m_operation == 20 || m_operation == 21) {
        ApplyRippleDrag(highestInitialEnd, highestNewEnd, commit, edits);
        return;
    }
    const auto model = Model();
    QList<ClipPtr> clips = m_dragClips;
    // The order of a slide's edits depends on its direction, because when committing each resize
    // meets a track the earlier ones have already changed.
    if (m_operation == 23)
        clips = SequenceCommon::SortByStartFrame(clips, m_delta >= 0 ? 1 : 0);
    const bool stretch = m_operation == 24 || m_operation == 25;
    const auto applySpeed = [&](const ClipPtr& clip, const common::TimelineItem& item) {
        const int initialLength = item.SecondLength();
        if (item.Length() <= 0 || initialLength <= 0)
            return;
        // Speed changes inversely to length: a clip at speed 1.0 squeezed from 100 frames to 50
        // gets 1.0 / 0.5 = 2.0. The check above keeps zero and negative lengths out of both
        // divisions.
        const double speed = clip->Speed() / (static_cast<double>(item.Length()) / initialLength);
        SequenceTools::EditSpeedDuration(model, {clip}, speed, 0, true, false, commit, edits);
    };
    // A clip's new frames and the new start of its source: commands when committing, records
    // for the editing view while the drag goes on.
    const auto resize = [&](const ClipPtr& clip, const TrackPtr& track, int start, int end) {
        if (commit)
            common::CommonModel::Push(model, new common::ResizeObjectCmd(model, clip, track, start, end, false));
        else
            edits.push_back(std::make_shared<ResizeData>(clip, track, start, end, false));
    };
    SequenceEditTarget target(model, commit, edits);
    // A positive shift means an earlier source start. Clips without a movable source are passed
    // over.
    const auto moveSourceStart = [&](const ClipPtr& clip, const TrackPtr& track, int shift) {
        if (const auto source = MovableSource(*clip))
            target.SetSourceStart(clip, track, ClipDataType(*clip), source->InstanceStart() - shift);
    };
    for (const ClipPtr& clip : clips) {
        const auto item = model->CachedTimelineItem(clip->ID());
        const TrackPtr track = model->CachedTrack(clip->ParentTrackID());
        // Slipping by 10 takes a source start of 50 to 40, so the clip shows earlier media in the
        // same place on the timeline.
        if (m_operation == 22) {
            if (m_delta != 0)
                moveSourceStart(clip, track, m_delta);
            continue;
        }
        switch (Classify(clip)) {
        case EndEdge: {
            const int newEnd = item->StartFrame() + item->Length();
            const int initialEnd = item->SecondStartFrame() + item->SecondLength();
            if (newEnd == initialEnd)
                break;
            // Only moved end edges raise these two values, from which CommitDrag decides whether
            // the timeline must grow.
            highestNewEnd = std::max(highestNewEnd, newEnd);
            highestInitialEnd = std::max(highestInitialEnd, initialEnd);
            resize(clip, track, item->StartFrame(), newEnd);
            if (m_operation == 25)
                applySpeed(clip, *item);
            break;
        }
        case StartEdge: {
            // Positive when the start moved left. A start dragged from 100 to 110 gives -10, so
            // the clip starts at 100 + 10 = 110 and a source start of 50 becomes 60.
            const int shift = item->SecondStartFrame() - item->StartFrame();
            if (shift == 0)
                break;
            resize(clip, track, clip->StartFrame() - shift, clip->EndFrame());
            // A stretch plays the same media at another speed, so the source start stays and the
            // trim's keyframe moves do not apply.
            if (stretch) {
                applySpeed(clip, *item);
                break;
            }
            moveSourceStart(clip, track, shift);
            // The keyframes the drag moved live become undoable moves from their times before it.
            if (commit)
                common::PushKeyFrameMoves(
                    model,
                    model->TimeShifter().ShiftObjectKeyFrames(clip->ID(), MillisecondsOf(*model, shift),
                                                              common::KeyFrameTimeShifter::Mode::Commit));
            break;
        }
        case WholeClip: {
            // A whole clip keeps its length, so comparing the starts is enough.
            if (item->StartFrame() == item->SecondStartFrame())
                break;
            resize(clip, track, item->StartFrame(), item->StartFrame() + item->Length());
            break;
        }
        default: break;
        }
    }
    // Transitions are touched only on commit, once all the clips have their final frames.
    if (!commit)
        return;
    SequenceTools::RemoveDirtyTransitions(model, clips);
    if (m_operation == 18 || m_operation == 19 || m_operation == 23)
        SequenceTools::RepairTransitions(model, clips, m_delta > 0);
}

void SequenceObjectManager::ApplyRippleDrag(int& highestInitialEnd, int& highestNewEnd, bool commit,
                                            SequenceEditRecords& edits)
{
    const auto model = Model();
    const auto sequence = model->Sequence();
    int rippleFrame = INT_MAX;
    // Overwritten by each clip in the loop: all of them follow one offset, so the last value holds
    // for all. It is positive when the clips grow, whichever edge is dragged: a start pulled from
    // 100 to 90 gives 10, and so does an end pushed from 100 to 110.
    int amount = 0;
    RippleEditTools::TrackSet otherTracks;
    RippleEditTools::ClipSet held;
    const auto addOther = [&](const TrackPtr& track) {
        // Locked and empty tracks stay out of the ripple's set of other tracks.
        if (!track->IsLocked() && !track->Objects().IsEmpty())
            otherTracks.insert(track);
    };
    for (const auto& track : sequence->VideoTracks())
        addOther(track);
    for (const auto& track : sequence->AudioTracks())
        addOther(track);
    RippleEditTools::Edits items;
    for (const ClipPtr& clip : m_dragClips) {
        const auto item = model->CachedTimelineItem(clip->ID());
        const TrackPtr track = boost::any_cast<TrackPtr>(model->Object(clip->ParentTrackID(), common::TypeNone));
        // What remains in the set after the loop is the tracks without a dragged clip.
        otherTracks.erase(track);
        const int initialStart = item->SecondStartFrame();
        const int initialEnd = initialStart + item->SecondLength();
        if (m_operation == 20) {
            amount = initialStart - item->StartFrame();
            rippleFrame = std::min(rippleFrame, initialStart);
            // Looks for a second selected clip on this track. If there is one, all the track's
            // clips go into the held set, not just those before the dragged clip.
            const bool shared = std::any_of(m_selection.begin(), m_selection.end(), [&](const ClipPtr& other) {
                return other != clip && SameTrack(other, clip);
            });
            if (shared)
                held.insert(track->Objects().begin(), track->Objects().end());
        } else {
            amount = item->StartFrame() + item->Length() - initialEnd;
            rippleFrame = std::min(rippleFrame, initialEnd);
        }
        if (initialStart > 0) {
            for (const ClipPtr& before : track->Objects().FindInRange(0, initialStart))
                held.insert(before);
        }
        // The record carries the initial and the dragged frames side by side, so the ripple can be
        // worked out from it without the cached item.
        auto edit = std::make_shared<RippleEditResizeItem>();
        edit->clip = clip;
        edit->track = track;
        edit->dataType = item->ObjectKind();
        edit->committedStart = initialStart;
        edit->previewStart = item->StartFrame();
        edit->committedEnd = initialEnd;
        edit->previewEnd = item->StartFrame() + item->Length();
        edit->previewLength = item->Length();
        items.push_back(edit);
    }
    // Room is made only for clips that grew, from the earliest dragged edge on, and before the
    // ripple itself. With no drag clips rippleFrame would still be INT_MAX.
    if (!m_dragClips.isEmpty() && amount > 0)
        SequenceTools::OffsetClips(model, amount, rippleFrame, {}, false, commit, edits);
    if (!commit) {
        // The viewer runs the ripple on its own copy, after the offset's records.
        edits.push_back(
            std::make_shared<RippleEditResizeData>(model, items, m_operation, rippleFrame, amount, otherTracks, held));
        return;
    }
    RippleEditTools::RippleEdit(model, items, m_operation, rippleFrame, amount, otherTracks, held, highestInitialEnd,
                                highestNewEnd, commit, edits);
    SequenceTools::RemoveDirtyTransitions(model, m_dragClips);
    SequenceTools::RepairTransitions(model, m_dragClips, m_operation == 20);
}

// Unlike Withdraw, this leaves keyframes and viewer as they are, since the edit has been applied.
// Dropping the identifiers matters: a later Withdraw would otherwise shift these clips' keyframes
// back.
void SequenceObjectManager::RemoveDragItems()
{
    const auto model = Model();
    for (const ClipPtr& clip : m_dragClips) {
        common::RemoveMsg message(common::TypeTimelineItem, clip->ID(),
                                  boost::any(model->CachedTimelineItem(clip->ID())));
        message.broadcast = true;
        model->Notify(message);
        m_cachedIds.removeAll(clip->ID());
    }
}

// If applying the edit throws, neither the items nor the viewer flag have been cleared yet, so
// Withdraw can still undo the drag's traces.
void SequenceObjectManager::CommitDrag()
{
    const QString text = UndoText(m_operation);
    if (text.isEmpty())
        return;
    const auto model = Model();
    {
        // The transaction lasts until the end of this block and gathers every command pushed
        // inside it into the one step.
        const common::CommandTransaction step(model, text);
        int highestInitialEnd = 0;
        int highestNewEnd = 0;
        // Needed only to satisfy the signature; its contents are dropped.
        SequenceEditRecords scratch;
        ApplyDrag(highestInitialEnd, highestNewEnd, true, scratch);
        // Keys a drag moved and brought back (an edge released where it was pressed) are
        // forgotten, so that no later drag measures from their times.
        model->TimeShifter().ForgetStartTimes();
        if (m_operation == 15 || m_operation == 17 || m_operation == 25) {
            const ledra::AudioVideoSettings settings = model->Settings();
            const int frames = static_cast<int>(settings.FrameCount());
            // One minute of frames. At 25 frames per second that is 1500, so a 10000-frame
            // timeline is extended once a clip's end has grown past 8500.
            const int margin = static_cast<int>(settings.FrameRate() * 60.0);
            if (highestInitialEnd < highestNewEnd && highestNewEnd > frames - margin)
                SequenceTools::ExtendTimeline(model, frames, true);
        }
        // Has to run before Reset, which empties the list of drag clips it walks.
        RemoveDragItems();
        if (m_editingViewOn) {
            // Cleared so that the next Withdraw does not post the normal mode a second time.
            m_viewerSwitched = false;
            PostViewerMode(kViewerNormal);
        }
        Reset();
    }
}

} // namespace kesp::ui::sequence
