#pragma once

#include "engines/ledra/xml/XmlNode.h"

#include "qvtl/QvID.h"

#include <array>
#include <memory>
#include <string>

namespace kesp::ledra {

/// One material of a 3D model: its illumination model and the files of its texture maps.
///
///   <Material> <ID/> <Name/> <IlluminationModel/> and one element per texture map that
///   names a file: "DiffuseTextureFilename" ... "SG_GlossinessTextureFilename".
class Model3DMaterial {
public:
    enum TextureMap {
        Diffuse, Specular, Bump, Normal, Emissive, Occlusion, Metallic, Roughness, ClearCoatIntensity,
        ClearCoatRoughness, ClearCoatNormal, SG_Specular, SG_Glossiness, TextureMapCount
    };

    static std::shared_ptr<Model3DMaterial> Create(const std::wstring& name);
    /// A copy with the same identifier (materials are named by it within their model).
    static std::shared_ptr<Model3DMaterial> Copy(const Model3DMaterial& source);
    static std::shared_ptr<Model3DMaterial> CreateFromXml(const XmlNode& element);
    XmlNode Serialize(XmlNode& parent) const;

    /// The element name of a texture map's file.
    static QString TextureElementName(TextureMap map);

    const qvtl::QvID& ID() const { return m_id; }
    const std::wstring& Name() const { return m_name; }
    void SetName(const std::wstring& name);
    int IlluminationModel() const { return m_illuminationModel; }
    void SetIlluminationModel(int model);
    const std::wstring& TextureMapFilename(TextureMap map) const { return m_textures[map]; }
    void SetTextureMapFilename(TextureMap map, const std::wstring& path);

private:
    Model3DMaterial() = default;

    qvtl::QvID m_id = qvtl::QvID::Null();
    std::wstring m_name;
    int m_illuminationModel = 0;
    std::array<std::wstring, TextureMapCount> m_textures;
};

} // namespace kesp::ledra
