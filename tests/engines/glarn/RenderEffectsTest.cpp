// A layer's picture effects run on its picture before it is composited: the rendered pixels
// against a CPU computation of the effects' formulas (EffectPasses.h).

#include "GlarnRenderFixture.h"

#include "engines/glarn/render/EffectPasses.h"
#include "engines/glarn/render/GpuPassTimer.h"
#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"
#include "engines/ledra/effects/Curves2DInstanceData.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/zelk/PluginManager.h"

#include <QColor>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

using namespace zdtest::glarn;
using kesp::ledra::BuiltIn2DPluginQvID;
using kesp::ledra::EffectInstance;
using kesp::ledra::PropertyManager;
using kesp::ledra::PropertyValue;

namespace {

// 8-bit canvas and read-back, half-float passes in between: a byte and a half.
constexpr float kTolerance = 1.5f / 255.0f;

// Builds an effect and gives it a property for each listed pair, nothing more, so a test states
// just the settings it cares about. Every property is created as animatable, which lets the
// keyed-hue test add key frames to one afterwards. The key pointers must stay valid until this
// returns.
std::shared_ptr<EffectInstance> Effect(const qvtl::QvID& plugin, const wchar_t* name,
                                       const std::vector<std::pair<const char*, PropertyValue>>& values)
{
    auto effect = EffectInstance::Create(plugin, EffectInstance::VisualEffect, 1, name);
    for (const auto& [key, value] : values)
        effect->Properties()->CreateProperty(key, value, PropertyManager::Flag_CanAnimate);
    return effect;
}

/// One pass of the blur over a w x h plane of one channel; outside is 0.
std::vector<double> BlurOnce(const std::vector<double>& in, int w, int h, float radius, bool horizontal)
{
    // The kernel reaches ceil(radius) pixels to each side and its sigma is a third of the radius.
    // Radius 3 gives seven taps with sigma 1, weighing 1, 0.607, 0.135 and 0.011 outwards from the
    // middle. The radius must be above zero, or the exponent divides by zero.
    const int taps = static_cast<int>(std::ceil(radius));
    const double s = radius / 3.0;
    // The sum of the whole kernel, about 2.506 for radius 3, is taken once and used for every
    // pixel, including those whose taps partly fall outside the plane.
    double total = 0;
    for (int i = -taps; i <= taps; ++i)
        total += std::exp(-double(i * i) / (2 * s * s));
    std::vector<double> out(in.size(), 0.0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double sum = 0;
            for (int i = -taps; i <= taps; ++i) {
                const int qx = horizontal ? x + i : x;
                const int qy = horizontal ? y : y + i;
                // A tap outside adds nothing, yet the divisor stays the full total, so edges fade
                // rather than being renormalised. On a plane of ones with radius 3, an edge pixel
                // gets 1.753 / 2.506, about 0.70, and a corner blurred both ways gets its square,
                // about 0.49. The corner limits of 0.8 and 0.5 in the blur test rest on these two
                // values.
                if (qx >= 0 && qx < w && qy >= 0 && qy < h)
                    sum += std::exp(-double(i * i) / (2 * s * s)) * in[static_cast<std::size_t>(qy * w + qx)];
            }
            out[static_cast<std::size_t>(y * w + x)] = sum / total;
        }
    }
    return out;
}

} // namespace

// Compares every pixel of a blurred plane with BlurOnce. Direction 0 blurs both ways, 1 only
// horizontally and 2 only vertically.
TEST(GlarnEffects, AGaussianBlurSoftensAPlanesEdgesByItsDirection)
{
    constexpr int size = 20;
    for (const int direction : {0, 1, 2}) {
        SCOPED_TRACE(direction);
        RenderFixture f;
        const auto layer = f.AddPlane({1, 0, 0, 1}, size, size);
        layer->Dazezov().PushBack(Effect(BuiltIn2DPluginQvID::GaussianBlurPluginID, L"Gaussian Blur",
                                         {{"radius", PropertyValue(3.0f)}, {"direction", PropertyValue(direction)}}));
        const Picture picture = f.Render(0, {0, 0, 0, 1});
        ASSERT_TRUE(picture.delivered);

        // Premultiplied red and alpha are the same plane of ones: one computation serves both.
        std::vector<double> plane(size * size, 1.0);
        // The two tests are written as exclusions so that direction 0 passes both and gets the
        // vertical pass on top of the horizontal one. The weights are separable, so two
        // one-dimensional passes make the full two-dimensional blur.
        if (direction != 2)
            plane = BlurOnce(plane, size, size, 3.0f, true);
        if (direction != 1)
            plane = BlurOnce(plane, size, size, 3.0f, false);
        // The plane sits in the middle of a 64 x 48 picture, so its first pixel is at (22, 14).
        // These numbers must follow the fixture's default size.
        const int left = (64 - size) / 2, top = (48 - size) / 2;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const auto p = picture.At(left + x, top + y);
                const double expected = plane[static_cast<std::size_t>(y * size + x)];
                ASSERT_NEAR(p[0], expected, kTolerance) << x << "," << y;
                ASSERT_NEAR(p[1], 0.0, kTolerance) << x << "," << y;
            }
        }
        // The corner fades; the centre keeps its colour; nothing leaks out of the plane.
        EXPECT_LT(picture.At(left, top)[0], direction == 0 ? 0.5f : 0.8f);
        // The centre pixel has at least nine plane pixels on each side and the kernel reaches
        // three, so no tap falls outside and the value stays 1.
        EXPECT_NEAR(picture.At(left + size / 2, top + size / 2)[0], 1.0f, kTolerance);
        // Two pixels outside the plane is still within the kernel's reach of three. A horizontal
        // blur that spread beyond the layer would leave about 0.06 here, ten times the tolerance.
        EXPECT_NEAR(picture.At(left - 2, top + size / 2)[0], 0.0f, kTolerance);
    }
}

