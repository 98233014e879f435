/*
 * Runs the life of one media file, from opening it under a working name to giving it its final
 * name. A derived constructor calls InitializeWriter first, because the encoder setters attach to
 * the writer it stores. WriteFrame and WritePlanes then share WriteWith and differ only in how the
 * picture reaches the video encoder. The two started flags set there tell Finish which encoders to
 * stop, and m_committed tells the destructor whether the working file may stay.
 */
#include "exporter/writers/ContainerExportDelegate.h"

#include "engines/qvmedia/QvAudioStreamEncoder.h"
#include "engines/qvmedia/QvIntraVideoEncoders.h"
#include "engines/qvmedia/QvMediaFileWriter.h"
#include "engines/qvmedia/QvStreamEncoder.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace kesp::ui::exporter {

// Only the pointer is kept, so the context must outlive the delegate, as a string literal does.
ContainerExportDelegate::ContainerExportDelegate(const char* context)
    : m_context(context)
{
}

// Encoders go before the writer: their last packets belong to it. The file is closed before
// an unfinished one is removed.
ContainerExportDelegate::~ContainerExportDelegate()
{
    m_video.reset();
    m_audio.reset();
    m_writer.reset();
    // An empty path means InitializeWriter never got as far as naming a file, so there is nothing
    // to remove.
    if (!m_committed && !m_workingPath.isEmpty() && QFileInfo::exists(m_workingPath))
        QFile::remove(m_workingPath);
}

// Texts of this base class are looked up under the derived class's context too, so the
// translations must exist there.
QString ContainerExportDelegate::Tr(const char* text) const { return QCoreApplication::translate(m_context, text); }

namespace {

// The user sees the media library's code; the log gets FFmpeg's own words for it.
void LogMediaError(const char* context, int result)
{
    qInfo("%s: media library error %d: %s", context, result, tso::media::QvErrorText(result).c_str());
}

} // namespace

// The text is an untranslated key with one %1 for the code; it is translated here, after the
// failure has been logged.
void ContainerExportDelegate::ThrowOnError(int result, const char* text) const
{
    if (result == 0)
        return;
    LogMediaError(m_context, result);
    throw std::runtime_error(Tr(text).arg(result).toStdString());
}

void ContainerExportDelegate::InitializeWriter(std::unique_ptr<tso::media::QvMediaFileWriter> writer,
                                               const OutputFile& output, const char* name)
{
    // Writer and working path are stored before the file is opened, so that the destructor can
    // close and remove a partly created file if Initialize fails.
    m_writer = std::move(writer);
    m_outputPath = output.path;
    m_workingPath = WorkingPath(output.path);
    // What an earlier run left under the working name is no part of this one.
    if (QFileInfo::exists(m_workingPath))
        QFile::remove(m_workingPath);
    const int result = m_writer->Initialize(m_workingPath.toStdWString(), 0, output.writerOption);
    if (result != 0)
        LogMediaError(m_context, result);
    // ThrowOnError fills a single marker, while this text has two: with "AVI" and -5 it reads
    // "Could not initialize the AVI writer (Error -5)."
    if (result != 0)
        throw std::runtime_error(
            Tr("Could not initialize the %1 writer (Error %2).").arg(QLatin1String(name)).arg(result).toStdString());
    // WriteWith passes this folder to the free-space test before each frame.
    m_directory = QFileInfo(output.path).path();
}

void ContainerExportDelegate::SetVideoEncoder(std::unique_ptr<tso::media::QvStreamEncoder> encoder,
                                              const char* attachText)
{
    // The writer is given a reference while m_video takes ownership only after success. If
    // attaching fails, m_video stays null and the encoder is destroyed as the exception leaves.
    ThrowOnError(m_writer->SetVideoEncoder(*encoder), attachText);
    m_video = std::move(encoder);
}

void ContainerExportDelegate::SetAudioEncoder(std::unique_ptr<tso::media::QvStreamEncoder> encoder,
                                              const char* attachText)
{
    ThrowOnError(m_writer->SetAudioEncoder(*encoder), attachText);
    m_audio = std::move(encoder);
}

void ContainerExportDelegate::SetUpPcmAudio(const PCM_AudioSettings* audio)
{
    if (!audio)
        return;
    // Stored so that the rate reported to callers is the one the encoder is opened with; without
    // settings m_sampleRate keeps 48000.
    m_sampleRate = tso::media::QvEncoderPCM::SampleRateOfCode(audio->sampleRateCode);
    auto encoder = std::make_unique<tso::media::QvEncoderPCM>();
    // Tested before the encoder is opened, so an unsuitable container gets its own message instead
    // of an error code.
    if (!encoder->SupportsFileType(m_writer->FileType()))
        throw std::runtime_error(Tr("The audio encoder does not support the file writer type.").toStdString());
    ThrowOnError(encoder->Initialize(1, audio->sampleRateCode), "Could not initialize the PCM encoder (Error %1).");
    SetAudioEncoder(std::move(encoder), "Could not set the PCM encoder on the writer (Error %1).");
}

