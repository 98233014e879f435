// Cached-frame costs against their bare baselines measured in the same run:
//   CopyTexture           vs a bare textured draw of the same texture;
//   EncodeCachedFrame     vs libavcodec encoding the same pixels (same settings, no read-back);
//   Decode (upload, crop) vs bare libavcodec decoding of the same picture;
// and the build time of the shader-program table.
#include <GL/glew.h>

#include "engines/glarn/Glarn.h"
#include "engines/qvmedia/QvEncoderH264.h"
#include "qvtl/gl/GLDrawing.h"
#include "qvtl/gl/QvFrameBuffer.h"
#include "qvtl/gl/QvShaderProgramTable.h"
#include "qvtl/gl/QvTexture.h"
#include "qvtl/gl/QvVertexArrayObject.h"
#include "qvtl/gl/QvVertexBufferObject.h"
#include "render/CachedFrameDecoderState.h"
#include "render/CachedFrameEncoderState.h"
#include "render/CachedFrameEncoding.h"
#include "render/EncodedFrameCacheItem.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

using namespace kesp::ui::viewer;
using qvtl::gl::QvTexture;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A frame like a rendered one: gradients, hard-edged boxes, some fine detail.
std::vector<std::uint8_t> FramePixels(int width, int height)
{
    // Widening width first makes the whole product use size_t rather than int.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            // The picture is cut into cells of 160 x 90, and a cell is a box when its column plus
            // row is a multiple of 5. Pixel (320, 270) lies in cell (2, 3), whose sum is 5, so it
            // is a box.
            const bool box = (x / 160 + y / 90) % 5 == 0;
            p[0] = static_cast<std::uint8_t>(box ? 200 : x * 255 / width);
            p[1] = static_cast<std::uint8_t>(box ? 40 : y * 255 / height);
            // The remainder of 0 to 63 plus 96 keeps blue between 96 and 159, changing from pixel
            // to pixel inside the boxes too.
            p[2] = static_cast<std::uint8_t>(((x * 7) ^ (y * 3)) % 64 + 96);
            p[3] = 255;
        }
    return pixels;
}

std::shared_ptr<QvTexture> FrameTexture(int width, int height)
{
    const auto pixels = FramePixels(width, height);
    return std::make_shared<QvTexture>(GL_TEXTURE_2D, GL_RGBA8, width, height, GL_RGBA, GL_UNSIGNED_BYTE, width * 4,
                                       pixels.data(), GL_LINEAR);
}

void BM_BareTexturedDraw1080p(benchmark::State& state)
{
    qvtl::gl::QvShaderProgramTable table(false);
    auto source = FrameTexture(kWidth, kHeight);
    auto target = std::make_shared<QvTexture>(GL_TEXTURE_2D, GL_RGBA8, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE);
    auto frameBuffer = qvtl::gl::QvFrameBuffer::Create();
    auto vertexArray = qvtl::gl::QvVertexArrayObject::Create();
    // Four vertices, each a clip-space position followed by its texture coordinate, covering the
    // whole target.
    const float quad[16] = {-1, -1, 0, 0, 1, -1, 1, 0, -1, 1, 0, 1, 1, 1, 1, 1};
    qvtl::gl::QvVertexBufferObject buffer(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Attaching, binding and setting uniforms are repeated inside the loop, so their cost counts
    // as part of the bare draw.
    for (auto _ : state) {
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer->Name());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target->Name(), 0);
        glViewport(0, 0, kWidth, kHeight);
        glUseProgram(table.ProgramName(4));
        glUniformMatrix4fv(table.Locations(4).clipEyeMatrix, 1, GL_FALSE, identity);
        glUniform1i(table.Locations(4).textureMap, 0);
        glBindTexture(GL_TEXTURE_2D, source->Name());
        glBindVertexArray(vertexArray->Name());
        glBindBuffer(GL_ARRAY_BUFFER, buffer.Name());
        qvtl::gl::DrawTexturedQuad();
        // OpenGL calls may return before the GPU has run them; without the finish the loop would
        // mostly time the queueing.
        glFinish();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
    glUseProgram(0);
}
BENCHMARK(BM_BareTexturedDraw1080p)->Unit(benchmark::kMillisecond);

void BM_CopyTexture1080p(benchmark::State& state)
{
    kesp::glarn::Glarn engine;
    auto source = FrameTexture(kWidth, kHeight);
    auto target = std::make_shared<QvTexture>(GL_TEXTURE_2D, GL_RGBA8, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE);
    // Called ahead of the loop so that any work it does stays out of the timing.
    engine.Shaders();
    for (auto _ : state) {
        engine.CopyTexture(false, kWidth, kHeight, target, source, 4, {0, 0, 0, 0}, false, {1, 1});
        glFinish();
    }
}
BENCHMARK(BM_CopyTexture1080p)->Unit(benchmark::kMillisecond);

