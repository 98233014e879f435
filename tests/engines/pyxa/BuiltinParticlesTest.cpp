// The built-in 3D effects of settings simulated as particle effects: each kind moves particles
// of its colour and blend, and its own amount setting changes how many.
#include "engines/pyxa/sim/BuiltinParticles.h"
#include "engines/pyxa/Pyxa.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/sim/ParticleSimulation.h"

#include "engines/ledra/layers/Effect3DLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

namespace {

using namespace kesp::pyxa;

// One row per kind: what to create, what its first stream should look like and which setting to
// change for the count.
struct KindCase {
    const char* name;
    const qvtl::QvID* type;
    const char* colourKey; // the colour its first stream takes
    int blend; // of its first stream
    const char* amountKey; // a setting that raises the count when raised
    // The value written to the amount setting, not a step added to it.
    float amount;
    /// The way its particles go on the whole: +1 up, -1 down, 0 no rule.
    int vertical;
};

// Builds a 640 by 480 layer of the given type and hands back its effect alone; callers do not keep
// the layer.
std::shared_ptr<kesp::ledra::Abstract3DEffect> EffectOf(const qvtl::QvID& type)
{
    return Pyxa::CreateEffect3DLayer(type, nullptr, 640, 480)->Effect();
}

// Makes the particle effect and the simulation anew for each call, so a setting changed since the
// last call takes effect and no earlier frame plays in. The result of BuiltinParticleEffect is
// used without a test, so call this only for kinds that make one.
std::size_t CountAt(const kesp::ledra::Abstract3DEffect& effect, double timeMs)
{
    auto particles = BuiltinParticleEffect(effect);
    ParticleSimulation simulation;
    return simulation.FrameAt(*particles, timeMs).sprites.size();
}

TEST(BuiltinParticlesTest, EachKindMovesParticlesOfItsColourAndItsAmountRaisesTheCount)
{
    const KindCase cases[] = {
        {"smoke", &EffectGUID::Smoke3DEffect, "color", 0, "density", 100, 1},
        {"bonfire", &EffectGUID::Bonfire3DEffect, "fireColor", 2, "fireFerocity", 0, 1},
        {"sparks", &EffectGUID::Sparks3DEffect, "color", 2, "amount", 200, 0},
        {"fluffy cloud", &EffectGUID::FluffyCloud3DEffect, "color", 0, "density", 100, 0},
        {"storm cloud", &EffectGUID::StormCloud3DEffect, "color", 0, "density", 100, 0},
        {"rain", &EffectGUID::Rain3DEffect, "color", 0, "amount", 200, -1},
        {"missile smoke", &EffectGUID::MissileSmoke3DEffect, "color", 0, "density", 100, 0},
        {"flame explosion", &EffectGUID::FlameExplosion3DEffect, "color", 2, "ferocity", 100, 0},
        {"shockwave", &EffectGUID::SciFiShockwave3DEffect, "bandColor", 2, "trailAmount", 100, 0},
        {"falling debris", &EffectGUID::FallingDebris3DEffect, "color", 0, "debrisAmount", 200, -1},
    };
    for (const auto& c : cases) {
        auto effect = EffectOf(*c.type);
        auto particles = BuiltinParticleEffect(*effect);
        // A failed ASSERT leaves the whole test, so the kinds further down the table are not run
        // then.
        ASSERT_TRUE(particles) << c.name;
        ParticleSimulation simulation;
        // Both frames come from one simulation, 100 ms apart, so that a particle can be found
        // again by its key.
        const auto early = simulation.FrameAt(*particles, 1000);
        const auto later = simulation.FrameAt(*particles, 1100);
        ASSERT_FALSE(early.sprites.empty()) << c.name;
        EXPECT_EQ(early.streams.front().blend, c.blend) << c.name;
        // The first stream's particles are of the kind's colour (no variation is asked).
        const auto colour = boost::get<kesp::ledra::KespColor>(effect->Properties()->StaticValue(c.colourKey));
        for (const auto& s : early.sprites) {
            // One sprite of the first stream is enough, and the loop ends after it. Other streams
            // may have colours of their own.
            if (s.stream != 0)
                continue;
            EXPECT_NEAR(s.colour[0], colour.R(false), 1e-5) << c.name;
            EXPECT_NEAR(s.colour[2], colour.B(false), 1e-5) << c.name;
            break;
        }
        // The same particles a tenth of a second on have moved, the way the kind goes.
        std::map<std::uint32_t, const ParticleSprite*> before;
        for (const auto& s : early.sprites)
            before[s.key] = &s;
        int moved = 0, same = 0;
        double rise = 0;
        for (const auto& s : later.sprites) {
            const auto found = before.find(s.key);
            // Born after the first frame, so there is no earlier position to compare with.
            if (found == before.end())
                continue;
            ++same;
            const float* p = found->second->position;
            // Adds one if any coordinate differs at all.
            moved += p[0] != s.position[0] || p[1] != s.position[1] || p[2] != s.position[2];
            // Adds up the change in height over all survivors, so single particles may go against
            // the trend.
            rise += s.position[1] - p[1];
        }
        // Without a survivor the next check would compare 0 with 0 and pass.
        EXPECT_GT(same, 0) << c.name;
        EXPECT_EQ(moved, same) << c.name;
        if (c.vertical != 0) {
            // The sign turns falling into a positive number: a summed rise of -300 times -1 for
            // rain gives 300.
            EXPECT_GT(rise * c.vertical, 0.0) << c.name;
        }
        // Its amount changes the count: raised for all but the bonfire, whose fire goes out at 0.
        const std::size_t count = CountAt(*effect, 1000);
        if (*c.type == EffectGUID::Bonfire3DEffect)
            effect->Properties()->SetStaticValue(c.amountKey, 0);
        else
            effect->Properties()->SetStaticValue(c.amountKey, c.amount);
        const std::size_t changed = CountAt(*effect, 1000);
        if (*c.type == EffectGUID::Bonfire3DEffect) {
            EXPECT_LT(changed, count) << c.name;
        } else {
            EXPECT_GT(changed, count) << c.name;
        }
    }
}

TEST(BuiltinParticlesTest, SwitchedOffKindsAndKindsDrawnOtherwiseMakeNoParticles)
{
    for (const qvtl::QvID* type : {&EffectGUID::Smoke3DEffect, &EffectGUID::MissileSmoke3DEffect}) {
        auto effect = EffectOf(*type);
        effect->Properties()->SetStaticValue("active", false);
        // CountAt reaches into the particle effect, so a kind switched off must still give one,
        // just without sprites. The kinds below give none at all.
        EXPECT_EQ(CountAt(*effect, 2000), 0u);
    }
    for (const qvtl::QvID* type : {&EffectGUID::MuzzleFlash3DEffect, &EffectGUID::Particle3DEffect})
        EXPECT_FALSE(BuiltinParticleEffect(*EffectOf(*type)));
}

} // namespace

