#include "hostserver/WorkLoop.h"

#include "hostserver/ProjectCache.h"
#include "hostserver/ServerStartup.h"
#include "hostserver/WorkHandlers.h"
#include "platform/HostChannel.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <poll.h>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace kesp::hostserver {

namespace {

constexpr int kWorkWaitMilliseconds = 200;

void ReadOrThrow(int inbound, void* buffer, std::size_t size)
{
    if (!platform::HostChannel::ReadExactly(inbound, buffer, size))
        throw std::runtime_error("Cannot read from pipe");
}

/// Watches the host process on a thread of its own while the loop runs. The loop looks at the host
/// only when its wait times out, between items: while it serves an item (a long project read, a
/// render, a mix) a host that has ended would keep its server for as long as the item takes.
/// Once the host has ended, an item served then or later ends the server at once with 0; nobody
/// is left to take the reply. While the loop waits it notices the end itself and tears down.
class HostWatch {
public:
    explicit HostWatch(int processFd)
        : m_processFd(processFd)
    {
        if (pipe2(m_stop, O_CLOEXEC) != 0) {
            m_stop[0] = m_stop[1] = -1;
            return;
        }
        m_thread = std::thread([this] { Watch(); });
    }
    ~HostWatch()
    {
        if (m_thread.joinable()) {
            const char stop = 1;
            while (write(m_stop[1], &stop, 1) < 0 && errno == EINTR) { }
            m_thread.join();
        }
        for (int fd : m_stop)
            if (fd >= 0)
                close(fd);
    }
    HostWatch(const HostWatch&) = delete;
    HostWatch& operator=(const HostWatch&) = delete;

    void SetServing(bool serving) { m_serving.store(serving); }

private:
    /// Waits up to `milliseconds` (-1: without end); true when the loop asked the watch to stop.
    bool StopAsked(pollfd* entries, nfds_t count, int milliseconds)
    {
        for (;;) {
            for (nfds_t i = 0; i < count; ++i)
                entries[i].revents = 0;
            const int ready = poll(entries, count, milliseconds);
            if (ready < 0 && errno == EINTR)
                continue;
            return ready > 0 && entries[0].revents != 0;
        }
    }

    void Watch()
    {
        pollfd entries[2] = {{m_stop[0], POLLIN, 0}, {m_processFd, POLLIN, 0}};
        // A descriptor the kernel refuses counts as an ended host, as in the loop's own check.
        while (entries[1].revents == 0) {
            if (StopAsked(entries, 2, -1))
                return;
        }
        for (;;) {
            if (m_serving.load()) {
                Log("The host process has ended");
                std::cout.flush();
                std::_Exit(0);
            }
            if (StopAsked(entries, 1, kHostWatchMilliseconds))
                return;
        }
    }

    static constexpr int kHostWatchMilliseconds = 10;
    const int m_processFd;
    int m_stop[2] = {-1, -1};
    std::atomic<bool> m_serving{false};
    std::thread m_thread;
};

} // namespace

void RunWorkLoop(platform::HostEvent& workEvent, int inbound, int outbound, int processFd, ServerState& state,
                 WorkItem& item)
{
    HostWatch watch(processFd);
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
