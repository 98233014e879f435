/*
 * Keeps the settings of an H.264 and AAC export as properties, checks them against what the
 * encoders accept and builds the writer from them. Profile and level decide the permitted video
 * bit rates, so loading and OnPropertyChanged both work that range out again. The AAC rates on
 * offer depend on the encoder asked at run time, so stored ones are adjusted on loading. Validate
 * reports stored values that do not fit. CreateExportDelegate runs it first, then checks or adapts
 * the values it takes from the timeline and passes on one settings block per enabled stream.
 */
#include "exporter/presets/MP4ExportPreset.h"

#include "common/rows/TreeItem.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/qvmedia/QvAudioStreamEncoder.h"
#include "engines/qvmedia/QvEncoderH264.h"
#include "exporter/writers/MP4ExportDelegate.h"

#include <QCoreApplication>

#include <boost/any.hpp>
#include <boost/variant/get.hpp>

#include <algorithm>
#include <stdexcept>
#include <tuple>

namespace kesp::ui::exporter {
namespace {

QString Tr(const char* text) { return QCoreApplication::translate("MP4ExportPreset", text); }
// For messages only. The 'g' format drops trailing zeros: 10000000 gives "10" and 1500000 gives
// "1.5". Kbps works the same way, 192000 giving "192".
QString Mbps(int bitsPerSecond) { return QString::number(bitsPerSecond / 1000000.0, 'g'); }
QString Kbps(int bitsPerSecond) { return QString::number(bitsPerSecond / 1000.0, 'g'); }

// Presets up to version 3 stored a position in these two lists instead of the rate itself: sample
// rate 8 is 48000 and bit rate 6 is 192000. Order and length must therefore not change, even where
// a rate such as 11025 is no longer offered.
constexpr int kOldSampleRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000};
constexpr int kOldBitRates[] = {32000,  64000,  96000,  112000, 128000, 160000, 192000, 224000, 256000,
                                320000, 384000, 448000, 512000, 640000, 768000, 896000, 1024000};

// The array length is deduced, so the bounds test follows the list passed in. A bad position
// throws with the key in the text, which makes the element constructor fail and Create return
// null.
template <std::size_t N>
int AtPosition(const int (&list)[N], int position, const char* key)
{
    if (position < 0 || position >= int(N))
        throw std::out_of_range(std::string("list position out of range: ") + key);
    return list[position];
}

} // namespace

// The defaults select High profile (2), level 5.2 (15) and variable bit rate with a target of 10
// Mbps and a maximum of 15 Mbps. SetRanges must come last, since it reads the profile and level to
// work out the bit-rate limits.
MP4ExportPreset::MP4ExportPreset()
    : m_properties(ledra::PropertyManager::Create())
{
    auto& p = *m_properties;
    p.CreateProperty("exportVideo", true, 1, nullptr);
    CreateProperty("width", 1920, true);
    CreateProperty("height", 1080, true);
    p.CreateProperty("widthAndHeightAreLinked", true, 1, nullptr);
    p.CreateProperty("scaleMode", 2, 1, nullptr);
    p.CreateProperty("h264_profile", 2, 1, nullptr);
    p.CreateProperty("h264_level", 15, 1, nullptr);
    p.CreateProperty("h264_bitRateMode", 1, 1, nullptr);
    p.CreateProperty("h264_bitRate", 10000000, 1, nullptr);
    p.CreateProperty("h264_targetBitRate", 10000000, 1, nullptr);
    p.CreateProperty("h264_maxBitRate", 15000000, 1, nullptr);
    CreateProperty("frameRate", 25.0, true);
    p.CreateProperty("h264_aspectRatio", 0, 1, nullptr);
    p.CreateProperty("exportAudio", true, 1, nullptr);
    CreateProperty("aac_sampleRate", 48000, true);
    p.CreateProperty("aac_bitRate", 192000, 1, nullptr);
    SetRanges();
}

// The new preset gets its own property manager and starts without a tree, so a change made to it
// does not touch the rows shown for the source.
MP4ExportPreset::MP4ExportPreset(const MP4ExportPreset& source)
    : ExportPreset(source)
    , m_properties(ledra::PropertyManager::Copy(source.m_properties, 0))
{
}

