// Each program of the shader-program table is drawn on probe texels into an RGBA32F target and
// compared with a CPU reference of its formula.

#include <GL/glew.h>

#include "support/GLTestContext.h"

#include "qvtl/gl/GLDrawing.h"
#include "qvtl/gl/QvFrameBuffer.h"
#include "qvtl/gl/QvShaderProgramTable.h"
#include "qvtl/gl/QvTexture.h"
#include "qvtl/gl/QvVertexArrayObject.h"
#include "qvtl/gl/QvVertexBufferObject.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

using namespace qvtl::gl;
using Table = QvShaderProgramTable;

namespace {

using Vec4 = std::array<float, 4>;
// The tests expect no negative output, so -7 cannot be mistaken for a drawn value. It is exactly
// representable as a float, which lets untouched pixels be compared with a tolerance of zero.
constexpr float kSentinel = -7.0f; // left in place where a fragment is discarded

// GLSL works in single precision; Mesa's pow is exp2(log2) with a few ulps of error, and the
// result passes through a 32-bit float target. 2e-5 covers that on values up to 1.
constexpr float kTolerance = 2e-5f;

// One float attribute of an interleaved vertex. Its position in the layout list decides where it
// sits in the vertex, so the order must match the order of the numbers in `vertices`.
struct Attribute {
    GLuint location;
    GLint components;
};

// Draws `vertices` (interleaved per `layout`) with the current program.
void Draw(GLenum mode, const std::vector<float>& vertices, const std::vector<Attribute>& layout)
{
    // Stride and offset are counted in floats and turned into bytes only in the pointer call. The
    // layout {{0, 4}, {8, 1}} gives a stride of 5 floats (20 bytes), with attribute 8 starting at
    // byte 16.
    GLint stride = 0;
    for (const Attribute& a : layout)
        stride += a.components;
    QvVertexBufferObject buffer(GL_ARRAY_BUFFER, vertices.size() * sizeof(float), vertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, buffer.Name());
    std::size_t offset = 0;
    for (const Attribute& a : layout) {
        glEnableVertexAttribArray(a.location);
        // The call records whichever buffer is bound to GL_ARRAY_BUFFER at this moment, so the
        // bind above has to come first. With a buffer bound, the last argument is a byte offset
        // into it and not an address.
        glVertexAttribPointer(a.location, a.components, GL_FLOAT, GL_FALSE, stride * static_cast<GLint>(sizeof(float)),
                              reinterpret_cast<const void*>(offset * sizeof(float)));
        offset += static_cast<std::size_t>(a.components);
    }
    // The vertex count follows from the data: 16 floats at a stride of 4 make 4 vertices. The
    // layout must not be empty, as the stride would then be 0 and the division undefined.
    glDrawArrays(mode, 0, static_cast<GLsizei>(vertices.size() / static_cast<std::size_t>(stride)));
    // The enable flags live in the bound vertex array object and would outlast this draw. Left on,
    // location 8 would still be fetched from this buffer by a later draw whose layout names only
    // location 0.
    for (const Attribute& a : layout)
        glDisableVertexAttribArray(a.location);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    CheckGLError();
}

// A full-viewport quad whose four corners carry the same texture coordinate.
void DrawQuadSampling(float s, float t)
{
    // Positions are clip coordinates, since Begin loads an identity matrix. Equal coordinates at
    // all corners interpolate to the same (s, t) on every fragment, so the sampled point does not
    // depend on the pixel.
    Draw(GL_TRIANGLE_STRIP, {-1, -1, s, t, 1, -1, s, t, -1, 1, s, t, 1, 1, s, t}, {{0, 2}, {8, 2}});
}

// Being symmetric, the matrix reads the same in row-major and column-major order, so GL_FALSE for
// the transpose flag is right either way.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// An RGBA32F colour target (and, when asked, a depth texture) of the given size.
class ProbeTarget {
public:
    // The target is left unbound, so a draw needs Begin first. Without `depth`, m_depth stays null
    // and Depth() has no attachment to read.
    ProbeTarget(int width, int height, bool depth = false)
        : m_width(width)
        , m_height(height)
    {
        // A float format neither clamps nor quantises, so the negative sentinel and results far
        // above 1, such as 0.3 / 0.001 = 300, survive to the read-back.
        m_color = std::make_shared<QvTexture>(GL_TEXTURE_2D, GL_RGBA32F, width, height, GL_RGBA, GL_FLOAT);
        m_frameBuffer = QvFrameBuffer::Create();
        glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer->Name());
        m_frameBuffer->AttachColorTexture(m_color);
        if (depth) {
            m_depth = std::make_shared<QvTexture>(GL_TEXTURE_2D, GL_DEPTH_COMPONENT32F, width, height,
                                                  GL_DEPTH_COMPONENT, GL_FLOAT);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_depth->Name(), 0);
        }
        // ASSERT_* returns from the enclosing function and cannot be used in a constructor. This
        // check therefore records a failure and lets the test run on.
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    /// Binds the target, clears it to the sentinel and makes `program` current with the identity
    /// as clipEyeMatrix and texture unit 0.
    void Begin(const Table& table, int program)
    {
        // The clear and the later draw act on the bound framebuffer, so the bind leads. Clearing
        // on every Begin keeps one program's pixel from passing as the output of the next program,
        // which may have discarded its fragment.
        glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer->Name());
        glViewport(0, 0, m_width, m_height);
        glClearColor(kSentinel, kSentinel, kSentinel, kSentinel);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // glUniform* writes to the program in use, so this call must precede the uniforms below
        // and those that tests set after Begin.
        glUseProgram(table.ProgramName(program));
        glUniformMatrix4fv(table.Locations(program).clipEyeMatrix, 1, GL_FALSE, kIdentity);
        // Programs without a texture lookup have -1 here. For the others, unit 0 is where the
        // tests bind their input.
        if (table.Locations(program).textureMap >= 0)
            glUniform1i(table.Locations(program).textureMap, 0);
        CheckGLError();
    }

    // Reads one pixel, with (0, 0) at the bottom left. It finishes by binding framebuffer 0, so
    // drawing into the target again takes another Begin.
    Vec4 Pixel(int x, int y) const
    {
        Vec4 p{};
        glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer->Name());
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_FLOAT, p.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return p;
    }

    float Depth(int x, int y) const
    {
        // -1 lies outside the depth range of 0 to 1, so a read that writes nothing shows up as a
        // failed comparison.
        float d = -1.0f;
        glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer->Name());
        glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return d;
    }

    // Touches only context bindings and no member, so TearDown can call it after the test's own
    // target has gone out of scope.
    static void End()
    {
        glUseProgram(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

private:
    int m_width;
    int m_height;
    // Members are destroyed in reverse order: this object lets go of the framebuffer before the
    // textures attached to it.
    std::shared_ptr<QvTexture> m_color;
    std::shared_ptr<QvTexture> m_depth;
    std::shared_ptr<QvFrameBuffer> m_frameBuffer;
};

// With a single texel and nearest filtering, sampling returns the stored floats unblended, so the
// programs receive exactly the numbers the CPU reference works on.
std::shared_ptr<QvTexture> TexelTexture(const Vec4& texel)
{
    return std::make_shared<QvTexture>(GL_TEXTURE_2D, GL_RGBA32F, 1, 1, GL_RGBA, GL_FLOAT, 16, texel.data(),
                                       GL_NEAREST);
}

// ---- CPU reference ----

float Encode(float c) { return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 0.41666f) - 0.055f; }
// Undoes Encode up to rounding: the thresholds correspond, as 0.04045 / 12.92 is about 0.0031308.
// The exponent 0.41666 in Encode is slightly below 1 / 2.4, so a round trip is not exact.
// Decode(0.5) is about 0.214.
float Decode(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

// Swaps red and blue and leaves alpha in place. Applying it twice gives the input back.
Vec4 Bgra(const Vec4& t) { return {t[2], t[1], t[0], t[3]}; }
Vec4 Unpremultiply(Vec4 t)
{
    // The quotient is not clamped: (0.2, 0.4, 0.6, 0.5) becomes (0.4, 0.8, 1.2, 0.5). The guard
    // avoids a division by zero.
    if (t[3] > 0.0f)
        for (int i = 0; i < 3; ++i)
            t[i] /= t[3];
    return t;
}
// Differs from Unpremultiply only where alpha is not positive: (0.3, 0.6, 0.9, 0) becomes (0, 0,
// 0, 0) here, while Unpremultiply returns it unchanged.
Vec4 Straighten(Vec4 t)
{
    for (int i = 0; i < 3; ++i)
        t[i] = t[3] > 0.0f ? t[i] / t[3] : 0.0f;
    return t;
}
// Applies f to the three colour components. Alpha is coverage, not light, so no transfer curve is
// applied to it.
Vec4 Map(Vec4 t, float (*f)(float))
{
    for (int i = 0; i < 3; ++i)
        t[i] = f(t[i]);
    return t;
}
// Alpha 0 wipes the colour, so after this step it no longer matters whether Unpremultiply or
// Straighten ran before.
Vec4 Premultiplied(const Vec4& t) { return {t[0] * t[3], t[1] * t[3], t[2] * t[3], t[3]}; }
// Un-premultiplies one channel, encodes it, multiplies alpha back in and copies the result to all
// three colours. For (0.2, 0.4, 0.6, 0.5) and channel 0: 0.2 / 0.5 = 0.4, encoded about 0.665,
// times 0.5 about 0.333. `opaque` changes only the returned alpha; the colour stays scaled by the
// texel's alpha.
Vec4 ChannelToSRGB(const Vec4& t, int channel, bool opaque)
{
    float v = t[static_cast<std::size_t>(channel)];
    if (t[3] > 0.0f)
        v /= t[3];
    v = Encode(v) * t[3];
    return {v, v, v, opaque ? 1.0f : t[3]};
}

// The output of texture program `program` for texel t; nullopt-like `discarded` when dropped.
Vec4 TextureReference(int program, const Vec4& t, bool& discarded)
{
    // Only the discard program can set this to true. The returned colour then has no meaning, and
    // the caller checks for the sentinel instead.
    discarded = false;
    switch (program) {
    case Table::TextureRGBStraight: {
        const Vec4 s = Straighten(t);
        return {s[0], s[1], s[2], 1.0f};
    }
    case Table::TextureRGBStraightA: return Straighten(t);
    case Table::TextureRGBA: return t;
    // The test is for exactly zero, so a texel with alpha 0.001 is still drawn.
    case Table::TextureRGBADiscard: discarded = t[3] == 0.0f; return t;
    case Table::TextureBGRA: return Bgra(t);
    case Table::TextureRGBAPreMult: return Premultiplied(t);
    case Table::TextureBGRAPreMult: return Premultiplied(Bgra(t));
    // Colour passes through unscaled and only alpha is inverted, so a fully transparent texel
    // comes out with alpha 1.
    case Table::TextureRGBInvertA: return {t[0], t[1], t[2], 1.0f - t[3]};
    case Table::TextureRRR1: return {t[0], t[0], t[0], 1.0f};
    case Table::TextureGGG1: return {t[1], t[1], t[1], 1.0f};
    case Table::TextureBBB1: return {t[2], t[2], t[2], 1.0f};
    case Table::TextureRRRA: return {t[0], t[0], t[0], t[3]};
    case Table::TextureGGGA: return {t[1], t[1], t[1], t[3]};
    case Table::TextureBlueA: return {t[2], t[2], t[2], t[3]};
    case Table::TextureAAAA: return {t[3], t[3], t[3], t[3]};
    // The curve is not linear, so it has to run on straight colour: red 0.2 at alpha 0.5 gives
    // Encode(0.4) * 0.5, about 0.333.
    case Table::ConvertLinearTosRGB: return Premultiplied(Map(Unpremultiply(t), Encode));
    case Table::ConvertLinearTosBGR: return Premultiplied(Map(Unpremultiply(Bgra(t)), Encode));
    // The PreMult variants take the input as straight already and skip the division, multiplying
    // by alpha only at the end. Red 0.2 at alpha 0.5 gives Encode(0.2) * 0.5, about 0.242, against
    // 0.333 for the variant that divides first.
    case Table::ConvertLinearTosRGBPreMult: return Premultiplied(Map(t, Encode));
    case Table::ConvertLinearTosBGRPreMult: return Premultiplied(Map(Bgra(t), Encode));
    // No Premultiplied step follows, so the colour leaves straight. At alpha 0 Straighten makes it
    // black.
    case Table::ConvertLinearTosRGBStraightA: return Map(Straighten(t), Encode);
    case Table::ConvertLinearTosRGBStraight: {
        const Vec4 s = Map(Straighten(t), Encode);
        return {s[0], s[1], s[2], 1.0f};
    }
    case Table::ConvertLinearTosRGBRRRA: return ChannelToSRGB(t, 0, false);
    case Table::ConvertLinearTosRGBRRR1: return ChannelToSRGB(t, 0, true);
    case Table::ConvertLinearTosRGBGGGA: return ChannelToSRGB(t, 1, false);
    case Table::ConvertLinearTosRGBGGG1: return ChannelToSRGB(t, 1, true);
    case Table::ConvertLinearTosRGBBBBA: return ChannelToSRGB(t, 2, false);
    case Table::ConvertLinearTosRGBBBB1: return ChannelToSRGB(t, 2, true);
    case Table::ConvertsRGBToLinear: return Premultiplied(Map(Unpremultiply(t), Decode));
    case Table::ConvertsBGRToLinear: return Premultiplied(Map(Unpremultiply(Bgra(t)), Decode));
    case Table::ConvertsRGBToLinearPreMult: return Premultiplied(Map(t, Decode));
    case Table::ConvertsBGRToLinearPreMult: return Premultiplied(Map(Bgra(t), Decode));
    // Unlike the encoding StraightA case, this one uses Unpremultiply, so a texel with alpha 0
    // keeps its colour and has it decoded.
    case Table::ConvertsRGBToLinearStraightA: return Map(Unpremultiply(t), Decode);
    // A program that enters the tested ranges without a case here fails the test instead of being
    // compared with a made-up formula.
    default: ADD_FAILURE() << "no reference for " << program; return t;
    }
}

// Several colours exceed their alpha on purpose of range: blue 0.6 at alpha 0.5 divides to 1.2,
// and 0.3 at alpha 0.001 to 300. A program that clamped its intermediate colour to 1 would not
// match the reference on these.
const Vec4 kTexels[] = {
    {0.2f, 0.4f, 0.6f, 0.5f},
    {0.3f, 0.6f, 0.9f, 0.0f}, // alpha 0: straighten gives black, un-premultiply keeps the colour
    {0.0031308f, 0.0031309f, 0.04045f, 1.0f}, // the encode and decode thresholds
    {0.04045f, 0.5f, 1.0f, 1.0f},
    {0.1f, 0.2f, 0.3f, 0.001f}, // kept by the discard program
    {0.8f, 0.1f, 0.5f, 0.75f},
};

// `tolerance` is absolute up to 1 and relative above (un-premultiplying by a small alpha gives
// large values).
bool Near(const Vec4& a, const Vec4& b, float tolerance)
{
    // `b` is the expected value and sets the scale: at 300 a tolerance of 2e-5 allows 0.006. The
    // negated <= makes a NaN on either side fail, which a plain > would let through. A tolerance
    // of 0 demands equality.
    for (std::size_t i = 0; i < 4; ++i)
        if (!(std::fabs(a[i] - b[i]) <= tolerance * std::max(1.0f, std::fabs(b[i]))))
            return false;
    return true;
}

// std::to_string prints six decimals, so neighbours such as 0.0031308 and 0.0031309 both appear as
// 0.003131 in a failure message.
std::string Text(const Vec4& v)
{
    return "(" + std::to_string(v[0]) + ", " + std::to_string(v[1]) + ", " + std::to_string(v[2]) + ", "
        + std::to_string(v[3]) + ")";
}

// Gives each test a freshly built program table and its own bound vertex array object, which holds
// the attribute state that Draw sets.
class ShaderProgramOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The context has to be there before the table and the vertex array, since both create GL
        // objects.
        zdtest::SharedGLContext();
        m_table = std::make_unique<Table>(false);
        m_vertexArray = QvVertexArrayObject::Create();
        glBindVertexArray(m_vertexArray->Name());
    }
    void TearDown() override
    {
        // Bindings are released before their owners. A program still in use is only flagged when
        // it is deleted and lingers until another replaces it.
        ProbeTarget::End();
        glBindVertexArray(0);
        m_vertexArray.reset();
        m_table.reset();
    }
    std::unique_ptr<Table> m_table;
    std::shared_ptr<QvVertexArrayObject> m_vertexArray;
};

} // namespace

