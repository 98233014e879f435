/*
 * Checks the OpenGL wrappers against the driver: a test creates an object, reads its state back
 * through raw gl calls and compares that with what the wrapper reports. Several tests make the
 * object in an inner scope, so that once it closes they can ask whether the name is gone and
 * whether the destroy callback ran. Helpers that only compute, such as sample counts and extension
 * tokens, are driven from tables without a context. Tests that touch the driver call
 * SharedGLContext first, and those that bind a texture, buffer or frame buffer for a query unbind
 * it again.
 */
#include <GL/glew.h>

#include "support/GLTestContext.h"

#include "qvtl/gl/GLDrawing.h"
#include "qvtl/gl/GLInfo.h"
#include "qvtl/gl/QvFrameBuffer.h"
#include "qvtl/gl/QvGLSLexception.h"
#include "qvtl/gl/QvRenderBuffer.h"
#include "qvtl/gl/QvShader.h"
#include "qvtl/gl/QvShaderProgram.h"
#include "qvtl/gl/QvShaderSources.h"
#include "qvtl/gl/QvTexture.h"
#include "qvtl/gl/QvVertexArrayObject.h"
#include "qvtl/gl/QvVertexBufferObject.h"

#include <cstdint>
#include <iostream>
#include <sstream>
#include <vector>

using namespace qvtl::gl;

namespace {

// Fails already at the compile step, whereas kUnmatchedFragment gets as far as linking; the tests
// need both to tell the two error types apart.
const char* const kBrokenSource = "#version 410\nvoid main() { this is not glsl; }\n";

// A fragment shader without main: compiles, fails to link.
const char* const kUnmatchedFragment = R"(#version 410
out vec4 FragColor;
void Helper() { FragColor = vec4(1.0); }
)";

const char* const kWhiteFragment = "#version 410\nout vec4 FragColor;\nvoid main() { FragColor = vec4(1.0); }\n";

// Hands each triangle through unchanged. The declared max_vertices matches the three vertices the
// loop emits and has to change along with it.
const char* const kPassGeometry = R"(#version 410
layout(triangles) in;
layout(triangle_strip, max_vertices = 3) out;
void main()
{
    for (int i = 0; i < 3; ++i) {
        gl_Position = gl_in[i].gl_Position;
        EmitVertex();
    }
    EndPrimitive();
}
)";

GLint AttachedShaders(GLuint program)
{
    GLint count = 0;
    glGetProgramiv(program, GL_ATTACHED_SHADERS, &count);
    return count;
}

// Captures what is written to standard output while it lives.
class CaptureStdout {
public:
    CaptureStdout()
        : m_previous(std::cout.rdbuf(m_buffer.rdbuf()))
    {
    }
    // The old buffer goes back before m_buffer is destroyed; otherwise std::cout would keep a
    // pointer to a buffer that no longer exists.
    ~CaptureStdout() { std::cout.rdbuf(m_previous); }
    std::string Text() const { return m_buffer.str(); }

private:
    // Must stay declared before m_previous: members are built in declaration order, and the
    // initialiser of m_previous already uses this stream's buffer.
    std::ostringstream m_buffer;
    std::streambuf* m_previous;
};

} // namespace

TEST(GLWrappers, ShaderCompileFailureThrowsTheCompileTextAndType)
{
    zdtest::SharedGLContext();
    for (const bool log : {false, true}) {
        // Lives outside the try block so that the captured text can still be read after the
        // exception has been handled.
        CaptureStdout capture;
        QvShader shader(GL_FRAGMENT_SHADER);
        shader.SetSource(kBrokenSource);
        try {
            shader.Compile(log);
            ADD_FAILURE() << "no exception";
        } catch (const QvGLSLexception& e) {
            EXPECT_STREQ(e.what(), "GLSLErrorType_ShaderCompile - The Shader failed to compile.");
            EXPECT_EQ(e.ErrorType(), GLSLErrorType_ShaderCompile);
        }
        EXPECT_EQ(shader.Compiled(), 0);
        EXPECT_EQ(shader.Type(), static_cast<unsigned int>(GL_FRAGMENT_SHADER));
        // The log is fetched, kept and printed only when asked for.
        EXPECT_EQ(shader.InfoLog().empty(), !log);
        EXPECT_EQ(capture.Text().empty(), !log);
    }
}

