#pragma once

#include <memory>

namespace kesp::ledra {
class EditorSequence;
}

namespace kesp::ui::common {
class CommonModel;
}

namespace kesp::ui::sequence {

/// Operations on a whole editing sequence, as commands pushed on a model.
class SequenceTools {
public:
    /// Re-times the sequence from its frame rate to `rate` through field commands on `model`
    /// (inside an open transaction each runs at once): the length, then the in point, out point
    /// and current frame become round(frames / old rate × rate) where that differs, then the
    /// frame rate field takes `rate`. Nothing happens for a rate that is not positive.
    ///
    ///   25 fps: length 3000, in 250, out 2750   ->   50 fps: length 6000, in 500, out 5500
    static void ConformToFrameRate(const std::shared_ptr<common::CommonModel>& model,
                                   const std::shared_ptr<ledra::EditorSequence>& sequence, double rate);
};

} // namespace kesp::ui::sequence