// The old list positions are turned into real rates before anything is compared with the encoder,
// because the later steps expect Hz and bits per second. An exception from any step leaves no
// preset behind.
MP4ExportPreset::MP4ExportPreset(const ledra::XmlNode& element)
{
    const unsigned version = ReadFormatElement(element, QStringLiteral("MP4"), 4);
    RequireKeys({"exportVideo", "width", "height", "widthAndHeightAreLinked", "scaleMode", "h264_profile", "h264_level",
                 "h264_bitRateMode", "h264_bitRate", "h264_targetBitRate", "h264_maxBitRate", "frameRate",
                 "h264_aspectRatio", "exportAudio", "aac_sampleRate", "aac_bitRate"});
    SetRanges();
    auto& p = *m_properties;
    // Only aspect values 0 to 4 are known here; a higher one in a version 0 file becomes 0, square
    // pixels.
    if (version == 0 && IntValue("h264_aspectRatio") > 4)
        p.SetStaticValue("h264_aspectRatio", 0);
    if (version <= 2) {
        // Files up to version 2 may lack these flags. One that is present keeps its value, and an
        // absent one is created as false.
        for (const char* flag : {"width_useSource", "height_useSource"}) {
            if (!p.HasProperty(flag))
                p.CreateProperty(flag, false, 1, nullptr);
        }
    }
    if (version <= 3) {
        p.SetStaticValue("aac_sampleRate", AtPosition(kOldSampleRates, IntValue("aac_sampleRate"), "aac_sampleRate"));
        p.SetStaticValue("aac_bitRate", AtPosition(kOldBitRates, IntValue("aac_bitRate"), "aac_bitRate"));
    }
    // Applies to files of every version, since the encoder in use may not offer the stored rate.
    // Position 4 of an old file gives 22050, which is not on offer and moves to 24000 if the
    // encoder has it.
    const int nearest = NearestSupportedSampleRate(IntValue("aac_sampleRate"));
    if (nearest != IntValue("aac_sampleRate"))
        p.SetStaticValue("aac_sampleRate", nearest);
    const std::vector<int> bitRates = tso::media::QvEncoderAAC::SupportedBitrates(AACEncoderType());
    const int bitRate = IntValue("aac_bitRate");
    // A rate missing from the encoder's list becomes the first entry if it lies below that, and
    // the last entry otherwise. With an empty list the stored rate stays, which also keeps front
    // and back from being called on nothing.
    if (!bitRates.empty() && std::find(bitRates.begin(), bitRates.end(), bitRate) == bitRates.end())
        p.SetStaticValue("aac_bitRate", bitRate < bitRates.front() ? bitRates.front() : bitRates.back());
    // Bit rates are kept as stored: the checks name a rate the level does not allow.
    BringIntoRanges({"h264_bitRate", "h264_targetBitRate", "h264_maxBitRate"});
    // Needed a second time: BringIntoRanges may have altered the profile or the level, and the
    // limits of the three bit rates depend on both. The earlier call supplied the ranges that
    // BringIntoRanges works with.
    SetRanges();
}

ExportPresetPtr MP4ExportPreset::Create(const ledra::XmlNode& element) { return ReadOrNull<MP4ExportPreset>(element); }

// std::make_shared cannot reach the private copy constructor, so the object is created with new.
ExportPresetPtr MP4ExportPreset::Clone() const { return ExportPresetPtr(new MP4ExportPreset(*this)); }

const PresetFormat& MP4ExportPreset::FormatInfo() const
{
    static const PresetFormat format{QStringLiteral("MP4"), Tr(".mp4"), Tr("MPEG-4 (.mp4)")};
    return format;
}

QString MP4ExportPreset::FileFilter() const { return Tr("MP4 (*.mp4)"); }

void MP4ExportPreset::SetRanges()
{
    SetSizeRanges();
    SetIntRange("scaleMode", 0, 3);
    SetIntRange("h264_profile", 0, 3);
    SetIntRange("h264_level", 0, 15);
    SetIntRange("h264_bitRateMode", 0, 1);
    // Not a fixed range, unlike the others here. Whoever changes the profile or level has to set
    // it again, as OnPropertyChanged does.
    const ledra::PropertyValueRange bitRates = BitRateRange(IntValue("h264_profile"), IntValue("h264_level"));
    for (const char* key : {"h264_bitRate", "h264_targetBitRate", "h264_maxBitRate"})
        m_properties->SetRange(key, bitRates);
    m_properties->SetRange("frameRate", 1.0, 100.0);
    SetIntRange("h264_aspectRatio", 0, 4);
    SetIntRange("aac_sampleRate", 8000, 96000);
    SetIntRange("aac_bitRate", 32000, 1024000);
}