namespace {

std::set<std::uint32_t> Keys(const ParticleFrame& frame)
{
    std::set<std::uint32_t> keys;
    for (const auto& s : frame.sprites)
        keys.insert(std::uint32_t(s.stream) << 24 ^ s.key);
    return keys;
}

/// How many particles of `later` were not there at `earlier`.
std::size_t BornBetween(const ParticleFrame& earlier, const ParticleFrame& later)
{
    // Particles that died in between do not lower the result, and one both born and gone between
    // the two frames is not seen.
    const auto before = Keys(earlier);
    std::size_t born = 0;
    for (const auto key : Keys(later))
        born += !before.count(key);
    return born;
}

} // namespace

TEST(BuiltinParticlesTest, KindsWithADurationReleaseParticlesOnlyUntilItsEnd)
{
    const std::pair<const qvtl::QvID*, const char*> cases[] = {
        {&EffectGUID::Sparks3DEffect, "duration"},
        {&EffectGUID::FlameExplosion3DEffect, "duration"},
        {&EffectGUID::SciFiShockwave3DEffect, "duration"},
        {&EffectGUID::FallingDebris3DEffect, "fallDuration"},
    };
    for (const auto& [type, key] : cases) {
        auto effect = EffectOf(*type);
        // Half a second, so the end lies at 500 ms: the frames at 300 and 480 come before it,
        // those at 520 and 900 after it.
        effect->Properties()->SetStaticValue(key, 0.5f);
        auto particles = BuiltinParticleEffect(*effect);
        ASSERT_TRUE(particles) << key;
        ParticleSimulation simulation;
        const auto a = simulation.FrameAt(*particles, 300);
        const auto b = simulation.FrameAt(*particles, 480);
        const auto c = simulation.FrameAt(*particles, 520);
        const auto d = simulation.FrameAt(*particles, 900);
        EXPECT_GT(BornBetween(a, b), 0u) << key << " releases before its end";
        // The first frame is taken at 520 rather than 480, so that births in the last 20 ms before
        // the end are not counted against the kind.
        EXPECT_EQ(BornBetween(c, d), 0u) << key << " releases nothing after its end";
        // Also keeps the check above from passing on an empty frame.
        EXPECT_FALSE(d.sprites.empty()) << key << " what it released lives on";
        // A duration of nothing releases nothing.
        effect->Properties()->SetStaticValue(key, 0.0f);
        // A new simulation and a newly made effect, so nothing released under the half second is
        // left over.
        ParticleSimulation none;
        EXPECT_TRUE(none.FrameAt(*BuiltinParticleEffect(*effect), 900).sprites.empty()) << key;
    }
}

