/*
 * Feeds rendered frames to a PVX encoder that writes through a PVX file writer. The constructor
 * sets up the writer, then the encoder on top of it, then connects the two, and throws at the
 * first non-zero result. WriteFrame pushes frames in the size, order and data type fixed at
 * construction, and its first success sets the flag that makes Finish stop both objects.
 */
#include "renderclient/PVXExportDelegate.h"

#include "engines/qvmedia/QvEncoderPVXVideo.h"
#include "engines/qvmedia/QvMediaFileWriter.h"

#include <QCoreApplication>

#include <stdexcept>

namespace kesp::ui::exporter {

namespace {
QString Tr(const char* text) { return QCoreApplication::translate("PVXExportDelegate", text); }
} // namespace

PVXExportDelegate::PVXExportDelegate(const OutputFile& file, const VideoSettings& settings)
    : m_writer(std::make_unique<tso::media::QvMediaFileWriterPVX>())
    , m_encoder(std::make_unique<tso::media::QvEncoderPVXVideo>())
    , m_settings(settings)
{
    int result = m_writer->Initialize(file.path.toStdWString(), 0, file.writerOption);
    if (result != 0)
        throw std::runtime_error(Tr("Could not initialize the media writer (Error %1).").arg(result).toStdString());
    // The encoder receives a raw pointer to the writer, which must outlive it; members are
    // destroyed in reverse order of declaration, so the encoder goes first.
    result = m_encoder->Initialize(m_writer.get(), m_settings.width, m_settings.height, m_settings.frameRate,
                                   m_settings.pixelAspectRatio, m_settings.channelOrder, PixelDataType());
    if (result != 0)
        throw std::runtime_error(Tr("Could not initialize the video encoder (Error %1).").arg(result).toStdString());
    result = m_writer->SetVideoEncoder(*m_encoder);
    if (result != 0)
        throw std::runtime_error(Tr("Could not connect the video encoder (Error %1).").arg(result).toStdString());
}

PVXExportDelegate::~PVXExportDelegate() = default;

tso::media::QvChannelOrder PVXExportDelegate::ChannelOrder() const
{
    return tso::media::QvChannelOrder(m_settings.channelOrder);
}

// Encoder setup, the support test and each push take the type from here, so they cannot disagree.
tso::media::QvChannelDataType PVXExportDelegate::PixelDataType() const
{
    switch (m_settings.bitDepth) {
    case 1001: return tso::media::QvChannelDataType_Float16;
    case 1002: return tso::media::QvChannelDataType_Float32;
    default: return tso::media::QvChannelDataType_UInt8;
    }
}

bool PVXExportDelegate::WriteFrame(int frame, const void* pixels, std::size_t rowBytes, const void*, int,
                                   QString* error)
{
    // The type cannot change after construction, so the test is dropped once a frame has gone
    // through.
    if (!m_videoStarted && !m_encoder->SupportsDataType(PixelDataType())) {
        *error = Tr("The PVX encoder does not support the specified pixel data type.");
        return false;
    }
    const int result = m_encoder->PushFrame(m_settings.width, m_settings.height, m_settings.channelOrder,
                                            PixelDataType(), pixels, rowBytes);
    if (result != 0) {
        *error = Tr("Could not push frame %1 (Error %2).").arg(frame).arg(result);
        return false;
    }
    // Set only after a successful push: if the first push fails, the next call tests the type
    // again and Finish stops nothing.
    m_videoStarted = true;
    return true;
}

int PVXExportDelegate::Finish()
{
    if (!m_videoStarted)
        return 0;
    // The encoder stops first, while the writer it was initialized with is still running.
    if (const int result = m_encoder->Stop())
        return result;
    return m_writer->Stop();
}

} // namespace kesp::ui::exporter
