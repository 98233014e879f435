#pragma once

#include "exporter/writers/ExportDelegate.h"

#include <QString>

#include <atomic>
#include <mutex>

namespace kesp::ui::exporter {

/// Writes every frame as one image file in a folder: PNG, JPEG or BMP through Qt's image
/// writer, OpenEXR through the media library. No audio. Frames may be written by several
/// threads at once; the first write prepares the folder while the others wait.
class ImageSequenceExportDelegate : public ExportDelegate {
public:
    enum Format { PNG = 0, JPEG = 1, BMP = 2, OpenEXR = 3 };

    struct Settings {
        int format = PNG;
        int width = 0;
        int height = 0;
        int scaleMode = 0;
        int channels = 0; ///< 0 RGB, 1 RGBA
        int frameCount = 0;
        QString directory;
        QString prefix;
        int quality = -1; ///< Qt's image writer quality; -1 its default
        int exrBitDepth = 1001; ///< 1001 16-bit float, 1002 32-bit float
        int exrCompression = 0; ///< the OpenEXR writer's code
        bool linear = false;
    };

    explicit ImageSequenceExportDelegate(const Settings& settings);

    bool HasVideo() const override { return true; }
    bool HasAudio() const override { return false; }
    int Width() const override { return m_settings.width; }
    int Height() const override { return m_settings.height; }
    int ScaleMode() const override { return m_settings.scaleMode; }
    int RenderBitDepth() const override;
    tso::media::QvChannelOrder ChannelOrder() const override;
    tso::media::QvChannelDataType PixelDataType() const override;
    bool IsOpaque() const override { return ChannelOrder() != tso::media::QvChannelOrder_BGRA; }
    bool IsLinear() const override { return m_settings.format == OpenEXR && m_settings.linear; }
    bool WriteFrame(int frame, const void* pixels, std::size_t rowBytes, const void* samples, int sampleBytes,
                    QString* error) override;
    QString VideoDescription() const override;
    bool SupportsConcurrentWrites() const override { return true; }

    /// The file of a frame: prefix, number padded to the frame count's digits, extension.
    QString FilePath(int frame) const;
    const Settings& CurrentSettings() const { return m_settings; }

private:
    bool PrepareDirectory(QString* error);

    Settings m_settings;
    int m_numberWidth = 1;
    std::mutex m_prepareMutex;
    std::atomic<bool> m_prepared{false};
};

} // namespace kesp::ui::exporter
