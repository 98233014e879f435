#pragma once

#include <cstdint>

namespace kesp::ui::timeline {

/// Playback data of one timeline; each timeline model makes a fresh one on every reset. The
/// viewers' playback bar writes `state` and `loopMode` and announces them (kind 2900, field 5560).
struct TovelPlaybackData {
    int32_t mode = 0;
    /// 0 play requested, 1 started, 2 stopped.
    int32_t state = 2;
    /// 0 not looping, 1 looping with the playhead inside the in-out range when play was pressed,
    /// 2 looping with the playhead outside it.
    int32_t loopMode = 0;
};

} // namespace kesp::ui::timeline
