/*
 * Sends synthetic pictures through the cached-frame encoder and back, and checks sizes, codec,
 * rate, picture quality and which coder did the work. An encoder or decoder state carries its
 * coders and their settings from call to call, so a test reuses one state to see whether a coder
 * is kept and takes a new state to start afresh. Fake hardware coders placed in a state count
 * their calls and can be told to fail, which brings the software path in. The graphics texts and
 * the machine tests' results live outside the states, so the fixture resets them around each test.
 */
#include <GL/glew.h>

#include "support/GLTestContext.h"

#include "FakeHardwareCoders.h"
#include "engines/glarn/Glarn.h"
#include "qvtl/gl/QvTexture.h"
#include "render/CachedFrameDecoderState.h"
#include "render/CachedFrameEncoderState.h"
#include "render/CachedFrameEncoding.h"
#include "render/EncodedFrameCacheItem.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

using namespace kesp::ui::viewer;
using qvtl::gl::QvTexture;
using rendertest::FakeHardwareDecoder;
using rendertest::FakeHardwareEncoder;

namespace {

// Smooth ramps with flat blocks laid over them, so that a coding error shows both in gradients and
// at sharp edges. A block covers 40 x 30 pixels and is flat where its column plus row index is a
// multiple of 4: pixel (0, 0) gives red 220 and green 30, while (40, 0) in a 1280-wide picture
// gives red 40 * 255 / 1280 = 7. Blue stays within 20 to 219 and alpha is 255 throughout.
std::vector<std::uint8_t> Picture(int width, int height)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 4));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &pixels[static_cast<std::size_t>((y * width + x) * 4)];
            const bool box = (x / 40 + y / 30) % 4 == 0;
            p[0] = static_cast<std::uint8_t>(box ? 220 : x * 255 / width);
            p[1] = static_cast<std::uint8_t>(box ? 30 : y * 255 / height);
            p[2] = static_cast<std::uint8_t>((x * 3 + y) % 200 + 20);
            p[3] = 255;
        }
    return pixels;
}

// The row stride of width * 4 matches the tightly packed rows that Picture makes; a buffer with
// padded rows would come out skewed.
std::shared_ptr<QvTexture> TextureOf(int width, int height, const std::vector<std::uint8_t>& pixels)
{
    return std::make_shared<QvTexture>(GL_TEXTURE_2D, GL_RGBA8, width, height, GL_RGBA, GL_UNSIGNED_BYTE, width * 4,
                                       pixels.data(), GL_NEAREST);
}

// Four bytes per pixel make every row a multiple of 4 long, so OpenGL's default pack alignment
// adds no padding and the image fills the buffer exactly.
std::vector<std::uint8_t> Read(const QvTexture& texture)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(texture.Width() * texture.Height() * 4));
    glBindTexture(GL_TEXTURE_2D, texture.Name());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return pixels;
}

// Peak signal-to-noise ratio in decibels over red, green and blue; higher means closer. With every
// channel off by 4 the mean square error is 16 and the result about 36.1, which passes the tests'
// limit of 35; off by 5 gives about 34.2 and fails. Neither picture may be empty, and b must be at
// least as long as a.
double Psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    double sum = 0.0;
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Alpha is 255 in every source pixel, so counting it would dilute the colour error and
        // raise the result.
        if (i % 4 == 3)
            continue;
        const double d = static_cast<double>(a[i]) - b[i];
        sum += d * d;
        ++n;
    }
    const double mse = sum / static_cast<double>(n);
    // Identical pictures would divide by zero, so they get a fixed 99, far above the 48.1 that a
    // mean square error of 1 gives.
    return mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

class CachedFrames : public ::testing::Test {
protected:
    void SetUp() override
    {
        // OpenGL calls need a context, so it is obtained before the engine and before a test makes
        // its textures.
        zdtest::SharedGLContext();
        engine = std::make_unique<kesp::glarn::Glarn>();
        ResetCachedFrameMachineTestsForTesting();
    }
    void TearDown() override
    {
        // Takes back what IntelTexts installed, so that the next test does not start with this
        // one's graphics texts.
        SetGraphicsTextsForTesting(nullptr);
        ResetCachedFrameMachineTestsForTesting();
        engine.reset();
    }
    // Replaces the two graphics strings that the codec choice looks at. The flag is captured by
    // value because the function is called after IntelTexts has returned.
    static void IntelTexts(bool intel)
    {
        SetGraphicsTextsForTesting([intel] {
            return intel ? std::make_pair(std::string("INTEL Open Source"), std::string("Mesa DRI"))
                         : std::make_pair(std::string("Mesa"), std::string("llvmpipe"));
        });
    }
    std::unique_ptr<kesp::glarn::Glarn> engine;
};

} // namespace

