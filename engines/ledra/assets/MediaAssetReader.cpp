#include "engines/ledra/assets/MediaAssetReader.h"

#include "engines/ledra/assets/MediaFrameReads.h"

#include <cstdint>
#include <vector>

namespace kesp::ledra {

namespace {

/// `full` averaged in boxes of 2^`shift` x 2^`shift` pixels into `out` (w x h, the sizes the
/// shift gives; rows and columns left over at the far edges are left out). Colours are weighted
/// by their alpha, as a premultiplied average, and given back straight. One pass over the frame.
void AverageBoxes(const VideoFramePixels& full, int shift, int w, int h, VideoFramePixels& out)
{
    const int side = 1 << shift;
    const std::uint32_t area = std::uint32_t(side) * std::uint32_t(side);
    out.width = w;
    out.height = h;
    out.rgba.assign(std::size_t(w) * std::size_t(h) * 4, 0);
    // Per output column of the row of boxes: alpha-weighted red, green, blue, then alpha.
    std::vector<std::uint32_t> sums(std::size_t(w) * 4);
    const std::size_t stride = std::size_t(full.width) * 4;
    for (int y = 0; y < h; ++y) {
        std::fill(sums.begin(), sums.end(), 0u);
        for (int dy = 0; dy < side; ++dy) {
            const std::uint8_t* in = full.rgba.data() + stride * std::size_t(y * side + dy);
            std::uint32_t* sum = sums.data();
            for (int x = 0; x < w; ++x, sum += 4) {
                for (int dx = 0; dx < side; ++dx, in += 4) {
                    const std::uint32_t a = in[3];
                    sum[0] += in[0] * a;
                    sum[1] += in[1] * a;
                    sum[2] += in[2] * a;
                    sum[3] += a;
                }
            }
        }
        std::uint8_t* row = out.rgba.data() + std::size_t(y) * std::size_t(w) * 4;
        for (int x = 0; x < w; ++x) {
            const std::uint32_t* sum = sums.data() + std::size_t(x) * 4;
            const std::uint32_t a = sum[3];
            std::uint8_t* pixel = row + std::size_t(x) * 4;
            pixel[3] = std::uint8_t((a + area / 2) / area);
            if (a == 0)
                continue;
            for (int c = 0; c < 3; ++c)
                pixel[c] = std::uint8_t((sum[c] + a / 2) / a);
        }
    }
}

} // namespace

bool MediaAssetReader::ReadVideoFrameScaled(int frame, int resolutionCode, VideoFramePixels& pixels)
{
    if (resolutionCode < 0 || resolutionCode > 2)
        return false;
    VideoFramePixels full;
    if (!ReadVideoFrame(frame, full) || full.width <= 0 || full.height <= 0
        || full.rgba.size() < std::size_t(full.width) * std::size_t(full.height) * 4)
        return false;
    int w = 0, h = 0;
    MediaFrameReads::ScaledSize(full.width, full.height, resolutionCode, w, h);
    if (w <= 0 || h <= 0)
        return false;
    if (resolutionCode == 0) {
        pixels = std::move(full);
        return true;
    }
    AverageBoxes(full, resolutionCode, w, h, pixels);
    return true;
}

} // namespace kesp::ledra
