/*
 * Answers the host's audio and video information, frame and sample requests once the work loop has
 * read an item and dispatched it by type. Each handler finds the open project by the item's path,
 * checks the request against the timeline's settings and sends one reply on the outbound pipe.
 * Pixels and samples do not travel through the pipe: they are written into memory the host names
 * by a token, and the reply carries only a status and sizes. Because of that, the mapping is
 * released before the reply goes out. Only the sample handler opens a project that is not open
 * yet.
 */
#include "hostserver/WorkHandlers.h"

#include "engines/glarn/Glarn.h"
#include "engines/glarn/render/FrameRequest.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/tovel/Tovel.h"
#include "exporter/TimelineAudioMixer.h"
#include "hostserver/ProjectCache.h"
#include "hostserver/RendererSetup.h"
#include "hostserver/ServerStartup.h"
#include "hostserver/WorkLoop.h"
#include "hostserver/memorytoken/CMappingOfZvMemoryToken.h"
#include "qvtl/gl/GLInfo.h"

#include <GL/glew.h>

#include <iostream>
#include <stdexcept>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kesp::hostserver {

namespace {

// The entry of an open path whose project still has its editing sequence, or null.
const ProjectEntry* OpenTimeline(const ServerState& state, const WorkItem& item)
{
    // GetTimelineInfo dereferences both the project and its sequence, so an entry lacking either
    // counts as not open here.
    const ProjectEntry* entry = FindProject(state, item.Path());
    if (!entry || !entry->project || !entry->project->Sequence())
        return nullptr;
    return entry;
}

// The mix of one request: the render client's timeline mix, 16-bit stereo at the project's rate.
int MixTimelineSamples(ServerState& state, const std::shared_ptr<ledra::Project>& project,
                       const std::shared_ptr<ledra::EditorSequence>& sequence, int sampleRate, std::int64_t position,
                       int count, void* buffer, std::size_t bufferBytes)
{
    // The caller passes no key, so the entry is found by project identity. It is needed as the
    // place where the mixer lives between requests. The sequence and rate given here matter only
    // when that mixer is made; later requests use the existing one as it was built.
    ProjectEntry* entry = nullptr;
    for (auto& [key, open] : state.projects)
        if (open.project == project)
            entry = &open;
    // The mix keeps its decoded media between requests of the same project.
    if (entry && !entry->mixer)
        entry->mixer =
            std::make_shared<ui::exporter::TimelineAudioMixer>(project, sequence, sampleRate, state.playback->Mixer());
    if (entry)
        return entry->mixer->GetSamples(position, count, buffer, bufferBytes);
    // With no entry to keep it, the mixer serves this one request and its decoded media go with
    // it.
    ui::exporter::TimelineAudioMixer mixer(project, sequence, sampleRate, state.playback->Mixer());
    return mixer.GetSamples(position, count, buffer, bufferBytes);
}

// The open timeline of the item's path; when there is none, the information reply goes out
// with the status NotOpen and zeros.
template <typename Reply>
const ProjectEntry* OpenTimelineOrReply(int outbound, const ServerState& state, const WorkItem& item, Reply& reply)
{
    // The caller must have zeroed the reply and set its kind, since it may be sent from here. On
    // null the reply is already out, so the caller has to return without writing another; a second
    // one would put the host out of step with its replies.
    const ProjectEntry* entry = OpenTimeline(state, item);
    if (!entry) {
        LogValue("WriteError(): writing work result status", static_cast<long long>(WorkResultStatus::NotOpen));
        reply.status = std::int32_t(WorkResultStatus::NotOpen);
        WriteReply(outbound, &reply, sizeof reply);
    }
    return entry;
}

} // namespace

// Needs an entry whose project and sequence are not null. The settings are held by reference, so
// the result must not outlive them. The range starts at 0, which makes the end equal the frame
// count: 250 frames give 0 up to, not including, 250.
TimelineInfo GetTimelineInfo(const ProjectEntry& entry)
{
    const ledra::AudioVideoSettings& settings = entry.project->Sequence()->Settings();
    return TimelineInfo{settings, 0, std::int32_t(settings.FrameCount())};
}

