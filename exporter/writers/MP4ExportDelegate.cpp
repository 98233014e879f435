/*
 * Sets up H.264 and AAC encoders on an MP4 writer, after checking the video settings against the
 * limits of their level. The settings given are copied into optionals, from which the getters and
 * descriptions answer later. Video is attached before audio, and a refused setting leaves the
 * constructor as an exception, so no half-configured delegate reaches the caller.
 */
#include "exporter/writers/MP4ExportDelegate.h"

#include "engines/qvmedia/QvAudioStreamEncoder.h"
#include "engines/qvmedia/QvEncoderH264.h"
#include "engines/qvmedia/QvMediaFileWriter.h"

#include <stdexcept>

namespace kesp::ui::exporter {

using tso::media::QvEncoderH264;

MP4ExportDelegate::MP4ExportDelegate(const OutputFile& output, const H264_VideoSettings* video,
                                     const AAC_AudioSettings* audio)
    : ContainerExportDelegate("MP4ExportDelegate")
{
    // An optional left empty records that the stream is absent. Width, Height and ScaleMode read
    // m_videoSettings without testing it, so they may be asked only when there is video.
    if (video)
        m_videoSettings = *video;
    if (audio)
        m_audioSettings = *audio;
    InitializeWriter(std::make_unique<tso::media::QvMediaFileWriterMP4>(), output, "MP4");
    SetPixelTypeText(
        QT_TRANSLATE_NOOP("MP4ExportDelegate", "The MP4 encoder does not support the specified pixel data type (%1)."));
    if (video) {
        const H264_VideoSettings& v = *video;
        if (!QvEncoderH264::IsValidForLevel(v.width, v.height, v.frameRate, v.level))
            throw std::runtime_error(Tr("The width (%1), height (%2) and/or framerate (%3) are invalid for this level.")
                                         .arg(v.width)
                                         .arg(v.height)
                                         .arg(FrameRateText(v.frameRate))
                                         .toStdString());
        // If BitrateRange left these as they are, the range would be -1 to -1 and a rate of zero
        // or more would be refused.
        int minimum = -1;
        int maximum = -1;
        QvEncoderH264::BitrateRange(v.profile, v.level, &minimum, &maximum);
        // Both limits are themselves allowed.
        const auto outside = [&](int rate) { return rate < minimum || rate > maximum; };
        // This lambda always throws, so the checks below need no return after it. Its texts take
        // the rate as %1, the lower limit as %2 and the upper as %3.
        const auto fail = [&](const char* text, int rate) {
            throw std::runtime_error(Tr(text).arg(rate).arg(minimum).arg(maximum).toStdString());
        };
        // At a constant rate the maximum is not tested, though Initialize receives it in both
        // modes. In variable mode the target and the maximum must each lie in the range.
        if (v.bitrateMode == 0) {
            if (outside(v.bitrate))
                fail("The H264 bit rate '%1' is invalid [%2..%3].", v.bitrate);
        } else {
            if (outside(v.bitrate))
                fail("The H264 target bit rate '%1' is invalid [%2..%3].", v.bitrate);
            if (outside(v.maxBitrate))
                fail("The H264 maximum bit rate '%1' is invalid [%2..%3]", v.maxBitrate);
        }
        // The encoder is created only after the checks, so their more precise messages come before
        // a bare error code from Initialize.
        auto encoder = std::make_unique<QvEncoderH264>();
        ThrowOnError(encoder->Initialize(v.profile, v.level, v.bitrateMode, v.bitrate, v.maxBitrate, v.width, v.height,
                                         v.frameRate, v.fields, v.aspect),
                     "Could not initialize the H264 encoder (Error %1).");
        SetVideoEncoder(std::move(encoder), "Could not set the H264 encoder on the writer(Error %1).");
    }
    if (audio) {
        auto encoder = std::make_unique<tso::media::QvEncoderAAC>();
        ThrowOnError(encoder->Initialize(audio->encoderType, 2, audio->sampleRate, audio->bitrate),
                     "Could not initialize the AAC encoder (Error %1).");
        SetAudioEncoder(std::move(encoder), "Could not set the AAC encoder on the writer (Error %1).");
    }
}

int MP4ExportDelegate::AudioSampleRate() const
{
    // Without audio the base class's 48000 Hz is reported, so a caller still gets a usable rate.
    return m_audioSettings ? m_audioSettings->sampleRate : ExportDelegate::AudioSampleRate();
}

QString MP4ExportDelegate::VideoDescription() const
{
    if (!m_videoSettings)
        return {};
    return Tr("H.264, %1 x %2 @ %3 fps, RGB")
        .arg(m_videoSettings->width)
        .arg(m_videoSettings->height)
        .arg(FrameRateText(m_videoSettings->frameRate));
}

QString MP4ExportDelegate::AudioDescription() const
{
    if (!m_audioSettings)
        return {};
    return Tr("AAC, %1Hz, Stereo").arg(m_audioSettings->sampleRate);
}

} // namespace kesp::ui::exporter
