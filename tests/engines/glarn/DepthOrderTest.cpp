// The order sprites are drawn in: farthest first, and in sprite order where depths are equal.
#include "engines/glarn/render/DepthOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace {

using kesp::glarn::DepthOrder;
using kesp::glarn::DepthOrderScratch;

/// The order by the definition: (depth, index) pairs sorted, the indices read off.
std::vector<std::uint32_t> PairOrder(const std::vector<double>& depths)
{
    std::vector<std::pair<double, std::uint32_t>> pairs;
    for (std::size_t i = 0; i < depths.size(); ++i)
        pairs.emplace_back(depths[i], std::uint32_t(i));
    std::sort(pairs.begin(), pairs.end());
    std::vector<std::uint32_t> order;
    for (const auto& pair : pairs)
        order.push_back(pair.second);
    return order;
}

TEST(DepthOrder, FarthestFirstAndEqualDepthsInSpriteOrder)
{
    std::mt19937 random(2027);
    DepthOrderScratch scratch; // kept across the sizes, as the renderer keeps it across frames
    std::vector<std::uint32_t> order;
    for (const std::size_t count : {0, 1, 2, 255, 256, 1000, 70000}) {
        SCOPED_TRACE(count);
        // Depths in a narrow range and spread far, many of them equal, both signs and both zeros.
        std::uniform_int_distribution<int> few(-40, 40);
        std::uniform_real_distribution<double> spread(-1e6, 1e3);
        std::vector<double> depths(count);
        for (std::size_t i = 0; i < count; ++i) {
            switch (i % 4) {
            case 0: depths[i] = few(random) * 0.25; break;
            case 1: depths[i] = spread(random); break;
            case 2: depths[i] = i % 8 == 2 ? -0.0 : 0.0; break;
            default: depths[i] = -1000.0 - few(random) * 1e-9; break;
            }
        }
        DepthOrder(depths, order, scratch);
        EXPECT_EQ(order, PairOrder(depths));
    }
}

TEST(DepthOrder, OneDepthKeepsSpriteOrder)
{
    const std::vector<double> depths(5000, -12.5);
    DepthOrderScratch scratch;
    std::vector<std::uint32_t> order{7, 7, 7};
    DepthOrder(depths, order, scratch);
    EXPECT_EQ(order, PairOrder(depths));
}

} // namespace