void ContainerExportDelegate::SetUpCineForm(const CFHD_VideoSettings& video)
{
    // The members must be filled before the encoder is opened: ChannelOrder and PixelDataType are
    // virtual and work from values such as m_alpha and m_bitDepth. This also requires the call to
    // come from the derived constructor's body, where its overrides are already in force.
    m_width = video.width;
    m_height = video.height;
    m_scaleMode = video.scaleMode;
    m_frameRate = video.frameRate;
    m_alpha = video.alpha;
    m_bitDepth = video.bitDepth;
    auto encoder = std::make_unique<tso::media::QvEncoderCineForm>();
    ThrowOnError(encoder->Initialize(m_width, m_height, video.quality, video.encodeFormat, m_frameRate, ChannelOrder(),
                                     PixelDataType()),
                 "Could not initialize the CFHD encoder (Error %1).");
    SetVideoEncoder(std::move(encoder), "Could not set the CFHD encoder on the writer (Error %1).");
}

QString ContainerExportDelegate::MovieDescription(const char* text) const
{
    const QString alpha = m_alpha == 0 ? QStringLiteral("RGB") : (m_alpha == 1 ? QStringLiteral("RGBA") : QString());
    // Each arg call replaces the lowest marker left, so the order must stay width, height, rate,
    // alpha to match %1 to %4.
    return Tr(text).arg(m_width).arg(m_height).arg(FrameRateText(m_frameRate)).arg(alpha);
}

tso::media::QvChannelOrder ContainerExportDelegate::AlphaChannelOrder() const
{
    return m_alpha == 1 ? tso::media::QvChannelOrder_BGRA : tso::media::QvChannelOrder_BGR;
}

template <class PushVideo>
bool ContainerExportDelegate::WriteWith(int frame, PushVideo&& pushVideo, const void* samples, int sampleBytes,
                                        QString* error)
{
    // Comes before both encoders, so a frame refused for lack of space has pushed neither picture
    // nor sound.
    if (!CheckFreeSpace(m_directory, error))
        return false;
    if (m_video) {
        // The picture is pushed only here, after the space test. A failure ends the frame before
        // its samples are sent.
        const int result = pushVideo();
        if (result != 0) {
            LogMediaError(m_context, result);
            if (error)
                *error = Tr("Could not encode frame %1 (Error %2).").arg(frame).arg(result);
            return false;
        }
        // Set only after an accepted push; Finish does not stop an encoder that has taken nothing.
        m_videoStarted = true;
    }
    if (m_audio) {
        // The picture of this frame is already in the encoder by now, so a failure here does not
        // undo it.
        const int result = m_audio->PushSamples(samples, sampleBytes);
        if (result != 0) {
            LogMediaError(m_context, result);
            if (error)
                *error = Tr("Could not encode samples for frame %1 (Error %2).").arg(frame).arg(result);
            return false;
        }
        m_audioStarted = true;
    }
    return true;
}

bool ContainerExportDelegate::WriteFrame(int frame, const void* pixels, std::size_t rowBytes, const void* samples,
                                         int sampleBytes, QString* error)
{
    if (m_video) {
        const tso::media::QvChannelDataType type = PixelDataType();
        // Once a picture has been accepted the test is skipped, also when that picture came
        // through WritePlanes.
        if (!m_videoStarted && !m_video->SupportsDataType(type)) {
            QString text = Tr(m_pixelTypeText);
            // Some texts have no marker, and QString::arg logs a warning when it finds none to
            // replace.
            if (text.contains(QLatin1String("%1")))
                text = text.arg(PixelDataTypeName(type));
            if (error)
                *error = text;
            return false;
        }
    }
    return WriteWith(
        frame, [&] { return m_video->PushFrame(Width(), Height(), ChannelOrder(), PixelDataType(), pixels, rowBytes); },
        samples, sampleBytes, error);
}

bool ContainerExportDelegate::AcceptsPlanes(int width, int height, double frameRate, int matrix, bool fullRange) const
{
    // The pictures go to the encoder unchanged only where the rendered ones would have been
    // the same size, unscaled, at the stream's own rate.
    return m_video && frameRate > 0 && width == Width() && height == Height() && !IsLinear()
        && m_video->AcceptsPlanes(width, height, matrix, fullRange, frameRate);
}

// Meant for pictures that AcceptsPlanes has agreed to: the size passed on is the delegate's own,
// and nothing here compares it with the data in planes.
bool ContainerExportDelegate::WritePlanes(int frame, const std::uint8_t* planes, int matrix, bool fullRange,
                                          const void* samples, int sampleBytes, QString* error)
{
    return WriteWith(
        frame, [&] { return m_video->PushPlanes(Width(), Height(), matrix, fullRange, planes); }, samples, sampleBytes,
        error);
}

// Returns 0 or the code of the first step that failed. After a failure m_committed stays false, so
// the destructor removes the working file.
int ContainerExportDelegate::Finish()
{
    // Both encoders are stopped before the writer, because their last packets still have to go
    // into the file.
    if (m_video && m_videoStarted) {
        if (const int result = m_video->Stop())
            return result;
    }
    if (m_audio && m_audioStarted) {
        if (const int result = m_audio->Stop())
            return result;
    }
    // This returns before the old output is touched, so a run without a single accepted frame
    // leaves an existing file of that name in place.
    if (!m_videoStarted && !m_audioStarted)
        return 0; // nothing to give the output's name; the working file goes with the delegate
    if (const int result = m_writer->Stop())
        return result;
    // The complete file takes the output's name, replacing what was there.
    if (QFileInfo::exists(m_outputPath) && !QFile::remove(m_outputPath))
        return kRenameFailed;
    // QFile::rename does not overwrite, which is why the old output had to be removed first.
    if (!QFile::rename(m_workingPath, m_outputPath))
        return kRenameFailed;
    m_committed = true;
    return 0;
}

} // namespace kesp::ui::exporter
