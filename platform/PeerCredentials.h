#pragma once

#include <QtGlobal>

namespace kesp::platform {

/// Who is at the other end of a connected local socket, as the kernel recorded it when the peer
/// connected (SO_PEERCRED).
struct PeerCredentials {
    bool valid = false;
    qint64 processId = 0;
    quint32 userId = 0;
};

/// The credentials of the peer of the connected local socket `descriptor`; not valid when the
/// kernel cannot tell.
PeerCredentials LocalPeerCredentials(qintptr descriptor);

/// Whether the peer of `descriptor` runs as this process's user and is the process `processId`.
bool IsLocalPeerProcessOfThisUser(qintptr descriptor, qint64 processId);

} // namespace kesp::platform
