#include "engines/pyxa/effects/MuzzleFlash3DEffect.h"

#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/core/PropertyTables.h"

#include "engines/ledra/xml/XmlHelper.h"

#include <stdexcept>

namespace kesp::pyxa {

std::shared_ptr<MuzzleFlash3DEffect> MuzzleFlash3DEffect::Create()
{
    return std::make_shared<MuzzleFlash3DEffect>();
}

MuzzleFlash3DEffect::MuzzleFlash3DEffect() : Effect3D(PropertyTables::MuzzleFlash3DEffect())
{
    SetTexture(ParticleTexture::Create());
}

MuzzleFlash3DEffect::MuzzleFlash3DEffect(const ledra::XmlNode& element)
    : Effect3D(element, PropertyTables::MuzzleFlash3DEffect())
{
    SetTexture(ParticleTexture::CreateFromXml(
        ledra::XmlHelper::RequiredChild(element, QStringLiteral("ParticleTexture"))));
}

MuzzleFlash3DEffect::MuzzleFlash3DEffect(const MuzzleFlash3DEffect& source, unsigned options)
    : Effect3D(source, options)
{
    SetTexture(ParticleTexture::Copy(source.m_texture, options));
}

const qvtl::QvID& MuzzleFlash3DEffect::TypeID() const
{
    return EffectGUID::MuzzleFlash3DEffect;
}

void MuzzleFlash3DEffect::SetTexture(const std::shared_ptr<ParticleTexture>& texture)
{
    if (!texture)
        throw std::invalid_argument("A muzzle flash needs a texture");
    if (m_texture)
        Unfollow(m_texture->Observer());
    m_texture = texture;
    m_texture->SetParentID(ID());
    Follow(m_texture->Observer());
    Notify();
}

void MuzzleFlash3DEffect::ClearInvalidLayerPickerValues(const LayerIDSet& valid)
{
    Effect3D::ClearInvalidLayerPickerValues(valid);
    m_texture->ClearInvalidLayerPickerValues(valid);
}

void MuzzleFlash3DEffect::SerializeContent(ledra::XmlDocument& document, ledra::XmlNode& element) const
{
    m_texture->Serialize(document, element);
}

std::shared_ptr<Effect3D> MuzzleFlash3DEffect::Clone(unsigned options) const
{
    return std::make_shared<MuzzleFlash3DEffect>(*this, options);
}

const PropertyTable& MuzzleFlash3DEffect::Table() const
{
    return PropertyTables::MuzzleFlash3DEffect();
}

} // namespace kesp::pyxa
