#pragma once

#include "engines/ledra/core/LedraTypes.h"

namespace kesp::ledra {

/// A run of consecutive frames: Start() and the Count() frames after it (End() exclusive).
struct FrameBlock {
    FrameNumber start = 0;
    FrameCount_t count = 0;

    FrameBlock() = default;
    FrameBlock(FrameNumber s, FrameCount_t c)
        : start(s)
        , count(c)
    {
    }

    FrameNumber Start() const { return start; }
    FrameCount_t Count() const { return count; }
    FrameNumber End() const { return start + count; }

    bool operator==(const FrameBlock& other) const { return start == other.start && count == other.count; }
    bool operator!=(const FrameBlock& other) const { return !(*this == other); }
};

} // namespace kesp::ledra
