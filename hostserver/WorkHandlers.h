#pragma once

#include "hostserver/WorkItem.h"

#include "engines/glarn/render/FrameRequest.h"

namespace kesp::ledra {
class AudioVideoSettings;
}

namespace kesp::hostserver {

struct ServerState;
struct ProjectEntry;

/// What the handlers read of an open timeline: frames `firstFrame` up to, not including, `endFrame`.
struct TimelineInfo {
    const ledra::AudioVideoSettings& settings;
    std::int32_t firstFrame;
    std::int32_t endFrame;
};

TimelineInfo GetTimelineInfo(const ProjectEntry& entry);

/// The renderer's request of a host frame: 8-bit blue, green, red, alpha bytes, fitted keeping
/// its aspect, written into `buffer` of `bufferBytes`.
glarn::FrameRequest HostFrameRequest(int width, int height, void* buffer, std::uint64_t bufferBytes);

/// Item 4: the audio information reply (32 bytes), status 2 when the path is not open.
void SendAudioInfo(int outbound, ServerState& state, const WorkItem& item);
/// Item 5: the video information reply (48 bytes), status 2 when the path is not open.
void SendVideoInfo(int outbound, ServerState& state, const WorkItem& item);
/// Item 6: one frame into the host's buffer; a 16-byte reply.
void RenderVideoFrame(int outbound, ServerState& state, const WorkItem& item);
/// Item 7: sample frames into the host's buffer; a 16-byte reply.
void MixAudioSamples(int outbound, ServerState& state, const WorkItem& item);

} // namespace kesp::hostserver
