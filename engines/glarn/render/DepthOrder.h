#pragma once

#include <cstdint>
#include <vector>

namespace kesp::glarn {

/// The room `DepthOrder` works in, kept by its caller between calls so that no frame
/// allocates it anew.
struct DepthOrderScratch {
    std::vector<std::uint64_t> keys;
    std::vector<std::uint32_t> indices;
    std::vector<std::uint32_t> counts;
};

/// The indices of `depths` farthest first (the smallest depth first), in index order where
/// depths are equal (0 and -0 are equal): the order a sort of (depth, index) pairs gives, in
/// time that grows with the count rather than with the count times its logarithm.
void DepthOrder(const std::vector<double>& depths, std::vector<std::uint32_t>& order, DepthOrderScratch& scratch);

} // namespace kesp::glarn
