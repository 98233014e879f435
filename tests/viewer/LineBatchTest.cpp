// Line batches drawn through the editor's shader programs into a texture on Mesa, read back and
// compared with where the pixels must be.

#include <GL/glew.h>

#include "ControlPaintFixture.h"

#include "support/QtTestEnvironment.h"

#include "qvtl/gl/QvVertexBufferObject.h"
#include "viewer/controls/LineBatch.h"

#include <array>
#include <vector>

using namespace kesp::ui::viewer;
using P = qvtl::matl::QvPoint<2, float>;

class LineBatchTest : public zdtest::ControlPaintFixture {
protected:
    // A test may call these steps again: the device pixel ratio test sets its own widget size
    // after this has run.
    void SetUp() override
    {
        ControlFixture::SetUp();
        BuildLayers(1);
        // The view and the texture have the same side, so at a device pixel ratio of 1 a view
        // point and the pixel read back share their coordinates.
        proxy->SetWidgetSize(kSize, kSize);
        PaintInto(kSize, kSize);
    }

    static constexpr int kSize = 64;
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
    // The line runs from x 8 to 56 at y 32 and is 4 wide, so it covers about y 30 to 34. Row 33 is
    // inside, row 40 is well clear, and x 4 lies before the first end.
    EXPECT_EQ(BufferPixel(32, 32), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(BufferPixel(32, 33)[0], 255) << "within the width";
    EXPECT_EQ(BufferPixel(32, 40)[3], 0) << "beyond the width";
    EXPECT_EQ(BufferPixel(4, 32)[3], 0) << "beyond the end";
    // Two vertices of six floats each, position then red, green, blue and alpha: 2 x 6 x 4 = 48
    // bytes.
    EXPECT_EQ(cache->Buffer()->Size(), 2u * 6 * sizeof(float)) << "drawn from the view's vertex cache";
}

TEST_F(LineBatchTest, FilledShapesAndEmptyBatches)
{
    // The empty batch has to come before the quad: drawing the quad fills the vertex cache, and
    // the check for a missing buffer would then fail.
    LineBatch empty(proxy, manager);
    empty.Draw(LineBatch::Style());
    empty.DrawFilled(LineBatch::FillStyle());
    EXPECT_FALSE(cache->Buffer()) << "nothing is uploaded for an empty batch";

    LineBatch quad(proxy, manager);
    // The points zigzag, as a triangle strip needs: triangles 0-1-2 and 1-2-3 together fill the
    // square. Listed round the outline they would overlap and leave a part bare.
    for (const P& p : {P{10, 10}, P{30, 10}, P{10, 30}, P{30, 30}})
        quad.AddPoint(p);
    LineBatch::FillStyle fill;
    fill.r = 0.0f;
    fill.g = 1.0f;
    fill.b = 0.0f;
    fill.a = 0.5f;
    fill.primitive = GL_TRIANGLE_STRIP;
    quad.DrawFilled(fill);
    const auto inside = BufferPixel(20, 20);
    // Half-transparent green over transparent black: alpha blending halves both.
    EXPECT_NEAR(inside[1], 128, 2);
    // The source alpha is weighted by itself: 0.5 x 0.5 = 0.25, or 64 of 255, while full green
    // gives 1.0 x 0.5, or 128.
    EXPECT_NEAR(inside[3], 64, 2);
    EXPECT_EQ(BufferPixel(40, 40)[3], 0);
}

TEST_F(LineBatchTest, LinesFallOnPixelCentresInTheStylesColour)
{
    LineBatch batch(proxy, manager);
    batch.AddSegment(P{10, 20}, P{50, 20});
    EXPECT_EQ(batch.Count(), 2u);
    EXPECT_EQ(batch.Vertices()[2], 0.0f) << "added black";
    EXPECT_EQ(batch.Vertices()[5], 1.0f);
    LineStyle style;
    style.SetColor(OverlaySelectionBlue);
    style.primitive = GL_LINES;
    batch.Draw(style);
    // One pixel wide, centred on row 20's centres by the half-pixel shift.
    EXPECT_EQ(BufferPixel(30, 20), (Rgba{64, 128, 255, 255}));
    EXPECT_EQ(BufferPixel(30, 21)[3], 0);
    EXPECT_EQ(BufferPixel(30, 19)[3], 0);
    // Index 4 is the first vertex's blue, which was 0 when the segment was added. Draw therefore
    // writes the style's colour into the batch's own vertices, and a later reader sees that
    // colour.
    EXPECT_EQ(batch.Vertices()[4], 1.0f) << "the vertex colours are the style's after drawing";
}

TEST_F(LineBatchTest, TheShadowPassLiesHalfAPixelLeftAndDown)
{
    LineBatch batch(proxy, manager);
    batch.AddSegment(P{20, 10}, P{20, 50});
    LineStyle style;
    style.lineWidth = 1.5f;
    style.SetColor(OverlayRed);
    style.primitive = GL_LINES;
    style.shadow = 1;
    batch.Draw(style);
    // Column 20 is the line over its shadow; column 19 the shadow alone: dark grey at 80 %
    // blended over transparent black.
    EXPECT_EQ(BufferPixel(20, 30), (Rgba{255, 0, 0, 255}));
    const auto shadow = BufferPixel(19, 30);
    // A grey of 0.2 at alpha 0.8 gives 0.2 x 0.8 = 0.16, or 41 of 255, and the alpha becomes 0.8 x
    // 0.8 = 0.64, or 163 of 255.
    EXPECT_NEAR(shadow[0], 41, 2);
    EXPECT_NEAR(shadow[1], 41, 2);
    EXPECT_NEAR(shadow[3], 163, 2);
    EXPECT_EQ(BufferPixel(21, 30)[3], 0);
}

TEST_F(LineBatchTest, ALineLoopClosesTheQuad)
{
    LineBatch batch(proxy, manager);
    for (const P& p : {P{10, 10}, P{40, 10}, P{40, 40}, P{10, 40}})
        batch.AddPoint(p);
    LineStyle style;
    style.SetColor(OverlayWhite);
    style.primitive = GL_LINE_LOOP;
    batch.Draw(style);
    EXPECT_EQ(BufferPixel(25, 10)[3], 255) << "first edge";
    // No pair of neighbouring points in the list spans x 10 from y 40 back to y 10, so this pixel
    // is lit just by the edge that the loop primitive adds.
    EXPECT_EQ(BufferPixel(10, 25)[3], 255) << "the closing edge, last point to first";
    EXPECT_EQ(BufferPixel(25, 25)[3], 0);
}

TEST_F(LineBatchTest, TheFadeRampsTheEvenVertices)
{
    LineBatch batch(proxy, manager);
    // The half coordinates put each point on a pixel centre, so point v lights pixel 5 + 5v of row
    // 5.
    for (const P& p : {P{5.5f, 5.5f}, P{10.5f, 5.5f}, P{15.5f, 5.5f}, P{20.5f, 5.5f}})
        batch.AddPoint(p);
    FillStyle fill;
    fill.SetColor(OverlayWhite);
    fill.primitive = GL_POINTS;
    fill.fade = 1;
    batch.DrawFilled(fill);
    // Of the even vertices, 0 starts the ramp at 0.4 and 2 ends it at 1.0, while the odd ones keep
    // full strength. Vertex 0 thus reads back as 0.4 x 255 = 102.
    const float factors[4] = {0.4f, 1.0f, 1.0f, 1.0f};
    for (int v = 0; v < 4; ++v) {
        EXPECT_NEAR(batch.Vertices()[v * 6 + 2], factors[v], 1e-6f) << v;
        EXPECT_NEAR(BufferPixel(5 + 5 * v, 5)[0], std::lround(factors[v] * 255), 2) << v;
        EXPECT_EQ(BufferPixel(5 + 5 * v, 5)[3], 255) << "alpha is not ramped";
    }
}

TEST_F(LineBatchTest, ADevicePixelRatioOfTwoDoublesTheProjection)
{
    // A 32 x 32 view at ratio 2 spans the same 64 device pixels.
    proxy->SetWidgetSize(kSize / 2, kSize / 2);
    proxy->SetDevicePixelRatio(2.0);
    LineBatch batch(proxy, manager);
    // Both ends lie beyond 32, so the line shows just when the projection spans the widget size
    // times the ratio, 32 x 2 = 64.
    batch.AddSegment(P{40, 50}, P{60, 50});
    LineStyle style;
    style.primitive = GL_LINES;
    batch.Draw(style);
    EXPECT_EQ(BufferPixel(50, 50)[3], 255);
}

TEST_F(LineBatchTest, AnEmptyBatchLeavesTheGLStateAsItWas)
{
    // Takes eight values in a fixed order: the two enable flags, program, vertex array, array
    // buffer, both blend factors and the frame buffer. The checks at the end rely on these
    // indices.
    const auto state = [] {
        std::array<GLint, 8> s{};
        s[0] = glIsEnabled(GL_BLEND);
        s[1] = glIsEnabled(GL_LINE_SMOOTH);
        glGetIntegerv(GL_CURRENT_PROGRAM, &s[2]);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &s[3]);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &s[4]);
        glGetIntegerv(GL_BLEND_SRC_RGB, &s[5]);
        glGetIntegerv(GL_BLEND_DST_RGB, &s[6]);
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &s[7]);
        return s;
    };
    // Set before the first snapshot and different from alpha blending, so a Draw that installed
    // its own blend function for nothing would change entries 5 and 6.
    glBlendFunc(GL_ONE, GL_ZERO);
    const auto before = state();
    LineBatch empty(proxy, manager);
    LineStyle style;
    style.smooth = 1;
    style.shadow = 1;
    empty.Draw(style);
    empty.DrawFilled(FillStyle());
    EXPECT_EQ(state(), before);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // A drawn batch gives the bindings back too.
    LineBatch batch(proxy, manager);
    batch.AddSegment(P{1, 1}, P{5, 5});
    batch.Draw(style);
    // Entries 5 to 7 are not compared here: after a real draw the test makes no promise about the
    // blend factors.
    const auto after = state();
    EXPECT_EQ(after[0], GL_FALSE);
    EXPECT_EQ(after[1], GL_FALSE);
    EXPECT_EQ(after[2], 0);
    EXPECT_EQ(after[3], before[3]);
    EXPECT_EQ(after[4], 0);
}
