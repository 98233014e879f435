/*
 * Builds populated particle effects for the tests and flattens an effect into a list of its
 * identifiers. The builders nest: BusyEffect puts BusyEmitter's emitter into an effect, and
 * BusyEmitter fills its emitters with BusySystem's particle systems. Each level sets the parent
 * identifiers of the objects it adds, so a builder's result is linked below its own root. Tests
 * turn such objects into text, hand that text to Parse and give the node to a CreateFromXml.
 * Collect walks an effect along the same ownership paths, so that parent links can be checked
 * after reading.
 */
#pragma once

#include "engines/pyxa/effects/EffectTypes.h"
#include "engines/pyxa/effects/MuzzleFlash3DEffect.h"
#include "engines/pyxa/effects/Particle3DEffect.h"

#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "support/XmlText.h"

#include <QString>

#include <functional>
#include <vector>

namespace pyxatest {

using namespace kesp::pyxa;

using zdtest::SerializedText;

/// Parses a text written by SerializedText; the document is kept alive by the returned node.
inline kesp::ledra::XmlNode Parse(const QString& text)
{
    // Failure throws instead of using a fatal gtest assertion, since those can only return from
    // void functions and this one has to return a node.
    kesp::ledra::XmlDocument document;
    if (!document.Read(text))
        throw std::runtime_error("test text is no XML");
    return document.RootElementNode();
}

/// A particle system whose settings differ from the defaults, with an over-life curve.
inline std::shared_ptr<ParticleSystem> BusySystem(const std::wstring& name)
{
    auto system = ParticleSystem::Create(name);
    system->Properties()->SetStaticValue("particlesPerSecond", 250.0f);
    // Two key frames, 0.5 at time 0 and 2.0 at time 1000. Tests that read the system back count
    // exactly these two.
    system->Properties()->KeyFrames("scaleOverlife").Add(kesp::ledra::KeyFrame::Create(0, 0.5f, 1));
    system->Properties()->KeyFrames("scaleOverlife").Add(kesp::ledra::KeyFrame::Create(1000, 2.0f, 1));
    system->Color().SetColorType(ColorSettings::Gradient);
    // This mix is written as <AlphaMix>3</AlphaMix>, the text that the BadColourMix case in
    // ReadErrorTest.cpp searches for. Another mix here makes that case fail.
    system->Color().SetAlphaMix(ColorSettings::MixLastKeyFrame);
    system->Color().SetColorLoops(3);
    system->Texture()->SetFrameStrategy(FrameStrategy::Create(FrameAnimated));
    return system;
}

/// A root emitter with two particle systems and a mobile emitter that has one of its own.
inline std::shared_ptr<RootEmitterSystem> BusyEmitter(const qvtl::QvID& layer = qvtl::QvID())
{
    // The accented letter makes the name go through the XML encoding and back.
    auto emitter = RootEmitterSystem::Create(L"Emitter \u00e9");
    emitter->SetShape(EmitterShapeSphere);
    // Set after SetShape, because the value has to land on the sphere and not on the shape the
    // emitter held before.
    emitter->Shape()->Properties()->SetStaticValue("radius", 42.5f);
    emitter->SetDirectionStrategy(DirectionStrategy::Create(DirectionTarget));
    emitter->ParticleSystems().PushBack(BusySystem(L"Sparks"));
    emitter->ParticleSystems().PushBack(BusySystem(L"Smoke"));
    auto mobile = FreeEmitterSystem::Create(L"Mobile");
    mobile->SetShape(EmitterShapeLayer);
    mobile->Shape()->Properties()->SetStaticValue("layerID", layer);
    mobile->Texture()->Properties()->SetStaticValue("layerID", layer);
    mobile->ParticleSystems().PushBack(BusySystem(L"Trail"));
    // The loop below covers only the root emitter's own systems, so the mobile emitter's system is
    // linked here.
    mobile->ParticleSystems().Front()->SetParentID(mobile->ID());
    mobile->Color().SetAlphaUseKey(true);
    emitter->FreeEmitterSystems().PushBack(mobile);
    for (const auto& system : emitter->ParticleSystems())
        system->SetParentID(emitter->ID());
    mobile->SetParentID(emitter->ID());
    return emitter;
}

// An effect with a populated emitter, a bare one called "Second", a layer-shaped deflector and a
// turbulence force. `layer` goes into the deflector's shape and, through BusyEmitter, into the
// mobile emitter's shape and texture, so one identifier can be looked up after reading.
inline std::shared_ptr<Particle3DEffect> BusyEffect(const qvtl::QvID& layer = qvtl::QvID())
{
    auto effect = Particle3DEffect::Create();
    effect->SetParentLayerID(qvtl::QvID());
    effect->Properties()->SetStaticValue("timeScale", 50.0f);
    effect->RootEmitterSystems().PushBack(BusyEmitter(layer));
    effect->RootEmitterSystems().PushBack(RootEmitterSystem::Create(L"Second"));
    auto deflector = Deflector::Create(L"Floor");
    deflector->SetShape(DeflectorShape::Create(DeflectorShapeLayer));
    deflector->Shape()->Properties()->SetStaticValue("layerID", layer);
    effect->Deflectors().PushBack(deflector);
    auto force = Force::Create(L"Wind");
    force->SetStrategy(ForceStrategy::Create(ForceTurbulence));
    effect->Forces().PushBack(force);
    // Only the effect's direct children are linked here; BusyEmitter has already linked the levels
    // below.
    for (const auto& e : effect->RootEmitterSystems())
        e->SetParentID(effect->ID());
    deflector->SetParentID(effect->ID());
    force->SetParentID(effect->ID());
    return effect;
}

/// Every identifier of an effect's object graph with the identifier of its holder, depth first.
struct Node {
    qvtl::QvID id;
    // Null for the effect itself, which is the root of the list.
    qvtl::QvID parent;
    kesp::ledra::PropertyManagerPtr properties;
};

// Adds two nodes, the texture and then its frame strategy.
inline void Collect(const std::shared_ptr<ParticleTexture>& texture, std::vector<Node>& out)
{
    out.push_back({texture->ID(), texture->ParentID(), texture->Properties()});
    out.push_back(
        {texture->FrameStrategy()->ID(), texture->FrameStrategy()->ParentID(), texture->FrameStrategy()->Properties()});
}

inline void Collect(const std::shared_ptr<ParticleSystem>& system, std::vector<Node>& out)
{
    out.push_back({system->ID(), system->ParentID(), system->Properties()});
    Collect(system->Texture(), out);
}

// Serves root and free emitters alike through their common base. Adds three nodes for the emitter,
// its shape and its direction, then three for each particle system.
inline void CollectEmitter(const EmitterSystem& emitter, std::vector<Node>& out)
{
    out.push_back({emitter.ID(), emitter.ParentID(), emitter.Properties()});
    out.push_back({emitter.Shape()->ID(), emitter.Shape()->ParentID(), emitter.Shape()->Properties()});
    out.push_back({emitter.DirectionStrategy()->ID(), emitter.DirectionStrategy()->ParentID(),
                   emitter.DirectionStrategy()->Properties()});
    for (const auto& system : emitter.ParticleSystems())
        Collect(system, out);
}

// For BusyEffect the list has 26 nodes: 1 for the effect, 9 for the populated emitter, 8 for its
// mobile emitter, 3 for "Second", 2 for the deflector and 3 for the force.
inline std::vector<Node> Collect(const Particle3DEffect& effect)
{
    std::vector<Node> out;
    out.push_back({effect.ID(), qvtl::QvID::Null(), effect.Properties()});
    for (const auto& root : effect.RootEmitterSystems()) {
        CollectEmitter(*root, out);
        for (const auto& mobile : root->FreeEmitterSystems()) {
            CollectEmitter(*mobile, out);
            // CollectEmitter leaves out the emitter's own texture, which is added here with its
            // frame strategy.
            Collect(mobile->Texture(), out);
        }
    }
    for (const auto& deflector : effect.Deflectors()) {
        out.push_back({deflector->ID(), deflector->ParentID(), deflector->Properties()});
        out.push_back({deflector->Shape()->ID(), deflector->Shape()->ParentID(), deflector->Shape()->Properties()});
    }
    for (const auto& force : effect.Forces()) {
        out.push_back({force->ID(), force->ParentID(), force->Properties()});
        out.push_back({force->Shape()->ID(), force->Shape()->ParentID(), force->Shape()->Properties()});
        out.push_back({force->Strategy()->ID(), force->Strategy()->ParentID(), force->Strategy()->Properties()});
    }
    return out;
}

} // namespace pyxatest
