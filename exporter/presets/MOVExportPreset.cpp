/*
 * Keeps the settings of a QuickTime export as named properties, upgrades older stored ones, shows
 * them as rows and turns them into a writer. The constructor that reads an element brings old
 * codec numbers and absent keys up to version 4 before it sets the ranges. CreatePropertyTree
 * builds the rows and then runs OnPropertyChanged for the existing properties, so the rules tying
 * codec, channels and format are written once. The tree is held weakly, and the rules do nothing
 * once the caller has dropped it. CreateExportDelegate validates first, then fills one settings
 * block per enabled stream.
 */
#include "exporter/presets/MOVExportPreset.h"

#include "common/rows/EditorDescriptors.h"
#include "common/rows/TreeItem.h"
#include "engines/kivo/EditorDescriptors.h"
#include "exporter/writers/MOVExportDelegate.h"

#include <QCoreApplication>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <tuple>

namespace kesp::ui::exporter {
namespace {

// The translation context of this preset. The list editors and the shared checks get it too, so
// that their texts are looked up under the same name as those of Tr.
constexpr const char* kContext = "MOVExportPreset";
QString Tr(const char* text) { return QCoreApplication::translate(kContext, text); }

// "videoCodec" values; 0 (H.264) and 1 (Photo JPEG) are retired and do not load.
constexpr int kCineForm = 7;
// The upper bound in SetRanges, ApplyCodecRules and CreateExportDelegate. A new codec value needs
// this raised, a case in ProResProfile if it is a ProRes flavour, and an entry in the codec list
// of CreatePropertyTree.
constexpr int kLastCodec = 8;

/// The ProRes profile the writer takes for a codec value, -1 for a codec that is no ProRes.
int ProResProfile(int codec)
{
    // The two numberings differ in order, not just by an offset: 422 is 2 here and 1 for the
    // writer, while HQ is 3 here and 0 there. CreateExportDelegate turns away values below 2 and
    // handles CineForm separately, so -1 does not reach the writer.
    switch (codec) {
    case 2: return 1; // 422
    case 3: return 0; // 422 (HQ)
    case 4: return 2; // 422 (LT)
    case 5: return 3; // 422 (Proxy)
    case 6: return 4; // 4444
    case 8: return 5; // 4444 XQ
    default: return -1;
    }
}

// Must stay in ascending order, because the upgrade of old presets searches it with upper_bound.
// The same values fill the "audio_samplerateHz" row.
constexpr int kOfferedRates[] = {8000, 12000, 16000, 24000, 32000, 44100, 48000, 88200, 96000};

} // namespace

// The names created here are also the row keys and the keys of the stored element, so renaming one
// breaks the reading of existing presets. SetRanges comes last because it refers to properties
// that have to exist by then.
MOVExportPreset::MOVExportPreset()
    : m_properties(ledra::PropertyManager::Create())
{
    auto& p = *m_properties;
    p.CreateProperty("exportVideo", true, 1, nullptr);
    p.CreateProperty("videoCodec", kCineForm, 1, nullptr);
    CreateProperty("width", 1920, true);
    CreateProperty("height", 1080, true);
    p.CreateProperty("widthAndHeightAreLinked", true, 1, nullptr);
    CreateProperty("frameRate", 25.0, true);
    p.CreateProperty("scaleMode", 2, 1, nullptr);
    p.CreateProperty("imageChannels", 0, 1, nullptr);
    p.CreateProperty("jpeg_quality", 95.0, 1, nullptr);
    p.CreateProperty("h264_bitrateBps", 960000, 1, nullptr);
    p.CreateProperty("h264_keyframeInterval", 5, 1, nullptr);
    p.CreateProperty("cfhd_quality", 4, 1, nullptr);
    p.CreateProperty("cfhd_format", 1, 1, nullptr);
    p.CreateProperty("exportAudio", true, 1, nullptr);
    p.CreateProperty("audio_codec", 1, 1, nullptr);
    CreateProperty("audio_samplerateHz", 48000, true);
    p.CreateProperty("audio_bitrateBps", 160000, 1, nullptr);
    CreateProperty("pcm_sampleRate", 8, true);
    SetRanges();
}

// The copy gets a property manager of its own from PropertyManager::Copy instead of sharing the
// pointer. The tree is not taken over, so OnPropertyChanged has no effect on the copy until its
// own CreatePropertyTree has run.
MOVExportPreset::MOVExportPreset(const MOVExportPreset& source)
    : ExportPreset(source)
    , m_properties(ledra::PropertyManager::Copy(source.m_properties, 0))
{
}

// The upgrade steps run from the oldest version to the newest, and each works on what the one
// before left behind. A version 1 file therefore passes through the blocks for versions 1, 2 and 3
// in turn.
MOVExportPreset::MOVExportPreset(const ledra::XmlNode& element)
{
    // No initializer sets m_properties in this constructor, so it is null until the element has
    // been read. That is why it is dereferenced only further down.
    const unsigned version = ReadFormatElement(element, QStringLiteral("MOV"), 4);
    RequireKeys({"exportVideo", "width", "height", "widthAndHeightAreLinked", "frameRate", "scaleMode", "imageChannels",
                 "jpeg_quality", "h264_bitrateBps", "h264_keyframeInterval", "exportAudio", "audio_samplerateHz",
                 "audio_bitrateBps"});
    // Files of version 0 and 1 do not have to contain these four keys; the block for those
    // versions creates them with the same defaults as a new preset.
    if (version >= 2)
        RequireKeys({"videoCodec", "cfhd_quality", "cfhd_format", "pcm_sampleRate"});
    auto& p = *m_properties;
    if (version == 0)
        LimitSizeToTheCard();
    if (version <= 1) {
        p.CreateProperty("videoCodec", kCineForm, 1, nullptr);
        p.CreateProperty("cfhd_quality", 4, 1, nullptr);
        p.CreateProperty("cfhd_format", 1, 1, nullptr);
        CreateProperty("pcm_sampleRate", 8, true);
        // Files before version 2 kept the codec in "format".
        RequireKeys({"format"});
        // The value is still in the old numbering at this point and relies on the renumbering step
        // below. With "format" at 2 (HQ), "videoCodec" becomes 2 here and 3 after that step.
        p.SetStaticValue("videoCodec", IntValue("format"));
    }
    if (version <= 2) {
        UpgradePcmSampleRate();
        const int hertz = IntValue("audio_samplerateHz");
        // A rate that is not on offer moves up to the next one that is: 22050 becomes 24000. A
        // rate above the whole list becomes 96000.
        if (std::find(std::begin(kOfferedRates), std::end(kOfferedRates), hertz) == std::end(kOfferedRates)) {
            const auto above = std::upper_bound(std::begin(kOfferedRates), std::end(kOfferedRates), hertz);
            p.SetStaticValue("audio_samplerateHz", above != std::end(kOfferedRates) ? *above : 96000);
        }
    }
    if (version <= 3) {
        // Versions before 4 numbered the codecs 0 H.264, 1-5 ProRes 422, HQ, LT, Proxy, 4444,
        // 6 Photo JPEG, 7 CineForm.
        static constexpr int kRenumbered[] = {0, 2, 3, 4, 5, 6, 1, 7};
        // The old value is the index into the table: 1 (422) becomes 2 and 5 (4444) becomes 6. A
        // value outside the table is left as it is, so the index cannot run past the end.
        const int old = IntValue("videoCodec");
        if (old >= 0 && old < int(std::size(kRenumbered)))
            p.SetStaticValue("videoCodec", kRenumbered[old]);
    }
    // This test has to follow the renumbering. In the old numbering 1 meant ProRes 422 and 6 meant
    // Photo JPEG, so an earlier test would refuse the first and accept the second. The element
    // overload of Create turns the exception into a null preset.
    const int codec = IntValue("videoCodec");
    if (codec == 0 || codec == 1)
        throw std::runtime_error("Cannot load Apple ProRes .mov presets on Windows.");
    // The ranges are set only now because "videoCodec" and the CineForm and PCM properties may
    // have been created just above for an old file. BringIntoRanges needs them in place.
    SetRanges();
    BringIntoRanges();
}

ExportPresetPtr MOVExportPreset::Create() { return std::make_shared<MOVExportPreset>(); }

ExportPresetPtr MOVExportPreset::Create(const ledra::XmlNode& element) { return ReadOrNull<MOVExportPreset>(element); }

// Uses plain new because the copy constructor is private and std::make_shared could not call it.
ExportPresetPtr MOVExportPreset::Clone() const { return ExportPresetPtr(new MOVExportPreset(*this)); }

const PresetFormat& MOVExportPreset::FormatInfo() const
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The texts keep the translation that was installed at that first call.
    static const PresetFormat format{QStringLiteral("MOV"), Tr(".mov"), Tr("QuickTime (.mov)")};
    return format;
}

