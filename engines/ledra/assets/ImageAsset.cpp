#include "engines/ledra/assets/ImageAsset.h"

#include "engines/ledra/assets/OptionalValueXml.h"
#include "engines/ledra/xml/XmlHelper.h"

#include <QFileInfo>

namespace kesp::ledra {

std::shared_ptr<ImageAsset> ImageAsset::Create(const std::wstring& path)
{
    std::shared_ptr<ImageAsset> asset(new ImageAsset());
    asset->AssignNewID();
    asset->m_data.Mutable().filename = path;
    asset->SetName(QFileInfo(QString::fromStdWString(path)).fileName().toStdWString());
    return asset;
}

ImageAsset::ImageAsset(const ImageAsset& source, unsigned options)
    : AbstractAsset(source, options)
    , m_data(source.m_data)
{
}

void ImageAsset::SetSize(int width, int height)
{
    Data& data = m_data.Mutable();
    data.width = width;
    data.height = height;
}

bool ImageAsset::SharesContentWith(const AbstractAsset& source, unsigned) const
{
    return m_data.SharesWith(static_cast<const ImageAsset&>(source).m_data);
}

void ImageAsset::SetPixelAspectRatio(double ratio) { m_data.Mutable().aspect.SetRatio(ratio); }

void ImageAsset::SetPixelAspectRatio(PAR par) { m_data.Mutable().aspect.SetCode(par); }

QString ImageAsset::ElementName() const { return QStringLiteral("ImageAsset"); }

std::shared_ptr<AbstractAsset> ImageAsset::Copy(const std::shared_ptr<AbstractMediaBackend>&, unsigned options) const
{
    return std::shared_ptr<ImageAsset>(new ImageAsset(*this, options));
}

void ImageAsset::WriteContent(XmlNode& element) const
{
    XmlHelper::Append(element, QStringLiteral("Filename"), m_data->filename);
    XmlHelper::Append(element, QStringLiteral("Width"), m_data->width);
    XmlHelper::Append(element, QStringLiteral("Height"), m_data->height);
    m_data->aspect.Write(element);
    OptionalValueXml::Append(element, QStringLiteral("AlphaOverridden"), m_data->overriddenAlpha.first, false);
    OptionalValueXml::Append(element, QStringLiteral("Alpha"), static_cast<int>(m_data->overriddenAlpha.second),
                             static_cast<int>(AlphaMode_Straight));
}

void ImageAsset::ReadContent(const XmlNode& element, const std::shared_ptr<AbstractMediaBackend>&,
                             const std::shared_ptr<AbstractPluginManager>&,
                             const std::shared_ptr<AbstractEffect3DEngine>&, int)
{
    Data& data = m_data.Mutable();
    data.filename = XmlHelper::ReadWString(element, QStringLiteral("Filename"));
    data.width = XmlHelper::ReadInt(element, QStringLiteral("Width"));
    data.height = XmlHelper::ReadInt(element, QStringLiteral("Height"));
    data.aspect = PixelAspect::Read(element);
    data.overriddenAlpha = {OptionalValueXml::ReadBool(element, QStringLiteral("AlphaOverridden"), false),
                            static_cast<AlphaMode>(OptionalValueXml::ReadInt(
                                element, QStringLiteral("Alpha"), AlphaMode_Straight, 0, AlphaMode_Premultiplied))};
}

int ImageAsset::Status() const
{
    const std::wstring& name = m_data->filename;
    return !name.empty() && QFileInfo(QString::fromStdWString(name)).isFile() ? Status_Found : Status_Missing;
}

} // namespace kesp::ledra
