// Over-life values in the simulated particles: colour and alpha as the colour settings apply them,
// the spin and acceleration curves, and curves with manual Bezier handles.

#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/pyxa/sim/ParticleSimulation.h"

#include "engines/ledra/core/KespColor.h"
#include "engines/ledra/properties/KeyFrame.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>

namespace {

using namespace kesp::pyxa;
using kesp::ledra::KespColor;
using kesp::ledra::KeyFrame;
using Rgb = std::array<float, 3>;

/// One system of a point emitter releasing 100 particles a second that live one second, without
/// speed, coloured `own` at alpha 0.8; its colour over life runs from blue at birth to red at death
/// and its alpha over life from 1 to 0.
std::shared_ptr<Particle3DEffect> Effect(const Rgb& own)
{
    auto effect = Particle3DEffect::Create();
    auto emitter = RootEmitterSystem::Create(L"Emitter");
    emitter->SetShape(EmitterShapePoint);
    emitter->SetDirectionStrategy(DirectionStrategy::Create(DirectionExplode));
    auto system = ParticleSystem::Create(L"System");
    auto& p = *system->Properties();
    p.SetStaticValue("particlesPerSecond", 100.0f);
    p.SetStaticValue("life", 1.0f);
    p.SetStaticValue("speed", 0.0f);
    p.SetStaticValue("color", KespColor(own[0], own[1], own[2], 1.0f, false));
    p.SetStaticValue("alpha", 0.8f);
    p.KeyFrames("colorOverlife").Add(KeyFrame::Create(0, KespColor(0, 0, 1, 1, false), 1));
    p.KeyFrames("colorOverlife").Add(KeyFrame::Create(1000, KespColor(1, 0, 0, 1, false), 1));
    p.KeyFrames("alphaOverlife").Add(KeyFrame::Create(0, 1.0f, 1));
    p.KeyFrames("alphaOverlife").Add(KeyFrame::Create(1000, 0.0f, 1));
    emitter->ParticleSystems().PushBack(system);
    effect->RootEmitterSystems().PushBack(emitter);
    return effect;
}

std::shared_ptr<ParticleSystem> System(const Particle3DEffect& effect)
{
    return effect.RootEmitterSystems().Front()->ParticleSystems().Front();
}

Rgb Lerp(const Rgb& a, const Rgb& b, float k)
{
    return {a[0] + (b[0] - a[0]) * k, a[1] + (b[1] - a[1]) * k, a[2] + (b[2] - a[2]) * k};
}

const Rgb kOwn = {0.2f, 0.4f, 0.6f};
const Rgb kBlue = {0, 0, 1};
const Rgb kRed = {1, 0, 0};

struct GradientCase {
    const char* name;
    ColorSettings::Type type;
    ColorSettings::Mix mix;
    unsigned loops;
    /// The colour expected at a life fraction.
    Rgb (*expected)(float fraction);
};

const GradientCase kGradientCases[] = {
    {"off keeps the particle's colour", ColorSettings::Off, ColorSettings::MixOff, 1, [](float) { return kOwn; }},
    {"gradient follows the keyframes", ColorSettings::Gradient, ColorSettings::MixOff, 1,
     [](float f) { return Lerp(kBlue, kRed, f); }},
    {"no loops runs once", ColorSettings::Gradient, ColorSettings::MixOff, 0,
     [](float f) { return Lerp(kBlue, kRed, f); }},
    {"two loops run the gradient twice", ColorSettings::Gradient, ColorSettings::MixOff, 2,
     [](float f) { return Lerp(kBlue, kRed, 2 * f - std::floor(2 * f)); }},
    {"mix with the first keyframe starts from the particle's colour", ColorSettings::Gradient,
     ColorSettings::MixFirstKeyFrame, 1, [](float f) { return Lerp(kOwn, kRed, f); }},
    {"mix with the last keyframe ends on the particle's colour", ColorSettings::Gradient,
     ColorSettings::MixLastKeyFrame, 1, [](float f) { return Lerp(kBlue, kOwn, f); }},
};

TEST(OverlifeColour, EachTypeMixAndLoopCountGivesItsColourOverLife)
{
    for (const auto& c : kGradientCases) {
        SCOPED_TRACE(c.name);
        auto effect = Effect(kOwn);
        auto& settings = System(*effect)->Color();
        settings.SetColorType(c.type);
        settings.SetColorMix(c.mix);
        settings.SetColorLoops(c.loops);
        ParticleSimulation simulation;
        const auto frame = simulation.FrameAt(*effect, 2000);
        ASSERT_GT(frame.sprites.size(), 90u);
        for (const auto& s : frame.sprites) {
            const Rgb want = c.expected(s.lifeFraction);
            for (int i = 0; i < 3; ++i)
                ASSERT_NEAR(s.colour[i], want[i], 0.02) << "channel " << i << " at " << s.lifeFraction;
            // The alpha is its own channel, off here.
            ASSERT_FLOAT_EQ(s.colour[3], 0.8f);
        }
    }
}

TEST(OverlifeColour, AlphaFollowsItsOwnSettings)
{
    auto effect = Effect(kOwn);
    auto& settings = System(*effect)->Color();
    settings.SetAlphaType(ColorSettings::Gradient);
    ParticleSimulation simulation;
    auto frame = simulation.FrameAt(*effect, 2000);
    ASSERT_FALSE(frame.sprites.empty());
    for (const auto& s : frame.sprites) {
        EXPECT_NEAR(s.colour[3], 1.0f - s.lifeFraction, 0.02);
        EXPECT_FLOAT_EQ(s.colour[0], kOwn[0]); // the colour stays off
    }
    // Mixed with the last keyframe: from 1 down to the particle's own 0.8.
    settings.SetAlphaMix(ColorSettings::MixLastKeyFrame);
    frame = simulation.FrameAt(*effect, 2000);
    for (const auto& s : frame.sprites)
        EXPECT_NEAR(s.colour[3], 1.0f - 0.2f * s.lifeFraction, 0.02);
}

TEST(OverlifeColour, RandomPicksOneValueAParticleKeepsForLife)
{
    for (const bool keysOnly : {true, false}) {
        SCOPED_TRACE(keysOnly ? "keyframes only" : "anywhere on the gradient");
        auto effect = Effect(kOwn);
        System(*effect)->Color().SetColorType(ColorSettings::Random);
        System(*effect)->Color().SetColorUseKey(keysOnly);
        ParticleSimulation simulation;
        std::map<std::uint32_t, Rgb> first;
        for (const auto& s : simulation.FrameAt(*effect, 2000).sprites)
            first[s.key] = {s.colour[0], s.colour[1], s.colour[2]};
        ASSERT_GT(first.size(), 90u);
        int reds = 0, blues = 0, between = 0;
        for (const auto& [key, c] : first) {
            // Every pick lies on the gradient from blue to red.
            EXPECT_NEAR(c[0] + c[2], 1.0f, 0.02);
            EXPECT_NEAR(c[1], 0.0f, 0.02);
            reds += c[0] > 0.99f;
            blues += c[2] > 0.99f;
            between += c[0] > 0.05f && c[0] < 0.95f;
        }
        if (keysOnly) {
            EXPECT_GT(reds, 20);
            EXPECT_GT(blues, 20);
            EXPECT_EQ(reds + blues, int(first.size()));
        } else {
            EXPECT_GT(between, int(first.size()) / 2);
        }
        // A quarter of a second later the particles still alive have the same colour.
        int same = 0;
        for (const auto& s : simulation.FrameAt(*effect, 2250).sprites) {
            const auto it = first.find(s.key);
            if (it == first.end())
                continue;
            ++same;
            for (int i = 0; i < 3; ++i)
                EXPECT_FLOAT_EQ(s.colour[i], it->second[i]);
        }
        EXPECT_GT(same, 50);
    }
}

TEST(OverlifeCurves, SpinAndAccelerationOverLifeAddToTheParticlesMotion)
{
    auto effect = Effect(kOwn);
    auto& p = *System(*effect)->Properties();
    p.SetStaticValue("spinOverlife", 90.0f);
    p.SetStaticValue("accelerationOverlifeX", 50.0f);
    ParticleSimulation simulation;
    const auto frame = simulation.FrameAt(*effect, 2000);
    ASSERT_GT(frame.sprites.size(), 90u);
    for (const auto& s : frame.sprites) {
        const float age = s.lifeFraction; // a life of one second
        EXPECT_NEAR(s.angle, 90.0f * age, 0.5f);
        // Semi-implicit Euler in 10 ms steps: x = 25 t^2 within a quarter pixel.
        EXPECT_NEAR(s.position[0], 25.0f * age * age, 0.3f);
        EXPECT_NEAR(s.position[1], 0.0f, 1e-4f);
    }
}

// Each particle's rotation about x, y and z: the rotation it is born with, turned on by its
// rotation per second and the rotation per second over life, plus the rotation over life; its
// centre of mass: the one it is born with plus the centre of mass over life. Variations spread the
// birth values within their bounds, each particle keeping its own.
TEST(OverlifeCurves, RotationAndCentreOfMassOverLife)
{
    auto effect = Effect(kOwn);
    auto& p = *System(*effect)->Properties();
    p.SetStaticValue("orientationX", 10.0f);
    p.SetStaticValue("orientationY", -20.0f);
    p.SetStaticValue("orientationZ", 30.0f);
    p.SetStaticValue("orientationSpeedX", 40.0f);
    p.SetStaticValue("orientationSpeedZ", -15.0f);
    p.SetStaticValue("orientationSpeedOverlifeY", 6.0f);
    p.SetStaticValue("centerOfMass", kesp::ledra::PropertyValue(qvtl::matl::QvPoint<3, float>{5.0f, -3.0f, 2.0f}));
    // The rotation over life of z rises from 0 at birth to 8 degrees at death, the centre of mass
    // over life of x from 0 to -4 pixels.
    p.KeyFrames("orientationOverlifeZ").Add(KeyFrame::Create(0, 0.0f, 1));
    p.KeyFrames("orientationOverlifeZ").Add(KeyFrame::Create(1000, 8.0f, 1));
    p.KeyFrames("centerOfMassOverlifeX").Add(KeyFrame::Create(0, 0.0f, 1));
    p.KeyFrames("centerOfMassOverlifeX").Add(KeyFrame::Create(1000, -4.0f, 1));
    p.SetStaticValue("centerOfMassOverlifeY", 1.5f);
    ParticleSimulation simulation;
    const auto frame = simulation.FrameAt(*effect, 2000);
    ASSERT_GT(frame.sprites.size(), 90u);
    for (const auto& s : frame.sprites) {
        const float age = s.lifeFraction; // a life of one second
        EXPECT_NEAR(s.orientation[0], 10.0f + 40.0f * age, 0.05f);
        EXPECT_NEAR(s.orientation[1], -20.0f + 6.0f * age, 0.05f);
        EXPECT_NEAR(s.orientation[2], 30.0f - 15.0f * age + 8.0f * age, 0.05f);
        EXPECT_NEAR(s.centreOfMass[0], 5.0f - 4.0f * age, 1e-3f);
        EXPECT_NEAR(s.centreOfMass[1], -3.0f + 1.5f, 1e-4f);
        EXPECT_NEAR(s.centreOfMass[2], 2.0f, 1e-4f);
    }

    // With variations each particle is born within them, the same on every run, and the other
    // values drawn at birth stay as they were without them.
    auto plain = Effect(kOwn);
    System(*plain)->Properties()->SetStaticValue("colorVariation", 30.0f);
    auto varied = Effect(kOwn);
    auto& v = *System(*varied)->Properties();
    v.SetStaticValue("colorVariation", 30.0f);
    v.SetStaticValue("orientationVariationX", 25.0f);
    v.SetStaticValue("orientationSpeedVariationY", 12.0f);
    v.SetStaticValue("centerOfMassVariation",
                     kesp::ledra::PropertyValue(qvtl::matl::QvPoint<3, float>{3.0f, 0.0f, 1.0f}));
    ParticleSimulation plainRun, first, second;
    const auto before = plainRun.FrameAt(*plain, 2000);
    const auto a = first.FrameAt(*varied, 2000);
    const auto b = second.FrameAt(*varied, 2000);
    ASSERT_EQ(a.sprites.size(), b.sprites.size());
    ASSERT_EQ(a.sprites.size(), before.sprites.size());
    float spread = 0;
    for (std::size_t i = 0; i < a.sprites.size(); ++i) {
        const auto& s = a.sprites[i];
        EXPECT_LE(std::abs(s.orientation[0]), 25.0f + 1e-3f);
        EXPECT_LE(std::abs(s.orientation[1] - 0.0f), 12.0f * s.lifeFraction + 1e-3f);
        EXPECT_LE(std::abs(s.centreOfMass[0]), 3.0f + 1e-4f);
        EXPECT_EQ(s.centreOfMass[1], 0.0f);
        EXPECT_LE(std::abs(s.centreOfMass[2]), 1.0f + 1e-4f);
        spread = std::max(spread, std::abs(s.orientation[0]));
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(s.orientation[k], b.sprites[i].orientation[k]);
            EXPECT_EQ(s.centreOfMass[k], b.sprites[i].centreOfMass[k]);
            EXPECT_EQ(s.colour[k], before.sprites[i].colour[k]);
            EXPECT_EQ(s.position[k], before.sprites[i].position[k]);
        }
    }
    EXPECT_GT(spread, 10.0f);
}

