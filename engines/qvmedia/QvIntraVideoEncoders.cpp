/*
 * Turns the settings of each intra-only movie format into one OpenVideo call of the base class: an
 * FFmpeg coder name, a raster, a rate, a pixel format and, where needed, an option string.
 * Settings that a format cannot take are refused before the coder is opened, or fall back to a
 * default kind.
 */
#include "engines/qvmedia/QvIntraVideoEncoders.h"

#include "engines/qvmedia/QvVideoCodec.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/pixfmt.h>
}

#include <string>

namespace tso::media {

int QvEncoderUncompressed::Initialize(int width, int height, double frameRate, int bitDepth)
{
    return OpenVideo("rawvideo", width, height, frameRate, bitDepth == 32 ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR24,
                     nullptr);
}

int QvEncoderDV::Initialize(int standard, int aspect)
{
    const bool pal = standard == 0;
    const int result = pal ? OpenVideo("dvvideo", 720, 576, 25.0, AV_PIX_FMT_YUV420P, nullptr)
                           : OpenVideo("dvvideo", 720, 480, 30000.0 / 1001.0, AV_PIX_FMT_YUV411P, nullptr);
    if (result == 0) {
        // The pixel shape of a 4:3 or 16:9 frame of that raster.
        static const AVRational shapes[2][2] = {{{8, 9}, {32, 27}}, {{16, 15}, {64, 45}}};
        // The context exists only after a successful open. QvMediaFileWriter copies this shape
        // when the encoder is added, so it has to be set by then. Example: 720 * 16 / 15 = 768,
        // and 768 x 576 is 4:3; 720 * 64 / 45 = 1024 gives 16:9.
        m_context->sample_aspect_ratio = shapes[pal ? 1 : 0][aspect == 1 ? 1 : 0];
    }
    return result;
}

int QvEncoderCineForm::Initialize(int width, int height, int quality, int encodeFormat, double frameRate,
                                  int channelOrder, int channelDataType)
{
    (void)encodeFormat;
    if (channelDataType != QvChannelDataType_UInt8 || quality < 0 || quality > 12)
        return AVERROR(EINVAL);
    const std::string options = "quality=" + std::to_string(quality);
    // One thread: with frame threads FFmpeg 5.1's coder writes pictures that decode damaged.
    return OpenVideo("cfhd", width, height, frameRate,
                     channelOrder == QvChannelOrder_BGRA ? AV_PIX_FMT_GBRAP12 : AV_PIX_FMT_YUV422P10, options.c_str(),
                     1);
}

int QvEncoderProRes::Initialize(int codec, int width, int height, double frameRate, bool alpha)
{
    // prores_ks profiles: 0 proxy, 1 lt, 2 standard, 3 hq, 4 4444, 5 4444xq.
    int profile = 3;
    // Codec numbers and profile numbers run in different orders: codec 2 gives profile 1 and codec
    // 3 profile 0. Codes not listed keep profile 3.
    switch (codec) {
    case 1: profile = 2; break;
    case 2: profile = 1; break;
    case 3: profile = 0; break;
    case 4: profile = 4; break;
    case 5: profile = 5; break;
    default: break;
    }
    // Only the 4444 profiles can carry alpha, so the flag has no effect on the 4:2:2 ones.
    const int format = profile >= 4 ? (alpha ? AV_PIX_FMT_YUVA444P10 : AV_PIX_FMT_YUV444P10) : AV_PIX_FMT_YUV422P10;
    const std::string options = "profile=" + std::to_string(profile);
    return OpenVideo("prores_ks", width, height, frameRate, format, options.c_str());
}

} // namespace tso::media