// The checks, the lists and the writer settings all take the encoder type from here, so they ask
// about the same encoder. The option is read on every call and not remembered.
int MP4ExportPreset::AACEncoderType() { return tso::media::QvMediaGetCodecOptions().softwareAAC == 0 ? 1 : 0; }

// The rates that both the encoder and the preset's own list contain, ascending and never empty. An
// encoder list of 48000, 22050, 44100 gives 44100 and 48000.
std::vector<int> MP4ExportPreset::SupportedSampleRates()
{
    static constexpr int kOffered[] = {8000, 12000, 16000, 24000, 32000, 44100, 48000, 88200, 96000};
    std::vector<int> encoder = tso::media::QvEncoderAAC::SupportedSampleRates(AACEncoderType());
    // set_intersection needs both inputs sorted. The encoder's list is sorted here, and kOffered
    // has to be kept in ascending order by hand.
    std::sort(encoder.begin(), encoder.end());
    std::vector<int> rates;
    std::set_intersection(encoder.begin(), encoder.end(), std::begin(kOffered), std::end(kOffered),
                          std::back_inserter(rates));
    // The fallback guarantees at least one entry, which NearestSupportedSampleRate relies on when
    // it calls back().
    if (rates.empty())
        rates.push_back(48000);
    return rates;
}

// Picks the first supported rate that is not below the request, not the closest one. With 44100
// and 48000 supported, 45000 gives 48000; a request above the whole list gives its last entry.
int MP4ExportPreset::NearestSupportedSampleRate(int hertz)
{
    const std::vector<int> rates = SupportedSampleRates();
    const auto above = std::lower_bound(rates.begin(), rates.end(), hertz);
    return above != rates.end() ? *above : rates.back();
}

namespace {

using common::TreeItem;
using kivo::IntegerListEditor;

constexpr int kRowFlags = 3;
constexpr int kSectionFlags = TreeItem::ItemCheckable | kRowFlags;

IntegerListEditor LevelList()
{
    // The stored level is the position in this list, so 10 means 4.0 and 15 means 5.2. The sixteen
    // entries match the range 0 to 15 in SetRanges and must keep their places.
    static const char* const kLevels[] = {"1.0", "1.1", "1.2", "1.3", "2.0", "2.1", "2.2", "3.0",
                                          "3.1", "3.2", "4.0", "4.1", "4.2", "5.0", "5.1", "5.2"};
    IntegerListEditor editor;
    for (int i = 0; i < int(std::size(kLevels)); ++i)
        editor.entries.push_back({QString::fromLatin1(kLevels[i]), i});
    return editor;
}

kivo::BitRateEditor BitRateEditorOf(const ledra::PropertyValueRange& range)
{
    kivo::BitRateEditor editor;
    // The limits are variants. The pointer form of boost::get gives null for another type instead
    // of throwing, and the editor then keeps its own default for that side.
    if (const int* minimum = boost::get<int>(&range.minimum))
        editor.minimum = *minimum;
    if (const int* maximum = boost::get<int>(&range.maximum))
        editor.maximum = *maximum;
    return editor;
}

/// The row of `key` among the section's children.
std::shared_ptr<TreeItem> Child(const std::shared_ptr<TreeItem>& section, const std::string& key)
{
    // Looks at direct children only and gives null when none matches. OnPropertyChanged uses the
    // result without a test, so each key it asks for must have a row in CreatePropertyTree.
    for (const auto& row : section->Children()) {
        if (row->PropertyKey() == key)
            return row;
    }
    return nullptr;
}

/// The section row of `key` under the root.
std::shared_ptr<TreeItem> Section(const std::shared_ptr<TreeItem>& root, const std::string& key)
{
    return Child(root, key);
}

} // namespace