TEST(CachedFrameRates, RateGrowsWithTheAreaAboveItsFloor)
{
    // Expected rates by size; 0 marks the row that the loop works out from the formula. For 2560 x
    // 1440 the formula gives about 48644, just under the floor, so 50000 is expected; for 3840 x
    // 2160 the area is 8294 thousand and the result 178967.
    const struct {
        int width, height;
        std::int32_t rate;
    } rows[] = {{1280, 720, 50000},  {3840, 2160, 178967}, {4096, 2160, 200058},
                {2560, 1440, 50000}, {642, 480, 50000},    {7680, 4320, 0}};
    for (const auto& row : rows) {
        if (row.rate == 0) {
            // Large pictures: the quadratic formula itself, on the area in whole thousands.
            const double l = static_cast<double>(7680 * 4320 / 1000);
            // The area is divided as integers, 33177600 / 1000 = 33177, before it becomes a
            // double. The rate is then 2284308, and the cast drops the fraction.
            EXPECT_EQ(CachedFrameRate(row.width, row.height),
                      static_cast<std::int32_t>((1.91e-6 * l * l + 0.0054 * l + 2.79) * 1000));
            continue;
        }
        EXPECT_EQ(CachedFrameRate(row.width, row.height), row.rate) << row.width << "x" << row.height;
    }
    // A size is first raised to its minimum, then an odd one goes up to the next even number: 361
    // becomes 480 by the minimum, 641 becomes 642 by the rounding.
    const struct {
        int size, minimum, padded;
    } sizes[] = {{641, 640, 642}, {361, 480, 480}, {1280, 640, 1280}, {1921, 640, 1922}, {100, 640, 640}};
    for (const auto& row : sizes)
        EXPECT_EQ(PaddedSize(row.size, row.minimum), row.padded) << row.size;
}

TEST(CachedFrameRates, IntelTextIsFoundInEitherStringInAnyCase)
{
    EXPECT_TRUE(IsIntelGraphicsText("Intel", ""));
    EXPECT_TRUE(IsIntelGraphicsText("", "Mesa Intel(R) UHD Graphics"));
    EXPECT_TRUE(IsIntelGraphicsText("INTEL", "x"));
    EXPECT_FALSE(IsIntelGraphicsText("Mesa", "llvmpipe (LLVM 15.0.6, 256 bits)"));
    EXPECT_FALSE(IsIntelGraphicsText("", ""));
}

// Both sides are even and above the minimums of 640 and 480, so nothing is padded and the coded
// size equals the display size.
TEST_F(CachedFrames, A720pFrameIsEncodedUnpaddedAtTheFloorRate)
{
    const auto pixels = Picture(1280, 720);
    CachedFrameEncoderState state;
    auto item = EncodeCachedFrame(*engine, TextureOf(1280, 720, pixels), false, state);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->Width(), 1280);
    EXPECT_EQ(item->Height(), 720);
    EXPECT_EQ(item->DisplayWidth(), 1280);
    EXPECT_EQ(item->Codec(), 6);
    EXPECT_EQ(state.softwareSettings.rate, 50000);
    // The encoder's bitrate is the rate times 1024: 50000 * 1024 = 51200000.
    EXPECT_EQ(state.softwareEncoder->Bitrate(), 51200000);
}

// The item keeps two sizes: the coded one, padded to 642 x 480, and the display one, 641 x 361.
// Decoding must cut the padding off again, or the comparison with the source pixels would run over
// shifted rows.
TEST_F(CachedFrames, AnOddSmallFrameIsPaddedAndComesBackAtItsOwnSize)
{
    const auto pixels = Picture(641, 361);
    auto texture = TextureOf(641, 361, pixels);
    CachedFrameEncoderState encoder;
    auto item = EncodeCachedFrame(*engine, texture, false, encoder);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->Width(), 642);
    EXPECT_EQ(item->Height(), 480);
    EXPECT_EQ(item->DisplayWidth(), 641);
    EXPECT_EQ(item->DisplayHeight(), 361);
    CachedFrameDecoderState decoder;
    auto decoded = item->Decode(*engine, decoder);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->Width(), 641);
    EXPECT_EQ(decoded->Height(), 361);
    EXPECT_GE(Psnr(pixels, Read(*decoded)), 35.0);
}