TEST(OverlifeCurves, ManualBezierHandlesShapeTheScaleCurve)
{
    // Scale from 1 to 2 with a flat start and end: slow at both ends, half way at mid-life.
    auto effect = Effect(kOwn);
    auto& list = System(*effect)->Properties()->KeyFrames("scaleOverlife");
    auto a = KeyFrame::Create(0, 1.0f, KeyFrame::TemporalManualBezier);
    a->SetTemporalOutgoingControlPoint({400.0f, 0.0f});
    auto b = KeyFrame::Create(1000, 2.0f, KeyFrame::TemporalManualBezier);
    b->SetTemporalIncomingControlPoint({-400.0f, 0.0f});
    list.Add(a);
    list.Add(b);
    ParticleSimulation simulation;
    const auto frame = simulation.FrameAt(*effect, 2000);
    bool early = false, middle = false;
    for (const auto& s : frame.sprites) {
        const float linear = 100.0f * (1.0f + s.lifeFraction);
        if (s.lifeFraction > 0.08f && s.lifeFraction < 0.15f) {
            EXPECT_LT(s.scale, linear - 3.0f); // below the straight line early in life
            early = true;
        }
        if (std::abs(s.lifeFraction - 0.5f) < 0.006f) {
            EXPECT_NEAR(s.scale, 150.0f, 1.0f);
            middle = true;
        }
        EXPECT_GE(s.scale, 99.9f);
        EXPECT_LE(s.scale, 200.1f);
    }
    EXPECT_TRUE(early && middle);
}

