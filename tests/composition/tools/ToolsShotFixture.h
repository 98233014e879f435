/*
 * Builds one shot with a layer for each kind of object that the tool tests select or change, and
 * keeps those objects in public fields so that tests need not search for them. SetUp fills `layer`
 * first, then builds the particle effect and the model instance and adds their layers to the shot.
 * Holders and their contents are linked in both directions, by the holder's list and by the
 * parent's ID. At the end the document gets a model manager that hands out the fixture's own
 * model. ParticleLayerPickers finds the same particle objects in whatever layer it is given, so an
 * original and its copy can be compared.
 */
#pragma once

#include "support/ShotModelFixture.h"

#include "commands/InsertKeyFrameCmd.h"
#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/ModelManager.h"
#include "common/SelectionChangedMsg.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/layers/LightLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/tracking/Tracker.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/effects/EffectTypes.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/pyxa/objects/Deflector.h"
#include "engines/pyxa/objects/Force.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/ParticleTexture.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"
#include "engines/pyxa/parts/DeflectorShape.h"
#include "engines/pyxa/parts/ForceShape.h"
#include "engines/pyxa/parts/ForceStrategy.h"
#include "engines/pyxa/parts/FrameStrategy.h"
#include "support/NewModelManager.h"

#include <QUndoStack>

#include <functional>
#include <vector>

