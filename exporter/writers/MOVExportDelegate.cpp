/*
 * Builds a QuickTime export by attaching encoders to a writer set up through its base class. Both
 * public constructors first run the private one, which creates the writer, then add the video
 * encoder if video settings were given, and PCM audio last.
 */
#include "exporter/writers/MOVExportDelegate.h"

#include "engines/qvmedia/QvIntraVideoEncoders.h"
#include "engines/qvmedia/QvMediaFileWriter.h"
#include "exporter/writers/AVIExportDelegate.h"

namespace kesp::ui::exporter {

MOVExportDelegate::MOVExportDelegate(const OutputFile& output)
    : ContainerExportDelegate("MOVExportDelegate")
{
    InitializeWriter(std::make_unique<tso::media::QvMediaFileWriterMOV>(), output, "MOV");
    // The macro only marks the text for Qt's translation tools and yields it untranslated.
    SetPixelTypeText(
        QT_TRANSLATE_NOOP("MOVExportDelegate", "The encoder does not support the specified pixel data type."));
}

MOVExportDelegate::MOVExportDelegate(const OutputFile& output, const CFHD_VideoSettings* video,
                                     const PCM_AudioSettings* audio)
    : MOVExportDelegate(output)
{
    if (video)
        SetUpCineForm(*video);
    // The pointer is passed on even when it is null, so the case without audio is left to
    // SetUpPcmAudio.
    SetUpPcmAudio(audio);
}

MOVExportDelegate::MOVExportDelegate(const OutputFile& output, const ProRes_VideoSettings* video,
                                     const PCM_AudioSettings* audio)
    : MOVExportDelegate(output)
{
    if (video) {
        // The settings are copied into members because the size, depth and scale getters answer
        // from them after the constructor has returned. `alphaFlag` is not kept; it only goes to
        // the encoder.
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
    SetUpPcmAudio(audio);
}

tso::media::QvChannelDataType MOVExportDelegate::PixelDataType() const { return PixelDataTypeOfDepth(m_bitDepth); }

QString MOVExportDelegate::VideoDescription() const
{
    // This test has to come first: a file with audio alone also has m_proResCodec at -1 and would
    // otherwise be described as CineForm.
    if (!HasVideo())
        return {};
    switch (m_proResCodec) {
    case -1: return MovieDescription("GoPro Cineform, %1 x %2 @ %3 fps, %4");
    case 1: return MovieDescription("ProRes 422, %1 x %2 @ %3 fps, %4");
    case 2: return MovieDescription("ProRes 422 LT, %1 x %2 @ %3 fps, %4");
    case 3: return MovieDescription("ProRes 422 Proxy, %1 x %2 @ %3 fps, %4");
    case 4: return MovieDescription("ProRes 444, %1 x %2 @ %3 fps, %4");
    case 5: return MovieDescription("4444 XQ, %1 x %2 @ %3 fps, %4");
    // Codes without a case of their own, the settings' default 0 among them, are described as 422
    // HQ.
    default: return MovieDescription("ProRes 422 HQ, %1 x %2 @ %3 fps, %4");
    }
}

QString MOVExportDelegate::AudioDescription() const
{
    return HasAudio() ? Tr("PCM, %1Hz, Stereo").arg(m_sampleRate) : QString();
}

} // namespace kesp::ui::exporter
