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

SequenceEditRecords RippleEditTools::RippleEdit(
    const std::shared_ptr<ledra::Project>& project, const RippleParameters& parameters,
    const std::vector<std::shared_ptr<ledra::AbstractSequenceObject>>& affectedClips)
{
    SequenceEditRecords steps;
    const auto sequence = project ? project->Sequence() : nullptr;
    if (!sequence || parameters.offset == 0)
        return steps;
    for (const auto& clip : affectedClips) {
        if (!clip)
            continue;
        auto track = TrackOf(*sequence, *clip);
        if (!track)
            continue;
        const auto start = static_cast<std::int32_t>(clip->StartFrame());
        const auto end = static_cast<std::int32_t>(clip->EndFrame());
        steps.push_back(std::make_shared<ResizeData>(clip, std::move(track), start + parameters.offset,
                                                     end + parameters.offset, true));
    }
    // Shifting to the right moves the latest clip first, to the left the earliest.
    const bool right = parameters.offset > 0;
    std::stable_sort(steps.begin(), steps.end(), [right](const auto& a, const auto& b) {
        return right ? a->start > b->start : a->start < b->start;
    });
    return steps;
}

} // namespace kesp::ui::sequence