namespace zdtest {

/// One of a particle layer's holders that pick a layer: what it is, and its properties in the
/// layer `shown`.
struct ParticleLayerPicker {
    // Text for failure messages; no lookup uses it.
    const char* holder;
    // Takes the layer as an argument instead of keeping one, so the same entry reads the original
    // and a duplicate.
    std::function<kesp::ledra::PropertyManagerPtr(const kesp::ledra::Effect3DLayer&)> properties;
};

/// The holders of a particle layer built as ToolsShotFixture builds it that pick a layer by their
/// "layerID": the emitter's shape, the mobile emitter's shape, the textures of both particle
/// systems and of the mobile emitter, and the deflector's shape (once made a layer deflector).
inline std::vector<ParticleLayerPicker> ParticleLayerPickers()
{
    namespace pyxa = kesp::pyxa;
    using Shown = const kesp::ledra::Effect3DLayer&;
    // The cast is not checked: the layer passed in must have a Particle3DEffect as its effect.
    const auto particlesOf = [](Shown shown) -> const pyxa::Particle3DEffect& {
        return static_cast<const pyxa::Particle3DEffect&>(*shown.Effect());
    };
    // The lambdas capture each other by value because the returned functions live on after this
    // call; references to these locals would dangle. Front() is enough, since SetUp puts one
    // object into each of these lists.
    const auto root = [particlesOf](Shown shown) { return particlesOf(shown).RootEmitterSystems().Front(); };
    const auto mobileOf = [root](Shown shown) { return root(shown)->FreeEmitterSystems().Front(); };
    // The order is part of the contract, as callers pair the entries with values by index. Objects
    // are looked up when an entry is called, not when the list is made, so a shape set in between
    // is still found.
    return {
        {"an emitter attached to a layer", [root](Shown l) { return root(l)->Shape()->Properties(); }},
        {"a mobile emitter attached to a layer", [mobileOf](Shown l) { return mobileOf(l)->Shape()->Properties(); }},
        {"a particle texture taken from a layer",
         [root](Shown l) { return root(l)->ParticleSystems().Front()->Texture()->Properties(); }},
        {"a mobile emitter's own texture", [mobileOf](Shown l) { return mobileOf(l)->Texture()->Properties(); }},
        {"a mobile emitter's particle texture",
         [mobileOf](Shown l) { return mobileOf(l)->ParticleSystems().Front()->Texture()->Properties(); }},
        {"a layer deflector",
         [particlesOf](Shown l) { return particlesOf(l).Deflectors().Front()->Shape()->Properties(); }},
    };
}

/// A shot of every selectable kind, top to bottom: the fixture's asset layer `layer`, a particle
/// layer (an emitter with a particle system and a mobile emitter with its own, a force, a
/// deflector), a text layer and a 3D model layer with an instance and its animation; `layer` has two masks of three
/// points, a tracker, a visual and an audio effect (two plug-ins) and a behaviour effect.
class ToolsShotFixture : public ShotModelFixture {
public:
    // Open to the tables of cases.
    using Selection = QHash<int, QList<qvtl::QvID>>;
    using ShotModelFixture::document;
    using ShotModelFixture::layer;
    using ShotModelFixture::model;
    using ShotModelFixture::project;
    using ShotModelFixture::shot;

protected:
    // Objects that need a parent's ID are made after that parent. The layers are added in the
    // order particles, text, model, below the asset layer that BuildShot provides.
    void SetUp() override
    {
        using namespace kesp::ledra;
        namespace pyxa = kesp::pyxa;
        // Everything that belongs to `layer` is made inside this callback, where the layer already
        // exists and its ID can be used.
        BuildShot(0, 100, [this] {
            for (const wchar_t* name : {L"Mask 1", L"Mask 2"}) {
                // A mask is tied to its layer by ID and a point to its path by ID; the lists
                // filled below give the way down from layer to mask to point.
                auto mask = Mask::Create(layer->ID(), name);
                for (float x : {0.0f, 10.0f, 20.0f})
                    mask->Path()->Points().PushBack(
                        PathPoint::Create(mask->Path()->ID(), qvtl::matl::QvPoint<2, float>{x, 0.0f}));
                layer->Masks().PushBack(mask);
                masks.push_back(mask);
            }
            tracker = Tracker::Create(layer->ID(), L"Tracker", 10.0f, 20.0f);
            layer->Trackers().PushBack(tracker);
            visual = Effect(EffectInstance::VisualEffect, visualPlugin, L"Glow");
            audio = Effect(EffectInstance::AudioEffect, audioPlugin, L"Echo");
            // Shares its plug-in with the visual effect, so those two cannot be told apart by
            // plug-in but by their type.
            behaviour = Effect(EffectInstance::BehaviorEffect, visualPlugin, L"Wiggle");
        });
        // EffectTypes::Create answers with a more general type. The cast holds because the GUID
        // asked for is that of the particle effect.
        particles = std::static_pointer_cast<pyxa::Particle3DEffect>(
            pyxa::EffectTypes::Create(pyxa::EffectGUID::Particle3DEffect, L"Particles"));
        emitter = pyxa::RootEmitterSystem::Create(L"Emitter");
        system = System(L"System");
        emitter->ParticleSystems().PushBack(system);
        // Adding to the list leads from the holder to the system, and the parent ID leads back.
        // The pairs below are linked in the same way.
        system->SetParentID(emitter->ID());
        mobile = pyxa::FreeEmitterSystem::Create(L"Mobile");
        mobileSystem = System(L"Mobile system");
        mobile->ParticleSystems().PushBack(mobileSystem);
        mobileSystem->SetParentID(mobile->ID());
        // The mobile emitter sits inside the emitter, next to the emitter's own particle system,
        // and carries a second system. A walk over the effect therefore has to go down from
        // emitter to mobile emitter to system.
        emitter->FreeEmitterSystems().PushBack(mobile);
        mobile->SetParentID(emitter->ID());
        particles->RootEmitterSystems().PushBack(emitter);
        emitter->SetParentID(particles->ID());
        force = pyxa::Force::Create(L"Force");
        force->SetShape(pyxa::ForceShape::Create(1));
        force->SetStrategy(pyxa::ForceStrategy::Create(0));
        particles->Forces().PushBack(force);
        force->SetParentID(particles->ID());
        // Unlike the force above, the deflector is given no shape here. A test that needs a layer
        // deflector sets one itself.
        deflector = pyxa::Deflector::Create(L"Deflector");
        particles->Deflectors().PushBack(deflector);
        deflector->SetParentID(particles->ID());
        particleLayer = AddLayer(Effect3DLayer::Create(L"Particles", particles, 640, 360, 0, 100));
        text = std::static_pointer_cast<TextLayer>(AddLayer(TextLayer::Create(L"Text", 200, 50, 0, 100)));
        modelLayer = Model3DLayer::Create(L"Model", 640, 360, 0, 100);
        // The generated IDs belong to no asset of the project, so the instance stands for a model
        // that cannot be looked up there.
        instance = Model3DAssetInstance::Create(qvtl::QvID::Generate(), L"Instance", qvtl::QvID::Generate(), L"Root");
        instance->SetParentLayerID(modelLayer->ID());
        modelLayer->Model3DAssetInstances().PushBack(instance);
        animation = Model3DAnimationAssetInstance::Create(qvtl::QvID::Generate(), L"Walk");
        animation->SetParentInstanceID(instance->ID());
        instance->AnimationInstances().PushBack(animation);
        AddLayer(modelLayer);
        // Layer removals look their shot's model up in the document.
        document->SetModelManager(zdtest::NewModelManager(document));
        // Tests work on `model`, so it replaces whatever the new manager holds for this shot.
        // Otherwise a command that looks the shot up could change a different model from the one
        // being checked.
        document->ModelManager()->Remove(shot->ID());
        document->ModelManager()->Add(model);
    }

