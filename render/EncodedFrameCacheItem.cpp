/*
 * Saves and loads one compressed frame and turns it back into a texture. WriteFile and
 * ReadFrameFile mirror each other field by field, so a change to one needs the same change in the
 * other. Decode tries the hardware decoder, then the software one, and both results pass through
 * CropToDisplaySize to lose the encoder's padding. CachedFrameDecoderState keeps the decoders and
 * their last settings between calls, so a run of like frames sets a decoder up once.
 */
#include <GL/glew.h>

#include "render/EncodedFrameCacheItem.h"

#include "engines/glarn/Glarn.h"
#include "qvtl/gl/QvTexture.h"
#include "render/CachedFrameDebugMarks.h"
#include "render/CachedFrameDecoderState.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace kesp::ui::viewer {

using tso::media::QvVideoCodec_H264;
using tso::media::QvVideoCodec_HEVC;

const std::uint8_t EncodedFrameCacheItem::kScrambleKey[5] = {0x5A, 0xC3, 0x17, 0x9E, 0x6B};

namespace {

const char kMagic[8] = {'K', 'E', 'S', 'P', 'C', 'V', 'F', 'R'};
constexpr long long kHeaderBytes = 24; // magic, length, width, height, codec
constexpr long long kTrailerBytes = 8; // displayWidth, displayHeight

// Writing, reading and decoding all ask this, so they agree on which frames carry data.
bool HasData(std::int32_t codec) { return codec == QvVideoCodec_H264 || codec == QvVideoCodec_HEVC; }

// A C stream that closes itself; opened with close-on-exec so that child processes never
// inherit it.
class FileHandle {
public:
    // The encoded name is a temporary that lives until fopen has returned. A failed open leaves
    // m_file null, which callers must check through get().
    FileHandle(const QString& path, const char* mode)
        : m_file(std::fopen(QFile::encodeName(path).constData(), mode))
    {
    }
    ~FileHandle()
    {
        if (m_file)
            std::fclose(m_file);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    std::FILE* get() const { return m_file; }

private:
    std::FILE* m_file;
};

bool WriteBytes(std::FILE* file, const void* data, std::size_t size)
{
    // An empty write succeeds without touching the data, as happens for the tail of a frame of 500
    // bytes or fewer.
    return size == 0 || std::fwrite(data, 1, size, file) == size;
}

bool WriteInt(std::FILE* file, std::int32_t value)
{
    // The conversion to unsigned keeps the bits of negative numbers, and the shifts fix the byte
    // order on any machine: 1920 (0x780) becomes 80 07 00 00.
    const auto u = static_cast<std::uint32_t>(value);
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
                                   static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)};
    return WriteBytes(file, bytes, 4);
}

bool ReadInt(std::FILE* file, std::int32_t& value)
{
    std::uint8_t bytes[4];
    if (std::fread(bytes, 1, 4, file) != 4)
        return false;
    // Each byte is widened before its shift, since a byte of 0x80 or more moved 24 places would
    // overflow an int. 80 07 00 00 gives 128 + 7 x 256 = 1920.
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8
                                      | static_cast<std::uint32_t>(bytes[2]) << 16
                                      | static_cast<std::uint32_t>(bytes[3]) << 24);
    return true;
}

bool SizeInRange(std::int32_t size) { return size >= 1 && size <= EncodedFrameCacheItem::kMaxSize; }

} // namespace

EncodedFrameCacheItem::EncodedFrameCacheItem(tso::media::QvEncodedFrame encodedFrame, std::int32_t displayWidth,
                                             std::int32_t displayHeight)
    : m_encodedFrame(std::move(encodedFrame))
    , m_displayWidth(displayWidth)
    , m_displayHeight(displayHeight)
{
}

