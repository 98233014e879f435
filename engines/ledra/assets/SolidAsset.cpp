#include "engines/ledra/assets/SolidAsset.h"

#include "engines/ledra/xml/ValueXml.h"
#include "engines/ledra/assets/OptionalValueXml.h"
#include "engines/ledra/xml/XmlHelper.h"

namespace kesp::ledra {

std::shared_ptr<SolidAsset> SolidAsset::Create(const std::wstring& name, const KespColor& color, int width, int height,
                                               double pixelAspectRatio)
{
    std::shared_ptr<SolidAsset> asset(new SolidAsset());
    asset->AssignNewID();
    asset->SetName(name);
    Data& data = asset->m_data.Mutable();
    data.color = color;
    data.width = width;
    data.height = height;
    data.pixelAspectRatio = pixelAspectRatio;
    data.par = AudioVideoSettings::PARFromValue(pixelAspectRatio);
    return asset;
}

SolidAsset::SolidAsset(const SolidAsset& source, unsigned options)
    : AbstractAsset(source, options)
    , m_data(source.m_data)
{
}

bool SolidAsset::SharesContentWith(const AbstractAsset& source, unsigned) const
{
    return m_data.SharesWith(static_cast<const SolidAsset&>(source).m_data);
}

void SolidAsset::SetPixelAspectRatio(double ratio)
{
    Data& data = m_data.Mutable();
    data.pixelAspectRatio = ratio;
    data.par = AudioVideoSettings::PARFromValue(ratio);
}

void SolidAsset::SetPixelAspectRatio(PAR par)
{
    Data& data = m_data.Mutable();
    data.par = par;
    if (par != PAR_Custom)
        data.pixelAspectRatio = AudioVideoSettings::PARValue(par);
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
    ValueXml::Append(element, QStringLiteral("Color"), m_data->color);
    XmlHelper::Append(element, QStringLiteral("Width"), m_data->width);
    XmlHelper::Append(element, QStringLiteral("Height"), m_data->height);
    XmlHelper::Append(element, QStringLiteral("PixelAspectRatio"), m_data->pixelAspectRatio);
    OptionalValueXml::Append(element, QStringLiteral("PixelAspectRatioCode"), static_cast<int>(m_data->par),
                             static_cast<int>(AudioVideoSettings::PARFromValue(m_data->pixelAspectRatio)));
}

void SolidAsset::ReadContent(const XmlNode& element, const std::shared_ptr<AbstractMediaBackend>&,
                             const std::shared_ptr<AbstractPluginManager>&,
                             const std::shared_ptr<AbstractEffect3DEngine>&, int)
{
    Data& data = m_data.Mutable();
    data.color = ValueXml::ReadColor(XmlHelper::RequiredChild(element, QStringLiteral("Color")));
    data.width = XmlHelper::ReadInt(element, QStringLiteral("Width"));
    data.height = XmlHelper::ReadInt(element, QStringLiteral("Height"));
    data.pixelAspectRatio = XmlHelper::ReadDouble(element, QStringLiteral("PixelAspectRatio"));
    data.par = static_cast<PAR>(
        OptionalValueXml::ReadInt(element, QStringLiteral("PixelAspectRatioCode"),
                                  static_cast<int>(AudioVideoSettings::PARFromValue(data.pixelAspectRatio)), 0, PAR_Custom));
}

} // namespace kesp::ledra
