// Clip speed and duration, and trims to a frame of the clip's asset.

#include "commands/KeyFrameActions.h"
#include "commands/MoveKeyFrameCmd.h"
#include "commands/ResizeObjectCmd.h"
#include "commands/SetFieldCmd.h"
#include "commands/SetPropertyCmd.h"
#include "common/AssetUtilities.h"
#include "common/CommandTransaction.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "engines/ledra/core/KespTime.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceModel.h"
#include "sequence/SequenceTools.h"

#include <boost/any.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kesp::ui::sequence {

namespace {

using ClipPtr = SequenceTools::ClipPtr;
using TrackPtr = SequenceTools::TrackPtr;

// Gives the kind that the property, field and key frame commands need. Any other object type
// throws, so it must not reach these tools.
int ClipDataType(const ledra::AbstractSequenceObject& clip)
{
    switch (clip.Type()) {
    case ledra::AbstractSequenceObject::Visual: return common::TypeVisualClip;
    case ledra::AbstractSequenceObject::Audio: return common::TypeAudioClip;
    default: throw std::invalid_argument("Unknown object type");
    }
}

/// Halves away from zero.
int RoundAway(double value) { return static_cast<int>(value > 0 ? std::floor(value + 0.5) : std::ceil(value - 0.5)); }

// Empty when the clip's content is no asset; the speed and trim methods then skip what concerns
// the source.
std::shared_ptr<ledra::SequenceAssetInstance> ShownAsset(const ledra::AbstractSequenceObject& clip)
{
    return clip.ContentType() == ledra::AbstractSequenceObject::Content_Asset ? clip.AssetInstance() : nullptr;
}

// Only these assets have a source position that must follow a trimmed start.
bool MovesSource(const ledra::SequenceAssetInstance& instance)
{
    return instance.GetAssetType() == ledra::AssetType_Media || instance.GetAssetType() == ledra::AssetType_Composition;
}

/// Where the asset's frame lands in sequence frames at the clip's speed, rounded down.
int ConformedFrame(double assetFrame, double speed, double assetRate, double rate)
{
    // Asset frame 60 at speed 2, with 30 asset and 25 sequence frames per second, lands on 60 / 2
    // * 25 / 30 = 25. The small addend keeps a result that falls just short of a whole number from
    // being rounded down a full frame.
    return static_cast<int>(std::floor(assetFrame / speed * rate / assetRate + 1e-9));
}

/// What a trim to an asset frame needs: the asset's rate, the sequence's, the clip's speed and
/// its linked clip.
struct TrimContext {
    double assetRate = 0;
    double rate = 0;
    double speed = 1;
    std::shared_ptr<ledra::SequenceAssetInstance> instance;
    // Stays empty when the clip has no partner or the partner is not found; the trim then covers
    // the clip alone.
    ClipPtr linked;
};

/// False for a clip that shows no asset of the project, or rates or a speed that are none.
bool ContextOf(const SequenceTools::ModelPtr& model, const ClipPtr& clip, TrimContext& context)
{
    if (!model || !clip || !model->Project() || !model->Sequence())
        return false;
    context.instance = ShownAsset(*clip);
    if (!context.instance)
        return false;
    const auto asset = context.instance->Asset(model->Project()->Assets());
    if (!asset)
        return false;
    context.assetRate = common::AssetUtilities::AssetFrameRate(asset);
    context.rate = model->Sequence()->Settings().FrameRate();
    context.speed = clip->Speed();
    // Written as negated comparisons so that a rate or speed that is not a number fails as well.
    // ConformedFrame divides by the speed and the asset rate and relies on this check.
    if (!(context.assetRate > 0) || !(context.rate > 0) || !(context.speed > 0) || !std::isfinite(context.speed))
        return false;
    if (!clip->LinkedObjectID().IsNull())
        context.linked = model->ObjectAs<ledra::AbstractSequenceObject>(clip->LinkedObjectID(), common::TypeNone);
    return true;
}

// The clips a trim changes together, so that the limits are worked out for both.
QList<ClipPtr> Moving(const ClipPtr& clip, const ClipPtr& linked)
{
    QList<ClipPtr> clips{clip};
    if (linked)
        clips.append(linked);
    return clips;
}

} // namespace

