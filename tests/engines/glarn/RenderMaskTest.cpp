#include "GlarnRenderFixture.h"

#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"

using namespace zdtest::glarn;
using Point2 = qvtl::matl::QvPoint<2, float>;

namespace {

constexpr float kTolerance8 = 1.5f / 255.0f;

/// The red left in the pixel over plane point (x, 0) of a 40 x 40 red plane at the shot's centre.
float RedAt(const Picture& picture, float x) { return picture.At(static_cast<int>(std::floor(32 + x)), 24)[0]; }

} // namespace

// Two overlapping masks A = [-15, 5] and B = [-5, 15] (x; y within 10) combined by B's mode:
// probes in A only, in both, in B only and in neither.
TEST(GlarnMask, ModesCombineInListOrder)
{
    struct Row {
        int mode;
        std::array<float, 4> expected; // A only, both, B only, neither
    };
    const Row rows[] = {
        {0, {1, 1, 1, 0}},
        {1, {1, 0, 0, 0}},
        {2, {0, 1, 0, 0}},
        {3, {1, 0, 1, 0}},
    };
    const float probes[] = {-10.5f, 0.5f, 10.5f, 18.5f};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        RenderFixture f;
        auto layer = f.AddPlane({1, 0, 0, 1}, 40, 40);
        AddRectangle(*layer, -15, 5, -10, 10, 0);
        AddRectangle(*layer, -5, 15, -10, 10, row.mode);
        const Picture picture = f.Render();
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(RedAt(picture, probes[i]), row.expected[i], kTolerance8) << "probe " << probes[i];
        EXPECT_NEAR(picture.At(32, 24 - 12)[0], 0, kTolerance8) << "above both masks";
    }
}

// An inverted mask keeps the outside, a mask at 50 % keeps half, a feathered edge falls through
// about 0.5 at the path and is monotonic across it.
TEST(GlarnMask, InvertedHalfAndFeathered)
{
    {
        RenderFixture f;
        auto layer = f.AddPlane({1, 0, 0, 1}, 40, 40);
        AddRectangle(*layer, -15, 5, -10, 10, 0)
            ->Properties()
            ->SetStaticValue("inverted", kesp::ledra::PropertyValue(true));
        const Picture picture = f.Render();
        EXPECT_NEAR(RedAt(picture, -10.5f), 0, kTolerance8);
        EXPECT_NEAR(RedAt(picture, 10.5f), 1, kTolerance8);
        EXPECT_NEAR(RedAt(picture, 25.5f), 0, kTolerance8) << "outside the plane itself";
    }
    {
        RenderFixture f;
        auto layer = f.AddPlane({1, 0, 0, 1}, 40, 40);
        AddRectangle(*layer, -15, 5, -10, 10, 0)
            ->Properties()
            ->SetStaticValue("opacity", kesp::ledra::PropertyValue(50.0f));
        const Picture picture = f.Render();
        EXPECT_NEAR(RedAt(picture, -10.5f), 0.5f, kTolerance8);
        EXPECT_NEAR(RedAt(picture, 10.5f), 0, kTolerance8);
    }
    {
        RenderFixture f;
        auto layer = f.AddPlane({1, 0, 0, 1}, 40, 40);
        AddRectangle(*layer, -19, 5, -19, 19, 0)
            ->Properties()
            ->SetStaticValue("feather", kesp::ledra::PropertyValue(8.0f));
        const Picture picture = f.Render();
        // The edge at x = 5 lies between the pixels centred on 4.5 and 5.5.
        EXPECT_NEAR((RedAt(picture, 4.5f) + RedAt(picture, 5.5f)) / 2, 0.5f, 0.03f);
        float previous = 2;
        for (float x = -6.5f; x <= 16.5f; x += 1) {
            const float value = RedAt(picture, x);
            EXPECT_LE(value, previous + kTolerance8) << x;
            previous = value;
        }
        EXPECT_GT(RedAt(picture, -6.5f), 0.95f);
        EXPECT_LT(RedAt(picture, 16.5f), 0.05f);
    }
}

