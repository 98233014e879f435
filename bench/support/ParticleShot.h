/*
 * Builds a particle scene in memory, its size set by one number, and opens a composition model on
 * it. The constructor works from the outside in: project and composition first, then the layer
 * with its emitters, and last the document and the model. Each child gets its parent's ID before
 * it joins the parent's list. The finished objects stay reachable through the public members.
 */
#pragma once

// A project with one composite shot whose one particle layer holds the given number of root
// emitters, each with 3 particle systems and 2 mobile emitters of 2 systems, and the shot's
// composition model (broadcasting, as the editor's are).

#include "common/CommonModel.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/pyxa/Pyxa.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"

#include <memory>

namespace zdbench {

struct ParticleShot {
    explicit ParticleShot(int rootEmitters)
    {
        using namespace kesp::ledra;
        using namespace kesp::pyxa;
        // The same settings serve the project and the shot: 250 frames at 25 a second, so 10
        // seconds.
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(250);
        project = Project::Create(settings);
        composition = CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(composition);
        layer = Pyxa::CreateEffect3DLayer(EffectGUID::Particle3DEffect, nullptr, 1920, 1080);
        layer->SetParentComposition(composition->ID(), std::static_pointer_cast<LayerContainer>(composition));
        // The unchecked cast relies on the layer having been created with the Particle3DEffect ID
        // just above.
        auto& effect = static_cast<Particle3DEffect&>(*layer->Effect());
        // Only the emitters made here, not the new layer's own.
        effect.RootEmitterSystems().Clear();
        // Each root brings 3 + 2 x 2 = 7 particle systems, so 10 roots make 70 systems and 20
        // mobile emitters; 0 leaves the effect without emitters.
        for (int e = 0; e < rootEmitters; ++e) {
            auto root = RootEmitterSystem::Create(L"Emitter");
            root->SetParentID(effect.ID());
            for (int s = 0; s < 3; ++s) {
                auto system = ParticleSystem::Create(L"System");
                system->SetParentID(root->ID());
                root->ParticleSystems().PushBack(system);
            }
            for (int m = 0; m < 2; ++m) {
                auto mobile = FreeEmitterSystem::Create(L"Mobile Emitter");
                mobile->SetParentID(root->ID());
                for (int s = 0; s < 2; ++s) {
                    auto system = ParticleSystem::Create(L"System");
                    system->SetParentID(mobile->ID());
                    mobile->ParticleSystems().PushBack(system);
                }
                root->FreeEmitterSystems().PushBack(mobile);
            }
            effect.RootEmitterSystems().PushBack(root);
        }
        composition->Layers().PushBack(layer);
        // The document receives the project before the model is created from that document.
        document->SetProject(project);
        model = kesp::ui::composition::CompositionModel::Create(document, composition);
        model->SetDispatchMode(kesp::ui::common::CommonModel::DispatchBroadcast);
    }

    // Created by its initializer, so it already exists when the constructor body uses it. Members
    // are destroyed in reverse order, so the model's pointer is released first and this one last.
    std::shared_ptr<kesp::ui::common::KespDocument> document = std::make_shared<kesp::ui::common::KespDocument>();
    std::shared_ptr<kesp::ledra::Project> project;
    std::shared_ptr<kesp::ledra::CompositionAsset> composition;
    std::shared_ptr<kesp::ledra::Effect3DLayer> layer;
    std::shared_ptr<kesp::ui::composition::CompositionModel> model;
};

} // namespace zdbench