// Changes speed, length or both for each clip. With commit it pushes commands; without, it appends
// records of the planned edits and leaves the sequence as it is. Empty entries in the list are
// skipped.
void SequenceTools::EditSpeedDuration(const ModelPtr& model, const std::vector<ClipPtr>& clips, double speed,
                                      int length, bool changeSpeed, bool changeLength, bool commit,
                                      SequenceEditRecords& records)
{
    if (!model || !model->Sequence())
        return;
    const common::CommandTransaction step(model, tr("Edit Speed/Duration"));
    int maxEnd = 0;
    for (const ClipPtr& clip : clips) {
        if (!clip)
            continue;
        const int dataType = ClipDataType(*clip);
        // Read before the speed command is pushed, as the ratio below needs the old speed.
        const double current = clip->Speed();
        const boost::any object(clip);
        if (changeSpeed && !(speed == current)) {
            const TrackPtr track = model->CachedTrack(clip->ParentTrackID());
            if (commit)
                common::CommonModel::Push(model,
                                          new common::SetPropertyCmd(model, dataType, object, "speed", tr("Speed"),
                                                                     ledra::PropertyValue(speed), nullptr, false));
            else
                records.push_back(std::make_shared<SetSpeedData>(clip, track, dataType, speed));
            // Source positions and key times shrink as speed grows: going from speed 1 to 2 gives
            // 0.5, so a source start of 100 becomes 50.
            const double ratio = current / speed;
            const auto instance = ShownAsset(*clip);
            // A start of 0 stays 0 at any ratio and needs no edit.
            if (instance && instance->InstanceStart() > 0) {
                const int start = instance->InstanceStart();
                // A start of 25 at ratio 0.5 gives 12.5 and becomes 13.
                const int moved = RoundAway(start * ratio);
                if (commit)
                    common::CommonModel::Push(model,
                                              new common::SetFieldCmd(model, dataType, object,
                                                                      common::FieldClipInstanceStart, moved, start,
                                                                      nullptr));
                else
                    records.push_back(std::make_shared<SetAssetInstanceStartData>(clip, track, dataType, moved));
            }
            // Key frames are scaled only by a real edit; no record is made for them.
            if (commit) {
                boost::any each(clip);
                common::DataUtilities::ForEachChild(dataType, each,
                                                    common::KeyFrameActions::ScaleRelativeKeyFrameTimes(model, ratio));
            }
        }
        if (changeLength) {
            // The length is in sequence frames and counts from the start, which stays put.
            int newEnd = clip->StartFrame() + length;
            if (newEnd != clip->EndFrame()) {
                const TrackPtr track = model->CachedTrack(clip->ParentTrackID());
                ClipPtr before;
                ClipPtr after;
                track->Objects().FindAdjacentObjects(clip->EndFrame(), before, after, clip);
                // The clip may grow only up to the next one. With a clip at 0 .. 50, a length of
                // 80 and the next clip starting at 70, the end becomes 70.
                if (after && newEnd > after->StartFrame())
                    newEnd = after->StartFrame();
                if (commit)
                    common::CommonModel::Push(
                        model, new common::ResizeObjectCmd(model, clip, track, clip->StartFrame(), newEnd, false));
                else
                    records.push_back(std::make_shared<ResizeData>(clip, track, clip->StartFrame(), newEnd, true));
                maxEnd = std::max(maxEnd, newEnd);
            }
        }
    }
    // Done once, for the furthest new end. If no length changed, the end is still 0 and the
    // timeline keeps its size.
    if (commit)
        ExtendTimeline(model, maxEnd, false);
}

// Moves the clip's start so that it shows the given asset frame, as far as the limits allow, and
// gives the linked clip the same change. Without a usable context nothing happens.
void SequenceTools::TrimSequenceObjectStart(const ModelPtr& model, const ClipPtr& clip, int assetStartFrame)
{
    TrimContext context;
    if (!ContextOf(model, clip, context))
        return;
    const int target = ConformedFrame(assetStartFrame, context.speed, context.assetRate, context.rate);
    const int start = context.instance->InstanceStart();
    // Takes both clips into account, so one delta fits them both and they stay in step.
    const SequenceCommon::EditRange limits =
        SequenceCommon::EditLimits(*model, SequenceCommon::DragTrimStart, Moving(clip, context.linked), clip);
    // Left and right are distances in each direction, hence the minus sign. From source start 25
    // to target 40 the delta is 15, but a right limit of 10 reduces it to 10.
    const int delta = std::max(std::min(limits.right, target - start), -limits.left);
    if (delta == 0)
        return;
    TrimStart(model, clip, delta);
    if (context.linked)
        TrimStart(model, context.linked, delta);
}

