#pragma once

#include <memory>

namespace kesp::ledra {
class AbstractSequenceObject;
class AssetList;
class EditorSequence;
} // namespace kesp::ledra

namespace kesp::ui::sequence {

/// Whole-sequence edits of a sequence that nobody shows (an export's snapshot).
class SequenceUtilities {
public:
    /// Reduces `sequence` to `clip` and the clip linked to it, on their own tracks:
    ///
    ///   V2 | A |        V1 |   | C |
    ///   V1 |   | C |  ->  A1 |   | c |     (C and its linked c; transitions cleared)
    ///   A1 |   | c | d |
    ///
    /// Every other track goes, and every other clip of the kept tracks; a clip that goes gives
    /// its asset instance back to its asset (in `assets`). A kind of track left with none gets a
    /// new one, "Video 1" or "Audio 1".
    static void IsolateClip(const std::shared_ptr<ledra::EditorSequence>& sequence,
                            const std::shared_ptr<ledra::AbstractSequenceObject>& clip, const ledra::AssetList& assets);
};

} // namespace kesp::ui::sequence
