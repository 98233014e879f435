#pragma once

extern "C" {
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace tso::media {

/// A scaler of `width` x `height` pictures from `sourceFormat` to `targetFormat` at the same
/// size that `sws_scale_frame` runs in bands of rows on `threads` threads (0: one a processor);
/// each band is computed from the whole picture, so the result is the same as in one pass.
/// Null when the library refuses the formats. Freed with `sws_freeContext`.
inline SwsContext* CreateBandedScaler(int width, int height, int sourceFormat, int targetFormat, int flags, int threads)
{
    SwsContext* scaler = sws_alloc_context();
    if (!scaler)
        return nullptr;
    av_opt_set_int(scaler, "srcw", width, 0);
    av_opt_set_int(scaler, "srch", height, 0);
    av_opt_set_int(scaler, "src_format", sourceFormat, 0);
    av_opt_set_int(scaler, "dstw", width, 0);
    av_opt_set_int(scaler, "dsth", height, 0);
    av_opt_set_int(scaler, "dst_format", targetFormat, 0);
    av_opt_set_int(scaler, "sws_flags", flags, 0);
    av_opt_set_int(scaler, "threads", threads, 0);
    if (sws_init_context(scaler, nullptr, nullptr) < 0) {
        sws_freeContext(scaler);
        return nullptr;
    }
    return scaler;
}

} // namespace tso::media
