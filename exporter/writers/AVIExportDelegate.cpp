/*
 * Sets up AVI output and describes the pixels it takes. Each public constructor first delegates to
 * the private one, which opens the writer, then records the picture values and attaches a video
 * encoder if settings were given, and last adds the PCM sound. The m_kind chosen there later
 * decides the pixel format and the description, while writing and finishing are left to the base
 * class.
 */
#include "exporter/writers/AVIExportDelegate.h"

#include "engines/qvmedia/QvIntraVideoEncoders.h"
#include "engines/qvmedia/QvMediaFileWriter.h"

namespace kesp::ui::exporter {

tso::media::QvChannelDataType PixelDataTypeOfDepth(int bitDepth)
{
    // Other depths, such as the 1000 that m_bitDepth starts with, fall through to UInt8.
    return bitDepth == 1001
        ? tso::media::QvChannelDataType_Float16
        : (bitDepth == 1002 ? tso::media::QvChannelDataType_Float32 : tso::media::QvChannelDataType_UInt8);
}

AVIExportDelegate::AVIExportDelegate(const OutputFile& output)
    : ContainerExportDelegate("AVIExportDelegate")
{
    // The base class is already complete here, so a throw from this call still runs its
    // destructor, which removes the working file.
    InitializeWriter(std::make_unique<tso::media::QvMediaFileWriterAVI>(), output, "AVI");
    SetPixelTypeText(
        QT_TRANSLATE_NOOP("AVIExportDelegate", "The AVI encoder does not support the specified pixel data type (%1)."));
}

AVIExportDelegate::AVIExportDelegate(const OutputFile& output, const Uncompressed_VideoSettings* video,
                                     const PCM_AudioSettings* audio)
    : AVIExportDelegate(output)
{
    if (video) {
        m_kind = Kind::Uncompressed;
        m_width = video->width;
        m_height = video->height;
        m_scaleMode = video->scaleMode;
        m_frameRate = video->frameRate;
        m_alpha = video->alpha;
        auto encoder = std::make_unique<tso::media::QvEncoderUncompressed>();
        // The depth has to agree with AlphaChannelOrder: alpha 1 gives 32 bits and BGRA, 0 gives
        // 24 bits and BGR.
        ThrowOnError(encoder->Initialize(m_width, m_height, m_frameRate, m_alpha != 0 ? 32 : 24),
                     "Could not initialize the uncompressed encoder (Error %1).");
        SetVideoEncoder(std::move(encoder), "Could not set the uncompressed encoder on the writer (Error %1).");
    }
    SetUpPcmAudio(audio);
}

AVIExportDelegate::AVIExportDelegate(const OutputFile& output, const DV_VideoSettings* video,
                                     const PCM_AudioSettings* audio)
    : AVIExportDelegate(output)
{
    if (video) {
        m_kind = Kind::DV;
        m_width = 720;
        // VideoDescription reads the standard back from this height, so the two 576 values must
        // stay equal.
        m_height = video->standard == 0 ? 576 : 480;
        m_frameRate = video->standard == 0 ? 25.0 : 30000.0 / 1001.0;
        m_scaleMode = video->scaleMode;
        auto encoder = std::make_unique<tso::media::QvEncoderDV>();
        ThrowOnError(encoder->Initialize(video->standard, video->aspect),
                     "Could not initialize the DV encoder (Error %1).");
        SetVideoEncoder(std::move(encoder), "Could not set the DV encoder on the writer (Error %1).");
    }
    SetUpPcmAudio(audio);
}

AVIExportDelegate::AVIExportDelegate(const OutputFile& output, const CFHD_VideoSettings* video,
                                     const PCM_AudioSettings* audio)
    : AVIExportDelegate(output)
{
    if (video) {
        // Set before SetUpCineForm, which calls PixelDataType: with the default kind a depth of
        // 1001 would open the encoder for UInt8 instead of Float16.
        m_kind = Kind::CineForm;
        SetUpCineForm(*video);
    }
    SetUpPcmAudio(audio);
}

tso::media::QvChannelOrder AVIExportDelegate::ChannelOrder() const
{
    return m_kind == Kind::DV ? tso::media::QvChannelOrder_BGR : AlphaChannelOrder();
}

tso::media::QvChannelDataType AVIExportDelegate::PixelDataType() const
{
    return m_kind == Kind::CineForm ? PixelDataTypeOfDepth(m_bitDepth) : tso::media::QvChannelDataType_UInt8;
}

QString AVIExportDelegate::VideoDescription() const
{
    // Needed before the switch, since m_kind is Uncompressed even when no video settings were
    // given.
    if (!HasVideo())
        return {};
    switch (m_kind) {
    case Kind::DV: return m_height == 576 ? Tr("DV, 720 x 576 @ 25 fps, RGB") : Tr("DV, 720 x 480 @ 29.97 fps, RGB");
    case Kind::CineForm: return MovieDescription("GoPro Cineform, %1 x %2 @ %3 fps, %4");
    default: return MovieDescription("Uncompressed, %1 x %2 @ %3 fps, %4");
    }
}

QString AVIExportDelegate::AudioDescription() const
{
    return HasAudio() ? Tr("PCM, %1Hz, Stereo").arg(m_sampleRate) : QString();
}

} // namespace kesp::ui::exporter
