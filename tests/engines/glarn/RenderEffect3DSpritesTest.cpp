#include "GlarnRenderFixture.h"

#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/effects/Abstract3DEffect.h"
#include "engines/ledra/layers/Effect3DLayer.h"

#include <gtest/gtest.h>

namespace {

using namespace zdtest::glarn;
using kesp::glarn::Effect3DSprite;
using kesp::glarn::Effect3DSpriteBatch;
using kesp::glarn::GlarnCamera;

constexpr int kWidth = 96;
constexpr int kHeight = 64;

struct SpriteScene {
    RenderFixture f{kWidth, kHeight};
    std::shared_ptr<kesp::ledra::Effect3DLayer> layer;
    std::vector<Effect3DSpriteBatch> batches;
    std::vector<double> askedTimes;

    SpriteScene()
    {
        auto effect = kesp::ledra::Abstract3DEffect::Create(qvtl::QvID(), L"Effect");
        layer = kesp::ledra::Effect3DLayer::Create(L"Particles", effect, kWidth, kHeight, 0, 100);
        layer->SetParentCompositionID(f.composition->ID());
        f.composition->Layers().Insert(0, layer);
        f.engine->SetEffect3DSpriteSource(
            [this](const kesp::ledra::Effect3DLayer&, double time, const kesp::glarn::Effect3DScene&) {
                askedTimes.push_back(time);
                return batches;
            });
    }
};

/// Where a point of the shot's space shows through the default camera: the eye at z = zoom
/// looks down -z with a vertical half-angle of 20 degrees, y up, one unit a pixel at z = 0.
std::array<double, 2> Projected(double x, double y, double z)
{
    const double zoom = kHeight * 0.5 / std::tan(20.0 * 3.14159265358979323846 / 180.0);
    const double k = zoom / (zoom - z);
    return {kWidth / 2.0 + x * k, kHeight / 2.0 - y * k};
}

Effect3DSprite Sprite(float x, float y, float z, float size, std::array<float, 4> colour, float angle = 0)
{
    Effect3DSprite s;
    s.position[0] = x;
    s.position[1] = y;
    s.position[2] = z;
    s.size = size;
    s.angle = angle;
    for (int i = 0; i < 4; ++i)
        s.colour[i] = colour[i];
    return s;
}

TEST(RenderEffect3DSpritesTest, FlatSpritesCoverTheirSquaresThroughTheCamera)
{
    struct Case {
        float x, y, z, size;
    } cases[] = {{0, 0, 0, 20}, {20, -10, 0, 10}, {-15, 8, -200, 16}, {10, 5, 50, 12}};
    for (const auto& c : cases) {
        SpriteScene scene;
        scene.batches.push_back({QImage(), 0, {Sprite(c.x, c.y, c.z, c.size, {1, 0, 0, 1})}});
        const Picture picture = scene.f.Render(10);
        ASSERT_TRUE(picture.delivered);
        // The square's corners through the camera: probes a pixel and a half inside and outside.
        const auto low = Projected(c.x - c.size / 2, c.y + c.size / 2, c.z);
        const auto high = Projected(c.x + c.size / 2, c.y - c.size / 2, c.z);
        const int inner[4] = {int(std::ceil(low[0] + 1.5)), int(std::ceil(low[1] + 1.5)), int(high[0] - 2.5),
                              int(high[1] - 2.5)};
        for (int x : {inner[0], inner[2]})
            for (int y : {inner[1], inner[3]})
                EXPECT_TRUE(PixelNear(picture, x, y, {1, 0, 0, 1}, 0.02f)) << c.x << "," << c.y << "," << c.z;
        EXPECT_TRUE(PixelNear(picture, int(low[0] - 2.5), int((low[1] + high[1]) / 2), {0, 0, 0, 1}, 0.02f));
        EXPECT_TRUE(PixelNear(picture, int(high[0] + 2.5), int((low[1] + high[1]) / 2), {0, 0, 0, 1}, 0.02f));
        EXPECT_TRUE(PixelNear(picture, int((low[0] + high[0]) / 2), int(high[1] + 2.5), {0, 0, 0, 1}, 0.02f));
        // Asked at the layer's time of frame 10 at 25 frames a second.
        ASSERT_FALSE(scene.askedTimes.empty());
        EXPECT_NEAR(scene.askedTimes.back(), 400.0, 1e-6);
    }
}

TEST(RenderEffect3DSpritesTest, NearerSpritesCoverFartherOnesAndAlphaBlends)
{
    SpriteScene scene;
    // Listed nearest first: drawing still puts the far one underneath.
    scene.batches.push_back({QImage(), 0, {Sprite(0, 0, 40, 10, {0, 0, 1, 1}), Sprite(0, 0, 0, 30, {0, 1, 0, 1})}});
    scene.batches.push_back({QImage(), 0, {Sprite(-30, 0, 0, 12, {1, 1, 1, 0.5f})}});
    const Picture picture = scene.f.Render(0);
    const auto centre = Projected(0, 0, 0);
    EXPECT_TRUE(PixelNear(picture, int(centre[0]), int(centre[1]), {0, 0, 1, 1}, 0.02f));
    const auto side = Projected(10, 0, 0);
    EXPECT_TRUE(PixelNear(picture, int(side[0]), int(side[1]), {0, 1, 0, 1}, 0.02f));
    const auto half = Projected(-30, 0, 0);
    EXPECT_TRUE(PixelNear(picture, int(half[0]), int(half[1]), {0.5f, 0.5f, 0.5f, 1}, 0.03f));
}

TEST(RenderEffect3DSpritesTest, SpritesAtOneDepthDrawInTheirListedOrder)
{
    // Many overlapping opaque squares at one depth, in two batches: where depths are equal the
    // sprite listed last (batch by batch) lies on top, whatever the count.
    struct Case {
        int count;
        std::array<float, 4> expected;
    } cases[] = {{2, {0, 1, 0, 1}}, {3, {1, 0, 0, 1}}, {64, {0, 1, 0, 1}}, {65, {1, 0, 0, 1}}};
    for (const auto& c : cases) {
        SpriteScene scene;
        std::vector<Effect3DSprite> first;
        std::vector<Effect3DSprite> second;
        for (int i = 0; i < c.count; ++i) {
            const std::array<float, 4> colour =
                i % 2 == 0 ? std::array<float, 4>{1, 0, 0, 1} : std::array<float, 4>{0, 1, 0, 1};
            (i < c.count / 2 ? first : second).push_back(Sprite(0, 0, 0, 20, colour));
        }
        scene.batches.push_back({QImage(), 0, first});
        scene.batches.push_back({QImage(), 0, second});
        const Picture picture = scene.f.Render(0);
        ASSERT_TRUE(picture.delivered);
        const auto centre = Projected(0, 0, 0);
        EXPECT_TRUE(PixelNear(picture, int(centre[0]), int(centre[1]), c.expected, 0.02f)) << c.count;
    }
}

TEST(RenderEffect3DSpritesTest, ATexturedSpriteShowsItsImageTurnedByItsAngle)
{
    // Left half red, right half blue; turned 180 degrees the red shows on the right.
    QImage image(16, 16, QImage::Format_RGBA8888);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixelColor(x, y, x < 8 ? QColor(255, 0, 0) : QColor(0, 0, 255));
    for (float angle : {0.0f, 180.0f}) {
        SpriteScene scene;
        scene.batches.push_back({image, 0, {Sprite(0, 0, 0, 32, {1, 1, 1, 1}, angle)}});
        const Picture picture = scene.f.Render(0);
        const auto left = Projected(-8, 0, 0);
        const auto right = Projected(8, 0, 0);
        const std::array<float, 4> red{1, 0, 0, 1}, blue{0, 0, 1, 1};
        EXPECT_TRUE(PixelNear(picture, int(left[0]), int(left[1]), angle == 0 ? red : blue, 0.03f)) << angle;
        EXPECT_TRUE(PixelNear(picture, int(right[0]), int(right[1]), angle == 0 ? blue : red, 0.03f)) << angle;
    }
}

TEST(RenderEffect3DSpritesTest, NoSourceNoSpritesOrASpriteBehindTheEyeDrawNothing)
{
    {
        SpriteScene behind;
        // The default camera's eye is at z = 32 / tan 20 degrees, about 88.
        behind.batches.push_back({QImage(), 0, {Sprite(0, 0, 120, 30, {1, 1, 1, 1})}});
        const Picture picture = behind.f.Render(0);
        EXPECT_TRUE(PixelNear(picture, kWidth / 2, kHeight / 2, {0, 0, 0, 1}, 0.01f));
    }
    SpriteScene scene;
    const Picture empty = scene.f.Render(0);
    EXPECT_TRUE(PixelNear(empty, kWidth / 2, kHeight / 2, {0, 0, 0, 1}, 0.01f));
    scene.f.engine->SetEffect3DSpriteSource({});
    scene.batches.push_back({QImage(), 0, {Sprite(0, 0, 0, 30, {1, 1, 1, 1})}});
    const Picture unsourced = scene.f.Render(0);
    EXPECT_TRUE(PixelNear(unsourced, kWidth / 2, kHeight / 2, {0, 0, 0, 1}, 0.01f));
}

TEST(RenderEffect3DSpritesTest, OverlappingSpritesOfInterleavedBatchesCompositeFarthestFirst)
{
    // Concentric squares, each batch's sprites at depths between the other's, so that drawing
    // batch by batch would give other colours than drawing in depth order.
    QImage teal(8, 8, QImage::Format_RGBA8888);
    teal.fill(QColor::fromRgbF(0.2, 0.6, 1.0));
    struct Layered {
        int batch;
        float z, size;
        std::array<float, 4> colour;
    };
    struct Case {
        const char* name;
        int blend; // 0 normal, 2 add
        std::vector<Layered> sprites;
    } cases[] = {
        {"over",
         0,
         {{0, -60, 50, {1, 0, 0, 0.6f}},
          {1, -40, 40, {1, 1, 1, 0.5f}},
          {0, -20, 30, {0, 0, 1, 0.7f}},
          {1, 0, 22, {1, 1, 1, 0.4f}},
          {0, 20, 14, {0, 1, 0, 0.5f}}}},
        {"add",
         2,
         {{0, -60, 50, {0.3f, 0, 0, 0.5f}},
          {1, -40, 40, {1, 1, 1, 0.3f}},
          {0, -20, 30, {0, 0, 0.4f, 1}},
          {1, 0, 22, {1, 1, 1, 0.2f}}}},
    };
    for (const auto& c : cases) {
        SpriteScene scene;
        scene.batches.push_back({QImage(), c.blend, {}});
        scene.batches.push_back({teal, c.blend, {}});
        // Listed nearest first within each batch.
        for (auto it = c.sprites.rbegin(); it != c.sprites.rend(); ++it)
            scene.batches[it->batch].sprites.push_back(Sprite(0, 0, it->z, it->size, it->colour));
        const Picture picture = scene.f.Render(0);
        ASSERT_TRUE(picture.delivered);
        const auto centre = Projected(0, 0, 0);
        for (int dx = 0; dx < 40; ++dx) {
            const int px = int(centre[0]) + dx;
            const double x = px + 0.5;
            // The colour over opaque black, farthest first; probes near an edge are skipped.
            std::array<double, 3> expected{0, 0, 0};
            bool nearEdge = false;
            for (const auto& sprite : c.sprites) {
                const double edge = Projected(sprite.size / 2, 0, sprite.z)[0];
                if (std::fabs(x - edge) < 2.0)
                    nearEdge = true;
                if (x > edge)
                    continue;
                const double a = sprite.colour[3];
                const std::array<double, 3> straight = sprite.batch == 1
                    ? std::array<double, 3>{0.2, 0.6, 1.0}
                    : std::array<double, 3>{sprite.colour[0], sprite.colour[1], sprite.colour[2]};
                // Adding onto the integer canvas stops at 1 before the mix by alpha.
                for (int k = 0; k < 3; ++k)
                    expected[k] = c.blend == 0 ? a * straight[k] + (1 - a) * expected[k]
                                               : a * std::min(1.0, expected[k] + straight[k]) + (1 - a) * expected[k];
            }
            if (nearEdge)
                continue;
            EXPECT_TRUE(PixelNear(picture, px, int(centre[1]),
                                  {float(expected[0]), float(expected[1]), float(expected[2]), 1}, 0.02f))
                << c.name << " at " << dx;
        }
    }
}

} // namespace