std::shared_ptr<common::TreeItem> MP4ExportPreset::CreatePropertyTree()
{
    auto root = TreeItem::CreateRoot();
    m_tree = root;
    // One editor serves the three bit-rate rows because SetRanges gives their properties the same
    // limits.
    const kivo::BitRateEditor bitRates = BitRateEditorOf(m_properties->Range("h264_bitRate"));

    const qvtl::QvID videoId = qvtl::QvID::Generate();
    auto video = TreeItem::CreatePropertyItem(videoId, Tr("Video"), "exportVideo", boost::any(), kSectionFlags);
    const auto addVideo = [&](const char* label, const char* key, const boost::any& editor) {
        video->AppendChild(TreeItem::CreatePropertyItem(videoId, Tr(label), key, editor, kRowFlags));
    };
    // "videoCodec", like "audioCodec" and "audioChannels" below, is only a row key with a fixed
    // text. No property of that name is created, so the choice is neither stored nor checked.
    addVideo("Codec", "videoCodec", kivo::PlaceHolderEditor{Tr("H.264")});
    addVideo("Dimensions", "width", SizeEditor());
    video->Children().back()->SetSearchTerms({Tr("Width"), Tr("Height")});
    addVideo("Scale Mode", "scaleMode",
             ListEditor("MP4ExportPreset",
                        {{"Center", 0},
                         {"Ignore Aspect Ratio", 1},
                         {"Keep Aspect Ratio", 2},
                         {"Keep Aspect Ratio By Expanding", 3}}));
    addVideo("Frame Rate", "frameRate", kivo::FramerateEditor{});
    addVideo("Aspect Ratio", "h264_aspectRatio",
             ListEditor("MP4ExportPreset",
                        {{"Square Pixels (1.0)", 0},
                         {"DV NTSC (0.91)", 1},
                         {"DV NTSC Wide (1.21)", 2},
                         {"DV PAL (1.09)", 3},
                         {"DV PAL Wide (1.46)", 4}}));
    addVideo("Profile", "h264_profile", ListEditor("MP4ExportPreset", {{"Baseline", 0}, {"Main", 1}, {"High", 2}}));
    addVideo("Level", "h264_level", LevelList());
    addVideo("Encoding", "h264_bitRateMode",
             ListEditor("MP4ExportPreset", {{"Constant Bitrate", 0}, {"Variable Bitrate, 1 pass", 1}}));
    // All three rows are always built. OnPropertyChanged for "h264_bitRateMode" then hides either
    // the first or the other two.
    addVideo("Bitrate", "h264_bitRate", bitRates);
    addVideo("Target Bitrate", "h264_targetBitRate", bitRates);
    addVideo("Max. Bitrate", "h264_maxBitRate", bitRates);

    const qvtl::QvID audioId = qvtl::QvID::Generate();
    auto audio = TreeItem::CreatePropertyItem(audioId, Tr("Audio"), "exportAudio", boost::any(), kSectionFlags);
    const auto addAudio = [&](const char* label, const char* key, const boost::any& editor) {
        audio->AppendChild(TreeItem::CreatePropertyItem(audioId, Tr(label), key, editor, kRowFlags));
    };
    IntegerListEditor sampleRates;
    // Built from the same functions that CheckAAC uses, so what the user can pick here is also
    // what the check finds in the encoder's lists.
    for (int rate : SupportedSampleRates())
        sampleRates.entries.push_back({QStringLiteral("%1 Hz").arg(rate), rate});
    IntegerListEditor audioBitRates;
    for (int rate : tso::media::QvEncoderAAC::SupportedBitrates(AACEncoderType()))
        audioBitRates.entries.push_back({QStringLiteral("%1 Kbps").arg(rate / 1000), rate});
    addAudio("Codec", "audioCodec", kivo::PlaceHolderEditor{Tr("AAC")});
    addAudio("Channels", "audioChannels", kivo::PlaceHolderEditor{Tr("Stereo")});
    addAudio("Sample Rate", "aac_sampleRate", sampleRates);
    addAudio("Bitrate", "aac_bitRate", audioBitRates);

    root->AppendChild(video);
    root->AppendChild(audio);
    // Runs after both sections hang under the root, since OnPropertyChanged looks them up there.
    // It gives the new rows their first visibility, enabled state and bit-rate editors.
    for (const std::string& key : m_properties->PropertyNames())
        OnPropertyChanged(key, nullptr, nullptr);
    return root;
}