TEST_F(CachedFrames, SoftwareCodersAreMadeAgainOnlyWhenTheSettingsChange)
{
    CachedFrameEncoderState encoder;
    CachedFrameDecoderState decoder;
    const auto small = Picture(640, 480);
    auto first = EncodeCachedFrame(*engine, TextureOf(640, 480, small), false, encoder);
    // The address identifies the coder; the state remains its owner. An unchanged address after
    // the next frame means that the coder was reused.
    const auto* encoderObject = encoder.softwareEncoder.get();
    auto second = EncodeCachedFrame(*engine, TextureOf(640, 480, small), false, encoder);
    EXPECT_EQ(encoder.softwareEncoder.get(), encoderObject);
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(first->Decode(*engine, decoder));
    const auto* decoderObject = decoder.softwareDecoder.get();
    ASSERT_TRUE(second->Decode(*engine, decoder));
    EXPECT_EQ(decoder.softwareDecoder.get(), decoderObject);

    // 800 x 600 needs no padding, so the settings must show exactly 800, and the change of size
    // must replace both coders.
    const auto large = Picture(800, 600);
    auto third = EncodeCachedFrame(*engine, TextureOf(800, 600, large), false, encoder);
    ASSERT_TRUE(third);
    EXPECT_NE(encoder.softwareEncoder.get(), encoderObject);
    EXPECT_EQ(encoder.softwareSettings.width, 800);
    ASSERT_TRUE(third->Decode(*engine, decoder));
    EXPECT_EQ(decoder.softwareSettings.width, 800);
}

// Codec 4 is expected when the graphics are Intel, the hardware choice is allowed and the picture
// is no wider than 1920; the other rows expect 6. Switching the choice off does not switch the
// hardware encoder off: that row still initialises it, with codec 6. In the last row the encoder
// does not offer codec 6, so it stays untouched and the software encoder makes the item.
TEST_F(CachedFrames, CodecChoiceWithHardwareEncoders)
{
    const struct {
        const char* name;
        std::vector<tso::media::QvVideoCodec> codecs;
        bool intel;
        bool useHardwareChoice;
        int width, height;
        int hardwareCodec; ///< codec the hardware encoder was initialised with; 0 when unused
        int itemCodec;
    } rows[] = {
        {"intel, 1080p", {tso::media::QvVideoCodec_HEVC, tso::media::QvVideoCodec_H264}, true, true, 1920, 1080, 4, 4},
        {"intel, wider than 1080p",
         {tso::media::QvVideoCodec_HEVC, tso::media::QvVideoCodec_H264},
         true,
         true,
         1921,
         1080,
         6,
         6},
        {"no hardware decoder",
         {tso::media::QvVideoCodec_HEVC, tso::media::QvVideoCodec_H264},
         true,
         false,
         1920,
         1080,
         6,
         6},
        {"not intel", {tso::media::QvVideoCodec_HEVC, tso::media::QvVideoCodec_H264}, false, true, 1280, 720, 6, 6},
        {"codec 6 unsupported", {tso::media::QvVideoCodec_HEVC}, false, true, 1280, 720, 0, 6},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Reset before the new texts are installed, so that nothing remembered from the previous
        // row decides this one.
        ResetCachedFrameMachineTestsForTesting();
        IntelTexts(row.intel);
        auto fake = std::make_shared<FakeHardwareEncoder>();
        fake->codecs = row.codecs;
        CachedFrameEncoderState state;
        state.hardwareEncoder = fake;
        const auto pixels = Picture(row.width, row.height);
        auto item = EncodeCachedFrame(*engine, TextureOf(row.width, row.height, pixels), row.useHardwareChoice, state);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->Codec(), row.itemCodec);
        EXPECT_EQ(item->DisplayWidth(), row.width);
        if (row.hardwareCodec == 0) {
            EXPECT_TRUE(fake->initializations.empty());
            continue;
        }
        ASSERT_EQ(fake->initializations.size(), 1u);
        EXPECT_EQ(fake->initializations[0].codec, row.hardwareCodec);
        EXPECT_EQ(fake->initializations[0].frameRate, 30.0);
        // The non-Intel rate comes from the padded size. At 1280 x 720 that is the floor, so the
        // four rows that get here all expect 50000.
        EXPECT_EQ(fake->initializations[0].rate,
                  row.intel ? 50000 : CachedFrameRate(PaddedSize(row.width, 640), PaddedSize(row.height, 480)));
        EXPECT_EQ(fake->encodes, 1);
    }
}

