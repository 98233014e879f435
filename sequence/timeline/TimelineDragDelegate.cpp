/*
 * Decides whether data dragged over a sequence timeline may drop at the cursor, and at which
 * index, frame and length. The offered formats sort the data into one family, and each answer
 * switches on that family. CanDrop comes first: it writes the target clip and the placement of
 * dragged clips into the DropData, and DropIndex, DropFrame and DropLength read them from there.
 * Cursor positions go from global to scene to content coordinates, and then to frames. Transitions
 * are worked out in one place, PlaceTransition, which returns the length and leaves the frame and
 * the clips on both sides in the data.
 */
#include "sequence/timeline/TimelineDragDelegate.h"

#include "commands/TrackCommands.h"
#include "common/DataType.h"
#include "common/MimeFormat.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/AssetType.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceModel.h"
#include "sequence/SequenceModelPrivate.h"
#include "sequence/timeline/SequenceTimelineGpxView.h"

#include <QGraphicsScene>

#include <algorithm>
#include <cmath>
#include <exception>

namespace kesp::ui::sequence {

namespace {

// Content units along x for one frame: content x 120 lies at frame 3.
constexpr double kUnitsPerFrame = 40.0;
// Width, in scene units, of the band at each end of the scene rectangle that CanDrop treats
// specially.
constexpr double kEdgeZone = 10.0;

using common::MimeFormat::EffectsResource;
using DropData = common::DropManager::DropData;
using ClipPtr = std::shared_ptr<ledra::AbstractSequenceObject>;
using TransitionPtr = std::shared_ptr<ledra::Transition>;

// One matching kind is enough; the data may offer others besides.
bool Offers(const DropData& data, std::initializer_list<const char*> kinds)
{
    for (const char* kind : kinds) {
        if (data.formats.contains(EffectsResource(kind)))
            return true;
    }
    return false;
}

bool OffersMedia(const DropData& data)
{
    return data.formats.contains(common::MimeFormat::MediaTree())
        || data.formats.contains(common::MimeFormat::MediaTrimmer());
}

bool IsVisualEffect(const DropData& data) { return Offers(data, {"visualeffect", "visualpreset"}); }
bool IsAudioEffect(const DropData& data) { return Offers(data, {"audioeffect", "audiopreset"}); }
bool IsBehavior(const DropData& data) { return Offers(data, {"behavior", "behaviorpreset"}); }

bool IsVisualTransition(const DropData& data)
{
    return data.formats.contains(EffectsResource("visualtransition"))
        || data.formats.contains(common::DropManager::Format(QStringLiteral("visual-transition-object")));
}

/// The limit of a drop that starts at `frame`: nothing past ten hours.
int LimitToMax(int frame, int length, int maxFrame)
{
    // A start past the limit leaves no room. A start exactly on it passes here, and the next test
    // cuts its length to 0.
    if (frame > maxFrame)
        return 0;
    // Added as long long, since the sum of two large ints could overflow. With frame 900, length
    // 200 and maxFrame 1000 the result is 100.
    if (static_cast<long long>(frame) + length > maxFrame)
        return maxFrame - frame;
    return length;
}

// Maps a missing clip to the null id, so a target slot can be written without testing the clip
// first.
qvtl::QvID IdOf(const ClipPtr& clip) { return clip ? clip->ID() : qvtl::QvID::Null(); }

} // namespace

TimelineDragDelegate::TimelineDragDelegate(SequenceTimelineGpxView* view)
    : m_view(view)
{
}

// FamilyOf knows each of these formats. One added here also needs a branch there, or CanDrop ends
// in NoFamily and refuses it.
QStringList TimelineDragDelegate::AcceptedFormats() const
{
    using common::DropManager;
    return {common::MimeFormat::MediaTree(),
            common::MimeFormat::MediaTrimmer(),
            EffectsResource("visualeffect"),
            EffectsResource("visualpreset"),
            EffectsResource("audioeffect"),
            EffectsResource("audiopreset"),
            EffectsResource("behavior"),
            EffectsResource("behaviorpreset"),
            EffectsResource("behavior-textonly"),
            EffectsResource("effect3d"),
            EffectsResource("preset3d"),
            EffectsResource("visualtransition"),
            EffectsResource("audiotransition"),
            DropManager::Format(QStringLiteral("visual-transition-object")),
            DropManager::Format(QStringLiteral("audio-transition-object")),
            common::MimeFormat::SequenceObject()};
}

Qt::DropActions TimelineDragDelegate::SupportedActions() const
{
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

// Null for a null id and for an id the model has not cached; FillPlacement relies on this to tell
// clips that do not belong to this timeline.
std::shared_ptr<ledra::AbstractSequenceObject> TimelineDragDelegate::ClipOf(const SequenceModel& model,
                                                                            const qvtl::QvID& id)
{
    if (id.IsNull() || !model.IsSequenceObjectCached(id))
        return nullptr;
    return model.CachedSequenceObject(id);
}

// Null when the id is null or names none of the model's transitions. PlaceTransition takes that as
// a new transition being dragged, not an existing one being moved.
std::shared_ptr<ledra::Transition> TimelineDragDelegate::TransitionOf(const SequenceModel& model, const qvtl::QvID& id)
{
    if (id.IsNull())
        return nullptr;
    const auto& transitions = model.Internal().transitions;
    const auto found = transitions.find(id);
    return found == transitions.end() ? nullptr : found->second;
}

// The first match wins, so the order of the tests matters when data offers several formats:
// "effect3d" together with "visualeffect" is Effect3DFamily, and media goes before everything
// else.
TimelineDragDelegate::Family TimelineDragDelegate::FamilyOf(const DropData& data)
{
    if (OffersMedia(data))
        return MediaFamily;
    if (Offers(data, {"effect3d", "preset3d"}))
        return Effect3DFamily;
    if (Offers(data, {"visualeffect", "visualpreset", "audioeffect", "audiopreset", "behavior", "behaviorpreset"}))
        return EffectFamily;
    if (Offers(data, {"behavior-textonly"}))
        return TextOnlyFamily;
    if (Offers(data, {"visualtransition", "audiotransition"})
        || data.formats.contains(common::DropManager::Format(QStringLiteral("visual-transition-object")))
        || data.formats.contains(common::DropManager::Format(QStringLiteral("audio-transition-object"))))
        return TransitionFamily;
    if (data.formats.contains(common::MimeFormat::SequenceObject()))
        return ClipFamily;
    return NoFamily;
}

std::shared_ptr<SequenceModel> TimelineDragDelegate::Model() const { return m_view ? m_view->Model() : nullptr; }

// Needs a view. The position is global, so it passes through the viewport before the view can map
// it to the scene.
QPointF TimelineDragDelegate::ScenePoint(const DropData& data) const
{
    return m_view->mapToScene(m_view->viewport()->mapFromGlobal(data.globalPos));
}

int TimelineDragDelegate::FrameAt(const QPointF& scenePoint) const
{
    // Without a content item the scene point is taken as content coordinates.
    const QPointF content = m_view->ContentItem() ? m_view->ContentItem()->mapFromScene(scenePoint) : scenePoint;
    // The fraction of x is cut off before the division: x 99.7 becomes 99, and 99 / 40 = 2.475
    // goes to RoundedFrame.
    return SequenceTimelineGpxView::RoundedFrame(std::trunc(content.x()) / kUnitsPerFrame);
}

// Both bounds are inclusive, and a point outside the scene rectangle is not in the zone: with the
// scene's left at 0, x 10 counts and x -1 does not.
bool TimelineDragDelegate::InLeftEdgeZone(const QPointF& p) const
{
    const QRectF scene = m_view->sceneRect();
    return p.x() >= scene.left() && p.x() <= scene.left() + kEdgeZone;
}

bool TimelineDragDelegate::InRightEdgeZone(const QPointF& p) const
{
    const QRectF scene = m_view->sceneRect();
    return p.x() >= scene.right() - kEdgeZone && p.x() <= scene.right();
}

// Counts the tracks of the view's own kind, and gives 0 without a sequence. TrackIndexAt uses it
// as the index of a new track past the last.
std::size_t TimelineDragDelegate::TrackCount() const
{
    const auto model = Model();
    const auto sequence = model ? model->Sequence() : nullptr;
    if (!sequence)
        return 0;
    return m_view->Kind() == common::TypeVisualClip ? sequence->VideoTracks().size() : sequence->AudioTracks().size();
}

// The test compares two flags: audio on a video view, or non-audio on an audio view, makes them
// equal and gives null before the scene is asked.
ClipPtr TimelineDragDelegate::ClipUnderCursor(const DropData& data, bool audio) const
{
    // A view shows the clips of its own kind only.
    if (audio == (m_view->Kind() == common::TypeVisualClip))
        return nullptr;
    return m_view->ClipAtScenePoint(ScenePoint(data));
}

// Thirty times the frame rate, cut to whole frames: 29.97 gives 899. Gives 0 without a model.
int TimelineDragDelegate::Length3D() const
{
    const auto model = Model();
    return model ? static_cast<int>(model->Settings().FrameRate() * 30.0) : 0;
}

// Length of a visual effect dropped on free space: the default image length, shortened so as not
// to run into the next clip on the track at data.dropIndex. That index must be set beforehand; one
// outside the video tracks means there is nothing to run into.
int TimelineDragDelegate::GradeLength(const DropData& data, int from, bool limitByFrame) const
{
    int length = common::KespUserPref::SequenceObjectDefaultImageLength();
    const auto model = Model();
    const auto sequence = model ? model->Sequence() : nullptr;
    if (!sequence || data.dropIndex < 0 || static_cast<std::size_t>(data.dropIndex) >= sequence->VideoTracks().size())
        return length;
    const auto after = sequence->VideoTracks()[std::size_t(data.dropIndex)]->Objects().FindAfterFrame(from, false);
    if (after.empty())
        return length;
    const int next = after.front()->StartFrame();
    // Here the next clip's start itself is the upper bound, which fits a caller passing `from` as
    // 0: default 150 and next start 80 give 80.
    if (!limitByFrame)
        return std::min(length, next);
    // Here the gap counts from `from`: 100 + 150 passes a clip starting at 200, so the length
    // becomes 100.
    if (from + length > next)
        length = next - from;
    return length;
}

// Makes sure data.sequenceWork holds the placement of the dragged clips. It is computed once and
// then reused as the drag moves on, so the later answers work from the same starting positions.
bool TimelineDragDelegate::FillPlacement(DropData& data) const
{
    // The pointer form of any_cast gives null when the data holds nothing or another type, instead
    // of throwing.
    const auto* held = boost::any_cast<SequenceCommon::DragPlacement>(&data.sequenceWork);
    if (held && !held->objects.isEmpty())
        return true;
    const auto model = Model();
    if (!model || !model->Sequence() || data.sequenceObjectIDs.isEmpty())
        return false;
    // Clips of another project, or gone since the drag began, are no drag of this timeline.
    for (const qvtl::QvID& id : data.sequenceObjectIDs) {
        if (!TimelineDragDelegate::ClipOf(*model, id))
            return false;
    }
    SequenceCommon::DragPlacement placement;
    // A failure to work out the placement counts as a refusal; sequenceWork is written only after
    // success, so it keeps its former value here.
    try {
        SequenceCommon::DragPlacementOf(*model, data.sequenceObjectIDs, placement);
    } catch (const std::exception&) {
        return false;
    }
    data.sequenceWork = placement;
    return true;
}

// Besides its answer, this fills dropMode, targetIDs and sequenceWork, which the other queries
// read. It must therefore run again when the cursor moves.
bool TimelineDragDelegate::CanDrop(DropData& data)
{
    m_formatsAccepted = false;
    const auto model = Model();
    const auto sequence = model ? model->Sequence() : nullptr;
    if (!sequence)
        return false;
    const bool videoView = m_view->Kind() == common::TypeVisualClip;
    data.dropMode = m_view->TimelineKind();
    const QPointF point = ScenePoint(data);
    // A locked track or the master audio track refuses every family. A point on no track goes on,
    // since a drop there can mean a new track.
    if (const auto track = m_view->TrackAtScenePoint(point)) {
        if (track->IsLocked())
            return false;
        if (track->Type() == ledra::AbstractSequenceTrack::Audio
            && static_cast<const ledra::AudioTrack&>(*track).IsMaster())
            return false;
    }
    const int maxFrame = SequenceCommon::MaxFrameCount(*model);
    const Family family = FamilyOf(data);
    // Set even if the place is refused further down, so a known format at a bad spot can be told
    // from an unknown one. The returns above leave it false.
    if (family != NoFamily)
        m_formatsAccepted = true;
    switch (family) {
    case MediaFamily:
    case Effect3DFamily: {
        if (InRightEdgeZone(point))
            return false;
        // Within the left edge zone the drop goes to frame 0 without snapping; the right edge zone
        // was refused above.
        const int frame = InLeftEdgeZone(point) ? 0 : DropFrame(data);
        if (frame >= maxFrame)
            return false;
        if (family == Effect3DFamily)
            return true;
        const int trackKind = videoView ? 0 : 1;
        // One usable item is enough: its asset must suit the track kind (0 video, 1 audio) and its
        // use flag for this view must be on.
        for (const auto& item : data.mediaItems) {
            if (item && item->asset && common::TrackCommands::IsCompatibleTrack(*item->asset, trackKind)
                && (videoView ? item->useVideo : item->useAudio))
                return true;
        }
        return false;
    }
    case EffectFamily: {
        ClipPtr clip = ClipUnderCursor(data, IsAudioEffect(data));
        // A visual effect keeps its clip only if dropFrame lies from one frame before the clip's
        // start to its end: for a clip from 100 to 200, frames 99 to 200. Otherwise the drop is
        // judged as one on free space.
        if (clip && IsVisualEffect(data)
            && !(clip->StartFrame() <= data.dropFrame + 1 && data.dropFrame <= clip->EndFrame()))
            clip = nullptr;
        if (clip) {
            data.targetIDs[0] = clip->ID();
            return true;
        }
        // Must be cleared: an id left from an earlier position would make DropLength return 0 and
        // DropIndex count on the wrong clip.
        data.targetIDs[0] = qvtl::QvID::Null();
        if (!videoView)
            return false;
        const int frame = InLeftEdgeZone(point) ? 0 : DropFrame(data);
        if (frame >= maxFrame || !IsVisualEffect(data))
            return false;
        // An index outside the existing tracks stands for a new track, where nothing can be in the
        // way.
        if (data.dropIndex < 0 || static_cast<std::size_t>(data.dropIndex) >= sequence->VideoTracks().size())
            return true;
        // Free only if the first clip found starts after the drop: at frame 100, a clip starting
        // at 101 allows it and one starting at 100 does not.
        const auto after = sequence->VideoTracks()[std::size_t(data.dropIndex)]->Objects().FindAfterFrame(frame, false);
        return after.empty() || after.front()->StartFrame() > frame;
    }
    // The target is recorded even when the clip is refused for not holding text.
    case TextOnlyFamily: {
        const ClipPtr clip = ClipUnderCursor(data, false);
        data.targetIDs[0] = IdOf(clip);
        return clip && clip->ContentType() == ledra::AbstractSequenceObject::Content_Text;
    }
    // A length of 0 means there is no place for it. The call also writes the target ids and
    // dropFrame through PlaceTransition.
    case TransitionFamily: return DropLength(data) != 0;
    case ClipFamily: {
        if (InLeftEdgeZone(point) || InRightEdgeZone(point))
            return false;
        // Has to come before DropFrame and DropIndex, which read the placement, and before the
        // any_cast to a reference below, which throws if the type is not there.
        if (!FillPlacement(data))
            return false;
        const int frame = DropFrame(data);
        const qint64 index = DropIndex(data);
        auto& placement = boost::any_cast<SequenceCommon::DragPlacement&>(data.sequenceWork);
        // 1 when the clips move later, 2 when they move earlier, 0 when they keep their start.
        placement.horizontalDirection = placement.earliestStart < frame ? 1 : (frame < placement.earliestStart ? 2 : 0);
        const auto first = static_cast<qint64>(placement.anchorTrack);
        // The same step in index gets opposite direction codes in the two views, while trackDelta
        // keeps its sign. From anchor track 1 to index 3 the delta is 2, with direction 1 on a
        // video view and 2 on an audio view.
        if (first < index) {
            placement.verticalDirection = videoView ? 1 : 2;
            placement.trackDelta = static_cast<int>(index - first);
        } else if (index < first) {
            placement.verticalDirection = videoView ? 2 : 1;
            placement.trackDelta = static_cast<int>(index - first);
        } else {
            placement.verticalDirection = 0;
            placement.trackDelta = 0;
        }
        return frame < maxFrame;
    }
    case NoFamily: break;
    }
    return false;
}

qint64 TimelineDragDelegate::TrackIndexAt(DropData& data) const
{
    const auto model = Model();
    const auto sequence = model ? model->Sequence() : nullptr;
    if (!sequence)
        return 0;
    const bool clipDrag = FamilyOf(data) == ClipFamily;
    // The view's track offset counts only while this view itself runs the clip drag; other drags
    // take the track under the cursor as it is.
    const qint64 offset = clipDrag && m_view->IsRunningClipDrag() ? m_view->DragTrackOffset() : 0;
    const std::size_t count = TrackCount();
    qint64 index = 0;
    if (const auto track = m_view->TrackAtScenePoint(ScenePoint(data))) {
        index = offset + static_cast<qint64>(common::TrackCommands::FindTrackIndex(*sequence, track));
        if (clipDrag) {
            // Keeps the index from falling below the placement's lowestAnchorTrack: index 0 with a
            // lowest of 2 becomes 2.
            if (const auto* placement = boost::any_cast<SequenceCommon::DragPlacement>(&data.sequenceWork))
                index = std::max<qint32>(static_cast<qint32>(index), static_cast<qint32>(placement->lowestAnchorTrack));
        }
    } else {
        // Off the tracks the index starts past the last one: with 3 tracks, offset 0 gives 3, a
        // new track, and offset -1 gives 2.
        index = offset + static_cast<qint64>(count);
    }
    // Compared unsigned: a negative index becomes the track count, a new track past the last.
    return static_cast<qint64>(std::min<quint64>(static_cast<quint64>(index), count));
}

// What the index counts depends on the family: a track for media, 3D effects, clips and visual
// effects without a target, but a place in the target clip's own list for effects that have one.
// Relies on targetIDs[0] as CanDrop left it.
qint64 TimelineDragDelegate::DropIndex(DropData& data)
{
    const auto model = Model();
    switch (FamilyOf(data)) {
    case MediaFamily:
    case Effect3DFamily: return TrackIndexAt(data);
    case ClipFamily: {
        const auto* placement = boost::any_cast<SequenceCommon::DragPlacement>(&data.sequenceWork);
        const int viewKind = m_view->Kind() == common::TypeVisualClip ? 0 : 1;
        // Clips of the other kind than the view's stay at their lowest anchor track, whatever
        // track the cursor is over.
        if (placement && !placement->objects.isEmpty() && placement->kind != viewKind)
            return static_cast<qint64>(placement->lowestAnchorTrack);
        return TrackIndexAt(data);
    }
    case EffectFamily: {
        const ClipPtr target = model ? TimelineDragDelegate::ClipOf(*model, data.targetIDs[0]) : nullptr;
        // Behaviors count in a list of their own, BehaviorDazezov, so they must be sorted out
        // before the general case for a target.
        if (IsBehavior(data) && !IsVisualEffect(data) && !IsAudioEffect(data))
            return target ? static_cast<qint64>(target->BehaviorDazezov().Count()) : 0;
        if (target)
            return static_cast<qint64>(target->Dazezov().Count());
        return IsVisualEffect(data) ? TrackIndexAt(data) : 0;
    }
    case TextOnlyFamily: {
        const ClipPtr target = model ? TimelineDragDelegate::ClipOf(*model, data.targetIDs[0]) : nullptr;
        return target ? static_cast<qint64>(target->BehaviorDazezov().Count()) : 0;
    }
    default: return 0;
    }
}

// Snaps the frame under the cursor, giving the view the extent of what is dragged. DropLength
// calls this for 3D and visual effects, so those cases take their length from Length3D and
// GradeLength; calling DropLength there would recurse without end.
int TimelineDragDelegate::DropFrame(DropData& data)
{
    const int frame = FrameAt(ScenePoint(data));
    switch (FamilyOf(data)) {
    case MediaFamily: {
        // No recursion here: for media, DropLength only adds up item lengths and does not ask for
        // the frame.
        const int length = DropLength(data);
        return m_view->SnapDropFrame(frame, 0, length, length);
    }
    case Effect3DFamily: {
        const int length = Length3D();
        return m_view->SnapDropFrame(frame, 0, length, length);
    }
    case ClipFamily: {
        const auto* placement = boost::any_cast<SequenceCommon::DragPlacement>(&data.sequenceWork);
        if (!placement)
            return 0;
        // grabOffset is taken off so the clips keep their position under the cursor: cursor frame
        // 120 with an offset of 20 snaps from 100.
        return m_view->SnapDropFrame(frame - data.grabOffset, placement->earliestStart, placement->latestEnd,
                                     placement->span);
    }
    case EffectFamily: {
        // Audio effects and behaviors land on a clip, not at a frame of their own.
        if (!IsVisualEffect(data))
            return 0;
        // The drop frame is not known yet, so the length is measured from 0 and without the gap
        // limit.
        const int length = GradeLength(data, 0, false);
        return m_view->SnapDropFrame(frame, 0, length, length);
    }
    default: return 0;
    }
}

int TimelineDragDelegate::DropLength(DropData& data)
{
    const auto model = Model();
    if (!model)
        return 0;
    const int maxFrame = SequenceCommon::MaxFrameCount(*model);
    const bool videoView = m_view->Kind() == common::TypeVisualClip;
    switch (FamilyOf(data)) {
    case MediaFamily: {
        // Summed as long long and capped at maxFrame before the cast, so many long items cannot
        // overflow the int.
        long long sum = 0;
        const bool alt = data.modifiers & Qt::AltModifier;
        for (const auto& item : data.mediaItems) {
            if (!item || !item->asset)
                continue;
            const auto type = item->asset->Type();
            // Without Alt every item with an asset counts. With Alt a 3D model still counts, a 3D
            // animation does not, and other assets count only if they have the view's kind of
            // stream. Two items of 100 frames, one without audio, give 200 on an audio view, or
            // 100 with Alt.
            const bool counts = !alt || type == ledra::AssetType_Model3D
                || (type != ledra::AssetType_Model3DAnimation
                    && (videoView ? item->asset->HasVideo() : item->asset->HasAudio()));
            if (counts)
                sum += item->length;
        }
        return static_cast<int>(std::min<long long>(sum, maxFrame));
    }
    case Effect3DFamily: return LimitToMax(DropFrame(data), Length3D(), maxFrame);
    case ClipFamily: {
        const auto* placement = boost::any_cast<SequenceCommon::DragPlacement>(&data.sequenceWork);
        return placement ? placement->span : 0;
    }
    case EffectFamily: {
        // An effect that goes onto a clip takes up no length on the timeline; only a visual effect
        // on free space does.
        if (!IsVisualEffect(data) || !data.targetIDs[0].IsNull())
            return 0;
        const int frame = DropFrame(data);
        return LimitToMax(frame, GradeLength(data, frame, true), maxFrame);
    }
    case TransitionFamily: return PlaceTransition(data);
    default: return 0;
    }
}

// Finds where a transition would go on the clip under the cursor. targetIDs gets that clip, then
// the clip the transition leaves and the one it enters, null for a fade's open side. Free places
// are tried first, then places where an existing transition stands. Returns the length, with 0 for
// no drop.
int TimelineDragDelegate::PlaceTransition(DropData& data)
{
    const auto model = Model();
    if (!model)
        return 0;
    const ClipPtr clip = ClipUnderCursor(data, !IsVisualTransition(data));
    SequenceClipGpxItem* item = clip ? m_view->ClipItem(clip->ID()) : nullptr;
    const auto sequence = model->Sequence();
    if (!clip || !item || !sequence) {
        data.targetIDs[0] = qvtl::QvID::Null();
        return 0;
    }
    data.targetIDs[0] = clip->ID();
    ClipPtr previous;
    ClipPtr next;
    SequenceCommon::AdjacentObjects(*sequence, clip, previous, next);
    // Set when an existing transition is being dragged. The three flags below tell its present
    // shape, so that a place it now holds itself can count as free.
    const TransitionPtr moving = TimelineDragDelegate::TransitionOf(*model, data.transitionID);
    const bool cross = moving && moving->FromObject() && moving->ToObject();
    const bool fadeOut = moving && moving->FromObject() && !moving->ToObject();
    const bool fadeIn = moving && !moving->FromObject() && moving->ToObject();
    const auto length = [&](const ClipPtr& from, const ClipPtr& to) {
        return SequenceCommon::TransitionLength(*model, from, to, moving ? moving->ID() : qvtl::QvID::Null());
    };
    const auto place = [&data](const ClipPtr& from, const ClipPtr& to, int frame, int result) {
        data.targetIDs[1] = IdOf(from);
        data.targetIDs[2] = IdOf(to);
        data.dropFrame = frame;
        return result;
    };

    // The zones in item pixels from the clip's left edge.
    const QPointF q = item->mapFromScene(ScenePoint(data));
    const QRectF rect = item->rect();
    const double scale = m_view->HorizontalScale();
    // Scaled from item units to view pixels, the measure the zone widths are compared in: 200
    // units from the left edge at scale 0.1 are 20 pixels.
    const double x = (q.x() - rect.left()) * scale;
    const double width = rect.width() * scale;
    const bool inHeight = q.y() >= rect.top() && q.y() <= rect.bottom();
    int startZone = 0;
    int endZone = 0;
    SequenceClipGpxItem::TransitionZoneWidths(*clip, model->Settings().FrameRate(), scale, width, startZone, endZone);
    const bool inStart = inHeight && x >= 0 && x <= startZone;
    // The cross zone is the 30 percent of the zone nearest the cut: a start zone of 40 has its
    // cross zone from 0 to 12. It lies inside the fade zone, so crosses must be tested before
    // fades.
    const bool inStartCross = inHeight && x >= 0 && x <= 0.3 * startZone;
    const bool inEnd = inHeight && x >= width - endZone && x <= width;
    const bool inEndCross = inHeight && x >= width - 0.3 * endZone && x <= width;

    const TransitionPtr incoming = clip->IncomingTransition();
    const TransitionPtr outgoing = clip->OutgoingTransition();
    if (previous || next) {
        // A cross to the next clip needs both sides of the cut free; a fade-out of this clip that
        // is being moved does not block it, as it leaves that side.
        if (next && !next->IncomingTransition() && (!outgoing || (fadeOut && moving->FromObject() == clip))
            && inEndCross) {
            const int l = length(clip, next);
            // Centred on the cut: a clip ending at 200 with length 25 starts the transition at
            // 187.5, cut to 187.
            return place(clip, next, static_cast<int>(std::trunc(clip->EndFrame() - l * 0.5)), l);
        }
        if (previous && !previous->OutgoingTransition() && (!incoming || (fadeIn && moving->ToObject() == clip))
            && inStartCross) {
            const int l = length(previous, clip);
            return place(previous, clip, static_cast<int>(std::trunc(previous->EndFrame() - l * 0.5)), l);
        }
    }
    // A fade-in fits when nothing enters the clip, or when the cross entering it is the one being
    // moved and so turns into a fade.
    if ((!incoming || (cross && moving->ToObject() == clip)) && inStart) {
        const int l = length(nullptr, clip);
        return place(nullptr, clip, clip->StartFrame(), l);
    }
    if ((!outgoing || (cross && moving->FromObject() == clip)) && inEnd) {
        const int l = length(clip, nullptr);
        // A fade-out ends with the clip: end 200 and length 25 start it at 175.
        return place(clip, nullptr, clip->EndFrame() - l, l);
    }
    // From here on the places are taken, and the frame and length describe the stretch around the
    // existing transitions. `a` and `b` are the clips before and after the cut.
    if ((inEndCross && next) || (inStartCross && previous)) {
        const ClipPtr a = inEndCross && next ? clip : previous;
        const ClipPtr b = inEndCross && next ? next : clip;
        const TransitionPtr o = a->OutgoingTransition();
        const TransitionPtr i = b->IncomingTransition();
        // Dropping a cross back on its own place changes nothing.
        if (moving && moving == o && moving == i)
            return 0;
        const int l = length(a, b);
        data.targetIDs[1] = a->ID();
        data.targetIDs[2] = b->ID();
        // Only a fade-in after the cut: half a new cross before the cut plus the whole fade. With
        // the cut at 200, l 20 and a fade of 30, it starts at 190 and is 40 long.
        if (!o && i) {
            data.dropFrame = a->EndFrame() - l / 2;
            return i->Length() + l / 2;
        }
        // One cross holds both sides, so its own extent is used; its start is relative to the end
        // of `a`.
        if (o && o == i) {
            data.dropFrame = a->EndFrame() + o->RelativeStartFrame();
            return o->Length();
        }
        // Two separate fades meet at the cut, and the stretch covers both: 20 before and 30 after
        // a cut at 200 give start 180, length 50.
        if (o && i) {
            data.dropFrame = a->EndFrame() - o->Length();
            return i->Length() + o->Length();
        }
        // Only a fade-out before the cut: the whole fade plus half a new cross after it.
        if (o) {
            data.dropFrame = a->EndFrame() - o->Length();
            return o->Length() + l / 2;
        }
        return 0;
    }
    if (inEnd) {
        const TransitionPtr r = outgoing;
        if (moving && moving == r)
            return 0;
        data.targetIDs[1] = clip->ID();
        data.targetIDs[2] = qvtl::QvID::Null();
        // The outgoing transition is a cross, of which only the part on this clip counts: a
        // relative start of -10 on a clip ending at 200 gives frame 190, length 10.
        if (next && r && r == next->IncomingTransition()) {
            data.dropFrame = clip->EndFrame() + r->RelativeStartFrame();
            return std::abs(static_cast<int>(r->RelativeStartFrame()));
        }
        if (r) {
            data.dropFrame = clip->EndFrame() - r->Length();
            return r->Length();
        }
        return 0;
    }
    if (inStart) {
        const TransitionPtr r = incoming;
        if (moving && moving == r)
            return 0;
        data.targetIDs[1] = qvtl::QvID::Null();
        data.targetIDs[2] = clip->ID();
        // Likewise only the part of a cross after the cut: relative start -10 and length 25 leave
        // 15 frames from the clip's start.
        if (previous && r && r == previous->OutgoingTransition()) {
            data.dropFrame = clip->StartFrame();
            return r->RelativeStartFrame() + r->Length();
        }
        if (r) {
            data.dropFrame = clip->StartFrame();
            return r->Length();
        }
        return 0;
    }
    // Between the zones, or above or below the clip, there is no place; targetIDs[0] still names
    // the clip.
    return 0;
}

} // namespace kesp::ui::sequence
