#pragma once

#include "common/DataType.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kesp::ledra {
class AbstractSequenceObject;
class AbstractSequenceTrack;
} // namespace kesp::ledra

namespace kesp::ui::sequence {

/// What a ripple step moves: the clips after the edited edge shift by `offset` frames.
struct RippleParameters {
    std::int32_t offset = 0;
};

/// One change of a planned edit of the editing sequence, as the editing model publishes it while
/// a clip is dragged: enough to apply the change to a project and to take it back.
///
/// | kind | apply                                          | undo                        |
/// |------|------------------------------------------------|-----------------------------|
/// | 0    | clip to new start/end (move and resize flags)  | clip to old start/end       |
/// | 1    | clip removed from its track                    | clip inserted at old frames |
/// | 2    | clip's instance start (field 2253) to newValue | to oldValue                 |
/// | 3    | clip's "speed" to newSpeed                     | to oldSpeed                 |
/// | 4    | ripple: the affected clips shifted, by steps   | those steps undone          |
struct EditStep {
    enum Kind : std::int32_t { Resize = 0, Remove = 1, InstanceStart = 2, Speed = 3, Ripple = 4 };

    std::int32_t kind = Resize;
    std::shared_ptr<ledra::AbstractSequenceObject> object;
    std::shared_ptr<ledra::AbstractSequenceTrack> track;
    common::DataType objectKind = common::TypeVisualClip;
    std::int32_t oldStartFrame = 0;
    std::int32_t oldEndFrame = 0;
    std::int32_t newStartFrame = 0;
    std::int32_t newEndFrame = 0;
    std::int32_t newValue = 0;
    std::int32_t oldValue = 0;
    bool moves = false;
    bool resizes = false;
    double newSpeed = 1.0;
    double oldSpeed = 1.0;
    /// Ripple steps only.
    std::vector<std::shared_ptr<ledra::AbstractSequenceObject>> affectedClips;
    RippleParameters rippleParameters;
};

} // namespace kesp::ui::sequence
