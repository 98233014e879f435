#pragma once

#include "engines/qvmedia/QvVideoCodec.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace kesp::ui::exporter {

/// The writer of one export output. The frame exporter asks it what to render (size, pixel
/// layout, bit depth, audio rate) and hands it each frame's pixels and samples; the export
/// client asks it for the stream descriptions and finishes the file. Operations that fail return
/// false with a user-readable text in `error`; construction failures throw `std::runtime_error`.
class ExportDelegate {
public:
    /// The output file and the option handed to the file writer unchanged (every preset passes 0).
    struct OutputFile {
        QString path;
        int writerOption = 0;
    };

    virtual ~ExportDelegate() = default;
    virtual bool HasVideo() const = 0;
    virtual bool HasAudio() const = 0;
    // Asked only when HasVideo() is true.
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    /// The presets' "scaleMode", passed to the renderer.
    virtual int ScaleMode() const = 0;
    /// 1000 8-bit, 1001 16-bit float, 1002 32-bit float.
    virtual int RenderBitDepth() const = 0;
    virtual tso::media::QvChannelOrder ChannelOrder() const = 0;
    virtual tso::media::QvChannelDataType PixelDataType() const = 0;
    virtual bool IsOpaque() const = 0;
    virtual bool IsLinear() const = 0;
    /// Hz.
    virtual int AudioSampleRate() const { return 48000; }
    /// One frame: `pixels` with `rowBytes` from row to row (null without video), `sampleBytes` of
    /// interleaved 16-bit stereo samples (null without audio).
    virtual bool WriteFrame(int frame, const void* pixels, std::size_t rowBytes, const void* samples, int sampleBytes,
                            QString* error) = 0;
    /// Whether `WritePlanes` takes decoded 8-bit 4:2:0 pictures of this size, rate, matrix (an
    /// `AVColorSpace`) and range and stores them as they are: the same pictures that rendered
    /// frames of them would be converted to.
    virtual bool AcceptsPlanes(int width, int height, double frameRate, int matrix, bool fullRange) const
    {
        (void)width, (void)height, (void)frameRate, (void)matrix, (void)fullRange;
        return false;
    }
    /// One frame as `WriteFrame` takes it, its picture given as 8-bit 4:2:0 planes that
    /// `AcceptsPlanes` took (see `ledra::VideoFramePlanes` for the layout).
    virtual bool WritePlanes(int frame, const std::uint8_t* planes, int matrix, bool fullRange, const void* samples,
                             int sampleBytes, QString* error)
    {
        (void)frame, (void)planes, (void)matrix, (void)fullRange, (void)samples, (void)sampleBytes;
        if (error)
            *error = QStringLiteral("This writer takes no decoded pictures.");
        return false;
    }
    virtual QString VideoDescription() const { return {}; }
    virtual QString AudioDescription() const { return {}; }
    /// Closes what was opened: 0, or the media library's error code.
    virtual int Finish() { return 0; }
    virtual bool SupportsConcurrentWrites() const { return false; }
    /// Told on the frame exporter's thread, in frame order, before frame `frame`'s write is
    /// queued, and told `FrameDropped` when that write does not reach `WriteFrame` (an abort
    /// dropped it, or its audio failed): a delegate that writes concurrently may store its
    /// outputs in the order the frames were queued.
    virtual void FrameQueued(int frame) { (void)frame; }
    virtual void FrameDropped(int frame) { (void)frame; }

    /// The name messages show for a pixel data type; empty for an unknown one.
    static QString PixelDataTypeName(int type);
    /// A frame rate as descriptions print it: six significant digits, no trailing zeros.
    static QString FrameRateText(double frameRate);

    /// The floor of free space on the output's volume, tested before every frame.
    static constexpr int kMinimumFreeMB = 100;
    /// False with the volume text in `error` when the volume holding `directory` has less than
    /// 100 MB free.
    static bool CheckFreeSpace(const QString& directory, QString* error);
    /// Test hook: the free bytes of a directory's volume; empty restores the real query.
    static void SetFreeSpaceHook(std::function<qint64(const QString& directory)> hook);

    /// Where a single-file output is written until it is complete: beside the output, its name
    /// followed by ".part". The finished file is renamed to the output's name; an export that
    /// fails or is cancelled removes it, so that no partial file carries the output's name.
    static QString WorkingPath(const QString& outputPath);
};

using ExportDelegatePtr = std::shared_ptr<ExportDelegate>;

} // namespace kesp::ui::exporter