TEST(GlarnEffects, InvertAndBrightnessRunInOrderAndOnlyWhenEnabled)
{
    // Channel 0 inverts all three colours and 2 only green. Brightness 10 adds 0.1, and contrast
    // 50 scales the distance from 0.5 by 1.5, so 0.8 becomes 0.95. The order shows in "brightness
    // then invert": 0.8 goes to 0.9 and then 0.1, whereas inverting first would give 0.3.
    const struct {
        const char* what;
        std::vector<std::shared_ptr<EffectInstance>> effects;
        bool disableFirst;
        std::array<float, 3> expected; // over black, the plane (0.8, 0.2, 0.4) opaque
    } cases[] = {
        {"invert rgb",
         {Effect(BuiltIn2DPluginQvID::InvertPluginID, L"Invert", {{"channel", PropertyValue(0)}})},
         false,
         {0.2f, 0.8f, 0.6f}},
        {"invert green",
         {Effect(BuiltIn2DPluginQvID::InvertPluginID, L"Invert", {{"channel", PropertyValue(2)}})},
         false,
         {0.8f, 0.8f, 0.4f}},
        {"brightness then invert",
         {Effect(BuiltIn2DPluginQvID::BrightnessContrastPluginID, L"Brightness & Contrast",
                 {{"brightness", PropertyValue(10.0f)}, {"contrast", PropertyValue(0.0f)}}),
          Effect(BuiltIn2DPluginQvID::InvertPluginID, L"Invert", {{"channel", PropertyValue(0)}})},
         false,
         {0.1f, 0.7f, 0.5f}},
        {"contrast",
         {Effect(BuiltIn2DPluginQvID::BrightnessContrastPluginID, L"Brightness & Contrast",
                 {{"brightness", PropertyValue(0.0f)}, {"contrast", PropertyValue(50.0f)}})},
         false,
         {0.95f, 0.05f, 0.35f}},
        {"disabled",
         {Effect(BuiltIn2DPluginQvID::InvertPluginID, L"Invert", {{"channel", PropertyValue(0)}})},
         true,
         {0.8f, 0.2f, 0.4f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RenderFixture f;
        const auto layer = f.AddPlane({0.8f, 0.2f, 0.4f, 1}, 16, 16);
        // The layer runs its effects in the order they are pushed, so the order within a case's
        // list is part of what the case checks.
        for (const auto& effect : c.effects)
            layer->Dazezov().PushBack(effect);
        // The instance is shared with the layer, so switching it off here, after it was attached,
        // still reaches the render.
        if (c.disableFirst)
            c.effects.front()->SetEnabled(false);
        const Picture picture = f.Render(0, {0, 0, 0, 1});
        ASSERT_TRUE(picture.delivered);
        // A 16 x 16 plane in the middle of the 64 x 48 picture covers x 24 to 39 and y 16 to 31.
        // It has one flat colour, so this single pixel stands for all of it.
        const auto p = picture.At(32, 24);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(p[i], c.expected[i], kTolerance) << i;
    }
}

TEST(GlarnEffects, TheProfiledEffectsPassesReportTheirCpuAndTimerQueryTimes)
{
    // A two-pass blur (profiled) after a one-pass invert (not profiled): one frame of two passes.
    RenderFixture f;
    const auto layer = f.AddPlane({1, 0, 0, 1}, 32, 32);
    const auto invert = Effect(BuiltIn2DPluginQvID::InvertPluginID, L"Invert", {{"channel", PropertyValue(0)}});
    const auto blur = Effect(BuiltIn2DPluginQvID::GaussianBlurPluginID, L"Gaussian Blur",
                             {{"radius", PropertyValue(4.0f)}, {"direction", PropertyValue(0)}});
    layer->Dazezov().PushBack(invert);
    layer->Dazezov().PushBack(blur);
    // The test keeps its own reference to the runtime, because the profiler used below is a
    // reference into it.
    const auto runtime = kesp::zelk::PluginManager::Create();
    f.engine->SetEffectRuntime(runtime);
    kesp::zelk::EffectProfiler& profiler = runtime->GetEffectProfiler();
    ASSERT_TRUE(kesp::glarn::GpuPassTimer::Available()) << "Mesa's llvmpipe offers timer queries";

    // Nothing profiled: nothing recorded.
    ASSERT_TRUE(f.Render(0).delivered);
    EXPECT_TRUE(profiler.GetPerformanceData().empty());

    // From here on each render adds one frame to the profiler. The three renders run with both
    // clocks on, then with the GL times off, then with the GL times back on and the CPU times off.
    profiler.SetEffect(blur);
    ASSERT_TRUE(f.Render(0).delivered);
    profiler.EnableGL(false);
    ASSERT_TRUE(f.Render(1).delivered);
    profiler.EnableGL(true);
    profiler.EnableSubFrame(false);
    ASSERT_TRUE(f.Render(2).delivered);

    const auto frames = profiler.GetPerformanceData();
    ASSERT_EQ(frames.size(), 3u);
    // One row for each recorded frame, in render order. A new render above needs a new row here,
    // and the expected frame count has to change with it.
    const struct {
        bool cpu;
        bool gl;
    } switches[] = {{true, true}, {true, false}, {false, true}};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& frame = frames[i];
        // Direction 0 makes the blur two passes, one each way. The invert ahead of it also runs
        // but must not be counted, or there would be three. Each fraction is the share of the
        // effect's passes done by the end of that pass, so 1/2 and 2/2.
        ASSERT_EQ(frame.passes.size(), 2u);
        EXPECT_DOUBLE_EQ(frame.passes[0].fraction, 0.5);
        EXPECT_DOUBLE_EQ(frame.passes[1].fraction, 1.0);
        double cpu = 0.0;
        for (const auto& pass : frame.passes) {
            // Comparing the two booleans checks both directions: a clock that is on must give a
            // time above zero, and one that is off must leave zero.
            EXPECT_EQ(pass.cpuTime > 0.0, switches[i].cpu);
            EXPECT_EQ(pass.glTime > 0.0, switches[i].gl);
            EXPECT_TRUE(pass.kernels.empty()) << "no OpenCL runtime: the CL lane stays empty";
            cpu += pass.cpuTime;
        }
        // The frame's wall time covers the passes' own clocks (and the query waits).
        EXPECT_GE(frame.totalTime, cpu);
        // In the third frame the CPU times are all zero, so the comparison with their sum would
        // accept a total of zero. This line demands that the frame's own time is still measured.
        EXPECT_GT(frame.totalTime, 0.0);
    }

    // The render thread draws a copy of the project: the copy's effect, the same identifier, is
    // the profiled one; another effect of the same kind is not.
    const auto copy = EffectInstance::Copy(*blur, 2);
    EXPECT_TRUE(profiler.IsProfiled(*copy));
    EXPECT_FALSE(profiler.IsProfiled(*EffectInstance::Copy(*blur, 0)));
    // After the reset even the copy that matched a moment ago is no longer profiled, so the match
    // depends on the profiler's current choice and not on the effect alone.
    profiler.ResetEffect();
    EXPECT_FALSE(profiler.IsProfiled(*copy));
}

namespace {

// Hue is in degrees, while saturation and lightness run from 0 to 1. The effect's own settings are
// in percent and are divided by 100 before they meet these.
struct Hsl {
    double h, s, l;
};

// The HSL model, written out the textbook way (hue through the two helper values p and q).
Hsl ToHsl(double r, double g, double b)
{
    const double high = std::max({r, g, b}), low = std::min({r, g, b});
    const double l = (high + low) / 2;
    // Greys leave here with hue 0, since the divisions below would have a zero spread. This also
    // catches black and white, where one of the two saturation divisors would be zero too.
    if (high == low)
        return {0, 0, l};
    const double d = high - low;
    const double s = l > 0.5 ? d / (2 - high - low) : d / (high + low);
    double h;
    // The comparisons can be exact because high is a copy of one of the three channels. Adding 6
    // when green is below blue keeps the hue from going negative: (0.8, 0.2, 0.4) gives -0.333 + 6
    // = 5.667 sixths, which is 340 degrees, with saturation 0.6 and lightness 0.5.
    if (high == r)
        h = (g - b) / d + (g < b ? 6 : 0);
    else if (high == g)
        h = (b - r) / d + 2;
    else
        h = (r - g) / d + 4;
    return {h * 60, s, l};
}

// One channel as a function of its place t on the colour circle, in turns: it rises from p to q
// over the first sixth, holds q up to a half, falls back to p by two thirds and stays there. One
// wrap each way is enough, because the caller passes a hue within 0 to 1 shifted by at most a
// third.
double HueToChannel(double p, double q, double t)
{
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (t < 1.0 / 6)
        return p + (q - p) * 6 * t;
    if (t < 0.5)
        return q;
    if (t < 2.0 / 3)
        return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

std::array<double, 3> ToRgb(const Hsl& c)
{
    if (c.s == 0)
        return {c.l, c.l, c.l};
    // The colour (340 degrees, 0.6, 0.5) gives q = 0.8 and p = 0.2. Red looks up 1.278, wrapped to
    // 0.278, and gets q; green looks up 0.944 and gets p; blue looks up 0.611, on the falling
    // part, and gets 0.4. That is (0.8, 0.2, 0.4) again, so ToHsl and ToRgb undo each other.
    const double q = c.l < 0.5 ? c.l * (1 + c.s) : c.l + c.s - c.l * c.s;
    const double p = 2 * c.l - q;
    const double h = c.h / 360;
    return {HueToChannel(p, q, h + 1.0 / 3), HueToChannel(p, q, h), HueToChannel(p, q, h - 1.0 / 3)};
}

/// What "Hue & Saturation" makes of a straight colour.
std::array<double, 3> HueSaturationOf(std::array<double, 3> c, double hue, double saturation, double lightness,
                                      bool colorize, double colorizeHue, double colorizeSaturation)
{
    Hsl hsl = ToHsl(c[0], c[1], c[2]);
    // Colorize replaces the hue and saturation outright, so the shift and the scale play no part
    // in it. The lightness step below still applies.
    if (colorize) {
        hsl.h = colorizeHue;
        hsl.s = colorizeSaturation / 100;
    } else {
        // The hue setting is an offset in degrees, but the saturation setting is relative: -50
        // halves the colour's own saturation, 100 doubles it and -100 leaves grey.
        hsl.h += hue;
        hsl.s = std::clamp(hsl.s * (1 + saturation / 100), 0.0, 1.0);
    }
    // std::fmod keeps the sign of its first argument, so one call could leave a negative hue.
    // Adding 360 and reducing again brings any hue into 0 to 360: 340 + 120 = 460 becomes 100, and
    // -30 becomes 330.
    hsl.h = std::fmod(std::fmod(hsl.h, 360) + 360, 360);
    // Positive lightness moves the value towards white by that share of the remaining distance,
    // and negative lightness scales it towards black. From 0.5, a setting of 40 gives 0.7 and -30
    // gives 0.35.
    hsl.l = lightness >= 0 ? hsl.l + (1 - hsl.l) * lightness / 100 : hsl.l * (1 + lightness / 100);
    return ToRgb(hsl);
}

} // namespace

// The expected colours come from HueSaturationOf rather than from constants. For the first case
// the hue moves from 340 to 100 degrees, which turns (0.8, 0.2, 0.4) into (0.4, 0.8, 0.2).
TEST(GlarnEffects, HueAndSaturationShiftsHueScalesSaturationAndLightnessAndColorizes)
{
    const struct {
        const char* what;
        std::array<float, 4> plane; // straight colour and alpha, over black
        float hue, saturation, lightness;
        bool colorize;
        float colorizeHue, colorizeSaturation;
    } cases[] = {
        {"hue +120", {0.8f, 0.2f, 0.4f, 1}, 120, 0, 0, false, 0, 25},
        {"hue -90, half saturation", {0.8f, 0.2f, 0.4f, 1}, -90, -50, 0, false, 0, 25},
        {"hue wraps past 360", {0.3f, 0.9f, 0.1f, 1}, 170, 0, 0, false, 0, 25},
        {"saturation clamps at full", {0.6f, 0.4f, 0.5f, 1}, 0, 100, 0, false, 0, 25},
        {"no saturation is grey", {0.8f, 0.2f, 0.4f, 1}, 45, -100, 0, false, 0, 25},
        {"lighter", {0.8f, 0.2f, 0.4f, 1}, 0, 0, 40, false, 0, 25},
        {"darker", {0.8f, 0.2f, 0.4f, 1}, 0, 0, -30, false, 0, 25},
        {"colorize ignores hue and saturation", {0.8f, 0.2f, 0.4f, 1}, 90, 80, 0, true, 200, 60},
        {"colorize a grey, darker", {0.5f, 0.5f, 0.5f, 1}, 0, 0, -20, true, 30, 100},
        {"half transparent", {0.8f, 0.2f, 0.4f, 0.5f}, 60, 20, 10, false, 0, 25},
        {"all zero changes nothing", {0.8f, 0.2f, 0.4f, 1}, 0, 0, 0, false, 0, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RenderFixture f;
        const auto layer = f.AddPlane(c.plane, 16, 16);
        layer->Dazezov().PushBack(Effect(BuiltIn2DPluginQvID::HueSaturationPluginID, L"Hue & Saturation",
                                         {{"hue", PropertyValue(c.hue)},
                                          {"saturation", PropertyValue(c.saturation)},
                                          {"lightness", PropertyValue(c.lightness)},
                                          {"colorize", PropertyValue(c.colorize)},
                                          {"colorizeHue", PropertyValue(c.colorizeHue)},
                                          {"colorizeSaturation", PropertyValue(c.colorizeSaturation)}}));
        const Picture picture = f.Render(0, {0, 0, 0, 1});
        ASSERT_TRUE(picture.delivered);
        const auto expected = HueSaturationOf({c.plane[0], c.plane[1], c.plane[2]}, c.hue, c.saturation, c.lightness,
                                              c.colorize, c.colorizeHue, c.colorizeSaturation);
        // The effect works on the straight colour, and the layer is then composited over opaque
        // black. The pixel read here is therefore the straight result times the plane's alpha,
        // half of it in the half transparent case.
        const auto p = picture.At(32, 24);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(p[i], expected[static_cast<std::size_t>(i)] * c.plane[3], kTolerance) << i;
    }
}

TEST(GlarnEffects, HueAndSaturationFollowsItsKeyedHueAtTheLayersTime)
{
    RenderFixture f;
    const auto layer = f.AddPlane({0.8f, 0.2f, 0.4f, 1}, 16, 16);
    // Saturation and lightness are not set on this effect, and the expected colour takes both as
    // 0.
    const auto effect = Effect(BuiltIn2DPluginQvID::HueSaturationPluginID, L"Hue & Saturation",
                               {{"hue", PropertyValue(0.0f)}, {"colorize", PropertyValue(false)}});
    // 0 -> 180 degrees over the first 400 ms: 90 at frame 5 (25 fps).
    using kesp::ledra::KeyFrame;
    auto& keys = effect->Properties()->KeyFrames("hue");
    keys.Add(KeyFrame::Create(0, PropertyValue(0.0f), KeyFrame::TemporalLinear));
    keys.Add(KeyFrame::Create(400, PropertyValue(180.0f), KeyFrame::TemporalLinear));
    layer->Dazezov().PushBack(effect);
    const Picture at0 = f.Render(0, {0, 0, 0, 1});
    // Frame 5 is at 200 ms, half way between the two keys, so a linear ramp gives 90 degrees. The
    // hue goes from 340 to 430, wrapped to 70, and the colour becomes about (0.7, 0.8, 0.2). Frame
    // 0 stands on the first key and must leave the plane as it is.
    const Picture at500 = f.Render(5, {0, 0, 0, 1});
    ASSERT_TRUE(at0.delivered && at500.delivered);
    const auto expected = HueSaturationOf({0.8, 0.2, 0.4}, 90, 0, 0, false, 0, 0);
    const std::array<float, 3> plane = {0.8f, 0.2f, 0.4f};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(at0.At(32, 24)[i], plane[i], kTolerance);
        EXPECT_NEAR(at500.At(32, 24)[i], expected[i], kTolerance);
    }
}

namespace {

// The natural spline through (0, 0), (0.5, 0.7), (1, 1): the middle second derivative M solves
// (1/3) M = 0.6 - 1.4, so M = -2.4; each half is A y_c + B y_c+1 + h^2 / 6 ((A^3 - A) M_c + (B^3 - B) M_c+1).
double ThreePointCurve(double u)
{
    // A natural spline has no second derivative at its two ends, so just the middle one enters
    // either half. At u = 0.2 the place within the first half is 0.4, giving 0.28 + 0.0336 =
    // 0.3136; at 0.5 both halves give 0.7; at 0.8 the result is 0.9136.
    const double m = -2.4, h = 0.5;
    if (u <= 0.5) {
        const double b = u / h;
        return b * 0.7 + h * h / 6 * (b * b * b - b) * m;
    }
    const double b = (u - 0.5) / h, a = 1 - b;
    return a * 0.7 + b + h * h / 6 * (a * a * a - a) * m;
}

// The five switches go by curve index, the same index CurvePath takes: 0 is the master curve, 1
// red and 2 green. The three curves are bent the same way whatever the switches say, so the cases
// differ in nothing but the switches.
std::shared_ptr<EffectInstance> CurvesEffect(const std::array<bool, 5>& on)
{
    auto effect =
        EffectInstance::Create(BuiltIn2DPluginQvID::Curves2DPluginID, EffectInstance::VisualEffect, 1, L"Curves");
    for (int curve = 0; curve < 5; ++curve)
        effect->Properties()->CreateProperty(kesp::ledra::Curves2DInstanceData::ChannelPropertyNames[curve],
                                             PropertyValue(on[std::size_t(curve)]), PropertyManager::Flag_CanAnimate);
    const auto data = std::dynamic_pointer_cast<kesp::ledra::Curves2DInstanceData>(effect->EffectInstanceData());
    using Point2 = qvtl::matl::QvPoint<2, float>;
    // The curve starts with its two end points, so inserting at index 1 puts the new point between
    // them. The result is the three-point curve that ThreePointCurve computes.
    const auto master = data->CurvePath(0);
    master->Points().Insert(1, kesp::ledra::PathPoint::Create(0.5f, 0.7f, master->ID()));
    // Red turned over: (0, 1) to (1, 0); green raised, but its switch stays off in every case.
    const auto red = data->CurvePath(1);
    // The existing end points are moved rather than replaced, so the red curve keeps two points
    // and remains a straight line, x to 1 - x.
    red->Points().At(0)->Properties()->SetStaticValue("position", PropertyValue(Point2{0.0f, 1.0f}));
    red->Points().At(1)->Properties()->SetStaticValue("position", PropertyValue(Point2{1.0f, 0.0f}));
    data->CurvePath(2)->Points().Insert(1, kesp::ledra::PathPoint::Create(0.5f, 1.0f, data->CurvePath(2)->ID()));
    return effect;
}

} // namespace

TEST(GlarnEffects, CurvesRunTheSwitchedOnChannelsThenTheMasterCurve)
{
    const std::array<float, 3> plane{0.2f, 0.5f, 0.8f};
    // "Red then master" pins the order: red 0.2 is turned to 0.8 and the master curve makes that
    // 0.9136, while the other order would give 1 - 0.3136 = 0.6864. Green would show a switch
    // being ignored, since its curve takes 0.5 up to 1.
    const struct {
        const char* what;
        std::array<bool, 5> on;
        std::array<double, 3> expected;
    } cases[] = {
        {"master only",
         {true, false, false, false, false},
         {ThreePointCurve(0.2), ThreePointCurve(0.5), ThreePointCurve(0.8)}},
        {"red then master",
         {true, true, false, false, false},
         {ThreePointCurve(1.0 - 0.2), ThreePointCurve(0.5), ThreePointCurve(0.8)}},
        {"red alone", {false, true, false, false, false}, {0.8, 0.5, 0.8}},
        {"every switch off", {false, false, false, false, false}, {0.2, 0.5, 0.8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RenderFixture f;
        const auto layer = f.AddPlane({plane[0], plane[1], plane[2], 1}, 16, 16);
        layer->Dazezov().PushBack(CurvesEffect(c.on));
        const Picture picture = f.Render(0, {0, 0, 0, 1});
        ASSERT_TRUE(picture.delivered);
        const auto p = picture.At(32, 24);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(p[std::size_t(i)], c.expected[std::size_t(i)], kTolerance) << i;
    }
}

namespace {

// The defaults map every value from 0 to 1 to itself, so a group left alone has no effect.
struct LevelGroup {
    double inBlack = 0, inWhite = 1, gamma = 1, outBlack = 0, outWhite = 1;
};

// v = oB + (oW - oB) * clamp((x - iB) / (iW - iB), 0, 1)^(1 / gamma); iW <= iB is a step at iB.
double Level(const LevelGroup& g, double x)
{
    // The step is a case of its own because the division would otherwise be by zero or by a
    // negative width. With black and white both at 0.5, an input of 0.5 already counts as 1 and
    // 0.2 as 0.
    const double t = g.inWhite > g.inBlack ? std::clamp((x - g.inBlack) / (g.inWhite - g.inBlack), 0.0, 1.0)
                                           : (x >= g.inBlack ? 1.0 : 0.0);
    // Output black may lie above output white, which inverts the range: 1 to 0 gives 1 - t. For
    // input 0.1 to 0.9, gamma 2 and output 0.1 to 0.8, a value of 0.5 gives t = 0.5, its root
    // 0.707, and so 0.595. Gamma must be above zero.
    return g.outBlack + (g.outWhite - g.outBlack) * std::pow(t, 1.0 / g.gamma);
}

// Flattens the groups into 25 named properties. The rows of the key table follow the order of the
// groups (rgb, red, green, blue, alpha), and the returned names point at string literals, so they
// outlive the vector.
std::vector<std::pair<const char*, PropertyValue>> LevelProperties(const std::array<LevelGroup, 5>& groups)
{
    static const char* keys[5][5] = {
        {"rgbInputBlack", "rgbInputWhite", "rgbGamma", "rgbOutputBlack", "rgbOutputWhite"},
        {"redInputBlack", "redInputWhite", "redGamma", "redOutputBlack", "redOutputWhite"},
        {"greenInputBlack", "greenInputWhite", "greenGamma", "greenOutputBlack", "greenOutputWhite"},
        {"blueInputBlack", "blueInputWhite", "blueGamma", "blueOutputBlack", "blueOutputWhite"},
        {"alphaInputBlack", "alphaInputWhite", "alphaGamma", "alphaOutputBlack", "alphaOutputWhite"}};
    std::vector<std::pair<const char*, PropertyValue>> values;
    for (std::size_t g = 0; g < 5; ++g) {
        const LevelGroup& group = groups[g];
        // This order must match the columns of the key table. Swapping two entries in one of them
        // would hand a value to the wrong property without any error.
        const double fields[] = {group.inBlack, group.inWhite, group.gamma, group.outBlack, group.outWhite};
        for (std::size_t f = 0; f < 5; ++f)
            values.emplace_back(keys[g][f], PropertyValue(float(fields[f])));
    }
    return values;
}

} // namespace

TEST(GlarnEffects, LevelsMapTheRgbGroupThenEachChannelsOwn)
{
    const std::array<double, 3> plane{0.2, 0.5, 0.8};
    LevelGroup none;
    const struct {
        const char* what;
        std::array<LevelGroup, 5> groups;
    } cases[] = {
        {"rgb input white lowered", {LevelGroup{0, 0.6, 1, 0, 1}, none, none, none, none}},
        {"rgb gamma and output range", {LevelGroup{0.1, 0.9, 2.0, 0.1, 0.8}, none, none, none, none}},
        {"rgb, then red's own black", {LevelGroup{0, 1, 0.5, 0, 1}, LevelGroup{0.3, 1, 1, 0, 1}, none, none, none}},
        {"green and blue inverted by their output",
         {none, none, LevelGroup{0, 1, 1, 1, 0}, LevelGroup{0, 1, 1, 0.9, 0.2}, none}},
        {"input white at black is a step", {LevelGroup{0.5, 0.5, 1, 0, 1}, none, none, none, none}},
        {"input white below black is a step at black", {LevelGroup{0.3, 0.1, 1, 0, 1}, none, none, none, none}},
        {"alpha halved by its output white", {none, none, none, none, LevelGroup{0, 1, 1, 0, 0.5}}},
        {"the defaults change nothing", {none, none, none, none, none}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RenderFixture f;
        const auto layer = f.AddPlane({float(plane[0]), float(plane[1]), float(plane[2]), 1}, 16, 16);
        layer->Dazezov().PushBack(Effect(BuiltIn2DPluginQvID::LevelsPluginID, L"Levels", LevelProperties(c.groups)));
        const Picture picture = f.Render(0, {0, 0, 0, 1});
        ASSERT_TRUE(picture.delivered);
        // The plane is opaque, so the alpha group is given 1. The rgb group does not touch alpha,
        // so it is left out here.
        const double alpha = Level(c.groups[4], 1.0);
        const auto p = picture.At(32, 24);
        for (std::size_t i = 0; i < 3; ++i) {
            // The rgb group runs first and its result goes into the channel's own group, found at
            // i + 1 because index 0 is rgb. With rgb gamma 0.5, red 0.2 becomes 0.04, which lies
            // below red's own black of 0.3 and ends at 0.
            const double expected = Level(c.groups[i + 1], Level(c.groups[0], plane[i]));
            // Over black: the straight colour times its alpha.
            EXPECT_NEAR(p[i], expected * alpha, kTolerance) << i;
        }
    }
}

namespace {

// A default wheel changes nothing: its wheel strength of 0 removes the tint and its lightness of
// 0.5 removes the lift, even though strength is 1. Hue is in degrees.
struct Wheel {
    double hue = 0, wheelStrength = 0, strength = 1, lightness = 0.5;
};

// Y the Rec. 709 luma; shadows, midtones and highlights weigh (1 - Y)^2, 2Y(1 - Y) and Y^2; each
// adds (its hue's colour - that colour's mean) * wheel strength * S + (L - 0.5); clamped.
std::array<double, 3> WheelsOf(const std::array<double, 3>& c, const Wheel& shadows, const Wheel& midtones,
                               const Wheel& highlights)
{
    // The three weights add up to 1 for any luma, so the ranges blend into one another without a
    // seam. They are taken from the incoming colour, not from the running result, so the order of
    // the ranges does not matter.
    const double y = 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
    const std::pair<const Wheel*, double> ranges[] = {
        {&shadows, (1 - y) * (1 - y)}, {&midtones, 2 * y * (1 - y)}, {&highlights, y * y}};
    std::array<double, 3> out = c;
    for (const auto& [wheel, weight] : ranges) {
        const QColor hue = QColor::fromHsvF(wheel->hue / 360.0, 1.0, 1.0);
        const double colour[3] = {hue.redF(), hue.greenF(), hue.blueF()};
        // Taking away the mean makes the tint add up to zero over the channels, so it shifts
        // colour instead of raising all three. Highlights at full red on grey 0.5 weigh 0.25: red
        // becomes 0.5 + 0.25 * 2/3 = 0.667, and green and blue become 0.417.
        const double mean = (colour[0] + colour[1] + colour[2]) / 3;
        for (std::size_t i = 0; i < 3; ++i)
            out[i] += weight * ((colour[i] - mean) * wheel->wheelStrength * wheel->strength + (wheel->lightness - 0.5));
    }
    // Clamping waits until all three ranges are added, so one range may push a channel past 1 and
    // another bring it back.
    for (double& v : out)
        v = std::clamp(v, 0.0, 1.0);
    return out;
}

} // namespace

TEST(GlarnEffects, ColorWheelsTintAndLiftEachTonalRangeByItsLumaWeight)
{
    Wheel none;
    const struct {
        const char* what;
        std::array<double, 3> plane;
        Wheel shadows, midtones, highlights;
    } cases[] = {
        {"highlights pushed to red on grey", {0.5, 0.5, 0.5}, none, none, Wheel{0, 1, 1, 0.5}},
        {"shadows lifted on a dark colour", {0.1, 0.2, 0.15}, Wheel{0, 0, 1, 0.8}, none, none},
        {"midtones half way to green at half S", {0.8, 0.2, 0.4}, none, Wheel{120, 0.5, 0.5, 0.5}, none},
        {"all three at once",
         {0.3, 0.6, 0.4},
         Wheel{200, 0.7, 1, 0.4},
         Wheel{45, 0.3, 0.8, 0.6},
         Wheel{300, 0.9, 0.6, 0.55}},
        {"a bright colour clamps at white", {0.9, 0.95, 0.9}, none, none, Wheel{60, 1, 1, 1}},
        {"no strength and middle lightness change nothing",
         {0.8, 0.2, 0.4},
         Wheel{90, 0, 1, 0.5},
         Wheel{180, 1, 0, 0.5},
         none},
    };
    const char* prefixes[] = {"shadows", "midtones", "highlights"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RenderFixture f;
        const auto layer = f.AddPlane({float(c.plane[0]), float(c.plane[1]), float(c.plane[2]), 1}, 16, 16);
        std::vector<std::string> keys;
        std::vector<std::pair<const char*, PropertyValue>> values;
        // The values hold c_str() pointers into these strings, so the vector must not reallocate
        // while it is filled; moving a short string moves its characters as well. Three ranges of
        // four fields make 12, and adding a range or a field means raising this number.
        keys.reserve(12);
        const Wheel* wheels[] = {&c.shadows, &c.midtones, &c.highlights};
        for (std::size_t r = 0; r < 3; ++r) {
            const std::string prefix = prefixes[r];
            const double fields[] = {wheels[r]->hue, wheels[r]->wheelStrength, wheels[r]->strength,
                                     wheels[r]->lightness};
            const char* names[] = {"Hue", "WheelStrength", "Strength", "Lightness"};
            for (std::size_t k = 0; k < 4; ++k) {
                keys.push_back(prefix + names[k]);
                values.emplace_back(keys.back().c_str(), PropertyValue(float(fields[k])));
            }
        }
        // The names are still owned by the local keys vector, which lives until the end of this
        // round of the loop and so through the whole call.
        layer->Dazezov().PushBack(Effect(BuiltIn2DPluginQvID::ColorWheelsPluginID, L"Color Wheels", values));
        const Picture picture = f.Render(0, {0, 0, 0, 1});
        ASSERT_TRUE(picture.delivered);
        const auto expected = WheelsOf(c.plane, c.shadows, c.midtones, c.highlights);
        const auto p = picture.At(32, 24);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(p[i], expected[i], kTolerance) << i;
    }
}

// The passes keep their buffers from call to call: a result the caller still holds is never
// written by a later call, and one it has let go is written again with the new result.
TEST(GlarnEffects, AHeldResultKeepsItsPixelsThroughLaterCalls)
{
    // No frame is rendered through this fixture; the passes are called directly. It is declared
    // first so that it outlives the passes and the textures, which are destroyed before it.
    RenderFixture f;
    const auto invert = Effect(BuiltIn2DPluginQvID::InvertPluginID, L"Invert", {{"channel", PropertyValue(0)}});
    const auto brighten = Effect(BuiltIn2DPluginQvID::BrightnessContrastPluginID, L"Brightness & Contrast",
                                 {{"brightness", PropertyValue(10.0f)}, {"contrast", PropertyValue(0.0f)}});
    // One object serves all four calls below, since the keeping and reusing of buffers between
    // calls is what is being tested.
    kesp::glarn::EffectPasses passes;
    // The source starts as a plain colour, and Apply puts its result in source.texture. The source
    // itself ends with the call, so the returned pointer is what the test holds the result by.
    const auto apply = [&](const std::shared_ptr<EffectInstance>& effect) {
        kesp::glarn::LayerCompositor::Source source;
        source.colour = {0.8f, 0.2f, 0.4f, 1.0f};
        EXPECT_TRUE(passes.Apply({effect}, 0, source, 8, 4));
        return source.texture;
    };
    // The whole result is one colour, so a single texel inside the 8 x 4 texture is enough. The
    // margin of one byte absorbs rounding: 0.9, 0.3 and 0.5 fall on 229.5, 76.5 and 127.5.
    const auto near = [](const Texels& texels, const std::array<int, 3>& expected) {
        const auto p = texels.At(3, 2);
        return std::abs(p[0] - expected[0]) <= 1 && std::abs(p[1] - expected[1]) <= 1
            && std::abs(p[2] - expected[2]) <= 1;
    };
    // 0.8, 0.2, 0.4 inverted; 0.1 brighter.
    const std::array<int, 3> inverted = {51, 204, 153}, brighter = {230, 77, 128};
    const auto first = apply(invert);
    ASSERT_TRUE(first);
    const auto second = apply(brighten);
    ASSERT_TRUE(second);
    EXPECT_NE(first->Name(), second->Name());
    EXPECT_TRUE(near(ReadTexels(*first), inverted)) << "a held result was written";
    EXPECT_TRUE(near(ReadTexels(*second), brighter));
    // Not const like the others, because this result is the one given up later. The first two stay
    // held to the end, so they cannot be what the last call reuses.
    auto third = apply(invert);
    ASSERT_TRUE(third);
    EXPECT_NE(third->Name(), second->Name());
    EXPECT_TRUE(near(ReadTexels(*second), brighter)) << "a held result was written";
    EXPECT_TRUE(near(ReadTexels(*third), inverted));
    // Let go: the next call writes the same buffer again, with its own result.
    const GLuint freed = third->Name();
    third.reset();
    const auto fourth = apply(brighten);
    ASSERT_TRUE(fourth);
    // An equal name shows the buffer was taken up again instead of a new one being made. The pixel
    // check after it shows that the new result replaced the inverted colours left there.
    EXPECT_EQ(fourth->Name(), freed);
    EXPECT_TRUE(near(ReadTexels(*fourth), brighter));
}
