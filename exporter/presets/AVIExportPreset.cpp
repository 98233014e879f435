/*
 * Keeps the settings of an AVI export as named properties and turns them into an export delegate.
 * Presets read from XML are checked for their keys, upgraded from older versions and then clamped.
 * The property tree is built on request and held only weakly; while it lives, OnPropertyChanged
 * keeps its rows and the properties that depend on each other in step. CreateExportDelegate runs
 * Validate first and then chooses the video settings by codec.
 */
#include "exporter/presets/AVIExportPreset.h"

#include "common/rows/TreeItem.h"
#include "engines/kivo/EditorDescriptors.h"
#include "exporter/writers/AVIExportDelegate.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

namespace kesp::ui::exporter {
namespace {

constexpr const char* kContext = "AVIExportPreset";
QString Tr(const char* text) { return QCoreApplication::translate(kContext, text); }

// These numbers are stored as the "codec" property and bound its range, and the two DV values are
// also handed on as the DV standard, so they must not be renumbered.
enum Codec { DVPal = 0, DVNtsc = 1, Uncompressed = 2, CineForm = 3 };

// Equal within a relative 1e-12 of the smaller magnitude.
bool SameRate(double a, double b) { return std::fabs(a - b) * 1e12 <= std::min(std::fabs(a), std::fabs(b)); }

} // namespace

// A new preset is uncompressed RGB with sound. The size, frame rate and sample rate given here
// (1920 x 1080, 25 fps, code 8 for 48000 Hz) count only once their "_useSource" flags are cleared,
// for until then the timeline's values are used.
AVIExportPreset::AVIExportPreset()
    : m_properties(ledra::PropertyManager::Create())
{
    auto& p = *m_properties;
    p.CreateProperty("exportVideo", true, 1, nullptr);
    p.CreateProperty("codec", int(Uncompressed), 1, nullptr);
    CreateProperty("width", 1920, true);
    CreateProperty("height", 1080, true);
    p.CreateProperty("widthAndHeightAreLinked", true, 1, nullptr);
    CreateProperty("frameRate", 25.0, true);
    p.CreateProperty("scaleMode", 2, 1, nullptr);
    p.CreateProperty("imageChannels", 0, 1, nullptr);
    p.CreateProperty("dv_aspectRatio", 0, 1, nullptr);
    p.CreateProperty("cfhd_quality", 4, 1, nullptr);
    p.CreateProperty("cfhd_format", 1, 1, nullptr);
    p.CreateProperty("exportAudio", true, 1, nullptr);
    CreateProperty("pcm_sampleRate", 8, true);
    SetRanges();
}

// The properties go through PropertyManager::Copy instead of sharing the pointer, which would let
// an edit of one preset show in the other. m_tree starts empty, as the tree belongs to the source
// preset.
AVIExportPreset::AVIExportPreset(const AVIExportPreset& source)
    : ExportPreset(source)
    , m_properties(ledra::PropertyManager::Copy(source.m_properties, 0))
{
}

AVIExportPreset::AVIExportPreset(const ledra::XmlNode& element)
{
    // Gives the preset its property manager; there is none before this call, so it must come
    // first.
    const unsigned version = ReadFormatElement(element, QStringLiteral("AVI"), 2);
    // The value getters used below need these keys. The "_useSource" flags are not demanded, since
    // UsesSource takes a missing flag as off.
    RequireKeys({"exportVideo", "codec", "width", "height", "widthAndHeightAreLinked", "frameRate", "scaleMode",
                 "imageChannels", "dv_aspectRatio", "cfhd_quality", "cfhd_format", "exportAudio", "pcm_sampleRate"});
    SetRanges();
    // Only version 0 sizes are cut to this machine's card. In newer files a size too large for the
    // card is kept, up to the general export limit.
    if (version == 0)
        LimitSizeToTheCard();
    // Clamping to 0..11 would not move the codes 1, 4 and 9, which the list does not offer, so
    // versions 0 and 1 have them raised here.
    if (version <= 1)
        UpgradePcmSampleRate();
    BringIntoRanges();
}

std::shared_ptr<common::TreeItem> AVIExportPreset::CreatePropertyTree()
{
    using common::TreeItem;
    constexpr int kRowFlags = 3;
    // A group can be checked in addition, and its key is the switch of its stream, "exportVideo"
    // or "exportAudio".
    constexpr int kGroupFlags = TreeItem::ItemCheckable | kRowFlags;
    auto root = TreeItem::CreateRoot();
    // The caller owns the tree. When it lets go of it, OnPropertyChanged finds no root and
    // returns.
    m_tree = root;
    const auto group = [](const char* label, const char* key) {
        const qvtl::QvID id = qvtl::QvID::Generate();
        return TreeItem::CreatePropertyItem(id, Tr(label), key, boost::any(), kGroupFlags);
    };
    const auto add = [](const std::shared_ptr<TreeItem>& parent, const char* label, const char* key,
                        const boost::any& editor) {
        parent->AppendChild(TreeItem::CreatePropertyItem(parent->OwnerID(), Tr(label), key, editor, kRowFlags));
        return parent->Children().back();
    };
    auto video = group("Video", "exportVideo");
    add(video, "Codec", "codec",
        ListEditor(
            kContext,
            {{"DV PAL", DVPal}, {"DV NTSC", DVNtsc}, {"Uncompressed", Uncompressed}, {"GoPro CineForm", CineForm}}));
    // One row edits both sides under the key "width"; the search terms let it be found by either
    // word.
    add(video, "Dimensions", "width", SizeEditor())->SetSearchTerms({Tr("Width"), Tr("Height")});
    add(video, "Scale Mode", "scaleMode",
        ListEditor(kContext,
                   {{"Center", 0},
                    {"Ignore Aspect Ratio", 1},
                    {"Keep Aspect Ratio", 2},
                    {"Keep Aspect Ratio By Expanding", 3}}));
    add(video, "Frame Rate", "frameRate", kivo::FramerateEditor{});
    add(video, "Aspect Ratio", "dv_aspectRatio", ListEditor(kContext, {{"DV (1.09)", 0}, {"DV Wide (1.46)", 1}}));
    add(video, "Channels", "imageChannels", ListEditor(kContext, {{"RGB", 0}, {"RGBA", 1}}));
    add(video, "Quality", "cfhd_quality",
        ListEditor(kContext, {{"Low", 1}, {"Medium", 2}, {"High", 3}, {"Film Scan 1", 4}, {"Film Scan 2", 5}}));
    add(video, "Format", "cfhd_format", ListEditor(kContext, {{"10-bit YUV 4:2:2", 0}, {"12-bit RGB/RGBA", 1}}));
    auto audio = group("Audio", "exportAudio");
    // This row and the next show fixed text; no properties exist under their keys.
    add(audio, "Codec", "audioCodec", kivo::PlaceHolderEditor{Tr("PCM")});
    add(audio, "Channels", "audioChannels", kivo::PlaceHolderEditor{Tr("Stereo")});
    add(audio, "Sample Rate", "pcm_sampleRate", PcmSampleRateEditor(kContext));
    root->AppendChild(video);
    root->AppendChild(audio);
    // Every property is run through the rules once, so that a fresh tree shows the rows enabled
    // and visible as the stored values ask. No row sets are passed, as nobody has shown the tree
    // yet.
    for (const std::string& key : m_properties->PropertyNames())
        OnPropertyChanged(key, nullptr, nullptr);
    return root;
}

// Applies the rules that tie the properties together: the codec decides size, rate and visible
// rows, a stream switch enables its section, and RGBA fixes the CineForm format. Without a living
// tree nothing happens, to the properties either. Changed rows are added to the sets the caller
// passes, which may be null.
void AVIExportPreset::OnPropertyChanged(const std::string& key, TreeRows* visibilityChanged, TreeRows* rowsChanged)
{
    using common::TreeItem;
    const auto root = m_tree.lock();
    if (!root)
        return;
    auto& p = *m_properties;
    const bool video = BoolValue("exportVideo");
    const auto setEnabled = [](const std::shared_ptr<TreeItem>& row, bool enabled) {
        if (row)
            row->SetStateFlags(TreeItem::StateEnabled, enabled);
    };
    if (key == "codec") {
        const int codec = IntValue("codec");
        // DV has a fixed size and rate: 720 x 576 at 25 fps for PAL, 720 x 480 at 29.97 fps for
        // NTSC.
        if (codec == DVPal || codec == DVNtsc) {
            p.SetStaticValue("width", 720);
            p.SetStaticValue("height", codec == DVPal ? 576 : 480);
            p.SetStaticValue("frameRate", codec == DVPal ? 25.0 : 29.97);
            // With a flag still set, the timeline's value would be used in place of the one just
            // stored.
            for (const char* flag : {"width_useSource", "height_useSource", "frameRate_useSource"})
                p.SetStaticValue(flag, false);
            // DV carries no alpha, so the channels go back to RGB.
            p.SetStaticValue("imageChannels", 0);
        }
        // These rows can be edited only while video is exported and the codec leaves the choice
        // open.
        const bool free = video && (codec == Uncompressed || codec == CineForm);
        for (const auto& row : TreeItem::FindByKeys(root, {"width", "height", "frameRate", "imageChannels"})) {
            setEnabled(row, free);
            AddRow(rowsChanged, row);
        }
        // The row is used without a test, so CreatePropertyTree must keep making rows under the
        // three keys below.
        const auto show = [&](const char* rowKey, bool shown) {
            const auto row = TreeItem::FindByKey(root, rowKey);
            row->SetVisible(shown, nullptr);
            AddRow(visibilityChanged, row);
        };
        show("dv_aspectRatio", codec == DVPal || codec == DVNtsc);
        show("cfhd_quality", codec == CineForm);
        show("cfhd_format", codec == CineForm);
    } else if (key == "exportVideo" || key == "exportAudio") {
        const auto section = TreeItem::FindByKey(root, key);
        const bool enabled = BoolValue(key);
        // Walks all rows below the section depth first with a stack. Children are pushed in
        // reverse, so that they come off in the order of the list.
        std::vector<std::shared_ptr<TreeItem>> pending(section->Children().rbegin(), section->Children().rend());
        while (!pending.empty()) {
            const auto row = pending.back();
            pending.pop_back();
            setEnabled(row, enabled);
            AddRow(rowsChanged, row);
            pending.insert(pending.end(), row->Children().rbegin(), row->Children().rend());
        }
        // The loop gave every video row the same state, including rows that the codec or RGBA
        // locks, so both rules run again after it. They need no sets: the section's rows are
        // already in rowsChanged.
        if (key == "exportVideo") {
            OnPropertyChanged("codec", nullptr, nullptr);
            OnPropertyChanged("imageChannels", nullptr, nullptr);
        }
    } else if (key == "imageChannels") {
        const auto format = TreeItem::FindByKey(root, "cfhd_format");
        // RGBA needs the 12-bit RGB/RGBA format, so it is set and its row locked. CheckCineForm
        // refuses any other pairing.
        if (IntValue("imageChannels") == 1) {
            p.SetStaticValue("cfhd_format", 1);
            setEnabled(format, false);
        } else {
            setEnabled(format, video);
        }
        AddRow(rowsChanged, format);
    }
}

ExportPresetPtr AVIExportPreset::Create() { return std::make_shared<AVIExportPreset>(); }

ExportPresetPtr AVIExportPreset::Create(const ledra::XmlNode& element) { return ReadOrNull<AVIExportPreset>(element); }

// The copy constructor is private, so std::make_shared could not reach it.
ExportPresetPtr AVIExportPreset::Clone() const { return ExportPresetPtr(new AVIExportPreset(*this)); }

const PresetFormat& AVIExportPreset::FormatInfo() const
{
    // Built at the first call and shared by all AVI presets, so the texts keep the language of
    // that moment.
    static const PresetFormat format{QStringLiteral("AVI"), Tr(".avi"), Tr("Audio Video Interleave (.avi)")};
    return format;
}

QString AVIExportPreset::FileExtension() const { return QStringLiteral("avi"); }
QString AVIExportPreset::FileFilter() const { return Tr("AVI (*.avi)"); }

// BringIntoRanges clamps to these, and SizeEditor takes its limits from the size ranges, so they
// must be set before either runs. A reader sets them after ReadFormatElement, which puts in a new
// property manager.
void AVIExportPreset::SetRanges()
{
    SetIntRange("codec", 0, 3);
    SetSizeRanges();
    m_properties->SetRange("frameRate", 1.0, 100.0);
    SetIntRange("scaleMode", 0, 3);
    SetIntRange("dv_aspectRatio", 0, 1);
    SetIntRange("imageChannels", 0, 1);
    SetIntRange("cfhd_quality", 1, 5);
    SetIntRange("cfhd_format", 0, 1);
    SetIntRange("pcm_sampleRate", 0, 11);
}

void AVIExportPreset::WriteXml(ledra::XmlNode& root) const { WriteFormatElement(root, 2); }

bool AVIExportPreset::Validate(QStringList* messages, const QString* outputPath, const ledra::ProjectSettings*,
                               const ledra::AudioVideoSettings* source) const
{
    // Without a list from the caller the messages go to a local one, so the checks below can add
    // text without testing for null.
    QStringList ignored;
    QStringList& out = messages ? *messages : ignored;
    if (!CheckStreamsAndPath(kContext, out, outputPath))
        return false;
    // For sound alone the codec and the size are not looked at, whatever they hold.
    if (!ExportsVideo())
        return true;
    // DV compares the timeline itself, not the preset's width and height: a 1920 x 1080 timeline
    // at 25 fps fails for PAL by its size. Without a timeline there is nothing to compare and the
    // check passes.
    const auto checkDV = [&](int width, int height, int rateCode, const char* text) {
        if (!source)
            return true;
        if (source->Width() == width && source->Height() == height
            && SameRate(source->FrameRate(), ledra::AudioVideoSettings::FrameRateFromEnum(rateCode)))
            return true;
        out << Tr(text);
        return false;
    };
    switch (IntValue("codec")) {
    case DVPal:
        return checkDV(720, 576, ledra::VideoFrameRate_25,
                       "(DV PAL) The dimensions and frame rate must be 720 x 576 @ 25 fps.");
    case DVNtsc:
        return checkDV(720, 480, ledra::VideoFrameRate_29_97,
                       "(DV NTSC) The dimensions and frame rate must be 720 x 480 @ 29.97 fps.");
    case Uncompressed: return true;
    case CineForm: return CheckCineForm(kContext, out, source);
    default: return false;
    }
}

ExportDelegatePtr AVIExportPreset::CreateExportDelegate(const ledra::ProjectSettings& project,
                                                        const ledra::AudioVideoSettings& timeline,
                                                        const QString& outputPath, QStringList* messages)
{
    // The timeline is passed along, so here the DV and CineForm checks cover its real size and
    // rate.
    if (!Validate(messages, &outputPath, &project, &timeline))
        return nullptr;
    const int codec = IntValue("codec");
    // Validate returns before its codec test when only sound is exported, so the value is tested
    // again for that case.
    if (codec < DVPal || codec > CineForm)
        return nullptr;
    const bool video = ExportsVideo();
    std::optional<AVIExportDelegate::PCM_AudioSettings> audio;
    if (ExportsAudio()) {
        audio.emplace();
        audio->sampleRateCode = PcmSampleRateCode(timeline);
    }
    if (!video && !audio)
        return nullptr;
    const ExportDelegate::OutputFile output{outputPath, 0};
    // Null tells the delegate that there is no sound.
    const AVIExportDelegate::PCM_AudioSettings* pcm = audio ? &*audio : nullptr;
    // Sound alone also takes this way, with null video settings, even if the stored codec is DV or
    // CineForm.
    if (!video || codec == Uncompressed) {
        std::optional<AVIExportDelegate::Uncompressed_VideoSettings> settings;
        if (video) {
            settings.emplace();
            std::tie(settings->width, settings->height) = ExportSize(timeline);
            settings->scaleMode = IntValue("scaleMode");
            settings->frameRate = ExportFrameRate(timeline);
            settings->alpha = IntValue("imageChannels");
        }
        return std::make_shared<AVIExportDelegate>(output, settings ? &*settings : nullptr, pcm);
    }
    if (codec == DVPal || codec == DVNtsc) {
        AVIExportDelegate::DV_VideoSettings settings;
        // The codec value doubles as the standard: 0 for PAL, 1 for NTSC. Size and rate are not
        // set, since Validate has made sure that the timeline matches.
        settings.standard = codec;
        settings.aspect = IntValue("dv_aspectRatio");
        settings.scaleMode = IntValue("scaleMode");
        return std::make_shared<AVIExportDelegate>(output, &settings, pcm);
    }
    // Only CineForm is left at this point.
    AVIExportDelegate::CFHD_VideoSettings settings;
    std::tie(settings.width, settings.height) = ExportSize(timeline);
    settings.scaleMode = IntValue("scaleMode");
    settings.frameRate = ExportFrameRate(timeline);
    settings.quality = IntValue("cfhd_quality");
    settings.encodeFormat = IntValue("cfhd_format");
    settings.alpha = IntValue("imageChannels");
    // The bit depth comes from the project; the preset has no property for it.
    settings.bitDepth = project.ColorBitDepth();
    return std::make_shared<AVIExportDelegate>(output, &settings, pcm);
}

} // namespace kesp::ui::exporter
