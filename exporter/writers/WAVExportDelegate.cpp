/*
 * Writes PCM audio alone: the constructor sets up the WAV writer and then the audio, while the
 * getters for picture properties throw, so callers must ask HasVideo() before using them.
 */
#include "exporter/writers/WAVExportDelegate.h"

#include "engines/qvmedia/QvMediaFileWriter.h"

#include <stdexcept>

namespace kesp::ui::exporter {
namespace {

// [[noreturn]] lets the getters below end without a return statement although they declare a
// result.
[[noreturn]] void NotImplemented() { throw std::runtime_error("Not implemented"); }

} // namespace

WAVExportDelegate::WAVExportDelegate(const OutputFile& output, int pcmSampleRateCode)
    : ContainerExportDelegate("WAVExportDelegate")
{
    InitializeWriter(std::make_unique<tso::media::QvMediaFileWriterWAV>(), output, "WAV");
    const PCM_AudioSettings audio{pcmSampleRateCode};
    // Passed by pointer because the function also serves containers that may lack audio; here
    // there is always some.
    SetUpPcmAudio(&audio);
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
