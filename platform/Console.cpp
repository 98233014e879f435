/*
 * Checks standard output and reads standard input directly through their POSIX descriptors.
 */
#include "platform/Console.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace kesp::platform {

bool Console::Attach() { return ::fcntl(STDOUT_FILENO, F_GETFD) != -1; }

std::ptrdiff_t Console::ReadInput(char* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, size);
        // A read interrupted by a signal is repeated; other errors give -1.
        if (got >= 0 || errno != EINTR)
            return got < 0 ? -1 : static_cast<std::ptrdiff_t>(got);
    }
}

} // namespace kesp::platform