void MP4ExportPreset::OnPropertyChanged(const std::string& key, TreeRows* visibilityChanged, TreeRows* rowsChanged)
{
    const auto root = m_tree.lock();
    if (!root)
        return;
    const auto video = Section(root, "exportVideo");
    const auto audio = Section(root, "exportAudio");
    if (key == "h264_bitRateMode") {
        // Mode 0 is constant bit rate and uses the single rate; any other mode uses target and
        // maximum instead.
        const bool constant = IntValue("h264_bitRateMode") == 0;
        const auto bitRate = Child(video, "h264_bitRate");
        const bool wasVisible = bitRate->IsVisible();
        bitRate->SetVisible(constant, nullptr);
        // This row is reported only if its visibility really changed, while the two variable-rate
        // rows below are reported each time.
        if (wasVisible != constant)
            AddRow(visibilityChanged, bitRate);
        for (const char* variable : {"h264_targetBitRate", "h264_maxBitRate"}) {
            const auto row = Child(video, variable);
            row->SetVisible(!constant, nullptr);
            AddRow(visibilityChanged, row);
        }
    } else if (key == "h264_profile" || key == "h264_level") {
        // The new limits go both to the properties and to the editors of the rows; with only one
        // of them updated, the row would offer rates the property's range does not have. The rates
        // themselves are not rewritten here.
        const ledra::PropertyValueRange range = BitRateRange(IntValue("h264_profile"), IntValue("h264_level"));
        for (const char* bitRateKey : {"h264_bitRate", "h264_targetBitRate", "h264_maxBitRate"}) {
            m_properties->SetRange(bitRateKey, range);
            const auto row = Child(video, bitRateKey);
            row->SetEditor(BitRateEditorOf(range), nullptr);
            AddRow(rowsChanged, row);
        }
    } else if (key == "exportVideo" || key == "exportAudio") {
        const auto& section = key == "exportVideo" ? video : audio;
        const bool enabled = BoolValue(key);
        // Only the rows below the section are switched. The section row stays usable, so the
        // stream can be turned on again.
        for (const auto& row : section->Children()) {
            row->SetStateFlags(TreeItem::StateEnabled, enabled);
            AddRow(rowsChanged, row);
        }
    }
}

ledra::PropertyValueRange MP4ExportPreset::BitRateRange(int profile, int level)
{
    // Both limits start at -1. If the encoder leaves them alone, the range is -1 to -1 and
    // CheckLevelAndBitRates reports any ordinary rate as too high. Both are plain int, which the
    // boost::get<int> calls there depend on.
    int minimum = -1;
    int maximum = -1;
    tso::media::QvEncoderH264::BitrateRange(profile, level, &minimum, &maximum);
    return {minimum, maximum};
}

// The version written here and the highest one accepted by the element constructor have to stay
// the same.
void MP4ExportPreset::WriteXml(ledra::XmlNode& root) const { WriteFormatElement(root, 4); }

bool MP4ExportPreset::Validate(QStringList* messages, const QString* outputPath, const ledra::ProjectSettings*,
                               const ledra::AudioVideoSettings* source) const
{
    QStringList ignored;
    QStringList& out = messages ? *messages : ignored;
    if (!CheckStreamsAndPath("MP4ExportPreset", out, outputPath))
        return false;
    bool ok = true;
    // The check stands to the left of && so that it runs whatever the result so far. The user then
    // gets the video and the audio messages in one go.
    if (ExportsVideo())
        ok = CheckH264(&out, source) && ok;
    if (ExportsAudio())
        ok = CheckAAC(&out) && ok;
    return ok;
}

bool MP4ExportPreset::CheckH264(QStringList* messages, const ledra::AudioVideoSettings* source) const
{
    // The flag of "width" decides for the height as well. Without a timeline a size taken from the
    // source is unknown, so the whole H.264 check is put off and counts as passed.
    const bool sizeFromSource = UsesSource("width");
    if (!source && sizeFromSource)
        return true;
    const int width = source && sizeFromSource ? source->Width() : IntValue("width");
    const int height = source && sizeFromSource ? source->Height() : IntValue("height");
    // Without a timeline the stored frame rate is checked, even if the preset is set to follow the
    // source.
    const double frameRate = source && UsesSource("frameRate") ? source->FrameRate() : DoubleValue("frameRate");
    bool ok = true;
    // Either side being odd is enough: 1921 x 1080 fails. The method goes on after this, so that
    // level and bit-rate problems are reported too.
    if (width % 2 != 0 || height % 2 != 0) {
        *messages << Tr("(H264) The width and height (%1 x %2) must be multiples of 2.").arg(width).arg(height);
        ok = false;
    }
    const int mode = IntValue("h264_bitRateMode");
    return CheckLevelAndBitRates(messages, width, height, frameRate, IntValue("h264_profile"), IntValue("h264_level"),
                                 mode, IntValue(mode == 0 ? "h264_bitRate" : "h264_targetBitRate"),
                                 IntValue("h264_maxBitRate"))
        && ok;
}