TEST_F(ShaderProgramOutput, TextureProgramsMatchTheirFormulaOnEveryProbeTexel)
{
    // The two loops rely on the enumerators of each range being consecutive. Every index inside a
    // range needs a case in TextureReference.
    std::vector<int> programs;
    for (int p = Table::TextureRGBStraight; p <= Table::TextureAAAA; ++p)
        programs.push_back(p);
    for (int p = Table::ConvertLinearTosRGB; p <= Table::ConvertsRGBToLinearStraightA; ++p)
        programs.push_back(p);
    ProbeTarget target(1, 1);
    for (const Vec4& texel : kTexels) {
        // The input is bound after it is created, because creating a texture leaves GL_TEXTURE_2D
        // unbound. It then stays bound while all programs run on this texel.
        auto input = TexelTexture(texel);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, input->Name());
        for (const int program : programs) {
            target.Begin(*m_table, program);
            DrawQuadSampling(0.5f, 0.5f);
            bool discarded = false;
            const Vec4 expected = TextureReference(program, texel, discarded);
            const Vec4 actual = target.Pixel(0, 0);
            if (discarded)
                EXPECT_TRUE(Near(actual, {kSentinel, kSentinel, kSentinel, kSentinel}, 0.0f))
                    << Table::Name(program) << " on " << Text(texel) << " gave " << Text(actual);
            else
                EXPECT_TRUE(Near(actual, expected, kTolerance)) << Table::Name(program) << " on " << Text(texel) << ": "
                                                                << Text(actual) << " expected " << Text(expected);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

// Expected values are written out per row instead of coming from TextureReference, so a slip in
// that function cannot hide a wrong program here.
TEST_F(ShaderProgramOutput, EdgeCasesOfTheConversions)
{
    ProbeTarget target(1, 1);
    const struct {
        const char* name;
        int program;
        Vec4 texel;
        Vec4 expected;
    } rows[] = {
        {"straight on alpha 0 is opaque black", Table::TextureRGBStraight, {0.3f, 0.6f, 0.9f, 0.0f}, {0, 0, 0, 1}},
        {"decode on alpha 0 keeps the colour",
         Table::ConvertsRGBToLinearStraightA,
         {0.5f, 0.5f, 0.5f, 0.0f},
         {Decode(0.5f), Decode(0.5f), Decode(0.5f), 0.0f}},
        {"encode at the threshold is linear",
         Table::ConvertLinearTosRGBPreMult,
         {0.0031308f, 0.0031308f, 0.0031308f, 1.0f},
         {0.0031308f * 12.92f, 0.0031308f * 12.92f, 0.0031308f * 12.92f, 1.0f}},
        {"decode at the threshold is linear",
         Table::ConvertsRGBToLinearPreMult,
         {0.04045f, 0.04045f, 0.04045f, 1.0f},
         {0.04045f / 12.92f, 0.04045f / 12.92f, 0.04045f / 12.92f, 1.0f}},
        {"discard keeps alpha 0.001",
         Table::TextureRGBADiscard,
         {0.1f, 0.2f, 0.3f, 0.001f},
         {0.1f, 0.2f, 0.3f, 0.001f}},
        {"discard drops alpha 0",
         Table::TextureRGBADiscard,
         {0.1f, 0.2f, 0.3f, 0.0f},
         {kSentinel, kSentinel, kSentinel, kSentinel}},
    };
    for (const auto& row : rows) {
        auto input = TexelTexture(row.texel);
        glBindTexture(GL_TEXTURE_2D, input->Name());
        target.Begin(*m_table, row.program);
        DrawQuadSampling(0.5f, 0.5f);
        const Vec4 actual = target.Pixel(0, 0);
        // Near the encode threshold the straight line and the power curve are about 3.6e-6 apart.
        // A tolerance of 2e-6 therefore tells which branch ran, which kTolerance, ten times wider,
        // could not.
        EXPECT_TRUE(Near(actual, row.expected, 2e-6f)) << row.name << ": " << Text(actual);
    }
    // Just above the encode threshold the power curve applies: the pixel lies nearer to the
    // curve's value than to the straight line's (3.6e-6 apart).
    auto input = TexelTexture({0.0031309f, 0.0031309f, 0.0031309f, 1.0f});
    glBindTexture(GL_TEXTURE_2D, input->Name());
    target.Begin(*m_table, Table::ConvertLinearTosRGBPreMult);
    DrawQuadSampling(0.5f, 0.5f);
    // One component is enough: the three colours are equal, and alpha 1 makes the final
    // multiplication change nothing.
    const float above = target.Pixel(0, 0)[0];
    EXPECT_LT(std::fabs(above - Encode(0.0031309f)), std::fabs(above - 0.0031309f * 12.92f)) << above;
    glBindTexture(GL_TEXTURE_2D, 0);
}

TEST_F(ShaderProgramOutput, ColourAndTintPrograms)
{
    ProbeTarget target(1, 1);
    // The tint rows scale the colour by the texel's lightness, (max + min) / 2: white gives 1 and
    // keeps the colour, black gives 0. In the third row red is 0.2 * 0.5 * 0.5 * 0.5 = 0.025,
    // while alpha is 0.5 * 0.5 = 0.25, without the lightness.
    const struct {
        const char* name;
        int program;
        Vec4 texel;
        Vec4 color;
        Vec4 expected;
    } rows[] = {
        {"tint of white by red", Table::TextureColorRGBA, {1, 1, 1, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}},
        {"tint of black by red", Table::TextureColorRGBA, {0, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 0, 1}},
        // lightness of (0.8, 0.2, 0.4) is 0.5; alpha 0.5 and colour alpha 0.5 both scale it
        {"tint by lightness and both alphas",
         Table::TextureColorRGBA,
         {0.8f, 0.2f, 0.4f, 0.5f},
         {0.2f, 0.4f, 1, 0.5f},
         {0.2f * 0.5f * 0.5f * 0.5f, 0.4f * 0.5f * 0.5f * 0.5f, 1.0f * 0.5f * 0.5f * 0.5f, 0.25f}},
        {"texture times colour",
         Table::TextureMultColorRGBA,
         {0.5f, 0.25f, 1, 0.5f},
         {0.5f, 1, 0.25f, 0.5f},
         {0.25f, 0.25f, 0.25f, 0.25f}},
        {"vertex colour", Table::ColorRGBA, {0, 0, 0, 0}, {0.1f, 0.2f, 0.3f, 0.4f}, {0.1f, 0.2f, 0.3f, 0.4f}},
        {"default is white", Table::Default, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}},
    };
    for (const auto& row : rows) {
        auto input = TexelTexture(row.texel);
        glBindTexture(GL_TEXTURE_2D, input->Name());
        target.Begin(*m_table, row.program);
        // The colour is a constant attribute at location 3.
        glVertexAttrib4f(3, row.color[0], row.color[1], row.color[2], row.color[3]);
        // Draw enables only arrays 0 and 8 here, so all four vertices read location 3 from the
        // constant set above. That constant is context state and stays until it is set again.
        DrawQuadSampling(0.5f, 0.5f);
        const Vec4 actual = target.Pixel(0, 0);
        EXPECT_TRUE(Near(actual, row.expected, kTolerance)) << row.name << ": " << Text(actual);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

TEST_F(ShaderProgramOutput, FragCoordAddressesTheTextureByWindowPixel)
{
    // Red rises and green falls by 1/16 per texel, so no two texels match. Sixteenths are exact in
    // binary, which permits the comparison with tolerance 0 below.
    std::vector<float> texels;
    for (int i = 0; i < 16; ++i)
        texels.insert(texels.end(), {i / 16.0f, 1.0f - i / 16.0f, 0.5f, 1.0f});
    QvTexture input(GL_TEXTURE_2D, GL_RGBA32F, 4, 4, GL_RGBA, GL_FLOAT, 64, texels.data(), GL_NEAREST);
    ProbeTarget target(4, 4); // made first: creating a texture leaves GL_TEXTURE_2D unbound
    glBindTexture(GL_TEXTURE_2D, input.Name());
    target.Begin(*m_table, Table::FragCoord);
    // 0.25 is 1 / 4, the reciprocal of the texture size. Fragment centres lie at half pixels, so x
    // = 2 gives 2.5 * 0.25 = 0.625, the centre of texel 2.
    glUniform2f(m_table->Locations(Table::FragCoord).baseTextureDim, 0.25f, 0.25f);
    Draw(GL_TRIANGLE_STRIP, {-1, -1, 1, -1, -1, 1, 1, 1}, {{0, 2}});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Upload and read-back both start at the bottom row, so no flip is needed. Pixel (2,
            // 1) is texel 6, at float index 24, with red 6/16 = 0.375.
            const float* t = &texels[static_cast<std::size_t>((y * 4 + x) * 4)];
            EXPECT_TRUE(Near(target.Pixel(x, y), {t[0], t[1], t[2], t[3]}, 0.0f))
                << x << "," << y << ": " << Text(target.Pixel(x, y));
        }
    glBindTexture(GL_TEXTURE_2D, 0);
}

TEST_F(ShaderProgramOutput, DepthMapCopyWritesTheRedChannelAsDepth)
{
    ProbeTarget target(1, 1, true);
    auto input = TexelTexture({0.3f, 0.9f, 0.9f, 1.0f});
    glBindTexture(GL_TEXTURE_2D, input->Name());
    target.Begin(*m_table, Table::DepthMapCopy);
    // GL writes depth only while the depth test is enabled, so it is switched on with a function
    // that always passes. The quad itself lies at z = 0, window depth 0.5, so 0.3 can only come
    // from the texel's red.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    DrawQuadSampling(0.5f, 0.5f);
    // Both settings go back to the GL defaults because the context is shared with other tests.
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    EXPECT_NEAR(target.Depth(0, 0), 0.3f, 1e-6f);
    glBindTexture(GL_TEXTURE_2D, 0);
}

TEST_F(ShaderProgramOutput, CubeTextureSamplesTheFaceOfTheDirection)
{
    GLuint cube = 0;
    glGenTextures(1, &cube);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
    // The six face targets are consecutive, in the order +X, -X, +Y, -Y, +Z, -Z, so adding the
    // index picks the face. Red is index / 6, which identifies the face that was sampled.
    for (int face = 0; face < 6; ++face) {
        const Vec4 colour{face / 6.0f, 0.5f, 1.0f - face / 6.0f, 1.0f};
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face), 0, GL_RGBA32F, 1, 1, 0, GL_RGBA,
                     GL_FLOAT, colour.data());
    }
    // The default minifying filter expects mipmaps. With only level 0 present the cube map would
    // be incomplete and would sample as black.
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The cube map has its own binding point, so creating the target's 2D texture does not disturb
    // it.
    ProbeTarget target(1, 1);
    // Direction (s, t, 0.5): the largest component picks the face (+X 0, +Y 2, +Z 4).
    const struct {
        float s, t;
        int face;
    } rows[] = {{0.2f, 0.1f, 4}, {0.9f, 0.1f, 0}, {0.1f, 0.8f, 2}};
    for (const auto& row : rows) {
        target.Begin(*m_table, Table::CubeTextureRGBA);
        DrawQuadSampling(row.s, row.t);
        EXPECT_TRUE(Near(target.Pixel(0, 0), {row.face / 6.0f, 0.5f, 1.0f - row.face / 6.0f, 1.0f}, 0.0f)) << row.face;
    }
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    glDeleteTextures(1, &cube);
}

TEST_F(ShaderProgramOutput, CheckerboardIsFlatWhenOffAndAlternatesSquaresWhenOn)
{
    const int size = 16;
    ProbeTarget target(size, size);
    const Vec4 background{0.2f, 0.3f, 0.4f, 1.0f};
    for (const int enabled : {0, 1}) {
        target.Begin(*m_table, Table::Checkerboard);
        // Replaces the identity that Begin loaded, so the quad below can be given in pixels. It
        // has to come after Begin, which would overwrite it.
        const auto projection = CanvasProjection(size, size, 1.0f);
        glUniformMatrix4fv(m_table->Locations(Table::Checkerboard).clipEyeMatrix, 1, GL_FALSE, projection.Data());
        const GLuint name = m_table->ProgramName(Table::Checkerboard);
        glUniform1i(glGetUniformLocation(name, "checkerboardEnabled"), enabled);
        glUniform4f(glGetUniformLocation(name, "backgroundColor"), background[0], background[1], background[2],
                    background[3]);
        glUniform2f(glGetUniformLocation(name, "checkerboardSize"), 4.0f, 4.0f);
        Draw(GL_TRIANGLE_STRIP, {0, 0, size, 0, 0, size, size, size}, {{0, 2}});
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                Vec4 expected = background;
                // One square of 4 pixels advances this by 0.5, so the pattern repeats every 8
                // pixels. x = 1 gives 0.1875, in the first half; x = 5 gives 0.6875, in the
                // second.
                const float lx = (x + 0.5f) / 4.0f * 0.5f;
                const float ly = (y + 0.5f) / 4.0f * 0.5f;
                // True when exactly one axis is in its first half, which alternates the squares in
                // both directions: (5, 1) keeps the background and (1, 1) is lightened.
                const bool coloured = (lx - std::floor(lx) < 0.5f) != (ly - std::floor(ly) < 0.5f);
                // Lightening mixes in 15% white: red 0.2 becomes 0.2 * 0.85 + 0.15 = 0.32, and
                // alpha 1 stays 1.
                if (enabled && !coloured)
                    for (std::size_t i = 0; i < 4; ++i)
                        expected[i] = background[i] * 0.85f + 1.0f * 0.15f;
                EXPECT_TRUE(Near(target.Pixel(x, y), expected, kTolerance)) << enabled << " at " << x << "," << y;
            }
    }
}

