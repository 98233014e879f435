// The built-in 3D effects of settings simulated as particle effects: each kind moves particles
// of its colour and blend, and its own amount setting changes how many.
#include "engines/pyxa/sim/BuiltinParticles.h"
#include "engines/pyxa/Pyxa.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/sim/ParticleSimulation.h"

#include "engines/ledra/layers/Effect3DLayer.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace kesp::pyxa;

struct KindCase {
    const char* name;
    const qvtl::QvID* type;
    const char* colourKey; // the colour its first stream takes
    int blend; // of its first stream
    const char* amountKey; // a setting that raises the count when raised
    float amount;
    /// The way its particles go on the whole: +1 up, -1 down, 0 no rule.
    int vertical;
};

std::shared_ptr<kesp::ledra::Abstract3DEffect> EffectOf(const qvtl::QvID& type)
{
    return Pyxa::CreateEffect3DLayer(type, nullptr, 640, 480)->Effect();
}

std::size_t CountAt(const kesp::ledra::Abstract3DEffect& effect, double timeMs)
{
    auto particles = BuiltinParticleEffect(effect, 0);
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
    };
    for (const auto& c : cases) {
        auto effect = EffectOf(*c.type);
        auto particles = BuiltinParticleEffect(*effect, 0);
        ASSERT_TRUE(particles) << c.name;
        ParticleSimulation simulation;
        const auto early = simulation.FrameAt(*particles, 1000);
        const auto later = simulation.FrameAt(*particles, 1100);
        ASSERT_FALSE(early.sprites.empty()) << c.name;
        EXPECT_EQ(early.streams.front().blend, c.blend) << c.name;
        // The first stream's particles are of the kind's colour (no variation is asked).
        const auto colour = boost::get<kesp::ledra::KespColor>(effect->Properties()->StaticValue(c.colourKey));
        for (const auto& s : early.sprites) {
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
            if (found == before.end())
                continue;
            ++same;
            const float* p = found->second->position;
            moved += p[0] != s.position[0] || p[1] != s.position[1] || p[2] != s.position[2];
            rise += s.position[1] - p[1];
        }
        EXPECT_GT(same, 0) << c.name;
        EXPECT_EQ(moved, same) << c.name;
        if (c.vertical != 0) {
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
        EXPECT_EQ(CountAt(*effect, 2000), 0u);
    }
    for (const qvtl::QvID* type :
         {&EffectGUID::MuzzleFlash3DEffect, &EffectGUID::FlameExplosion3DEffect, &EffectGUID::SciFiShockwave3DEffect,
          &EffectGUID::FallingDebris3DEffect, &EffectGUID::Particle3DEffect})
        EXPECT_FALSE(BuiltinParticleEffect(*EffectOf(*type), 0));
}

} // namespace
