#pragma once

#include "exporter/writers/ContainerExportDelegate.h"

namespace kesp::ui::exporter {

/// 16-bit stereo PCM in a WAV file. It writes no video: asking for any video layout fails with
/// `std::runtime_error` "Not implemented".
class WAVExportDelegate : public ContainerExportDelegate {
public:
    /// `pcmSampleRateCode` as `tso::media::QvEncoderPCM` reads it.
    WAVExportDelegate(const OutputFile& output, int pcmSampleRateCode);

    int Width() const override;
    int Height() const override;
    int ScaleMode() const override;
    int RenderBitDepth() const override;
    tso::media::QvChannelOrder ChannelOrder() const override;
    tso::media::QvChannelDataType PixelDataType() const override;
    bool IsOpaque() const override;
    bool IsLinear() const override;
    int AudioSampleRate() const override { return m_sampleRate; }
    QString AudioDescription() const override;
};

} // namespace kesp::ui::exporter