TEST_F(ShaderProgramOutput, DashesAreCentredAtFourAndTwelve)
{
    const int width = 16;
    ProbeTarget target(width, 4);
    target.Begin(*m_table, Table::LineWidthColorUniformDashed);
    const GLuint name = m_table->ProgramName(Table::LineWidthColorUniformDashed);
    glUniform2f(glGetUniformLocation(name, "viewportSize"), width, 4.0f);
    glUniform1f(glGetUniformLocation(name, "lineWidth"), 4.0f);
    glUniform1f(glGetUniformLocation(name, "dashLength"), 4.0f);
    glUniform4f(glGetUniformLocation(name, "ex_Color"), 0.0f, 1.0f, 0.0f, 1.0f);
    // Distance along the line from 0 at the left edge to 16 at the right: d = x + 0.5 at pixel x.
    Draw(GL_LINES, {-1, 0, 0, 1, 0, 1, 0, 0, 1, 16}, {{0, 4}, {8, 1}});
    for (int x = 0; x < width; ++x) {
        const float d = x + 0.5f;
        const float L = 4.0f;
        // Position within one period of dash and gap, from 0 to 1; the period is 2 * L = 8.
        const float f = d / (L * 2.0f) - std::floor(d / (L * 2.0f));
        // Distance inward from the nearer dash end, clamped to 1, so ends fade over one pixel. d =
        // 4.5 gives 2 - 0.5 = 1.5, hence 1; d = 2.5 gives 0.5; d = 0.5 gives -1.5, hence 0, a gap.
        // The dash spans d = 2 to 6.
        const float location = std::clamp(L * 0.5f - std::fabs(f - 0.5f) * (L * 2.0f), 0.0f, 1.0f);
        const Vec4 actual = target.Pixel(x, 2);
        // The clamp returns exactly 0 outside a dash, so the equality is reliable. There the pixel
        // must be untouched, not merely dark.
        if (location == 0.0f)
            EXPECT_EQ(actual[3], kSentinel) << "gap at d=" << d;
        else
            EXPECT_NEAR(actual[1], location, 1e-4f) << "dash at d=" << d;
    }
    // Inside the dashes around 4 and 12, gaps around 0, 8 and 16.
    for (const int x : {3, 4, 11, 12})
        EXPECT_NEAR(target.Pixel(x, 2)[1], 1.0f, 1e-4f) << x;
    for (const int x : {0, 7, 8, 15})
        EXPECT_EQ(target.Pixel(x, 2)[3], kSentinel) << x;
}

