#pragma once

#include "sequence/SequenceEditData.h"

#include <memory>
#include <vector>

namespace kesp::ledra {
class Project;
}

namespace kesp::ui::sequence {

/// Ripple edits of the editing sequence.
class RippleEditTools {
public:
    /// The records that shift every affected clip by the parameters' offset, keeping its length
    /// (ResizeData, start and end changed), in an order that can be applied one by one without a
    /// clip passing over another of the same track:
    ///
    ///     offset +2:  | A |B| C |      ->   | A |  |B| C |   (B and C affected; C moves first)
    ///
    /// The project is not changed; the caller applies the records (and reverts them from the
    /// last). A clip that is not in a video or audio track of the project's sequence gets none.
    static SequenceEditRecords RippleEdit(
        const std::shared_ptr<ledra::Project>& project, const RippleParameters& parameters,
        const std::vector<std::shared_ptr<ledra::AbstractSequenceObject>>& affectedClips);
};

} // namespace kesp::ui::sequence
