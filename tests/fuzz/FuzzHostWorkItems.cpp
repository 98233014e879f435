// The work items a host writes into the host integration server's inbound pipe, as the server's
// work loop drains them: any bytes give whole items, dropped unknown types or a broken pipe, and
// every known item's path and key, never more than the bytes hold.

#include "FuzzTarget.h"

#include "hostserver/ProjectCache.h"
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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kesp::hostserver;
    using kesp::platform::HostChannel;
    // The reader names every item it reads on standard output; here that is only noise.
    static const bool quiet = (std::cout.setstate(std::ios::failbit), true);
    (void)quiet;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return 0;
    // The host writes, then closes its end: the pipe holds the whole stream up to its capacity
    // (a host writing more waits for the server to read), and an item cut short ends in the
    // end of the stream, where the server's read fails.
    const int capacity = fcntl(ends[1], F_GETPIPE_SZ);
    const std::size_t length = std::min(size, std::size_t(capacity > 0 ? capacity : 4096));
    const bool written = length == 0 || write(ends[1], data, length) == ssize_t(length);
    close(ends[1]);
    if (written) {
        auto item = std::make_unique<WorkItem>();
        std::memset(item->bytes, 0, sizeof item->bytes);
        try {
            while (HostChannel::BytesWaiting(ends[0]) > 0) {
                if (!ReadWorkItem(ends[0], *item))
                    continue;
                if (!WorkItemName(item->Type()))
                    throw std::logic_error("an item of an unknown type was taken");
                if (WorkItemType(item->Type()) == WorkItemType::Shutdown)
                    continue;
                const std::wstring path = item->Path();
                if (path.size() > std::size_t(kPathUnits))
                    throw std::logic_error("a path longer than its field");
                if (KeyOf(path).size() != path.size())
                    throw std::logic_error("a key of another length than its path");
            }
        } catch (const std::runtime_error&) {
            // the pipe ended inside an item: the server stops
        }
    }
    close(ends[0]);
    return 0;
}
