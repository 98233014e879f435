#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace kesp::glarn {
class Glarn;
}
namespace qvtl::gl {
class QvTexture;
}
namespace tso::media {
class QvAbstractHardwareVideoEncoder;
}

namespace kesp::ui::viewer {

class EncodedFrameCacheItem;
struct CachedFrameEncoderState;

/// Encodes a rendered texture into a cached picture: padded to even sizes of at least
/// 640 x 480, by the hardware encoder when there is one and it succeeds, else read back and
/// encoded by the software H.264 encoder. Empty when no encoder succeeds. Render thread,
/// engine context current.
std::shared_ptr<EncodedFrameCacheItem> EncodeCachedFrame(glarn::Glarn& engine,
                                                         const std::shared_ptr<qvtl::gl::QvTexture>& texture,
                                                         bool useHardwareCodecChoice, CachedFrameEncoderState& state);

/// The texture padded for the encoder (the texture itself when it needs no padding).
std::shared_ptr<qvtl::gl::QvTexture> PadTextureForEncoding(glarn::Glarn& engine,
                                                           const std::shared_ptr<qvtl::gl::QvTexture>& texture);

/// The padded size of a width or height: even, and at least `minimum`.
int PaddedSize(int size, int minimum);

/// The encoder rate of a padded picture: (1.91e-6 L^2 + 0.0054 L + 2.79) x 1000 with
/// L = W x H / 1000 (integer division), at least 50000.
std::int32_t CachedFrameRate(int width, int height);

/// True when either text contains "intel", compared byte by byte in lower case.
bool IsIntelGraphicsText(const std::string& vendor, const std::string& renderer);

/// The machine tests, each computed once at first use and kept: whether the OpenGL vendor or
/// renderer names Intel, and whether the hardware encoder supports a codec (4 and 6 asked
/// separately).
bool IntelGraphicsTest();
bool HardwareEncoderSupports(const tso::media::QvAbstractHardwareVideoEncoder& encoder, int codec);

/// Test hooks: forget the once-only answers; make the Intel test read these texts instead of
/// the driver's (null function: the driver's).
void ResetCachedFrameMachineTestsForTesting();
void SetGraphicsTextsForTesting(std::function<std::pair<std::string, std::string>()> texts);

} // namespace kesp::ui::viewer