void SequenceTools::TrimSequenceObjectEnd(const ModelPtr& model, const ClipPtr& clip, int assetEndFrame)
{
    TrimContext context;
    if (!ContextOf(model, clip, context))
        return;
    // The requested frame becomes the last one shown: the instance end is inclusive, so the
    // target is the conformed position after the frame, less one.
    const int target = ConformedFrame(assetEndFrame + 1.0, context.speed, context.assetRate, context.rate) - 1;
    const int end = context.instance->InstanceEnd();
    const SequenceCommon::EditRange limits =
        SequenceCommon::EditLimits(*model, SequenceCommon::DragTrimEnd, Moving(clip, context.linked), clip);
    const int delta = std::max(std::min(limits.right, target - end), -limits.left);
    if (delta == 0)
        return;
    TrimEnd(model, clip, delta);
    if (context.linked) {
        TrimEnd(model, context.linked, delta);
        ExtendTimeline(model, clip->EndFrame(), false);
    }
    // With a partner the clip's own end has been handled just above, so this call sees to the
    // partner's; without one it sees to the clip's.
    ExtendTimeline(model, (context.linked ? context.linked : clip)->EndFrame(), false);
}

// Moves only the start, later for a positive delta, and keeps the end. It checks no limits, so the
// caller must pass a delta that fits both the neighbours and the source.
void SequenceTools::TrimStart(const ModelPtr& model, const ClipPtr& clip, int delta)
{
    if (delta == 0 || !clip)
        return;
    const int dataType = ClipDataType(*clip);
    const TrackPtr track = model->Sequence()->FindSequenceTrackByID(clip->ParentTrackID());
    common::CommonModel::Push(
        model, new common::ResizeObjectCmd(model, clip, track, clip->StartFrame() + delta, clip->EndFrame(), false));
    const boost::any object(clip);
    // The source start shifts by the same number of frames, so the frames that remain keep their
    // places on the timeline.
    if (const auto instance = ShownAsset(*clip); instance && MovesSource(*instance))
        common::CommonModel::Push(model,
                                  new common::SetFieldCmd(model, dataType, object, common::FieldClipInstanceStart,
                                                          instance->InstanceStart() + delta, boost::any(), nullptr));
    ledra::KespTime time(model->Sequence()->Settings());
    // Key times count from the clip's start, so they move against the trim. Starting 10 frames
    // later at 25 frames per second shifts them by -400 ms.
    time.SetFrame(-delta);
    const int offset = static_cast<int>(time.Milliseconds());
    const auto& properties = clip->Properties();
    if (!properties || offset == 0)
        return;
    for (const std::string& name : properties->PropertyNames()) {
        const ledra::KeyFrameList& list = properties->KeyFrames(name);
        // A copy that can be sorted, and that stays unchanged while the commands below move keys
        // in the live list.
        std::vector<ledra::KeyFramePtr> keys(list.begin(), list.end());
        // Later keys first when moving later, so that none lands on one not yet moved.
        std::sort(keys.begin(), keys.end(), [offset](const ledra::KeyFramePtr& a, const ledra::KeyFramePtr& b) {
            return offset > 0 ? a->Time() > b->Time() : a->Time() < b->Time();
        });
        for (const ledra::KeyFramePtr& key : keys) {
            const int at = static_cast<int>(key->Time());
            // The last two values are the new time and the one the key had before the move.
            common::CommonModel::Push(
                model, new common::MoveKeyFrameCmd(model, nullptr, dataType, object, name, key->ID(), at + offset, at));
        }
    }
}

// Only the end moves; source start and key times count from the start and need no change. As with
// TrimStart, the caller keeps the delta within the limits.
void SequenceTools::TrimEnd(const ModelPtr& model, const ClipPtr& clip, int delta)
{
    if (delta == 0 || !clip)
        return;
    const TrackPtr track = model->Sequence()->FindSequenceTrackByID(clip->ParentTrackID());
    common::CommonModel::Push(
        model, new common::ResizeObjectCmd(model, clip, track, clip->StartFrame(), clip->EndFrame() + delta, false));
}

} // namespace kesp::ui::sequence