TEST(GLWrappers, LinkFailureThrowsTheLinkTextAndType)
{
    zdtest::SharedGLContext();
    QvShaderProgram program;
    // Both shaders compile, so CreateShaderProgram returns a name without throwing and the failure
    // is left for Link. SetName hands the name to program, which deletes it when it goes out of
    // scope.
    program.SetName(CreateShaderProgram(PositionVertexSource(), kUnmatchedFragment, std::string(), false));
    try {
        program.Link(false);
        ADD_FAILURE() << "no exception";
    } catch (const QvGLSLexception& e) {
        EXPECT_STREQ(e.what(), "GLSLErrorType_ShaderLink - The shader program failed to link.");
        EXPECT_EQ(e.ErrorType(), GLSLErrorType_ShaderLink);
    }
    EXPECT_EQ(program.Linked(), 0);
}

TEST(GLWrappers, ProgramsAttachTwoOrThreeShadersAndDetachThemWhenReleased)
{
    zdtest::SharedGLContext();
    const struct {
        const char* geometry;
        GLint attached;
    } rows[] = {{"", 2}, {kPassGeometry, 3}};
    for (const auto& row : rows) {
        GLuint name = 0;
        {
            QvShaderProgram program;
            name = CreateShaderProgram(PositionVertexSource(), kWhiteFragment, row.geometry, false);
            program.SetName(name);
            EXPECT_EQ(AttachedShaders(name), row.attached);
            program.Link(false);
            EXPECT_EQ(program.Linked(), 1);
        }
        // A program still in use would only be flagged for deletion and glIsProgram would go on
        // returning true, so this also shows that the program was not left current.
        EXPECT_FALSE(glIsProgram(name));
    }
}

TEST(GLWrappers, ACompileFailureLeavesNoProgramBehind)
{
    zdtest::SharedGLContext();
    // Kept alive during the failing call, so that this name cannot be handed out again inside it.
    const GLuint before = glCreateProgram();
    EXPECT_THROW(CreateShaderProgram(PositionVertexSource(), kBrokenSource, std::string(), false), QvGLSLexception);
    // The failed program's name was given back: the next name is the same one again.
    EXPECT_FALSE(glIsProgram(before + 1));
    glDeleteProgram(before);
}

TEST(GLWrappers, RowLengthChoosesTheUnpackAlignmentAndRestoresFour)
{
    zdtest::SharedGLContext();
    // One byte per texel, one texel per row: the rows lie `alignment` bytes apart in memory, so
    // the texture reads back right only when the expected alignment was used.
    const struct {
        int rowBytes;
        int alignment;
    } rows[] = {{6, 2}, {12, 4}, {24, 8}, {3, 1}, {0, 4}, {-5, 4}, {16, 8}, {10, 2}};
    // The expected alignment is the largest of 1, 2, 4 and 8 that divides the row length: 6 gives
    // 2, 24 gives 8 and 3 gives 1. Zero and negative lengths give 4, the GL default.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rowBytes);
        EXPECT_EQ(UnpackAlignmentForRowBytes(row.rowBytes), row.alignment);
        const int height = 4;
        // The filler 0xEE marks the padding between rows. With alignment 2 the rows start at bytes
        // 0, 2, 4 and 6 and hold 10 to 13; read with alignment 1 they would come back as 10, 0xEE,
        // 11, 0xEE.
        std::vector<std::uint8_t> memory(static_cast<std::size_t>(row.alignment * height), 0xEE);
        for (int y = 0; y < height; ++y)
            memory[static_cast<std::size_t>(y * row.alignment)] = static_cast<std::uint8_t>(10 + y);
        QvTexture texture(GL_TEXTURE_2D, GL_R8, 1, height, GL_RED, GL_UNSIGNED_BYTE, row.rowBytes, memory.data(),
                          GL_NEAREST);
        GLint unpack = 0;
        // Unpack alignment is context state, not texture state. If the constructor left its own
        // value behind, later uploads that count on 4 would read their rows at the wrong offsets.
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
        EXPECT_EQ(unpack, 4);
        std::uint8_t back[4] = {};
        // With a pack alignment of 4 the one-byte rows would be written at offsets 0, 4, 8 and 12,
        // past the end of back. Alignment 1 puts them into its four bytes.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glBindTexture(GL_TEXTURE_2D, texture.Name());
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, back);
        glBindTexture(GL_TEXTURE_2D, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        for (int y = 0; y < height; ++y)
            EXPECT_EQ(back[y], 10 + y) << "row " << y;
    }
}

