// New 3D effect layers of the built-in 3D effects.

#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/effects/Abstract3DEffect.h"
#include "engines/pyxa/Pyxa.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"

#include <gtest/gtest.h>

using namespace kesp;

TEST(Effect3DLayer, ABuiltInEffectGivesALayerOfItsKindAndAnyOtherNone)
{
    struct Row {
        // Points at the identifier constant, which serves both as the request and as the type
        // expected back.
        const qvtl::QvID* id;
        const wchar_t* name;
    } rows[] = {
        {&pyxa::EffectGUID::Particle3DEffect, L"Particles"},
        {&pyxa::EffectGUID::MuzzleFlash3DEffect, L"Muzzle Flash"},
        {&pyxa::EffectGUID::Rain3DEffect, L"Rain"},
    };
    for (const Row& row : rows) {
        // The sizes 853 and 480 differ from each other, so swapped width and height would fail the
        // checks below.
        const auto layer = pyxa::Pyxa::CreateEffect3DLayer(*row.id, nullptr, 853, 480);
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->Name(), row.name);
        EXPECT_EQ(layer->Width(), 853);
        EXPECT_EQ(layer->Height(), 480);
        ASSERT_TRUE(layer->Effect());
        EXPECT_EQ(layer->Effect()->TypeID(), *row.id);
        EXPECT_TRUE(layer->Effect()->Properties()) << "the effect's default properties";
    }
    // A newly generated identifier names no built-in effect, and the refusal is a null layer
    // rather than an exception.
    EXPECT_FALSE(pyxa::Pyxa::CreateEffect3DLayer(qvtl::QvID::Generate(), nullptr, 640, 360));
}

TEST(Effect3DLayer, ANewParticleLayerHoldsTheEmitterAndParticleSystemTheControlsAddItsOtherKindsNothing)
{
    const auto layer = pyxa::Pyxa::CreateEffect3DLayer(pyxa::EffectGUID::Particle3DEffect, nullptr, 640, 360);
    ASSERT_TRUE(layer);
    // This cast is unchecked and relies on the requested identifier having selected a
    // Particle3DEffect.
    const auto& effect = static_cast<const pyxa::Particle3DEffect&>(*layer->Effect());
    // Must hold before Front is called on the list, hence an assertion that ends the test; the
    // particle system count below guards its Front call likewise.
    ASSERT_EQ(effect.RootEmitterSystems().Count(), 1u);
    const auto& emitter = effect.RootEmitterSystems().Front();
    EXPECT_EQ(emitter->ParentID(), effect.ID());
    EXPECT_EQ(emitter->Shape()->Type(), pyxa::EmitterShapePoint);
    EXPECT_TRUE(emitter->FreeEmitterSystems().IsEmpty());
    ASSERT_EQ(emitter->ParticleSystems().Count(), 1u);
    const auto& system = emitter->ParticleSystems().Front();
    EXPECT_EQ(system->ParentID(), emitter->ID());
    // The rate a new layer starts with, set here to catch a change of the starting value.
    EXPECT_EQ(boost::get<float>(system->Properties()->StaticValue("particlesPerSecond")), 200.0f);
    EXPECT_TRUE(effect.Deflectors().IsEmpty());
    EXPECT_TRUE(effect.Forces().IsEmpty());
    // Two new layers share no object.
    const auto other = pyxa::Pyxa::CreateEffect3DLayer(pyxa::EffectGUID::Particle3DEffect, nullptr, 640, 360);
    const auto& second = static_cast<const pyxa::Particle3DEffect&>(*other->Effect());
    // Compares the objects first and their identifiers next, so two separate emitters made with
    // one fixed identifier would fail too.
    EXPECT_NE(second.RootEmitterSystems().Front(), emitter);
    EXPECT_NE(second.RootEmitterSystems().Front()->ID(), emitter->ID());
}