// A Bézier circle of radius 15 (four points, handles 0.5523 r) in the mask's own transform:
// centre = position + R(rotation) (-anchor), a positive rotation turning clockwise on screen.
TEST(GlarnMask, BezierPathInTheMasksTransform)
{
    struct Row {
        Point2 position, anchor;
        float rotation;
        std::array<float, 2> centre; // where the circle's centre lands, plane coordinates
    };
    const Row rows[] = {
        {{0, 0}, {0, 0}, 0, {0, 0}},         {{8, -4}, {0, 0}, 0, {8, -4}},
        {{8, -4}, {5, 0}, 0, {3, -4}},       {{8, -4}, {5, 0}, 90, {8, 1}}, // clockwise by 90: (-5, 0) goes to (0, 5)
        {{8, -4}, {5, 0}, -90, {8, -9}}, // counter-clockwise by 90: (-5, 0) goes to (0, -5)
        {{0, 0}, {0, 10}, 30, {-5, -8.66f}}, // clockwise by 30: (0, -10) goes to (-10 sin 30, -10 cos 30)
    };
    const float r = 15;
    const float k = 0.5523f * r;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "position (" << row.position.x << ", " << row.position.y << ") anchor ("
                                        << row.anchor.x << ", " << row.anchor.y << ") rotation " << row.rotation);
        RenderFixture f(96, 96);
        auto layer = f.AddPlane({1, 0, 0, 1}, 80, 80);
        auto mask = kesp::ledra::Mask::Create(layer->ID(), L"Circle");
        struct Knot {
            Point2 at;
            qvtl::matl::QvVector<2, float> in, out;
        };
        const Knot knots[] = {
            {{r, 0}, {0, -k}, {0, k}},
            {{0, r}, {k, 0}, {-k, 0}},
            {{-r, 0}, {0, k}, {0, -k}},
            {{0, -r}, {-k, 0}, {k, 0}},
        };
        for (const Knot& knot : knots) {
            auto point = kesp::ledra::PathPoint::Create(mask->Path()->ID(), knot.at);
            point->SetLinear(false);
            point->Properties()->SetStaticValue("leftHandle", kesp::ledra::PropertyValue(knot.in));
            point->Properties()->SetStaticValue("rightHandle", kesp::ledra::PropertyValue(knot.out));
            mask->Path()->Points().PushBack(point);
        }
        mask->Path()->SetClosed(true);
        mask->Properties()->SetStaticValue("position", kesp::ledra::PropertyValue(row.position));
        mask->Properties()->SetStaticValue("anchorPoint", kesp::ledra::PropertyValue(row.anchor));
        mask->Properties()->SetStaticValue("rotationZ", kesp::ledra::PropertyValue(row.rotation));
        layer->Masks().PushBack(mask);
        const Picture picture = f.Render();
        const auto red = [&](float x, float y) {
            return picture.At(static_cast<int>(std::floor(48 + x)), static_cast<int>(std::floor(48 - y)))[0];
        };
        const float cx = row.centre[0];
        const float cy = row.centre[1];
        EXPECT_NEAR(red(cx + 0.5f, cy + 0.5f), 1, kTolerance8) << "the centre";
        // On the axes and the diagonals: a pixel well inside (radius 13) and well outside (17).
        for (int i = 0; i < 8; ++i) {
            const float a = static_cast<float>(i * M_PI / 4);
            EXPECT_NEAR(red(cx + 13 * std::cos(a), cy + 13 * std::sin(a)), 1, kTolerance8) << "inside at " << i * 45;
            EXPECT_NEAR(red(cx + 17 * std::cos(a), cy + 17 * std::sin(a)), 0, kTolerance8) << "outside at " << i * 45;
        }
    }
}

