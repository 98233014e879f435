#include "platform/PeerCredentials.h"

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace kesp::platform {

PeerCredentials LocalPeerCredentials(qintptr descriptor)
{
    PeerCredentials result;
    struct ucred credentials = {};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0
        || length != sizeof(credentials))
        return result;
    result.valid = true;
    result.processId = credentials.pid;
    result.userId = credentials.uid;
    return result;
}

bool IsLocalPeerProcessOfThisUser(qintptr descriptor, qint64 processId)
{
    const PeerCredentials peer = LocalPeerCredentials(descriptor);
    return peer.valid && processId > 0 && peer.userId == ::geteuid() && peer.processId == processId;
}

} // namespace kesp::platform
