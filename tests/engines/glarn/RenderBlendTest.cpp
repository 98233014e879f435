/*
 * Draws a solid-colour layer over a solid background through the renderer and compares the pixels
 * read back with blend results computed here on the CPU. Blend turns two straight colours into the
 * mixed colour for a mode number, going channel by channel below 16 and through the luminosity and
 * saturation helpers from 16 to 19. Composite then weighs that mix by both alphas into a
 * premultiplied pixel, the form the pictures are compared in. The linear-light test wraps the same
 * path in the sRGB curve: decode, composite, encode. Every render uses a fresh fixture, so no
 * layer or setting carries over between cases.
 */
#include "GlarnRenderFixture.h"

#include <algorithm>

using namespace zdtest::glarn;

namespace {

using Colour = std::array<float, 3>;

// The weights add up to 1, so adding d to all three channels raises the result by exactly d;
// SetLum relies on this.
float Lum(const Colour& c) { return 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2]; }

// Pulls channels that left 0..1 back towards the luminosity l by one common factor, which keeps l
// unchanged. For (1.2, 0.4, 0.4), l is 0.64 and the factor 0.36 / 0.56, giving about (1, 0.486,
// 0.486), still of luminosity 0.64.
Colour ClipColour(Colour c)
{
    const float l = Lum(c);
    // Both extremes are taken before the loop changes any channel, so all three are scaled by the
    // same factor.
    const float n = std::min({c[0], c[1], c[2]});
    const float x = std::max({c[0], c[1], c[2]});
    for (float& v : c) {
        if (n < 0)
            v = l + (v - l) * l / (l - n);
        if (x > 1)
            v = l + (v - l) * (1 - l) / (x - l);
    }
    return c;
}

Colour SetLum(Colour c, float l)
{
    const float d = l - Lum(c);
    for (float& v : c)
        v += d;
    return ClipColour(c);
}

float Sat(const Colour& c) { return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}); }

// Stretches the channels so that the smallest becomes 0 and the largest s, with the middle one in
// proportion: (0.9, 0.3, 0.1) with s = 0.6 gives (0.6, 0.15, 0). A grey has no spread to stretch
// and would divide 0 by 0, so it becomes black. Luminosity is not kept.
Colour SetSat(Colour c, float s)
{
    const float n = std::min({c[0], c[1], c[2]});
    const float x = std::max({c[0], c[1], c[2]});
    for (float& v : c)
        v = x > n ? (v - n) * s / (x - n) : 0.0f;
    return c;
}

/// B(cb, cs) of one channel for the separable modes; add is limited to 1 on integer canvases.
float Separable(int mode, float b, float s, bool clampAdd)
{
    const auto screen = [](float x, float y) { return x + y - x * y; };
    // The second argument picks the branch. Mode 8 passes the source there and mode 6 the
    // backdrop: for b = 0.8, s = 0.3 mode 8 gives 2 * 0.8 * 0.3 = 0.48, mode 6 gives screen(0.3,
    // 0.6) = 0.72.
    const auto hardLight = [&](float x, float y) { return y <= 0.5f ? 2 * x * y : screen(x, 2 * y - 1); };
    switch (mode) {
    case 2: return clampAdd ? std::min(b + s, 1.0f) : b + s;
    case 3: return std::max(b, s);
    case 4: return screen(b, s);
    // The order of the tests matters: a backdrop of 0 stays 0 even under a source of 1, and only
    // then does s >= 1 avoid the division by zero.
    case 5: return b == 0 ? 0 : s >= 1 ? 1 : std::min(1.0f, b / (1 - s));
    case 6: return hardLight(s, b);
    case 7: {
        if (s <= 0.5f)
            return b - (1 - 2 * s) * b * (1 - b);
        // The two curves meet at b = 0.25, where both give 0.5, and at s = 0.5 both branches
        // return b, so the mode has no jumps.
        const float d = b <= 0.25f ? ((16 * b - 12) * b + 4) * b : std::sqrt(b);
        return b + (2 * s - 1) * (d - b);
    }
    case 8: return hardLight(b, s);
    case 9: return b * s;
    case 10: return s == 0 ? (b == 0 ? 0 : 1) : std::min(1.0f, b / s);
    case 11: return std::min(b, s);
    // Mode 12 below mirrors mode 5: a backdrop of 1 wins over a source of 0, and the remaining
    // zero sources return before the division.
    case 12: return b >= 1 ? 1 : s <= 0 ? 0 : 1 - std::min(1.0f, (1 - b) / s);
    case 13: return std::max(b - s, 0.0f);
    case 14: return std::fabs(b - s);
    case 15: return b + s - 2 * b * s;
    default: return s;
    }
}

