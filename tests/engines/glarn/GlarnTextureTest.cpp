/*
 * Checks how the engine hands out, reuses, fills and copies textures, using real GL calls and
 * pixels read back afterwards. Each test asks for the shared GL context and then makes its own
 * engine or canvas cache, so counts and budgets start fresh while GL state carries over. Holding
 * decides reuse: a shared pointer kept by a test marks a texture or canvas as taken, and letting
 * it go frees it for the next request. The tests recognise a reused object by its GL name or its
 * address.
 */
#include <GL/glew.h>

#include "support/GLTestContext.h"

#include "engines/glarn/Glarn.h"
#include "engines/glarn/view/GlarnCanvasCache.h"
#include "qvtl/gl/GLDrawing.h"
#include "qvtl/gl/QvShaderProgramTable.h"
#include "qvtl/gl/QvTexture.h"
#include "qvtl/gl/QvVertexArrayObject.h"
#include "qvtl/gl/QvVertexBufferObject.h"

#include <array>
#include <cstdint>
#include <vector>

using kesp::glarn::Glarn;
using qvtl::gl::QvTexture;

namespace {

// Reads all of level 0, with rows in the order the texture stores them. The buffer is sized first
// because glGetTexImage writes straight into it, and the binding is cleared afterwards so that
// later code doesn't inherit it.
std::vector<std::uint8_t> ReadRGBA(const QvTexture& texture)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(texture.Width() * texture.Height() * 4));
    glBindTexture(GL_TEXTURE_2D, texture.Name());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return pixels;
}

// Takes the width because the bytes carry no size of their own. Nothing checks the range: in an 8
// wide image, (3, 2) starts at byte (2 * 8 + 3) * 4 = 76.
std::array<std::uint8_t, 4> At(const std::vector<std::uint8_t>& pixels, int width, int x, int y)
{
    const auto* p = &pixels[static_cast<std::size_t>((y * width + x) * 4)];
    return {p[0], p[1], p[2], p[3]};
}

// The bytes of one 64 x 64 RGBA8 texture, 16384, used as the unit for the budgets below.
constexpr std::int64_t kTexture64 = 64 * 64 * 4;

} // namespace

// A request gets an existing texture only when size and format match and no one else holds it. The
// budget of ten such textures leaves room for all the requests, so eviction plays no part.
TEST(GlarnTextures, ReusesOnlyTexturesNobodyHolds)
{
    zdtest::SharedGLContext();
    Glarn engine(10 * kTexture64);
    auto first = engine.CreateTextureFromLFUCache(64, 64, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 0, nullptr, true);
    auto second = engine.CreateTextureFromLFUCache(64, 64, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 0, nullptr, true);
    EXPECT_NE(first->Name(), second->Name()) << "the first is still held";
    const GLuint firstName = first->Name();
    // Drops the test's only reference. The name was saved before, as it is what shows that the
    // next request gets the same texture.
    first.reset();
    auto again = engine.CreateTextureFromLFUCache(64, 64, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 0, nullptr, true);
    EXPECT_EQ(again->Name(), firstName);
    auto other = engine.CreateTextureFromLFUCache(64, 64, GL_RGBA32F, GL_RGBA, GL_FLOAT, 0, nullptr, true);
    EXPECT_NE(other->Name(), firstName) << "another format";
    // Three textures for four requests, since the third request reused the first texture.
    EXPECT_EQ(engine.TextureCache().Count(), 3);

    // A reused texture takes the new pixels, rows of the given length.
    again.reset();
    std::vector<std::uint8_t> pixels(64 * 64 * 4);
    // Successive bytes step by 7 modulo 256, which gives 256 different values along a row of 256
    // bytes, so pixels shifted within a row would not compare equal.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(i * 7);
    // The second texture and the float one are still held, so the texture just released is the
    // only match. The row length of 256 is 64 pixels of 4 bytes.
    auto filled =
        engine.CreateTextureFromLFUCache(64, 64, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 256, pixels.data(), true);
    EXPECT_EQ(filled->Name(), firstName);
    EXPECT_EQ(ReadRGBA(*filled), pixels);
}

// With a budget of 32768 bytes, going over it costs the texture used least, but a held texture
// stays whatever the budget says.
TEST(GlarnTextures, EvictsTheLeastFrequentlyUsedButNeverAHeldOne)
{
    zdtest::SharedGLContext();
    Glarn engine(2 * kTexture64);
    const auto make = [&](int width) {
        return engine.CreateTextureFromLFUCache(width, 64, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 0, nullptr, true);
    };
    // Only the name is kept. The returned pointer dies at the end of the statement, so the texture
    // is free again for the loop below, which raises its use to four requests.
    GLuint popular = make(64)->Name();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(make(64)->Name(), popular);
    const GLuint rare = make(32)->Name();
    // The sizes are 16384 for the popular texture, 8192 for the rare one and 12288 for this one,
    // 36864 in all. Dropping the rare one leaves 28672, which is back under 32768.
    make(48); // over budget: the rare one goes, the popular one stays
    EXPECT_LE(engine.TextureCache().UsedBytes(), engine.TextureCache().BudgetBytes());
    EXPECT_FALSE(glIsTexture(rare));
    EXPECT_EQ(make(64)->Name(), popular);

    // Held textures are never dropped, even over budget.
    std::vector<std::shared_ptr<QvTexture>> held;
    // Four widths that differ from each other and from the earlier ones, so none can be met by
    // reuse. Together they take 62976 bytes, nearly twice the budget.
    for (const int width : {60, 61, 62, 63})
        held.push_back(make(width));
    for (const auto& texture : held)
        EXPECT_TRUE(glIsTexture(texture->Name()));
    EXPECT_GT(engine.TextureCache().UsedBytes(), engine.TextureCache().BudgetBytes());
    held.clear();
    // One more request comes before the check, so the test doesn't demand that letting go shrinks
    // the cache by itself.
    make(16);
    EXPECT_LE(engine.TextureCache().UsedBytes(), engine.TextureCache().BudgetBytes());
}

