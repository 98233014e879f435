// Edge limits of clip and transition drags, and the clips nested in others.

#include "common/DataType.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "engines/ledra/sequence/Transition.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceModel.h"

#include <boost/any.hpp>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>

namespace kesp::ui::sequence::SequenceCommon {

namespace {

bool IsStartEdge(int code) { return code == 12 || code == 14 || code == 16 || code == 18 || code == 20 || code == 24; }

bool IsEndEdge(int code) { return code == 13 || code == 15 || code == 17 || code == 19 || code == 21 || code == 25; }

/// The smallest value offered, 0 when none was.
class Least {
public:
    // The optional keeps a genuine 0 apart from nothing offered: 40 then 25 gives 25, and 0 then
    // 25 stays 0.
    void Offer(int value) { least = least ? std::min(*least, value) : value; }
    int Value() const { return least.value_or(0); }

private:
    std::optional<int> least;
};

QList<SequenceObjectPtr> Only(const SequenceObjectPtr& clip) { return QList<SequenceObjectPtr>{clip}; }

std::vector<SequenceObjectPtr> AsVector(const QList<SequenceObjectPtr>& clips)
{
    return std::vector<SequenceObjectPtr>(clips.begin(), clips.end());
}

// Sliding moves the selection while the clips beside it give way, so the range comes from the end
// of the clip before (code 13) and the start of the clip after (code 12). A previous clip of 50
// frames with 8 spare media frames behind its end allows 49 left and 8 right. Without a neighbour,
// the free space on that side counts (code 11).
EditRange Slide(const SequenceModel& model, const QList<SequenceObjectPtr>& clips)
{
    const ledra::EditorSequence& sequence = *model.Sequence();
    const std::vector<SequenceObjectPtr> all = AsVector(clips);
    int left = INT_MAX;
    int right = INT_MAX;
    for (const SequenceObjectPtr& d : clips) {
        SequenceObjectPtr previous;
        SequenceObjectPtr next;
        AdjacentObjects(sequence, d, previous, next);
        if (IsOutermostInTrack(1, d, all)) {
            if (previous) {
                const EditRange p = EditLimits(model, 13, Only(previous), previous);
                left = std::min(left, p.left);
                right = std::min(right, p.right);
            } else {
                left = std::min(left, EditLimits(model, 11, Only(d), d).left);
            }
        }
        if (IsOutermostInTrack(2, d, all)) {
            if (next) {
                const EditRange n = EditLimits(model, 12, Only(next), next);
                left = std::min(left, n.left);
                right = std::min(right, n.right);
            } else {
                right = std::min(right, EditLimits(model, 11, Only(d), d).right);
            }
        }
    }
    return {left, right};
}

/// The general rule: per clip the room to its neighbours (or the sequence's bounds), its media
/// and its inner side; the smallest of each side wins.
EditRange General(const SequenceModel& model, int op, const QList<SequenceObjectPtr>& clips)
{
    const ledra::EditorSequence& sequence = *model.Sequence();
    const ledra::Project& project = *model.Project();
    const int frameCount = static_cast<int>(sequence.Settings().FrameCount());
    const int unlimited = MaxFrameCount(sequence);
    Least lefts;
    Least rights;
    for (const SequenceObjectPtr& c : clips) {
        // The code can differ per clip: 18 without a previous clip becomes 14 and 19 without a
        // next one becomes 15, since there is no neighbour whose edge could move along.
        int f = op;
        EditRange neighbour;
        if (op == 18 || op == 19) {
            SequenceObjectPtr previous;
            SequenceObjectPtr next;
            AdjacentObjects(sequence, c, previous, next);
            if (op == 18 && previous)
                neighbour = EditLimits(model, 13, Only(previous), previous);
            else if (op == 18)
                f = 14;
            if (op == 19 && next)
                neighbour = EditLimits(model, 12, Only(next), next);
            else if (op == 19)
                f = 15;
        }
        const auto track = model.CachedTrack(c->ParentTrackID());
        SequenceObjectPtr before;
        SequenceObjectPtr after;
        const int start = c->StartFrame();
        const int end = c->EndFrame();
        track->Objects().FindAdjacentObjects(start + (end - start) / 2, before, after, c);

        int lo = 0;
        int hi = 0;
        switch (f) {
        case 12:
        case 13:
        case 20:
        case 21:
            // Bounds far outside the sequence take the neighbours out of the reckoning, so media
            // and clip length decide. Slip and slide rely on this when they ask for 12 and 13.
            lo = -unlimited;
            hi = unlimited + frameCount;
            break;
        case 18:
        case 19: hi = frameCount; break;
        case 11:
        case 14:
        case 15:
        case 16:
        case 17:
        case 24:
        case 25:
            lo = before ? static_cast<int>(before->EndFrame()) : 0;
            hi = after ? static_cast<int>(after->StartFrame()) : frameCount;
            break;
        default: break;
        }
        const int roomLeft = start - lo;
        const int roomRight = hi - end;
        // A whole-clip move changes neither length nor media, so the later limits are skipped.
        // Between clips ending at 80 and starting at 170, a clip from 100 to 150 has 20 frames
        // each way.
        if (f == 11) {
            lefts.Offer(roomLeft);
            rights.Offer(roomRight);
            continue;
        }

        const auto instance =
            c->ContentType() == ledra::AbstractSequenceObject::Content_Asset ? c->AssetInstance() : nullptr;
        const bool media = instance
            && (instance->GetAssetType() == ledra::AssetType_Media
                || instance->GetAssetType() == ledra::AssetType_Composition);
        if (media && f != 24 && f != 25) {
            const auto asset = instance->Asset(project.Assets());
            const int instanceStart = instance->InstanceStart();
            // Without a source to measure, the start can still go back no further than source
            // frame 0, while the end is held by the room alone.
            if (!asset || asset->IsOffline()) {
                if (IsStartEdge(f))
                    lefts.Offer(std::min(roomLeft, instanceStart));
                else if (IsEndEdge(f))
                    rights.Offer(roomRight);
            } else {
                const auto source = c->SourceLength(project.Assets(), sequence.Settings().FrameRate(), 0);
                const long long sourceLength = static_cast<long long>(source);
                // One clip starting at or beyond the end of its source blocks the drag for the
                // whole selection, whatever was offered before.
                if (instanceStart >= sourceLength && f != 12 && f != 13)
                    return {0, 0};
                if (IsStartEdge(f)) {
                    lefts.Offer(std::min(roomLeft, instanceStart));
                } else if (IsEndEdge(f)) {
                    // InstanceEnd counts as the last used frame, hence the plus one: a source of
                    // 300 frames with 249 as its end has 50 left.
                    const long long framesAfter = sourceLength - (static_cast<long long>(instance->InstanceEnd()) + 1);
                    rights.Offer(framesAfter < 0 ? 0 : static_cast<int>(std::min<long long>(roomRight, framesAfter)));
                }
            }
        } else if (IsStartEdge(f)) {
            lefts.Offer(roomLeft);
        } else if (IsEndEdge(f)) {
            rights.Offer(roomRight);
        }

        // Shortening leaves one frame of the clip: 50 frames allow 49.
        const int inner = static_cast<int>(c->Length()) - 1;
        if (IsStartEdge(f))
            rights.Offer(inner);
        else if (IsEndEdge(f))
            lefts.Offer(inner);
        // The neighbour's edge at the cut moves along, so its range narrows this one too.
        if (f == 18 || f == 19) {
            lefts.Offer(neighbour.left);
            rights.Offer(neighbour.right);
        }
    }
    return {lefts.Value(), rights.Value()};
}

// Frames of a clip's transitions, as the transition edges see them.

int OutgoingStart(const ledra::AbstractSequenceObject& clip)
{
    const auto out = clip.OutgoingTransition();
    const int end = clip.EndFrame();
    if (!out)
        return end;
    // With a clip on the far side the offset counts from the cut, so -10 at end 200 gives 190.
    // Without one the whole transition lies inside this clip, so length 20 gives 180.
    if (!out->ToObjectID().IsNull())
        return static_cast<int>(out->RelativeStartFrame()) + end;
    return end - static_cast<int>(out->Length());
}

int IncomingEnd(const ledra::AbstractSequenceObject& clip)
{
    // An offset from the clip's start, not a sequence frame as in OutgoingStart: relative start
    // -10 and length 20 give 10.
    const auto in = clip.IncomingTransition();
    return in ? static_cast<int>(in->RelativeStartFrame() + in->Length()) : 0;
}

SequenceObjectPtr ClipOf(const common::CommonModel& model, const qvtl::QvID& id)
{
    if (id.IsNull())
        return nullptr;
    return model.ObjectAs<ledra::AbstractSequenceObject>(id, common::TypeSequenceObject);
}

} // namespace

EditRange EditLimits(const SequenceModel& model, int op, const QList<SequenceObjectPtr>& clips,
                     const SequenceObjectPtr& clip)
{
    if (clips.isEmpty() || !model.Sequence() || !model.Project())
        return {0, 0};
    if (op == DragSlip) {
        if (!AllAssetsOnline(*model.Project(), AsVector(clips)))
            return {0, 0};
        // Slipping shifts the media under fixed edges, so the sides cross over: moving left uses
        // media behind the end, moving right media before the start. With 30 frames before and 8
        // after, the range is 8 left and 30 right.
        const EditRange a = EditLimits(model, 12, clips, clip);
        const EditRange b = EditLimits(model, 13, clips, clip);
        return {b.right, a.left};
    }
    if (op == DragSlide)
        return Slide(model, clips);
    if (op >= DragRollStart && op <= DragRippleEnd) {
        if (!CanDrag(model, clip, op))
            return {0, 0};
        const std::vector<SequenceObjectPtr> all = AsVector(clips);
        // Per track, just the outermost clip on the dragged side sets the limit; it is tested
        // against the full selection, not the reduced list.
        const int side = (op == DragRollStart || op == DragRippleStart) ? 1 : 2;
        QList<SequenceObjectPtr> reduced;
        for (const SequenceObjectPtr& c : clips)
            if (IsOutermostInTrack(side, c, all))
                reduced.append(c);
        return General(model, op, reduced);
    }
    return General(model, op, clips);
}

EditRange TransitionEdgeLimits(const common::CommonModel& model, int code, int itemStart, int itemEnd,
                               const ledra::Transition& transition, bool linked)
{
    const SequenceObjectPtr from = ClipOf(model, transition.FromObjectID());
    const SequenceObjectPtr to = ClipOf(model, transition.ToObjectID());
    const int relative = static_cast<int>(transition.RelativeStartFrame());
    const int length = static_cast<int>(transition.Length());
    // A lambda, because from may still be null here. It gives the frames free between the clip's
    // incoming transition and this one: item start 180, clip start 100 and incoming end 10 give
    // 70.
    const auto fromRoom = [&] { return itemStart - static_cast<int>(from->StartFrame()) - IncomingEnd(*from); };
    // With a single clip, code and linked play no part. The minus one keeps a frame of the
    // transition: item start 180 and clip end 200 give 19 to the right.
    if (from && !to)
        return {fromRoom(), static_cast<int>(from->EndFrame()) - itemStart - 1};
    if (to && !from)
        return {itemEnd - static_cast<int>(to->StartFrame()) - 1, OutgoingStart(*to) - itemEnd};
    if (!from || !to)
        return {0, 0};
    // Each side of the cut keeps one frame: relative start -10 and length 20 give 9 before and 9
    // after.
    const int beforeCut = std::abs(relative) - 1;
    const int afterCut = length + relative - 1;
    const int toRoom = OutgoingStart(*to) - itemEnd;
    EditRange range;
    if (code == DragTrimStart) {
        range = {fromRoom(), beforeCut};
        // Linked edges mirror each other, so growth at the start also needs room at the far end:
        // 70 frames here and 5 there give 5.
        if (linked) {
            range.right = std::min(range.right, afterCut);
            range.left = std::min(range.left, toRoom);
        }
    } else if (code == DragTrimEnd) {
        range = {afterCut, toRoom};
        if (linked) {
            range.right = std::min(range.right, fromRoom());
            range.left = std::min(range.left, beforeCut);
        }
    }
    return range;
}

TransitionHandleState TransitionHandleStateOf(const common::CommonModel& model, const ledra::Transition& transition)
{
    TransitionHandleState state;
    const SequenceObjectPtr from = ClipOf(model, transition.FromObjectID());
    const SequenceObjectPtr to = ClipOf(model, transition.ToObjectID());
    const int relative = static_cast<int>(transition.RelativeStartFrame());
    const int length = static_cast<int>(transition.Length());
    if (from) {
        const int fromEnd = from->EndFrame();
        const int s = to ? relative + fromEnd : fromEnd - length;
        if (const auto in = from->IncomingTransition()) {
            // The start is at its limit when it touches the end of the clip's incoming transition;
            // its handle is then hidden if just one frame of this clip is covered.
            if (in->RelativeStartFrame() + from->StartFrame() + in->Length() == s) {
                state.startLimit = 1002;
                state.startVisible = fromEnd != s + 1;
            }
        } else {
            // With no incoming transition the clip's own start is the limit, reached when the
            // covered part equals its length. A one-frame part hides the handle even away from the
            // limit.
            const int part = to ? std::abs(relative) : length;
            if (part == from->Length())
                state.startLimit = 1002;
            if (part == 1)
                state.startVisible = false;
        }
    }
    if (to) {
        const int toStart = to->StartFrame();
        // The transition's end as a sequence frame, so that it can be compared with OutgoingStart.
        const int e = from ? relative + length + toStart : length + toStart;
        if (to->OutgoingTransition()) {
            if (OutgoingStart(*to) == e) {
                state.endLimit = 1000;
                state.endVisible = e != toStart + 1;
            }
        } else if (relative + length == to->Length()) {
            state.endLimit = 1000;
            state.endVisible = relative + length != 1;
        }
    }
    return state;
}

int TransitionLength(const common::CommonModel& model, const SequenceObjectPtr& fromClip,
                     const SequenceObjectPtr& toClip, const qvtl::QvID& transitionId)
{
    int byDefault = 0;
    std::shared_ptr<ledra::Transition> given;
    if (!transitionId.IsNull()) {
        const boost::any held = model.Object(transitionId, common::TypeNone);
        if (!held.empty())
            given = boost::any_cast<std::shared_ptr<ledra::Transition>>(held);
    }
    if (given)
        byDefault = static_cast<int>(given->Length());
    else if (model.Project() && model.Project()->Sequence())
        byDefault = static_cast<int>(model.Project()->Sequence()->Settings().FrameRate());

    // Leaves out the transition being measured, so the frames it holds now count as free.
    const auto other = [&transitionId](const std::shared_ptr<ledra::Transition>& t) {
        return t && t->ID() != transitionId;
    };
    int fromFree = 0;
    if (fromClip) {
        const auto in = fromClip->IncomingTransition();
        int used = 0;
        // With a clip on the far side, just the part after the cut takes frames here: relative
        // start -10 and length 20 use 10, so a clip of 50 has 40 free.
        if (other(in))
            used = in->FromObjectID().IsNull() ? static_cast<int>(in->Length())
                                               : static_cast<int>(in->RelativeStartFrame() + in->Length());
        fromFree = static_cast<int>(fromClip->Length()) - used;
    }
    int toFree = 0;
    if (toClip) {
        const auto out = toClip->OutgoingTransition();
        int used = 0;
        if (other(out))
            used = out->ToObjectID().IsNull() ? static_cast<int>(out->Length())
                                              : std::abs(static_cast<int>(out->RelativeStartFrame()));
        toFree = static_cast<int>(toClip->Length()) - used;
    }
    if (fromClip && !toClip)
        return std::min(byDefault, fromFree);
    if (toClip && !fromClip)
        return std::min(byDefault, toFree);
    if (!fromClip)
        return 0;
    // A transition across a cut gets equal halves: the shorter side counts twice and an odd result
    // loses a frame. With 12 and 40 frames free and 25 wanted, the length is 24. A wanted length
    // of 1 becomes 2 so that each side can have a frame.
    const int room = std::min(fromFree, toFree);
    const int wanted = byDefault == 1 ? 2 : byDefault;
    int length = std::min(2 * room, wanted);
    if (length % 2 != 0)
        length -= 1;
    return length;
}

QList<SequenceObjectPtr> NestedObjects(const QList<SequenceObjectPtr>& clips)
{
    QList<SequenceObjectPtr> nested;
    long long prevStart = -1;
    long long prevEnd = -1;
    SequenceObjectPtr prev;
    // Sorting by start lets one remembered clip stand for the encloser so far: a clip that is not
    // nested in it ends later and takes its place. Tracks are not looked at.
    for (const SequenceObjectPtr& x : SortByStartFrame(clips, 0)) {
        const long long start = x->StartFrame();
        const long long end = x->EndFrame();
        // A longer clip with the same start encloses the remembered one, as with 0 to 50 and then
        // 0 to 100, so the remembered one is nested.
        if (start == prevStart && end > prevEnd) {
            nested.append(prev);
            prev = x;
            prevStart = start;
            prevEnd = end;
        } else if (start < prevEnd && end <= prevEnd) {
            // Of two clips with equal extents, the later one in the sorted order lands here. A
            // partial overlap such as 0 to 100 and 80 to 150 goes to the last branch and nests
            // neither.
            nested.append(x);
        } else {
            prev = x;
            prevStart = start;
            prevEnd = end;
        }
    }
    return nested;
}

} // namespace kesp::ui::sequence::SequenceCommon
