#pragma once

namespace kesp::ui::timeline {

/// The timeline frame nearest a key frame: the key frame's time (the owner's milliseconds) plus
/// the owner's start (start frame times milliseconds per frame, truncated), in frames, rounded to
/// the nearest frame (halves up) on the timeline's grid of 40 units per frame.
int KeyFrameTimeToFrame(int time, int startFrame, double frameRate);

} // namespace kesp::ui::timeline
