#include "sequence/RippleEditTools.h"

#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/EditorSequence.h"

#include <algorithm>

namespace kesp::ui::sequence {

namespace {

std::shared_ptr<ledra::AbstractSequenceTrack> TrackOf(const ledra::EditorSequence& sequence,
                                                      const ledra::AbstractSequenceObject& clip)
{
    const auto holds = [&clip](const auto& track) {
        return track && track->ID() == clip.ParentTrackID() && track->FindObjectByID(clip.ID());
    };
    for (const auto& track : sequence.VideoTracks()) {
        if (holds(track))
            return track;
    }
    for (const auto& track : sequence.AudioTracks()) {
        if (holds(track))
            return track;
    }
    return nullptr;
}

} // namespace

std::vector<std::shared_ptr<EditStep>> RippleEditTools::RippleEdit(
    const std::shared_ptr<ledra::Project>& project, const RippleParameters& parameters,
    const std::vector<std::shared_ptr<ledra::AbstractSequenceObject>>& affectedClips)
{
    std::vector<std::shared_ptr<EditStep>> steps;
    const auto sequence = project ? project->Sequence() : nullptr;
    if (!sequence || parameters.offset == 0)
        return steps;
    for (const auto& clip : affectedClips) {
        if (!clip)
            continue;
        auto track = TrackOf(*sequence, *clip);
        if (!track)
            continue;
        auto step = std::make_shared<EditStep>();
        step->kind = EditStep::Resize;
        step->object = clip;
        step->track = std::move(track);
        step->objectKind =
            clip->Type() == ledra::AbstractSequenceObject::Audio ? common::TypeAudioClip : common::TypeVisualClip;
        step->oldStartFrame = static_cast<std::int32_t>(clip->StartFrame());
        step->oldEndFrame = static_cast<std::int32_t>(clip->EndFrame());
        step->newStartFrame = step->oldStartFrame + parameters.offset;
        step->newEndFrame = step->oldEndFrame + parameters.offset;
        step->moves = true;
        step->resizes = true;
        steps.push_back(std::move(step));
    }
    // Shifting to the right moves the latest clip first, to the left the earliest.
    const bool right = parameters.offset > 0;
    std::stable_sort(steps.begin(), steps.end(), [right](const auto& a, const auto& b) {
        return right ? a->oldStartFrame > b->oldStartFrame : a->oldStartFrame < b->oldStartFrame;
    });
    return steps;
}

} // namespace kesp::ui::sequence
