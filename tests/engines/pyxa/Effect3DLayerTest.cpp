// New 3D effect layers of the built-in 3D effects.

#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/effects/Abstract3DEffect.h"
#include "engines/pyxa/Pyxa.h"
#include "engines/pyxa/core/EffectGUID.h"

#include <gtest/gtest.h>

using namespace kesp;

TEST(Effect3DLayer, ABuiltInEffectGivesALayerOfItsKindAndAnyOtherNone)
{
    struct Row {
        const qvtl::QvID* id;
        const wchar_t* name;
    } rows[] = {
        {&pyxa::EffectGUID::Particle3DEffect, L"Particles"},
        {&pyxa::EffectGUID::MuzzleFlash3DEffect, L"Muzzle Flash"},
        {&pyxa::EffectGUID::Rain3DEffect, L"Rain"},
    };
    for (const Row& row : rows) {
        const auto layer = pyxa::Pyxa::CreateEffect3DLayer(*row.id, nullptr, 853, 480);
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->Name(), row.name);
        EXPECT_EQ(layer->Width(), 853);
        EXPECT_EQ(layer->Height(), 480);
        ASSERT_TRUE(layer->Effect());
        EXPECT_EQ(layer->Effect()->TypeID(), *row.id);
        EXPECT_TRUE(layer->Effect()->Properties()) << "the effect's default properties";
    }
    EXPECT_FALSE(pyxa::Pyxa::CreateEffect3DLayer(qvtl::QvID::Generate(), nullptr, 640, 360));
}