// Works on plain values instead of properties, because it is called with the stored settings from
// CheckH264 and again with the final writer values from CreateExportDelegate.
bool MP4ExportPreset::CheckLevelAndBitRates(QStringList* messages, int width, int height, double frameRate, int profile,
                                            int level, int mode, int bitRate, int maxBitRate)
{
    bool ok = true;
    if (!tso::media::QvEncoderH264::IsValidForLevel(width, height, frameRate, level)) {
        *messages << Tr("(H264) The dimensions and frame rate (%1 x %2 @ %3 fps) are too high for the specified level.")
                         .arg(width)
                         .arg(height)
                         .arg(QString::number(frameRate, 'g'));
        ok = false;
    }
    const ledra::PropertyValueRange range = BitRateRange(profile, level);
    const int minimum = boost::get<int>(range.minimum);
    const int maximum = boost::get<int>(range.maximum);
    // True when the rate is within the range, else the text for its side.
    const auto outside = [&](int rate, const char* low, const char* high) {
        // False means that the rate is acceptable, and a rate equal to either limit still is.
        // Otherwise the side decides which of the two texts is added, with the rate in Mbps.
        if (rate >= minimum && rate <= maximum)
            return false;
        *messages << Tr(rate < minimum ? low : high).arg(Mbps(rate));
        return true;
    };
    // With constant bit rate the maximum plays no part and is not looked at. The call to outside
    // comes before ok, so its message appears even after a failed level check.
    if (mode == 0) {
        return !outside(bitRate, "(H264) The bit rate (%1 Mbps) is too low for this profile and level.",
                        "(H264) The bit rate (%1 Mbps) is too high for this profile and level.")
            && ok;
    }
    if (outside(bitRate, "(H264) The target bit rate (%1 Mbps) is too low for this profile and level.",
                "(H264) The target bit rate (%1 Mbps) is too high for this profile and level."))
        ok = false;
    return !outside(maxBitRate, "(H264) The maximum bit rate (%1 Mbps) is too low for this profile and level.",
                    "(H264) The maximum bit rate (%1 Mbps) is too high for this profile and level.")
        && ok;
}

bool MP4ExportPreset::CheckAAC(QStringList* messages) const
{
    // A rate that follows the timeline is not judged here, and neither is the bit rate.
    // CreateExportDelegate adapts both to the encoder instead of refusing them.
    if (UsesSource("aac_sampleRate"))
        return true;
    const int sampleRate = IntValue("aac_sampleRate");
    bool ok = true;
    const std::vector<int> rates = SupportedSampleRates();
    // A wrong sample rate does not end the check, so an unsupported bit rate can be reported along
    // with it.
    if (std::find(rates.begin(), rates.end(), sampleRate) == rates.end()) {
        *messages << Tr("(AAC) The sample rate (%1 Hz) is not supported by the encoder.").arg(sampleRate);
        ok = false;
    }
    const int encoderType = AACEncoderType();
    const std::vector<int> bitRates = tso::media::QvEncoderAAC::SupportedBitrates(encoderType);
    const int bitRate = IntValue("aac_bitRate");
    if (std::find(bitRates.begin(), bitRates.end(), bitRate) == bitRates.end()) {
        *messages << Tr("(AAC) The bitrate %1 Kbps is not supported by the encoder.").arg(Kbps(bitRate));
        return false;
    }
    // A bit rate may be in the encoder's list and still exceed what it allows at this sample rate,
    // hence the separate test after the lookup.
    if (tso::media::QvEncoderAAC::MaxBitrate(encoderType, 2, sampleRate) < bitRate) {
        *messages << Tr("(AAC) The bit rate %1 Kbps is too high for the sample rate %2 Hz.")
                         .arg(Kbps(bitRate))
                         .arg(sampleRate);
        return false;
    }
    return ok;
}