TEST(OverlifeCurves, AMobileEmittersOwnSpeedOverLifeMovesIt)
{
    // A mobile emitter flying out at 300 pixels a second for one second releases a second's worth
    // of its trail where it dies: 300 pixels out, or at the start when its speed over life is 0.
    for (const float speedOverlife : {1.0f, 0.0f}) {
        SCOPED_TRACE(speedOverlife);
        auto effect = Effect(kOwn);
        System(*effect)->Properties()->SetStaticValue("particlesPerSecond", 0.0f);
        auto mobile = FreeEmitterSystem::Create(L"Mobile");
        auto& m = *mobile->Properties();
        m.SetStaticValue("particlesPerSecond", 2.0f);
        m.SetStaticValue("life", 1.0f);
        m.SetStaticValue("speed", 300.0f);
        m.SetStaticValue("speedOverlife", speedOverlife);
        m.SetStaticValue("freeEmitterActivationEvent", int(ActivateOnDeath));
        auto trail = ParticleSystem::Create(L"Trail");
        trail->Properties()->SetStaticValue("particlesPerSecond", 10.0f);
        trail->Properties()->SetStaticValue("life", 10.0f);
        trail->Properties()->SetStaticValue("speed", 0.0f);
        mobile->ParticleSystems().PushBack(trail);
        effect->RootEmitterSystems().Front()->FreeEmitterSystems().PushBack(mobile);
        ParticleSimulation simulation;
        const auto frame = simulation.FrameAt(*effect, 1600); // the first has died at 1.5 s
        ASSERT_EQ(frame.sprites.size(), 10u);
        for (const auto& s : frame.sprites) {
            const float d = std::sqrt(s.position[0] * s.position[0] + s.position[1] * s.position[1]
                                      + s.position[2] * s.position[2]);
            EXPECT_NEAR(d, 300.0f * speedOverlife, 3.0f);
        }
    }
}

} // namespace
