/*
 * Checks the waveform, RGB parade, vectorscope and histogram that the engine computes from a
 * viewer texture against the same counts made on the CPU. A fixture registers the scope plugins,
 * creates one instance of each and hands them to the engine. A test adds planes, turns the
 * rendered shot into a texture with Frame(), passes that to RenderScopes() and then reads results
 * from the shared instances. RenderScopes() has to run before a comparison, because results stay
 * with the instances until the next evaluation. The later tests cover when scopes are evaluated:
 * during playback, and for which handed-over list.
 */
#include "GlarnRenderFixture.h"

#include "engines/ledra/effects/EffectInstance.h"
#include "engines/zelk/PluginManager.h"
#include "engines/zelk/ScopeEffects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace zdtest::glarn;
using kesp::ledra::EffectInstance;
namespace scopes = kesp::zelk::ScopeEffects;

namespace {

/// Counts by cell, computed here from the frame's bytes: luma Y = 0.2126 R + 0.7152 G + 0.0722 B,
/// Cb = (B - Y) / 1.8556, Cr = (R - Y) / 1.5748, levels rounded and kept in 0..255.
struct Expected {
    // Incrementing an absent key creates it at 1, so these maps hold no zero cells and can be
    // compared whole with what NonZero() returns.
    std::map<std::pair<int, int>, std::uint32_t> waveform; // (column, luma level)
    std::map<std::tuple<int, int, int>, std::uint32_t> parade; // (channel, column, value)
    std::map<std::pair<int, int>, std::uint32_t> vectorscope; // (Cr cell, Cb cell)
    // Rows 0 to 2 are red, green and blue, row 3 is rounded luma; alpha is not counted.
    std::uint32_t histogram[4][256] = {};
};

// Halves round up, and values outside the range land on its ends: 54.213 gives 54, 255.5 gives
// 255.
int Round(double v) { return std::max(0, std::min(255, static_cast<int>(std::floor(v + 0.5)))); }

Expected ExpectedOf(const Texels& texels, int height)
{
    Expected e;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < texels.width; ++x) {
            const auto p = texels.At(x, y);
            const double luma = 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
            ++e.waveform[{x, Round(luma)}];
            for (int c = 0; c < 3; ++c) {
                ++e.parade[{c, x, p[c]}];
                ++e.histogram[c][p[c]];
            }
            ++e.histogram[3][Round(luma)];
            // Chroma uses the unrounded luma, and 127.5 shifts its range of -127.5..127.5 to
            // 0..255. Pure red has luma 54.213, so Cr is 200.787 / 1.5748 + 127.5 = 255 and Cb is
            // -54.213 / 1.8556 + 127.5 = 98.28, which is cell (255, 98).
            ++e.vectorscope[{Round((p[0] - luma) / 1.5748 + 127.5), Round((p[2] - luma) / 1.8556 + 127.5)}];
        }
    return e;
}

/// The cells of `counts` that are not zero, in the same form as `Expected`'s.
template <typename Key, typename Make>
std::map<Key, std::uint32_t> NonZero(const std::vector<std::uint32_t>& counts, Make make)
{
    // `make` must give each index its own key: cells are assigned, not summed, so a repeated key
    // would lose a count.
    std::map<Key, std::uint32_t> cells;
    for (std::size_t i = 0; i < counts.size(); ++i)
        if (counts[i] != 0)
            cells[make(i)] = counts[i];
    return cells;
}

class ScopesFixture : public ::testing::Test {
protected:
    ScopesFixture()
    {
        plugins = kesp::zelk::PluginManager::Create();
        for (const auto& scope : scopes::Create())
            plugins->AddViewerPlugin(scope);
        // This order fixes the indices the tests use: 0 waveform, 1 parade, 2 vectorscope, 3
        // histogram. The plugins have to be added before they are looked up here.
        for (const qvtl::QvID& id :
             {scopes::WaveformID, scopes::RgbParadeID, scopes::VectorscopeID, scopes::HistogramID})
            instances.push_back(EffectInstance::Create(plugins, plugins->FindPlugin(id)));
        f.project->ScopeDazezov() = instances;
        f.engine->SetScopeEffects(scopes::ScopesOf(instances));
    }