// The request only stores the buffer pointer, so the caller must keep the mapping alive until
// rendering has finished.
glarn::FrameRequest HostFrameRequest(int width, int height, void* buffer, std::uint64_t bufferBytes)
{
    glarn::FrameRequest request;
    request.bitDepth = 1000;
    request.channelOrder = 2;
    request.opaque = false;
    request.scaleMode = 2;
    request.reserved = 0;
    request.linear = false;
    request.width = width;
    request.height = height;
    request.bufferSize = std::size_t(bufferBytes);
    request.buffer = buffer;
    return request;
}

// The length is in sample frames, one 16-bit value for each of the two channels, and comes from
// the same formula that limits requests in MixAudioSamples, so the host can ask for exactly what
// is reported here.
void SendAudioInfo(int outbound, ServerState& state, const WorkItem& item)
{
    AudioInfoResult reply{};
    reply.kind = std::int32_t(WorkResultKind::AudioInfo);
    const ProjectEntry* entry = OpenTimelineOrReply(outbound, state, item, reply);
    if (!entry)
        return;
    const TimelineInfo info = GetTimelineInfo(*entry);
    reply.status = std::int32_t(WorkResultStatus::Ok);
    reply.channels = 2;
    reply.bitsPerSample = 16;
    reply.sampleRate = ledra::AudioVideoSettings::AudioSampleRateValue(info.settings.AudioSampleRate());
    const std::int32_t frames = info.endFrame - info.firstFrame;
    // An empty timeline or a frame rate of 0 leaves the length at 0 and avoids the division.
    // Otherwise the product is rounded down: 100 frames at 29.97 per second and 48000 Hz give
    // 160160.16, reported as 160160.
    if (frames > 0 && info.settings.FrameRate() > 0)
        reply.length =
            std::int64_t(std::floor(double(frames) * (double(reply.sampleRate) / info.settings.FrameRate())));
    WriteReply(outbound, &reply, sizeof reply);
}

void SendVideoInfo(int outbound, ServerState& state, const WorkItem& item)
{
    VideoInfoResult reply{};
    reply.kind = std::int32_t(WorkResultKind::VideoInfo);
    const ProjectEntry* entry = OpenTimelineOrReply(outbound, state, item, reply);
    if (!entry)
        return;
    const TimelineInfo info = GetTimelineInfo(*entry);
    reply.status = std::int32_t(WorkResultStatus::Ok);
    reply.width = info.settings.Width();
    reply.height = info.settings.Height();
    // Matches the 4 bytes per pixel that RenderVideoFrame uses for its row size.
    reply.bitsPerPixel = 32;
    reply.pixelAspectRatio = info.settings.PixelAspectRatioValue();
    reply.frameRate = info.settings.FrameRate();
    reply.firstFrame = info.firstFrame;
    reply.frameCount = std::max(0, info.endFrame - info.firstFrame);
    WriteReply(outbound, &reply, sizeof reply);
}

// A host id of 0 means none has been set; without that test a zeroed token, whose process id is
// also 0, would match it.
static bool TokenOwnerIsHost(const ServerState& state, const _zvmemorytoken& token)
{
    // A token names its owner unchecked: this process's own id would aim the writes at any
    // address of the server, another id at a third process.
    return state.hostProcessId != 0 && token.processId == state.hostProcessId;
}

namespace {

/// Turns the rendered frame upside down in place, as hosts take it: the first row swaps with the
/// one that starts a row before the buffer's end, the second with the one before that, until
/// they meet; an odd count keeps its middle row.
void ReverseRows(unsigned char* buffer, std::uint64_t bufferBytes, std::uint64_t rowBytes)
{
    // A buffer shorter than one row would make the unsigned subtraction below wrap to a huge
    // offset.
    if (!buffer || rowBytes == 0 || bufferBytes < rowBytes)
        return;
    std::vector<unsigned char> row(rowBytes);
    std::uint64_t upper = 0;
    std::uint64_t lower = bufferBytes - rowBytes;
    // The condition keeps the two rows from overlapping, as memcpy requires, and keeps the lower
    // offset from going below 0. With three rows of 8 bytes, offsets 0 and 16 swap, then both are
    // 8 and the loop ends with the middle row untouched.
    while (upper + rowBytes <= lower) {
        std::memcpy(row.data(), buffer + upper, rowBytes);
        std::memcpy(buffer + upper, buffer + lower, rowBytes);
        std::memcpy(buffer + lower, row.data(), rowBytes);
        upper += rowBytes;
        lower -= rowBytes;
    }
}

} // namespace

