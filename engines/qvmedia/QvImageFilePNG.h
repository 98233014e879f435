#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tso::media {

/// A PNG coder kept from picture to picture (reopened when the size, channel order or level
/// changes), as `QvImageFilePNG` codes them; one thread at a time.
class QvPngEncoder {
public:
    QvPngEncoder();
    ~QvPngEncoder();
    QvPngEncoder(const QvPngEncoder&) = delete;
    QvPngEncoder& operator=(const QvPngEncoder&) = delete;

    /// Codes one picture into `bytes` (the whole file). 0 on success, -1 for arguments it
    /// refuses, otherwise a negative FFmpeg error code.
    int Encode(int width, int height, int channelOrder, const void* pixels, std::size_t rowBytes, int level,
               std::vector<std::uint8_t>& bytes);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

/// Writes one PNG image through libavcodec's PNG coder (no row prediction, which codes
/// rendered frames about twice as fast as adaptive prediction for a few percent more bytes).
/// Channel order 1 is red, green, blue bytes; order 2 blue, green, red, alpha (straight),
/// written as an RGBA image.
class QvImageFilePNG {
public:
    /// `level` the zlib level 0 to 9. 0 on success, -1 for arguments it refuses, otherwise a
    /// negative FFmpeg error code or -2 when the file cannot be written.
    static int CompressToFile(int width, int height, int channelOrder, const void* pixels, std::size_t rowBytes,
                              const std::wstring& path, int level);
};

} // namespace tso::media