TEST_F(ShaderProgramOutput, WideLinesAreLineWidthPixelsAtAnyDepth)
{
    const int size = 64;
    ProbeTarget target(size, size);
    for (const int program : {Table::LineWidthColorUniform, Table::LineWidthColorRGBA}) {
        // Positions are multiplied by w, so both depths project to the same line. A width offset
        // not scaled by w would shrink 2.5 times at w = 2.5 and miss the count.
        for (const float w : {1.0f, 2.5f}) {
            for (const float lineWidth : {6.0f, 10.0f}) {
                target.Begin(*m_table, program);
                const GLuint name = m_table->ProgramName(program);
                glUniform2f(glGetUniformLocation(name, "viewportSize"), size, size);
                glUniform1f(glGetUniformLocation(name, "lineWidth"), lineWidth);
                if (program == Table::LineWidthColorUniform)
                    glUniform4f(glGetUniformLocation(name, "ex_Color"), 1, 0, 0, 1);
                else
                    glVertexAttrib4f(3, 1, 0, 0, 1);
                // A horizontal line through the middle, given in clip space at depth w.
                Draw(GL_LINES, {-0.75f * w, 0, 0, w, 0.75f * w, 0, 0, w}, {{0, 4}});
                // The line lies on the boundary at y = 32. Width 6 spans 29 to 35, which contains
                // the centres 29.5 to 34.5: six rows. Even widths keep the edges off pixel
                // centres, so the count is exact.
                int covered = 0;
                for (int y = 0; y < size; ++y)
                    covered += target.Pixel(size / 2, y)[0] == 1.0f ? 1 : 0;
                EXPECT_EQ(covered, static_cast<int>(lineWidth))
                    << Table::Name(program) << " w=" << w << " lineWidth=" << lineWidth;
            }
        }
    }
}

TEST_F(ShaderProgramOutput, TriangleOutlineDrawsEdgesOnly)
{
    const int size = 64;
    ProbeTarget target(size, size);
    target.Begin(*m_table, Table::LineWidthTriangle);
    const GLuint name = m_table->ProgramName(Table::LineWidthTriangle);
    glUniform2f(glGetUniformLocation(name, "viewportSize"), size, size);
    glUniform1f(glGetUniformLocation(name, "lineWidth"), 4.0f);
    Draw(GL_TRIANGLES, {-0.75f, -0.75f, 0.75f, -0.75f, 0.0f, 0.75f}, {{0, 2}});
    // y = -0.75 maps to (1 - 0.75) * 32 = 8. The centre of row 7 is half a pixel outside the
    // triangle, so only an outline with width can cover it.
    EXPECT_TRUE(Near(target.Pixel(32, 7), {1, 1, 1, 1}, 0.0f)) << "bottom edge at row 8";
    // This pixel lies inside the triangle, over 10 pixels from each side, so a filled triangle
    // would overwrite the sentinel.
    EXPECT_EQ(target.Pixel(32, 28)[3], kSentinel) << "inside stays empty";
}