Colour Blend(int mode, const Colour& b, const Colour& s, bool clampAdd)
{
    switch (mode) {
    // SetLum has to come last, because SetSat shifts the luminosity.
    case 16: return SetLum(SetSat(s, Sat(b)), Lum(b));
    case 17: return SetLum(SetSat(b, Sat(s)), Lum(b));
    case 18: return SetLum(s, Lum(b));
    case 19: return SetLum(b, Lum(s));
    default:
        return {Separable(mode, b[0], s[0], clampAdd), Separable(mode, b[1], s[1], clampAdd),
                Separable(mode, b[2], s[2], clampAdd)};
    }
}

/// The premultiplied result of straight source (cs, as) over straight backdrop (cb, ab).
std::array<float, 4> Composite(int mode, const Colour& cb, float ab, const Colour& cs, float as, bool clampAdd)
{
    const Colour mixed = Blend(mode, cb, cs, clampAdd);
    std::array<float, 4> out{};
    // The terms are source alone, backdrop alone and their overlap; only the overlap is blended.
    // With as = 0.8 and ab = 0.5 they weigh 0.4, 0.1 and 0.4, which add up to the alpha of 0.9.
    // Over a fully transparent backdrop the mode has no effect.
    for (int i = 0; i < 3; ++i)
        out[i] = as * (1 - ab) * cs[i] + ab * (1 - as) * cb[i] + as * ab * mixed[i];
    out[3] = as + ab * (1 - as);
    return out;
}

/// A straight source over a straight backdrop.
struct Pair {
    Colour backdrop;
    float backdropAlpha;
    Colour source;
    float sourceAlpha;
};

/// An 8 x 8 plane of the pair's source in `mode` over the pair's backdrop on a 16 x 16 canvas.
Picture RenderPair(const Pair& pair, int mode, int depth, bool linear)
{
    RenderFixture f(16, 16);
    f.project->Settings().SetUseLinearColor(linear);
    // The source alpha goes in as layer opacity in percent, while the plane's own colour stays
    // opaque.
    auto layer =
        f.AddPlane({pair.source[0], pair.source[1], pair.source[2], 1}, 8, 8, {0, 0, 0}, pair.sourceAlpha * 100);
    // The mode number is the enum's value, so the case labels above must stay in step with the
    // enum.
    layer->SetBlendMode(static_cast<kesp::ledra::Blend>(mode));
    return f.Render(0, {pair.backdrop[0], pair.backdrop[1], pair.backdrop[2], pair.backdropAlpha}, 1, depth);
}

} // namespace