// All checks that need no host memory come first, then the token is mapped, the frame rendered and
// flipped, the mapping released and the reply sent.
void RenderVideoFrame(int outbound, ServerState& state, const WorkItem& item)
{
    const auto& request = item.As<VideoFrameItem>();
    LogValue("VideoFrame", request.frame);
    VideoFrameResult reply{};
    reply.kind = std::int32_t(WorkResultKind::VideoFrame);
    const std::wstring path = item.Path();
    std::weak_ptr<ledra::EditorSequence> timeline;
    const ProjectEntry* entry = OpenTimeline(state, item);
    if (!entry || !GetOpenTimeline(state, path, timeline)) {
        WriteError(outbound, reply, WorkResultStatus::NotOpen);
        return;
    }
    const TimelineInfo info = GetTimelineInfo(*entry);
    // Frames count from 0, so on a timeline of 250 frames a request for frame 250 is already
    // refused.
    if (request.frame >= info.settings.FrameCount()) {
        WriteError(outbound, reply, WorkResultStatus::FrameOutOfRange);
        return;
    }
    const bool messageProject = IsMessageProject(state, path);
    std::shared_ptr<glarn::Glarn>& renderer = PrepareRenderer(state, path);
    if (!renderer) {
        WriteError(outbound, reply, WorkResultStatus::NoRenderer);
        return;
    }
    // Widened before multiplying so that a large width cannot overflow 32 bits; a width of 1920
    // gives 7680.
    const std::int64_t rowBytes = std::int64_t(request.width) * 4;
    const std::uint64_t bufferBytes = glarn::Glarn::FrameBufferSize(request.width, request.height, 2);
    const _zvmemorytoken token = request.token;
    // A token of another owner is replaced by an empty one, so its memory is never mapped.
    CMappingOfZvMemoryToken mapping(TokenOwnerIsHost(state, token) ? token : _zvmemorytoken{}, 0);
    // The negative size must be tested before the cast: -1 as an unsigned value would pass as
    // larger than any frame.
    if (!TokenOwnerIsHost(state, token) || mapping.DataSize() < 0 || std::uint64_t(mapping.DataSize()) < bufferBytes) {
        mapping.Dispose();
        WriteError(outbound, reply, WorkResultStatus::BufferTooSmall);
        mapping.Dispose();
        return;
    }
    glarn::FrameRequest frameRequest = HostFrameRequest(request.width, request.height, mapping.Pointer(), bufferBytes);
    try {
        // A message project shows its frame 0 whatever frame was asked for.
        const ledra::FrameNumber frame = messageProject ? 0 : info.firstFrame + request.frame;
        // The entry holds the sequence weakly. Locking keeps it alive through the render, and an
        // expired one throws and so ends as RenderFailed.
        const auto sequence = timeline.lock();
        if (!sequence)
            throw std::bad_weak_ptr();
        // A refused render (a size of 0 or above the largest texture) leaves the buffer as it was.
        if (renderer->RenderFrame(sequence, frame, frameRequest, nullptr) != 0)
            throw std::runtime_error("render refused");
        glFlush();
        ::qvtl::gl::CheckGLError();
        // Blocks until the GL commands are complete, so none is still pending when the rows are
        // swapped below.
        glFinish();
        ::qvtl::gl::CheckGLError();
    } catch (const std::exception&) {
        mapping.Dispose();
        WriteError(outbound, reply, WorkResultStatus::RenderFailed);
        return;
    }
    ReverseRows(static_cast<unsigned char*>(mapping.Pointer()), bufferBytes, std::uint64_t(rowBytes));
    mapping.Dispose();
    reply.status = std::int32_t(WorkResultStatus::Ok);
    reply.bytesWritten = std::int32_t(std::uint32_t(bufferBytes));
    reply.bytesPerRow = std::int32_t(rowBytes);
    WriteReply(outbound, &reply, sizeof reply);
}

