#include "exporter/presets/ImageSequenceExportPreset.h"

#include <QCoreApplication>

#include <algorithm>
#include <tuple>

namespace kesp::ui::exporter {
namespace {

QString Tr(const char* text) { return QCoreApplication::translate("ImageSequenceExportPreset", text); }

// OpenEXR compressions 5 to 7 are lossy formats that the 32-bit float writer does not take.
constexpr int kLastFloat32Compression = 4;
constexpr int kPizCompression = 1;

} // namespace

ImageSequenceExportPreset::ImageSequenceExportPreset()
    : m_properties(ledra::PropertyManager::Create())
{
    auto& p = *m_properties;
    p.CreateProperty("format", 0, 1, nullptr);
    p.CreateProperty("prefix", std::wstring(L"image"), 1, nullptr);
    p.CreateProperty("fileNameExample", std::wstring(), 1, nullptr);
    CreateProperty("width", 1920, true);
    CreateProperty("height", 1080, true);
    p.CreateProperty("widthAndHeightAreLinked", true, 1, nullptr);
    p.CreateProperty("scaleMode", 2, 1, nullptr);
    p.CreateProperty("imageChannels", 0, 1, nullptr);
    p.CreateProperty("exr_compression", 1, 1, nullptr);
    CreateProperty("colorBitDepth", 1001, true);
    CreateProperty("png_compression", 20, false);
    CreateProperty("jpg_quality", 80, true);
    SetRanges();
}

ImageSequenceExportPreset::ImageSequenceExportPreset(const ImageSequenceExportPreset& source)
    : ExportPreset(source)
    , m_properties(ledra::PropertyManager::Copy(source.m_properties, 0))
{
}

ImageSequenceExportPreset::ImageSequenceExportPreset(const ledra::XmlNode& element)
{
    const unsigned version = ReadFormatElement(element, QStringLiteral("ImageSequence"), 2);
    RequireKeys({"width", "height", "widthAndHeightAreLinked", "scaleMode", "format", "prefix", "fileNameExample",
                 "imageChannels", "exr_compression", "colorBitDepth"});
    if (version != 0)
        RequireKeys({"png_compression", "jpg_quality"});
    auto& p = *m_properties;
    if (version == 0) {
        if (IntValue("colorBitDepth") < 1001)
            p.SetStaticValue("colorBitDepth", 1001);
        if (!p.HasProperty("colorBitDepth_useSource"))
            p.CreateProperty("colorBitDepth_useSource", true, 1, nullptr);
        CreateProperty("png_compression", 20, false);
        CreateProperty("jpg_quality", 80, true);
    } else if (version == 1) {
        // Version 1 stored the compression as a quality.
        p.SetStaticValue("png_compression", 100 - IntValue("png_compression"));
    }
    SetRanges();
    BringIntoRanges();
}

ExportPresetPtr ImageSequenceExportPreset::Clone() const
{
    return ExportPresetPtr(new ImageSequenceExportPreset(*this));
}

const PresetFormat& ImageSequenceExportPreset::FormatInfo() const
{
    static const PresetFormat format{QStringLiteral("ImageSequence"), Tr("Image Sequence"),
                                     Tr("Image Sequence (.png, .jpg, .bmp, .exr)")};
    return format;
}

void ImageSequenceExportPreset::SetRanges()
{
    SetSizeRanges();
    SetIntRange("scaleMode", 0, 3);
    SetIntRange("imageChannels", 0, 1);
    SetIntRange("exr_compression", 0, 7);
    SetIntRange("colorBitDepth", 1001, 1002);
    SetIntRange("png_compression", 0, 100);
    SetIntRange("jpg_quality", 0, 100);
}

void ImageSequenceExportPreset::WriteXml(ledra::XmlNode& root) const { WriteFormatElement(root, 2); }

bool ImageSequenceExportPreset::Validate(QStringList* messages, const QString* outputPath,
                                         const ledra::ProjectSettings*, const ledra::AudioVideoSettings*) const
{
    if (!outputPath)
        return true;
    QStringList ignored;
    return CheckOutputPath(*outputPath, messages ? *messages : ignored);
}

ImageSequenceExportDelegate::Settings ImageSequenceExportPreset::WriterSettings(
    const ledra::ProjectSettings& project, const ledra::AudioVideoSettings& timeline) const
{
    ImageSequenceExportDelegate::Settings s;
    s.format = IntValue("format");
    std::tie(s.width, s.height) = ExportSize(timeline);
    s.scaleMode = IntValue("scaleMode");
    s.channels = IntValue("imageChannels");
    s.frameCount = static_cast<int>(timeline.FrameCount());
    s.prefix = QString::fromStdWString(boost::get<std::wstring>(m_properties->StaticValue("prefix")));
    s.quality = -1;
    if (s.format == ImageSequenceExportDelegate::PNG && !UsesSource("png_compression"))
        s.quality = 100 - IntValue("png_compression");
    else if (s.format == ImageSequenceExportDelegate::JPEG && !UsesSource("jpg_quality"))
        s.quality = IntValue("jpg_quality");
    const int depth = UsesSource("colorBitDepth") ? int(project.ColorBitDepth()) : IntValue("colorBitDepth");
    s.exrBitDepth = std::max(depth, 1001);
    s.exrCompression = IntValue("exr_compression");
    if (s.exrBitDepth == 1002 && s.exrCompression > kLastFloat32Compression)
        s.exrCompression = kPizCompression;
    s.linear = project.UseLinearColor();
    return s;
}

ExportDelegatePtr ImageSequenceExportPreset::CreateExportDelegate(const ledra::ProjectSettings& project,
                                                                  const ledra::AudioVideoSettings& timeline,
                                                                  const QString& outputPath, QStringList* messages)
{
    if (!Validate(messages, &outputPath, &project, &timeline))
        return nullptr;
    ImageSequenceExportDelegate::Settings settings = WriterSettings(project, timeline);
    settings.directory = outputPath;
    return std::make_shared<ImageSequenceExportDelegate>(settings);
}

} // namespace kesp::ui::exporter
