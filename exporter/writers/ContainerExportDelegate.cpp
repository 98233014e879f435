#include "exporter/writers/ContainerExportDelegate.h"

#include "engines/qvmedia/QvMediaFileWriter.h"
#include "engines/qvmedia/QvStreamEncoder.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <stdexcept>

namespace kesp::ui::exporter {

ContainerExportDelegate::ContainerExportDelegate(const char* context)
    : m_context(context)
{
}

// Encoders go before the writer: their last packets belong to it.
ContainerExportDelegate::~ContainerExportDelegate()
{
    m_video.reset();
    m_audio.reset();
    m_writer.reset();
}

QString ContainerExportDelegate::Tr(const char* text) const { return QCoreApplication::translate(m_context, text); }

void ContainerExportDelegate::ThrowOnError(int result, const char* text) const
{
    if (result != 0)
        throw std::runtime_error(Tr(text).arg(result).toStdString());
}

void ContainerExportDelegate::InitializeWriter(std::unique_ptr<tso::media::QvMediaFileWriter> writer,
                                               const OutputFile& output, const char* name)
{
    m_writer = std::move(writer);
    const int result = m_writer->Initialize(output.path.toStdWString(), 0, output.writerOption);
    if (result != 0)
        throw std::runtime_error(
            Tr("Could not initialize the %1 writer (Error %2).").arg(QLatin1String(name)).arg(result).toStdString());
    m_directory = QFileInfo(output.path).path();
}

void ContainerExportDelegate::SetVideoEncoder(std::unique_ptr<tso::media::QvStreamEncoder> encoder,
                                              const char* attachText)
{
    ThrowOnError(m_writer->SetVideoEncoder(*encoder), attachText);
    m_video = std::move(encoder);
}

void ContainerExportDelegate::SetAudioEncoder(std::unique_ptr<tso::media::QvStreamEncoder> encoder,
                                              const char* attachText)
{
    ThrowOnError(m_writer->SetAudioEncoder(*encoder), attachText);
    m_audio = std::move(encoder);
}

bool ContainerExportDelegate::WriteFrame(int frame, const void* pixels, std::size_t rowBytes, const void* samples,
                                         int sampleBytes, QString* error)
{
    if (!CheckFreeSpace(m_directory, error))
        return false;
    if (m_video) {
        const tso::media::QvChannelDataType type = PixelDataType();
        if (!m_videoStarted && !m_video->SupportsDataType(type)) {
            QString text = Tr(m_pixelTypeText);
            if (text.contains(QLatin1String("%1")))
                text = text.arg(PixelDataTypeName(type));
            if (error)
                *error = text;
            return false;
        }
        const int result = m_video->PushFrame(Width(), Height(), ChannelOrder(), type, pixels, rowBytes);
        if (result != 0) {
            if (error)
                *error = Tr("Could not encode frame %1 (Error %2).").arg(frame).arg(result);
            return false;
        }
        m_videoStarted = true;
    }
    if (m_audio) {
        const int result = m_audio->PushSamples(samples, sampleBytes);
        if (result != 0) {
            if (error)
                *error = Tr("Could not encode samples for frame %1 (Error %2).").arg(frame).arg(result);
            return false;
        }
        m_audioStarted = true;
    }
    return true;
}

int ContainerExportDelegate::Finish()
{
    if (m_video && m_videoStarted) {
        if (const int result = m_video->Stop())
            return result;
    }
    if (m_audio && m_audioStarted) {
        if (const int result = m_audio->Stop())
            return result;
    }
    if (m_videoStarted || m_audioStarted)
        return m_writer->Stop();
    return 0;
}

} // namespace kesp::ui::exporter