TEST(BuiltinParticlesTest, AnimatedSettingsActAtTheFramesTimeTheSameByEveryPath)
{
    // Rain whose amount rises from 5 to 200 between 1 s and 2 s, and whose colour turns.
    auto effect = EffectOf(EffectGUID::Rain3DEffect);
    auto& p = *effect->Properties();
    p.KeyFrames("amount").Set(1000, 5.0f);
    p.KeyFrames("amount").Set(2000, 200.0f);
    const kesp::ledra::KespColor red(1, 0, 0, 1, false), blue(0, 0, 1, 1, false);
    p.KeyFrames("color").Set(1000, red);
    p.KeyFrames("color").Set(2000, blue);
    auto particles = BuiltinParticleEffect(*effect);
    ASSERT_TRUE(particles);
    ParticleSimulation played;
    ParticleFrame before, frame;
    std::size_t earlyBirths = 0, lateBirths = 0;
    // Plays in steps of 40 ms, 66 frames in all, the last at exactly 2600.
    for (double t = 0; t <= 2600; t += 40) {
        frame = played.FrameAt(*particles, t);
        // Twelve steps, 440 to 880, all before the first key frame, where the amount is still 5.
        // The later window has thirteen, 2120 to 2600, all after the second key frame.
        if (t > 400 && t <= 900)
            earlyBirths += BornBetween(before, frame);
        if (t > 2100 && t <= 2600)
            lateBirths += BornBetween(before, frame);
        before = frame;
    }
    // 5 × 20 against 200 × 20 a second: forty times as many.
    EXPECT_GT(lateBirths, earlyBirths * 20);
    // Drops born after 2 s are blue, drops born before 1 s red.
    const auto early = played.FrameAt(*particles, 2600);
    // Goes to 2600 in a single call and must show the same drops at the same heights as the
    // simulation that played there step by step.
    ParticleSimulation jumped;
    const auto same = jumped.FrameAt(*particles, 2600);
    ASSERT_EQ(same.sprites.size(), early.sprites.size());
    for (std::size_t i = 0; i < same.sprites.size(); ++i) {
        EXPECT_EQ(same.sprites[i].key, early.sprites[i].key);
        EXPECT_FLOAT_EQ(same.sprites[i].position[1], early.sprites[i].position[1]);
    }
    // 800 ms lies before the first colour key, so each drop must have that key's red.
    ParticleSimulation atStart;
    for (const auto& s : atStart.FrameAt(*particles, 800).sprites) {
        EXPECT_NEAR(s.colour[0], 1.0, 1e-4);
        EXPECT_NEAR(s.colour[2], 0.0, 1e-4);
    }
    const auto last = Keys(frame);
    // Asks the same simulation for a time before the one it last gave, so this also relies on
    // going back.
    const auto beforeLast = Keys(jumped.FrameAt(*particles, 2100));
    int blue_ = 0;
    for (const auto& s : frame.sprites) {
        // Already there at 2100, so it may have been born while the colour was still turning. What
        // is left was born after the last key and must be blue.
        if (beforeLast.count(std::uint32_t(s.stream) << 24 ^ s.key))
            continue;
        ++blue_;
        EXPECT_NEAR(s.colour[2], 1.0, 1e-4);
        EXPECT_NEAR(s.colour[0], 0.0, 1e-4);
    }
    // Makes sure that the loop did compare some drops.
    EXPECT_GT(blue_, 0);
    // The made effect does not depend on when it is made.
    EXPECT_EQ(BuiltinParticleEffect(*effect)->RootEmitterSystems().size(), particles->RootEmitterSystems().size());
}

