// Painting of arrows and rotation handles into an offscreen frame buffer, read back at probe
// points.
#include <GL/glew.h>

#include "ControlPaintFixture.h"

#include "engines/glarn/GlarnSelect.h"
#include "viewer/controls/ArrowControl.h"
#include "viewer/controls/ControlFactory.h"
#include "viewer/controls/RotationHandleControl.h"
#include "viewer/selection/CanvasSelection.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>

using namespace kesp::ui::viewer;

class TransformPaintTest : public zdtest::ControlPaintFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        BuildLayers(1);
        PaintInto(800, 600);

        auto control = ControlFactory::Create(1002, ObjectOf(layers[0]), manager);
        manager->Register(control);
        AddToSelection(proxy, control->ObjectKind(), layers[0]->ID(), false);
        manager->Refresh();
    }
    static bool Near(const Rgba& a, const Rgba& b, int tolerance = 8)
    {
        for (int i = 0; i < 3; ++i)
            if (std::abs(a[i] - b[i]) > tolerance)
                return false;
        return true;
    }
    /// Whether any pixel of the column x between rows y0 and y1 has that colour.
    bool AnyInColumn(int x, int y0, int y1, const Rgba& colour)
    {
        for (int y = y0; y <= y1; ++y)
            if (Near(Pixel(x, y), colour, 24))
                return true;
        return false;
    }
    /// The pixel of the column x between rows y0 and y1 with the most red.
    Rgba BrightestInColumn(int x, int y0, int y1)
    {
        Rgba best{0, 0, 0, 0};
        for (int y = y0; y <= y1; ++y) {
            const Rgba p = Pixel(x, y);
            if (p[0] > best[0])
                best = p;
        }
        return best;
    }
    std::shared_ptr<Control> First(int type, int axis)
    {
        for (const auto& control : manager->ControlsOfType(type, 0)) {
            if (auto arrow = std::dynamic_pointer_cast<ArrowControl>(control); arrow && arrow->Axis() == axis)
                return arrow;
            if (auto handle = std::dynamic_pointer_cast<RotationHandleControl>(control);
                handle && handle->Axis() == axis)
                return handle;
        }
        return nullptr;
    }
};

// The layer's centre is view (400, 300); one axis step covers about 1.41 pixels.
TEST_F(TransformPaintTest, IdleAndHoveredXArrow)
{
    auto arrow = First(1007, 0);
    ASSERT_TRUE(arrow);
    arrow->paintSelected();
    EXPECT_TRUE(AnyInColumn(420, 298, 302, {255, 0, 0, 255})) << "the idle shaft is red";
    EXPECT_FALSE(AnyInColumn(380, 296, 304, {255, 0, 0, 255})) << "nothing behind the object";
    EXPECT_GT(Pixel(int(400 + 38 * std::sqrt(2.0)), 300)[3], 0) << "the cone near the tip";

    Clear();
    arrow->SetHovered(true);
    arrow->paintSelected();
    EXPECT_TRUE(AnyInColumn(420, 298, 302, {255, 128, 128, 255})) << "hovered: the other channels at 0.5";

    // The long line runs both ways, 200 axis steps (about 283 pixels), fading from the colour at
    // the object to nothing at its ends: over black each channel is the colour times the alpha.
    const double reach = 200 * std::sqrt(2.0);
    for (int x : {385, 300, 200, 130, 500, 600, 670}) {
        const double alpha = 1.0 - std::abs(x - 400) / reach;
        const Rgba brightest = BrightestInColumn(x, 296, 304);
        EXPECT_NEAR(brightest[0], 255 * alpha, 30) << x;
        EXPECT_NEAR(brightest[1], 128 * alpha, 20) << x;
        EXPECT_NEAR(brightest[2], brightest[1], 4) << x;
    }
    EXPECT_EQ(BrightestInColumn(100, 296, 304)[0], 0) << "nothing past the end";
}

TEST_F(TransformPaintTest, ZRotationSquareIsBlueWithAWhiteOutline)
{
    auto handle = std::static_pointer_cast<RotationHandleControl>(First(1004, 2));
    ASSERT_TRUE(handle);
    handle->paintSelected();
    const QPointF at = handle->ObjectToView(handle->HandlePosition());
    EXPECT_TRUE(Near(Pixel(int(at.x()), int(at.y())), {0, 0, 255, 255})) << "blue fill";
    const double half = 4 * std::sqrt(2.0);
    bool white = false;
    for (int dx = -1; dx <= 1; ++dx)
        white = white || Near(Pixel(int(std::lround(at.x() - half)) + dx, int(at.y())), {255, 255, 255, 255}, 40);
    EXPECT_TRUE(white) << "white outline";
    EXPECT_EQ(Pixel(int(at.x() - half - 6), int(at.y()))[3], 0) << "nothing outside";
}
