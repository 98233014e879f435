// The saved project of the particle end-to-end tests: the fixture's 640 x 360 shot with its red
// plane and, above it, a particle layer of frames 0 to 50 whose one root emitter feeds the
// particle systems the settings name.

#pragma once

#include "../MainAppWindowFixture.h"

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/pyxa/Pyxa.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/core/PyxaTypes.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/ParticleTexture.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"
#include "engines/pyxa/parts/DirectionStrategy.h"
#include "engines/pyxa/parts/EmitterShape.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

/// Sets stored values of one object (the emitter's shape, its trajectory, a particle system).
using ParticleValues = std::function<void(kesp::ledra::PropertyManager&)>;

struct ParticleSystemSettings {
    std::wstring name;
    ParticleValues values = {};
    /// The system draws flat squares instead of its built-in texture.
    bool untextured = false;
};

struct ParticleShotSettings {
    QString file;
    kesp::pyxa::EmitterShapeType shape = kesp::pyxa::EmitterShapePoint;
    ParticleValues shapeValues;
    kesp::pyxa::DirectionStrategyType trajectory = kesp::pyxa::DirectionRandom;
    ParticleValues trajectoryValues;
    /// How many seconds the effect runs ahead of the layer; the effect's own default when unset.
    std::optional<float> timeShift;
    std::vector<ParticleSystemSettings> systems;
    /// Adds more to the shot (under the particle layer) before it is saved.
    std::function<void(const Editor&, const std::shared_ptr<kesp::ledra::CompositionAsset>&)> shotExtras = {};
};

struct ParticleShotIds {
    qvtl::QvID shot = qvtl::QvID::Null();
    qvtl::QvID emitter = qvtl::QvID::Null();
    /// In the order of the settings' systems.
    std::vector<qvtl::QvID> systems;
};

/// Saves the shot the settings describe as their file in `folder`; the path written.
inline QString WriteParticleShot(zdtest::TempFolder& folder, const ParticleShotSettings& settings, ParticleShotIds& ids)
{
    using namespace kesp::ledra;
    using namespace kesp::pyxa;
    Editor editor;
    const auto [shot, plane] = editor.NewRedPlaneShotProject();
    ids.shot = shot->ID();
    auto layer = Pyxa::CreateEffect3DLayer(EffectGUID::Particle3DEffect, nullptr, 640, 360);
    layer->SetStartFrame(0);
    layer->SetEndFrame(50);
    layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    auto& effect = static_cast<Particle3DEffect&>(*layer->Effect());
    // Only the emitters made here, not the new layer's own.
    effect.RootEmitterSystems().Clear();
    if (settings.timeShift)
        effect.Properties()->SetStaticValue("timeShift", *settings.timeShift);
    auto emitter = RootEmitterSystem::Create(L"Emitter");
    emitter->SetParentID(effect.ID());
    emitter->SetShape(settings.shape);
    if (settings.shapeValues)
        settings.shapeValues(*emitter->Shape()->Properties());
    auto trajectory = DirectionStrategy::Create(settings.trajectory);
    if (settings.trajectoryValues)
        settings.trajectoryValues(*trajectory->Properties());
    emitter->SetDirectionStrategy(trajectory);
    ids.emitter = emitter->ID();
    ids.systems.clear();
    for (const ParticleSystemSettings& each : settings.systems) {
        auto system = ParticleSystem::Create(each.name);
        system->SetParentID(emitter->ID());
        if (each.values)
            each.values(*system->Properties());
        if (each.untextured)
            system->Texture()->Properties()->SetStaticValue("source", int(TextureSourceNone));
        emitter->ParticleSystems().PushBack(system);
        ids.systems.push_back(system->ID());
    }
    effect.RootEmitterSystems().PushBack(emitter);
    if (settings.shotExtras)
        settings.shotExtras(editor, shot);
    shot->Layers().Insert(0, layer);
    const QString path = folder.Path(settings.file);
    EXPECT_TRUE(editor.window->SaveProjectToFile(path));
    return path;
}

} // namespace
