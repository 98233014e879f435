#include "platform/ProcessUser.h"

#include <unistd.h>

namespace kesp::platform {

bool IsSuperUser() { return ::geteuid() == 0; }

} // namespace kesp::platform