// Follows the order of RenderVideoFrame, but opens the project itself when the path is not open,
// and shortens a request that runs past the end instead of refusing it.
void MixAudioSamples(int outbound, ServerState& state, const WorkItem& item)
{
    const auto& request = item.As<AudioSamplesItem>();
    LogValue("AudioSamples", request.firstSample);
    // The frame reply stands in for the samples reply: both are 16 bytes with four 32-bit fields.
    // On the wire, bytesWritten is the samples reply's framesWritten, and bytesPerRow is its
    // bytesWritten.
    VideoFrameResult reply{};
    reply.kind = std::int32_t(WorkResultKind::AudioSamples);
    const std::wstring path = item.Path();
    std::shared_ptr<ledra::Project> project;
    std::weak_ptr<ledra::EditorSequence> timeline;
    // Tried once only; if opening fails, the project stays null and the check below answers
    // NotOpen.
    if (!GetOpenProject(state, path, project) || !GetOpenTimeline(state, path, timeline)) {
        if (OpenProject(state, path)) {
            GetOpenProject(state, path, project);
            GetOpenTimeline(state, path, timeline);
        }
    }
    const ProjectEntry* entry = FindProject(state, path);
    if (!project || !entry) {
        WriteError(outbound, reply, WorkResultStatus::NotOpen);
        return;
    }
    // MixTimelineSamples takes its mixer from the playback engine without a check of its own.
    if (!state.playback) {
        WriteError(outbound, reply, WorkResultStatus::NoMixer);
        return;
    }
    const TimelineInfo info = GetTimelineInfo(*entry);
    const int sampleRate = ledra::AudioVideoSettings::AudioSampleRateValue(info.settings.AudioSampleRate());
    const double samplesPerFrame = info.settings.FrameRate() > 0 ? double(sampleRate) / info.settings.FrameRate() : 0;
    // 250 frames at 25 per second and 48000 Hz make 1920 samples per frame and 480000 in all. A
    // frame rate of 0 makes the total 0, so every first sample from 0 up is refused.
    const std::int64_t total = std::int64_t(std::floor(double(info.settings.FrameCount()) * samplesPerFrame));
    if (request.firstSample >= total) {
        WriteError(outbound, reply, WorkResultStatus::SampleOutOfRange);
        return;
    }
    // first + count > total, asked without adding: a first sample from the peer far below zero
    // would overflow the sum.
    std::int64_t count = request.count;
    // With a total of 480000, a first sample of 479000 and a count of 4800, 479000 exceeds 475200
    // and the count becomes 1000. The count is only ever lowered, so it still fits an int below.
    if (request.firstSample > total - count)
        count = total - request.firstSample;
    const _zvmemorytoken token = request.token;
    CMappingOfZvMemoryToken mapping(TokenOwnerIsHost(state, token) ? token : _zvmemorytoken{}, 0);
    // A sample frame takes 4 bytes, so 1000 need 4000. A negative count from the request passes
    // the clipping unchanged and is stopped here.
    if (!TokenOwnerIsHost(state, token) || mapping.DataSize() < 0 || count < 0
        || std::int64_t(mapping.DataSize()) < count * 4) {
        mapping.Dispose();
        WriteError(outbound, reply, WorkResultStatus::BufferTooSmall);
        mapping.Dispose();
        return;
    }
    try {
        std::int64_t position = 0;
        // Turns the request's offset into a timeline position. The builtin returns true when the
        // sum overflows, which the catch below answers with MixFailed.
        if (__builtin_add_overflow(std::int64_t(std::floor(double(info.firstFrame) * samplesPerFrame)),
                                   request.firstSample, &position))
            throw std::overflow_error("The first sample lies outside the timeline's sample range.");
        const auto sequence = timeline.lock();
        if (!sequence)
            throw std::bad_weak_ptr();
        // A count of 0 does not reach the mixer; it prints the lines below and is still answered
        // Ok.
        const int result = count == 0 ? 0
                                      : MixTimelineSamples(state, project, sequence, sampleRate, position, int(count),
                                                           mapping.Pointer(), std::size_t(mapping.DataSize()));
        if (result <= 0) {
            std::cout << "Result = " << result << std::endl;
            std::cout << "Sample Count = " << total << std::endl;
            std::cout << "Start = " << request.firstSample << " and count = " << count << std::endl;
        }
    } catch (const std::exception&) {
        mapping.Dispose();
        WriteError(outbound, reply, WorkResultStatus::MixFailed);
        return;
    }
    mapping.Dispose();
    reply.status = std::int32_t(WorkResultStatus::Ok);
    // For 1000 sample frames the two fields carry 1000 and 4000.
    reply.bytesWritten = std::int32_t(count);
    reply.bytesPerRow = std::int32_t(count * 4);
    WriteReply(outbound, &reply, sizeof reply);
}

} // namespace kesp::hostserver