void BM_EncodeCachedFrame1080p(benchmark::State& state)
{
    kesp::glarn::Glarn engine;
    auto texture = FrameTexture(kWidth, kHeight);
    CachedFrameEncoderState encoder;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        auto item = EncodeCachedFrame(engine, texture, false, encoder);
        // A bytes counter of -1 means that the last encode returned no item; otherwise it holds
        // the length of the last encoded frame.
        bytes = item ? item->Length() : -1;
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeCachedFrame1080p)->Unit(benchmark::kMillisecond);

void BM_BareLibavcodecEncode1080p(benchmark::State& state)
{
    // The pixels as the read-back gives them (BGRA), encoded with the same settings.
    const auto pixels = FramePixels(kWidth, kHeight);
    tso::media::QvEncoderH264 encoder;
    // The cast comes before the multiplication by 1024, so the product is computed in 64 bits.
    encoder.InitializeFrameEncoder(2, 15, kWidth, kHeight,
                                   static_cast<std::int64_t>(CachedFrameRate(kWidth, kHeight)) * 1024);
    tso::media::QvEncodedFrame frame;
    for (auto _ : state)
        encoder.EncodeFrame(kWidth, kHeight, tso::media::QvChannelOrder_BGRA, tso::media::QvChannelDataType_UInt8,
                            pixels.data(), kWidth * 4, frame);
}
BENCHMARK(BM_BareLibavcodecEncode1080p)->Unit(benchmark::kMillisecond);

// The encoder state lives only for this call, so each call encodes its frame with a new one, and
// the returned item outlives it.
std::shared_ptr<EncodedFrameCacheItem> EncodedFrame(kesp::glarn::Glarn& engine, int width, int height)
{
    CachedFrameEncoderState encoder;
    return EncodeCachedFrame(engine, FrameTexture(width, height), false, encoder);
}

void BM_DecodeCachedFrame1080p(benchmark::State& state)
{
    kesp::glarn::Glarn engine;
    // 1919 x 1079 is padded to 1920 x 1080 and cropped back on decoding.
    auto item = EncodedFrame(engine, kWidth - 1, kHeight - 1);
    CachedFrameDecoderState decoder;
    for (auto _ : state) {
        auto texture = item->Decode(engine, decoder);
        // Waits for the GPU, so that work the decode has queued there is counted.
        glFinish();
        benchmark::DoNotOptimize(texture);
    }
}
BENCHMARK(BM_DecodeCachedFrame1080p)->Unit(benchmark::kMillisecond);

void BM_BareLibavcodecDecode1080p(benchmark::State& state)
{
    kesp::glarn::Glarn engine;
    // The same odd size as in the benchmark above, so both decode a picture made from the same
    // pixels. The engine is needed only to produce it.
    auto item = EncodedFrame(engine, kWidth - 1, kHeight - 1);
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    // One packet goes in and one picture is asked for straight away. Low delay and slice threading
    // suit that, whereas frame threading would hold pictures back by some frames. A thread count
    // of 0 lets libavcodec choose. All of these must be set before avcodec_open2.
    context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    context->thread_type = FF_THREAD_SLICE;
    context->thread_count = 0;
    avcodec_open2(context, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // A reference into the item, which therefore has to live until the loop ends.
    const auto& data = item->EncodedFrame().data;
    for (auto _ : state) {
        // av_new_packet adds the padding libavcodec requires after the data, which the vector
        // doesn't promise. This allocation and copy are part of the measured time.
        av_new_packet(packet, static_cast<int>(data.size()));
        std::copy(data.begin(), data.end(), packet->data);
        avcodec_send_packet(context, packet);
        // The decoder holds its own reference to what it still needs. Dropping ours in each round
        // keeps the next av_new_packet from leaking the buffer.
        av_packet_unref(packet);
        avcodec_receive_frame(context, frame);
        av_frame_unref(frame);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
}
BENCHMARK(BM_BareLibavcodecDecode1080p)->Unit(benchmark::kMillisecond);

void BM_ShaderProgramTableBuild(benchmark::State& state)
{
    for (auto _ : state) {
        // The table is built and destroyed within each iteration, so the time includes its
        // destruction; the finish comes while it still exists.
        qvtl::gl::QvShaderProgramTable table(false);
        glFinish();
    }
}
BENCHMARK(BM_ShaderProgramTableBuild)->Unit(benchmark::kMillisecond);

} // namespace
