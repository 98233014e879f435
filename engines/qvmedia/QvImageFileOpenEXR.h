#pragma once

#include <cstddef>
#include <string>

namespace tso::media {

/// Writes one OpenEXR image from float pixels. Channel order 0 is blue, green, red and order 2
/// blue, green, red, alpha (straight); data types 50 (half) and 60 (float) are taken.
/// Compression codes are OpenEXR's: 0 none, 1 RLE, 2 ZIPS, 3 ZIP, 4 PIZ, 5 PXR24, 6 B44,
/// 7 B44A, 8 DWAA, 9 DWAB.
class QvImageFileOpenEXR {
public:
    /// Whether images of that data type can be written with that compression: half with every
    /// code, float with 0 to 4 (the others would lose float precision or accept half only).
    static bool CodecSupportsDataType(int channelDataType, int compression);

    /// `gamma` 0 marks linear values, 2 sRGB-encoded ones (kept as the image's "gamma" string
    /// attribute). 0 on success, -1 for arguments the writer refuses, -2 when OpenEXR fails.
    static int CompressToFile(int width, int height, float pixelAspectRatio, int channelOrder, int channelDataType,
                              int gamma, const void* pixels, std::size_t rowBytes, const std::wstring& path,
                              int compression);
};

} // namespace tso::media