TEST(GLWrappers, TexturesKeepTheirParametersAndCallBackOnDestruction)
{
    zdtest::SharedGLContext();
    // Both names outlive the inner scope because they are compared after the texture has been
    // destroyed.
    GLuint seen = 0;
    GLuint name = 0;
    {
        auto texture = std::make_shared<QvTexture>(GL_TEXTURE_2D, GL_RGBA8, 8, 4, GL_RGBA, GL_UNSIGNED_BYTE);
        name = texture->Name();
        EXPECT_NE(name, 0u);
        EXPECT_EQ(texture->Filter(), GL_LINEAR);
        EXPECT_EQ(texture->Width(), 8);
        EXPECT_EQ(texture->Height(), 4);
        EXPECT_FALSE(texture->MipmapsMade());
        // The expectation follows the driver: with the extension the maximum must be above zero,
        // without it the maximum must not be, so the test holds on either kind of machine.
        const bool anisotropic = IsAnisotropicFilteringSupported();
        EXPECT_EQ(anisotropic, HasIndexedExtension("GL_EXT_texture_filter_anisotropic"));
        EXPECT_EQ(texture->MaxAnisotropy() > 0.0f, anisotropic);
        texture->SetDestroyCallback([&](unsigned int n, QvTexture& t) {
            seen = n;
            EXPECT_EQ(&t, texture.get());
        });
        texture->GenerateMipmaps();
        EXPECT_TRUE(texture->MipmapsMade());
        EXPECT_TRUE(texture->MipmapsCurrent());
        // Read after GenerateMipmaps, so it also shows that making the mipmaps leaves the clamped
        // wrap mode in place.
        GLint wrap = 0;
        glBindTexture(GL_TEXTURE_2D, name);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    }
    EXPECT_EQ(seen, name);
    EXPECT_FALSE(glIsTexture(name));
}

TEST(GLWrappers, FrameBufferSlotsFollowTheAttachmentRules)
{
    zdtest::SharedGLContext();
    // A colour attachment uses its index as its slot, so attachment 5 is slot 5. Depth and stencil
    // come after the sixteen slots 0 to 15.
    EXPECT_EQ(QvFrameBuffer::SlotOf(GL_DEPTH_ATTACHMENT), 16);
    EXPECT_EQ(QvFrameBuffer::SlotOf(GL_STENCIL_ATTACHMENT), 17);
    EXPECT_EQ(QvFrameBuffer::SlotOf(GL_COLOR_ATTACHMENT0 + 5), 5);

    enum Step { AttachTexture, AttachColorBuffer, AttachDepthBuffer, DetachColor, DetachDepth };
    const struct {
        const char* name;
        std::vector<Step> steps;
        bool textureIn0;
        bool bufferIn0;
        bool bufferIn16;
    } rows[] = {
        {"texture", {AttachTexture}, true, false, false},
        {"render buffer replaces the texture", {AttachTexture, AttachColorBuffer}, false, true, false},
        {"texture replaces the render buffer", {AttachColorBuffer, AttachTexture}, true, false, false},
        {"depth stays beside colour", {AttachTexture, AttachDepthBuffer}, true, false, true},
        {"detaching depth empties slot 16", {AttachTexture, AttachDepthBuffer, DetachDepth}, true, false, false},
        {"detaching colour empties slot 0", {AttachColorBuffer, DetachColor}, false, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto frameBuffer = QvFrameBuffer::Create();
        EXPECT_EQ(frameBuffer->BoundTarget(), static_cast<unsigned int>(GL_FRAMEBUFFER));
        // Has to stay bound until the query at the end of the row, which reads whatever is bound
        // to GL_FRAMEBUFFER.
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer->Name());
        for (const Step step : row.steps) {
            switch (step) {
            case AttachTexture:
                // The test drops its own pointer at once, so what Texture(0) returns later comes
                // from what the frame buffer kept.
                frameBuffer->AttachColorTexture(
                    std::make_shared<QvTexture>(GL_TEXTURE_2D, GL_RGBA8, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE));
                break;
            case AttachColorBuffer:
                frameBuffer->AttachRenderBuffer(
                    std::make_shared<QvRenderBuffer>(QvAntialiasingMode::None, GL_RGBA8, 4, 4), GL_COLOR_ATTACHMENT0);
                break;
            case AttachDepthBuffer:
                frameBuffer->AttachRenderBuffer(
                    std::make_shared<QvRenderBuffer>(QvAntialiasingMode::None, GL_DEPTH_COMPONENT24, 4, 4),
                    GL_DEPTH_ATTACHMENT);
                break;
            case DetachColor: frameBuffer->Detach(GL_COLOR_ATTACHMENT0); break;
            case DetachDepth: frameBuffer->Detach(GL_DEPTH_ATTACHMENT); break;
            }
        }
        EXPECT_EQ(static_cast<bool>(frameBuffer->Texture(0)), row.textureIn0);
        EXPECT_EQ(static_cast<bool>(frameBuffer->RenderBuffer(0)), row.bufferIn0);
        EXPECT_EQ(static_cast<bool>(frameBuffer->RenderBuffer(16)), row.bufferIn16);
        // The steps attach depth only as a render buffer, so slot 16 must not report a texture in
        // any row.
        EXPECT_FALSE(frameBuffer->Texture(16));
        GLint attached = -1;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &attached);
        // The driver must agree with the slots. When a render buffer replaces the texture, the
        // attachment type must be GL_RENDERBUFFER, and after a detach GL_NONE, so an object
        // forgotten by the wrapper but still attached in GL is noticed.
        const GLint expected = row.textureIn0 ? GL_TEXTURE : row.bufferIn0 ? GL_RENDERBUFFER : GL_NONE;
        EXPECT_EQ(attached, expected);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
}

