/*
 * Describes a still image by path, size, pixel aspect and alpha, and moves that description to and
 * from XML. Create fills it by probing the file through Qt's image reader, while ReadContent takes
 * the stored values from the element without opening the file. The fields sit in one shared data
 * block: setters go through Mutable, and a copy starts out on its source's block. Status and the
 * editor checks go back to the disk on each call, so their answers can change while the asset does
 * not.
 */
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/XmlFields.h"

#include "engines/ledra/assets/OptionalValueXml.h"
#include "engines/ledra/xml/XmlHelper.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPixelFormat>

namespace kesp::ledra {

std::shared_ptr<ImageAsset> ImageAsset::Create(const std::wstring& path)
{
    std::shared_ptr<ImageAsset> asset(new ImageAsset());
    asset->AssignNewID();
    // The path has to be stored before ReadFileFacts runs, which takes it from the data block.
    asset->m_data.Mutable().filename = path;
    asset->SetName(QFileInfo(QString::fromStdWString(path)).fileName().toStdWString());
    asset->ReadFileFacts();
    return asset;
}

namespace {

// Counts the bits that carry image data, not those a pixel occupies in memory: RGB32 fills four
// bytes but its last one is unused, so it gives 24, and RGBX64 gives 48 in the same way. Formats
// not listed use Qt's own count.
int BitsPerPixel(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: return 1;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Alpha8: return 8;
    case QImage::Format_Grayscale16: return 16;
    case QImage::Format_RGB32:
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
    case QImage::Format_RGBX8888: return 24;
    case QImage::Format_RGBX64: return 48;
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied: return 64;
    default: return QImage::toPixelFormat(format).bitsPerPixel();
    }
}

} // namespace

void ImageAsset::ReadFileFacts()
{
    Data& data = m_data.Mutable();
    const QString path = QString::fromStdWString(data.filename);
    // With no file to probe, the fields keep what they held, which for a new asset means zero size
    // and bit count; Status tells this case apart by looking at the disk itself.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    QImageReader reader(path);
    QSize size = reader.size();
    QImage::Format format = reader.imageFormat();
    bool alpha = false;
    if (!size.isValid() || format == QImage::Format_Invalid || format == QImage::Format_Indexed8) {
        // Some readers (TGA, EXR) know the facts only once they read the image, and a palette
        // may or may not hold transparent entries.
        const QImage image = reader.read();
        size = image.size();
        format = image.format();
        alpha = image.hasAlphaChannel();
    } else {
        alpha = QImage::toPixelFormat(format).alphaUsage() == QPixelFormat::UsesAlpha;
    }
    // A failed read gives a null image whose size of 0 by 0 still counts as valid in Qt, so it is
    // the format test that catches it.
    if (!size.isValid() || format == QImage::Format_Invalid) {
        data.unreadable = true;
        return;
    }
    data.width = size.width();
    data.height = size.height();
    data.bitCount = BitsPerPixel(format);
    data.hasAlpha = alpha;
    // Decided by the extension alone, ignoring case: "plate.EXR" is premultiplied even when it has
    // no alpha channel, and "plate.png" is straight.
    data.originalAlpha = QFileInfo(path).suffix().compare(QLatin1String("exr"), Qt::CaseInsensitive) == 0
        ? AlphaMode_Premultiplied
        : AlphaMode_Straight;
}

AlphaMode ImageAsset::Alpha() const
{
    return m_data->overriddenAlpha.first ? m_data->overriddenAlpha.second : m_data->originalAlpha;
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
    // The cast is unchecked, so the source must be an ImageAsset.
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
    // The defaults given here must match the fallbacks in ReadContent, since a value equal to its
    // default is left out of the element and comes back only through that fallback.
    OptionalValueXml::Append(element, QStringLiteral("AlphaOverridden"), m_data->overriddenAlpha.first, false);
    OptionalValueXml::Append(element, QStringLiteral("Alpha"), static_cast<int>(m_data->overriddenAlpha.second),
                             static_cast<int>(AlphaMode_Straight));
}

void ImageAsset::ReadContent(const XmlNode& element, const std::shared_ptr<AbstractMediaBackend>&,
                             const std::shared_ptr<AbstractPluginManager>&,
                             const std::shared_ptr<AbstractEffect3DEngine>&, int)
{
    Data& data = m_data.Mutable();
    const XmlFields fields(element);
    data.filename = fields.ReadWString("Filename");
    data.width = fields.ReadInt("Width");
    data.height = fields.ReadInt("Height");
    data.aspect = PixelAspect::Read(fields);
    data.overriddenAlpha = {
        fields.BoolOr("AlphaOverridden", false),
        static_cast<AlphaMode>(fields.IntOr("Alpha", AlphaMode_Straight, 0, AlphaMode_Premultiplied))};
}

bool ImageAsset::SavedBy(const QString& editor) const
{
    const QString path = QString::fromStdWString(m_data->filename);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    QImageReader reader(path);
    // A file without the text gives an empty string, which matches neither editor. Case and
    // surrounding blanks don't count, and whatever follows the name is accepted: " dremo 2"
    // matches "Dremo".
    return reader.text(QStringLiteral("Software")).trimmed().startsWith(editor, Qt::CaseInsensitive);
}

bool ImageAsset::IsDremoFile() const { return SavedBy(QStringLiteral("Dremo")); }

bool ImageAsset::IsZavoraImageFile() const { return SavedBy(QStringLiteral("Zavora Image")); }

int ImageAsset::Status() const
{
    const std::wstring& name = m_data->filename;
    if (name.empty() || !QFileInfo(QString::fromStdWString(name)).isFile())
        return Status_Missing;
    // The flag comes from the probe in ReadFileFacts; nothing is decoded here. It is looked at
    // after the disk check, so an unreadable file that has since been removed reports as missing.
    return m_data->unreadable ? Status_Unreadable : Status_Found;
}

} // namespace kesp::ledra
