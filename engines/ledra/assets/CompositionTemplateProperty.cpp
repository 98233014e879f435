/*
 * Builds the values that name one publishable property of a composite shot, and compares and
 * hashes them. The factories start from an empty property and fill in what their owner supplies,
 * so an unset sub-object stays null and an unset attribute stays AttributeNone. Identifiers are
 * copied out of the layer, mask or effect, so the value keeps no link to that object. Equality and
 * hash cover the same five fields, which lets CompositionTemplate use the properties as set keys.
 */
#include "engines/ledra/assets/CompositionTemplateProperty.h"

#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/masks/Mask.h"

#include <QString>

#include <functional>

namespace kesp::ledra {

CompositionTemplateProperty::CompositionTemplateProperty(const qvtl::QvID& layerId, const qvtl::QvID& subObjectId,
                                                         const std::wstring& key)
    : m_type(subObjectId.IsNull() ? ObjectLayer : ObjectEffect)
    , m_layerId(layerId)
    , m_subObjectId(subObjectId)
    , m_name(QString::fromStdWString(key).toStdString())
{
}

CompositionTemplateProperty CompositionTemplateProperty::ForLayer(const AbstractLayer& layer, const std::string& key)
{
    CompositionTemplateProperty property;
    property.m_layerId = layer.ID();
    property.m_name = key;
    return property;
}

CompositionTemplateProperty CompositionTemplateProperty::ForLayer(const AbstractLayer& layer, int attribute)
{
    CompositionTemplateProperty property;
    property.m_layerId = layer.ID();
    property.m_attribute = attribute;
    return property;
}

CompositionTemplateProperty CompositionTemplateProperty::ForMask(const Mask& mask, const std::string& key)
{
    CompositionTemplateProperty property;
    property.m_type = ObjectMask;
    property.m_layerId = mask.ParentID();
    property.m_subObjectId = mask.ID();
    property.m_name = key;
    return property;
}

CompositionTemplateProperty CompositionTemplateProperty::ForEffect(const EffectInstance& effect, const std::string& key)
{
    CompositionTemplateProperty property;
    property.m_type = ObjectEffect;
    property.m_layerId = effect.ParentID();
    property.m_subObjectId = effect.ID();
    property.m_name = key;
    return property;
}

CompositionTemplateProperty CompositionTemplateProperty::ForText(const AbstractLayer& textLayer)
{
    // Gives the same value as publishing the layer itself, so the two compare equal.
    return ForLayer(textLayer, AttributeLayer);
}

bool CompositionTemplateProperty::operator==(const CompositionTemplateProperty& other) const
{
    return m_type == other.m_type && m_layerId == other.m_layerId && m_subObjectId == other.m_subObjectId
        && m_name == other.m_name && m_attribute == other.m_attribute;
}

std::size_t CompositionTemplateProperty::Hash::operator()(const CompositionTemplateProperty& property) const noexcept
{
    const qvtl::QvID::Hash ids;
    std::size_t seed = ids(property.m_layerId);
    const auto combine = [&seed](std::size_t value) {
        seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
    };
    combine(ids(property.m_subObjectId));
    combine(std::hash<std::string>()(property.m_name));
    // Type and attribute share one number: a mask's ordinary property gives 31, an effect's 62, a
    // layer's visibility 2.
    combine(std::size_t(property.m_type) * 31u + std::size_t(property.m_attribute));
    return seed;
}

} // namespace kesp::ledra