TEST(GLWrappers, AttachingForDrawingMakesMipmapsStaleButNotForReading)
{
    zdtest::SharedGLContext();
    for (const GLenum target : {GL_FRAMEBUFFER, GL_DRAW_FRAMEBUFFER, GL_READ_FRAMEBUFFER}) {
        auto texture = std::make_shared<QvTexture>(GL_TEXTURE_2D, GL_RGBA8, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE);
        texture->GenerateMipmaps();
        auto frameBuffer = QvFrameBuffer::Create();
        // Set before attaching, because the target decides whether the attachment counts as
        // drawing. GL_FRAMEBUFFER covers drawing and reading together, so it makes the mipmaps
        // stale too.
        frameBuffer->SetBoundTarget(target);
        glBindFramebuffer(target, frameBuffer->Name());
        frameBuffer->AttachColorTexture(texture);
        glBindFramebuffer(target, 0);
        EXPECT_EQ(texture->MipmapsCurrent(), target == GL_READ_FRAMEBUFFER) << target;
        // Being made and being current are separate flags: drawing outdates the levels but does
        // not remove them.
        EXPECT_TRUE(texture->MipmapsMade());
    }
}

TEST(GLWrappers, RenderBufferSamplesPerModeClampedToTheDriver)
{
    const struct {
        int mode;
        bool coverage;
        int maxSamples;
        bool allocate;
        int color;
        int coverageSamples;
    } rows[] = {
        {0, false, 4, true, 0, 0},    {1, false, 4, true, 4, 0},    {2, false, 4, true, 4, 0},
        {2, false, 32, true, 8, 0},   {3, false, 32, true, 16, 0},  {4, false, 32, true, 32, 0},
        {5, false, 32, true, 4, 0},   {6, false, 32, true, 8, 0},   {7, false, 32, true, 4, 0},
        {8, false, 32, true, 8, 0},   {9, false, 32, true, 8, 0},   {9, false, 4, true, 4, 0},
        {5, true, 32, true, 4, 8},    {9, true, 32, true, 8, 24},   {7, true, 8, true, 4, 8},
        {10, false, 32, false, 0, 0}, {-1, false, 32, false, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode);
        // Mode 2 asks for 8 samples and gets 4 when the driver's limit is 4. Coverage samples
        // appear only when coverage is supported: mode 9 then gives 8 colour and 24 coverage
        // samples, and mode 7 has its coverage count held to 8 by a limit of 8. Modes 10 and -1
        // must report that nothing is to be allocated.
        const RenderBufferSamples s =
            RenderBufferSamplesForMode(static_cast<QvAntialiasingMode>(row.mode), row.coverage, row.maxSamples);
        EXPECT_EQ(s.allocate, row.allocate);
        EXPECT_EQ(s.colorSamples, row.color);
        EXPECT_EQ(s.coverageSamples, row.coverageSamples);
    }
    // These counts ignore the driver's limit. For modes 5, 7 and 9 they are 8, 16 and 24, above
    // the 4, 4 and 8 colour samples expected earlier without coverage. Modes 10 and 11 still yield
    // 4 here, although mode 10 is refused for allocation.
    const int counts[] = {0, 4, 8, 16, 32, 8, 8, 16, 16, 24, 4, 4};
    for (int mode = 0; mode < 12; ++mode)
        EXPECT_EQ(SamplesForMode(mode), counts[mode]) << mode;
}

