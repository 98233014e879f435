#include "platform/Console.h"

#include <fcntl.h>
#include <unistd.h>

namespace kesp::platform {

bool Console::Attach() { return ::fcntl(STDOUT_FILENO, F_GETFD) != -1; }

} // namespace kesp::platform
