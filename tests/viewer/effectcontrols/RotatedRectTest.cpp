#include "viewer/effectcontrols/RotatedRect.h"

#include <gtest/gtest.h>

#include <cmath>

using kesp::ui::viewer::MakeRotatedRect;
using kesp::ui::viewer::RotatedRect;
using Point = qvtl::matl::QvPoint2_32f;

namespace {

void ExpectCorners(const RotatedRect& rect, const std::vector<Point>& expected)
{
    ASSERT_EQ(rect.corners.size(), expected.size());
    // The corners are sums of a few small floats: a few ulps of slack.
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(rect.corners[i].x, expected[i].x, 1e-4f) << "corner " << i;
        EXPECT_NEAR(rect.corners[i].y, expected[i].y, 1e-4f) << "corner " << i;
    }
}

} // namespace

TEST(RotatedRectTest, IsBuiltAroundItsCentreInCornerOrder)
{
    const RotatedRect rect = MakeRotatedRect({10, 20}, 5, 4);
    ExpectCorners(rect, {{7.5f, 18}, {12.5f, 18}, {12.5f, 22}, {7.5f, 22}});
    EXPECT_EQ(rect.margin, 0.0f);
    EXPECT_EQ(rect.angle, 0.0f);
}

TEST(RotatedRectTest, InflatesOutwardAndShrinksBack)
{
    RotatedRect rect = MakeRotatedRect({10, 20}, 5, 4);
    rect.Inflate(2);
    ExpectCorners(rect, {{5.5f, 16}, {14.5f, 16}, {14.5f, 24}, {5.5f, 24}});
    rect.Inflate(-2);
    ExpectCorners(rect, {{7.5f, 18}, {12.5f, 18}, {12.5f, 22}, {7.5f, 22}});
}

TEST(RotatedRectTest, ARotatedRectangleShrinksBackToItsCorners)
{
    // A rectangle turned by each of these angles, its corners turned about the centre.
    for (const float angle : {0.3f, 1.2f, 2.0f, 3.0f, -0.7f, -2.5f}) {
        RotatedRect rect = MakeRotatedRect({0, 0}, 8, 4);
        const float c = std::cos(angle), s = std::sin(angle);
        for (auto& p : rect.corners)
            p = {c * p.x - s * p.y, s * p.x + c * p.y};
        rect.angle = angle;
        const std::vector<Point> before = rect.corners;
        rect.Inflate(2);
        // Every corner moves 2 along both view axes, away from the centre in the rotated frame.
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(std::fabs(rect.corners[i].x - before[i].x), 2.0f, 1e-4f) << angle;
            EXPECT_NEAR(std::fabs(rect.corners[i].y - before[i].y), 2.0f, 1e-4f) << angle;
        }
        rect.Inflate(-2);
        ExpectCorners(rect, before);
    }
}

TEST(RotatedRectTest, AnEmptyRectangleStaysEmpty)
{
    RotatedRect rect;
    rect.Inflate(3);
    EXPECT_TRUE(rect.IsEmpty());
    EXPECT_TRUE(rect.corners.empty());
}
