#pragma once

#include <cstddef>

class QImage;

namespace kesp::ledra {

class ImageAsset;
class MediaAssetReader;

/// Frame reads for the pictures on clips, on top of a reader's `ReadVideoFrame`.
namespace MediaFrameReads {

/// Answers of the frame reads below.
enum Result { Ok = 0, Failed = 1, BadArguments = 2 };

/// The width and height of frames read at a resolution code: 0 full, 1 half, 2 quarter (each
/// side divided, truncating); 0 x 0 for another code or a side that comes to 0.
void ScaledSize(int width, int height, int resolutionCode, int& scaledWidth, int& scaledHeight);

/// The stream's frame index that plays at `frame` of a timeline at `frameRate`.
int StreamFrame(double frameRate, double streamRate, int frame);

/// The frame shown at `frame` of a timeline running at `frameRate` (mapped to the stream's own
/// rate), decoded at `resolutionCode`, as a `QImage::Format_ARGB32` image (straight alpha, at
/// every code). `flags` are passed on unread. 0 on success.
int GetVideoFrameUsingFrameRate(MediaAssetReader& reader, double frameRate, int frame, int resolutionCode,
                                QImage& image, int flags);
/// The same frame written into the caller's buffer as `QImage::Format_ARGB32` bytes, rows
/// top-down with no padding; `channels` must be 1 (one interleaved plane) and `dataType` 10
/// (8 bits a channel). The frame's width and height go to the out-values that are not null.
int GetVideoFrameUsingFrameRate(MediaAssetReader& reader, double frameRate, int frame, int channels, int dataType,
                                int resolutionCode, void* bits, std::size_t capacity, int* width, int* height,
                                int flags);

/// The picture of a still's file, read now with Qt's image readers; null when it cannot be read.
QImage GetPixels(const ImageAsset& asset);

} // namespace MediaFrameReads
} // namespace kesp::ledra
