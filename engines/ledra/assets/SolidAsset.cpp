#include "engines/ledra/assets/SolidAsset.h"

#include "engines/ledra/xml/ValueXml.h"
#include "engines/ledra/xml/XmlHelper.h"

namespace kesp::ledra {

std::shared_ptr<SolidAsset> SolidAsset::Create(const std::wstring& name, const KespColor& color, int width, int height,
                                               double pixelAspectRatio)
{
    std::shared_ptr<SolidAsset> asset(new SolidAsset());
    asset->AssignNewID();
    asset->SetName(name);
    asset->m_color = color;
    asset->m_width = width;
    asset->m_height = height;
    asset->m_pixelAspectRatio = pixelAspectRatio;
    return asset;
}

SolidAsset::SolidAsset(const SolidAsset& source, unsigned options)
    : AbstractAsset(source, options)
    , m_color(source.m_color)
    , m_width(source.m_width)
    , m_height(source.m_height)
    , m_pixelAspectRatio(source.m_pixelAspectRatio)
{
}

QString SolidAsset::ElementName() const
{
    return QStringLiteral("SolidAsset");
}

std::shared_ptr<AbstractAsset> SolidAsset::Copy(const std::shared_ptr<AbstractMediaBackend>&, unsigned options) const
{
    return std::shared_ptr<SolidAsset>(new SolidAsset(*this, options));
}

void SolidAsset::WriteContent(XmlNode& element) const
{
    ValueXml::Append(element, QStringLiteral("Color"), m_color);
    XmlHelper::Append(element, QStringLiteral("Width"), m_width);
    XmlHelper::Append(element, QStringLiteral("Height"), m_height);
    XmlHelper::Append(element, QStringLiteral("PixelAspectRatio"), m_pixelAspectRatio);
}

void SolidAsset::ReadContent(const XmlNode& element, const std::shared_ptr<AbstractMediaBackend>&,
                             const std::shared_ptr<AbstractPluginManager>&,
                             const std::shared_ptr<AbstractEffect3DEngine>&, int)
{
    m_color = ValueXml::ReadColor(XmlHelper::RequiredChild(element, QStringLiteral("Color")));
    m_width = XmlHelper::ReadInt(element, QStringLiteral("Width"));
    m_height = XmlHelper::ReadInt(element, QStringLiteral("Height"));
    m_pixelAspectRatio = XmlHelper::ReadDouble(element, QStringLiteral("PixelAspectRatio"));
}

} // namespace kesp::ledra
