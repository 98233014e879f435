// Line batches drawn through the editor's shader programs into a texture on Mesa, read back and
// compared with where the pixels must be.

#include <GL/glew.h>

#include "ControlFixture.h"

#include "support/QtTestEnvironment.h"

#include "qvtl/gl/QvFrameBuffer.h"
#include "qvtl/gl/QvTexture.h"
#include "qvtl/gl/QvVertexArrayObject.h"
#include "qvtl/gl/QvVertexBufferObject.h"
#include "viewer/controls/LineBatch.h"
#include "viewer/view/VBOCache.h"

#include <array>
#include <vector>

using namespace kesp::ui::viewer;
using P = qvtl::matl::QvPoint<2, float>;

class LineBatchTest : public zdtest::ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        BuildLayers(1);
        proxy->SetWidgetSize(kSize, kSize);
        document->CreateShaderProgramTable();
        ASSERT_TRUE(document->ShaderProgramTable());
        vertexArray = qvtl::gl::QvVertexArrayObject::Create();
        cache = std::make_shared<VBOCache>();
        ControlDrawResources resources;
        resources.vertexCache = cache;
        resources.vertexArray = vertexArray;
        manager->SetDrawResources(resources);
        target =
            std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_RGBA8, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE);
        frameBuffer = qvtl::gl::QvFrameBuffer::Create();
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer->Name());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target->Name(), 0);
        glViewport(0, 0, kSize, kSize);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindVertexArray(vertexArray->Name());
    }
    void TearDown() override
    {
        glBindVertexArray(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    std::array<unsigned char, 4> Pixel(int x, int y)
    {
        std::array<unsigned char, 4> p{};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        return p;
    }

    static constexpr int kSize = 64;
    std::shared_ptr<qvtl::gl::QvVertexArrayObject> vertexArray;
    std::shared_ptr<VBOCache> cache;
    std::shared_ptr<qvtl::gl::QvTexture> target;
    std::shared_ptr<qvtl::gl::QvFrameBuffer> frameBuffer;
};

TEST_F(LineBatchTest, WideLineCoversItsWidthInViewPixels)
{
    LineBatch batch(proxy, manager);
    batch.AddPoint(P{8, 32});
    batch.AddPoint(P{56, 32});
    LineBatch::Style style;
    style.lineWidth = 4.0f;
    style.r = 1.0f;
    style.g = 0.0f;
    style.b = 0.0f;
    style.primitive = GL_LINES;
    batch.Draw(style);
    EXPECT_EQ(Pixel(32, 32), (std::array<unsigned char, 4>{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(32, 33)[0], 255) << "within the width";
    EXPECT_EQ(Pixel(32, 40)[3], 0) << "beyond the width";
    EXPECT_EQ(Pixel(4, 32)[3], 0) << "beyond the end";
    EXPECT_EQ(cache->Buffer()->Size(), 2u * 6 * sizeof(float)) << "drawn from the view's vertex cache";
}

TEST_F(LineBatchTest, FilledShapesAndEmptyBatches)
{
    LineBatch empty(proxy, manager);
    empty.Draw(LineBatch::Style());
    empty.DrawFilled(LineBatch::FillStyle());
    EXPECT_FALSE(cache->Buffer()) << "nothing is uploaded for an empty batch";

    LineBatch quad(proxy, manager);
    for (const P& p : {P{10, 10}, P{30, 10}, P{10, 30}, P{30, 30}})
        quad.AddPoint(p);
    LineBatch::FillStyle fill;
    fill.r = 0.0f;
    fill.g = 1.0f;
    fill.b = 0.0f;
    fill.a = 0.5f;
    fill.primitive = GL_TRIANGLE_STRIP;
    quad.DrawFilled(fill);
    const auto inside = Pixel(20, 20);
    // Half-transparent green over transparent black: alpha blending halves both.
    EXPECT_NEAR(inside[1], 128, 2);
    EXPECT_NEAR(inside[3], 64, 2);
    EXPECT_EQ(Pixel(40, 40)[3], 0);
}
