#pragma once

#include "engines/qvmedia/QvImageFilePNG.h"
#include "exporter/writers/ExportDelegate.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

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
    /// Frames are coded on as many threads as write them (a PNG coder kept for each), and the
    /// files of the frames announced with `FrameQueued` are written in that order (OpenEXR
    /// files, written by their library, excepted).
    bool SupportsConcurrentWrites() const override { return true; }
    void FrameQueued(int frame) override;
    void FrameDropped(int frame) override;

    /// The file of a frame: prefix, number padded to the frame count's digits, extension.
    QString FilePath(int frame) const;
    const Settings& CurrentSettings() const { return m_settings; }

private:
    bool PrepareDirectory(QString* error);
    /// Waits until every frame queued before `frame` has been written or let go; a frame that
    /// was not queued waits for nothing.
    void WaitForTurn(int frame);
    /// Frame `frame` is written or let go: the frames behind it may go on.
    void Settle(int frame);
    /// Writes `bytes` as the file of `frame`; false when the file cannot be written.
    bool StoreFile(int frame, const char* bytes, qint64 size) const;

    Settings m_settings;
    int m_numberWidth = 1;
    std::mutex m_prepareMutex;
    std::atomic<bool> m_prepared{false};
    std::mutex m_codersMutex;
    std::vector<std::unique_ptr<tso::media::QvPngEncoder>> m_idleCoders;
    std::mutex m_orderMutex;
    std::condition_variable m_turnChanged;
    std::set<int> m_queued; // queued frames not yet written or let go
};

} // namespace kesp::ui::exporter
