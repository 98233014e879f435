/*
 * Holds the settings of an image sequence export as named properties, shows them as rows of a
 * property view, and turns them into the settings of the writer. Edits reach OnPropertyChanged,
 * which adjusts dependent values and rows through a weak reference to the last tree built, so
 * CreatePropertyTree has to run before edits have any effect there. Presets read from XML are
 * first brought up to the current version and then limited to the ranges. For an export, the path
 * is checked first, then the properties are combined with the project and the timeline, and the
 * output path becomes the writer's directory.
 */
#include "exporter/presets/ImageSequenceExportPreset.h"

#include "common/rows/EditorDescriptors.h"
#include "common/rows/TreeItem.h"
#include "engines/kivo/EditorDescriptors.h"

#include <QCoreApplication>
#include <QRegExp>

#include <boost/variant/get.hpp>

#include <algorithm>
#include <tuple>

namespace kesp::ui::exporter {
namespace {

QString Tr(const char* text) { return QCoreApplication::translate("ImageSequenceExportPreset", text); }

// OpenEXR compressions 5 to 7 are lossy formats that the 32-bit float writer does not take.
constexpr int kLastFloat32Compression = 4;
constexpr int kPizCompression = 1;
constexpr const char* kContext = "ImageSequenceExportPreset";
constexpr int kRowFlags = 3;

// Codes 0 to 4 mean the same in both lists, so a stored value in that range stays valid when the
// editor is exchanged.
boost::any CompressionEditor(bool float32)
{
    if (float32)
        return ExportPreset::ListEditor(kContext,
                                        {{"Uncompressed", 0}, {"PIZ", 1}, {"ZIP", 2}, {"ZIPS", 3}, {"RLE", 4}});
    return ExportPreset::ListEditor(
        kContext,
        {{"Uncompressed", 0}, {"PIZ", 1}, {"ZIP", 2}, {"ZIPS", 3}, {"RLE", 4}, {"PXR24", 5}, {"B44", 6}, {"B44A", 7}});
}

common::IntegerEditor PercentEditor()
{
    common::IntegerEditor editor;
    editor.minimum = 0;
    editor.maximum = 100;
    editor.displayMinimum = 0;
    editor.displayMaximum = 100;
    editor.suffix = Tr("%");
    editor.showSlider = true;
    return editor;
}

// The array order has to match the codes of the "Format" list: 1 gives "jpg", 3 gives "exr". Any
// other code gives an empty string.
QString FormatExtension(int format)
{
    static const char* const kExtensions[] = {"png", "jpg", "bmp", "exr"};
    return format >= 0 && format < 4 ? QString::fromLatin1(kExtensions[format]) : QString();
}

} // namespace

ImageSequenceExportPreset::ImageSequenceExportPreset()
    : m_properties(ledra::PropertyManager::Create())
{
    auto& p = *m_properties;
    p.CreateProperty("format", 0, 1, nullptr);
    p.CreateProperty("prefix", std::wstring(L"image"), 1, nullptr);
    p.CreateProperty("fileNameExample", std::wstring(), 1, nullptr);
    // The inherited CreateProperty also makes the "_useSource" flag, while the calls through p
    // make the value alone. With the flag set, 1920 x 1080 counts only once the preset stops
    // following the timeline.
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

std::shared_ptr<common::TreeItem> ImageSequenceExportPreset::CreatePropertyTree()
{
    using common::TreeItem;
    auto root = TreeItem::CreateRoot();
    // Stored before the rows are filled, because the OnPropertyChanged calls at the end find the
    // tree through it.
    m_tree = root;
    const qvtl::QvID groupId = qvtl::QvID::Generate();
    auto group = TreeItem::CreatePropertyItem(groupId, Tr("Video"), "exportVideo", boost::any(), kRowFlags);
    // Returns the row just appended, so that a caller can go on configuring it, as the
    // "Dimensions" row does with its search terms.
    const auto add = [&](const char* label, const char* key, const boost::any& editor) {
        group->AppendChild(TreeItem::CreatePropertyItem(groupId, Tr(label), key, editor, kRowFlags));
        return group->Children().back();
    };
    add("Format", "format", ListEditor(kContext, {{"PNG", 0}, {"JPG", 1}, {"BMP", 2}, {"OpenEXR", 3}}));
    kivo::LineEditor prefix;
    prefix.maximumLength = 20;
    // Accepts word characters only, at least one, which keeps spaces, dots and path separators out
    // of the file names.
    prefix.validatorPattern = QRegExp(QStringLiteral("^\\w+$"));
    add("Prefix", "prefix", prefix);
    add("Example", "fileNameExample", kivo::LabelEditor{});
    add("Dimensions", "width", SizeEditor())->SetSearchTerms({Tr("Width"), Tr("Height")});
    add("Scale Mode", "scaleMode",
        ListEditor(kContext,
                   {{"Center", 0},
                    {"Ignore Aspect Ratio", 1},
                    {"Keep Aspect Ratio", 2},
                    {"Keep Aspect Ratio By Expanding", 3}}));
    add("Channels", "imageChannels", ListEditor(kContext, {{"RGB", 0}, {"RGBA", 1}}));
    // Two rows carry the label "Compression". They are never visible together, since this one
    // needs format 3 and the PNG one format 0.
    add("Compression", "exr_compression", CompressionEditor(false));
    add("Color Bit Depth", "colorBitDepth", ListEditor(kContext, {{"16-bit Float", 1001}, {"32-bit Float", 1002}}));
    add("Compression", "png_compression", PercentEditor());
    add("Quality", "jpg_quality", PercentEditor());
    root->AppendChild(group);
    // Replays a change of each property to bring visibility, enabled states, the example name and
    // the compression list in line with the current values. It needs the group attached to the
    // root, because rows are looked up from there.
    for (const std::string& key : m_properties->PropertyNames())
        OnPropertyChanged(key, nullptr, nullptr);
    return root;
}

void ImageSequenceExportPreset::OnPropertyChanged(const std::string& key, TreeRows* visibilityChanged,
                                                  TreeRows* rowsChanged)
{
    using common::TreeItem;
    // Without a living tree the value corrections below are skipped as well; WriterSettings
    // therefore repeats the one for the compression.
    const auto root = m_tree.lock();
    if (!root)
        return;
    const auto row = [&root](const char* rowKey) { return TreeItem::FindByKey(root, rowKey); };
    if (key == "format" || key == "prefix") {
        const int format = IntValue("format");
        const bool channelsChoosable = format == 0 || format == 3;
        // JPG and BMP are written as RGB only, so the value is reset along with disabling the row.
        // Returning to PNG enables the row again but leaves RGB selected.
        if (!channelsChoosable)
            m_properties->SetStaticValue("imageChannels", 0);
        const auto channels = row("imageChannels");
        channels->SetStateFlags(TreeItem::StateEnabled, channelsChoosable);
        AddRow(rowsChanged, channels);
        const auto png = row("png_compression");
        const auto jpeg = row("jpg_quality");
        png->SetVisible(format == 0, nullptr);
        jpeg->SetVisible(format == 1, nullptr);
        AddRow(visibilityChanged, png);
        AddRow(visibilityChanged, jpeg);
        const QString prefix = QString::fromStdWString(boost::get<std::wstring>(m_properties->StaticValue("prefix")));
        // Prefix "image" with format 1 gives "imageXXXX.jpg". Both arguments are filled in one
        // pass, so a "%2" inside the prefix would stay as it is.
        m_properties->SetStaticValue("fileNameExample",
                                     QStringLiteral("%1XXXX.%2").arg(prefix, FormatExtension(format)).toStdWString());
        AddRow(rowsChanged, row("fileNameExample"));
        for (const char* exrKey : {"exr_compression", "colorBitDepth"}) {
            const auto exrRow = row(exrKey);
            exrRow->SetVisible(format == 3, nullptr);
            AddRow(visibilityChanged, exrRow);
        }
    } else if (key == "colorBitDepth" || key == "colorBitDepth_useSource") {
        // While the depth follows the source, the stored 1002 does not count and the full
        // compression list stays on offer.
        const bool float32 = IntValue("colorBitDepth") == 1002 && !UsesSource("colorBitDepth");
        if (float32 && IntValue("exr_compression") > kLastFloat32Compression)
            m_properties->SetStaticValue("exr_compression", kPizCompression);
        const auto compression = row("exr_compression");
        compression->SetEditor(CompressionEditor(float32), nullptr);
        AddRow(rowsChanged, compression);
    }
}

// The property set is copied rather than shared, so edits to one preset leave the other alone. The
// tree is not carried over.
ImageSequenceExportPreset::ImageSequenceExportPreset(const ImageSequenceExportPreset& source)
    : ExportPreset(source)
    , m_properties(ledra::PropertyManager::Copy(source.m_properties, 0))
{
}

ImageSequenceExportPreset::ImageSequenceExportPreset(const ledra::XmlNode& element)
{
    // Has to come first, since it supplies the property set that everything below reads and
    // changes.
    const unsigned version = ReadFormatElement(element, QStringLiteral("ImageSequence"), 2);
    RequireKeys({"width", "height", "widthAndHeightAreLinked", "scaleMode", "format", "prefix", "fileNameExample",
                 "imageChannels", "exr_compression", "colorBitDepth"});
    if (version != 0)
        RequireKeys({"png_compression", "jpg_quality"});
    auto& p = *m_properties;
    if (version == 0) {
        // Version 0 files may hold smaller codes, and they may lack the flag and the two quality
        // properties, which get the same defaults as in a new preset.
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
    // Set after the upgrade so that properties added there get their ranges too. The limiting then
    // turns a hand-edited "scaleMode" of 9 into 3, for example.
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

// Writes the newest version the reader accepts. Since loaded presets are already converted, an
// older number here would make the next load invert "png_compression" again, 20 turning into 80.
void ImageSequenceExportPreset::WriteXml(ledra::XmlNode& root) const { WriteFormatElement(root, 2); }

bool ImageSequenceExportPreset::Validate(QStringList* messages, const QString* outputPath,
                                         const ledra::ProjectSettings*, const ledra::AudioVideoSettings*) const
{
    if (!outputPath)
        return true;
    // Takes the texts when the caller wants none, because CheckOutputPath needs a list to append
    // to.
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
    // Stays -1 for BMP and OpenEXR, and for PNG or JPG while their value follows the source.
    // Otherwise PNG inverts its compression, so 20 is passed as 80, and JPG passes its quality
    // unchanged.
    s.quality = -1;
    if (s.format == ImageSequenceExportDelegate::PNG && !UsesSource("png_compression"))
        s.quality = 100 - IntValue("png_compression");
    else if (s.format == ImageSequenceExportDelegate::JPEG && !UsesSource("jpg_quality"))
        s.quality = IntValue("jpg_quality");
    const int depth = UsesSource("colorBitDepth") ? int(project.ColorBitDepth()) : IntValue("colorBitDepth");
    // Raises a lower project depth to 1001, the smallest code the preset offers.
    s.exrBitDepth = std::max(depth, 1001);
    s.exrCompression = IntValue("exr_compression");
    // The editor cannot rule this out when the depth comes from the project: compression 6 with a
    // project depth of 1002 is written with 1 (PIZ). The stored property keeps its 6.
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
