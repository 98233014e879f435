#pragma once

#include <cstdint>

namespace kesp::ui::common {

/// The use of a render-quality profile.
enum ProfileType : int32_t {
    ProfileTypePlayback = 0,
    ProfileTypePaused = 1,
};

} // namespace kesp::ui::common