QString MOVExportPreset::FileExtension() const { return QStringLiteral("mov"); }
QString MOVExportPreset::FileFilter() const { return Tr("QuickTime (*.mov)"); }

void MOVExportPreset::SetRanges()
{
    // The range still includes the retired values 0 and 1. They are kept out by the element
    // constructor and by CreateExportDelegate, not by this limit.
    SetIntRange("videoCodec", 0, kLastCodec);
    SetSizeRanges();
    m_properties->SetRange("frameRate", 1.0, 100.0);
    SetIntRange("scaleMode", 0, 3);
    SetIntRange("imageChannels", 0, 1);
    m_properties->SetRange("jpeg_quality", 0.0, 100.0);
    SetIntRange("h264_bitrateBps", 32000, 1024000);
    SetIntRange("h264_keyframeInterval", 1, 29);
    SetIntRange("audio_codec", 0, 2);
    SetIntRange("audio_samplerateHz", 8000, 96000);
    SetIntRange("audio_bitrateBps", 64000, 320000);
    SetIntRange("cfhd_quality", 1, 5);
    SetIntRange("cfhd_format", 0, 1);
    SetIntRange("pcm_sampleRate", 0, 11);
}

// The number must equal the highest version the element constructor accepts. A change of the
// stored form needs both raised together, plus an upgrade step for files of version 4.
void MOVExportPreset::WriteXml(ledra::XmlNode& root) const { WriteFormatElement(root, 4); }