    // Makes an effect for `layer` and puts it in the list that DazezovFor picks for it, so callers
    // need not know which list goes with which type. `layer` must exist by then, which is why
    // SetUp calls this from the BuildShot callback.
    std::shared_ptr<kesp::ledra::EffectInstance> Effect(int type, const qvtl::QvID& plugin, const wchar_t* name)
    {
        auto effect = kesp::ledra::EffectInstance::Create(plugin, type, 1, name);
        effect->SetParentID(layer->ID());
        layer->DazezovFor(*effect).PushBack(effect);
        return effect;
    }

    // Gives the system a texture with a frame strategy, because the pickers read the texture's
    // properties. The parent ID is left to the caller, since the holder may be an emitter or a
    // mobile emitter.
    static std::shared_ptr<kesp::pyxa::ParticleSystem> System(const wchar_t* name)
    {
        auto system = kesp::pyxa::ParticleSystem::Create(name);
        auto texture = kesp::pyxa::ParticleTexture::Create();
        texture->SetFrameStrategy(kesp::pyxa::FrameStrategy::Create(1));
        system->SetTexture(texture);
        return system;
    }

    /// An opacity key frame of `layer`, inserted as a command would (the undo stack is emptied).
    void AddOpacityKeyFrame()
    {
        using namespace kesp::ui::common;
        // Key times are in milliseconds: 400 is the tenth frame after the layer's start at 40 ms a
        // frame.
        keyFrame = kesp::ledra::KeyFrame::Create(400, kesp::ledra::PropertyValue(50.0f),
                                                 kesp::ledra::KeyFrame::TemporalLinear);
        // boost::any remembers the exact type it is given. The layer is converted to LayerPtr
        // first, because an any_cast to LayerPtr would fail on a pointer to the derived layer.
        CommonModel::Push(model,
                          new InsertKeyFrameCmd(model, TypeAssetLayer, boost::any(kesp::ledra::LayerPtr(layer)),
                                                "opacity", keyFrame, nullptr, false));
        // Tests can then count their own steps from zero, and their undo cannot take the key frame
        // away.
        Stack().clear();
    }

    // Announces the selection through the model as a message and keeps nothing in the fixture. The
    // message is a local, so it is gone once Notify returns.
    void Select(const Selection& selection)
    {
        kesp::ui::common::SelectionChangedMsg message(selection, kesp::ui::common::TypeNone, qvtl::QvID::Null(), 0, 0);
        model->Notify(message);
    }

    // The panel is kept in the project's metadata under the project's own ID. SetUp does not set
    // it, so a test that depends on the active panel calls this first.
    void SetActivePanel(int panelType) { project->Metadata().SetIntegerValue(project->ID(), 11002, panelType); }

    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }

public:
    // Made with the fixture object, which googletest creates anew for each test: constant within a
    // test, different in the next.
    const qvtl::QvID visualPlugin = qvtl::QvID::Generate();
    const qvtl::QvID audioPlugin = qvtl::QvID::Generate();
    // In the same order as in the layer, so an index here is also the index there.
    std::vector<std::shared_ptr<kesp::ledra::Mask>> masks;
    std::shared_ptr<kesp::ledra::Tracker> tracker;
    std::shared_ptr<kesp::ledra::EffectInstance> visual, audio, behaviour;
    std::shared_ptr<kesp::pyxa::Particle3DEffect> particles;
    std::shared_ptr<kesp::pyxa::RootEmitterSystem> emitter;
    std::shared_ptr<kesp::pyxa::FreeEmitterSystem> mobile;
    std::shared_ptr<kesp::pyxa::ParticleSystem> system, mobileSystem;
    std::shared_ptr<kesp::pyxa::Force> force;
    std::shared_ptr<kesp::pyxa::Deflector> deflector;
    // Kept as the general layer type; a test that needs the particle effect casts it to
    // Effect3DLayer.
    std::shared_ptr<kesp::ledra::AbstractLayer> particleLayer;
    std::shared_ptr<kesp::ledra::TextLayer> text;
    std::shared_ptr<kesp::ledra::Model3DLayer> modelLayer;
    std::shared_ptr<kesp::ledra::Model3DAssetInstance> instance;
    std::shared_ptr<kesp::ledra::Model3DAnimationAssetInstance> animation;
    // Null until AddOpacityKeyFrame has been called.
    kesp::ledra::KeyFramePtr keyFrame;
};

} // namespace zdtest
