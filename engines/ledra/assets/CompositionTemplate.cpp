#include "engines/ledra/assets/CompositionTemplate.h"

#include "engines/ledra/xml/XmlHelper.h"

#include <algorithm>

namespace kesp::ledra {

bool CompositionTemplate::IsPropertyPublished(const PublishedProperty& property) const
{
    return std::find(m_published.begin(), m_published.end(), property) != m_published.end();
}

void CompositionTemplate::PublishProperty(const PublishedProperty& property)
{
    if (!IsPropertyPublished(property))
        m_published.push_back(property);
}

void CompositionTemplate::UnpublishProperty(const PublishedProperty& property)
{
    m_published.erase(std::remove(m_published.begin(), m_published.end(), property), m_published.end());
}

std::vector<CompositionTemplate::PublishedProperty> CompositionTemplate::GetLayerSubObjectPublishedProperties(
    const qvtl::QvID& layerId, const qvtl::QvID& subObjectId) const
{
    std::vector<PublishedProperty> found;
    for (const PublishedProperty& property : m_published) {
        if (property.layerId == layerId && property.subObjectId == subObjectId)
            found.push_back(property);
    }
    return found;
}

void CompositionTemplate::Serialize(XmlNode& parent) const
{
    if (m_published.empty())
        return;
    XmlNode element = parent.AppendElementNode(QStringLiteral("Template"));
    for (const PublishedProperty& property : m_published) {
        XmlNode child = element.AppendElementNode(QStringLiteral("PublishedProperty"));
        XmlHelper::Append(child, QStringLiteral("LayerID"), property.layerId);
        XmlHelper::Append(child, QStringLiteral("SubObjectID"), property.subObjectId);
        XmlHelper::Append(child, QStringLiteral("PropertyKey"), property.key);
    }
}

CompositionTemplate CompositionTemplate::CreateFromXml(const XmlNode& element)
{
    CompositionTemplate result;
    if (element.IsNull())
        return result;
    for (XmlNode child = element.ChildNode(QStringLiteral("PublishedProperty")); !child.IsNull();
         child = child.NextSiblingNode(QStringLiteral("PublishedProperty"))) {
        PublishedProperty property;
        property.layerId = XmlHelper::ReadQvID(child, QStringLiteral("LayerID"));
        property.subObjectId = XmlHelper::ReadQvID(child, QStringLiteral("SubObjectID"));
        property.key = XmlHelper::ReadWString(child, QStringLiteral("PropertyKey"));
        result.PublishProperty(property);
    }
    return result;
}

} // namespace kesp::ledra
