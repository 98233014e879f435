/*
 * Carries what the export formats share: reading and writing presets as XML, typed access to their
 * properties, ranges, upgrades of old values and the checks made before an export. The properties
 * themselves belong to the format class and are reached through the virtual Properties(), which
 * must be filled before the helpers here are used. CreateFromXml chooses the format class by
 * element name; the class then calls back into ReadFormatElement and the range helpers. A
 * "_useSource" flag beside a property makes the timeline's value win over the stored one.
 */
#include "exporter/presets/ExportPreset.h"

#include "common/application/KespApplication.h"
#include "common/rows/TreeItem.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/ledra/xml/XmlParseException.h"
#include "exporter/ExportTask.h"
#include "exporter/presets/AVIExportPreset.h"
#include "exporter/presets/ImageSequenceExportPreset.h"
#include "exporter/presets/MOVExportPreset.h"
#include "exporter/presets/MP4ExportPreset.h"
#include "exporter/presets/WAVExportPreset.h"
#include "projectio/DirectoryUtilities.h"
#include "projectio/PresetUtilities.h"
#include "projectio/ProjectIO.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <boost/variant/get.hpp>

namespace kesp::ui::exporter {
namespace {

// Upper limit for a preset's width and height, even where the card can hold larger textures.
constexpr int kMaxExportSize = 8192;
// Must stay in rising order, as NextOfferedPcmSampleRateIndex takes the first larger entry.
// PcmSampleRateIndex and PcmSampleRateEditor use the same codes, so a change here has to be made
// there too.
constexpr int kOfferedPcmCodes[] = {0, 2, 3, 5, 6, 7, 8, 10, 11};

QString Tr(const char* text) { return QCoreApplication::translate("ExportPreset", text); }

// The names and comments of the shipped presets, which are shown translated.
[[maybe_unused]] const char* const kShippedTexts[] = {
    QT_TRANSLATE_NOOP("ExportPreset", "YouTube 1080p HD"),
    QT_TRANSLATE_NOOP("ExportPreset", "H.264 video and AAC audio at 1920 x 1080 for uploading to video sites."),
    QT_TRANSLATE_NOOP("ExportPreset", "PNG Sequence"),
    QT_TRANSLATE_NOOP("ExportPreset", "A numbered series of PNG images."),
    QT_TRANSLATE_NOOP("ExportPreset", "AVI Uncompressed"),
    QT_TRANSLATE_NOOP("ExportPreset", "Uncompressed RGB video and PCM audio."),
    QT_TRANSLATE_NOOP("ExportPreset", "WAV Audio"),
    QT_TRANSLATE_NOOP("ExportPreset", "Uncompressed PCM audio only."),
};

// Holds the replacement for the temporary file test, shared by all presets. While it is empty, the
// real test runs.
std::function<bool(const QString&)>& TemporaryFileHook()
{
    static std::function<bool(const QString&)> hook;
    return hook;
}

bool TemporaryFileOpens(const QString& templatePath)
{
    if (TemporaryFileHook())
        return TemporaryFileHook()(templatePath);
    // Opening creates a real file under a unique name; it is removed again when the probe goes out
    // of scope.
    QTemporaryFile probe(templatePath);
    return probe.open();
}

// A card maximum of 0 or less counts as unknown and gives 8192. Otherwise the smaller value holds:
// 4096 stays 4096, 16384 becomes 8192.
int CappedSize(int cardMaximum) { return cardMaximum > 0 ? std::min(cardMaximum, kMaxExportSize) : kMaxExportSize; }

} // namespace

int MaxExportWidth() { return CappedSize(glarn::GlarnOpenGLInfo::MaxTextureWidth()); }
int MaxExportHeight() { return CappedSize(glarn::GlarnOpenGLInfo::MaxTextureHeight()); }

int PcmSampleRateIndex(int hertz)
{
    switch (hertz) {
    case 8000: return 0;
    case 12000: return 2;
    case 16000: return 3;
    case 24000: return 5;
    case 32000: return 6;
    case 44100: return 7;
    case 88200: return 10;
    case 96000: return 11;
    // This is the code of 48000 Hz, which also serves any rate not listed: 22050 gives 8 as well.
    default: return 8;
    }
}

bool IsOfferedPcmSampleRateIndex(int code)
{
    return std::find(std::begin(kOfferedPcmCodes), std::end(kOfferedPcmCodes), code) != std::end(kOfferedPcmCodes);
}

// Gives the next offered code above the one passed: 1 gives 2, 4 gives 5, 9 gives 10, and from 11
// on it stays 11. An offered code moves on as well (7 gives 8), so test with
// IsOfferedPcmSampleRateIndex first.
int NextOfferedPcmSampleRateIndex(int code)
{
    for (int offered : kOfferedPcmCodes) {
        if (offered > code)
            return offered;
    }
    return 11;
}

ExportPreset::ExportPreset()
    : m_id(QUuid::createUuid())
    , m_name(Tr("New Preset"))
{
}

// A copy is a preset of its own: it gets a new id, counts as user-created and has none of the
// source's tasks. Name and comment are taken as displayed, that is translated for a shipped
// preset, because a user-created preset shows its texts exactly as stored.
ExportPreset::ExportPreset(const ExportPreset& source)
    : m_id(QUuid::createUuid())
    , m_name(source.DisplayName())
    , m_comment(source.Comment())
    , m_isUserCreated(true)
{
}

ExportPreset::~ExportPreset() = default;

bool ExportPreset::Validate(QStringList*, const QString*, const ledra::ProjectSettings*,
                            const ledra::AudioVideoSettings*) const
{
    return true;
}

// A shipped preset stores its name untranslated and looks it up at each call. A user's own name is
// never looked up, so it cannot be changed by a translation that happens to match.
QString ExportPreset::DisplayName() const
{
    return m_isUserCreated ? m_name : QCoreApplication::translate("ExportPreset", m_name.toUtf8().constData());
}

QString ExportPreset::Comment() const
{
    return m_isUserCreated ? m_comment : QCoreApplication::translate("ExportPreset", m_comment.toUtf8().constData());
}

ledra::AudioVideoSettings ExportPreset::OutputSettings() const
{
    ledra::AudioVideoSettings settings;
    const auto& properties = Properties();
    // Formats without a picture may have no such properties, or no property manager at all.
    const bool sized = properties && properties->HasProperty("width") && properties->HasProperty("height");
    // The width's flag decides for both sides. A size of 0 x 0 means that the preset names none,
    // either because it has no size or because it follows the timeline.
    settings.SetWidth(sized && !UsesSource("width") ? IntValue("width") : 0);
    settings.SetHeight(sized && !UsesSource("width") ? IntValue("height") : 0);
    // Unlike the size, a rate that is missing, follows the timeline or is not positive leaves the
    // default of the settings in place.
    if (properties && properties->HasProperty("frameRate") && !UsesSource("frameRate") && DoubleValue("frameRate") > 0)
        settings.SetFrameRate(DoubleValue("frameRate"));
    return settings;
}

// An empty function brings the real test back.
void ExportPreset::SetTemporaryFileHook(std::function<bool(const QString& templatePath)> hook)
{
    TemporaryFileHook() = std::move(hook);
}

bool ExportPreset::HasUseSourceFlag(const std::string& key) const
{
    const auto& properties = Properties();
    return properties && properties->HasProperty(key + "_useSource");
}

bool ExportPreset::UsesSource(const std::string& key) const
{
    if (!HasUseSourceFlag(key))
        return false;
    // The pointer form of boost::get yields null for another type instead of throwing, so a flag
    // that is no bool counts as off.
    const bool* flag = boost::get<bool>(&Properties()->StaticValue(key + "_useSource"));
    return flag && *flag;
}

// The reference is weak, so a preset does not keep its tasks alive.
void ExportPreset::AddTask(const std::weak_ptr<ExportTask>& task) { m_tasks.insert(task); }

void ExportPreset::RemoveTask(const std::shared_ptr<ExportTask>& task)
{
    m_tasks.erase(std::weak_ptr<ExportTask>(task));
}

std::set<std::shared_ptr<ExportTask>> ExportPreset::Tasks() const
{
    std::set<std::shared_ptr<ExportTask>> tasks;
    // Tasks that no longer exist are skipped, and the caller holds the others for as long as it
    // keeps the set.
    for (const auto& reference : m_tasks) {
        if (auto task = reference.lock())
            tasks.insert(std::move(task));
    }
    return tasks;
}

// Creates the value together with the flag that UsesSource reads. Use it for properties the
// timeline can supply; the others are created directly, without a flag.
void ExportPreset::CreateProperty(const std::string& key, const ledra::PropertyValue& value, bool useSourceDefault)
{
    Properties()->CreateProperty(key, value, 1, nullptr);
    Properties()->CreateProperty(key + "_useSource", useSourceDefault, 1, nullptr);
}

bool ExportPreset::CheckStreamsAndPath(const char* context, QStringList& messages, const QString* outputPath) const
{
    if (!ExportsVideo() && !ExportsAudio()) {
        messages << QCoreApplication::translate(context, "Video and/or Audio export must be enabled.");
        return false;
    }
    // Without a path only the streams are checked, so a preset can be tested before its output
    // file is known.
    return !outputPath || CheckOutputPath(*outputPath, messages);
}

// Checks the two demands CineForm makes: RGBA only in the 12-bit format, and a width and height in
// steps of 16 and 8. A wrong format does not end the check, so one call can report both problems.
bool ExportPreset::CheckCineForm(const char* context, QStringList& messages,
                                 const ledra::AudioVideoSettings* source) const
{
    bool ok = true;
    if (IntValue("imageChannels") == 1 && IntValue("cfhd_format") != 1) {
        messages << QCoreApplication::translate(
            context, "(GoPro Cineform) The format must be set to 12-bit RGB/RGBA to export RGBA.");
        ok = false;
    }
    const bool sizeFromSource = UsesSource("width");
    // The size comes from a timeline that was not given, so only the format check can be answered.
    if (!source && sizeFromSource)
        return ok;
    const int width = source && sizeFromSource ? source->Width() : IntValue("width");
    const int height = source && sizeFromSource ? source->Height() : IntValue("height");
    // 1920 x 1080 passes, being 120 x 16 by 135 x 8. 1366 x 768 fails, since 1366 leaves 6 when
    // divided by 16.
    if (width % 16 != 0 || height % 8 != 0) {
        messages << QCoreApplication::translate(
                        context,
                        "(GoPro Cineform) The width and height (%1 x %2) must be multiples of 16 and 8 "
                        "respectively.")
                        .arg(width)
                        .arg(height);
        return false;
    }
    return ok;
}

namespace {

// Clamps a property of type T to its range. False means only that the value is not a T, which
// tells the caller to try another type; a range that is reversed or of another type leaves the
// value alone and still gives true.
template <class T>
bool Clamp(ledra::PropertyManager& properties, const std::string& key)
{
    const ledra::PropertyValueRange range = properties.Range(key);
    const T* value = boost::get<T>(&properties.StaticValue(key));
    const T* minimum = boost::get<T>(&range.minimum);
    const T* maximum = boost::get<T>(&range.maximum);
    if (!value || !minimum || !maximum || *minimum > *maximum)
        return value != nullptr;
    if (*value < *minimum || *value > *maximum)
        properties.SetStaticValue(key, std::max(*minimum, std::min(*value, *maximum)));
    return true;
}

} // namespace

// Clamps every property that has a range, apart from those named in `kept`. Nothing is reported; a
// stored "scaleMode" of 9 with the range 0 to 3 simply becomes 3.
void ExportPreset::BringIntoRanges(const std::vector<const char*>& kept)
{
    auto& properties = *Properties();
    for (const std::string& key : properties.PropertyNames()) {
        if (!properties.HasRange(key) || std::find(kept.begin(), kept.end(), key) != kept.end())
            continue;
        if (key == "width" || key == "height") {
            // Within what any card may export only: a size beyond this card's stays, so that
            // the preset manager can leave the preset out.
            if (const int* size = boost::get<int>(&properties.StaticValue(key));
                size && (*size < 1 || *size > kMaxExportSize))
                properties.SetStaticValue(key, std::max(1, std::min(*size, kMaxExportSize)));
            // Must not go on to Clamp, whose range for these two ends at this card's maximum.
            continue;
        }
        // Tries int first, then double; a property of neither type keeps its value.
        if (!Clamp<int>(properties, key))
            Clamp<double>(properties, key);
    }
}

// Reads the limits from the ranges, which must hold ints by now, since this form of boost::get
// throws on any other type. A format therefore calls SetSizeRanges before it builds its tree.
boost::any ExportPreset::SizeEditor() const
{
    const ledra::PropertyValueRange widths = Properties()->Range("width");
    const ledra::PropertyValueRange heights = Properties()->Range("height");
    kivo::DimensionsEditor editor;
    editor.minimumWidth = boost::get<int>(widths.minimum);
    editor.maximumWidth = boost::get<int>(widths.maximum);
    editor.minimumHeight = boost::get<int>(heights.minimum);
    editor.maximumHeight = boost::get<int>(heights.maximum);
    editor.widthKey = "width";
    editor.heightKey = "height";
    editor.linkedKey = "widthAndHeightAreLinked";
    return editor;
}

// The entries come untranslated and are looked up in the context of the calling format class,
// where their texts have to be registered.
boost::any ExportPreset::ListEditor(const char* context, std::initializer_list<std::pair<const char*, int>> entries)
{
    kivo::IntegerListEditor editor;
    for (const auto& [text, value] : entries)
        editor.entries.push_back({QCoreApplication::translate(context, text), value});
    return editor;
}

boost::any ExportPreset::PcmSampleRateEditor(const char* context)
{
    // The codes skip 1, 4 and 9, which are not offered.
    return ListEditor(context,
                      {{"8000 Hz", 0},
                       {"12000 Hz", 2},
                       {"16000 Hz", 3},
                       {"24000 Hz", 5},
                       {"32000 Hz", 6},
                       {"44100 Hz", 7},
                       {"48000 Hz", 8},
                       {"88200 Hz", 10},
                       {"96000 Hz", 11}});
}

// Does nothing when the caller wants no report (null set) or when the row was not found.
void ExportPreset::AddRow(TreeRows* rows, const std::shared_ptr<common::TreeItem>& row)
{
    if (rows && row)
        rows->insert(row);
}

// Width and height are limited separately, so the proportions can change: on a card with a maximum
// of 4096, a size of 8000 x 2000 becomes 4096 x 2000. A side of 0 or less becomes 1.
void ExportPreset::LimitSizeToTheCard()
{
    Properties()->SetStaticValue("width", std::max(1, std::min(IntValue("width"), MaxExportWidth())));
    Properties()->SetStaticValue("height", std::max(1, std::min(IntValue("height"), MaxExportHeight())));
}

// Replaces a code that is not offered by the next higher one, so 4 becomes 5 (24000 Hz). Offered
// codes stay as they are, which makes a second call harmless.
void ExportPreset::UpgradePcmSampleRate()
{
    const int code = IntValue("pcm_sampleRate");
    if (!IsOfferedPcmSampleRateIndex(code))
        Properties()->SetStaticValue("pcm_sampleRate", NextOfferedPcmSampleRateIndex(code));
}

int ExportPreset::PcmSampleRateCode(const ledra::AudioVideoSettings& timeline) const
{
    // The timeline stores its own rate code, which is first turned into hertz and then into a PCM
    // code. A timeline rate outside the offered ones is therefore exported with code 8, 48000 Hz.
    if (UsesSource("pcm_sampleRate"))
        return PcmSampleRateIndex(ledra::AudioVideoSettings::AudioSampleRateValue(timeline.AudioSampleRate()));
    return IntValue("pcm_sampleRate");
}

// The flag of the width speaks for both sides, as in OutputSettings and CheckCineForm, so the pair
// never mixes a timeline width with a stored height.
std::pair<int, int> ExportPreset::ExportSize(const ledra::AudioVideoSettings& timeline) const
{
    if (UsesSource("width"))
        return {timeline.Width(), timeline.Height()};
    return {IntValue("width"), IntValue("height")};
}

double ExportPreset::ExportFrameRate(const ledra::AudioVideoSettings& timeline) const
{
    return UsesSource("frameRate") ? timeline.FrameRate() : DoubleValue("frameRate");
}

// This form of boost::get throws if the property holds another type, and int and double are not
// converted into each other. "frameRate" must thus be stored as 25.0, not 25, for DoubleValue to
// read it.
int ExportPreset::IntValue(const std::string& key) const { return boost::get<int>(Properties()->StaticValue(key)); }

double ExportPreset::DoubleValue(const std::string& key) const
{
    return boost::get<double>(Properties()->StaticValue(key));
}

bool ExportPreset::BoolValue(const std::string& key) const { return boost::get<bool>(Properties()->StaticValue(key)); }

void ExportPreset::SetIntRange(std::string_view key, int minimum, int maximum)
{
    Properties()->SetRange(key, minimum, maximum);
}

// The upper ends depend on the graphics card, so the same preset can have different ranges on two
// machines.
void ExportPreset::SetSizeRanges()
{
    SetIntRange("width", 1, MaxExportWidth());
    SetIntRange("height", 1, MaxExportHeight());
}

// Writes the part common to all formats. The name is not in it, and ReadEnvelope accordingly
// leaves the name untouched.
void ExportPreset::WriteEnvelope(ledra::XmlNode& formatElement) const
{
    ledra::XmlNode envelope = formatElement.AppendElementNode(QStringLiteral("ExportPreset"));
    envelope.SetAttribute(QStringLiteral("Version"), QStringLiteral("0"));
    envelope.SetAttribute(QStringLiteral("IsUserCreated"), m_isUserCreated ? QStringLiteral("1") : QStringLiteral("0"));
    // The stored text, not Comment(): a translated comment in the file could no longer be looked
    // up for another language.
    envelope.AppendTextElementNode(QStringLiteral("Comment"), m_comment);
}

void ExportPreset::ReadEnvelope(const ledra::XmlNode& envelope)
{
    common::ProjectIO::ExpectNodeName(envelope, QStringLiteral("ExportPreset"));
    common::ProjectIO::ReadVersion(envelope, 0, QStringLiteral("Version"));
    const bool userCreated = common::PresetUtilities::ReadUShortAttribute(envelope, QStringLiteral("IsUserCreated"));
    const ledra::XmlNode comment = envelope.ChildNode(QStringLiteral("Comment"));
    common::ProjectIO::ExpectNode(comment, QStringLiteral("Comment"));
    // Both members are set after the checks above, so an exception there leaves the preset's old
    // values in place.
    m_isUserCreated = userCreated;
    m_comment = comment.Text();
}

// Reads the format's element into this preset and returns its version, by which the caller decides
// on upgrades. The element must have the name `type` and contain an envelope and a property
// manager.
unsigned ExportPreset::ReadFormatElement(const ledra::XmlNode& element, const QString& type, unsigned maxVersion)
{
    common::ProjectIO::ExpectNodeName(element, type);
    const unsigned version = common::ProjectIO::ReadVersion(element, maxVersion, QStringLiteral("Version"));
    const ledra::XmlNode envelope = element.ChildNode(QStringLiteral("ExportPreset"));
    common::ProjectIO::ExpectNode(envelope, QStringLiteral("ExportPreset"));
    ReadEnvelope(envelope);
    const ledra::XmlNode properties = element.ChildNode(QStringLiteral("PropertyManager"));
    common::ProjectIO::ExpectNode(properties, QStringLiteral("PropertyManager"));
    // Called from a format's constructor, this reaches that class's own member and puts a new
    // manager into it. Ranges set on an earlier manager are gone, so they have to be set after
    // this call.
    Properties() = ledra::PropertyManager::CreateFromXml(properties);
    return version;
}

// Throws at the first key that is absent and names it in the exception. Only presence is tested,
// not the type of the value.
void ExportPreset::RequireKeys(const std::vector<const char*>& keys) const
{
    for (const char* key : keys) {
        if (!Properties()->HasProperty(key))
            throw ledra::XmlParseException(ledra::XmlParseException::InvalidValue, key);
    }
}

void ExportPreset::WriteFormatElement(ledra::XmlNode& root, unsigned version) const
{
    // The type is also the element name that CreateFromXml compares, so the two must agree or the
    // preset cannot be read back.
    ledra::XmlNode element = root.AppendElementNode(FormatInfo().type);
    element.SetAttribute(QStringLiteral("Version"), QString::number(version));
    WriteEnvelope(element);
    Properties()->Serialize(element);
}

// Only the first child of the "Preset" element is looked at. Null is returned for another root, an
// empty one or an unknown format name.
ExportPresetPtr ExportPreset::CreateFromXml(const ledra::XmlNode& root)
{
    if (root.IsNull() || root.Name() != QLatin1String("Preset"))
        return nullptr;
    const ledra::XmlNode element = root.FirstChildNode();
    if (element.IsNull())
        return nullptr;
    const QString name = element.Name();
    if (name == QLatin1String("MP4"))
        return MP4ExportPreset::Create(element);
    // Built directly, as is WAV below, so an exception thrown while reading passes on to the
    // caller. AVI goes through its Create, which gives null instead.
    if (name == QLatin1String("ImageSequence"))
        return std::make_shared<ImageSequenceExportPreset>(element);
    if (name == QLatin1String("AVI"))
        return AVIExportPreset::Create(element);
    if (name == QLatin1String("MOV"))
        return MOVExportPreset::Create(element);
    if (name == QLatin1String("WAV"))
        return std::make_shared<WAVExportPreset>(element);
    return nullptr;
}

QString ExportPreset::PresetsDirectory() { return common::KespApplication::RegistryPath(L"ExportPresets"); }

QString ExportPreset::PresetFilePath(const QString& name)
{
    QString safe = name;
    // Characters that Windows does not allow in file names become dashes: "A/B: 1" is stored as
    // "A-B- 1.cvxp". Names that differ only in such characters share one file.
    for (QChar c : QStringLiteral("/:*?\"<>\\|"))
        safe.replace(c, QLatin1Char('-'));
    return QStringLiteral("%1/%2.%3").arg(PresetsDirectory(), safe, QStringLiteral("cvxp"));
}

// Goes from the folder to the file, the volume, the free space and last a real write, and stops at
// the first failure, so at most one message is added. The output file itself need not exist yet.
bool ExportPreset::CheckOutputPath(const QString& path, QStringList& messages)
{
    const QFileInfo file(path);
    const QString directory = file.absolutePath();
    if (!QFileInfo(directory).isDir()) {
        messages << Tr("The export directory '%1' does not exist.\nPlease create the directory and check that you "
                       "have permission to write to it.")
                        .arg(QDir::toNativeSeparators(directory));
        return false;
    }
    // Only a file that is already there can be write-protected; for a new one the write test below
    // decides.
    if (file.exists() && !file.isWritable()) {
        messages << Tr("The export file path '%1' is not writable.\nPlease check that the file is not Read-only and "
                       "that you have permission to write to it.")
                        .arg(QDir::toNativeSeparators(file.absoluteFilePath()));
        return false;
    }
    const QStorageInfo volume(directory);
    if (!volume.isValid() || !volume.isReady()) {
        messages << Tr("The volume '%1' is invalid or unavailable.\nPlease check the drive/volume and try again.")
                        .arg(volume.rootPath());
        return false;
    }
    if (!ExportDelegate::CheckFreeSpace(directory, nullptr)) {
        messages << Tr("The volume '%1' has less than %2 MBs available.\nPlease free some space and try again.")
                        .arg(volume.rootPath())
                        .arg(ExportDelegate::kMinimumFreeMB);
        return false;
    }
    // Permissions are tried out by creating a file next to the output, named after it;
    // QTemporaryFile replaces the XXXXXX with random letters, so no existing file is touched.
    if (!TemporaryFileOpens(QStringLiteral("%1/%2_XXXXXX").arg(QFileInfo(path).path(), file.fileName()))) {
        // Only a volume mounted read-only is the volume's fault; otherwise it is the folder's.
        if (common::DirectoryUtilities::QueryVolume(directory).readOnly)
            messages << Tr("The volume '%1' is read only.\nPlease check the drive/volume and try again.")
                            .arg(volume.rootPath());
        else
            messages << Tr("The export directory '%1' is not writable.\nPlease check that you have permission to "
                           "write to it.")
                            .arg(QDir::toNativeSeparators(directory));
        return false;
    }
    return true;
}

} // namespace kesp::ui::exporter
