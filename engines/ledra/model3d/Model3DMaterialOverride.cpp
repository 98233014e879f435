/*
 * Builds, copies, saves and loads the override of one material, which is a set of identifiers, a
 * name and a property set. Create runs DefineProperties itself and CreateFromXml hands it to the
 * property reader, so new and loaded overrides start from one list of definitions; Copy takes its
 * set from the source instead. The private constructor leaves the property pointer null, so each
 * factory sets it before returning the object, and Serialize and Copy dereference it without a
 * test.
 */
#include "engines/ledra/model3d/Model3DMaterialOverride.h"

#include "engines/ledra/layers/ObjectXml.h"
#include "engines/ledra/xml/XmlHelper.h"

#include <string>

namespace kesp::ledra {

void Model3DMaterialOverride::DefineProperties(PropertyManager& p)
{
    const int output = PropertyManager::Flag_AffectsOutput | PropertyManager::Flag_RequestRender;
    // Each entry is a key prefix: "diffuse" gives "diffuseMapSource" and "diffuseMapLayerID".
    // Renaming an entry renames both properties for whoever looks them up.
    static const char* const maps[] = {"diffuse",   "specular", "normal",    "bump",       "emissive",
                                       "occlusion", "metallic", "roughness", "sgSpecular", "sgGlossiness"};
    for (const char* map : maps) {
        // The enum value is stored as a plain int, so the property holds an int and not a
        // MapSource.
        p.CreateProperty(std::string(map) + "MapSource", PropertyValue(static_cast<int>(MapSourceNone)), output);
        p.CreateProperty(std::string(map) + "MapLayerID", PropertyValue(qvtl::QvID::Null()), output);
    }
    const PropertyValueRange percent(PropertyValue(0.0f), PropertyValue(1000.0f));
    // The one property here that can be animated, and the one with a range: it starts at 100 and
    // runs from 0 to 1000.
    p.CreateProperty("bumpMapScale", PropertyValue(100.0f), output | PropertyManager::Flag_CanAnimate, &percent);
}

Model3DMaterialOverridePtr Model3DMaterialOverride::Create(const qvtl::QvID& assetId, const qvtl::QvID& materialId,
                                                           const std::wstring& name)
{
    Model3DMaterialOverridePtr material(new Model3DMaterialOverride());
    material->m_assetId = assetId;
    material->m_materialId = materialId;
    material->m_name = name;
    material->m_properties = PropertyManager::Create();
    DefineProperties(*material->m_properties);
    return material;
}

Model3DMaterialOverridePtr Model3DMaterialOverride::Copy(const Model3DMaterialOverride& source, unsigned options)
{
    Model3DMaterialOverridePtr material(new Model3DMaterialOverride());
    // Without this option the copy keeps the identifier that its own construction gave it.
    if (ObjectXml::KeepsIdentifiers(options))
        material->m_id = source.m_id;
    material->m_name = source.m_name;
    material->m_materialId = source.m_materialId;
    material->m_assetId = source.m_assetId;
    material->m_properties = ObjectXml::CopyProperties(*source.m_properties, options);
    return material;
}

// The element names have to match those CreateFromXml reads; a name changed on one side only
// breaks the round trip.
XmlNode Model3DMaterialOverride::Serialize(XmlNode& parent) const
{
    XmlNode element = parent.AppendElementNode(QStringLiteral("Model3DMaterialOverride"));
    XmlHelper::Append(element, QStringLiteral("ID"), m_id);
    XmlHelper::Append(element, QStringLiteral("Name"), m_name);
    XmlHelper::Append(element, QStringLiteral("Model3DMaterialID"), m_materialId);
    XmlHelper::Append(element, QStringLiteral("Model3DAssetID"), m_assetId);
    ObjectXml::AppendProperties(element, *m_properties);
    return element;
}

Model3DMaterialOverridePtr Model3DMaterialOverride::CreateFromXml(const XmlNode& element)
{
    ObjectXml::ExpectElement(element, QStringLiteral("Model3DMaterialOverride"));
    Model3DMaterialOverridePtr material(new Model3DMaterialOverride());
    material->m_id = XmlHelper::ReadQvID(element, QStringLiteral("ID"));
    material->m_name = XmlHelper::ReadWString(element, QStringLiteral("Name"));
    material->m_materialId = XmlHelper::ReadQvID(element, QStringLiteral("Model3DMaterialID"));
    material->m_assetId = XmlHelper::ReadQvID(element, QStringLiteral("Model3DAssetID"));
    material->m_properties =
        ObjectXml::ReadProperties(element, typeid(Model3DMaterialOverride), &Model3DMaterialOverride::DefineProperties);
    return material;
}

} // namespace kesp::ledra