namespace {

/// Every row below `section`, depth first, without recursion.
template <class Visit>
void ForEachBelow(const std::shared_ptr<common::TreeItem>& section, Visit visit)
{
    if (!section)
        return;
    // Children go onto the stack in reverse so that the first one is on top. With children a and
    // b, and a1 below a, the visit order is a, a1, b. The section row itself is not visited.
    std::vector<std::shared_ptr<common::TreeItem>> pending(section->Children().rbegin(), section->Children().rend());
    while (!pending.empty()) {
        // Copied out of the vector, since pop_back destroys the element there and the row is still
        // needed for the visit and for its children.
        const auto row = pending.back();
        pending.pop_back();
        visit(row);
        pending.insert(pending.end(), row->Children().rbegin(), row->Children().rend());
    }
}

} // namespace

std::shared_ptr<common::TreeItem> MOVExportPreset::CreatePropertyTree()
{
    using common::TreeItem;
    constexpr int kRowFlags = 3;
    constexpr int kSectionFlags = TreeItem::ItemCheckable | kRowFlags;
    auto root = TreeItem::CreateRoot();
    // Each section gets a fresh ID, and add below gives the parent's ID to the rows it appends.
    // The section's key is the boolean property that turns the stream on or off.
    const auto section = [](const char* label, const char* key) {
        return TreeItem::CreatePropertyItem(qvtl::QvID::Generate(), Tr(label), key, boost::any(), kSectionFlags);
    };
    const auto add = [](const std::shared_ptr<TreeItem>& parent, const char* label, const char* key,
                        const boost::any& editor) {
        parent->AppendChild(TreeItem::CreatePropertyItem(parent->ID(), Tr(label), key, editor, kRowFlags));
        return parent->Children().back();
    };
    auto video = section("Video", "exportVideo");
    // The numbers are the stored "videoCodec" values, and the order is only that of the list. 0
    // and 1 have no entry because those codecs are retired.
    add(video, "Codec", "videoCodec",
        ListEditor(kContext,
                   {{"Apple ProRes 422", 2},
                    {"Apple ProRes 422 (HQ)", 3},
                    {"Apple ProRes 422 (LT)", 4},
                    {"Apple ProRes 422 (Proxy)", 5},
                    {"Apple ProRes 4444", 6},
                    {"Apple ProRes 4444 XQ", 8},
                    {"GoPro CineForm", kCineForm}}));
    add(video, "Dimensions", "width", SizeEditor())->SetSearchTerms({Tr("Width"), Tr("Height")});
    add(video, "Scale Mode", "scaleMode",
        ListEditor(kContext,
                   {{"Center", 0},
                    {"Ignore Aspect Ratio", 1},
                    {"Keep Aspect Ratio", 2},
                    {"Keep Aspect Ratio By Expanding", 3}}));
    add(video, "Frame Rate", "frameRate", kivo::FramerateEditor{});
    add(video, "Channels", "imageChannels", ListEditor(kContext, {{"RGB", 0}, {"RGBA", 1}}));
    // The limits repeat those SetRanges gives "jpeg_quality", and the key frame editor below does
    // the same with 1 to 29. Change them in both places.
    common::DoubleEditor quality;
    quality.minimum = 0.0;
    quality.maximum = 100.0;
    quality.displayMinimum = 0.0;
    quality.displayMaximum = 100.0;
    quality.decimalPlaces = 1;
    quality.suffix = QStringLiteral("%");
    quality.showSlider = true;
    add(video, "Quality", "jpeg_quality", quality);
    add(video, "Bitrate", "h264_bitrateBps", kivo::BitRateEditor{192000, 14000000});
    common::IntegerEditor interval;
    interval.minimum = 1;
    interval.maximum = 29;
    interval.displayMinimum = 1;
    interval.displayMaximum = 29;
    interval.suffix = Tr("Frames");
    interval.showSlider = true;
    add(video, "Key Frame Interval", "h264_keyframeInterval", interval);
    add(video, "Quality", "cfhd_quality",
        ListEditor(kContext, {{"Low", 1}, {"Medium", 2}, {"High", 3}, {"Film Scan 1", 4}, {"Film Scan 2", 5}}));
    add(video, "Format", "cfhd_format", ListEditor(kContext, {{"10-bit YUV 4:2:2", 0}, {"12-bit RGB/RGBA", 1}}));

    auto audio = section("Audio", "exportAudio");
    add(audio, "Codec", "audio_codec", kivo::PlaceHolderEditor{Tr("PCM")});
    // This key has no property behind it; the row just shows a fixed text, so the loop at the end
    // does not reach it.
    add(audio, "Channels", "audioChannels", kivo::PlaceHolderEditor{Tr("Stereo")});
    kivo::IntegerListEditor rates;
    for (int hertz : kOfferedRates)
        rates.entries.push_back({Tr("%1 Hz").arg(hertz), hertz});
    add(audio, "Sample Rate", "audio_samplerateHz", rates);
    add(audio, "Bitrate", "audio_bitrateBps",
        ListEditor(kContext,
                   {{"64 Kbps", 64000},
                    {"96 Kbps", 96000},
                    {"112 Kbps", 112000},
                    {"128 Kbps", 128000},
                    {"160 Kbps", 160000},
                    {"192 Kbps", 192000},
                    {"224 Kbps", 224000},
                    {"256 Kbps", 256000},
                    {"320 Kbps", 320000}}));
    add(audio, "Sample Rate", "pcm_sampleRate", PcmSampleRateEditor(kContext));

    root->AppendChild(video);
    root->AppendChild(audio);
    // Has to be set before the loop, because OnPropertyChanged finds the rows through m_tree and
    // returns at once without it. The null lists are fine here, as nobody has seen the rows in an
    // earlier state.
    m_tree = root;
    for (const std::string& key : m_properties->PropertyNames())
        OnPropertyChanged(key, nullptr, nullptr);
    return root;
}