ExportDelegatePtr MP4ExportPreset::CreateExportDelegate(const ledra::ProjectSettings& project,
                                                        const ledra::AudioVideoSettings& timeline,
                                                        const QString& outputPath, QStringList* messages)
{
    // The list also receives notes about adapted audio rates when the export goes ahead. A caller
    // has to recognise failure by the null result, not by the presence of messages.
    QStringList ignored;
    QStringList& out = messages ? *messages : ignored;
    if (!Validate(&out, &outputPath, &project, &timeline))
        return nullptr;

    std::optional<MP4ExportDelegate::H264_VideoSettings> video;
    if (ExportsVideo()) {
        MP4ExportDelegate::H264_VideoSettings v;
        // Starting values, most of them replaced below. With constant bit rate maxBitrate stays at
        // 15000000, which CheckLevelAndBitRates ignores in that mode, and fields keeps its 1.
        v.profile = 2;
        v.level = 15;
        v.bitrateMode = 1;
        v.maxBitrate = 15000000;
        v.frameRate = 25.0;
        v.fields = 1;
        // Size and frame rate are resolved against the timeline here, so they can differ from the
        // numbers stored in the preset.
        std::tie(v.width, v.height) = ExportSize(timeline);
        v.profile = IntValue("h264_profile");
        v.level = IntValue("h264_level");
        v.bitrateMode = IntValue("h264_bitRateMode");
        v.frameRate = ExportFrameRate(timeline);
        if (v.bitrateMode == 0) {
            v.bitrate = IntValue("h264_bitRate");
        } else {
            v.bitrate = IntValue("h264_targetBitRate");
            v.maxBitrate = IntValue("h264_maxBitRate");
        }
        v.scaleMode = IntValue("scaleMode");
        v.aspect = IntValue("h264_aspectRatio");
        // The level and bit-rate limits once more, on the values the writer gets.
        if (!CheckLevelAndBitRates(&out, v.width, v.height, v.frameRate, v.profile, v.level, v.bitrateMode, v.bitrate,
                                   v.maxBitrate))
            return nullptr;
        video = v;
    }

    std::optional<MP4ExportDelegate::AAC_AudioSettings> audio;
    if (ExportsAudio()) {
        MP4ExportDelegate::AAC_AudioSettings a;
        a.encoderType = AACEncoderType();
        // The timeline's setting is converted to Hz first, because it is compared with the
        // encoder's rates, which are in Hz.
        const int requested = UsesSource("aac_sampleRate")
            ? ledra::AudioVideoSettings::AudioSampleRateValue(timeline.AudioSampleRate())
            : IntValue("aac_sampleRate");
        // For a timeline at 96000 Hz and an encoder that ends at 48000, the export runs at 48000
        // and the user gets a note. A rate stored in the preset has already passed CheckAAC and
        // comes out unchanged.
        a.sampleRate = NearestSupportedSampleRate(requested);
        if (a.sampleRate != requested) {
            out << Tr("(AAC) The sample rate %1 Hz is not supported by the encoder; %2 Hz will be used instead.")
                       .arg(requested)
                       .arg(a.sampleRate);
        }
        const int requestedBitRate = IntValue("aac_bitRate");
        const std::vector<int> bitRates = tso::media::QvEncoderAAC::SupportedBitrates(a.encoderType);
        int bitRate = requestedBitRate;
        // Matters when the sample rate follows the timeline, since CheckAAC then skips the bit
        // rate. An unlisted value goes up to the next listed one, or to the last if there is none;
        // lower_bound expects the encoder's list in ascending order.
        if (!bitRates.empty() && std::find(bitRates.begin(), bitRates.end(), bitRate) == bitRates.end()) {
            const auto above = std::lower_bound(bitRates.begin(), bitRates.end(), bitRate);
            bitRate = above != bitRates.end() ? *above : bitRates.back();
        }
        // The cap is asked for the adapted sample rate, not the requested one, so this must follow
        // the choice above. If the encoder allowed 256000 there, a request of 320000 would become
        // 256000 and be noted.
        a.bitrate = std::min(bitRate, tso::media::QvEncoderAAC::MaxBitrate(a.encoderType, 2, a.sampleRate));
        if (a.bitrate != requestedBitRate) {
            out << Tr("(AAC) The bit rate %1 Kbps is too high for the sample rate %2 Hz; %3 Kbps will be used instead.")
                       .arg(Kbps(requestedBitRate))
                       .arg(requested)
                       .arg(Kbps(a.bitrate));
        }
        audio = a;
    }
    if (!video && !audio)
        return nullptr;
    // A stream that is switched off is passed as a null pointer. The test above makes sure that at
    // least one of the two is present.
    return std::make_shared<MP4ExportDelegate>(ExportDelegate::OutputFile{outputPath, 0}, video ? &*video : nullptr,
                                               audio ? &*audio : nullptr);
}

} // namespace kesp::ui::exporter