bool EncodedFrameCacheItem::WriteFile(const QString& path) const
{
    // Opening empties an existing file at once, so a later failure leaves a partial file and not
    // the old one.
    FileHandle file(path, "wbe");
    if (!file.get())
        return false;
    const tso::media::QvEncodedFrame& f = m_encodedFrame;
    if (!WriteBytes(file.get(), kMagic, sizeof kMagic) || !WriteInt(file.get(), f.length)
        || !WriteInt(file.get(), f.width) || !WriteInt(file.get(), f.height) || !WriteInt(file.get(), f.codec))
        return false;
    if (HasData(f.codec) && f.length > 0) {
        const auto length = static_cast<std::size_t>(f.length);
        // The stated length may not exceed the bytes held, or the writes below would read past the
        // buffer.
        if (length > f.data.size())
            return false;
        const std::size_t scrambled = std::min<std::size_t>(length, kScrambledBytes);
        // Scrambled in a copy because the item is shared and must stay unchanged. With a length of
        // 1200, 500 bytes go out from here and 700 straight from the data.
        std::uint8_t head[kScrambledBytes];
        for (std::size_t i = 0; i < scrambled; ++i)
            head[i] = f.data[i] ^ kScrambleKey[i % 5];
        if (!WriteBytes(file.get(), head, scrambled)
            || !WriteBytes(file.get(), f.data.data() + scrambled, length - scrambled))
            return false;
    }
    if (!WriteInt(file.get(), m_displayWidth) || !WriteInt(file.get(), m_displayHeight))
        return false;
    // Buffered bytes may fail to reach the file only now; the fclose in the destructor would drop
    // that error.
    return std::fflush(file.get()) == 0;
}

std::shared_ptr<EncodedFrameCacheItem> ReadFrameFile(const QString& path)
{
    FileHandle file(path, "rbe");
    if (!file.get())
        return nullptr;
    std::FILE* f = file.get();
    char magic[8];
    if (std::fread(magic, 1, 8, f) != 8 || std::memcmp(magic, kMagic, 8) != 0)
        return nullptr;
    tso::media::QvEncodedFrame frame;
    std::int32_t codec = 0;
    if (!ReadInt(f, frame.length) || !ReadInt(f, frame.width) || !ReadInt(f, frame.height) || !ReadInt(f, codec))
        return nullptr;
    frame.codec = static_cast<tso::media::QvVideoCodec>(codec);
    if (!SizeInRange(frame.width) || !SizeInRange(frame.height))
        return nullptr;
    if (HasData(codec)) {
        // The length must fit what the file still holds before anything is allocated.
        if (std::fseek(f, 0, SEEK_END) != 0)
            return nullptr;
        // ftell gives -1 on failure, hence the sign test; the seek then returns to where the data
        // starts.
        const long long fileSize = std::ftell(f);
        if (fileSize < 0 || std::fseek(f, kHeaderBytes, SEEK_SET) != 0)
            return nullptr;
        // In a file of 1032 bytes, 1000 are left for data: a length of 1000 passes, 1001 does not.
        // Below 32 bytes the result is negative, so even a length of 0 is refused.
        const long long left = fileSize - kHeaderBytes - kTrailerBytes;
        if (frame.length < 0 || static_cast<long long>(frame.length) > left)
            return nullptr;
        frame.data.resize(static_cast<std::size_t>(frame.length));
        if (!frame.data.empty() && std::fread(frame.data.data(), 1, frame.data.size(), f) != frame.data.size())
            return nullptr;
        const std::size_t scrambled = std::min<std::size_t>(frame.data.size(), EncodedFrameCacheItem::kScrambledBytes);
        // XOR with the same key bytes undoes what WriteFile did, as long as both use the same
        // index and limit.
        for (std::size_t i = 0; i < scrambled; ++i)
            frame.data[i] ^= EncodedFrameCacheItem::kScrambleKey[i % 5];
    }
    std::int32_t displayWidth = 0;
    std::int32_t displayHeight = 0;
    // Reading continues right after the data, or right after the header when the codec has none.
    if (!ReadInt(f, displayWidth) || !ReadInt(f, displayHeight))
        return nullptr;
    if (!SizeInRange(displayWidth) || !SizeInRange(displayHeight))
        return nullptr;
    return std::make_shared<EncodedFrameCacheItem>(std::move(frame), displayWidth, displayHeight);
}

