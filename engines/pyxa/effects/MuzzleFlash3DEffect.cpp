/*
 * Keeps a muzzle flash and its single texture together, the texture holding the layer picker and
 * the effect holding the other settings. Construction, reading and copying all install the texture
 * through SetTexture, so it is never null and has the effect as its parent. Remapping and clearing
 * of unrolled layers go through EffectTypes, which finds the picker by way of Texture().
 */
#include "engines/pyxa/effects/MuzzleFlash3DEffect.h"

#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/core/PropertyTables.h"
#include "engines/pyxa/effects/EffectTypes.h"

#include "engines/ledra/xml/XmlHelper.h"

#include <stdexcept>

namespace kesp::pyxa {

std::shared_ptr<MuzzleFlash3DEffect> MuzzleFlash3DEffect::Create(const std::wstring& name)
{
    // The cast holds because EffectTypes registers this class as the maker for this identifier.
    return std::static_pointer_cast<MuzzleFlash3DEffect>(EffectTypes::Create(EffectGUID::MuzzleFlash3DEffect, name));
}

MuzzleFlash3DEffect::MuzzleFlash3DEffect() { SetTexture(ParticleTexture::Create()); }

void MuzzleFlash3DEffect::SetTexture(const std::shared_ptr<ParticleTexture>& texture)
{
    // Refusing null before the assignment keeps the old texture in place, and other methods use
    // m_texture without a test.
    if (!texture)
        throw std::invalid_argument("A muzzle flash needs a texture");
    m_texture = texture;
    m_texture->SetParentID(ID());
}

void MuzzleFlash3DEffect::ClearInvalidLayerPickerValues(const LayerIDSet& valid)
{
    m_texture->ClearInvalidLayerPickerValues(valid);
}

void MuzzleFlash3DEffect::CopyContent(const ledra::Abstract3DEffect& source, unsigned options)
{
    // The texture is copied, not shared, so the two effects can be edited apart.
    SetTexture(ParticleTexture::Copy(static_cast<const MuzzleFlash3DEffect&>(source).m_texture, options));
}

void MuzzleFlash3DEffect::WriteContent(ledra::XmlNode& content) const { m_texture->Serialize(content); }

void MuzzleFlash3DEffect::ReadContent(const ledra::XmlNode& content)
{
    SetTexture(
        ParticleTexture::CreateFromXml(ledra::XmlHelper::RequiredChild(content, QStringLiteral("ParticleTexture"))));
}

void MuzzleFlash3DEffect::DefineProperties(ledra::PropertyManager& properties)
{
    PropertySets::Define(properties, PropertyTables::MuzzleFlash3DEffect());
}

void MuzzleFlash3DEffect::RemapLayerPickers(const std::unordered_map<qvtl::QvID, qvtl::QvID>& map)
{
    EffectTypes::RemapLayerPickers(*this, map);
}

int MuzzleFlash3DEffect::ClearInvalid3DUnrolledLayerPickerValues(const std::unordered_set<qvtl::QvID>& unrolled)
{
    return EffectTypes::ClearInvalid3DUnrolledLayerPickerValues(*this, unrolled);
}

} // namespace kesp::pyxa
