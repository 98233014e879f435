#pragma once

#include <QStringList>

#include "qvtl/QvID.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtCore/qnamespace.h>

#include <cstddef>
#include <iterator>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

class QDataStream;
class QMimeData;

namespace kesp::ledra {
class AbstractAsset;
class AbstractSequenceObject;
class AssetList;
class CompositionAsset;
class AbstractSequenceTrack;
class EditorSequence;
class Project;
class Transition;
} // namespace kesp::ledra

namespace kesp::ui::common {
class CommonModel;
class TimelineItem;
} // namespace kesp::ui::common

namespace kesp::ui::sequence {
class SequenceModel;
}

namespace kesp::ui::common {
struct EditingViewerFrame;
struct EditingViewerData;
} // namespace kesp::ui::common

namespace kesp::ui::sequence {

/// Small stateless helpers that the sequence edits, the sequence panel and the timeline view
/// share. None changes the model or posts a message.
namespace SequenceCommon {

using SequenceObjectPtr = std::shared_ptr<ledra::AbstractSequenceObject>;

/// The largest frame count of the model's editing sequence: ten hours of frames (36000 s ×
/// the frame rate, rounded half away from zero). 29.97 fps: 1078920; 30 fps: 1080000. No clip
/// starts at or after it and the sequence never grows past it. 0 without a sequence.
int MaxFrameCount(const common::CommonModel& model);
int MaxFrameCount(const ledra::EditorSequence& sequence);
/// The frame a drop on the sequence must stay below: `MaxFrameCount` of the model.
int FrameRateKey(const common::CommonModel& model);

/// The height in pixels of a track row or of the clips in it:
///
///   | kind                           | from                | height                                  |
///   |--------------------------------|---------------------|-----------------------------------------|
///   | 1201 video track, 1203 clip    | video preview size  | 1000: 24, 1001: 48, 1002: 80, 1003: 145 |
///   | 1202 audio track, 1204 clip    | audio preview size  | the same                                |
///   | 1205 transition                | -                   | 24                                      |
///
/// std::runtime_error "Unknown video preview size" / "Unknown audio preview size" for a size
/// outside 1000-1003, "Unexpected data type" for any other kind (also without a sequence).
int TrackHeight(const common::CommonModel& model, int dataType);
int TrackHeight(const ledra::EditorSequence& sequence, int dataType);

/// The clips that touch `object` on its track without a gap: `previous` ends at its start,
/// `next` starts at its end; a neighbour that does not touch is cleared. False, with both
/// outputs untouched, when there is no object or its track is gone; else true when at least one
/// neighbour touches.
bool AdjacentObjects(const ledra::EditorSequence& sequence, const SequenceObjectPtr& object,
                     SequenceObjectPtr& previous, SequenceObjectPtr& next);

/// Where the edge handles of `clip` sit on its edges, as handle anchors (1000 left of the edge,
/// 1001 centred, 1002 right of it): both centred, except that an edge a neighbour touches keeps
/// its handle inside the clip (start 1002 after a clip that ends there, end 1000 before a clip
/// that starts there).
struct EdgeModes {
    int start = 1001;
    int end = 1001;
};
EdgeModes ClipEdgeModes(const ledra::EditorSequence& sequence, const SequenceObjectPtr& clip);

/// False at the first asset clip of the list whose asset is offline; true otherwise (also for
/// an empty list). Text and grade clips are not asked.
bool AllAssetsOnline(const ledra::Project& project, const std::vector<SequenceObjectPtr>& objects);

/// Side 1: whether `object` starts before every other listed clip of its track; side 2:
/// whether it ends after every one of them. Ties count against the object.
bool IsOutermostInTrack(int side, const SequenceObjectPtr& object, const std::vector<SequenceObjectPtr>& objects);

/// The copy of a template clip that shows `assetCopy`, a copy of the clip's shot `asset`, holds
/// its published properties under the copy's names (the copy's layers have identifiers of their
/// own). Nothing for other assets or a null one.
void RenameTemplateProperties(ledra::AbstractSequenceObject& copy, const std::shared_ptr<ledra::AbstractAsset>& asset,
                              const std::shared_ptr<ledra::AbstractAsset>& assetCopy);

/// Clamps `frame` into [object start − before, object start + after].
void ClampAroundStart(int before, int after, int& frame, const ledra::AbstractSequenceObject& object);

/// The clip before the transition's cut (its from-clip) and the clip after it, as the model
/// caches them (kind 1206); empty when the transition names none.
SequenceObjectPtr TransitionFromObject(const common::CommonModel& model, const ledra::Transition& transition);
SequenceObjectPtr TransitionToObject(const common::CommonModel& model, const ledra::Transition& transition);

/// When the video track of that index holds a clip starting at or after `start` but before
/// start + length, cuts `length` to reach only up to it and gives its start in `nextStart`;
/// otherwise nothing changes (an index past the last video track included).
void ClampToNextClip(const ledra::EditorSequence& sequence, std::size_t videoTrackIndex, int start, int& nextStart,
                     int& length);

/// The frame the editing view shows of `object` for a drag of `operation` at edge `side` (the
/// clip drag codes; `start`, `end` the dragged edges' frames):
///   - an asset clip of media or a composite shot that is online: its source position in
///     sequence frames (sides 14, 16: start + in - clip start; 15, 17: end + out - clip end;
///     18: start + out - clip end; 19: end + in - clip start; 20: out; 21: in; else 0), with the
///     time code of that position at the asset's rate, printed;
///   - a grade clip: kind 2, a frame counted from its start, no time code;
///   - anything else: the identifier alone.
common::EditingViewerFrame ViewerFrame(const ledra::Project& project, const SequenceObjectPtr& object, int operation,
                                       int side, int start, int end);
/// What the editing view shows while a visual clip's edge is trimmed (14 to 17: one frame) or a
/// cut rolled or rippled (18 to 21: the frames on both sides of it; a roll or ripple without a
/// touching neighbour is a plain trim). The offset is the edge's move, the position the new
/// edge, both printed. Null for an audio clip or without a sequence; mode 0 (no frame) for
/// other operations.
std::shared_ptr<common::EditingViewerData> EdgeDragViewerData(const ledra::Project& project,
                                                              const SequenceObjectPtr& clip, int operation,
                                                              int newStart, int newEnd);
/// What the editing view shows while clips are slipped (22) or slid (23) by `offset` frames:
/// four frames of the dragged clip's track, `first` and `last` being the selected clips there
/// that start earliest and end latest, `previous` and `next` the clips touching them outside.
/// A slip (layout 3) shows previous's last and next's first frame small, last's new last and
/// first's new first frame large; a slide (layout 4) shows first's first and last's last frame
/// small, next's and previous's new edge frames large. A missing clip leaves its slot empty.
/// The offset is printed. Null for an audio clip, without a sequence, or for a slip over an
/// offline asset.
std::shared_ptr<common::EditingViewerData> SlipSlideViewerData(const ledra::Project& project,
                                                               const std::vector<SequenceObjectPtr>& selected,
                                                               const SequenceObjectPtr& dragged, int operation,
                                                               int offset);
/// What the editing view shows while an edge of a video transition is dragged to `newStart` -
/// `newEnd` (operation 14 the start edge, 15 the end edge; `edgeAtPress` that edge's frame at
/// the press): two frames, the from-clip's source at the new start and the to-clip's at the new
/// end (no frame of the to-clip when the transition ends with it; a missing clip leaves its slot
/// empty). The offset is the edge's move since the press, the position the new edge, both
/// printed. Null for an audio transition or without a sequence.
std::shared_ptr<common::EditingViewerData> TransitionDragViewerData(const common::CommonModel& model,
                                                                    const ledra::Transition& transition, int operation,
                                                                    int newStart, int newEnd, int edgeAtPress);
/// What the editing view shows while media or clips are dragged over the timeline to `dropStart`
/// - `dropEnd`: two frames, the last frame of the clip on video track `upperTrack` before the drop
/// and the first frame of the clip on video track `lowerTrack` at its end (at its start with
/// Shift). A dragged clip counts only with Control held; a missing clip leaves its slot empty.
/// The drop's start and end are printed, the offset when `showOffset`. Null without a sequence.
std::shared_ptr<common::EditingViewerData> DropViewerData(const ledra::Project& project, qint64 upperTrack,
                                                          qint64 lowerTrack, int dropStart, int dropEnd,
                                                          Qt::KeyboardModifiers modifiers,
                                                          const QList<qvtl::QvID>& dragged, bool showOffset,
                                                          int offset);
/// Sends the data to the viewers: field 9101 of kind 2600, broadcast, for the model's editing
/// sequence.
void PostEditingViewerData(common::CommonModel& model, const common::EditingViewerData& data);
/// Tells every view that one field of a cached timeline item changed (broadcast).
void PostItemField(common::CommonModel& model, const std::shared_ptr<common::TimelineItem>& item, int field);

/// Elements in their source order together with a hash from identifier to element; with a
/// repeated identifier the later element wins the hash while the items keep both.
template <class T>
struct IndexedList {
    std::vector<std::shared_ptr<T>> items;
    std::unordered_map<qvtl::QvID, std::shared_ptr<T>> byId;
};

/// The range's elements (shared pointers to something with an `ID()`) indexed by identifier.
template <class Iterator>
auto IndexByID(Iterator first, Iterator last)
{
    using Pointer = typename std::iterator_traits<Iterator>::value_type;
    IndexedList<typename Pointer::element_type> list;
    list.items.reserve(static_cast<std::size_t>(std::distance(first, last)));
    for (; first != last; ++first) {
        list.items.push_back(*first);
        list.byId[(*first)->ID()] = *first;
    }
    return list;
}

/// `a`'s items followed by `b`'s; `b`'s entries win the hash over `a`'s of the same identifier.
template <class T>
IndexedList<T> JoinIndexed(const IndexedList<T>& a, const IndexedList<T>& b)
{
    IndexedList<T> joined = a;
    joined.items.reserve(a.items.size() + b.items.size());
    joined.items.insert(joined.items.end(), b.items.begin(), b.items.end());
    for (const auto& item : b.items)
        joined.byId[item->ID()] = item;
    return joined;
}

/// All video tracks bottom up followed by all audio tracks top down, as sequence tracks.
IndexedList<ledra::AbstractSequenceTrack> AllTracks(const ledra::EditorSequence& sequence);

/// Tools of the sequence panel's tool actions.
enum TimelineToolId : int {
    SelectionTool = 1000,
    DragTool = 1001,
    SliceTool = 1002,
    SlipTool = 1003,
    SlideTool = 1004,
    RippleEditTool = 1005,
    RollEditTool = 1006,
    RateStretchTool = 1007,
    TrackSelectTool = 1008,
    TrackSelectBackTool = 1009,
};

/// Where on a clip item a press lands.
enum HandleZone : int { StartEdgeZone = 1000, BodyZone = 1002, EndEdgeZone = 1003 };

/// What a press on a clip does.
enum DragOperationCode : int {
    DragNone = 10,
    DragTrimStart = 14,
    DragTrimEnd = 15,
    DragTrimStartAlt = 16,
    DragTrimEndAlt = 17,
    DragRollStart = 18,
    DragRollEnd = 19,
    DragRippleStart = 20,
    DragRippleEnd = 21,
    DragSlip = 22,
    DragSlide = 23,
    DragRateStretchStart = 24,
    DragRateStretchEnd = 25,
};

/// What kind of data a drag carries onto the timeline.
enum DropMode : int {
    DropNothing = 10,
    DropMedia = 11,
    DropSequenceObjects = 12,
    DropEffects = 14,
    Drop3DEffects = 15,
    DropTransitions = 16,
    DropGeometry = 17,
    DropBehaviors = 18,
};

/// The clips dragged inside the timeline and the bounds of their anchor track. The two
/// direction codes are 0 when made; the timeline's drag validator rewrites them at every move:
/// horizontal 1 when the drop frame lies after the earliest start, 2 before; vertical 1 when the
/// track index grew on the video view or shrank on the audio view, 2 the other way.
struct DragPlacement {
    QList<SequenceObjectPtr> objects;
    int earliestStart = 0;
    int latestEnd = 0;
    int span = 0;
    int horizontalDirection = 0;
    int verticalDirection = 0;
    /// The first object's kind: 0 visual, 1 audio.
    int kind = 0;
    std::size_t anchorTrack = 0;
    std::size_t lowestAnchorTrack = 0;
    std::size_t highestAnchorTrack = 0;
    /// Target track index minus `anchorTrack`, rewritten with the vertical direction.
    int trackDelta = 0;
};

/// The edge handles of a clip: both visible; per edge 1001, or 1002 (start) / 1000 (end) when
/// a clip touches that edge.
struct ClipHandleState {
    bool startVisible = true;
    bool endVisible = true;
    int startLimit = 1001;
    int endLimit = 1001;
};

/// What the timeline knows of a drag that passes over it, for its tool tip.
struct ClipDropState {
    QStringList formats;
    int startFrame = 0;
    int length = 0;
    int trackIndex = 0;
    qvtl::QvID objectUnderCursor = qvtl::QvID::Null();
    int draggedItemCount = 0;
};

/// The drag operation of a tool on a zone:
///
///   | zone       | 1000 selection | 1003 slip | 1004 slide | 1005 ripple | 1006 roll | 1007 stretch |
///   |------------|----------------|-----------|------------|-------------|-----------|--------------|
///   | 1000 start | 14 (Alt 16)    |           |            | 20          | 18        | 24           |
///   | 1002 body  |                | 22        | 23         |             |           |              |
///   | 1003 end   | 15 (Alt 17)    |           |            | 21          | 19        | 25           |
///
/// 10 everywhere else. Alt is the application's keyboard state at the call.
int DragOperation(int tool, int zone);
/// Whether the drag may start on the clip. Slip and slide always; trims and stretches when the
/// clip is longer than a frame, else only away from a touching neighbour and the sequence's
/// ends. Rolls and ripples of a clip that shares a multiple selection only on the outermost
/// selected clip of its track at that edge; any other code of such a clip is refused.
bool CanDrag(const common::CommonModel& model, const SequenceObjectPtr& clip, int code);
/// The drop mode of the dragged formats: effects, geometry, behaviours, media, 3D effects,
/// transitions, sequence objects, tested in that order; 10 when none is there.
int DropModeFromMime(const QStringList& formats);
/// "Track: 2 Start Frame: 100 End Frame: 150" for media, sequence objects and 3D effects (the
/// track left out for a drag of several sequence objects; "Time" and time codes in time-code
/// display); the name of the clip under the cursor for effects; empty otherwise.
QString ClipToolTip(const SequenceModel& model, const ClipDropState& state);
/// Fills `placement` from the dragged clips (looked up in the model's cache); std::logic_error
/// "Index invalid" when a clip's track is not among the tracks of the anchor's kind.
void DragPlacementOf(const SequenceModel& model, const QList<qvtl::QvID>& ids, DragPlacement& placement);
/// The smallest start and the largest end of the objects; 0 for none.
int EarliestStart(const QList<SequenceObjectPtr>& objects);
int LatestEnd(const QList<SequenceObjectPtr>& objects);
ClipHandleState ClipHandleStateOf(const common::CommonModel& model, const SequenceObjectPtr& clip);

/// The clips by start frame: direction 0 ascending, 1 descending, anything else none. Clips of
/// one start come out in the reverse of their order in the input.
QList<SequenceObjectPtr> SortByStartFrame(const QList<SequenceObjectPtr>& clips, int direction);
/// The order in which moved clips never run into each other: by start (the latest first with
/// `laterFirst`), within one start by track index of their kind (the highest first with
/// `higherTrackFirst`), ties in the set's order.
std::vector<SequenceObjectPtr> MoveOrder(const SequenceModel& model, const std::set<SequenceObjectPtr>& clips,
                                         bool laterFirst, bool higherTrackFirst);
/// The same for clips in any order, a clip named more than once taken once.
std::vector<SequenceObjectPtr> MoveOrder(const SequenceModel& model, std::vector<SequenceObjectPtr> clips,
                                         bool laterFirst, bool higherTrackFirst);

/// A transition read or pasted with one of its clips, waiting for the clip on its other side
/// (the key of the map): side 2 when `clip` needs it as its incoming transition, 3 outgoing.
struct PendingTransition {
    SequenceObjectPtr clip;
    std::shared_ptr<ledra::Transition> transition;
    int side = 0;
};
using PendingTransitions = std::unordered_multimap<qvtl::QvID, PendingTransition>;

/// Results of reading clipboard records: 10 read, 11 a clip whose asset the project lacks (left
/// out, reading goes on), 12 a damaged record (reading stops there).
enum ReadResult : int { ReadOk = 10, ReadMissingAsset = 11, ReadDamaged = 12 };

/// What one read of the sequence-object clipboard data gives, index i of every list belonging
/// to the same record.
struct SequenceClipboardRead {
    QList<SequenceObjectPtr> clips;
    QList<QList<std::shared_ptr<ledra::AbstractAsset>>> assetLists;
    QList<quint64> trackIndexes;
    QList<qvtl::QvID> copiedIds;
    QList<qvtl::QvID> copiedLinkedIds;
    int header = 0;
};

/// Adds to `collected` the template composite shots that `shot` shows through its asset layers,
/// and those they show in turn, each once (an asset already in `collected` counts as found).
void CollectTemplateAssets(const ledra::AssetList& assets, const std::shared_ptr<ledra::CompositionAsset>& shot,
                           std::vector<std::shared_ptr<ledra::AbstractAsset>>& collected);
/// Writes one clipboard record of the clip: kind 10 the whole clip (its XML, its track's index
/// among its kind's tracks, both transitions' XML and plug-ins, its own and its linked clip's
/// identifier, the asset of a template clip and the template shots it shows as an "Assets"
/// document), kind 11 its identifier only. Returns 10. std::out_of_range when the clip's track
/// is not cached.
int WriteSequenceObject(const SequenceModel& model, const SequenceObjectPtr& clip, QDataStream& stream, int kind);
/// Writes one object of a drag or a copy: qint32 `mode`, then for mode 11 the text of the
/// object's identifier, for mode 10 the whole record of `WriteSequenceObject` with the assets a
/// template clip uses; any other mode writes the qint32 alone. `ReadSequenceObject` reads both.
void SerializeAssets(const SequenceModel& model, const SequenceObjectPtr& object, QDataStream& stream, int mode);
/// The clips by the index of their track within its kind (the highest first with `reverse`),
/// video before audio at the same index, clips of one track by start frame.
std::vector<SequenceObjectPtr> OrderByTrack(const SequenceModel& model, const std::set<SequenceObjectPtr>& clips,
                                            bool reverse);
/// The clips by the index of their track within its kind, the clips of one track by start.
std::vector<SequenceObjectPtr> InTimelineOrder(const SequenceModel& model, const std::set<SequenceObjectPtr>& clips);
/// Reads one record, every field checked as it is read: 10 with the outputs filled, 11 for a
/// clip whose asset the project lacks, 12 for a record that ends early, has another kind, holds
/// text that is no XML or no clip, or names a clip the model does not hold.
int ReadSequenceObject(const SequenceModel& model, QDataStream& stream, quint64* trackIndex, SequenceObjectPtr* clip,
                       QList<std::shared_ptr<ledra::AbstractAsset>>* assetList, qvtl::QvID* copiedId,
                       qvtl::QvID* copiedLinkedId, PendingTransitions& pending);
/// Reads the record count (never more than the bytes left can hold), the header value and the
/// records. 10 when all were read; 11 when a clip's asset was missing or a record was damaged,
/// in which case the reading stops at the damaged record and what was read before it stays.
int ReadSequenceObjects(const SequenceModel& model, QDataStream& stream, SequenceClipboardRead& read);
/// Whether the clipboard data can be pasted into the model with its current selection: clips of
/// the sequence anywhere, masks onto a visual clip that owns a selected row, effects onto a clip
/// that owns one, property values and motion paths onto selected property rows.
bool CanPasteMimeData(const std::shared_ptr<SequenceModel>& model, const QMimeData& data);
/// The same for the formats the clipboard data lists.
bool CanPasteFormats(const std::shared_ptr<SequenceModel>& model, const QStringList& formats);
/// The formats of this program version that a copy of one visual clip, one sound clip or one
/// linked pair adds beside the clip list (each a stream of clip XML texts).
QString SingleVisualClipFormat();
QString SingleAudioClipFormat();
QString LinkedClipsFormat();
/// Whether pasting the clips at `frame` (with the first clip of each kind on `targetTrack` when
/// it is of that kind) would put one over an existing clip. Tracks not there yet do not count.
bool HasPasteConflicts(const SequenceModel& model, int frame,
                       const std::shared_ptr<ledra::AbstractSequenceTrack>& targetTrack,
                       const QList<SequenceObjectPtr>& clips, const QList<quint64>& trackIndexes);

// Edge limits of clip and transition drags, and the clips nested in others.

/// How far a drag may move: `left` frames earlier, `right` frames later.
struct EditRange {
    int left = 0;
    int right = 0;
};

/// How far the dragged edge (slip and slide: the content) of the clips that move together may
/// move without overlapping a neighbour, leaving the sequence, showing frames the media lacks
/// or leaving a clip without a frame. `op` is a drag code (14-25) or 11 (the room between the
/// clip's neighbours), 12 / 13 (a start / end edge bounded by its media only). `clip` is the
/// clip whose handle is dragged (rolls and ripples). {0, 0} for no clips and for codes that
/// move nothing; a media clip whose instance start lies at or past its source length can move
/// nothing but with 11-13.
EditRange EditLimits(const SequenceModel& model, int op, const QList<SequenceObjectPtr>& clips,
                     const SequenceObjectPtr& clip);

/// The edge handles of a transition item; the codes are those of a clip's handles.
struct TransitionHandleState {
    bool startVisible = true;
    bool endVisible = true;
    int startLimit = 1001;
    int endLimit = 1001;
};

/// The room of a transition edge drag (14 start edge, 15 end edge) between its clips' other
/// transitions and the clips' ends; `linked` (both edges move, mirrored) takes the opposite
/// edge's room into account too.
EditRange TransitionEdgeLimits(const common::CommonModel& model, int code, int itemStart, int itemEnd,
                               const ledra::Transition& transition, bool linked);
/// Where the transition's edges touch a neighbouring transition or the clip's end.
TransitionHandleState TransitionHandleStateOf(const common::CommonModel& model, const ledra::Transition& transition);
/// The length of a transition placed at a cut (one of the clips may be null): the identified
/// transition's length or one second, cut to the free part of the clip; across a cut even and
/// at most twice the smaller free part (a one-frame transition becomes two).
int TransitionLength(const common::CommonModel& model, const SequenceObjectPtr& fromClip,
                     const SequenceObjectPtr& toClip, const qvtl::QvID& transitionId);

/// The clips that lie within another clip of the list (of a video and audio pair of equal
/// frames one of them), so that a ripple handles them once.
QList<SequenceObjectPtr> NestedObjects(const QList<SequenceObjectPtr>& clips);

} // namespace SequenceCommon

} // namespace kesp::ui::sequence
