#pragma once

#include "hostserver/WorkItem.h"

namespace kesp::platform {
class HostEvent;
}

namespace kesp::hostserver {

struct ServerState;

/// Serves items until a Shutdown item has been read and the pipe is empty, or the host process
/// (`processFd`, a pidfd) has ended. Waits on the work event 200 ms at a time. A thread of its
/// own watches the host meanwhile: a host that ends while an item's work runs (a long project
/// read, a render) ends the process at once with 0. Throws std::runtime_error "Cannot read from
/// pipe" when the inbound pipe fails.
void RunWorkLoop(platform::HostEvent& workEvent, int inbound, int outbound, int processFd, ServerState& state,
                 WorkItem& item);

/// Reads one item into `item`; true when its type is known (and its payload has been read).
/// An unknown type is dropped: nothing more is read for it. Throws on a pipe failure.
bool ReadWorkItem(int inbound, WorkItem& item);

/// Does the item's work and writes its one reply; clears `running` for Shutdown.
void ExecuteWorkItem(int outbound, ServerState& state, const WorkItem& item, bool& running);

/// Logs the status, stores it in the 16-byte reply (its kind already set) and writes the reply.
void WriteError(int outbound, VideoFrameResult& reply, WorkResultStatus status);

/// One write of the whole reply; a failed or short write is not retried.
void WriteReply(int outbound, const void* reply, std::size_t size);

} // namespace kesp::hostserver