// Copies a 4 x 4 picture into the corner of an 8 x 8 target, once for each program, and compares
// every pixel exactly. Nearest filtering at one texel to a pixel means no blending changes the
// bytes.
TEST(GlarnTextures, CopyTextureDrawsWithTheProgramOfTheShaderType)
{
    zdtest::SharedGLContext();
    Glarn engine;
    ASSERT_TRUE(engine.Shaders());
    EXPECT_EQ(engine.Shaders()->ProgramName(0) != 0, true);
    std::vector<std::uint8_t> pixels(4 * 4 * 4);
    for (int i = 0; i < 16; ++i) {
        // Red is even and blue is 255 minus red, so the two differ in every pixel and a swap
        // always shows. Pixel 3, for example, has red 48 and blue 207.
        pixels[static_cast<std::size_t>(i * 4)] = static_cast<std::uint8_t>(i * 16);
        pixels[static_cast<std::size_t>(i * 4 + 1)] = 100;
        pixels[static_cast<std::size_t>(i * 4 + 2)] = static_cast<std::uint8_t>(255 - i * 16);
        pixels[static_cast<std::size_t>(i * 4 + 3)] = 255;
    }
    auto source = std::make_shared<QvTexture>(GL_TEXTURE_2D, GL_RGBA8, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, 16,
                                              pixels.data(), GL_NEAREST);
    const std::vector<std::uint8_t> zero(8 * 8 * 4, 0);
    for (const int shader :
         {qvtl::gl::QvShaderProgramTable::TextureRGBA, qvtl::gl::QvShaderProgramTable::TextureBGRA}) {
        // A new zeroed target for each program, so nothing drawn by the first can pass for the
        // result of the second.
        auto target = std::make_shared<QvTexture>(GL_TEXTURE_2D, GL_RGBA8, 8, 8, GL_RGBA, GL_UNSIGNED_BYTE, 32,
                                                  zero.data(), GL_NEAREST);
        engine.CopyTexture(false, 4, 4, target, source, shader, {0, 0, 0, 0}, false, {1, 1});
        const auto result = ReadRGBA(*target);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const auto p = At(result, 8, x, y);
                // The copy covers only x and y from 0 to 3; the rest has to keep the zeros the
                // target was made with.
                if (x >= 4 || y >= 4) {
                    EXPECT_EQ(p, (std::array<std::uint8_t, 4>{0, 0, 0, 0})) << "outside at " << x << "," << y;
                    continue;
                }
                auto s = At(pixels, 4, x, y);
                if (shader == qvtl::gl::QvShaderProgramTable::TextureBGRA)
                    std::swap(s[0], s[2]);
                EXPECT_EQ(p, s) << shader << " at " << x << "," << y;
            }
    }
}