TEST(GLWrappers, EveryModeAllocatesOnTheDriverAndTheDestructorFencesBeforeTheCallback)
{
    zdtest::SharedGLContext();
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    for (int mode = 0; mode <= 9; ++mode) {
        SCOPED_TRACE(mode);
        bool fenced = false;
        GLuint seen = 0;
        GLuint name = 0;
        {
            QvRenderBuffer buffer(static_cast<QvAntialiasingMode>(mode), GL_RGBA8, 16, 8);
            name = buffer.Name();
            EXPECT_EQ(buffer.Width(), 16);
            EXPECT_EQ(static_cast<int>(buffer.Mode()), mode);
            glBindRenderbuffer(GL_RENDERBUFFER, name);
            GLint samples = -1;
            glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples);
            glBindRenderbuffer(GL_RENDERBUFFER, 0);
            EXPECT_LE(samples, maxSamples);
            // A driver may give more samples than requested, so the test checks only the upper
            // limit and that mode 0 alone is not multisampled.
            EXPECT_EQ(samples == 0, mode == 0);
            buffer.SetDestroyCallback([&](unsigned int n, QvRenderBuffer& b) {
                seen = n;
                // The callback receives the buffer during its destruction, and the fence must
                // already exist at that point. The result is stored in a local because the buffer
                // is gone when it is checked.
                fenced = b.Fence() != nullptr;
            });
        }
        EXPECT_EQ(seen, name);
        EXPECT_TRUE(fenced);
        EXPECT_FALSE(glIsRenderbuffer(name));
    }
}

TEST(GLWrappers, BuffersAndVertexArraysRecordWhatTheyAllocated)
{
    zdtest::SharedGLContext();
    const float data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    GLuint name = 0;
    {
        QvVertexBufferObject buffer(GL_ARRAY_BUFFER, sizeof data, data, GL_DYNAMIC_DRAW);
        name = buffer.Name();
        EXPECT_EQ(buffer.Size(), sizeof data);
        EXPECT_EQ(buffer.Usage(), static_cast<unsigned int>(GL_DYNAMIC_DRAW));
        glBindBuffer(GL_ARRAY_BUFFER, name);
        GLint size = 0;
        // Asks the driver for the size in bytes, 32 for eight four-byte floats, so a wrapper that
        // merely remembered its argument without allocating would fail here.
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        EXPECT_EQ(size, static_cast<GLint>(sizeof data));
    }
    EXPECT_FALSE(glIsBuffer(name));
    auto array = QvVertexArrayObject::Create();
    // A name from glGenVertexArrays is not yet a vertex array until it is first bound, so Create
    // must do more than reserve a name for this to hold.
    EXPECT_TRUE(glIsVertexArray(array->Name()));
}

TEST(GLWrappers, ViewportMatrixTreatsNearOneAsOneAndSqueezesAboutTheCentre)
{
    zdtest::SharedGLContext();
    const auto plain = ViewportMatrix(200, 100, 64, 32, 1.0f);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Elements 2 and 3 are the width and height. ViewportMatrix sets the viewport to the 64 by 32
    // target as well as returning a matrix for the 200 by 100 canvas.
    EXPECT_EQ(viewport[2], 64);
    EXPECT_EQ(viewport[3], 32);
    // A pixel aspect off by 0.000001 must give exactly the same matrix as 1, while one off by
    // 0.0001 must already change it.
    EXPECT_EQ(ViewportMatrix(200, 100, 64, 32, 1.000001f), plain);
    EXPECT_NE(ViewportMatrix(200, 100, 64, 32, 1.0001f), plain);

    // Pixel aspect 2: the canvas centre stays at 0, its edges move half-way in.
    const auto squeezed = CanvasProjection(200, 100, 2.0f);
    // Applies only the x scale and x offset of the matrix. The expected points imply a scale of
    // 0.005 and an offset of -0.5: 100 maps to 0, 0 to -0.5 and 200 to 0.5. The y scale must stay
    // as it is for aspect 1.
    const auto ndcX = [&](float x) { return squeezed(0, 0) * x + squeezed(0, 3); };
    const float tolerance = 1e-6f; // a few float roundings of values near 1
    EXPECT_NEAR(ndcX(100.0f), 0.0f, tolerance);
    EXPECT_NEAR(ndcX(0.0f), -0.5f, tolerance);
    EXPECT_NEAR(ndcX(200.0f), 0.5f, tolerance);
    EXPECT_NEAR(squeezed(1, 1), plain(1, 1), tolerance);
}

