#include "engines/ledra/assets/ImageAsset.h"

#include "engines/ledra/xml/XmlHelper.h"

#include <QFileInfo>

namespace kesp::ledra {

std::shared_ptr<ImageAsset> ImageAsset::Create(const std::wstring& path)
{
    std::shared_ptr<ImageAsset> asset(new ImageAsset());
    asset->AssignNewID();
    asset->m_filename = path;
    asset->SetName(QFileInfo(QString::fromStdWString(path)).fileName().toStdWString());
    return asset;
}

ImageAsset::ImageAsset(const ImageAsset& source, unsigned options)
    : AbstractAsset(source, options)
    , m_filename(source.m_filename)
    , m_width(source.m_width)
    , m_height(source.m_height)
    , m_pixelAspectRatio(source.m_pixelAspectRatio)
{
}

QString ImageAsset::ElementName() const
{
    return QStringLiteral("ImageAsset");
}

std::shared_ptr<AbstractAsset> ImageAsset::Copy(const std::shared_ptr<AbstractMediaBackend>&, unsigned options) const
{
    return std::shared_ptr<ImageAsset>(new ImageAsset(*this, options));
}

void ImageAsset::WriteContent(XmlNode& element) const
{
    XmlHelper::Append(element, QStringLiteral("Filename"), m_filename);
    XmlHelper::Append(element, QStringLiteral("Width"), m_width);
    XmlHelper::Append(element, QStringLiteral("Height"), m_height);
    XmlHelper::Append(element, QStringLiteral("PixelAspectRatio"), m_pixelAspectRatio);
}

void ImageAsset::ReadContent(const XmlNode& element, const std::shared_ptr<AbstractMediaBackend>&,
                             const std::shared_ptr<AbstractPluginManager>&,
                             const std::shared_ptr<AbstractEffect3DEngine>&, int)
{
    m_filename = XmlHelper::ReadWString(element, QStringLiteral("Filename"));
    m_width = XmlHelper::ReadInt(element, QStringLiteral("Width"));
    m_height = XmlHelper::ReadInt(element, QStringLiteral("Height"));
    m_pixelAspectRatio = XmlHelper::ReadDouble(element, QStringLiteral("PixelAspectRatio"));
}

} // namespace kesp::ledra
