/*
 * Builds, copies and serializes a particle system: common object data plus a texture and colour
 * settings. Each constructor sets the texture last through SetTexture, and later methods rely on
 * it being there. Emitters call CreateFromXml, Copy and Serialize for the systems in their list.
 * The texture holds the layer pickers, so both clearing methods act on it.
 */
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/core/LayerPickerEntry.h"

#include "engines/pyxa/core/PropertyTables.h"

#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/xml/XmlHelper.h"

namespace kesp::pyxa {

namespace {
// Shared by the XML constructor and Serialize, so reading and writing use the same name.
const QString kElement = QStringLiteral("ParticleSystem");
}

ParticleSystem::ParticleSystem(const std::wstring& name)
    : ParticleObject(name, PropertyTables::ParticleSystem())
{
    SetTexture(ParticleTexture::Create());
}

// The colour settings are read before the texture, which is set once the members exist. Both are
// children of the system's own element.
ParticleSystem::ParticleSystem(const ledra::XmlNode& element)
    : ParticleObject(element, kElement, PropertyTables::ParticleSystem())
    , m_color(ColorSettings::CreateFromXml(element))
{
    SetTexture(
        ParticleTexture::CreateFromXml(ledra::XmlHelper::RequiredChild(element, QStringLiteral("ParticleTexture"))));
}

ParticleSystem::ParticleSystem(const ParticleSystem& source, unsigned options)
    : ParticleObject(source, options)
    , m_color(source.m_color)
{
    SetTexture(ParticleTexture::Copy(source.m_texture, options));
}

std::shared_ptr<ParticleSystem> ParticleSystem::Create(const std::wstring& name)
{
    return std::make_shared<ParticleSystem>(name);
}

std::shared_ptr<ParticleSystem> ParticleSystem::Create(const std::shared_ptr<Pyxa>& /*engine*/,
                                                       double particlesPerSecond)
{
    auto system = std::make_shared<ParticleSystem>(L"Particle System");
    // The rate is narrowed from double to float, so 0.1 is stored as the nearest float, about
    // 0.100000001. The other properties stay as the constructor left them.
    system->Properties()->SetStaticValue("particlesPerSecond", ledra::PropertyValue(float(particlesPerSecond)));
    return system;
}

std::shared_ptr<ParticleSystem> ParticleSystem::CreateFromXml(const ledra::XmlNode& element,
                                                              const LayerIDSet& validLayers)
{
    auto system = std::make_shared<ParticleSystem>(element);
    // With the default argument the set is empty and the picks stay, which is how an emitter loads
    // its systems.
    system->ClearInvalidLayerPickerValues(validLayers);
    return system;
}

std::shared_ptr<ParticleSystem> ParticleSystem::Copy(const std::shared_ptr<const ParticleSystem>& source,
                                                     unsigned options)
{
    return std::make_shared<ParticleSystem>(*source, options);
}

void ParticleSystem::SetTexture(const std::shared_ptr<ParticleTexture>& texture)
{
    // Refusing null here is what lets the methods below, and the emitters that list this texture,
    // use the pointer unchecked.
    ReplacePart(m_texture, texture, "A particle system needs a texture");
}

ledra::XmlNode ParticleSystem::Serialize(ledra::XmlNode parent) const
{
    // Must come first, as colour and texture are written into the element it returns.
    ledra::XmlNode element = SerializeCommon(parent, kElement);
    m_color.Serialize(element);
    m_texture->Serialize(element);
    return element;
}

int ParticleSystem::ClearInvalid3DUnrolledLayerPickerValues(const LayerIDSet& unrolled)
{
    // Passes a list of one entry, of the same form an emitter lists for this texture, so a system
    // can also be handled without its emitter.
    return ClearPicksNaming({{m_texture->ID(), m_texture->LayerPickerKeys(), m_texture->Properties()}}, unrolled);
}

void ParticleSystem::ClearInvalidLayerPickerValues(const LayerIDSet& valid)
{
    m_texture->ClearInvalidLayerPickerValues(valid);
}

} // namespace kesp::pyxa
