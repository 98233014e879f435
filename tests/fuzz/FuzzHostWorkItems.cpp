// The work items a host writes into the host integration server's inbound pipe, as the server's
// work loop drains and answers them: any bytes give whole items, dropped unknown types or a
// broken pipe, never more than the bytes hold; every known item but Shutdown gets exactly one
// reply of its kind's length. The server here has no engines and no project: the handlers
// answer from what they read of the item alone, and no file is opened.

#include "FuzzTarget.h"

#include "hostserver/ProjectCache.h"
#include "hostserver/ServerState.h"
#include "hostserver/WorkItem.h"
#include "hostserver/WorkLoop.h"
#include "platform/HostChannel.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

using namespace kesp::hostserver;

/// The length of the one reply to a known item other than Shutdown.
std::size_t ReplyLength(WorkItemType type)
{
    switch (type) {
    case WorkItemType::OpenProject:
    case WorkItemType::CloseProject: return sizeof(WorkResult);
    case WorkItemType::AudioInfo: return sizeof(AudioInfoResult);
    case WorkItemType::VideoInfo: return sizeof(VideoInfoResult);
    case WorkItemType::VideoFrame: return sizeof(VideoFrameResult);
    case WorkItemType::AudioSamples: return sizeof(AudioSamplesResult);
    case WorkItemType::Shutdown: break;
    }
    return 0;
}

void Check(bool holds, const char* what)
{
    if (!holds)
        throw std::logic_error(what);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using kesp::platform::HostChannel;
    // The reader names every item it reads on standard output; here that is only noise.
    static const bool quiet = (std::cout.setstate(std::ios::failbit), true);
    (void)quiet;
    int inbound[2];
    int outbound[2];
    if (pipe2(inbound, O_CLOEXEC) != 0)
        return 0;
    if (pipe2(outbound, O_CLOEXEC | O_NONBLOCK) != 0) {
        close(inbound[0]);
        close(inbound[1]);
        return 0;
    }
    // The host writes, then closes its end: the pipe holds the whole stream up to its capacity
    // (a host writing more waits for the server to read), and an item cut short ends in the
    // end of the stream, where the server's read fails. The replies of a pipe's worth of items
    // fit in the outbound pipe.
    const int capacity = fcntl(inbound[1], F_GETPIPE_SZ);
    const std::size_t length = std::min(size, std::size_t(capacity > 0 ? capacity : 4096));
    const bool written = length == 0 || write(inbound[1], data, length) == ssize_t(length);
    close(inbound[1]);
    if (written) {
        ServerState state;
        auto item = std::make_unique<WorkItem>();
        std::memset(item->bytes, 0, sizeof item->bytes);
        std::size_t expected = 0;
        bool running = true;
        try {
            while (HostChannel::BytesWaiting(inbound[0]) > 0) {
                if (!ReadWorkItem(inbound[0], *item))
                    continue;
                Check(WorkItemName(item->Type()) != nullptr, "an item of an unknown type was taken");
                const auto type = WorkItemType(item->Type());
                if (type != WorkItemType::Shutdown) {
                    const std::wstring path = item->Path();
                    Check(path.size() <= std::size_t(kPathUnits), "a path longer than its field");
                    Check(KeyOf(path).size() == path.size(), "a key of another length than its path");
                }
                ExecuteWorkItem(outbound[1], state, *item, running);
                expected += ReplyLength(type);
                Check(state.projects.empty(), "a project opened without its engines");
            }
        } catch (const std::runtime_error&) {
            // the pipe ended inside an item: the server stops
        }
        Check(HostChannel::BytesWaiting(outbound[0]) == int(expected), "replies of other lengths than their kinds");
    }
    for (int fd : {inbound[0], outbound[0], outbound[1]})
        close(fd);
    return 0;
}
