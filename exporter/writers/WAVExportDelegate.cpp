#include "exporter/writers/WAVExportDelegate.h"

#include "engines/qvmedia/QvAudioStreamEncoder.h"
#include "engines/qvmedia/QvMediaFileWriter.h"

#include <stdexcept>

namespace kesp::ui::exporter {
namespace {

[[noreturn]] void NotImplemented() { throw std::runtime_error("Not implemented"); }

} // namespace

WAVExportDelegate::WAVExportDelegate(const OutputFile& output, int pcmSampleRateCode)
    : ContainerExportDelegate("WAVExportDelegate")
    , m_sampleRate(tso::media::QvEncoderPCM::SampleRateOfCode(pcmSampleRateCode))
{
    InitializeWriter(std::make_unique<tso::media::QvMediaFileWriterWAV>(), output, "WAV");
    auto encoder = std::make_unique<tso::media::QvEncoderPCM>();
    if (!encoder->SupportsFileType(Writer()->FileType()))
        throw std::runtime_error(Tr("The audio encoder does not support the file writer type.").toStdString());
    ThrowOnError(encoder->Initialize(1, pcmSampleRateCode), "Could not initialize the PCM encoder (Error %1).");
    SetAudioEncoder(std::move(encoder), "Could not set the PCM encoder on the writer (Error %1).");
}

int WAVExportDelegate::Width() const { NotImplemented(); }
int WAVExportDelegate::Height() const { NotImplemented(); }
int WAVExportDelegate::ScaleMode() const { NotImplemented(); }
int WAVExportDelegate::RenderBitDepth() const { NotImplemented(); }
tso::media::QvChannelOrder WAVExportDelegate::ChannelOrder() const { NotImplemented(); }
tso::media::QvChannelDataType WAVExportDelegate::PixelDataType() const { NotImplemented(); }
bool WAVExportDelegate::IsOpaque() const { NotImplemented(); }
bool WAVExportDelegate::IsLinear() const { NotImplemented(); }

QString WAVExportDelegate::AudioDescription() const { return Tr("PCM, %1Hz, Stereo").arg(m_sampleRate); }

} // namespace kesp::ui::exporter