void MOVExportPreset::OnPropertyChanged(const std::string& key, TreeRows* visibilityChanged, TreeRows* rowsChanged)
{
    using common::TreeItem;
    const auto root = m_tree.lock();
    if (!root)
        return;
    // The row is reported whether or not its visibility really changed. A key without a row is
    // passed over.
    const auto show = [&](const char* rowKey, bool shown) {
        if (const auto row = TreeItem::FindByKey(root, rowKey)) {
            row->SetVisible(shown, nullptr);
            AddRow(visibilityChanged, row);
        }
    };
    const auto enableSection = [&](const char* sectionKey) {
        const bool enabled = BoolValue(sectionKey);
        ForEachBelow(TreeItem::FindByKey(root, sectionKey), [&](const std::shared_ptr<TreeItem>& row) {
            row->SetEnabled(enabled, nullptr);
            AddRow(rowsChanged, row);
        });
    };
    if (key == "exportVideo") {
        enableSection("exportVideo");
        // Enabling the section has just enabled the channels and format rows as well, so the codec
        // rules must run again afterwards to lock them where needed. The lists are null because
        // enableSection has already reported these rows.
        OnPropertyChanged("videoCodec", nullptr, nullptr);
    } else if (key == "exportAudio") {
        enableSection("exportAudio");
    } else if (key == "videoCodec") {
        const int codec = IntValue("videoCodec");
        // Must come before ApplyFormatRule, which reads "imageChannels". On a switch from 4444
        // with RGBA to 422, this call first sets the channels to RGB, and the format rule then
        // works with that value.
        ApplyCodecRules(visibilityChanged, rowsChanged);
        show("jpeg_quality", codec == 1);
        show("h264_bitrateBps", codec == 0);
        show("h264_keyframeInterval", codec == 0);
        show("audio_samplerateHz", false);
        show("audio_bitrateBps", false);
        show("cfhd_quality", codec == kCineForm);
        ApplyFormatRule(visibilityChanged, rowsChanged);
        show("pcm_sampleRate", true);
    } else if (key == "imageChannels") {
        ApplyFormatRule(visibilityChanged, rowsChanged);
    } else if (key == "audio_codec") {
        show("audio_samplerateHz", false);
        show("audio_bitrateBps", false);
        show("pcm_sampleRate", true);
    }
}