TEST(BuiltinParticlesTest, FallingDebrisLandsOnItsFloorLayerAndStaysThere)
{
    auto effect = EffectOf(EffectGUID::FallingDebris3DEffect);
    // The setting and the lookup below use this same id; the lookup finds no plane for another
    // one.
    const qvtl::QvID floorLayer;
    effect->Properties()->SetStaticValue("floorPlaneID", floorLayer);
    effect->Properties()->SetStaticValue("infiniteFloorPlane", true);
    effect->Properties()->SetStaticValue("dustActive", false);
    auto particles = BuiltinParticleEffect(*effect);
    ASSERT_TRUE(particles);
    // The floor lies flat at y = -200, its front face up.
    const LayerPlaneLookup floor = [&](const qvtl::QvID& id, double, LayerPlane& plane) {
        if (id != floorLayer)
            return false;
        // The first triple places the plane at height -200. The cross product of the other two, in
        // this order, is (0, 10000, 0), which points up; swapped, it would point down.
        plane = LayerPlane{{0, -200, 0}, {0, 0, 100}, {100, 0, 0}};
        return true;
    };
    ParticleSimulation landed;
    const auto frame = landed.FrameAt(*particles, 2800, floor, QStringLiteral("floor"));
    ASSERT_FALSE(frame.sprites.empty());
    int resting = 0;
    for (const auto& s : frame.sprites) {
        // The hundredth allows for rounding. No sprite may be below the floor, whether it has
        // landed or is still falling.
        EXPECT_GE(s.position[1], -200.01f);
        // Less than one unit above the floor counts as landed.
        resting += s.position[1] < -199.0f;
    }
    EXPECT_GT(resting, 10);
    // Those resting a tenth of a second later have not moved along the floor.
    const auto later = landed.FrameAt(*particles, 2900, floor, QStringLiteral("floor"));
    // Points into frame.sprites, so frame has to outlive the comparison.
    std::map<std::uint32_t, const ParticleSprite*> at;
    for (const auto& s : frame.sprites)
        at[s.key] = &s;
    int still = 0;
    for (const auto& s : later.sprites) {
        const auto found = at.find(s.key);
        // Pieces that were new or still in the air at 2800 are passed over, since they may well
        // move.
        if (found == at.end() || found->second->position[1] > -199.0f)
            continue;
        EXPECT_NEAR(s.position[0], found->second->position[0], 0.5f);
        EXPECT_NEAR(s.position[1], -200.0f, 1.0f);
        ++still;
    }
    EXPECT_GT(still, 0);
    // Without its floor layer in the shot the debris falls on through.
    ParticleSimulation through;
    int below = 0;
    // Ten units under the floor's height, well clear of the tolerance used above.
    for (const auto& s : through.FrameAt(*particles, 2800).sprites)
        below += s.position[1] < -210.0f;
    EXPECT_GT(below, 10);
}

