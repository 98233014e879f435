#include "hostserver/WorkHandlers.h"

#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "hostserver/ProjectCache.h"
#include "hostserver/ServerStartup.h"
#include "hostserver/WorkLoop.h"

#include <cmath>

namespace kesp::hostserver {

namespace {

// The entry of an open path whose project still has its editing sequence, or null.
const ProjectEntry* OpenTimeline(const ServerState& state, const WorkItem& item)
{
    const ProjectEntry* entry = FindProject(state, item.Path());
    if (!entry || !entry->project || !entry->project->Sequence())
        return nullptr;
    return entry;
}

} // namespace

TimelineInfo GetTimelineInfo(const ProjectEntry& entry)
{
    const ledra::AudioVideoSettings& settings = entry.project->Sequence()->Settings();
    return TimelineInfo{settings, 0, std::int32_t(settings.FrameCount())};
}

void SendAudioInfo(int outbound, ServerState& state, const WorkItem& item)
{
    AudioInfoResult reply{};
    reply.kind = std::int32_t(WorkResultKind::AudioInfo);
    const ProjectEntry* entry = OpenTimeline(state, item);
    if (!entry) {
        LogValue("WriteError(): writing work result status", static_cast<long long>(WorkResultStatus::NotOpen));
        reply.status = std::int32_t(WorkResultStatus::NotOpen);
        WriteReply(outbound, &reply, sizeof reply);
        return;
    }
    const TimelineInfo info = GetTimelineInfo(*entry);
    reply.status = std::int32_t(WorkResultStatus::Ok);
    reply.channels = 2;
    reply.bitsPerSample = 16;
    reply.sampleRate = ledra::AudioVideoSettings::AudioSampleRateValue(info.settings.AudioSampleRate());
    const std::int32_t frames = info.endFrame - info.firstFrame;
    if (frames > 0 && info.settings.FrameRate() > 0)
        reply.length =
            std::int64_t(std::floor(double(frames) * (double(reply.sampleRate) / info.settings.FrameRate())));
    WriteReply(outbound, &reply, sizeof reply);
}

void SendVideoInfo(int outbound, ServerState& state, const WorkItem& item)
{
    VideoInfoResult reply{};
    reply.kind = std::int32_t(WorkResultKind::VideoInfo);
    const ProjectEntry* entry = OpenTimeline(state, item);
    if (!entry) {
        LogValue("WriteError(): writing work result status", static_cast<long long>(WorkResultStatus::NotOpen));
        reply.status = std::int32_t(WorkResultStatus::NotOpen);
        WriteReply(outbound, &reply, sizeof reply);
        return;
    }
    const TimelineInfo info = GetTimelineInfo(*entry);
    reply.status = std::int32_t(WorkResultStatus::Ok);
    reply.width = info.settings.Width();
    reply.height = info.settings.Height();
    reply.bitsPerPixel = 32;
    reply.pixelAspectRatio = info.settings.PixelAspectRatioValue();
    reply.frameRate = info.settings.FrameRate();
    reply.firstFrame = info.firstFrame;
    reply.frameCount = std::max(0, info.endFrame - info.firstFrame);
    WriteReply(outbound, &reply, sizeof reply);
}

void RenderVideoFrame(int outbound, ServerState& state, const WorkItem& item)
{
    const auto& request = item.As<VideoFrameItem>();
    LogValue("VideoFrame", request.frame);
    VideoFrameResult reply{};
    reply.kind = std::int32_t(WorkResultKind::VideoFrame);
    const ProjectEntry* entry = OpenTimeline(state, item);
    if (!entry) {
        WriteError(outbound, reply, WorkResultStatus::NotOpen);
        return;
    }
    if (request.frame >= GetTimelineInfo(*entry).settings.FrameCount()) {
        WriteError(outbound, reply, WorkResultStatus::FrameOutOfRange);
        return;
    }
    // Rendering into the host's memory is not served yet.
    WriteError(outbound, reply, WorkResultStatus::NoRenderer);
}

void MixAudioSamples(int outbound, ServerState& state, const WorkItem& item)
{
    AudioSamplesResult samples{};
    VideoFrameResult reply{};
    reply.kind = std::int32_t(WorkResultKind::AudioSamples);
    static_assert(sizeof samples == sizeof reply, "one error reply serves both");
    if (!OpenTimeline(state, item) && !OpenProject(state, item.Path())) {
        WriteError(outbound, reply, WorkResultStatus::NotOpen);
        return;
    }
    // Mixing into the host's memory is not served yet.
    WriteError(outbound, reply, WorkResultStatus::NoMixer);
}

} // namespace kesp::hostserver
