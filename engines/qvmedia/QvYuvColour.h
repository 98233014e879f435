#pragma once

struct AVCodecContext;
struct AVFrame;
struct SwsContext;

namespace tso::media {

/// How the YUV pictures of a stream map to RGB: the colour matrix (an `AVColorSpace`) and
/// whether the levels use the full 0-255 range rather than the limited (studio) 16-235/240.
struct QvYuvColour {
    int matrix = 0;
    bool fullRange = false;

    bool operator==(const QvYuvColour& other) const { return matrix == other.matrix && fullRange == other.fullRange; }
    bool operator!=(const QvYuvColour& other) const { return !(*this == other); }
};

/// Whether a picture of this size is high definition: 720 rows or more, or 1280 columns or more.
bool QvIsHighDefinition(int width, int height);

/// Whether `pixelFormat` (an `AVPixelFormat`) holds luma and colour difference planes, the
/// pictures that a colour matrix converts.
bool QvIsYuvFormat(int pixelFormat);

/// The pixel format that libswscale is given for pictures of `pixelFormat`: the full-range ("J")
/// formats as the plain YUV formats of the same layout, their range being set apart.
int QvScalerFormat(int pixelFormat);

/// The matrix and range that pictures of `width` x `height` in `pixelFormat` were coded with,
/// from the stream's tags `colorSpace` (an `AVColorSpace`) and `colorRange` (an `AVColorRange`).
/// A stream that names no matrix (or one that has no RGB conversion) is taken as BT.709 when it
/// is high definition and BT.601 below; one that names no range is limited, unless its pixel
/// format is one of the full-range ("J") formats.
QvYuvColour QvYuvColourOf(int colorSpace, int colorRange, int pixelFormat, int width, int height);

/// The same for a decoded picture: its own tags, or where it has none those of its decoder.
QvYuvColour QvYuvColourOf(const AVFrame* frame, const AVCodecContext* decoder);

/// The matrix of a new YUV stream of this size: BT.709 for high definition, BT.601 below.
QvYuvColour QvNewYuvColour(int width, int height);

/// Sets the colour tags of a YUV stream coded with `colour`: its matrix and range, and the
/// primaries and transfer of the same standard (for BT.601 those of 625 lines at 576 and 288
/// rows, of 525 lines otherwise).
void QvTagYuvStream(AVCodecContext* encoder, const QvYuvColour& colour);

/// Makes `scaler` convert YUV pictures coded with `source` into full-range RGB.
int QvConvertYuvToRgb(SwsContext* scaler, const QvYuvColour& source);
/// Makes `scaler` convert full-range RGB into YUV pictures coded with `target`.
int QvConvertRgbToYuv(SwsContext* scaler, const QvYuvColour& target);
/// Makes `scaler` convert YUV pictures coded with `source` into YUV pictures coded with `target`
/// (the library goes through RGB only where the matrices differ).
int QvConvertYuvToYuv(SwsContext* scaler, const QvYuvColour& source, const QvYuvColour& target);

/// Draws an 8-bit 4:2:0 picture (`width` x `height`, its luma plane, then the blue and the red
/// difference planes at half the width and height, rows with no padding) coded with `source`
/// into `rgb`, `outWidth` x `outHeight` full-range RGB bytes with no padding: scaled to fit whole
/// and centred, black around. False when the sizes are unusable or the scaler cannot be made.
bool QvDrawPlanesAsRgb(const unsigned char* planes, int width, int height, const QvYuvColour& source,
                       unsigned char* rgb, int outWidth, int outHeight);

} // namespace tso::media