void MOVExportPreset::ApplyCodecRules(TreeRows*, TreeRows* rowsChanged)
{
    const auto row = common::TreeItem::FindByKey(m_tree.lock(), "imageChannels");
    const int codec = IntValue("videoCodec");
    if (!row || codec < 0 || codec > kLastCodec)
        return;
    // The two ProRes 4444 flavours and CineForm leave the choice of channels open. The row follows
    // ExportsVideo rather than plain true, so that a change of codec does not enable it while
    // video is switched off.
    if (codec == 6 || codec == kCineForm || codec == 8) {
        row->SetEnabled(ExportsVideo(), nullptr);
    } else {
        // The 422 flavours carry no alpha.
        m_properties->SetStaticValue("imageChannels", 0);
        row->SetEnabled(false, nullptr);
    }
    AddRow(rowsChanged, row);
}

void MOVExportPreset::ApplyFormatRule(TreeRows* visibilityChanged, TreeRows* rowsChanged)
{
    const auto row = common::TreeItem::FindByKey(m_tree.lock(), "cfhd_format");
    if (!row)
        return;
    row->SetVisible(IntValue("videoCodec") == kCineForm, nullptr);
    // Applied whatever the codec is, so the hidden value already fits when the user changes from
    // 4444 with RGBA to CineForm. Going back to RGB unlocks the row but leaves the format at 1.
    if (IntValue("imageChannels") == 1) {
        // RGBA needs the 12-bit RGB format.
        m_properties->SetStaticValue("cfhd_format", 1);
        row->SetEnabled(false, nullptr);
    } else {
        row->SetEnabled(ExportsVideo(), nullptr);
    }
    AddRow(visibilityChanged, row);
    AddRow(rowsChanged, row);
}