// The shape settings of a mask over a rectangle on a 40 x 40 plane: the expansion moves every edge
// out (or in) by its pixels, the feather mode puts the fall-off inside the path, outside it or
// across it, the roundness cuts the corners to a circle of its radius. Each probe is a plane point
// and the red expected there.
TEST(GlarnMask, ExpansionFeatherModeAndRoundness)
{
    struct Probe {
        float x, y, red, tolerance;
    };
    struct Settings {
        float expansion, feather;
        int featherMode;
        float roundness;
    };
    struct Row {
        const char* name;
        std::array<float, 4> rectangle; // left, right, bottom, top
        Settings settings;
        std::vector<Probe> probes;
    };
    constexpr float t = kTolerance8;
    constexpr int kIn = kesp::ledra::Mask::FeatherIn;
    constexpr int kOut = kesp::ledra::Mask::FeatherOut;
    constexpr int kBoth = kesp::ledra::Mask::FeatherBoth;
    const std::array<float, 4> small{-15, 5, -10, 10};
    // A feather of 4 is a Gaussian of sigma 2: 1.75 sigma out it keeps 4 %, 2.25 sigma in 98.8 %.
    const std::array<float, 4> tall{-19, 5, -19, 19};
    const Row rows[] = {
        {"grown by 3",
         small,
         {3, 0, kBoth, 0},
         {{7.5f, 0.5f, 1, t},
          {8.5f, 0.5f, 0, t},
          {-17.5f, 0.5f, 1, t},
          {-18.5f, 0.5f, 0, t},
          {0.5f, 12.5f, 1, t},
          {0.5f, 13.5f, 0, t}}},
        {"shrunk by 3",
         small,
         {-3, 0, kBoth, 0},
         {{1.5f, 0.5f, 1, t},
          {2.5f, 0.5f, 0, t},
          {-11.5f, 0.5f, 1, t},
          {-12.5f, 0.5f, 0, t},
          {0.5f, 6.5f, 1, t},
          {0.5f, 7.5f, 0, t}}},
        {"feather in",
         tall,
         {0, 4, kIn, 0},
         {{5.5f, 0.5f, 0.01f, 0.02f}, {4.5f, 0.5f, 0.04f, 0.02f}, {-7.5f, 0.5f, 1, 0.02f}}},
        {"feather out",
         tall,
         {0, 4, kOut, 0},
         {{4.5f, 0.5f, 0.99f, 0.02f}, {5.5f, 0.5f, 0.96f, 0.02f}, {14.5f, 0.5f, 0, 0.02f}}},
        {"feather both", tall, {0, 4, kBoth, 0}, {{4.5f, 0.5f, 0.6f, 0.05f}, {5.5f, 0.5f, 0.4f, 0.05f}}},
        // Corners rounded to radius 6 about (-1, 4) and (-9, -4): (4.5, 9.5) and (-14.5, -9.5) lie
        // 7.8 from them, (2.5, 7.5) lies 4.9 from (-1, 4).
        {"roundness 6",
         small,
         {0, 0, kBoth, 6},
         {{4.5f, 9.5f, 0, t},
          {-14.5f, -9.5f, 0, t},
          {2.5f, 7.5f, 1, t},
          {-5.5f, 8.5f, 1, t},
          {3.5f, 0.5f, 1, t},
          {-1.5f, 0.5f, 1, t},
          {-13.5f, 0.5f, 1, t}}},
        // Rounded, then grown by 2: the edge at x = 7, the corner a circle of 8 about (-1, 4).
        {"rounded and grown",
         small,
         {2, 0, kBoth, 6},
         {{5.5f, 0.5f, 1, t}, {8.5f, 0.5f, 0, t}, {6.5f, 11.5f, 0, t}, {-5.5f, 10.5f, 1, t}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RenderFixture f;
        auto layer = f.AddPlane({1, 0, 0, 1}, 40, 40);
        const auto& r = row.rectangle;
        auto& p = *AddRectangle(*layer, r[0], r[1], r[2], r[3], 0)->Properties();
        p.SetStaticValue("expansion", kesp::ledra::PropertyValue(row.settings.expansion));
        p.SetStaticValue("feather", kesp::ledra::PropertyValue(row.settings.feather));
        p.SetStaticValue("featherMode", kesp::ledra::PropertyValue(row.settings.featherMode));
        p.SetStaticValue("roundness", kesp::ledra::PropertyValue(row.settings.roundness));
        const Picture picture = f.Render();
        for (const Probe& probe : row.probes) {
            const float red =
                picture.At(static_cast<int>(std::floor(32 + probe.x)), static_cast<int>(std::floor(24 - probe.y)))[0];
            EXPECT_NEAR(red, probe.red, probe.tolerance) << "at (" << probe.x << ", " << probe.y << ")";
        }
    }
}
