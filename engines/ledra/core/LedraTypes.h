#pragma once

#include <cstdint>

namespace kesp::ledra {

/// Whole milliseconds; keyframe times are owner-local values of this type.
using TimeMs = int;
/// Owner-local whole milliseconds.
using RelativeTime = int;
/// A frame index on a timeline or in an asset.
using FrameNumber = int;
/// A frame position with a fractional part.
using SubFrameNumber = double;
using FrameCount_t = int;
/// One colour channel, 0 to 1.
using KespColorChannel = float;
/// A speed factor (1 is the natural speed).
using PlaybackSpeed = double;

} // namespace kesp::ledra