std::shared_ptr<qvtl::gl::QvTexture> CropToDisplaySize(glarn::Glarn& engine,
                                                       const std::shared_ptr<qvtl::gl::QvTexture>& decoded,
                                                       int displayWidth, int displayHeight)
{
    if (displayWidth == decoded->Width() && displayHeight == decoded->Height())
        return decoded;
    auto cropped = engine.CreateTextureFromLFUCache(displayWidth, displayHeight, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 0,
                                                    nullptr, true);
    // The share of the decoded picture that is real content: 500 x 300 padded to 640 x 480 gives
    // 0.78125 and 0.625.
    const std::array<float, 2> scale{static_cast<float>(displayWidth) / static_cast<float>(decoded->Width()),
                                     static_cast<float>(displayHeight) / static_cast<float>(decoded->Height())};
    engine.CopyTexture(false, displayWidth, displayHeight, cropped, decoded, 4, {0, 0, 0, 0}, false, scale);
    return cropped;
}

std::shared_ptr<qvtl::gl::QvTexture> EncodedFrameCacheItem::Decode(glarn::Glarn& engine,
                                                                   CachedFrameDecoderState& state) const
{
    const std::int32_t codec = m_encodedFrame.codec;
    if (!HasData(codec))
        return nullptr;
    const CachedFrameDecoderSettings settings{codec, m_encodedFrame.width, m_encodedFrame.height};
    if (state.hardwareDecoder) {
        if (settings != state.hardwareSettings) {
            // Recorded even if Initialize then fails, so a format the decoder refuses is not
            // retried for each frame.
            state.hardwareSettings = settings;
            state.hardwareReady = state.hardwareDecoder->Initialize(static_cast<tso::media::QvVideoCodec>(codec),
                                                                    settings.width, settings.height)
                == 0;
        }
        if (state.hardwareReady) {
            // Made at the coded size, padding included, since the crop comes afterwards. If
            // decoding fails, this texture is let go and the software path starts over;
            // hardwareReady stays set for the next frame.
            auto texture = engine.CreateTextureFromLFUCache(settings.width, settings.height, GL_RGBA, GL_RGBA,
                                                            GL_UNSIGNED_BYTE, 0, nullptr, true);
            if (state.hardwareDecoder->DecodeToTexture(m_encodedFrame.data.data(), m_encodedFrame.length,
                                                       texture->Name(), texture->Width(), texture->Height())
                == 0) {
                DrawCachedFrameDebugMark(engine, texture, CachedFramePath::HardwareDecode);
                return CropToDisplaySize(engine, texture, m_displayWidth, m_displayHeight);
            }
        }
    }
    if (!state.softwareDecoder)
        state.softwareDecoder = std::make_unique<tso::media::QvVideoFrameDecoder>();
    if (settings != state.softwareSettings) {
        state.softwareSettings = settings;
        // A change of codec or size starts with a fresh decoder, so no state carries over from
        // earlier frames.
        state.softwareDecoder = std::make_unique<tso::media::QvVideoFrameDecoder>();
        state.softwareReady = state.softwareDecoder->Initialize(codec) == 0;
    }
    // The decoder converts only the display region, so that the crop below has nothing to do.
    tso::media::QvDecodedFrame& decoded = state.decodedFrame;
    // Readiness is tested first, so a decoder that failed to initialise is not asked to decode.
    if (!state.softwareReady
        || state.softwareDecoder->DecodeFrame(m_encodedFrame, 1, m_displayWidth, m_displayHeight, decoded) != 0)
        return nullptr;
    auto texture = engine.CreateTextureFromLFUCache(decoded.width, decoded.height, GL_RGBA, GL_BGRA, GL_UNSIGNED_BYTE,
                                                    decoded.rowBytes, decoded.pixels.data(), true);
    auto result = CropToDisplaySize(engine, texture, m_displayWidth, m_displayHeight);
    DrawCachedFrameDebugMark(engine, result, CachedFramePath::SoftwareDecode);
    return result;
}

} // namespace kesp::ui::viewer