TEST(BuiltinParticlesTest, TheMuzzleFlashShowsItsFlaresForHalfOfEachShot)
{
    // MuzzleFlashFrame is called with the concrete type, while EffectOf returns the base, hence
    // the cast and the check that it worked.
    auto effect = std::dynamic_pointer_cast<MuzzleFlash3DEffect>(EffectOf(EffectGUID::MuzzleFlash3DEffect));
    ASSERT_TRUE(effect);
    auto& p = *effect->Properties();
    // 20 shots a second: each shows for 25 ms of its 50.
    p.SetStaticValue("rateOfFire", 100u);
    // Without jitter the core's primary flares have exact places that can be worked out below.
    for (const char* key : {"coreJitter", "sideJitter"})
        p.SetStaticValue(key, 0.0f);
    p.SetStaticValue("coreBarrelGap", 10.0f);
    p.SetStaticValue("coreLength", 100.0f);
    p.SetStaticValue("coreHeight", 20.0f);
    p.SetStaticValue("coreHeightTaper", 50.0f);
    p.SetStaticValue("coreLengthTaper", 50.0f);
    p.SetStaticValue("corePrimaryNumber", 4u);
    p.SetStaticValue("coreSecondaryNumber", 2u);
    p.SetStaticValue("sideNumberOfFlares", 3u);
    p.SetStaticValue("sideBarrelAngle", 90.0f);
    p.SetStaticValue("sideBarrelGap", 5.0f);
    p.SetStaticValue("sideLength", 40.0f);
    p.SetStaticValue("sidePrimaryNumber", 2u);
    p.SetStaticValue("sideSecondaryNumber", 1u);
    p.SetStaticValue("colorize", true);
    const auto colour = boost::get<kesp::ledra::KespColor>(p.StaticValue("color"));

    // Shots start every 50 ms, so 60 is 10 ms into the second one, within the 25 it is shown.
    const auto shown = MuzzleFlashFrame(*effect, 60); // shot 1, a fifth in
    ASSERT_EQ(shown.streams.size(), 2u);
    EXPECT_EQ(shown.streams[0].blend, 2);
    EXPECT_EQ(shown.streams[0].textureSet, 1);
    std::vector<const ParticleSprite*> core, side;
    for (const auto& s : shown.sprites)
        (s.stream == 0 ? core : side).push_back(&s);
    // Four primary and two secondary.
    ASSERT_EQ(core.size(), 6u);
    // Three flares of two primary and one secondary each.
    ASSERT_EQ(side.size(), 9u);
    for (int i = 0; i < 4; ++i) {
        // The middle of each quarter of the length: 0.125, 0.375, 0.625 and 0.875. With a gap of
        // 10 and a length of 100 the flares sit at 22.5, 47.5, 72.5 and 97.5.
        const float u = (i + 0.5f) / 4;
        EXPECT_NEAR(core[i]->position[0], 10 + 100 * u, 1e-3);
        EXPECT_NEAR(core[i]->position[1], 0, 1e-3);
        // Twice the height of 20, tapered by half towards the tip and given in percent: 3750 for
        // the first flare, 2250 for the last.
        EXPECT_NEAR(core[i]->scale, 2 * 20 * (1 - 0.5f * u) * 100, 1e-2);
        // Falls off along the length by the same factor, from 0.9375 to 0.5625.
        EXPECT_NEAR(core[i]->colour[3], 1 - 0.5f * u, 1e-4);
        EXPECT_NEAR(core[i]->colour[0], colour.R(false), 1e-4);
    }
    // The secondary ones are held only to the stretch between the gap and the gap plus the length,
    // 10 to 110.
    for (std::size_t i = 4; i < 6; ++i) {
        EXPECT_GE(core[i]->position[0], 10.0f);
        EXPECT_LE(core[i]->position[0], 110.0f);
    }
    // Side flares at right angles to the barrel, a third of a turn apart.
    for (std::size_t i = 0; i < side.size(); ++i) {
        const float* q = side[i]->position;
        EXPECT_NEAR(q[0], 0, 1e-3);
        // The distance from the barrel's axis, which runs along x. It must lie between the gap of
        // 5 and the gap plus the length, 45.
        const float r = std::hypot(q[1], q[2]);
        EXPECT_GE(r, 5.0f - 1e-3f);
        EXPECT_LE(r, 45.0f + 1e-3f);
    }
    const float a0 = std::atan2(side[0]->position[2], side[0]->position[1]);
    // Index 3 is the first sprite of the second side flare, as each flare takes three.
    const float a1 = std::atan2(side[3]->position[2], side[3]->position[1]);
    // The remainder brings the difference into half a turn either way, as atan2 jumps there: from
    // 120 to -120 degrees is -240, which becomes 120.
    EXPECT_NEAR(std::remainder(a1 - a0, 2 * 3.14159265f), 2 * 3.14159265f / 3, 1e-3);

    // Between shots, with the flash off, or without fire: nothing.
    EXPECT_TRUE(MuzzleFlashFrame(*effect, 80).sprites.empty());
    p.SetStaticValue("active", false);
    EXPECT_TRUE(MuzzleFlashFrame(*effect, 60).sprites.empty());
    // Switched on again, so that the rate of 0 is the one reason left for the empty frame.
    p.SetStaticValue("active", true);
    p.SetStaticValue("rateOfFire", 0u);
    EXPECT_TRUE(MuzzleFlashFrame(*effect, 60).sprites.empty());
    // Half the rate: shots 100 ms apart, each shown for 50.
    p.SetStaticValue("rateOfFire", 50u);
    // 40 is within the first 50 ms and 60 is not, though 60 did show flares at the full rate. 130
    // is 30 ms into the second shot.
    EXPECT_FALSE(MuzzleFlashFrame(*effect, 40).sprites.empty());
    EXPECT_TRUE(MuzzleFlashFrame(*effect, 60).sprites.empty());
    EXPECT_FALSE(MuzzleFlashFrame(*effect, 130).sprites.empty());
}
