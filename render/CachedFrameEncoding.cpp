/*
 * Turns a rendered GL texture into a compressed picture. The texture is padded, offered to the
 * hardware encoder if there is one, and on failure there read back as pixels for the software
 * encoder. The caller's CachedFrameEncoderState carries both encoders and their last settings from
 * frame to frame, so an encoder is set up again only when its settings change. The answers about
 * graphics vendor and codec support are shared by the whole process and guarded by one mutex.
 */
#include <GL/glew.h>

#include "render/CachedFrameEncoding.h"

#include "engines/glarn/Glarn.h"
#include "qvtl/gl/GLInfo.h"
#include "qvtl/gl/QvTexture.h"
#include "render/CachedFrameDebugMarks.h"
#include "render/CachedFrameEncoderState.h"
#include "render/EncodedFrameCacheItem.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

namespace kesp::ui::viewer {

using tso::media::QvVideoCodec_H264;
using tso::media::QvVideoCodec_HEVC;

namespace {

constexpr double kFrameRate = 30.0;
constexpr std::int32_t kMinimumRate = 50000;

// Guards the four variables below. It is not recursive, so the function stored in g_textsOverride,
// which runs under it, must not call back into the machine tests.
std::mutex g_testsMutex;
std::optional<bool> g_intel;
std::optional<bool> g_supports4;
std::optional<bool> g_supports6;
std::function<std::pair<std::string, std::string>()> g_textsOverride;

std::string GLText(GLenum name)
{
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text ? text : "";
}

bool Supports(const tso::media::QvAbstractHardwareVideoEncoder& encoder, int codec)
{
    const auto codecs = encoder.SupportedCodecs();
    return std::find(codecs.begin(), codecs.end(), codec) != codecs.end();
}

} // namespace

bool IsIntelGraphicsText(const std::string& vendor, const std::string& renderer)
{
    const auto lower = [](std::string text) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return text;
    };
    return lower(vendor).find("intel") != std::string::npos || lower(renderer).find("intel") != std::string::npos;
}

bool IntelGraphicsTest()
{
    std::lock_guard<std::mutex> lock(g_testsMutex);
    // The first call needs a current context: without one the driver's texts come back empty, and
    // false would be kept until a reset.
    if (!g_intel) {
        std::pair<std::string, std::string> texts;
        if (g_textsOverride)
            texts = g_textsOverride();
        else
            texts = {GLText(GL_VENDOR), GLText(GL_RENDERER)};
        g_intel = IsIntelGraphicsText(texts.first, texts.second);
    }
    return *g_intel;
}

bool HardwareEncoderSupports(const tso::media::QvAbstractHardwareVideoEncoder& encoder, int codec)
{
    std::lock_guard<std::mutex> lock(g_testsMutex);
    // The answer is kept per codec, not per encoder: after the first call, another encoder object
    // gets the same answer.
    std::optional<bool>& answer = codec == QvVideoCodec_HEVC ? g_supports4 : g_supports6;
    if (codec != QvVideoCodec_HEVC && codec != QvVideoCodec_H264)
        return Supports(encoder, codec);
    if (!answer)
        answer = Supports(encoder, codec);
    return *answer;
}

void ResetCachedFrameMachineTestsForTesting()
{
    std::lock_guard<std::mutex> lock(g_testsMutex);
    g_intel.reset();
    g_supports4.reset();
    g_supports6.reset();
}

void SetGraphicsTextsForTesting(std::function<std::pair<std::string, std::string>()> texts)
{
    // An Intel answer already kept is not recomputed, so new texts count only after
    // ResetCachedFrameMachineTestsForTesting has been called.
    std::lock_guard<std::mutex> lock(g_testsMutex);
    g_textsOverride = std::move(texts);
}

// Rounds up to even before applying the minimum: 641 becomes 642, and 101 with a minimum of 640
// becomes 640. The result is even only if the minimum is.
int PaddedSize(int size, int minimum) { return std::max(size % 2 == 1 ? size + 1 : size, minimum); }

std::int32_t CachedFrameRate(int width, int height)
{
    // Multiplied in 64 bits so that large sizes do not overflow. 1920 x 1080 gives L = 2073 and a
    // rate of 22192, raised to 50000; 3840 x 2160 gives L = 8294 and 178967, which stands.
    const long long area = static_cast<long long>(width) * height / 1000;
    const double l = static_cast<double>(area);
    const auto rate = static_cast<std::int32_t>((1.91e-6 * l * l + 0.0054 * l + 2.79) * 1000.0);
    return std::max(rate, kMinimumRate);
}