// Every mode but dissolve over a table of backdrops, sources and source alphas, against the
// formulas above, read back as floats (so add is not limited to 1).
TEST(GlarnBlend, ModesMatchTheirFormulas)
{
    // Channels of exactly 0 and 1 reach the guarded divisions, the grey backdrop reaches SetSat's
    // zero spread, and the last pair has a fully transparent backdrop.
    const Pair pairs[] = {
        {{0.2f, 0.5f, 0.8f}, 1.0f, {0.9f, 0.3f, 0.1f}, 1.0f}, {{0.6f, 0.6f, 0.6f}, 1.0f, {0.25f, 0.75f, 0.5f}, 0.5f},
        {{0.0f, 0.1f, 1.0f}, 0.5f, {1.0f, 0.0f, 0.4f}, 0.8f}, {{0.9f, 0.2f, 0.05f}, 0.75f, {0.1f, 0.6f, 0.0f}, 0.3f},
        {{0.0f, 0.0f, 0.0f}, 1.0f, {0.0f, 0.5f, 1.0f}, 1.0f}, {{1.0f, 1.0f, 1.0f}, 1.0f, {1.0f, 0.5f, 0.0f}, 0.6f},
        {{0.4f, 0.8f, 0.2f}, 0.0f, {0.7f, 0.2f, 0.9f}, 0.7f},
    };
    for (int mode = 0; mode < 20; ++mode) {
        if (mode == 1)
            continue;
        // The four non-separable modes divide by small luminosity differences.
        const float tolerance = (mode >= 16 ? 2.0f : 1.0f) / 255.0f;
        for (const Pair& pair : pairs) {
            SCOPED_TRACE(testing::Message()
                         << "mode " << mode << " backdrop (" << pair.backdrop[0] << ", " << pair.backdrop[1] << ", "
                         << pair.backdrop[2] << ", " << pair.backdropAlpha << ") source alpha " << pair.sourceAlpha);
            const std::array<float, 4> background{pair.backdrop[0], pair.backdrop[1], pair.backdrop[2],
                                                  pair.backdropAlpha};
            const Picture picture = RenderPair(pair, mode, 1002, false);
            const auto expected =
                Composite(mode, pair.backdrop, pair.backdropAlpha, pair.source, pair.sourceAlpha, false);
            // The centred 8-pixel plane spans pixels 4 to 11, so (8, 8) lies well inside it and
            // (1, 1) outside.
            EXPECT_TRUE(PixelNear(picture, 8, 8, expected, tolerance));
            EXPECT_TRUE(PixelNear(picture, 1, 1, Premultiply(background), tolerance)) << "outside the layer";
        }
    }
}

// Add is limited to 1 on 8-bit canvases only: float canvases keep the sum.
TEST(GlarnBlend, AddKeepsValuesAboveOneAtFloatDepth)
{
    for (const int depth : {1000, 1002}) {
        RenderFixture f(16, 16);
        // Both colours are opaque, so the pixel is the blended sum itself: 0.8 + 0.8 = 1.6.
        f.AddPlane({0.8f, 0.8f, 0.8f, 1}, 8, 8)->SetBlendMode(kesp::ledra::Blend_Add);
        const Picture picture = f.Render(0, {0.8f, 0.8f, 0.8f, 1}, 1, depth);
        const float expected = depth == 1000 ? 1.0f : 1.6f;
        EXPECT_TRUE(PixelNear(picture, 8, 8, {expected, expected, expected, 1}, 1.0f / 255.0f)) << depth;
    }
}

// Dissolve keeps a share of the pixels equal to the source's alpha, whole.
TEST(GlarnBlend, DissolveKeepsTheAlphaShare)
{
    const int width = 64;
    const int height = 48;
    for (const float alpha : {0.3f, 0.75f}) {
        RenderFixture f(width, height);
        f.AddPlane({1, 0, 0, 1}, width, height, {0, 0, 0}, alpha * 100)->SetBlendMode(kesp::ledra::Blend_Dissolve);
        const Picture picture = f.Render(3);
        int kept = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const auto p = picture.At(x, y);
                // An ordinary half-transparent red would match neither test, so partial coverage
                // fails here.
                const bool red = p[0] > 0.99f && p[1] < 0.01f;
                const bool black = p[0] < 0.01f && p[1] < 0.01f;
                ASSERT_TRUE(red || black) << "a pixel is kept whole or not at all";
                kept += red ? 1 : 0;
            }
        }
        const double n = width * height;
        // The spread of a count of n independent picks. For alpha 0.3, 3072 pixels give 921.6
        // expected and a sigma of about 25.4, so the count may be off by about 76.
        const double sigma = std::sqrt(n * alpha * (1 - alpha));
        EXPECT_NEAR(kept, n * alpha, 3 * sigma) << alpha;
        // Another frame draws another pattern.
        const Picture next = f.Render(4);
        // Nothing in the scene is animated, so only the frame number can make the two pictures
        // differ.
        EXPECT_NE(picture.values, next.values);
    }
}