// A quad that is not billboarded lies in the layer's plane turned by its orientation as a layer's
// rotations turn it (a positive turn about z goes clockwise on screen); its centre of mass, in the
// quad's turned frame, stands at its place, so the quad lies away from that point. The quad is 40
// pixels a side, its left half red and its right half blue; probes well inside and outside:
// a centre of mass 10 pixels to the right puts the quad's centre 10 pixels to the left of its place.
TEST(RenderEffect3DSpritesTest, OrientationAndCentreOfMassPlaceTheQuad)
{
    QImage image(16, 16, QImage::Format_RGBA8888);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixelColor(x, y, x < 8 ? QColor(255, 0, 0) : QColor(0, 0, 255));
    const std::array<float, 4> red{1, 0, 0, 1}, blue{0, 0, 1, 1}, none{0, 0, 0, 1};
    struct Probe {
        double x, y;
        std::array<float, 4> colour;
    };
    struct Case {
        const char* what;
        bool billboard;
        std::array<float, 3> orientation, centreOfMass;
        float angle;
        std::vector<Probe> probes;
    };
    const std::vector<Case> cases = {
        // Turned 60 degrees about y it shows half as wide: within 10 pixels of its centre.
        {"turned about y",
         false,
         {0, 60, 0},
         {0, 0, 0},
         0,
         {{-6, 0, red}, {6, 0, blue}, {-15, 0, none}, {15, 0, none}, {-5, 15, red}}},
        // Turned clockwise a quarter about z its left half is on top.
        {"turned about z", false, {0, 0, 90}, {0, 0, 0}, 0, {{0, 10, red}, {0, -10, blue}, {-25, 0, none}}},
        {"billboarded, its centre of mass to the right",
         true,
         {0, 0, 0},
         {10, 0, 0},
         0,
         {{-25, 0, red}, {5, 0, blue}, {15, 0, none}, {-35, 0, none}}},
        // The angle turns the centre of mass with the quad.
        {"billboarded and turned half round",
         true,
         {0, 0, 0},
         {10, 0, 0},
         180,
         {{25, 0, red}, {5, 0, blue}, {-15, 0, none}, {35, 0, none}}},
        // Turned clockwise a quarter, the centre of mass to its right turns below its centre: the
        // quad lies above its place.
        {"turned about z, its centre of mass to the right",
         false,
         {0, 0, 90},
         {10, 0, 0},
         0,
         {{0, 20, red}, {0, 2, blue}, {0, -15, none}, {-25, 10, none}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SpriteScene scene;
        auto sprite = Sprite(0, 0, 0, 40, {1, 1, 1, 1}, c.angle);
        sprite.billboard = c.billboard;
        for (int k = 0; k < 3; ++k) {
            sprite.orientation[k] = c.orientation[k];
            sprite.centreOfMass[k] = c.centreOfMass[k];
        }
        scene.batches.push_back({image, 0, {sprite}});
        const Picture picture = scene.f.Render(0);
        ASSERT_TRUE(picture.delivered);
        for (const Probe& probe : c.probes) {
            const auto at = Projected(probe.x, probe.y, 0);
            EXPECT_TRUE(PixelNear(picture, int(at[0]), int(at[1]), probe.colour, 0.03f))
                << "probe (" << probe.x << ", " << probe.y << ")";
        }
    }
}