// The switch reads off in a new engine, yet a direct call to RenderDebugSquare still draws.
TEST(GlarnTextures, DebugSquaresAreOffByDefaultAndFillTheirSquare)
{
    zdtest::SharedGLContext();
    Glarn engine;
    EXPECT_FALSE(engine.ShowEncodeDecodeDebugSquares());
    const std::vector<std::uint8_t> zero(32 * 32 * 4, 0);
    auto texture = std::make_shared<QvTexture>(GL_TEXTURE_2D, GL_RGBA8, 32, 32, GL_RGBA, GL_UNSIGNED_BYTE, 128,
                                               zero.data(), GL_NEAREST);
    // A square of 16 from (8, 8) covers pixels 8 to 23 on both axes. The checks below take its
    // first and last pixel and then (24, 24) and (7, 8), just outside.
    engine.RenderDebugSquare({8, 8}, 16, {1, 0, 0, 1}, texture);
    const auto result = ReadRGBA(*texture);
    EXPECT_EQ(At(result, 32, 8, 8), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(At(result, 32, 23, 23), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(At(result, 32, 24, 24), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(At(result, 32, 7, 8), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
}

// The render thread copies a canvas into a texture with the engine's quad: the TextureRGBA
// program, an orthographic projection of the canvas size and four vertices (x, y, s, t) whose
// texture coordinates end at the canvas's filled corner.
TEST(GlarnTextures, TheEnginesQuadCopiesTheFilledPartOfACanvas)
{
    zdtest::SharedGLContext();
    Glarn engine;
    // A 16 x 16 canvas of which the 8 x 8 corner at the origin is filled: green there, red beyond.
    std::vector<std::uint8_t> pixels(16 * 16 * 4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            std::uint8_t* p = &pixels[static_cast<std::size_t>((y * 16 + x) * 4)];
            const bool filled = x < 8 && y < 8;
            p[0] = filled ? 0 : 255;
            p[1] = filled ? 255 : 0;
            p[2] = 0;
            p[3] = 255;
        }
    auto canvas = std::make_shared<QvTexture>(GL_TEXTURE_2D, GL_RGBA8, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, 64,
                                              pixels.data(), GL_LINEAR);
    auto target = std::make_shared<QvTexture>(GL_TEXTURE_2D, GL_RGBA8, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE);
    const auto& vertexArray = engine.VertexArrayObject();
    const auto& buffer = engine.VertexBufferObject();
    ASSERT_TRUE(vertexArray && buffer);
    EXPECT_EQ(&engine.VertexArrayObject(), &vertexArray) << "made once";

    GLuint frameBuffer = 0;
    glGenFramebuffers(1, &frameBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target->Name(), 0);
    glViewport(0, 0, 4, 4);
    // Cleared to transparent black, which matches neither green nor red, so a pixel the quad fails
    // to cover is noticed too.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    const int shader = qvtl::gl::QvShaderProgramTable::TextureRGBA;
    glUseProgram(engine.Shaders()->ProgramName(shader));
    // Orthographic 0..4 on both axes (a 4 x 4 asset size).
    const float ortho[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, -2, 0, -1, -1, -1, 1};
    glUniformMatrix4fv(engine.Shaders()->Locations(shader).clipEyeMatrix, 1, GL_FALSE, ortho);
    glUniform1i(engine.Shaders()->Locations(shader).textureMap, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, canvas->Name());
    // The texture coordinates stop at 8 / 16 = 0.5. The last target pixel has its centre at 3.5,
    // which samples canvas position 3.5 / 4 * 8 = 7, so linear filtering blends texels 6 and 7 and
    // never reaches the red at 8.
    const float quad[16] = {0, 0, 0, 0, 4, 0, 0.5f, 0, 0, 4, 0, 0.5f, 4, 4, 0.5f, 0.5f};
    glBindVertexArray(vertexArray->Name());
    glBindBuffer(GL_ARRAY_BUFFER, buffer->Name());
    // glBufferSubData allocates nothing, so the engine's buffer must already have room for these
    // 64 bytes.
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof quad, quad);
    qvtl::gl::DrawTexturedQuad();
    // The context is shared between tests, so the bindings made here are undone before the
    // framebuffer is deleted.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &frameBuffer);
    const auto result = ReadRGBA(*target);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(At(result, 4, x, y), (std::array<std::uint8_t, 4>{0, 255, 0, 255})) << x << "," << y;
}

// The canvas cache hands out 1920 x 1088 canvases nobody else holds, takes a canvas back when its
// last holder lets it go, keeps bit depths apart and drops only unheld canvases on Clear.
TEST(GlarnTextures, CanvasCacheReusesOnlyCanvasesNobodyHolds)
{
    zdtest::SharedGLContext();
    kesp::glarn::GlarnCanvasCache cache;
    auto a = cache.Take();
    auto b = cache.Take();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->AssetWidth(), 1920);
    EXPECT_EQ(a->AssetHeight(), 1088);
    EXPECT_EQ(a->Texture()->Width(), 1920);
    EXPECT_EQ(a->BitDepth(), 1000);
    // Changes the canvas's filled size before it is released, so the check on TopRight shows that
    // Take restores the full size.
    a->Update(640, 360, 2);
    // A plain pointer, used only for comparing; another shared pointer would keep the canvas held
    // and prevent its reuse.
    kesp::glarn::GlarnCanvas* const released = a.get();
    a.reset();
    auto c = cache.Take();
    EXPECT_EQ(c.get(), released) << "the released canvas comes back";
    EXPECT_EQ(c->TopRight(), (std::array<int, 2>{1920, 1088})) << "at the cache's size again";
    auto f = cache.Take(1002);
    EXPECT_EQ(f->BitDepth(), 1002);
    EXPECT_EQ(cache.Count(), 3);
    // An unknown bit depth is a canvas of 1000, reused like one.
    f.reset();
    // Now c is the only canvas held. Free are the one b had, of depth 1000, and the one f had, of
    // depth 1002, so a request that counts as 1000 finds a match without a new canvas.
    b.reset();
    auto unknown = cache.Take(7);
    EXPECT_EQ(unknown->BitDepth(), 1000);
    kesp::glarn::GlarnCanvas* const first = unknown.get();
    unknown.reset();
    EXPECT_EQ(cache.Take(7).get(), first) << "taken again, not made anew";
    EXPECT_EQ(cache.Count(), 3);
    cache.Clear();
    EXPECT_EQ(cache.Count(), 1) << "only the canvas still held stays";
}
