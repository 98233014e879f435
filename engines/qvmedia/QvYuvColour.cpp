/*
 * Decides which matrix and range a YUV picture uses, and passes that choice to libswscale or to an
 * encoder's tags. Stream tags come first; where they are missing or name a matrix without
 * coefficients, the picture size decides. The `QvConvert...` functions then load the matching
 * coefficients into an existing scaler, and `QvDrawPlanesAsRgb` uses one of them to draw a fitted
 * picture with a scaler of its own.
 */
#include "engines/qvmedia/QvYuvColour.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tso::media {

namespace {

/// Whether the library holds RGB coefficients for the matrix.
bool HasCoefficients(int matrix)
{
    // Values outside this list, such as unspecified or RGB, make `QvYuvColourOf` choose by size
    // and `Coefficients` fall back to the library's default table.
    switch (matrix) {
    case AVCOL_SPC_BT709:
    case AVCOL_SPC_FCC:
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
    case AVCOL_SPC_SMPTE240M:
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: return true;
    default: return false;
    }
}

// These formats carry full range in the format itself, which counts only when the stream names no
// range.
bool IsFullRangeFormat(int pixelFormat)
{
    switch (pixelFormat) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P: return true;
    default: return false;
    }
}

/// The library's coefficients of a matrix (its tables follow the numbering of `AVColorSpace`).
const int* Coefficients(int matrix) { return sws_getCoefficients(HasCoefficients(matrix) ? matrix : SWS_CS_DEFAULT); }

} // namespace

// Either side is enough: 1280 x 544 qualifies by its width and 960 x 720 by its height, while 1024
// x 576 does not.
bool QvIsHighDefinition(int width, int height) { return height >= 720 || width >= 1280; }

bool QvIsYuvFormat(int pixelFormat)
{
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(pixelFormat));
    // Unknown formats have no descriptor, and grey ones have fewer than three components, so
    // neither has colour differences to convert.
    if (!desc || desc->nb_components < 3)
        return false;
    // Planar RGB such as GBRP has three components as well and is told apart by its flag; the XYZ
    // formats are excluded by name.
    constexpr auto kNotYuv =
        AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BAYER;
    return !(desc->flags & kNotYuv) && pixelFormat != AV_PIX_FMT_XYZ12LE && pixelFormat != AV_PIX_FMT_XYZ12BE;
}

int QvScalerFormat(int pixelFormat)
{
    switch (pixelFormat) {
    case AV_PIX_FMT_YUVJ420P: return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P: return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P: return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P: return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P: return AV_PIX_FMT_YUV411P;
    default: return pixelFormat;
    }
}

QvYuvColour QvYuvColourOf(int colorSpace, int colorRange, int pixelFormat, int width, int height)
{
    QvYuvColour colour;
    // An untagged 1280 x 720 picture gets BT.709 and an untagged 720 x 576 one gets SMPTE 170M.
    colour.matrix = HasCoefficients(colorSpace) ? colorSpace : QvNewYuvColour(width, height).matrix;
    // An explicit limited-range tag wins over a "J" format; the format is asked only when the tag
    // is neither of the two ranges.
    colour.fullRange =
        colorRange == AVCOL_RANGE_JPEG || (colorRange != AVCOL_RANGE_MPEG && IsFullRangeFormat(pixelFormat));
    return colour;
}

QvYuvColour QvYuvColourOf(const AVFrame* frame, const AVCodecContext* decoder)
{
    int space = frame->colorspace;
    int range = frame->color_range;
    // Matrix and range fall back separately, so a frame that names only one of them takes the
    // other from the decoder. A null `decoder` leaves the frame's own tags.
    if (decoder) {
        if (space == AVCOL_SPC_UNSPECIFIED)
            space = decoder->colorspace;
        if (range == AVCOL_RANGE_UNSPECIFIED)
            range = decoder->color_range;
    }
    return QvYuvColourOf(space, range, frame->format, frame->width, frame->height);
}

QvYuvColour QvNewYuvColour(int width, int height)
{
    QvYuvColour colour;
    colour.matrix = QvIsHighDefinition(width, height) ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
    return colour;
}

