// The scopes' counts of a frame, computed here from its bytes: each scope of the list evaluated
// together counts what it counts alone, a kind listed twice included.

#include "engines/ledra/effects/EffectInstance.h"
#include "engines/zelk/PluginManager.h"
#include "engines/zelk/ScopeEffects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

namespace scopes = kesp::zelk::ScopeEffects;
using kesp::ledra::EffectInstance;

/// A frame of assorted colours, its rows padded past it with bytes set apart so that counting
/// them shows.
struct Picture {
    int width = 0;
    int height = 0;
    int rowBytes = 0;
    std::vector<std::uint8_t> bytes;
};

Picture Frame(int width, int height)
{
    Picture frame{width, height, width * 4 + 4, {}};
    frame.bytes.assign(static_cast<std::size_t>(frame.rowBytes) * static_cast<std::size_t>(height), 77);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &frame.bytes[static_cast<std::size_t>(y) * frame.rowBytes + x * 4];
            p[0] = static_cast<std::uint8_t>((x * 53 + y * 31) % 256);
            p[1] = static_cast<std::uint8_t>((x * 17 + y * 97) % 256);
            p[2] = static_cast<std::uint8_t>((x * 211 + y * 7 + x * y) % 256);
            p[3] = 255;
        }
    return frame;
}

int Cell(double v) { return std::clamp(static_cast<int>(std::floor(v + 0.5)), 0, 255); }

/// The counts of `kind` as laid out by the scopes, from the frame's bytes.
std::vector<std::uint32_t> Expected(scopes::Kind kind, const Picture& frame)
{
    const std::size_t w = static_cast<std::size_t>(frame.width);
    std::vector<std::uint32_t> counts(kind == scopes::Waveform          ? w * 256
                                          : kind == scopes::RgbParade   ? 3 * w * 256
                                          : kind == scopes::Vectorscope ? 256 * 256
                                                                        : 4 * 256,
                                      0);
    for (int y = 0; y < frame.height; ++y)
        for (std::size_t x = 0; x < w; ++x) {
            const std::uint8_t* p = &frame.bytes[static_cast<std::size_t>(y) * frame.rowBytes + x * 4];
            const double luma = 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
            if (kind == scopes::Waveform)
                ++counts[x * 256 + Cell(luma)];
            for (std::size_t c = 0; c < 3; ++c) {
                if (kind == scopes::RgbParade)
                    ++counts[(c * w + x) * 256 + p[c]];
                if (kind == scopes::Histogram)
                    ++counts[c * 256 + p[c]];
            }
            if (kind == scopes::Histogram)
                ++counts[3 * 256 + Cell(luma)];
            if (kind == scopes::Vectorscope)
                ++counts[static_cast<std::size_t>(Cell((p[0] - luma) / 1.5748 + 127.5) * 256
                                                  + Cell((p[2] - luma) / 1.8556 + 127.5))];
        }
    return counts;
}

// A small frame, a frame a few times larger than a viewer's, a full HD one and a tall frame of
// three columns: large frames are counted in strips of columns at once, which must not change
// a count (the strips' edges fall at uneven columns in the second).
class ScopeCounts : public testing::TestWithParam<std::pair<int, int>> { };

INSTANTIATE_TEST_SUITE_P(Sizes, ScopeCounts,
                         testing::Values(std::pair(7, 5), std::pair(1283, 601), std::pair(1920, 1080),
                                         std::pair(3, 300000)));

TEST_P(ScopeCounts, EveryScopeOfAListCountsTheFrameAsItsKindDoes)
{
    const auto [width, height] = GetParam();
    const auto plugins = kesp::zelk::PluginManager::Create();
    for (const auto& scope : scopes::Create())
        plugins->AddViewerPlugin(scope);
    const qvtl::QvID ids[] = {scopes::WaveformID, scopes::HistogramID, scopes::WaveformID, scopes::VectorscopeID,
                              scopes::RgbParadeID};
    const scopes::Kind kinds[] = {scopes::Waveform, scopes::Histogram, scopes::Waveform, scopes::Vectorscope,
                                  scopes::RgbParade};
    std::vector<std::shared_ptr<EffectInstance>> instances;
    for (const qvtl::QvID& id : ids)
        instances.push_back(EffectInstance::Create(plugins, plugins->FindPlugin(id)));
    const Picture frame = Frame(width, height);
    scopes::Evaluate(scopes::ScopesOf(instances), frame.bytes.data(), width, height, frame.rowBytes);
    for (std::size_t i = 0; i < instances.size(); ++i) {
        const auto result = scopes::Result(*instances[i]);
        ASSERT_TRUE(result) << i;
        EXPECT_EQ(result->kind, kinds[i]) << i;
        EXPECT_EQ(result->width, width) << i;
        EXPECT_EQ(result->height, height) << i;
        EXPECT_EQ(result->counts, Expected(kinds[i], frame)) << i;
        // Alone, the kind counts the same.
        EXPECT_EQ(scopes::Compute(kinds[i], frame.bytes.data(), width, height, frame.rowBytes).counts, result->counts)
            << i;
    }
}

} // namespace
