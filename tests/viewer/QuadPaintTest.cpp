// The quad outline and its corner handles painted into an offscreen frame buffer, read back at
// the points the CPU projects them to (within a pixel).
#include <GL/glew.h>

#include "ControlPaintFixture.h"

#include "engines/glarn/view/GlarnCamera.h"
#include "viewer/controls/ControlFactory.h"
#include "viewer/controls/QuadControl.h"
#include "viewer/controls/QuadHandleControl.h"
#include "viewer/selection/CanvasSelection.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>

using namespace kesp::ui::viewer;
using Point2 = qvtl::matl::QvPoint<2, float>;

// Paints one layer's quad and its handles into an 800 x 600 buffer and compares the pixels found
// there with expected colours. Quad creates the control, with or without its layer selected; the
// test calls paintGL and then looks near points taken from CornerViewPoint. Around accepts a match
// close to a point, while Empty demands untouched pixels. Painting adds to what the buffer already
// holds, so a test that paints twice calls Clear in between.
class QuadPaintTest : public zdtest::ControlPaintFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        BuildLayers(1);
        PaintInto(800, 600);
    }
    std::shared_ptr<QuadControl> Quad(bool selected)
    {
        if (selected)
            AddToSelection(proxy, ObjectOf(layers[0])->DataType(), layers[0]->ID(), false);
        auto quad = std::static_pointer_cast<QuadControl>(ControlFactory::Create(1005, ObjectOf(layers[0]), manager));
        manager->Register(quad);
        return quad;
    }
    /// Whether a pixel within one of (x, y) has the colour, alpha at least 128.
    bool Around(float x, float y, const Rgba& colour, int tolerance = 40)
    {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const Rgba p = Pixel(int(std::lround(x)) + dx, int(std::lround(y)) + dy);
                // Only this floor looks at alpha. The loop below compares the first three
                // channels, so the fourth value of colour has no effect.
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
        // Checks a square of 2 * reach + 1 pixels a side: reach 3 covers 49 pixels, reach 0 just
        // one.
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
                if (Pixel(int(std::lround(x)) + dx, int(std::lround(y)) + dy)[3] != 0)
                    return false;
        return true;
    }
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
    // Edge midpoints lie far from the handle squares, so the colour found there can only be the
    // outline's.
    EXPECT_TRUE(Around((c0.x + c1.x) / 2, (c0.y + c1.y) / 2, {64, 128, 255, 255})) << "edge 0-1";
    EXPECT_TRUE(Around((c1.x + c2.x) / 2, (c1.y + c2.y) / 2, {64, 128, 255, 255})) << "edge 1-2";
    EXPECT_TRUE(Empty((c0.x + c2.x) / 2, (c0.y + c2.y) / 2, 3)) << "the inside stays clear";
    // The small square's border: 2 pixels from the corner.
    EXPECT_TRUE(Around(std::floor(c1.x) + 2, c1.y, {255, 255, 255, 255}));
    // Reach 0, because the square's own border is just 2 pixels away and must not be counted.
    EXPECT_TRUE(Empty(std::floor(c1.x), std::floor(c1.y), 0)) << "an idle square is not filled";

    // Without this the border of the idle square and the old outline would still be there under
    // the hovered one.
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
        // Taken after the view type is set, since the same corner projects differently in each
        // view. The handles can be asked for their corners although they are not children now.
        const Point2 c0 = quad->Handles()[0]->CornerViewPoint();
        const Point2 c1 = quad->Handles()[1]->CornerViewPoint();
        // White at 75 % over an empty buffer gives 0.75 * 255 = 191 for each colour, and an alpha
        // of 0.75 * 0.75 * 255 = 143, still above the floor in Around. With tolerance 24, full
        // white does not match.
        const bool drawn =
            Around((c0.x + c1.x) / 2, (c0.y + c1.y) / 2, {191, 191, 191, 143}, 24); // 75 % white over nothing
        EXPECT_EQ(drawn, viewType != 1) << "view type " << viewType;
    }
}
