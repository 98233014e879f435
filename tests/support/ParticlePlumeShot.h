#pragma once

// A particle shot as a new user makes it, for the tests that save it and show it elsewhere: 320
// x 180 at 25 fps, a backdrop plane of (0.2, 0.4, 0.6) and over it a particle layer whose emitter
// and particle system are the ones the "+" of their lists in the controls make (a point emitter
// in the layer's centre with its cone up the picture; 200 white particles a second at 100 px a
// second, drawn as 8 px squares without installed textures).

#include "support/GLTestContext.h"
#include "support/RenderedFrame.h"

#include "engines/glarn/Glarn.h"
#include "engines/ledra/assets/AssetType.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/pyxa/Pyxa.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"
#include "render/ParticleSprites.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace zdtest::plume {

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr int kFrames = 50;
/// Half a second and a second into the shot, and the least number of plume pixels each shows:
/// half a second gives about 100 particles 0 to 50 px from the emitter, a second about 200 up
/// to 100 px, squares of 64 pixels that overlap near the emitter.
constexpr int kShownFrames[] = {12, 25};
constexpr int kLeastPlume[] = {600, 1500};
const int kBackdrop[3] = {51, 102, 153};

inline std::shared_ptr<kesp::ledra::CompositionAsset> ShotOf(const kesp::ledra::Project& project)
{
    for (const auto& asset : project.Assets().GetByType(kesp::ledra::AssetType_Composition))
        return std::static_pointer_cast<kesp::ledra::CompositionAsset>(asset);
    return nullptr;
}

inline std::shared_ptr<kesp::ledra::Project> PlumeProject()
{
    using namespace kesp::ledra;
    namespace pyxa = kesp::pyxa;
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetWidth(kWidth);
    settings.SetHeight(kHeight);
    settings.SetFrameCount(kFrames);
    auto project = Project::Create(settings);
    auto shot = CompositionAsset::Create(L"Shot", settings);
    project->Assets().All().PushBack(shot);
    auto backdrop = SolidAsset::Create(L"Backdrop", KespColor(0.2f, 0.4f, 0.6f, 1, false), kWidth, kHeight, 1.0);
    project->Assets().All().PushBack(backdrop);
    auto plane = AssetLayer::Create(backdrop->ID(), L"Backdrop", 0, kFrames, true, false);
    plane->SetParentCompositionID(shot->ID());
    shot->Layers().Insert(0, plane);

    auto layer = pyxa::Pyxa::CreateEffect3DLayer(pyxa::EffectGUID::Particle3DEffect, nullptr, kWidth, kHeight);
    layer->SetEndFrame(kFrames);
    layer->SetParentCompositionID(shot->ID());
    auto& effect = static_cast<pyxa::Particle3DEffect&>(*layer->Effect());
    effect.RootEmitterSystems().Clear();
    auto emitter = pyxa::RootEmitterSystem::Create(nullptr, pyxa::EmitterShapePoint);
    emitter->SetParentID(effect.ID());
    auto system = pyxa::ParticleSystem::Create(nullptr, 200.0);
    system->SetParentID(emitter->ID());
    emitter->ParticleSystems().PushBack(system);
    effect.RootEmitterSystems().PushBack(emitter);
    shot->Layers().Insert(0, layer);
    return project;
}

/// The shown frames of the project's shot as a program renders them: RGB rows top-down.
inline std::vector<QByteArray> RenderShown(const std::shared_ptr<kesp::ledra::Project>& project)
{
    zdtest::SharedGLContext();
    auto engine = kesp::glarn::Glarn::Create({}, nullptr, "test", "test", false, false, false);
    engine->SetProject(project);
    engine->SetEffect3DSpriteSource(kesp::ui::viewer::ParticleSpriteSource(nullptr));
    std::vector<QByteArray> frames;
    for (int frame : kShownFrames)
        frames.push_back(zdtest::RenderedFrame(*engine, ShotOf(*project), frame, kWidth, kHeight));
    return frames;
}

/// What the shot's settings say of a frame: the emitter's cone opens up the picture, so the
/// rows more than a sprite below the centre show only the backdrop, and above them the plume
/// covers at least `least` pixels far from the backdrop's colour.
inline void ExpectPlume(const QByteArray& rgb, int least)
{
    ASSERT_EQ(rgb.size(), kWidth * kHeight * 3);
    int plume = 0;
    int strayBelow = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const char* pixel = rgb.constData() + (y * kWidth + x) * 3;
            int difference = 0;
            for (int c = 0; c < 3; ++c)
                difference = std::max(difference, std::abs(int(std::uint8_t(pixel[c])) - kBackdrop[c]));
            if (y >= kHeight / 2 + 8)
                strayBelow += difference > 1;
            else
                plume += difference > 60;
        }
    }
    EXPECT_EQ(strayBelow, 0) << "particles below the emitter";
    EXPECT_GE(plume, least) << "the plume";
}

/// Two renders of a frame agree to the byte: how many pixels differ, and by how much at most.
inline void ExpectSameFrame(const QByteArray& actual, const QByteArray& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    int pixels = 0;
    int worst = 0;
    for (int i = 0; i < actual.size(); i += 3) {
        int difference = 0;
        for (int c = 0; c < 3; ++c)
            difference =
                std::max(difference, std::abs(int(std::uint8_t(actual[i + c])) - int(std::uint8_t(expected[i + c]))));
        pixels += difference > 0;
        worst = std::max(worst, difference);
    }
    EXPECT_EQ(pixels, 0) << "pixels differ, by up to " << worst;
}

} // namespace zdtest::plume
