#include "engines/glarn/render/DepthOrder.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <utility>

namespace kesp::glarn {

namespace {

constexpr std::size_t kFewest = 256; // below this many a comparison sort is as quick
constexpr int kDigitBits = 11;
constexpr int kDigits = (64 + kDigitBits - 1) / kDigitBits;
constexpr std::size_t kBuckets = std::size_t(1) << kDigitBits;

/// The depth as an unsigned key that orders as the depths do, 0 and -0 alike.
std::uint64_t Key(double depth)
{
    if (depth == 0.0)
        depth = 0.0;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &depth, sizeof bits);
    return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t(1) << 63);
}

} // namespace

void DepthOrder(const std::vector<double>& depths, std::vector<std::uint32_t>& order, DepthOrderScratch& scratch)
{
    const std::size_t count = depths.size();
    order.resize(count);
    std::iota(order.begin(), order.end(), std::uint32_t(0));
    if (count < kFewest) {
        std::stable_sort(order.begin(), order.end(),
                         [&depths](std::uint32_t a, std::uint32_t b) { return Key(depths[a]) < Key(depths[b]); });
        return;
    }
    // Least significant digit first, each pass stable: the keys and indices move together
    // between two halves of the scratch keys and between the order and the scratch indices,
    // one the other's target in turn. A digit all keys share is passed over.
    scratch.keys.resize(2 * count);
    scratch.indices.resize(count);
    scratch.counts.assign(kDigits * kBuckets, 0);
    std::uint64_t* keys = scratch.keys.data();
    std::uint64_t* movedKeys = keys + count;
    std::uint32_t* indices = order.data();
    std::uint32_t* movedIndices = scratch.indices.data();
    for (std::size_t i = 0; i < count; ++i) {
        keys[i] = Key(depths[i]);
        for (int d = 0; d < kDigits; ++d)
            ++scratch.counts[std::size_t(d) * kBuckets + ((keys[i] >> (d * kDigitBits)) & (kBuckets - 1))];
    }
    for (int d = 0; d < kDigits; ++d) {
        std::uint32_t* digit = scratch.counts.data() + std::size_t(d) * kBuckets;
        const std::uint64_t first = (keys[0] >> (d * kDigitBits)) & (kBuckets - 1);
        if (digit[first] == count)
            continue;
        std::uint32_t start = 0;
        for (std::size_t bucket = 0; bucket < kBuckets; ++bucket)
            start += std::exchange(digit[bucket], start);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t at = digit[(keys[i] >> (d * kDigitBits)) & (kBuckets - 1)]++;
            movedKeys[at] = keys[i];
            movedIndices[at] = indices[i];
        }
        std::swap(keys, movedKeys);
        std::swap(indices, movedIndices);
    }
    if (indices != order.data())
        std::copy(indices, indices + count, order.data());
}

} // namespace kesp::glarn
