#pragma once

#include "engines/ledra/xml/XmlNode.h"
#include "qvtl/QvID.h"

#include <string>
#include <vector>

namespace kesp::ledra {

/// The properties a composite shot publishes so that its instances on the editing sequence can
/// set them. A property is named by its layer, the sub-object of the layer that owns it (an
/// effect or a mask; the null identifier for the layer itself) and its key.
///
///   <Template> <PublishedProperty> <LayerID/> <SubObjectID/> <PropertyKey/> </PublishedProperty>...
///   </Template>            (written only when something is published)
class CompositionTemplate {
public:
    struct PublishedProperty {
        qvtl::QvID layerId = qvtl::QvID::Null();
        qvtl::QvID subObjectId = qvtl::QvID::Null();
        std::wstring key;
        bool operator==(const PublishedProperty& other) const
        {
            return layerId == other.layerId && subObjectId == other.subObjectId && key == other.key;
        }
    };

    bool HasPublishedProperties() const { return !m_published.empty(); }
    const std::vector<PublishedProperty>& PublishedProperties() const { return m_published; }
    bool IsPropertyPublished(const PublishedProperty& property) const;
    /// Appends the property unless it is published already.
    void PublishProperty(const PublishedProperty& property);
    void UnpublishProperty(const PublishedProperty& property);
    /// The published properties of one sub-object of a layer, in publishing order.
    std::vector<PublishedProperty> GetLayerSubObjectPublishedProperties(const qvtl::QvID& layerId,
                                                                        const qvtl::QvID& subObjectId) const;

    /// Appends the "Template" element to `parent` when something is published.
    void Serialize(XmlNode& parent) const;
    /// Reads a "Template" element; a null element gives an empty template.
    static CompositionTemplate CreateFromXml(const XmlNode& element);

    bool operator==(const CompositionTemplate& other) const { return m_published == other.m_published; }

private:
    std::vector<PublishedProperty> m_published;
};

} // namespace kesp::ledra
