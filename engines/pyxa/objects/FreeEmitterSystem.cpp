/*
 * Extends the shared emitter with a texture and colour settings of its own. The base constructors
 * set up the shape, direction and particle systems, and the constructors here add the rest.
 * Serialization and the two layer picker overrides follow the same pattern: the base part first,
 * then the additions.
 */
#include "engines/pyxa/objects/FreeEmitterSystem.h"

#include "engines/pyxa/core/PropertyTables.h"

#include "engines/ledra/xml/XmlHelper.h"

namespace kesp::pyxa {

namespace {
const QString kElement = QStringLiteral("FreeEmitterSystem");
}

FreeEmitterSystem::FreeEmitterSystem(const std::wstring& name)
    : EmitterSystem(name, PropertyTables::FreeEmitterSystem())
{
    SetTexture(ParticleTexture::Create());
}

// The colour settings come from a child of the emitter's own element. Building them in the
// initializer list avoids their assignment operator, which would count as an edit.
FreeEmitterSystem::FreeEmitterSystem(const ledra::XmlNode& element)
    : EmitterSystem(element, kElement, PropertyTables::FreeEmitterSystem())
    , m_color(ColorSettings::CreateFromXml(element))
{
    SetTexture(
        ParticleTexture::CreateFromXml(ledra::XmlHelper::RequiredChild(element, QStringLiteral("ParticleTexture"))));
}

// The colour settings are copied by value, while the texture is copied with the options because it
// is an object with its own ID.
FreeEmitterSystem::FreeEmitterSystem(const FreeEmitterSystem& source, unsigned options)
    : EmitterSystem(source, options)
    , m_color(source.m_color)
{
    SetTexture(ParticleTexture::Copy(source.m_texture, options));
}

std::shared_ptr<FreeEmitterSystem> FreeEmitterSystem::Create(const std::wstring& name)
{
    return std::make_shared<FreeEmitterSystem>(name);
}

// The engine argument is not used; this overload differs from the one above by its fixed name.
std::shared_ptr<FreeEmitterSystem> FreeEmitterSystem::Create(const std::shared_ptr<Pyxa>& /*engine*/)
{
    return std::make_shared<FreeEmitterSystem>(L"Mobile Emitter");
}

std::shared_ptr<FreeEmitterSystem> FreeEmitterSystem::CreateFromXml(const ledra::XmlNode& element,
                                                                    const LayerIDSet& validLayers)
{
    auto emitter = std::make_shared<FreeEmitterSystem>(element);
    // Called on the finished object, so one call reaches the shape, the texture of each particle
    // system and the emitter's own texture.
    emitter->ClearInvalidLayerPickerValues(validLayers);
    return emitter;
}

std::shared_ptr<FreeEmitterSystem> FreeEmitterSystem::Copy(const std::shared_ptr<const FreeEmitterSystem>& source,
                                                           unsigned options)
{
    return std::make_shared<FreeEmitterSystem>(*source, options);
}

void FreeEmitterSystem::SetTexture(const std::shared_ptr<ParticleTexture>& texture)
{
    ReplacePart(m_texture, texture, "A mobile emitter needs a texture");
}

ledra::XmlNode FreeEmitterSystem::Serialize(ledra::XmlNode parent) const
{
    ledra::XmlNode element = SerializeCommon(parent, kElement);
    // Adds shape, direction and particle systems before colour and texture.
    SerializeParts(element);
    m_color.Serialize(element);
    m_texture->Serialize(element);
    return element;
}

void FreeEmitterSystem::LayerPickerPropertyNames(int selector, std::vector<LayerPickerEntry>& list) const
{
    EmitterSystem::LayerPickerPropertyNames(selector, list);
    // Listed for both selectors, like the particle systems' textures, whatever the emitter's shape
    // is.
    list.push_back({m_texture->ID(), m_texture->LayerPickerKeys(), m_texture->Properties()});
}

void FreeEmitterSystem::ClearInvalidLayerPickerValues(const LayerIDSet& valid)
{
    // Without this call, stale picks in the shape and in the particle systems would stay.
    EmitterSystem::ClearInvalidLayerPickerValues(valid);
    m_texture->ClearInvalidLayerPickerValues(valid);
}

} // namespace kesp::pyxa