TEST_F(CachedFrames, HardwareFailuresFallBackAndInitialiseAgainOnlyOnNewSettings)
{
    IntelTexts(false);
    auto fake = std::make_shared<FakeHardwareEncoder>();
    fake->codecs = {tso::media::QvVideoCodec_H264};
    // A non-zero result is a failure: the encoder initialises well, then fails at each frame.
    fake->encodeResult = 1;
    CachedFrameEncoderState state;
    state.hardwareEncoder = fake;
    const auto pixels = Picture(640, 480);
    for (int i = 0; i < 2; ++i) {
        auto item = EncodeCachedFrame(*engine, TextureOf(640, 480, pixels), true, state);
        ASSERT_TRUE(item) << "the software encoder took over";
        EXPECT_GT(item->Length(), 64);
    }
    // Two frames with one state: a failed encode neither drops the hardware encoder nor
    // initialises it again, and the second frame tries it once more.
    EXPECT_EQ(fake->initializations.size(), 1u);
    EXPECT_EQ(fake->encodes, 2);

    // A failed initialisation is not retried for the same settings.
    auto failing = std::make_shared<FakeHardwareEncoder>();
    failing->codecs = {tso::media::QvVideoCodec_H264};
    failing->initializeResult = 1;
    CachedFrameEncoderState other;
    other.hardwareEncoder = failing;
    EXPECT_TRUE(EncodeCachedFrame(*engine, TextureOf(640, 480, pixels), true, other));
    EXPECT_TRUE(EncodeCachedFrame(*engine, TextureOf(640, 480, pixels), true, other));
    EXPECT_EQ(failing->initializations.size(), 1u);
    EXPECT_EQ(failing->encodes, 0);
    // 700 x 500 changes the settings, which permits a second attempt at initialising.
    const auto larger = Picture(700, 500);
    EXPECT_TRUE(EncodeCachedFrame(*engine, TextureOf(700, 500, larger), true, other));
    EXPECT_EQ(failing->initializations.size(), 2u);
}

TEST_F(CachedFrames, DecodingUsesTheHardwareDecoderAndFallsBack)
{
    const auto pixels = Picture(641, 361);
    CachedFrameEncoderState encoder;
    auto item = EncodeCachedFrame(*engine, TextureOf(641, 361, pixels), false, encoder);
    ASSERT_TRUE(item);
    // Result 0 is success and 1 a failure. Both passes try the hardware decoder once, but a
    // software decoder may exist only after the failure, and the picture quality is judged only
    // there.
    for (const int decodeResult : {0, 1}) {
        auto fake = std::make_shared<FakeHardwareDecoder>();
        fake->decodeResult = decodeResult;
        CachedFrameDecoderState state;
        state.hardwareDecoder = fake;
        auto texture = item->Decode(*engine, state);
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->Width(), 641);
        EXPECT_EQ(fake->initializations, 1);
        EXPECT_EQ(fake->decodes, 1);
        EXPECT_EQ(static_cast<bool>(state.softwareDecoder), decodeResult != 0) << "software only after a failure";
        if (decodeResult != 0) {
            EXPECT_GE(Psnr(pixels, Read(*texture)), 35.0);
        }
    }
}

TEST_F(CachedFrames, OnlyCodecsFourAndSixDecode)
{
    // These frames carry no data; the second part shows that an accepted codec is not enough
    // either, as 1000 bytes that are no video must also give a null texture.
    for (const int codec : {0, 3, 5, 7}) {
        tso::media::QvEncodedFrame frame;
        frame.codec = static_cast<tso::media::QvVideoCodec>(codec);
        frame.width = 640;
        frame.height = 480;
        EncodedFrameCacheItem item(frame, 640, 480);
        CachedFrameDecoderState state;
        EXPECT_FALSE(item.Decode(*engine, state)) << codec;
    }
    tso::media::QvEncodedFrame garbage;
    garbage.codec = tso::media::QvVideoCodec_H264;
    garbage.data.assign(1000, 0x11);
    garbage.length = 1000;
    garbage.width = 640;
    garbage.height = 480;
    CachedFrameDecoderState state;
    EXPECT_FALSE(EncodedFrameCacheItem(garbage, 640, 480).Decode(*engine, state));
}

TEST_F(CachedFrames, DebugMarksShowThePathWhenSwitchedOn)
{
    // Switched on before encoding, so both directions run with the marks enabled.
    engine->SetShowEncodeDecodeDebugSquares(true);
    const auto pixels = Picture(640, 480);
    CachedFrameEncoderState encoder;
    auto item = EncodeCachedFrame(*engine, TextureOf(640, 480, pixels), false, encoder);
    ASSERT_TRUE(item);
    CachedFrameDecoderState decoder;
    auto decoded = item->Decode(*engine, decoder);
    ASSERT_TRUE(decoded);
    const auto back = Read(*decoded);
    // The software-decode mark (yellow) is drawn last, at (8, 8) to (23, 23).
    const std::uint8_t* p = &back[static_cast<std::size_t>((16 * 640 + 16) * 4)];
    // Pixel (16, 16) lies well inside the mark. Its values can be compared exactly because the
    // mark is drawn after decoding and never goes through the lossy codec.
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 255);
    EXPECT_EQ(p[2], 0);
}
