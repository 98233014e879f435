// What a press on a clip does, whether a drag may start, what a drag carries, where dragged
// clips may go and the orders in which moved clips are handled.

#include "commands/TrackCommands.h"
#include "common/CommonModel.h"
#include "common/MimeFormat.h"
#include "engines/ledra/core/TimeCode.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceModel.h"
#include "sequence/SequenceTools.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <stdexcept>

namespace kesp::ui::sequence::SequenceCommon {

namespace {

// Reads the modifier state that Qt keeps for the application, so DragOperation's answer depends on
// the moment of the call and not only on its arguments.
bool AltHeld() { return (QGuiApplication::keyboardModifiers() & Qt::AltModifier) != 0; }

// Null when the model has no project or the project has no sequence, so callers test it before
// use. The pointer owns nothing: the project keeps the sequence alive.
const ledra::EditorSequence* SequenceOf(const common::CommonModel& model)
{
    const auto& project = model.Project();
    return project ? project->Sequence().get() : nullptr;
}

// CanDrag asks this only for a clip too short to shrink. A code outside these three is then
// treated there as one for the end edge.
bool IsStartEdgeCode(int code)
{
    return code == DragTrimStart || code == DragTrimStartAlt || code == DragRateStretchStart;
}

/// Whether another selected object on the clip's track lies on the given side of it: starts at
/// or before it (`startSide`) or ends at or after it.
bool OtherSelectedBeyond(const SequenceTools::ObjectSet& selected, const SequenceObjectPtr& clip, bool startSide)
{
    // The clip itself is skipped, or it would count as its own rival, and so are clips on other
    // tracks. Equal frames count as beyond: of two selected clips on a track that start together,
    // neither is the first.
    for (const SequenceObjectPtr& other : selected) {
        if (other == clip || other->ParentTrackID() != clip->ParentTrackID())
            continue;
        if (startSide ? other->StartFrame() <= clip->StartFrame() : other->EndFrame() >= clip->EndFrame())
            return true;
    }
    return false;
}

/// The index of the object's track among the sequence's tracks of `kind`; std::logic_error
/// "Index invalid" when it is not there.
std::size_t TrackIndexOf(const ledra::EditorSequence& sequence, int kind, const ledra::AbstractSequenceObject& object)
{
    // A generic lambda, so one search serves both the video and the audio track list. Any kind
    // other than Visual searches the audio tracks.
    auto find = [&](const auto& tracks) {
        for (std::size_t i = 0; i < tracks.size(); ++i)
            if (tracks[i]->ID() == object.ParentTrackID())
                return i;
        throw std::logic_error("Index invalid");
    };
    return kind == ledra::AbstractSequenceObject::Visual ? find(sequence.VideoTracks()) : find(sequence.AudioTracks());
}

// Display format 1000 gives a time code computed from the frame rate. Any other format gives the
// plain frame number and ignores the rate.
QString FrameText(int timeDisplay, int frame, double rate)
{
    if (timeDisplay == 1000)
        return QString::fromStdString(ledra::TimeCode::FromFrame(frame, rate).ToString());
    return QString::number(frame);
}

} // namespace

// Combines the active tool with the pressed part of the clip. Slip and slide act on the body
// alone, the trimming tools on the edges alone, and every other pairing gives DragNone, including
// the selection tool on the body. Alt matters only for the selection tool at an edge, where it
// picks the Alt form of the trim.
int DragOperation(int tool, int zone)
{
    switch (zone) {
    case StartEdgeZone:
        switch (tool) {
        case SelectionTool: return AltHeld() ? DragTrimStartAlt : DragTrimStart;
        case RippleEditTool: return DragRippleStart;
        case RollEditTool: return DragRollStart;
        case RateStretchTool: return DragRateStretchStart;
        default: return DragNone;
        }
    case BodyZone:
        switch (tool) {
        case SlipTool: return DragSlip;
        case SlideTool: return DragSlide;
        default: return DragNone;
        }
    case EndEdgeZone:
        switch (tool) {
        case SelectionTool: return AltHeld() ? DragTrimEndAlt : DragTrimEnd;
        case RippleEditTool: return DragRippleEnd;
        case RollEditTool: return DragRollEnd;
        case RateStretchTool: return DragRateStretchEnd;
        default: return DragNone;
        }
    default: return DragNone;
    }
}

// Decides in three stages: slip and slide are allowed for any clip, the codes of the second group
// depend on the clip's length and its neighbours, and what is left depends on the selection. A
// null clip can never be dragged.
bool CanDrag(const common::CommonModel& model, const SequenceObjectPtr& clip, int code)
{
    if (!clip)
        return false;
    if (code == DragSlip || code == DragSlide)
        return true;
    if ((code >= 12 && code <= 17) || code == DragRateStretchStart || code == DragRateStretchEnd) {
        // A clip longer than one frame can give up frames, so its edge may move either way. For a
        // clip of one frame the edge can only move outwards, and the tests below look for room on
        // that side. Codes 12 and 13 skip the test for room.
        if (clip->Length() > 1 || code == 12 || code == 13)
            return true;
        const ledra::EditorSequence* sequence = SequenceOf(model);
        if (!sequence)
            return false;
        SequenceObjectPtr previous;
        SequenceObjectPtr next;
        AdjacentObjects(*sequence, clip, previous, next);
        // Outward room at the start means no adjacent clip before this one and a start after frame
        // 0. A one-frame clip at frame 0 is refused, and one at frame 5 with no neighbour before
        // it is allowed.
        if (IsStartEdgeCode(code))
            return !previous && clip->StartFrame() != 0;
        if (next)
            return false;
        // With no clip after it, the end can still grow unless it already lies at the sequence's
        // last frame boundary. For a sequence of 500 frames, an end of 500 is refused and 499 is
        // allowed.
        return clip->EndFrame() != static_cast<int>(sequence->Settings().FrameCount());
    }
    // A clip outside the selection, or selected alone, has no companions to conflict with. In a
    // larger selection, a roll or ripple at the start is allowed only from the first selected clip
    // of the track, and at the end only from the last. Other codes that get this far are refused.
    const SequenceTools::ObjectSet selected = SequenceTools::SelectedSequenceObjects(model);
    if (selected.count(clip) == 0 || selected.size() == 1)
        return true;
    switch (code) {
    case DragRollStart:
    case DragRippleStart: return !OtherSelectedBeyond(selected, clip, true);
    case DragRollEnd:
    case DragRippleEnd: return !OtherSelectedBeyond(selected, clip, false);
    default: return false;
    }
}

// Turns the formats a drag offers into one drop mode. A drag may offer several formats, so the
// order of the groups decides: one with both a media tree and a sequence object counts as
// DropMedia, because that group is tested first.
int DropModeFromMime(const QStringList& formats)
{
    using common::MimeFormat::EffectsResource;
    // The application version is part of the name, so a transition object dragged from an instance
    // with another version does not match and gives no drop mode through this format.
    auto versioned = [](const char* kind) {
        return QStringLiteral("application/kesp-") + QLatin1String(kind) + QLatin1Char('-')
            + QCoreApplication::applicationVersion();
    };
    const struct {
        QStringList group;
        int mode;
    } order[] = {
        {{EffectsResource("visualeffect"), EffectsResource("visualpreset"), EffectsResource("audioeffect"),
          EffectsResource("audiopreset")},
         DropEffects},
        {{EffectsResource("geometry"), EffectsResource("geometrypreset")}, DropGeometry},
        {{EffectsResource("behavior"), EffectsResource("behaviorpreset"), EffectsResource("behavior-textonly")},
         DropBehaviors},
        {{common::MimeFormat::MediaTree(), common::MimeFormat::MediaTrimmer()}, DropMedia},
        {{EffectsResource("effect3d"), EffectsResource("preset3d")}, Drop3DEffects},
        {{EffectsResource("visualtransition"), EffectsResource("audiotransition"),
          versioned("visual-transition-object"), versioned("audio-transition-object")},
         DropTransitions},
        {{common::MimeFormat::SequenceObject()}, DropSequenceObjects},
    };
    for (const auto& entry : order)
        for (const QString& format : entry.group)
            if (formats.contains(format))
                return entry.mode;
    return DropNothing;
}

// Gives the position text for media, clips and 3D effects, the name of the clip under the cursor
// for effects, and an empty string for the other modes or when no clip is under the cursor.
QString ClipToolTip(const SequenceModel& model, const ClipDropState& state)
{
    const int mode = DropModeFromMime(state.formats);
    if (mode == DropMedia || mode == DropSequenceObjects || mode == Drop3DEffects) {
        const int display = model.TimeDisplayFormat();
        const QString word = display == 1000 ? QStringLiteral("Time") : QStringLiteral("Frame");
        const double rate = model.Sequence() ? model.Sequence()->Settings().FrameRate() : 0.0;
        const int start = state.startFrame;
        const int end = state.startFrame + state.length;
        QString text;
        // Several dragged clips may lie on different tracks, so the track is named only for a
        // single clip or for modes other than DropSequenceObjects. Indexes count from 0 and the
        // text from 1.
        if (mode != DropSequenceObjects || state.draggedItemCount == 1)
            text = QCoreApplication::translate("SequenceCommon", "Track: %1 ").arg(state.trackIndex + 1);
        // The four-argument arg() fills the lowest-numbered markers in turn, so numbering from %2
        // works. A start of 30 and a length of 50 give "Start Frame: 30 End Frame: 80".
        text += QCoreApplication::translate("SequenceCommon", "Start %2: %3 End %4: %5")
                    .arg(word, FrameText(display, start, rate), word, FrameText(display, end, rate));
        return text;
    }
    if (mode == DropEffects) {
        if (state.objectUnderCursor.IsNull())
            return QString();
        return QString::fromStdWString(model.CachedSequenceObject(state.objectUnderCursor)->Name());
    }
    return QString();
}

// Describes the dragged group relative to its first clip, the anchor, so that a move can later be
// checked against one track index and one frame span. Needs a sequence in the model and
// identifiers it has cached. An empty list leaves the placement at its defaults.
void DragPlacementOf(const SequenceModel& model, const QList<qvtl::QvID>& ids, DragPlacement& placement)
{
    placement = DragPlacement();
    if (ids.isEmpty())
        return;
    const ledra::EditorSequence& sequence = *model.Sequence();
    const SequenceObjectPtr anchor = model.CachedSequenceObject(ids.front());
    const int kind = anchor->ObjectKind();
    const std::size_t count =
        kind == ledra::AbstractSequenceObject::Visual ? sequence.VideoTracks().size() : sequence.AudioTracks().size();
    placement.kind = kind;
    placement.anchorTrack = TrackIndexOf(sequence, kind, *anchor);
    long long mostNegative = 0;
    long long highest = 0;
    for (const qvtl::QvID& id : ids) {
        const SequenceObjectPtr object = model.CachedSequenceObject(id);
        placement.objects.append(object);
        // Clips of the other kind stay in the object list and count for the frame span below, but
        // not for the track range, since their rows belong to another track list.
        if (object->ObjectKind() != kind)
            continue;
        // Both indexes are unsigned, so they are cast before the subtraction. Otherwise a clip on
        // a track below the anchor's would wrap to a huge number instead of giving a negative
        // offset.
        const long long offset = static_cast<long long>(TrackIndexOf(sequence, kind, *object))
            - static_cast<long long>(placement.anchorTrack);
        mostNegative = std::min(mostNegative, offset);
        if (offset > 0)
            highest = std::max(highest, static_cast<long long>(count) - offset - 1);
    }
    // The anchor must stay high enough for the lowest clip to remain on a track. With the anchor
    // on track 2 and another clip on track 0, the offset is -2 and the anchor may go down to track
    // 2 at the lowest.
    placement.lowestAnchorTrack = static_cast<std::size_t>(-mostNegative);
    placement.highestAnchorTrack = static_cast<std::size_t>(highest);
    if (placement.highestAnchorTrack < placement.lowestAnchorTrack)
        placement.highestAnchorTrack = count - 1;
    placement.earliestStart = EarliestStart(placement.objects);
    placement.latestEnd = LatestEnd(placement.objects);
    // The span covers the gaps too: clips at 10 to 40 and 60 to 90 give a span of 80.
    placement.span = placement.latestEnd - placement.earliestStart;
}

int EarliestStart(const QList<SequenceObjectPtr>& objects)
{
    if (objects.isEmpty())
        return 0;
    // Seeded from the first clip rather than from 0, which would win over every positive start.
    // LatestEnd does the same. For an empty list both return 0, which a caller cannot tell from a
    // real frame 0.
    int earliest = objects.front()->StartFrame();
    for (const SequenceObjectPtr& object : objects)
        earliest = std::min(earliest, static_cast<int>(object->StartFrame()));
    return earliest;
}

int LatestEnd(const QList<SequenceObjectPtr>& objects)
{
    if (objects.isEmpty())
        return 0;
    int latest = objects.front()->EndFrame();
    for (const SequenceObjectPtr& object : objects)
        latest = std::max(latest, static_cast<int>(object->EndFrame()));
    return latest;
}

// A limit is set only on a side where an adjacent clip exists. Without a sequence or a clip the
// default state is returned.
ClipHandleState ClipHandleStateOf(const common::CommonModel& model, const SequenceObjectPtr& clip)
{
    ClipHandleState state;
    const ledra::EditorSequence* sequence = SequenceOf(model);
    if (!sequence || !clip)
        return state;
    SequenceObjectPtr previous;
    SequenceObjectPtr next;
    AdjacentObjects(*sequence, clip, previous, next);
    if (previous)
        state.startLimit = 1002;
    if (next)
        state.endLimit = 1000;
    return state;
}

// Direction 0 sorts by rising start and 1 by falling start; any other value gives an empty list,
// not the clips unsorted.
QList<SequenceObjectPtr> SortByStartFrame(const QList<SequenceObjectPtr>& clips, int direction)
{
    if (direction != 0 && direction != 1)
        return {};
    std::multimap<long long, SequenceObjectPtr> byStart;
    for (const SequenceObjectPtr& clip : clips) {
        const long long key = direction == 0 ? clip->StartFrame() : -static_cast<long long>(clip->StartFrame());
        // The hint places a clip before those with the same key, so clips with equal starts come
        // out in reverse input order: A and then B, both at frame 10, give B, A. A plain emplace
        // would keep the input order.
        byStart.emplace_hint(byStart.lower_bound(key), key, clip);
    }
    QList<SequenceObjectPtr> sorted;
    sorted.reserve(static_cast<int>(byStart.size()));
    for (const auto& entry : byStart)
        sorted.append(entry.second);
    return sorted;
}

// Sorts by rising keys only. A descending order is made by changing the key, so a single
// comparison serves all four combinations of the two flags.
std::vector<SequenceObjectPtr> MoveOrder(const SequenceModel& model, std::vector<SequenceObjectPtr> clips,
                                         bool laterFirst, bool higherTrackFirst)
{
    const ledra::EditorSequence& sequence = *model.Sequence();
    struct Entry {
        long long start;
        long long key;
        SequenceObjectPtr clip;
    };
    std::vector<Entry> entries;
    entries.reserve(clips.size());
    // The clips of one track come in runs, so the track's place is looked up once a run.
    qvtl::QvID trackId = qvtl::QvID::Null();
    long long trackKey = 0;
    for (SequenceObjectPtr& clip : clips) {
        const qvtl::QvID& parent = clip->ParentTrackID();
        // The test for an empty list forces a lookup for the first clip, even if its track
        // identifier equals the null one that trackId starts with.
        if (entries.empty() || parent != trackId) {
            std::size_t count = 0;
            const std::size_t index =
                common::TrackCommands::FindTrackIndex(sequence, model.CachedTrack(parent), &count);
            trackId = parent;
            // Subtracting from the count reverses the order: of three tracks, index 2 gets key 1
            // and index 0 gets key 3, so the higher index sorts first.
            trackKey = higherTrackFirst ? static_cast<long long>(count) - static_cast<long long>(index)
                                        : static_cast<long long>(index);
        }
        const long long start = clip->StartFrame();
        entries.push_back({laterFirst ? -start : start, trackKey, std::move(clip)});
    }
    // By start, then by track, then in the order of the clips' addresses (a set's order); a clip
    // named twice lands next to itself and is kept once.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.start != b.start)
            return a.start < b.start;
        if (a.key != b.key)
            return a.key < b.key;
        // std::less gives a total order even for pointers to unrelated objects, which the plain
        // operator does not promise and std::sort depends on.
        return std::less<const ledra::AbstractSequenceObject*>()(a.clip.get(), b.clip.get());
    });
    std::vector<SequenceObjectPtr> ordered;
    ordered.reserve(entries.size());
    for (Entry& entry : entries)
        if (ordered.empty() || ordered.back() != entry.clip)
            ordered.push_back(std::move(entry.clip));
    return ordered;
}

std::vector<SequenceObjectPtr> MoveOrder(const SequenceModel& model, const std::set<SequenceObjectPtr>& clips,
                                         bool laterFirst, bool higherTrackFirst)
{
    return MoveOrder(model, std::vector<SequenceObjectPtr>(clips.begin(), clips.end()), laterFirst, higherTrackFirst);
}

} // namespace kesp::ui::sequence::SequenceCommon
