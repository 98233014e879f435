// The geometric tests the controls share, as tables of cases.

#include "viewer/controls/HitTests.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kesp::ui::viewer;
using P = qvtl::matl::QvPoint<2, float>;

// Pins down three geometry functions, each through a table of inputs and expected results: a point
// in a quad, a point in a square handle, and the angle between two directions around a centre. The
// rows concentrate on boundaries and degenerate shapes.
TEST(HitTestsTest, QuadContainsPointInEitherWinding)
{
    const P square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const P reversed[4] = {{0, 10}, {10, 10}, {10, 0}, {0, 0}};
    const P point[4] = {{3, 3}, {3, 3}, {3, 3}, {3, 3}};
    const P flat[4] = {{0, 0}, {10, 0}, {10, 0}, {0, 0}};
    struct Row {
        const P* quad;
        int x, y;
        bool inside;
        const char* what;
    };
    // In these rows winding matters only on the boundary: (0, 5) lies on the left edge of both
    // squares, yet counts as inside for one order of corners and outside for the other.
    const Row rows[] = {
        {square, 5, 5, true, "centre"},
        {reversed, 5, 5, true, "centre, other winding"},
        {square, 11, 5, false, "right of it"},
        {reversed, 11, 5, false, "right of it, other winding"},
        {square, 5, -1, false, "above it"},
        {square, 0, 5, true, "on an edge, winding whose inside is positive"},
        {reversed, 0, 5, false, "on an edge, the other winding"},
        {square, 10, 10, true, "on a corner, winding whose inside is positive"},
        {point, 500, -7, true, "all corners equal: every point"},
        {flat, 5, 5, false, "a flat quad: two degenerate edges"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(QuadContainsPoint(row.x, row.y, row.quad), row.inside) << row.what;
}

TEST(HitTestsTest, HandleContainsPointEdgesIncluded)
{
    struct Row {
        P point;
        int size;
        bool inside;
    };
    // The size is the full width: 8 around 100 covers 96 to 104 inclusive, so 104.5 and 95.9 miss.
    // Size 0 misses even at the centre.
    const Row rows[] = {
        {{104, 104}, 8, true}, {{96, 96}, 8, true},    {{104.5f, 100}, 8, false},
        {{100, 100}, 8, true}, {{100, 100}, 0, false}, {{95.9f, 100}, 8, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(HandleContainsPoint(row.point, P{100, 100}, row.size), row.inside)
            << row.point.x << ", " << row.point.y << " size " << row.size;
}

TEST(HitTestsTest, AngleAroundPointIsSignedAndUnwrapped)
{
    const float pi = static_cast<float>(M_PI);
    struct Row {
        P centre, from, to;
        float angle;
    };
    const Row rows[] = {
        {{0, 0}, {1, 0}, {0, 1}, pi / 2}, {{0, 0}, {0, 1}, {1, 0}, -pi / 2},      {{5, 5}, {6, 5}, {5, 6}, pi / 2},
        {{0, 0}, {1, 0}, {0, 0}, 0.0f},   {{0, 0}, {0.000001f, 0}, {1, 0}, 0.0f}, {{0, 0}, {2, 0}, {-3, 0}, pi},
    };
    for (const Row& row : rows)
        EXPECT_NEAR(AngleAroundPoint(row.centre, row.from, row.to), row.angle, 1e-5f);
    // Across the back: close to a whole turn, not close to 0.
    EXPECT_NEAR(AngleAroundPoint({0, 0}, {-1, -0.0001f}, {-1, 0.0001f}), 2 * pi, 1e-3f);
    // The start lies near pi and the end near -pi; the difference isn't folded back into a half
    // turn, giving about -2 pi + 0.0002, within the tolerance of 0.001.
    EXPECT_NEAR(AngleAroundPoint({0, 0}, {-1, 0.0001f}, {-1, -0.0001f}), -2 * pi, 1e-3f);
}
