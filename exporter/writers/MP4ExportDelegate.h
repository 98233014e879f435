#pragma once

#include "exporter/writers/ContainerExportDelegate.h"

#include <optional>

namespace kesp::ui::exporter {

/// H.264 video and AAC audio in an MP4 file; either stream may be left out.
class MP4ExportDelegate : public ContainerExportDelegate {
public:
    struct H264_VideoSettings {
        int width = 0;
        int height = 0;
        int scaleMode = 0;
        int profile = 0;
        int level = 0;
        int bitrateMode = 0; ///< 0 constant, otherwise variable
        int bitrate = 0; ///< bits per second; the target when variable
        int maxBitrate = 0; ///< bits per second, variable mode only
        double frameRate = 0;
        int fields = 1;
        int aspect = 0;
    };
    struct AAC_AudioSettings {
        int encoderType = 0;
        int sampleRate = 48000; ///< Hz
        int bitrate = 0; ///< bits per second
    };

    /// Throws `std::runtime_error` with a user-readable text when the output cannot be set up.
    MP4ExportDelegate(const OutputFile& output, const H264_VideoSettings* video, const AAC_AudioSettings* audio);

    int Width() const override { return m_videoSettings->width; }
    int Height() const override { return m_videoSettings->height; }
    int ScaleMode() const override { return m_videoSettings->scaleMode; }
    int RenderBitDepth() const override { return 1000; }
    tso::media::QvChannelOrder ChannelOrder() const override { return tso::media::QvChannelOrder_BGR; }
    tso::media::QvChannelDataType PixelDataType() const override { return tso::media::QvChannelDataType_UInt8; }
    bool IsOpaque() const override { return true; }
    bool IsLinear() const override { return false; }
    int AudioSampleRate() const override;
    QString VideoDescription() const override;
    QString AudioDescription() const override;

private:
    std::optional<H264_VideoSettings> m_videoSettings;
    std::optional<AAC_AudioSettings> m_audioSettings;
};

} // namespace kesp::ui::exporter
