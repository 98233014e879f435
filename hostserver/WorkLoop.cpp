#include "hostserver/WorkLoop.h"

#include "hostserver/ProjectCache.h"
#include "hostserver/ServerStartup.h"
#include "hostserver/WorkHandlers.h"
#include "platform/HostChannel.h"

#include <cstring>
#include <iostream>
#include <stdexcept>

namespace kesp::hostserver {

namespace {

constexpr int kWorkWaitMilliseconds = 200;

void ReadOrThrow(int inbound, void* buffer, std::size_t size)
{
    if (!platform::HostChannel::ReadExactly(inbound, buffer, size))
        throw std::runtime_error("Cannot read from pipe");
}

} // namespace

void RunWorkLoop(platform::HostEvent& workEvent, int inbound, int outbound, int processFd, ServerState& state,
                 WorkItem& item)
{
    bool running = true;
    while (running) {
        if (workEvent.Wait(kWorkWaitMilliseconds) != platform::HostEvent::WaitResult::Signalled) {
            if (platform::HostChannel::ProcessHasEnded(processFd))
                running = false;
            continue;
        }
        // Items behind a Shutdown are still answered: the drain does not look at the flag.
        while (platform::HostChannel::BytesWaiting(inbound) > 0) {
            if (ReadWorkItem(inbound, item))
                ExecuteWorkItem(outbound, state, item, running);
        }
    }
}

bool ReadWorkItem(int inbound, WorkItem& item)
{
    std::int32_t type = 0;
    ReadOrThrow(inbound, &type, sizeof type);
    std::memcpy(item.bytes, &type, sizeof type);
    const int payload = PayloadSize(type);
    if (payload < 0)
        return false;
    std::cout << "Work item: " << WorkItemName(type) << std::endl;
    if (payload > 0)
        ReadOrThrow(inbound, item.bytes + sizeof type, std::size_t(payload));
    return true;
}

void WriteReply(int outbound, const void* reply, std::size_t size)
{
    platform::HostChannel::WriteOnce(outbound, reply, size);
}

void WriteError(int outbound, VideoFrameResult& reply, WorkResultStatus status)
{
    LogValue("WriteError(): writing work result status", static_cast<long long>(status));
    reply.status = std::int32_t(status);
    WriteReply(outbound, &reply, sizeof reply);
}

void ExecuteWorkItem(int outbound, ServerState& state, const WorkItem& item, bool& running)
{
    WorkResult plain{};
    switch (WorkItemType(item.Type())) {
    case WorkItemType::Shutdown: running = false; return;
    case WorkItemType::OpenProject:
        plain.status =
            std::int32_t(OpenProject(state, item.Path()) ? WorkResultStatus::Ok : WorkResultStatus::OpenFailed);
        plain.kind = std::int32_t(WorkResultKind::Project);
        WriteReply(outbound, &plain, sizeof plain);
        return;
    case WorkItemType::CloseProject:
        plain.status =
            std::int32_t(CloseProject(state, item.Path()) ? WorkResultStatus::Ok : WorkResultStatus::NotOpen);
        plain.kind = std::int32_t(WorkResultKind::Project);
        WriteReply(outbound, &plain, sizeof plain);
        return;
    case WorkItemType::AudioInfo: SendAudioInfo(outbound, state, item); return;
    case WorkItemType::VideoInfo: SendVideoInfo(outbound, state, item); return;
    case WorkItemType::VideoFrame: RenderVideoFrame(outbound, state, item); return;
    case WorkItemType::AudioSamples: MixAudioSamples(outbound, state, item); return;
    }
    plain.status = std::int32_t(WorkResultStatus::UnknownItem);
    plain.kind = std::int32_t(WorkResultKind::Plain);
    WriteReply(outbound, &plain, sizeof plain);
}

} // namespace kesp::hostserver