std::shared_ptr<qvtl::gl::QvTexture> PadTextureForEncoding(glarn::Glarn& engine,
                                                           const std::shared_ptr<qvtl::gl::QvTexture>& texture)
{
    const int w = PaddedSize(texture->Width(), 640);
    const int h = PaddedSize(texture->Height(), 480);
    if (w == texture->Width() && h == texture->Height())
        return texture;
    auto padded = engine.CreateTextureFromLFUCache(w, h, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 0, nullptr, true);
    // The picture is copied at its own size, not stretched, so the added area can later be cut off
    // using the display size stored in the item.
    engine.CopyTexture(false, texture->Width(), texture->Height(), padded, texture, 4, {0, 0, 0, 0}, false, {1, 1});
    return padded;
}

std::shared_ptr<EncodedFrameCacheItem> EncodeCachedFrame(glarn::Glarn& engine,
                                                         const std::shared_ptr<qvtl::gl::QvTexture>& texture,
                                                         bool useHardwareCodecChoice, CachedFrameEncoderState& state)
{
    if (!texture)
        return nullptr;
    int codec = QvVideoCodec_H264;
    // The null test must come first, as the next call dereferences the encoder. The size limit
    // looks at the texture before padding.
    if (state.hardwareEncoder && useHardwareCodecChoice && HardwareEncoderSupports(*state.hardwareEncoder, 4)
        && IntelGraphicsTest() && texture->Width() <= 1920 && texture->Height() <= 1080)
        codec = QvVideoCodec_HEVC;

    const auto padded = PadTextureForEncoding(engine, texture);
    const int w = padded->Width();
    const int h = padded->Height();
    std::int32_t rate = CachedFrameRate(w, h);

    if (state.hardwareEncoder
        && !(codec == QvVideoCodec_H264 && !HardwareEncoderSupports(*state.hardwareEncoder, QvVideoCodec_H264))) {
        if (IntelGraphicsTest())
            rate = kMinimumRate;
        const CachedFrameEncoderSettings settings{codec, w, h, kFrameRate, rate};
        if (settings != state.hardwareSettings) {
            // Stored before Initialize runs, so settings that failed are not tried again for every
            // frame; only a change of settings leads to a new attempt.
            state.hardwareSettings = settings;
            state.hardwareReady =
                state.hardwareEncoder->Initialize(static_cast<tso::media::QvVideoCodec>(codec), w, h, kFrameRate, rate)
                == 0;
        }
        if (state.hardwareReady) {
            DrawCachedFrameDebugMark(engine, padded, CachedFramePath::HardwareEncode);
            tso::media::QvEncodedFrame encoded;
            // A failed encode leaves hardwareReady set: this frame goes on to the software
            // encoder, and the next one tries the hardware again.
            if (state.hardwareEncoder->EncodeTexture(padded->Name(), w, h, encoded) == 0)
                return std::make_shared<EncodedFrameCacheItem>(std::move(encoded), texture->Width(), texture->Height());
        }
    }

    DrawCachedFrameDebugMark(engine, padded, CachedFramePath::SoftwareEncode);
    // glGetTexImage writes the whole of level 0, so the buffer must match the texture's full size
    // at 4 bytes a pixel: 640 x 480 takes 1228800 bytes.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    glBindTexture(padded->Target(), padded->Name());
    qvtl::gl::CheckGLError();
    // Rows of w * 4 bytes are already multiples of 4, so no gaps appear between them and the
    // stride passed to EncodeFrame fits.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(padded->Target(), 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(padded->Target(), 0);
    qvtl::gl::CheckGLError();

    if (!state.softwareEncoder)
        state.softwareEncoder = std::make_unique<tso::media::QvEncoderH264>();
    const CachedFrameEncoderSettings settings{codec, w, h, kFrameRate, rate};
    if (settings != state.softwareSettings) {
        state.softwareEncoder = std::make_unique<tso::media::QvEncoderH264>();
        state.softwareSettings = settings;
        state.softwareReady = state.softwareEncoder->InitializeFrameEncoder(tso::media::QvH264Profile_Main, 15, w, h,
                                                                            static_cast<std::int64_t>(rate) * 1024)
            == 0;
    }
    if (!state.softwareReady)
        return nullptr;
    tso::media::QvEncodedFrame encoded;
    if (state.softwareEncoder->EncodeFrame(w, h, tso::media::QvChannelOrder_BGRA, tso::media::QvChannelDataType_UInt8,
                                           pixels.data(), w * 4, encoded)
        != 0)
        return nullptr;
    return std::make_shared<EncodedFrameCacheItem>(std::move(encoded), texture->Width(), texture->Height());
}

} // namespace kesp::ui::viewer
