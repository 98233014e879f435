#pragma once

#include "engines/qvmedia/QvEncodedFrame.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace kesp::glarn {
class Glarn;
}
namespace qvtl::gl {
class QvTexture;
}

namespace kesp::ui::viewer {

struct CachedFrameDecoderState;

/// One frame of the timeline cache as a compressed video picture, with the size of the rendered
/// texture before it was padded for the encoder. Made once and shared, never changed.
///
/// Frame file (".cvfr"), little-endian, no gaps:
///   0   8  magic "KESPCVFR"
///   8   4  length (signed)
///   12  4  width          16  4  height          20  4  codec
///   24  length  data, only for codec 4 or 6; its first min(length, 500) bytes XORed with a
///               fixed 5-byte key (byte i with key[i mod 5])
///   then 4 displayWidth, 4 displayHeight; the file ends there.
class EncodedFrameCacheItem {
public:
    EncodedFrameCacheItem(tso::media::QvEncodedFrame encodedFrame, std::int32_t displayWidth,
                          std::int32_t displayHeight);

    const tso::media::QvEncodedFrame& EncodedFrame() const { return m_encodedFrame; }
    std::int32_t Length() const { return m_encodedFrame.length; }
    std::int32_t Width() const { return m_encodedFrame.width; }
    std::int32_t Height() const { return m_encodedFrame.height; }
    std::int32_t Codec() const { return m_encodedFrame.codec; }
    std::int32_t DisplayWidth() const { return m_displayWidth; }
    std::int32_t DisplayHeight() const { return m_displayHeight; }

    /// A texture of the display size holding the picture, decoded by the hardware decoder when
    /// there is one and it succeeds, else by the software decoder; empty when the codec is not
    /// 4 or 6 or decoding fails. Render thread, engine context current.
    std::shared_ptr<qvtl::gl::QvTexture> Decode(glarn::Glarn& engine, CachedFrameDecoderState& state) const;

    /// Writes the frame file, replacing an existing one. False when the file cannot be opened
    /// or a write comes up short (what was written stays).
    bool WriteFile(const QString& path) const;

    /// The scrambling key of the first data bytes of frame files.
    static const std::uint8_t kScrambleKey[5];
    static constexpr int kScrambledBytes = 500;
    static constexpr int kMaxSize = 16384;

private:
    tso::media::QvEncodedFrame m_encodedFrame;
    std::int32_t m_displayWidth;
    std::int32_t m_displayHeight;
};

/// Reads a frame file; empty when it cannot be opened, lacks the magic, ends early, or holds a
/// length that is negative or exceeds the bytes left or a size outside 1 to 16384 (checked
/// before anything is allocated). A codec other than 4 or 6 gives an item without data.
std::shared_ptr<EncodedFrameCacheItem> ReadFrameFile(const QString& path);

/// The decoded texture cut back to the display size (the texture itself when nothing was
/// padded).
std::shared_ptr<qvtl::gl::QvTexture> CropToDisplaySize(glarn::Glarn& engine,
                                                       const std::shared_ptr<qvtl::gl::QvTexture>& decoded,
                                                       int displayWidth, int displayHeight);

} // namespace kesp::ui::viewer
