#include "GlarnRenderFixture.h"

#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"

using namespace zdtest::glarn;
using Point2 = qvtl::matl::QvPoint<2, float>;

namespace {

constexpr float kTolerance8 = 1.5f / 255.0f;

/// Adds a rectangular mask [left, right] x [bottom, top] (plane coordinates) to the layer.
kesp::ledra::MaskPtr AddRectangle(kesp::ledra::AbstractLayer& layer, float left, float right, float bottom, float top,
                                  int mode)
{
    auto mask = kesp::ledra::Mask::Create(layer.ID(), L"Mask");
    for (const auto& corner : {std::array<float, 2>{left, bottom}, {right, bottom}, {right, top}, {left, top}}) {
        auto point = kesp::ledra::PathPoint::Create(mask->Path()->ID(), {corner[0], corner[1]});
        point->SetLinear(true);
        mask->Path()->Points().PushBack(point);
    }
    mask->Path()->SetClosed(true);
    mask->Properties()->SetStaticValue("blendMode", kesp::ledra::PropertyValue(mode));
    layer.Masks().PushBack(mask);
    return mask;
}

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
// centre = position + R(rotation) (-anchor), turning counter-clockwise with +y up.
TEST(GlarnMask, BezierPathInTheMasksTransform)
{
    struct Row {
        Point2 position, anchor;
        float rotation;
        std::array<float, 2> centre; // where the circle's centre lands, plane coordinates
    };
    const Row rows[] = {
        {{0, 0}, {0, 0}, 0, {0, 0}},
        {{8, -4}, {0, 0}, 0, {8, -4}},
        {{8, -4}, {5, 0}, 0, {3, -4}},
        {{8, -4}, {5, 0}, 90, {8, -9}}, // R90 (-5, 0) = (0, -5)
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
