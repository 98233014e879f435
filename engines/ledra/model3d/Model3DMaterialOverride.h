#pragma once

#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/xml/XmlNode.h"
#include "qvtl/QvID.h"

#include <memory>
#include <string>

namespace kesp::ledra {

class Model3DMaterialOverride;
using Model3DMaterialOverridePtr = std::shared_ptr<Model3DMaterialOverride>;

/// A model instance's replacement of the texture maps of one material of its model. For each
/// map M of "diffuse", "specular", "normal", "bump", "emissive", "occlusion", "metallic",
/// "roughness", "sgSpecular" and "sgGlossiness" the properties "<M>MapSource" (an int, see
/// `MapSource`) and "<M>MapLayerID" (the layer that supplies the map) exist, and "bumpMapScale".
///
///   <Model3DMaterialOverride> <ID/> <Name/> <Model3DMaterialID/> <Model3DAssetID/>
///     <PropertyManager/> </Model3DMaterialOverride>
class Model3DMaterialOverride {
public:
    /// Values of the "...MapSource" properties: no map (the material's own), the map from its
    /// file, or the picture of the layer in "<M>MapLayerID".
    enum MapSource : int { MapSourceNone = 0, MapSourceFromFile = 1, MapSourceLayer = 2 };

    static Model3DMaterialOverridePtr Create(const qvtl::QvID& assetId, const qvtl::QvID& materialId,
                                             const std::wstring& name);
    static Model3DMaterialOverridePtr Copy(const Model3DMaterialOverride& source, unsigned options);
    static Model3DMaterialOverridePtr Copy(const std::shared_ptr<const Model3DMaterialOverride>& source,
                                           unsigned options)
    {
        return Copy(*source, options);
    }
    static Model3DMaterialOverridePtr CreateFromXml(const XmlNode& element);
    XmlNode Serialize(XmlNode& parent) const;

    const qvtl::QvID& ID() const { return m_id; }
    const std::wstring& Name() const { return m_name; }
    void SetName(const std::wstring& name) { m_name = name; }
    const qvtl::QvID& Model3DMaterialID() const { return m_materialId; }
    const qvtl::QvID& Model3DAssetID() const { return m_assetId; }
    const PropertyManagerPtr& Properties() const { return m_properties; }

    /// Selection state of the editor; not saved and not copied.
    bool IsSelected() const { return m_selected; }
    void SetIsSelected(bool selected) { m_selected = selected; }

private:
    Model3DMaterialOverride() = default;
    static void DefineProperties(PropertyManager& properties);

    qvtl::QvID m_id;
    std::wstring m_name;
    qvtl::QvID m_materialId = qvtl::QvID::Null();
    qvtl::QvID m_assetId = qvtl::QvID::Null();
    PropertyManagerPtr m_properties;
    bool m_selected = false;
};

} // namespace kesp::ledra
