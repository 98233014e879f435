/*
 * Turns decoded video frames into ARGB32 pictures at full, half or quarter size, for a timeline
 * whose rate may differ from the stream's. Both public frame reads check their arguments and go
 * through ReadScaled, which maps the timeline frame to a stream frame, has the reader decode and
 * scale it, and converts the pixels. They fill their out-values only after the last check, so a
 * failed call leaves the caller's image or buffer as it was. Stills take a separate path through
 * Qt's image readers.
 */
#include "engines/ledra/assets/MediaFrameReads.h"

#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAssetReader.h"

#include <QImage>
#include <QImageReader>

#include <cmath>
#include <cstring>

namespace kesp::ledra::MediaFrameReads {

namespace {
bool ReadScaled(MediaAssetReader& reader, double frameRate, int frame, int resolutionCode, QImage& image);
}

void ScaledSize(int width, int height, int resolutionCode, int& scaledWidth, int& scaledHeight)
{
    scaledWidth = scaledHeight = 0;
    if (resolutionCode < 0 || resolutionCode > 2 || width <= 0 || height <= 0)
        return;
    const int w = width >> resolutionCode;
    const int h = height >> resolutionCode;
    // A side can shift away to nothing: 5 x 1 at code 1 gives 2 x 0, which is answered as 0 x 0.
    if (w <= 0 || h <= 0)
        return;
    scaledWidth = w;
    scaledHeight = h;
}

int StreamFrame(double frameRate, double streamRate, int frame)
{
    // The negated tests also catch a NaN rate, and the frame then passes through unmapped. With 30
    // fps over a 24 fps stream, frame 10 maps to 8 and frame 11 to 8.8, floored to 8, so that
    // stream frame shows twice.
    if (!(frameRate > 0.0) || !(streamRate > 0.0) || std::fabs(frameRate - streamRate) < 1e-9)
        return frame;
    // The stream frame on screen at the start of the timeline frame; a hair of slack keeps
    // rates that divide evenly from falling one frame short.
    return int(std::floor(double(frame) * streamRate / frameRate + 1e-6));
}

namespace {
bool ReadScaled(MediaAssetReader& reader, double frameRate, int frame, int resolutionCode, QImage& image)
{
    if (reader.Status() != MediaAssetReader::Usable || !reader.HasVideo() || frame < 0)
        return false;
    const MediaInfo info = reader.Info();
    // The reader scales while it converts the decoded picture, so that only the small result
    // is turned into the image's format.
    VideoFramePixels pixels;
    if (!reader.ReadVideoFrameScaled(StreamFrame(frameRate, info.frameRate, frame), resolutionCode, pixels)
        || pixels.width <= 0 || pixels.height <= 0
        || pixels.rgba.size() < std::size_t(pixels.width) * std::size_t(pixels.height) * 4)
        return false;
    // This QImage only borrows the bytes of `pixels`. The conversion to another format makes a
    // picture with its own memory, which may outlive this function.
    const QImage straight(pixels.rgba.data(), pixels.width, pixels.height, pixels.width * 4, QImage::Format_RGBA8888);
    QImage converted = straight.convertToFormat(QImage::Format_ARGB32);
    if (converted.isNull())
        return false;
    image = converted;
    return true;
}
} // namespace

int GetVideoFrameUsingFrameRate(MediaAssetReader& reader, double frameRate, int frame, int resolutionCode,
                                QImage& image, int /*flags*/)
{
    if (resolutionCode < 0 || resolutionCode > 2)
        return BadArguments;
    QImage read;
    if (!ReadScaled(reader, frameRate, frame, resolutionCode, read))
        return Failed;
    image = read;
    return Ok;
}

int GetVideoFrameUsingFrameRate(MediaAssetReader& reader, double frameRate, int frame, int channels, int dataType,
                                int resolutionCode, void* bits, std::size_t capacity, int* width, int* height,
                                int /*flags*/)
{
    if (channels != 1 || dataType != 10 || !bits || resolutionCode < 0 || resolutionCode > 2)
        return BadArguments;
    QImage read;
    if (!ReadScaled(reader, frameRate, frame, resolutionCode, read))
        return Failed;
    // ARGB32 takes four bytes a pixel, so rows are packed without a gap. The capacity can be
    // tested only now that the frame's size is known: 960 x 540 needs 3840 * 540 = 2,073,600
    // bytes.
    const std::size_t row = std::size_t(read.width()) * 4;
    if (capacity < row * std::size_t(read.height()))
        return BadArguments;
    auto* out = static_cast<unsigned char*>(bits);
    for (int y = 0; y < read.height(); ++y)
        std::memcpy(out + row * std::size_t(y), read.constScanLine(y), row);
    if (width)
        *width = read.width();
    if (height)
        *height = read.height();
    return Ok;
}

QImage GetPixels(const ImageAsset& asset)
{
    if (asset.Filename().empty())
        return QImage();
    QImageReader reader(QString::fromStdWString(asset.Filename()));
    // Applies the orientation stored in the file, so a photo taken sideways comes out upright,
    // with width and height swapped.
    reader.setAutoTransform(true);
    return reader.read();
}

} // namespace kesp::ledra::MediaFrameReads