TEST(GLWrappers, LegacyExtensionWalkMatchesWholeTokensOnly)
{
    const struct {
        const char* extensions;
        bool found;
    } rows[] = {
        {"GL_EXT_texture_filter_anisotropic", true},
        {"GL_ARB_a GL_EXT_texture_filter_anisotropic GL_ARB_b", true},
        {"GL_EXT_texture_filter_anisotropic_longer", false},
        {"GL_ARB_a GL_EXT_texture_filter_anisotropicX GL_ARB_b", false},
        {"GL_EXT_texture_filter", false},
        {"", false},
        {nullptr, false},
    };
    // The wanted name also occurs as the start of a longer token, where a plain substring search
    // would wrongly succeed. A null string counts as having no extensions, and the message
    // replaces it with a text before streaming.
    for (const auto& row : rows)
        EXPECT_EQ(ExtensionStringHasToken(row.extensions, "GL_EXT_texture_filter_anisotropic"), row.found)
            << (row.extensions ? row.extensions : "(null)");
}

TEST(GLWrappers, VersionQueryReadsMajorAndMinor)
{
    zdtest::SharedGLContext();
    // Starting at -1, which no driver reports, shows up a query that returns true without filling
    // in the values.
    int major = -1;
    int minor = -1;
    ASSERT_TRUE(GetGLVersion(major, minor));
    GLint driverMajor = 0;
    GLint driverMinor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &driverMajor);
    glGetIntegerv(GL_MINOR_VERSION, &driverMinor);
    EXPECT_EQ(major, driverMajor);
    EXPECT_EQ(minor, driverMinor);
}

TEST(GLWrappers, MipmapsAreMadeOnlyWhenStaleAndKeepTheWrapModes)
{
    zdtest::SharedGLContext();
    QvTexture texture(GL_TEXTURE_2D, GL_RGBA8, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE);
    // Reads the parameter from the driver by binding the texture for the one call, so the checks
    // do not depend on what GenerateMipmaps leaves bound.
    const auto parameter = [&](GLenum name) {
        GLint value = 0;
        glBindTexture(GL_TEXTURE_2D, texture.Name());
        glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
        glBindTexture(GL_TEXTURE_2D, 0);
        return value;
    };
    const auto set = [&](GLenum name, GLint value) {
        glBindTexture(GL_TEXTURE_2D, texture.Name());
        glTexParameteri(GL_TEXTURE_2D, name, value);
        glBindTexture(GL_TEXTURE_2D, 0);
    };
    set(GL_TEXTURE_WRAP_S, GL_REPEAT);
    // GL_REPEAT differs from the GL_CLAMP_TO_EDGE a new texture has, so finding it afterwards
    // shows that the caller's wrap mode was kept and not reset to the constructor's.
    texture.GenerateMipmaps();
    EXPECT_EQ(parameter(GL_TEXTURE_MAX_LEVEL), 1000);
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_S), GL_REPEAT) << "wrap restored";
    set(GL_TEXTURE_MAX_LEVEL, 3);
    // The maximum level serves as a probe. Making mipmaps sets it to 1000, so the 3 written just
    // before survives only if this call returns without doing the work.
    texture.GenerateMipmaps();
    EXPECT_EQ(parameter(GL_TEXTURE_MAX_LEVEL), 3) << "made and current: nothing done";
    // Marking the levels stale is enough to make the next call do the work again, which moves the
    // probe from 3 back to 1000 and sets the current flag.
    texture.SetMipmapsCurrent(false);
    texture.GenerateMipmaps();
    EXPECT_EQ(parameter(GL_TEXTURE_MAX_LEVEL), 1000);
    EXPECT_TRUE(texture.MipmapsCurrent());
}
