// The quad outline and its corner handles painted into an offscreen frame buffer, read back at
// the points the CPU projects them to (within a pixel).
#include <GL/glew.h>

#include "ControlFixture.h"

#include "app/KespDocument.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "qvtl/gl/QvFrameBuffer.h"
#include "qvtl/gl/QvTexture.h"
#include "qvtl/gl/QvVertexArrayObject.h"
#include "viewer/controls/ControlFactory.h"
#include "viewer/controls/QuadControl.h"
#include "viewer/controls/QuadHandleControl.h"
#include "viewer/selection/CanvasSelection.h"
#include "viewer/view/VBOCache.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>

using namespace kesp::ui::viewer;
using Rgba = std::array<int, 4>;
using Point2 = qvtl::matl::QvPoint<2, float>;

class QuadPaintTest : public zdtest::ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        BuildLayers(1);
        document->CreateShaderProgramTable();
        vertexArray = qvtl::gl::QvVertexArrayObject::Create();
        cache = std::make_shared<VBOCache>();
        ControlDrawResources resources;
        resources.vertexCache = cache;
        resources.vertexArray = vertexArray;
        manager->SetDrawResources(resources);
        target = std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_RGBA8, 800, 600, GL_RGBA, GL_UNSIGNED_BYTE);
        frameBuffer = qvtl::gl::QvFrameBuffer::Create();
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer->Name());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target->Name(), 0);
        glViewport(0, 0, 800, 600);
        Clear();
    }
    void TearDown() override { glBindFramebuffer(GL_FRAMEBUFFER, 0); }
    void Clear()
    {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    std::shared_ptr<QuadControl> Quad(bool selected)
    {
        if (selected)
            AddToSelection(proxy, ObjectOf(layers[0])->DataType(), layers[0]->ID(), false);
        auto quad = std::static_pointer_cast<QuadControl>(ControlFactory::Create(1005, ObjectOf(layers[0]), manager));
        manager->Register(quad);
        return quad;
    }
    /// The pixel at a view point (y downwards).
    Rgba Pixel(int x, int y)
    {
        std::array<unsigned char, 4> p{};
        glReadPixels(x, 600 - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        return {p[0], p[1], p[2], p[3]};
    }
    /// Whether a pixel within one of (x, y) has the colour, alpha at least 128.
    bool Around(float x, float y, const Rgba& colour, int tolerance = 40)
    {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const Rgba p = Pixel(int(std::lround(x)) + dx, int(std::lround(y)) + dy);
                bool same = p[3] >= 128;
                for (int i = 0; i < 3; ++i)
                    same = same && std::abs(p[i] - colour[i]) <= tolerance;
                if (same)
                    return true;
            }
        }
        return false;
    }
    bool Empty(float x, float y, int reach)
    {
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
                if (Pixel(int(std::lround(x)) + dx, int(std::lround(y)) + dy)[3] != 0)
                    return false;
        return true;
    }

    std::shared_ptr<qvtl::gl::QvVertexArrayObject> vertexArray;
    std::shared_ptr<VBOCache> cache;
    std::shared_ptr<qvtl::gl::QvTexture> target;
    std::shared_ptr<qvtl::gl::QvFrameBuffer> frameBuffer;
};

TEST_F(QuadPaintTest, TheSelectedOutlineIsBlueWithWhiteHandleSquares)
{
    auto quad = Quad(true);
    ASSERT_TRUE(quad->isSelected());
    quad->paintGL();
    for (const auto& handle : quad->Handles())
        handle->paintGL();
    const Point2 c0 = quad->Handles()[0]->CornerViewPoint();
    const Point2 c1 = quad->Handles()[1]->CornerViewPoint();
    const Point2 c2 = quad->Handles()[2]->CornerViewPoint();
    EXPECT_TRUE(Around((c0.x + c1.x) / 2, (c0.y + c1.y) / 2, {64, 128, 255, 255})) << "edge 0-1";
    EXPECT_TRUE(Around((c1.x + c2.x) / 2, (c1.y + c2.y) / 2, {64, 128, 255, 255})) << "edge 1-2";
    EXPECT_TRUE(Empty((c0.x + c2.x) / 2, (c0.y + c2.y) / 2, 3)) << "the inside stays clear";
    // The small square's border: 2 pixels from the corner.
    EXPECT_TRUE(Around(std::floor(c1.x) + 2, c1.y, {255, 255, 255, 255}));
    EXPECT_TRUE(Empty(std::floor(c1.x), std::floor(c1.y), 0)) << "an idle square is not filled";

    Clear();
    quad->Handles()[1]->SetHovered(true);
    quad->paintGL();
    quad->Handles()[1]->paintGL();
    EXPECT_TRUE(Around(std::floor(c1.x), std::floor(c1.y), {64, 128, 255, 255})) << "the hovered square is filled";
    EXPECT_TRUE(Around(std::floor(c1.x) + 3, c1.y, {255, 255, 255, 255})) << "and 6 pixels wide";
}

TEST_F(QuadPaintTest, TheFaintOutlineOfAnUnselectedObjectShowsInOtherCamerasViewsOnly)
{
    layers[0]->SetDimensions(kesp::ledra::LayerDimensions_3DPlane);
    proxy->SetCamera(kesp::glarn::GlarnCamera::CreateDefaultCamera(800, 600, 1.0));
    auto quad = Quad(false);
    ASSERT_FALSE(quad->isSelected());
    EXPECT_TRUE(quad->Children().empty()) << "no handles while unselected";
    for (const int viewType : {1, 2, 3}) {
        Clear();
        proxy->ActiveViewState().viewType = viewType;
        quad->paintGL();
        const Point2 c0 = quad->Handles()[0]->CornerViewPoint();
        const Point2 c1 = quad->Handles()[1]->CornerViewPoint();
        const bool drawn =
            Around((c0.x + c1.x) / 2, (c0.y + c1.y) / 2, {191, 191, 191, 143}, 24); // 75 % white over nothing
        EXPECT_EQ(drawn, viewType != 1) << "view type " << viewType;
    }
}