void QvTagYuvStream(AVCodecContext* encoder, const QvYuvColour& colour)
{
    // The height is read from the context, so it must be set before this call.
    const bool lines625 = encoder->height == 576 || encoder->height == 288;
    encoder->colorspace = AVColorSpace(colour.matrix);
    encoder->color_range = colour.fullRange ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    switch (colour.matrix) {
    case AVCOL_SPC_BT709:
        encoder->color_primaries = AVCOL_PRI_BT709;
        encoder->color_trc = AVCOL_TRC_BT709;
        break;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
        // BT.470BG and SMPTE 170M share the same matrix coefficients, so changing the tag at 576
        // or 288 rows alters no colours.
        if (lines625)
            encoder->colorspace = AVCOL_SPC_BT470BG;
        encoder->color_primaries = lines625 ? AVCOL_PRI_BT470BG : AVCOL_PRI_SMPTE170M;
        encoder->color_trc = AVCOL_TRC_SMPTE170M;
        break;
    case AVCOL_SPC_SMPTE240M:
        encoder->color_primaries = AVCOL_PRI_SMPTE240M;
        encoder->color_trc = AVCOL_TRC_SMPTE240M;
        break;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        encoder->color_primaries = AVCOL_PRI_BT2020;
        encoder->color_trc = AVCOL_TRC_BT2020_10;
        break;
    // Other matrices, FCC among them, keep the matrix and range tags set above; only primaries and
    // transfer stay unspecified.
    default:
        encoder->color_primaries = AVCOL_PRI_UNSPECIFIED;
        encoder->color_trc = AVCOL_TRC_UNSPECIFIED;
        break;
    }
}

int QvConvertYuvToRgb(SwsContext* scaler, const QvYuvColour& source)
{
    const int* table = Coefficients(source.matrix);
    // The last three arguments are neutral: brightness 0, and contrast and saturation of 1 << 16,
    // which is 1.0 in 16.16 fixed point.
    return sws_setColorspaceDetails(scaler, table, source.fullRange ? 1 : 0, table, 1, 0, 1 << 16, 1 << 16);
}

int QvConvertRgbToYuv(SwsContext* scaler, const QvYuvColour& target)
{
    const int* table = Coefficients(target.matrix);
    // The mirror of `QvConvertYuvToRgb`: here the source side is fixed at full range and the
    // target side follows the stream.
    return sws_setColorspaceDetails(scaler, table, 1, table, target.fullRange ? 1 : 0, 0, 1 << 16, 1 << 16);
}

int QvConvertYuvToYuv(SwsContext* scaler, const QvYuvColour& source, const QvYuvColour& target)
{
    return sws_setColorspaceDetails(scaler, Coefficients(source.matrix), source.fullRange ? 1 : 0,
                                    Coefficients(target.matrix), target.fullRange ? 1 : 0, 0, 1 << 16, 1 << 16);
}

bool QvDrawPlanesAsRgb(const unsigned char* planes, int width, int height, const QvYuvColour& source,
                       unsigned char* rgb, int outWidth, int outHeight)
{
    // Odd sizes are refused because the difference planes are exactly half as wide and high.
    if (!planes || !rgb || width <= 0 || height <= 0 || width % 2 || height % 2 || outWidth <= 0 || outHeight <= 0)
        return false;
    // The largest picture of the source's shape that fits, at least a pixel each way.
    int w = outWidth;
    // The full width is tried first, in 64 bits so that the product cannot overflow. For 1080 x
    // 1920 into 400 x 300 this gives 711 rows, too many, so the height becomes 300 and the width
    // 168.
    int h = int((long long)outWidth * height / width);
    if (h > outHeight) {
        h = outHeight;
        w = int((long long)outHeight * width / height);
    }
    // Very flat or narrow pictures can round down to zero: 4000 x 2 into 100 x 100 gives a height
    // of 0, which becomes 1.
    w = std::max(w, 1);
    h = std::max(h, 1);
    SwsContext* scaler = sws_getContext(width, height, AV_PIX_FMT_YUV420P, w, h, AV_PIX_FMT_RGB24, SWS_BILINEAR,
                                        nullptr, nullptr, nullptr);
    if (!scaler)
        return false;
    QvConvertYuvToRgb(scaler, source);
    // Clearing everything first leaves the borders black, since the scaler writes only the fitted
    // rectangle.
    std::memset(rgb, 0, std::size_t(outWidth) * std::size_t(outHeight) * 3);
    const std::size_t luma = std::size_t(width) * std::size_t(height);
    // For a 4 x 2 picture luma takes 8 bytes, the blue difference starts at 8 and the red one at
    // 10.
    const std::uint8_t* in[4] = {planes, planes + luma, planes + luma + luma / 4, nullptr};
    const int inStrides[4] = {width, width / 2, width / 2, 0};
    // An odd remainder goes to the bottom and right: 225 rows in 400 leave 87 above and 88 below.
    std::uint8_t* out[4] = {rgb + (std::size_t((outHeight - h) / 2) * outWidth + std::size_t((outWidth - w) / 2)) * 3,
                            nullptr, nullptr, nullptr};
    const int outStrides[4] = {outWidth * 3, 0, 0, 0};
    const int rows = sws_scale(scaler, in, inStrides, 0, height, out, outStrides);
    sws_freeContext(scaler);
    // Fewer rows than planned count as failure, although `rgb` has been overwritten by then.
    return rows == h;
}

} // namespace tso::media
