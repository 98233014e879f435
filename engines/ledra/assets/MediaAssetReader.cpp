#include "engines/ledra/assets/MediaAssetReader.h"

#include "engines/ledra/assets/MediaFrameReads.h"

#include <QImage>

#include <cstring>

namespace kesp::ledra {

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
    if (w == full.width && h == full.height) {
        pixels = std::move(full);
        return true;
    }
    const QImage straight(full.rgba.data(), full.width, full.height, full.width * 4, QImage::Format_RGBA8888);
    const QImage scaled =
        straight.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGBA8888);
    if (scaled.isNull() || scaled.width() != w || scaled.height() != h)
        return false;
    pixels.width = w;
    pixels.height = h;
    pixels.rgba.resize(std::size_t(w) * std::size_t(h) * 4);
    const std::size_t row = std::size_t(w) * 4;
    for (int y = 0; y < h; ++y)
        std::memcpy(pixels.rgba.data() + row * std::size_t(y), scaled.constScanLine(y), row);
    return true;
}

} // namespace kesp::ledra
