#pragma once

#include "exporter/writers/ContainerExportDelegate.h"

namespace kesp::ui::exporter {

/// CineForm or ProRes video and PCM audio in a QuickTime file; either stream may be left out.
class MOVExportDelegate : public ContainerExportDelegate {
public:
    struct ProRes_VideoSettings {
        int width = 0;
        int height = 0;
        int scaleMode = 0;
        int codec = 0; ///< 1 422, 2 422 LT, 3 422 Proxy, 4 4444, 5 4444 XQ, other 422 HQ
        double frameRate = 0;
        bool alphaFlag = false;
        int alpha = 0;
        int bitDepth = 1000;
    };

    /// Each throws `std::runtime_error` with a user-readable text when the output cannot be set up.
    MOVExportDelegate(const OutputFile& output, const CFHD_VideoSettings* video, const PCM_AudioSettings* audio);
    MOVExportDelegate(const OutputFile& output, const ProRes_VideoSettings* video, const PCM_AudioSettings* audio);

    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    int ScaleMode() const override { return m_scaleMode; }
    int RenderBitDepth() const override { return m_bitDepth; }
    tso::media::QvChannelOrder ChannelOrder() const override { return AlphaChannelOrder(); }
    tso::media::QvChannelDataType PixelDataType() const override;
    bool IsOpaque() const override { return ChannelOrder() != tso::media::QvChannelOrder_BGRA; }
    bool IsLinear() const override { return false; }
    int AudioSampleRate() const override { return m_sampleRate; }
    QString VideoDescription() const override;
    QString AudioDescription() const override;

private:
    explicit MOVExportDelegate(const OutputFile& output);

    int m_proResCodec = -1; ///< -1 for CineForm
};

} // namespace kesp::ui::exporter
