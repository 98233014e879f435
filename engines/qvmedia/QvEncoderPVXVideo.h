#pragma once

#include "engines/qvmedia/QvStreamEncoder.h"

namespace tso::media {

class QvMediaFileWriter;

/// The lossless picture coder of the intermediate video file: FFV1 (version 3, with slice
/// checksums) in Matroska.
///
///   pictures taken                         stored as
///   8-bit, any four-channel order (10)     FFV1 bgra, every byte kept
///   16-bit little-endian (20)              FFV1 gbrap16le, every word kept
///   16-bit float (50)                      FFV1 gbrap16le holding the halves' bit patterns,
///                                          the stream tagged kPixelDataTag = kHalfFloatPixels
///   32-bit float (60)                      FFV1 gbrap16le twice as tall as the picture: its
///                                          top half holds the upper 16 bits of each float's
///                                          bit pattern, its bottom half the lower 16 bits
///                                          (row y's at row height + y), the stream tagged
///                                          kPixelDataTag = kFloatPixels
///
/// Every bit of every channel is kept, NaNs and infinities included. Results are 0 or a
/// negative FFmpeg error code.
class QvEncoderPVXVideo : public QvStreamEncoder {
public:
    /// The stream tag that tells half floats' bit patterns from 16-bit integers, and its value.
    static constexpr const char* kPixelDataTag = "pixel_data_type";
    static constexpr const char* kHalfFloatPixels = "float16";
    /// The tag's value for 32-bit floats split into two 16-bit halves of a taller picture.
    static constexpr const char* kFloatPixels = "float32";

    /// What the 16-bit planes of a stream with these tags and this `AVPixelFormat` hold:
    /// `QvChannelDataType_Float16` or `QvChannelDataType_Float32` for the floats' bit patterns
    /// written here, 0 for anything else (16-bit integers, other formats, no tags). The
    /// picture of a 32-bit float stream is half as tall as the stream's.
    static int StoredFloatType(const AVDictionary* tags, int pixelFormat);

    /// `writer` is the file the encoder will be attached to; `channelOrder` and
    /// `channelDataType` describe the pictures `PushFrame` will get.
    int Initialize(QvMediaFileWriter* writer, int width, int height, double frameRate, double pixelAspectRatio,
                   int channelOrder, int channelDataType);
    bool SupportsDataType(int channelDataType) const override;
    int PushFrame(int width, int height, int channelOrder, int channelDataType, const void* pixels,
                  std::size_t rowBytes);
    void TagStream(AVDictionary** tags) const override;

private:
    int m_channelDataType = 0;
};

} // namespace tso::media
