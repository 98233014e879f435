#include "exporter/writers/MOVExportDelegate.h"

#include "engines/qvmedia/QvAudioStreamEncoder.h"
#include "engines/qvmedia/QvIntraVideoEncoders.h"
#include "engines/qvmedia/QvMediaFileWriter.h"

namespace kesp::ui::exporter {

MOVExportDelegate::MOVExportDelegate(const OutputFile& output, const PCM_AudioSettings* audio)
    : ContainerExportDelegate("MOVExportDelegate")
{
    if (audio)
        m_sampleRate = tso::media::QvEncoderPCM::SampleRateOfCode(audio->sampleRateCode);
    InitializeWriter(std::make_unique<tso::media::QvMediaFileWriterMOV>(), output, "MOV");
    SetPixelTypeText(
        QT_TRANSLATE_NOOP("MOVExportDelegate", "The encoder does not support the specified pixel data type."));
}

void MOVExportDelegate::SetUpAudio(const PCM_AudioSettings* audio)
{
    if (!audio)
        return;
    auto encoder = std::make_unique<tso::media::QvEncoderPCM>();
    ThrowOnError(encoder->Initialize(1, audio->sampleRateCode), "Could not initialize the PCM encoder (Error %1).");
    SetAudioEncoder(std::move(encoder), "Could not set the PCM encoder on the writer (Error %1).");
}

MOVExportDelegate::MOVExportDelegate(const OutputFile& output, const CFHD_VideoSettings* video,
                                     const PCM_AudioSettings* audio)
    : MOVExportDelegate(output, audio)
{
    if (video) {
        m_width = video->width;
        m_height = video->height;
        m_scaleMode = video->scaleMode;
        m_frameRate = video->frameRate;
        m_alpha = video->alpha;
        m_bitDepth = video->bitDepth;
        auto encoder = std::make_unique<tso::media::QvEncoderCineForm>();
        ThrowOnError(encoder->Initialize(m_width, m_height, video->quality, video->encodeFormat, m_frameRate,
                                         ChannelOrder(), PixelDataType()),
                     "Could not initialize the CFHD encoder (Error %1).");
        SetVideoEncoder(std::move(encoder), "Could not set the CFHD encoder on the writer (Error %1).");
    }
    SetUpAudio(audio);
}

MOVExportDelegate::MOVExportDelegate(const OutputFile& output, const ProRes_VideoSettings* video,
                                     const PCM_AudioSettings* audio)
    : MOVExportDelegate(output, audio)
{
    if (video) {
        m_proResCodec = video->codec;
        m_width = video->width;
        m_height = video->height;
        m_scaleMode = video->scaleMode;
        m_frameRate = video->frameRate;
        m_alpha = video->alpha;
        m_bitDepth = video->bitDepth;
        auto encoder = std::make_unique<tso::media::QvEncoderProRes>();
        ThrowOnError(encoder->Initialize(video->codec, m_width, m_height, m_frameRate, video->alphaFlag),
                     "Could not initialize the ProRes encoder (Error %1).");
        SetVideoEncoder(std::move(encoder), "Could not set the ProRes encoder on the writer (Error %1).");
    }
    SetUpAudio(audio);
}

tso::media::QvChannelOrder MOVExportDelegate::ChannelOrder() const
{
    return m_alpha == 1 ? tso::media::QvChannelOrder_BGRA : tso::media::QvChannelOrder_BGR;
}

QString MOVExportDelegate::VideoDescription() const
{
    if (!HasVideo())
        return {};
    const char* text = "GoPro Cineform, %1 x %2 @ %3 fps, %4";
    if (m_proResCodec >= 0) {
        switch (m_proResCodec) {
        case 1: text = "ProRes 422, %1 x %2 @ %3 fps, %4"; break;
        case 2: text = "ProRes 422 LT, %1 x %2 @ %3 fps, %4"; break;
        case 3: text = "ProRes 422 Proxy, %1 x %2 @ %3 fps, %4"; break;
        case 4: text = "ProRes 444, %1 x %2 @ %3 fps, %4"; break;
        case 5: text = "4444 XQ, %1 x %2 @ %3 fps, %4"; break;
        default: text = "ProRes 422 HQ, %1 x %2 @ %3 fps, %4"; break;
        }
    }
    return Tr(text).arg(m_width).arg(m_height).arg(FrameRateText(m_frameRate)).arg(AlphaChannelsText(m_alpha));
}

QString MOVExportDelegate::AudioDescription() const
{
    return HasAudio() ? Tr("PCM, %1Hz, Stereo").arg(m_sampleRate) : QString();
}

} // namespace kesp::ui::exporter
