// A view's GL resources on Mesa: the vertex cache reuses and grows one buffer, and the canvas
// target's buffers have the sizes and sample counts GL reports.

#include <GL/glew.h>

#include "support/GLTestContext.h"
#include "support/QtTestEnvironment.h"

#include "common/graphics/KespRenderContext.h"
#include "qvtl/gl/QvAntialiasingMode.h"
#include "qvtl/gl/QvRenderBuffer.h"
#include "qvtl/gl/QvTexture.h"
#include "qvtl/gl/QvVertexBufferObject.h"
#include "render/CanvasTarget.h"
#include "viewer/view/VBOCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using kesp::ui::viewer::CanvasTarget;
using kesp::ui::viewer::VBOCache;

namespace {

// Checks buffer, texture and renderbuffer wrappers by asking GL itself for sizes, contents and
// live names, rather than relying on what the wrappers report. The two helpers bind a buffer by
// name, query it and put the GL_ARRAY_BUFFER binding back to 0. The tests that touch GL first
// obtain the shared context, since the helpers and the wrapped objects need it; the sample count
// table needs none.
GLint BufferSize(const qvtl::gl::QvVertexBufferObject& buffer)
{
    // Starts at a value no buffer can have, so a failed query cannot pass for a real size.
    GLint size = -1;
    glBindBuffer(GL_ARRAY_BUFFER, buffer.Name());
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return size;
}

// Reads back the first count bytes. The count must not exceed the buffer's size: GL then reports
// an error and copies nothing, leaving the vector's zeros, which match none of the fill values 1,
// 2 and 3 used below.
std::vector<unsigned char> BufferBytes(const qvtl::gl::QvVertexBufferObject& buffer, int count)
{
    std::vector<unsigned char> bytes(count);
    glBindBuffer(GL_ARRAY_BUFFER, buffer.Name());
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, count, bytes.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return bytes;
}

} // namespace

TEST(ViewResources, VertexCacheReusesItsBufferForUploadsThatFit)
{
    zdtest::SharedGLContext();
    std::vector<unsigned char> a(1000, 1), b(400, 2), c(1000, 3);
    VBOCache cache;
    EXPECT_FALSE(cache.Buffer());
    const auto first = cache.Upload(1000, a.data()).Buffer();
    ASSERT_TRUE(first);
    EXPECT_EQ(BufferSize(*first), 1000);
    EXPECT_EQ(cache.Upload(400, b.data()).Buffer(), first);
    EXPECT_EQ(BufferBytes(*first, 400), b);
    EXPECT_EQ(BufferBytes(*first, 1000)[500], 1) << "the bytes beyond the upload stay";
    // After the 400-byte upload a full 1000 bytes must still fit: what counts is the buffer's
    // capacity, not the length of the last upload.
    EXPECT_EQ(cache.Upload(1000, c.data()).Buffer(), first);
    EXPECT_EQ(BufferBytes(*first, 1000), c);

    // A fresh cache takes the sizes in the other order: 1000 bytes do not fit in 400, so a
    // different buffer is expected.
    VBOCache growing;
    const auto small = growing.Upload(400, b.data()).Buffer();
    const auto large = growing.Upload(1000, c.data()).Buffer();
    EXPECT_NE(small, large);
    EXPECT_EQ(BufferSize(*large), 1000);
    EXPECT_EQ(large->Size(), 1000u);
    EXPECT_EQ(BufferBytes(*large, 1000), c);
}

TEST(ViewResources, SamplesForModeTable)
{
    const int expected[] = {0, 4, 8, 16, 32, 8, 8, 16, 16, 24};
    for (int mode = 0; mode < 10; ++mode)
        EXPECT_EQ(qvtl::gl::SamplesForMode(mode), expected[mode]) << mode;
    // Values on either side of the table's 0 to 9 give 4 samples, not the 0 of mode 0.
    for (int mode : {-1, 10, 99})
        EXPECT_EQ(qvtl::gl::SamplesForMode(mode), 4) << mode;
}

TEST(ViewResources, CanvasTargetResizeMakesBuffersOfTheViewSize)
{
    auto context = zdtest::SharedGLContext();
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    CanvasTarget target(context);
    // One target goes through all the sizes, so it also shrinks; at 0 x 0 both objects must still
    // exist.
    for (const auto& size : {std::pair<int, int>{640, 360}, {17, 5}, {0, 0}}) {
        target.Resize(size.first, size.second);
        const auto colour = target.Colour();
        const auto texture = target.Texture();
        ASSERT_TRUE(colour);
        ASSERT_TRUE(texture);
        GLint width = -1, height = -1, samples = -1, format = 0;
        glBindRenderbuffer(GL_RENDERBUFFER, colour->Name());
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &format);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        EXPECT_EQ(width, size.first);
        EXPECT_EQ(height, size.second);
        if (size.first > 0) {
            // Drivers may round a sample count up; 4 samples within the card's limit.
            EXPECT_GE(samples, std::min(4, maxSamples));
        }
        glBindTexture(GL_TEXTURE_2D, texture->Name());
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(width, size.first);
        EXPECT_EQ(height, size.second);
        // GL keeps an error until it is read, so this also catches one raised inside Resize.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    // A resize replaces both: the old names are deleted.
    target.Resize(32, 32);
    // The names are copied as plain numbers because the next Resize replaces the objects that hold
    // them.
    const GLuint oldColour = target.Colour()->Name();
    const GLuint oldTexture = target.Texture()->Name();
    target.Resize(64, 32);
    // GL may hand a deleted name out again. If old and new are both 5, the name is live but
    // belongs to the new buffer, so a live old name counts as a failure only when the current name
    // differs.
    EXPECT_FALSE(glIsRenderbuffer(oldColour) && target.Colour()->Name() != oldColour);
    EXPECT_FALSE(glIsTexture(oldTexture) && target.Texture()->Name() != oldTexture);
}

TEST(ViewResources, RenderBufferHookGetsAFenceBeforeTheNameGoes)
{
    zdtest::SharedGLContext();
    // These outlive the inner block because the callback writes to them by reference while the
    // buffer is being destroyed at its closing brace.
    GLuint hookName = 0;
    bool fenced = false;
    bool alive = false;
    {
        qvtl::gl::QvRenderBuffer buffer(qvtl::gl::QvAntialiasingMode::MSAA4x, GL_RGBA, 8, 8);
        buffer.SetDestroyCallback([&](unsigned int name, qvtl::gl::QvRenderBuffer& b) {
            hookName = name;
            fenced = b.Fence() != nullptr && glIsSync(b.Fence());
            alive = glIsRenderbuffer(name);
        });
    }
    // Shows that the hook ran at all; without it the last check would pass trivially, as 0 is
    // never a renderbuffer's name.
    EXPECT_NE(hookName, 0u);
    EXPECT_TRUE(fenced);
    EXPECT_TRUE(alive) << "the hook runs before the render buffer is deleted";
    EXPECT_FALSE(glIsRenderbuffer(hookName));
}
