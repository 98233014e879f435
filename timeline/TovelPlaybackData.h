#pragma once

#include <cstdint>

namespace kesp::ui::timeline {

/// Playback data of one timeline; each timeline model makes a fresh one on every reset.
struct TovelPlaybackData {
    int32_t mode = 0;
};

} // namespace kesp::ui::timeline
