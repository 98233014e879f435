#pragma once

namespace kesp::platform {

/// Whether the process runs with the super-user's rights (effective user id 0), as programs in
/// containers often do.
bool IsSuperUser();

} // namespace kesp::platform
