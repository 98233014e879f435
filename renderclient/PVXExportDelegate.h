#pragma once

#include "exporter/writers/ExportDelegate.h"

#include <atomic>
#include <memory>

namespace tso::media {
class QvEncoderPVXVideo;
class QvMediaFileWriterPVX;
} // namespace tso::media

namespace kesp::ui::exporter {

/// Writes the picture of a pre-render into the media library's intermediate video file
/// (`QvMediaFileWriterPVX`, `QvEncoderPVXVideo`): four-channel pixels at the project's colour
/// depth, as they come; no audio, no free-space test of its own.
class PVXExportDelegate : public ExportDelegate {
public:
    struct VideoSettings {
        int width = 1920;
        int height = 1080;
        double frameRate = 25.0;
        double pixelAspectRatio = 1.0;
        int channelOrder = 2; ///< `tso::media::QvChannelOrder`
        int bitDepth = 1000; ///< `kesp::ledra::BPC`: 1000 8-bit, 1001 16-bit float, 1002 32-bit float
    };

    /// Throws `std::runtime_error` with a user-readable text when the file cannot be set up.
    PVXExportDelegate(const OutputFile& file, const VideoSettings& settings);
    ~PVXExportDelegate() override;

    bool HasVideo() const override { return true; }
    bool HasAudio() const override { return false; }
    int Width() const override { return m_settings.width; }
    int Height() const override { return m_settings.height; }
    int ScaleMode() const override { return 0; }
    int RenderBitDepth() const override { return m_settings.bitDepth; }
    tso::media::QvChannelOrder ChannelOrder() const override;
    /// 50 for 16-bit float, 60 for 32-bit float, else 10.
    tso::media::QvChannelDataType PixelDataType() const override;
    bool IsOpaque() const override { return true; }
    bool IsLinear() const override { return false; }
    bool WriteFrame(int frame, const void* pixels, std::size_t rowBytes, const void* samples, int sampleBytes,
                    QString* error) override;
    /// Stops the encoder and the writer when a frame was written; 0 at once when none was.
    int Finish() override;
    bool SupportsConcurrentWrites() const override { return false; }

private:
    std::unique_ptr<tso::media::QvMediaFileWriterPVX> m_writer;
    std::unique_ptr<tso::media::QvEncoderPVXVideo> m_encoder;
    VideoSettings m_settings;
    std::atomic<bool> m_videoStarted{false};
};

} // namespace kesp::ui::exporter
