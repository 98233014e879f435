#include "hostserver/WorkLoop.h"

#include "hostserver/ProjectCache.h"
#include "hostserver/ServerStartup.h"
#include "hostserver/WorkHandlers.h"
#include "platform/HostChannel.h"

#include <cstdlib>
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
    // The loop looks at the host only when its wait times out, between items: while it serves an
    // item (a long project read, a render, a mix) a host that has ended would keep its server for
    // as long as the item takes. Once the host has ended, an item served then or later ends the
    // server at once with 0; nobody is left to take the reply. While the loop waits it notices
    // the end itself and tears down.
    platform::ProcessWatch watch(processFd, [] {
        Log("The host process has ended");
        std::cout.flush();
        std::_Exit(0);
    });
    bool running = true;
    while (running) {
        if (workEvent.Wait(kWorkWaitMilliseconds) != platform::HostEvent::WaitResult::Signalled) {
            if (platform::HostChannel::ProcessHasEnded(processFd))
                running = false;
            continue;
        }
        // Items behind a Shutdown are still answered: the drain does not look at the flag.
        while (platform::HostChannel::BytesWaiting(inbound) > 0) {
            if (!ReadWorkItem(inbound, item))
                continue;
            // Only the work is watched: a host that ends while the server waits for the rest of
            // an item ends the server through the pipe's failure.
            watch.SetServing(true);
            ExecuteWorkItem(outbound, state, item, running);
            watch.SetServing(false);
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
