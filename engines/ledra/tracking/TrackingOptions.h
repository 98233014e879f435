#pragma once

#include <cstdint>

namespace kesp::ledra {

/// The settings of a point-tracking run.
struct TrackingOptions {
    float errorTolerance = 0.25f;
    int32_t iterations = 15;
    int32_t trackImageChannels = 0;
    int32_t comparisonMethod = 5;
};

} // namespace kesp::ledra
