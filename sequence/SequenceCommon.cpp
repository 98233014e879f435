/*
 * Answers the questions sequence editing asks about frame limits, row heights, touching clips and
 * track lists, computing each answer from its arguments and keeping no state between calls. The
 * frame limit and row height functions have a model form that looks up the project's sequence and
 * passes it to the form that does the work. Without a sequence the limit becomes 0, while the
 * height throws for all but transitions. Edge modes build on the neighbour search, and a
 * transition's clips are fetched from the model by identifier. Several functions answer through
 * reference parameters, which keep the caller's values when nothing applies.
 */
#include "sequence/SequenceCommon.h"

#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/MimeFormat.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "engines/ledra/sequence/Transition.h"

#include <QCoreApplication>

#include <cmath>
#include <initializer_list>
#include <stdexcept>

namespace kesp::ui::sequence::SequenceCommon {

namespace {

// Null when there is no project or the project has no sequence. The pointer does not own the
// sequence, so use it within the call and do not store it.
const ledra::EditorSequence* SequenceOf(const common::CommonModel& model)
{
    const auto& project = model.Project();
    return project ? project->Sequence().get() : nullptr;
}

/// The row height of a preview size; -1 for a size that is none of the four.
int PreviewHeight(int size)
{
    switch (size) {
    case ledra::EditorSequence::PreviewSize_Small: return 24;
    case ledra::EditorSequence::PreviewSize_Medium: return 48;
    case ledra::EditorSequence::PreviewSize_Large: return 80;
    case ledra::EditorSequence::PreviewSize_ExtraLarge: return 145;
    default: return -1;
    }
}

// Turns the -1 of PreviewHeight into an exception. The caller supplies the text, so video and
// audio share one height table but report different errors.
int Checked(int height, const char* error)
{
    if (height < 0)
        throw std::runtime_error(error);
    return height;
}

SequenceObjectPtr CachedClip(const common::CommonModel& model, const qvtl::QvID& id)
{
    if (id.IsNull())
        return nullptr;
    return model.ObjectAs<ledra::AbstractSequenceObject>(id, common::TypeSequenceObject);
}

} // namespace

int MaxFrameCount(const ledra::EditorSequence& sequence)
{
    const double frames = sequence.Settings().FrameRate() * 36000.0;
    // The cast alone drops the fraction, so a product stored as 1078919.9999 would lose a frame;
    // adding 0.5 before the floor gives 1078920. The ceil branch mirrors this below zero.
    return static_cast<int>(frames >= 0.0 ? std::floor(frames + 0.5) : std::ceil(frames - 0.5));
}

int MaxFrameCount(const common::CommonModel& model)
{
    const ledra::EditorSequence* sequence = SequenceOf(model);
    return sequence ? MaxFrameCount(*sequence) : 0;
}

// Without a sequence this is 0, so no frame from 0 upwards lies below the limit.
int FrameRateKey(const common::CommonModel& model) { return MaxFrameCount(model); }

int TrackHeight(const ledra::EditorSequence& sequence, int dataType)
{
    // A track and its clips share a case, which keeps a clip exactly as tall as its row.
    switch (dataType) {
    case common::TypeVideoTrack:
    case common::TypeVisualClip:
        return Checked(PreviewHeight(sequence.SequenceVideoTrackPreviewSize()), "Unknown video preview size");
    case common::TypeAudioTrack:
    case common::TypeAudioClip:
        return Checked(PreviewHeight(sequence.SequenceAudioTrackPreviewSize()), "Unknown audio preview size");
    case common::TypeTransition: return 24;
    default: throw std::runtime_error("Unexpected data type");
    }
}

int TrackHeight(const common::CommonModel& model, int dataType)
{
    // Answered before the sequence lookup, so a transition has a height even without a sequence.
    // Keep the value equal to the one in the other overload.
    if (dataType == common::TypeTransition)
        return 24;
    const ledra::EditorSequence* sequence = SequenceOf(model);
    if (!sequence)
        throw std::runtime_error("Unexpected data type");
    return TrackHeight(*sequence, dataType);
}

bool AdjacentObjects(const ledra::EditorSequence& sequence, const SequenceObjectPtr& object,
                     SequenceObjectPtr& previous, SequenceObjectPtr& next)
{
    if (!object)
        return false;
    const auto track = sequence.FindSequenceTrackByID(object->ParentTrackID());
    if (!track)
        return false;
    // The search starts from inside the object, so its neighbours lie on either side: a clip from
    // 100 to 150 is searched from 125.
    const ledra::FrameNumber middle = object->StartFrame() + (object->EndFrame() - object->StartFrame()) / 2;
    SequenceObjectPtr before;
    SequenceObjectPtr after;
    track->Objects().FindAdjacentObjects(middle, before, after, object);
    // End frames are exclusive: after a clip ending at 150, one starting at 150 touches it, while
    // one starting at 151 leaves a gap and gives null.
    next = after && after->StartFrame() == object->EndFrame() ? after : nullptr;
    previous = before && before->EndFrame() == object->StartFrame() ? before : nullptr;
    return previous || next;
}

EdgeModes ClipEdgeModes(const ledra::EditorSequence& sequence, const SequenceObjectPtr& clip)
{
    EdgeModes modes;
    SequenceObjectPtr previous;
    SequenceObjectPtr next;
    // A null clip, or one whose track is not found, gives false here and keeps the centred 1001 at
    // both edges.
    if (AdjacentObjects(sequence, clip, previous, next)) {
        if (previous)
            modes.start = 1002;
        if (next)
            modes.end = 1000;
    }
    return modes;
}

bool AllAssetsOnline(const ledra::Project& project, const std::vector<SequenceObjectPtr>& objects)
{
    for (const auto& object : objects) {
        if (!object || object->ContentType() != ledra::AbstractSequenceObject::Content_Asset)
            continue;
        const auto instance = object->AssetInstance();
        if (!instance)
            continue;
        const auto asset = instance->Asset(project.Assets());
        // An asset that cannot be found does not count as offline; only one that is found and
        // reports itself offline ends the loop.
        if (asset && asset->IsOffline())
            return false;
    }
    return true;
}

// The object must not be null. It passes when no other listed clip shares its track, and for a
// side other than 1 or 2.
bool IsOutermostInTrack(int side, const SequenceObjectPtr& object, const std::vector<SequenceObjectPtr>& objects)
{
    for (const auto& other : objects) {
        if (!other || other == object || other->ParentTrackID() != object->ParentTrackID())
            continue;
        // Two clips that both start at 100 each fail this test, so neither is outermost.
        if (side == 1 && object->StartFrame() >= other->StartFrame())
            return false;
        if (side == 2 && other->EndFrame() >= object->EndFrame())
            return false;
    }
    return true;
}

void RenameTemplateProperties(ledra::AbstractSequenceObject& copy, const std::shared_ptr<ledra::AbstractAsset>& asset,
                              const std::shared_ptr<ledra::AbstractAsset>& assetCopy)
{
    const auto shot = std::dynamic_pointer_cast<ledra::CompositionAsset>(asset);
    const auto shotCopy = std::dynamic_pointer_cast<ledra::CompositionAsset>(assetCopy);
    // The casts give null for a null asset or one of another type. A copy that still shows the
    // same shot keeps its property names, since the layer identifiers did not change.
    if (shot && shotCopy && shot != shotCopy && copy.Properties())
        shotCopy->Template().RenameClipProperties(*copy.Properties(), shot->Template());
}

void ClampAroundStart(int before, int after, int& frame, const ledra::AbstractSequenceObject& object)
{
    // With the object at 100, before 10 and after 20, the range is 90 to 120: 85 becomes 90 and
    // 130 becomes 120.
    const int low = object.StartFrame() - before;
    const int high = object.StartFrame() + after;
    frame = frame < low ? low : (frame > high ? high : frame);
}

SequenceObjectPtr TransitionFromObject(const common::CommonModel& model, const ledra::Transition& transition)
{
    return CachedClip(model, transition.FromObjectID());
}

SequenceObjectPtr TransitionToObject(const common::CommonModel& model, const ledra::Transition& transition)
{
    return CachedClip(model, transition.ToObjectID());
}

void ClampToNextClip(const ledra::EditorSequence& sequence, std::size_t videoTrackIndex, int start, int& nextStart,
                     int& length)
{
    const auto& tracks = sequence.VideoTracks();
    if (videoTrackIndex >= tracks.size())
        return;
    // In time order: the first clip at or after the start starts earliest.
    const auto found = tracks[videoTrackIndex]->Objects().FindAfterFrame(start, false);
    const SequenceObjectPtr after = found.empty() ? nullptr : found.front();
    // With start 100 and length 50, a clip at 130 cuts the length to 30 and sets nextStart to 130.
    // A clip at 150 only touches the end and changes nothing; one at 100 leaves length 0.
    if (after && after->StartFrame() < start + length) {
        length = after->StartFrame() - start;
        nextStart = after->StartFrame();
    }
}

IndexedList<ledra::AbstractSequenceTrack> AllTracks(const ledra::EditorSequence& sequence)
{
    // IndexByID takes its element type from the iterator, so copying into vectors of base-class
    // pointers gives both lists the single type JoinIndexed needs. Only the pointers are copied;
    // the tracks stay shared.
    const std::vector<std::shared_ptr<ledra::AbstractSequenceTrack>> video(sequence.VideoTracks().begin(),
                                                                           sequence.VideoTracks().end());
    const std::vector<std::shared_ptr<ledra::AbstractSequenceTrack>> audio(sequence.AudioTracks().begin(),
                                                                           sequence.AudioTracks().end());
    // Video comes first, so with two video tracks the first audio track is item 2.
    return JoinIndexed(IndexByID(video.begin(), video.end()), IndexByID(audio.begin(), audio.end()));
}

} // namespace kesp::ui::sequence::SequenceCommon
