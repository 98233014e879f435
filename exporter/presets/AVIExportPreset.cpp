#include "exporter/presets/AVIExportPreset.h"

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

enum Codec { DVPal = 0, DVNtsc = 1, Uncompressed = 2, CineForm = 3 };

// Equal within a relative 1e-12 of the smaller magnitude.
bool SameRate(double a, double b) { return std::fabs(a - b) * 1e12 <= std::min(std::fabs(a), std::fabs(b)); }

} // namespace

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

AVIExportPreset::AVIExportPreset(const AVIExportPreset& source)
    : ExportPreset(source)
    , m_properties(ledra::PropertyManager::Copy(source.m_properties, 0))
{
}

AVIExportPreset::AVIExportPreset(const ledra::XmlNode& element)
{
    const unsigned version = ReadFormatElement(element, QStringLiteral("AVI"), 2);
    RequireKeys({"exportVideo", "codec", "width", "height", "widthAndHeightAreLinked", "frameRate", "scaleMode",
                 "imageChannels", "dv_aspectRatio", "cfhd_quality", "cfhd_format", "exportAudio", "pcm_sampleRate"});
    SetRanges();
    if (version == 0)
        LimitSizeToTheCard();
    if (version <= 1)
        UpgradePcmSampleRate();
    BringIntoRanges();
}

ExportPresetPtr AVIExportPreset::Create() { return std::make_shared<AVIExportPreset>(); }

ExportPresetPtr AVIExportPreset::Create(const ledra::XmlNode& element) { return ReadOrNull<AVIExportPreset>(element); }

ExportPresetPtr AVIExportPreset::Clone() const { return ExportPresetPtr(new AVIExportPreset(*this)); }

const PresetFormat& AVIExportPreset::FormatInfo() const
{
    static const PresetFormat format{QStringLiteral("AVI"), Tr(".avi"), Tr("Audio Video Interleave (.avi)")};
    return format;
}

QString AVIExportPreset::FileExtension() const { return QStringLiteral("avi"); }
QString AVIExportPreset::FileFilter() const { return Tr("AVI (*.avi)"); }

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
    QStringList ignored;
    QStringList& out = messages ? *messages : ignored;
    if (!CheckStreamsAndPath(kContext, out, outputPath))
        return false;
    if (!ExportsVideo())
        return true;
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
    if (!Validate(messages, &outputPath, &project, &timeline))
        return nullptr;
    const int codec = IntValue("codec");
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
    const AVIExportDelegate::PCM_AudioSettings* pcm = audio ? &*audio : nullptr;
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
        settings.standard = codec;
        settings.aspect = IntValue("dv_aspectRatio");
        settings.scaleMode = IntValue("scaleMode");
        return std::make_shared<AVIExportDelegate>(output, &settings, pcm);
    }
    AVIExportDelegate::CFHD_VideoSettings settings;
    std::tie(settings.width, settings.height) = ExportSize(timeline);
    settings.scaleMode = IntValue("scaleMode");
    settings.frameRate = ExportFrameRate(timeline);
    settings.quality = IntValue("cfhd_quality");
    settings.encodeFormat = IntValue("cfhd_format");
    settings.alpha = IntValue("imageChannels");
    settings.bitDepth = project.ColorBitDepth();
    return std::make_shared<AVIExportDelegate>(output, &settings, pcm);
}

} // namespace kesp::ui::exporter