    /// The frame of the shot, rendered, uploaded as the viewer's texture and read back.
    std::shared_ptr<qvtl::gl::QvTexture> Frame()
    {
        const Picture picture = f.Render();
        std::vector<std::uint8_t> bytes;
        // The delivered rows run top-down; the texture keeps row 0 at the bottom.
        for (int y = picture.height - 1; y >= 0; --y)
            for (int x = 0; x < picture.width; ++x)
                for (float v : picture.At(x, y))
                    bytes.push_back(static_cast<std::uint8_t>(std::lround(v * 255)));
        // The row stride is width * 4 because the loop above appends four bytes per pixel without
        // padding.
        return std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_RGBA8, picture.width, picture.height, GL_RGBA,
                                                     GL_UNSIGNED_BYTE, picture.width * 4, bytes.data(), GL_LINEAR);
    }

    // Compares all four results with counts over `texture`, so it must be the texture last
    // evaluated, with all four scopes handed over. The expected counts come from the texture's own
    // texels, not from the rendered picture, so rounding during the upload cannot cause a
    // difference.
    void ExpectScopesOf(const qvtl::gl::QvTexture& texture)
    {
        const Texels texels = ReadTexels(texture);
        const Expected e = ExpectedOf(texels, texture.Height());
        const int w = texture.Width();
        const auto waveform = scopes::Result(*instances[0]);
        const auto parade = scopes::Result(*instances[1]);
        const auto vectorscope = scopes::Result(*instances[2]);
        const auto histogram = scopes::Result(*instances[3]);
        ASSERT_TRUE(waveform && parade && vectorscope && histogram);
        EXPECT_EQ(waveform->width, w);
        EXPECT_EQ(waveform->height, texture.Height());
        using Pair = std::pair<int, int>;
        using Triple = std::tuple<int, int, int>;
        // Each column owns 256 consecutive cells, one per level. Comparing whole maps also catches
        // counts in cells that should be empty.
        EXPECT_EQ((NonZero<Pair>(waveform->counts, [](std::size_t i) { return Pair(int(i / 256), int(i % 256)); })),
                  e.waveform);
        // Channels follow one another, each with w columns of 256 values. With w = 64, index 17352
        // is cell 67 and value 200, so channel 1, column 3.
        EXPECT_EQ((NonZero<Triple>(parade->counts,
                                   [w](std::size_t i) {
                                       const int cell = int(i / 256);
                                       return Triple(cell / w, cell % w, int(i % 256));
                                   })),
                  e.parade);
        EXPECT_EQ((NonZero<Pair>(vectorscope->counts, [](std::size_t i) { return Pair(int(i / 256), int(i % 256)); })),
                  e.vectorscope);
        // Guards the indexing below, which would otherwise read past a shorter vector.
        ASSERT_EQ(histogram->counts.size(), 4u * 256u);
        for (int c = 0; c < 4; ++c)
            for (int v = 0; v < 256; ++v)
                EXPECT_EQ(histogram->counts[c * 256 + v], e.histogram[c][v]) << "channel " << c << " bin " << v;
    }

    RenderFixture f;
    std::shared_ptr<kesp::zelk::PluginManager> plugins;
    std::vector<std::shared_ptr<EffectInstance>> instances;
};

} // namespace

TEST_F(ScopesFixture, ScopesOfTheViewersFrameEqualTheCountsOverItsPixels)
{
    // Left half pure red, right half 50 % grey.
    f.AddPlane({1, 0, 0, 1}, 32, 48, {-16, 0, 0});
    f.AddPlane({0.5f, 0.5f, 0.5f, 1}, 32, 48, {16, 0, 0});
    const auto texture = Frame();
    EXPECT_EQ(f.engine->RenderScopes(texture), 4);
    ExpectScopesOf(*texture);

    // The frame really is what it should be: 32 x 48 red texels, the rest grey within a level
    // of the half (the renderer may dither).
    const auto histogram = scopes::Result(*instances[3]);
    ASSERT_TRUE(histogram);
    // Only the red half reaches 255 in the red channel, and only it has green 0, so both bins hold
    // exactly 32 * 48 = 1536.
    EXPECT_EQ(histogram->counts[255], 32u * 48u);
    EXPECT_EQ(histogram->counts[256 + 0], 32u * 48u);
    EXPECT_EQ(histogram->counts[256 + 127] + histogram->counts[256 + 128] + histogram->counts[256 + 129], 32u * 48u);
}

TEST_F(ScopesFixture, ANewFrameUpdatesTheScopesAndPlaybackOnlyWithUpdatesOn)
{
    f.AddPlane({1, 0, 0, 1}, 64, 48);
    const auto red = Frame();
    ASSERT_EQ(f.engine->RenderScopes(red), 4);
    const std::uint64_t first = scopes::Result(*instances[0])->frame;

    // The red plane goes first, so that the next frame is blue all over and differs from `red` in
    // every pixel.
    f.composition->Layers().RemoveAt(0);
    f.AddPlane({0, 0, 1, 1}, 64, 48);
    const auto blue = Frame();

    // Playing without scope updates: the scopes keep the red frame.
    f.engine->StartPlayback(f.project, f.composition, 1, false);
    // The return value is the number of scopes evaluated, so 0 means the blue texture was ignored.
    EXPECT_EQ(f.engine->RenderScopes(blue), 0);
    EXPECT_EQ(scopes::Result(*instances[0])->frame, first);
    EXPECT_EQ(scopes::Result(*instances[3])->counts[255], 64u * 48u);

    // Playing with updates, and stopped: each frame counts.
    f.engine->StartPlayback(f.project, f.composition, 1, true);
    EXPECT_EQ(f.engine->RenderScopes(blue), 4);
    ExpectScopesOf(*blue);
    EXPECT_EQ(scopes::Result(*instances[3])->counts[2 * 256 + 255], 64u * 48u);
    f.engine->StopPlayback(1);
    // Going back to the red texture makes leftover blue counts show up as a mismatch.
    EXPECT_EQ(f.engine->RenderScopes(red), 4);
    ExpectScopesOf(*red);
    // The number has risen although this is the same texture that gave `first`, so it does not
    // identify a picture.
    EXPECT_GT(scopes::Result(*instances[0])->frame, first);
}

TEST_F(ScopesFixture, OnlyTheScopesHandedOverAreEvaluated)
{
    f.AddPlane({1, 0, 0, 1}, 64, 48);
    const auto texture = Frame();
    // Replaces the list from the constructor. The project still lists all four instances, so a
    // count of 1 shows that the engine goes by the list handed to it.
    f.engine->SetScopeEffects(scopes::ScopesOf({instances[3]}));
    EXPECT_EQ(f.engine->RenderScopes(texture), 1);
    EXPECT_TRUE(scopes::Result(*instances[3]));
    // GoogleTest builds a new fixture for each test, so this waveform instance has never been
    // evaluated and has no result.
    EXPECT_FALSE(scopes::Result(*instances[0]));
    f.engine->SetScopeEffects({});
    EXPECT_EQ(f.engine->RenderScopes(texture), 0);
}