bool MOVExportPreset::Validate(QStringList* messages, const QString* outputPath, const ledra::ProjectSettings*,
                               const ledra::AudioVideoSettings* source) const
{
    // A caller that passes null gets the same checks; the texts then go into a local list and are
    // dropped.
    QStringList ignored;
    QStringList& out = messages ? *messages : ignored;
    if (!CheckStreamsAndPath(kContext, out, outputPath))
        return false;
    if (ExportsVideo() && IntValue("videoCodec") == kCineForm)
        return CheckCineForm(kContext, out, source);
    return true;
}

ExportDelegatePtr MOVExportPreset::CreateExportDelegate(const ledra::ProjectSettings& project,
                                                        const ledra::AudioVideoSettings& timeline,
                                                        const QString& outputPath, QStringList* messages)
{
    if (!Validate(messages, &outputPath, &project, &timeline))
        return nullptr;
    // Nothing is built for a codec value that has no writer settings. After this test only ProRes
    // and CineForm values are left.
    const int codec = IntValue("videoCodec");
    if (codec < 2 || codec > kLastCodec)
        return nullptr;
    std::optional<MOVExportDelegate::PCM_AudioSettings> audio;
    if (ExportsAudio()) {
        audio.emplace();
        audio->sampleRateCode = PcmSampleRateCode(timeline);
    }
    const bool video = ExportsVideo();
    if (!video && !audio)
        return nullptr;
    const ExportDelegate::OutputFile output{outputPath, 0};
    // A null pointer stands for a stream that is switched off; the video settings below are passed
    // in the same way.
    const MOVExportDelegate::PCM_AudioSettings* pcm = audio ? &*audio : nullptr;
    int width = 0;
    int height = 0;
    std::tie(width, height) = ExportSize(timeline);
    if (codec == kCineForm) {
        std::optional<MOVExportDelegate::CFHD_VideoSettings> settings;
        if (video) {
            settings.emplace();
            settings->width = width;
            settings->height = height;
            settings->scaleMode = IntValue("scaleMode");
            settings->frameRate = ExportFrameRate(timeline);
            settings->quality = IntValue("cfhd_quality");
            settings->encodeFormat = IntValue("cfhd_format");
            settings->alpha = IntValue("imageChannels");
            settings->bitDepth = project.ColorBitDepth();
        }
        return std::make_shared<MOVExportDelegate>(output, settings ? &*settings : nullptr, pcm);
    }
    std::optional<MOVExportDelegate::ProRes_VideoSettings> settings;
    if (video) {
        settings.emplace();
        settings->width = width;
        settings->height = height;
        settings->scaleMode = IntValue("scaleMode");
        settings->codec = ProResProfile(codec);
        settings->frameRate = ExportFrameRate(timeline);
        // Both fields come from "imageChannels": RGBA gives true and 1, RGB gives false and 0. For
        // the 422 flavours ApplyCodecRules sets the property to 0 while a tree exists.
        settings->alphaFlag = IntValue("imageChannels") == 1;
        settings->alpha = IntValue("imageChannels");
        settings->bitDepth = project.ColorBitDepth();
    }
    return std::make_shared<MOVExportDelegate>(output, settings ? &*settings : nullptr, pcm);
}

} // namespace kesp::ui::exporter
