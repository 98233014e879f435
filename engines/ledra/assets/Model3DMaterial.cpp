#include "engines/ledra/assets/Model3DMaterial.h"

#include "engines/ledra/assets/Model3DChangeCounter.h"
#include "engines/ledra/xml/XmlHelper.h"

namespace kesp::ledra {

namespace {

const char* const kTextureElements[Model3DMaterial::TextureMapCount] = {
    "DiffuseTextureFilename",          "SpecularTextureFilename",
    "BumpTextureFilename",             "NormalTextureFilename",
    "EmissiveTextureFilename",         "OcclusionTextureFilename",
    "MetallicTextureFilename",         "RoughnessTextureFilename",
    "ClearCoatIntensityTextureFilename", "ClearCoatRoughnessTextureFilename",
    "ClearCoatNormalTextureFilename",  "SG_SpecularTextureFilename",
    "SG_GlossinessTextureFilename",
};

} // namespace

std::shared_ptr<Model3DMaterial> Model3DMaterial::Create(const std::wstring& name)
{
    std::shared_ptr<Model3DMaterial> material(new Model3DMaterial());
    material->m_id = qvtl::QvID::Generate();
    material->m_name = name;
    return material;
}

std::shared_ptr<Model3DMaterial> Model3DMaterial::Copy(const Model3DMaterial& source)
{
    return std::shared_ptr<Model3DMaterial>(new Model3DMaterial(source));
}

void Model3DMaterial::SetName(const std::wstring& name)
{
    m_name = name;
    Model3DChangeCounter::Bump();
}

void Model3DMaterial::SetIlluminationModel(int model)
{
    m_illuminationModel = model;
    Model3DChangeCounter::Bump();
}

void Model3DMaterial::SetTextureMapFilename(TextureMap map, const std::wstring& path)
{
    m_textures[map] = path;
    Model3DChangeCounter::Bump();
}

QString Model3DMaterial::TextureElementName(TextureMap map)
{
    return QString::fromLatin1(kTextureElements[map]);
}

XmlNode Model3DMaterial::Serialize(XmlNode& parent) const
{
    XmlNode element = parent.AppendElementNode(QStringLiteral("Material"));
    XmlHelper::Append(element, QStringLiteral("ID"), m_id);
    XmlHelper::Append(element, QStringLiteral("Name"), m_name);
    XmlHelper::Append(element, QStringLiteral("IlluminationModel"), m_illuminationModel);
    for (int map = 0; map < TextureMapCount; ++map) {
        if (!m_textures[map].empty())
            XmlHelper::Append(element, TextureElementName(static_cast<TextureMap>(map)), m_textures[map]);
    }
    return element;
}

std::shared_ptr<Model3DMaterial> Model3DMaterial::CreateFromXml(const XmlNode& element)
{
    XmlHelper::ExpectNodeName(element, QStringLiteral("Material"));
    std::shared_ptr<Model3DMaterial> material(new Model3DMaterial());
    material->m_id = XmlHelper::ReadQvID(element, QStringLiteral("ID"));
    material->m_name = XmlHelper::ReadWString(element, QStringLiteral("Name"));
    material->m_illuminationModel = XmlHelper::ReadInt(element, QStringLiteral("IlluminationModel"));
    for (int map = 0; map < TextureMapCount; ++map) {
        const XmlNode texture = element.ChildNode(TextureElementName(static_cast<TextureMap>(map)));
        if (!texture.IsNull())
            material->m_textures[map] = texture.Text().toStdWString();
    }
    return material;
}

} // namespace kesp::ledra
