#pragma once

#include <cstdint>
#include <memory>
#include <utility>

struct AVCodec;
struct AVCodecContext;
struct AVDictionary;
struct AVFrame;
struct SwsContext;

namespace tso::media {

class QvMediaFileWriter;

/// The common part of the encoders that feed a `QvMediaFileWriter`: one libavcodec context whose
/// packets go to the writer it is attached to. Video encoders take pictures of a channel order
/// and data type and convert them to the codec's pixel format (RGB taken as full range and, for
/// the YUV formats, converted to limited range with the BT.709 matrix for high definition and
/// BT.601 below, and tagged so); audio encoders take interleaved 16-bit stereo sample frames.
/// Results are 0 or a negative FFmpeg error code.
class QvStreamEncoder {
public:
    virtual ~QvStreamEncoder();
    QvStreamEncoder(const QvStreamEncoder&) = delete;
    QvStreamEncoder& operator=(const QvStreamEncoder&) = delete;

    /// Whether `PushFrame` takes pixels of this channel data type.
    virtual bool SupportsDataType(int channelDataType) const;
    /// One picture of the initialised size; `rowBytes` from one row's start to the next.
    int PushFrame(int width, int height, int channelOrder, int channelDataType, const void* pixels,
                  std::size_t rowBytes);
    /// Whether `PushPlanes` takes 8-bit 4:2:0 pictures of this size coded with `matrix` (an
    /// `AVColorSpace`) and range: the codec takes that layout and the stream is coded with that
    /// matrix and range, so that the pictures go to it unconverted. With `frameRate` above 0,
    /// also whether the stream runs at that rate.
    bool AcceptsPlanes(int width, int height, int matrix, bool fullRange, double frameRate = 0) const;
    /// One 8-bit 4:2:0 picture as `AcceptsPlanes` takes it: the luma plane, then the blue and
    /// the red difference planes at half the width and height, rows with no padding.
    int PushPlanes(int width, int height, int matrix, bool fullRange, const std::uint8_t* planes);
    /// Interleaved 16-bit stereo samples, any number of whole sample frames.
    virtual int PushSamples(const void* samples, int sampleBytes);
    /// Drains the codec into the writer; the encoder takes nothing afterwards.
    virtual int Stop();

    const AVCodecContext* Context() const { return m_context; }
    int StreamIndex() const { return m_stream; }
    void AttachTo(QvMediaFileWriter* writer, int streamIndex);
    /// Adds what a reader needs to know of the stored pictures beyond the codec's own details
    /// to the tags of the stream the writer makes for this encoder.
    virtual void TagStream(AVDictionary** tags) const { (void)tags; }

protected:
    QvStreamEncoder();
    /// Finds the encoder `codecName` and allocates its context for the subclass to fill before
    /// `OpenContext`; 0 or an FFmpeg error code.
    int CreateContext(const char* codecName, const AVCodec** codec);
    /// Opens the context with `options` "key=value:key=value" for the codec, or null.
    int OpenContext(const AVCodec* codec, const char* options);
    /// Opens the video codec `codecName` for pictures of that size, rate and pixel format (an
    /// `AVPixelFormat`), with `options` "key=value:key=value" for the codec or null, on
    /// `threads` threads (0: the codec's choice).
    int OpenVideo(const char* codecName, int width, int height, double frameRate, int pixelFormat, const char* options,
                  int threads = 0);
    /// NTSC-style rates (23.976, 29.97, 59.94 ...) become n * 1000 / 1001 exactly.
    static std::pair<int, int> FrameRateFraction(double frameRate);
    /// Sends a frame (null drains) and hands every packet to the writer.
    int Encode(AVFrame* frame);
    /// Converts a picture into the codec's format; the subclass may set the colour details.
    virtual void ConfigureScaler(SwsContext*) { }
    void Release();
    /// The picture buffer of the codec's size and format, with spare zeroed rows below.
    int AllocatePicture();

    AVCodecContext* m_context = nullptr;
    AVFrame* m_frame = nullptr;
    std::int64_t m_nextPts = 0;
    bool m_stopped = false;

private:
    QvMediaFileWriter* m_writer = nullptr;
    int m_stream = -1;
    SwsContext* m_scaler = nullptr;
    int m_scalerSource = -1;
};

} // namespace tso::media