namespace {

// The sRGB transfer curve (IEC 61966-2-1) and its inverse.
float SrgbToLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
// Half of full light encodes to about 0.735, which is 188 of 255.
float LinearToSrgb(float c) { return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f; }

} // namespace

// With the project's "Linear Color" on, 50 % red over green gives (188, 188, 0) on an 8-bit
// canvas; off, (128, 128, 0).
TEST(GlarnBlend, LinearColourHalfRedOverGreen)
{
    for (const bool linear : {false, true}) {
        SCOPED_TRACE(linear ? "linear" : "not linear");
        RenderFixture f(16, 16);
        f.project->Settings().SetUseLinearColor(linear);
        f.AddPlane({1, 0, 0, 1}, 8, 8, {0, 0, 0}, 50);
        const Picture picture = f.Render(0, {0, 1, 0, 1}, 1, 1000);
        // Red and green each contribute half, and 0 and 1 are the same on and off the curve, so
        // one value serves both channels.
        const float v = (linear ? 188.0f : 128.0f) / 255.0f;
        EXPECT_TRUE(PixelNear(picture, 8, 8, {v, v, 0, 1}, 1.5f / 255.0f));
        EXPECT_TRUE(PixelNear(picture, 1, 1, {0, 1, 0, 1}, 1.0f / 255.0f)) << "outside the layer";
    }
}

// In linear light every mode blends the colours taken off the sRGB curve and puts the result back
// on it, on 8-bit and float canvases alike.
TEST(GlarnBlend, LinearColourModesMatchTheirFormulas)
{
    const Pair pairs[] = {
        {{0.2f, 0.5f, 0.8f}, 1.0f, {0.9f, 0.3f, 0.1f}, 1.0f},
        {{0.6f, 0.6f, 0.6f}, 1.0f, {0.25f, 0.75f, 0.5f}, 0.5f},
        {{0.0f, 0.1f, 1.0f}, 0.5f, {1.0f, 0.0f, 0.4f}, 0.8f},
    };
    for (const int depth : {1000, 1002}) {
        // These modes keep inputs within 0..1 in that range, so both depths share the same
        // expected colours.
        for (const int mode : {0, 4, 9, 14}) {
            for (const Pair& pair : pairs) {
                SCOPED_TRACE(testing::Message() << "depth " << depth << " mode " << mode << " source alpha "
                                                << pair.sourceAlpha << " backdrop alpha " << pair.backdropAlpha);
                const Picture picture = RenderPair(pair, mode, depth, true);
                Colour cb{}, cs{};
                for (int i = 0; i < 3; ++i) {
                    cb[i] = SrgbToLinear(pair.backdrop[i]);
                    cs[i] = SrgbToLinear(pair.source[i]);
                }
                auto expected = Composite(mode, cb, pair.backdropAlpha, cs, pair.sourceAlpha, depth == 1000);
                // The curve applies to straight colour, so the alpha is divided out first and
                // multiplied back afterwards. For the third pair in mode 0, red is 0.8 / 0.9 =
                // 0.889, encoded about 0.949, stored as about 0.855. The source alphas here are at
                // least 0.5, so the divisor is never 0.
                for (int i = 0; i < 3; ++i)
                    expected[i] = LinearToSrgb(expected[i] / expected[3]) * expected[3];
                EXPECT_TRUE(PixelNear(picture, 8, 8, expected, 2.0f / 255.0f));
            }
        }
    }
}
