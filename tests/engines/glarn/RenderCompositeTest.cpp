// Linked after GlarnOpenGLInfoTest.cpp, which needs the process before any context is made.
#include "GlarnRenderFixture.h"

#include "engines/glarn/view/GlarnCamera.h"
#include "engines/glarn/view/GlarnView.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/PointLayer.h"

#include "qvtl/gl/QvTexture.h"
#include "support/TempFolder.h"

#include <QImage>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace zdtest::glarn;
using kesp::glarn::GlarnCamera;
using kesp::glarn::GlarnView;

namespace {

// One step of an 8-bit channel, plus the rounding of an opacity product.
constexpr float kByte = 1.0f / 255.0f;
constexpr float kTolerance8 = 1.5f * kByte;

const std::array<float, 4> kRed{1, 0, 0, 1};

/// Canvas pixel (top-down) whose centre lies inside the world point's pixel.
struct Probe {
    int x;
    int y;
};

Probe PixelOf(const RenderFixture& f, float worldX, float worldY)
{
    return {static_cast<int>(std::floor(f.composition->Width() / 2.0f + worldX)),
            static_cast<int>(std::floor(f.composition->Height() / 2.0f - worldY))};
}

} // namespace

// A red 10 x 10 plane at a known position and opacity over black, grey and transparent
// backgrounds: the composite inside, the background one pixel outside.
TEST(GlarnComposite, PlaneOverBackgrounds)
{
    struct Row {
        std::array<float, 4> background;
        float opacity;
        Point3 position;
    };
    const Row rows[] = {
        {{0, 0, 0, 1}, 100, {0, 0, 0}},
        {{0, 0, 0, 1}, 50, {7, -3, 0}},
        {{0.5f, 0.5f, 0.5f, 1}, 25, {-12, 8, 0}},
        {{0.5f, 0.5f, 0.5f, 1}, 100, {20, 10, 0}},
        {{0, 0, 0, 0}, 100, {-20, -10, 0}},
        {{0, 0, 0, 0}, 40, {3, 3, 0}},
        {{0.2f, 0.4f, 0.6f, 0.5f}, 70, {0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "opacity " << row.opacity << " position (" << row.position.x << ", "
                                        << row.position.y << ") background alpha " << row.background[3]);
        RenderFixture f;
        f.AddPlane(kRed, 10, 10, row.position, row.opacity);
        const Picture picture = f.Render(0, row.background);
        ASSERT_TRUE(picture.delivered);
        ASSERT_EQ(picture.width, 64);
        ASSERT_EQ(picture.height, 48);
        const float a = row.opacity / 100.0f;
        const auto b = Premultiply(row.background);
        const std::array<float, 4> inside{a + (1 - a) * b[0], (1 - a) * b[1], (1 - a) * b[2], a + (1 - a) * b[3]};
        const float x = row.position.x;
        const float y = row.position.y;
        for (const auto& corner : {PixelOf(f, x - 4.5f, y + 4.5f), PixelOf(f, x + 4.5f, y - 4.5f), PixelOf(f, x, y)})
            EXPECT_TRUE(PixelNear(picture, corner.x, corner.y, inside, kTolerance8));
        for (const auto& outside :
             {PixelOf(f, x - 5.5f, y), PixelOf(f, x + 5.5f, y), PixelOf(f, x, y + 5.5f), PixelOf(f, x, y - 5.5f)})
            EXPECT_TRUE(PixelNear(picture, outside.x, outside.y, b, kTolerance8));
    }
}

// Placement through rotation, scale, anchor and a two-level parent chain, against corners worked
// out by hand: each case gives the world rectangle the plane must cover.
TEST(GlarnComposite, TransformsAndParentChain)
{
    struct Case {
        const char* name;
        int width, height;
        Point3 position, anchor;
        float rotation, scaleX, scaleY;
        bool parented;
        float left, right, bottom, top; // expected world rectangle
    };
    // Parents: the grandparent at (4, 2) turned clockwise by 90 degrees, the parent below it at
    // (10, 0) with scale 200 %. A child point p goes to G(P(p)) = (4, 2) + Rcw90(2 p + (10, 0)),
    // Rcw90 (x, y) = (y, -x): a positive rotation turns clockwise on screen.
    const Case cases[] = {
        {"plain", 20, 10, {3, -2, 0}, {0, 0, 0}, 0, 100, 100, false, -7, 13, -7, 3},
        {"anchor", 20, 10, {0, 0, 0}, {-10, 5, 0}, 0, 100, 100, false, 0, 20, -10, 0},
        {"scale", 10, 10, {0, 0, 0}, {0, 0, 0}, 0, 200, 40, false, -10, 10, -2, 2},
        {"rotation", 20, 10, {0, 0, 0}, {0, 0, 0}, 90, 100, 100, false, -5, 5, -10, 10},
        // Turned about the top-left corner: p - anchor in [0, 20] x [-10, 0] goes to (y, -x).
        {"clockwise about a corner", 20, 10, {0, 0, 0}, {-10, 5, 0}, 90, 100, 100, false, -10, 0, -20, 0},
        // and a negative angle the other way: (x, y) goes to (-y, x).
        {"counter-clockwise about a corner", 20, 10, {0, 0, 0}, {-10, 5, 0}, -90, 100, 100, false, 0, 10, 0, 20},
        // Child 20 x 10 at (2, 0): parent space [-8, 12] x [-5, 5]; scaled [-16, 24] x [-10, 10];
        // moved by (10, 0) to [-6, 34] x [-10, 10]; turned clockwise by 90 to [-10, 10] x [-34, 6];
        // moved to [-6, 14] x [-32, 8].
        {"parent chain", 20, 10, {2, 0, 0}, {0, 0, 0}, 0, 100, 100, true, -6, 14, -32, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderFixture f(64, 96);
        auto layer = f.AddPlane(kRed, c.width, c.height, c.position);
        auto& p = *layer->Properties();
        p.SetStaticValue("anchorPoint", kesp::ledra::PropertyValue(c.anchor));
        p.SetStaticValue("rotationZ", kesp::ledra::PropertyValue(c.rotation));
        p.SetStaticValue("scale", kesp::ledra::PropertyValue(kesp::ledra::Scale3D(c.scaleX, c.scaleY, 100.0)));
        if (c.parented) {
            auto grand = kesp::ledra::PointLayer::Create(L"G", 0, 100);
            grand->Properties()->SetStaticValue("position", kesp::ledra::PropertyValue(Point3{4, 2, 0}));
            grand->Properties()->SetStaticValue("rotationZ", kesp::ledra::PropertyValue(90.0f));
            auto parent = kesp::ledra::PointLayer::Create(L"P", 0, 100);
            parent->Properties()->SetStaticValue("position", kesp::ledra::PropertyValue(Point3{10, 0, 0}));
            parent->Properties()->SetStaticValue("scale",
                                                 kesp::ledra::PropertyValue(kesp::ledra::Scale3D(200.0, 200.0, 100.0)));
            parent->SetParentLayerID(grand->ID());
            layer->SetParentLayerID(parent->ID());
            for (const kesp::ledra::LayerPtr& l : {kesp::ledra::LayerPtr(parent), kesp::ledra::LayerPtr(grand)}) {
                l->SetParentCompositionID(f.composition->ID());
                f.composition->Layers().PushBack(l);
            }
        }
        const Picture picture = f.Render();
        const std::array<float, 4> black{0, 0, 0, 1};
        const float midY = (c.bottom + c.top) / 2;
        const float midX = (c.left + c.right) / 2;
        for (const auto& in : {PixelOf(f, c.left + 0.5f, c.bottom + 0.5f), PixelOf(f, c.right - 0.5f, c.bottom + 0.5f),
                               PixelOf(f, c.left + 0.5f, c.top - 0.5f), PixelOf(f, c.right - 0.5f, c.top - 0.5f)})
            EXPECT_TRUE(PixelNear(picture, in.x, in.y, kRed, kTolerance8));
        for (const auto& out : {PixelOf(f, c.left - 0.5f, midY), PixelOf(f, c.right + 0.5f, midY),
                                PixelOf(f, midX, c.bottom - 0.5f), PixelOf(f, midX, c.top + 0.5f)})
            EXPECT_TRUE(PixelNear(picture, out.x, out.y, black, kTolerance8));
    }
}

// A 2D layer is drawn flat whatever its depth: far in front of, far behind and between the old
// depth limits, and as the child of a 3D null far away. The picture is that of the same plane at
// z = 0, moved by the parent's x and y.
TEST(GlarnComposite, TwoDLayersAreDrawnAtAnyDepth)
{
    struct Row {
        const char* name;
        Point3 position;
        bool underThreeDNull; // the null is 3D, at (5, -3, 100)
    };
    const Row rows[] = {
        {"z 0", {0, 0, 0}, false},
        {"z 30", {-4, 2, 30}, false},
        {"z -30", {6, -1, -30}, false},
        {"z -0.5", {2, 2, -0.5f}, false},
        {"z 5000", {0, 3, 5000}, false},
        {"z -5000", {-3, 0, -5000}, false},
        {"child of a 3D null", {1, 2, 0}, true},
    };
    const std::array<float, 4> black{0, 0, 0, 1};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RenderFixture f;
        auto layer = f.AddPlane(kRed, 10, 10, row.position);
        float x = row.position.x;
        float y = row.position.y;
        if (row.underThreeDNull) {
            auto null = kesp::ledra::PointLayer::Create(L"Null", 0, 100);
            null->SetDimension(kesp::ledra::LayerDimensions_3DUnrolled);
            null->Properties()->SetStaticValue("position", kesp::ledra::PropertyValue(Point3{5, -3, 100}));
            null->SetParentCompositionID(f.composition->ID());
            f.composition->Layers().PushBack(null);
            layer->SetParentLayerID(null->ID());
            x += 5;
            y -= 3;
        }
        const Picture picture = f.Render();
        ASSERT_TRUE(picture.delivered);
        for (const auto& in : {PixelOf(f, x - 4.5f, y + 4.5f), PixelOf(f, x + 4.5f, y - 4.5f), PixelOf(f, x, y)})
            EXPECT_TRUE(PixelNear(picture, in.x, in.y, kRed, kTolerance8));
        for (const auto& out : {PixelOf(f, x - 5.5f, y), PixelOf(f, x + 5.5f, y)})
            EXPECT_TRUE(PixelNear(picture, out.x, out.y, black, kTolerance8));
    }
}

// 2D layers stack by the layer order alone: the upper layer covers the lower one whichever of
// the two lies nearer in depth.
TEST(GlarnComposite, TwoDLayersStackByOrderNotDepth)
{
    const std::array<float, 4> green{0, 1, 0, 1};
    for (const float upperZ : {-40.0f, 0.0f, 40.0f}) {
        SCOPED_TRACE(testing::Message() << "upper layer at z " << upperZ);
        RenderFixture f;
        f.AddPlane(green, 20, 20, {0, 0, -upperZ});
        f.AddPlane(kRed, 10, 10, {0, 0, upperZ}); // added last: on top
        const Picture picture = f.Render();
        EXPECT_TRUE(PixelNear(picture, 32, 24, kRed, kTolerance8));
        EXPECT_TRUE(PixelNear(picture, 32 + 8, 24, green, kTolerance8));
    }
}

// Edges are smooth: a turned square's edge pixels take the share of the pixel it covers, worked
// out here by sampling each pixel 16 x 16 times, and the picture's sum equals the square's area.
TEST(GlarnComposite, TurnedEdgesAreSmooth)
{
    for (const float angle : {45.0f, 30.0f, 10.0f}) {
        SCOPED_TRACE(testing::Message() << "turned by " << angle);
        RenderFixture f(96, 96);
        const float side = 40;
        auto layer = f.AddPlane(kRed, 40, 40, {0.25f, -0.5f, 0});
        layer->Properties()->SetStaticValue("rotationZ", kesp::ledra::PropertyValue(angle));
        const Picture picture = f.Render(0, {0, 0, 0, 0});
        const double a = angle * M_PI / 180.0;
        // Clockwise on screen: the square's own axes are (cos, -sin) and (sin, cos), y up.
        const auto inside = [&](double x, double y) {
            const double dx = x - 0.25, dy = y + 0.5;
            const double u = dx * std::cos(a) - dy * std::sin(a);
            const double v = dx * std::sin(a) + dy * std::cos(a);
            return std::abs(u) <= side / 2 && std::abs(v) <= side / 2;
        };
        double sum = 0;
        int partial = 0;
        float worst = 0;
        for (int py = 0; py < 96; ++py) {
            for (int px = 0; px < 96; ++px) {
                int covered = 0;
                for (int sy = 0; sy < 16; ++sy)
                    for (int sx = 0; sx < 16; ++sx)
                        covered += inside(px - 48 + (sx + 0.5) / 16.0, 48 - py - (sy + 0.5) / 16.0) ? 1 : 0;
                const float expected = covered / 256.0f;
                const float red = picture.At(px, py)[0];
                sum += red;
                worst = std::max(worst, std::abs(red - expected));
                partial += red > 0.1f && red < 0.9f ? 1 : 0;
            }
        }
        EXPECT_NEAR(sum, side * side, side * side * 0.005);
        EXPECT_LE(worst, 0.2f) << "a pixel's share differs from the area it covers";
        EXPECT_GT(partial, 40) << "edge pixels take intermediate values";
    }
}

// With pixels twice as wide as high, a plane 20 units wide covers 10 pixels.
TEST(GlarnComposite, PixelAspectRatioSqueezesHorizontally)
{
    RenderFixture f(64, 48, 2.0);
    f.AddPlane(kRed, 20, 10);
    const Picture picture = f.Render();
    const std::array<float, 4> black{0, 0, 0, 1};
    for (int x = 27; x < 37; ++x)
        EXPECT_TRUE(PixelNear(picture, x, 24, kRed, kTolerance8)) << x;
    EXPECT_TRUE(PixelNear(picture, 26, 24, black, kTolerance8));
    EXPECT_TRUE(PixelNear(picture, 37, 24, black, kTolerance8));
    EXPECT_TRUE(PixelNear(picture, 32, 18, black, kTolerance8));
    EXPECT_TRUE(PixelNear(picture, 32, 19, kRed, kTolerance8));
}

// Downsample 2 fills half the size: the view's canvas reports it, and the plane shrinks.
TEST(GlarnComposite, DownsampleHalvesTheCanvas)
{
    RenderFixture f;
    f.AddPlane(kRed, 20, 20, {8, 4, 0});
    const Picture picture = f.Render(0, {0, 0, 0, 1}, 2);
    ASSERT_EQ(picture.width, 32);
    ASSERT_EQ(picture.height, 24);
    // World [-2, 18] x [-6, 14]: full-size columns [30, 50), rows [10, 30); halved [15, 25), [5, 15).
    const std::array<float, 4> black{0, 0, 0, 1};
    EXPECT_TRUE(PixelNear(picture, 15, 5, kRed, kTolerance8));
    EXPECT_TRUE(PixelNear(picture, 24, 14, kRed, kTolerance8));
    EXPECT_TRUE(PixelNear(picture, 14, 10, black, kTolerance8));
    EXPECT_TRUE(PixelNear(picture, 25, 10, black, kTolerance8));
    EXPECT_TRUE(PixelNear(picture, 20, 4, black, kTolerance8));
    EXPECT_TRUE(PixelNear(picture, 20, 15, black, kTolerance8));

    auto view = GlarnView::Create(64, 48, 2, 1000);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->DownsampleValue(), 2);
    EXPECT_EQ(view->Canvas()->AssetWidth(), 64);
    EXPECT_EQ(view->Canvas()->TopRight(), (std::array<int, 2>{32, 24}));
    ASSERT_EQ(f.engine->SetComposition(f.composition, 0, view), 0);
    ASSERT_EQ(f.engine->Render(view), 0);
    // The view's canvas holds the same half-size frame (row 0 at the bottom).
    std::vector<std::uint8_t> texels(
        static_cast<std::size_t>(view->Canvas()->Texture()->Width() * view->Canvas()->Texture()->Height() * 4));
    glBindTexture(GL_TEXTURE_2D, view->Canvas()->Texture()->Name());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    const int textureWidth = view->Canvas()->Texture()->Width();
    const auto texel = [&](int x, int yTopDown) {
        const std::size_t i = static_cast<std::size_t>(((23 - yTopDown) * textureWidth + x) * 4);
        return std::array<int, 4>{texels[i], texels[i + 1], texels[i + 2], texels[i + 3]};
    };
    EXPECT_EQ(texel(20, 10), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(texel(14, 10), (std::array<int, 4>{0, 0, 0, 255}));
    EXPECT_TRUE(GlarnView::Create(0, 48, 1, 1000) == nullptr);
}

// Layers outside their span or hidden draw nothing; the list is drawn bottom-up (top first).
TEST(GlarnComposite, SpanVisibilityAndOrder)
{
    RenderFixture f;
    auto bottom = f.AddPlane({0, 0, 1, 1}, 20, 20);
    auto top = f.AddPlane(kRed, 10, 10);
    top->SetStartFrame(5);
    top->SetEndFrame(10);
    const std::array<float, 4> blue{0, 0, 1, 1};
    EXPECT_TRUE(PixelNear(f.Render(4), 32, 24, blue, kTolerance8));
    EXPECT_TRUE(PixelNear(f.Render(5), 32, 24, kRed, kTolerance8));
    EXPECT_TRUE(PixelNear(f.Render(9), 32, 24, kRed, kTolerance8));
    EXPECT_TRUE(PixelNear(f.Render(10), 32, 24, blue, kTolerance8));
    top->SetVisible(false);
    EXPECT_TRUE(PixelNear(f.Render(6), 32, 24, blue, kTolerance8));
}

// The default camera shows z = 0 exactly as a flat render; it stands on the viewer's side and
// looks along -z: a plane twice as far (at -zoom) is half as wide; one behind it (at +2 zoom) is
// not drawn.
TEST(GlarnComposite, DefaultCamera)
{
    RenderFixture flat;
    flat.AddPlane(kRed, 21, 13, {5, -3, 0}, 60);
    flat.AddPlane({0, 1, 0, 1}, 8, 30, {-10, 4, 0});
    RenderFixture deep;
    deep.AddPlane(kRed, 21, 13, {5, -3, 0}, 60)->SetDimension(kesp::ledra::LayerDimensions_3DPlane);
    deep.AddPlane({0, 1, 0, 1}, 8, 30, {-10, 4, 0})->SetDimension(kesp::ledra::LayerDimensions_3DPlane);
    const Picture a = flat.Render();
    const Picture b = deep.Render();
    ASSERT_EQ(a.values.size(), b.values.size());
    // Edge pixels take their covered share from the screen gradient, which the two projections
    // give within rounding: one 8-bit step.
    float worst = 0;
    for (std::size_t i = 0; i < a.values.size(); ++i)
        worst = std::max(worst, std::abs(a.values[i] - b.values[i]));
    EXPECT_LE(worst, kTolerance8) << "the default camera differs from the flat projection";

    const float zoom = static_cast<float>(GlarnCamera::DefaultZoom(48));
    RenderFixture far;
    far.AddPlane(kRed, 40, 20, {0, 0, -zoom})->SetDimension(kesp::ledra::LayerDimensions_3DPlane);
    const Picture half = far.Render();
    const std::array<float, 4> black{0, 0, 0, 1};
    // Twice the distance: 20 x 10 pixels around the centre.
    EXPECT_TRUE(PixelNear(half, 22, 24, kRed, kTolerance8));
    EXPECT_TRUE(PixelNear(half, 41, 24, kRed, kTolerance8));
    EXPECT_TRUE(PixelNear(half, 21, 24, black, kTolerance8));
    EXPECT_TRUE(PixelNear(half, 42, 24, black, kTolerance8));
    EXPECT_TRUE(PixelNear(half, 32, 19, kRed, kTolerance8));
    EXPECT_TRUE(PixelNear(half, 32, 18, black, kTolerance8));

    RenderFixture behind;
    behind.AddPlane(kRed, 40, 20, {0, 0, 2 * zoom})->SetDimension(kesp::ledra::LayerDimensions_3DPlane);
    const Picture none = behind.Render();
    for (int y = 0; y < none.height; y += 3)
        for (int x = 0; x < none.width; x += 3)
            ASSERT_TRUE(PixelNear(none, x, y, black, kTolerance8));
}

// A cancel from another thread ends a 50-layer render within one layer, and nothing is delivered.
TEST(GlarnComposite, CancelFromAnotherThread)
{
    zdtest::TempFolder folder;
    RenderFixture f(512, 512);
    // Pictures decoded on first use make each layer take a while on the render thread.
    for (int i = 0; i < 50; ++i) {
        QImage image(512, 512, QImage::Format_RGB32);
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x)
                image.setPixel(x, y, qRgb((x * 7 + i) & 255, (y * 13) & 255, (x ^ y) & 255));
        const QString path = folder.Path(QString("layer%1.png").arg(i));
        ASSERT_TRUE(image.save(path));
        f.AddLayer(kesp::ledra::ImageAsset::Create(path.toStdWString()), {0, 0, 0}, 50);
    }
    std::atomic<int> drawnAtCancel{-1};
    std::thread canceller([&] {
        while (f.engine->LayersDrawn() < 10)
            std::this_thread::yield();
        f.engine->CancelRender();
        drawnAtCancel = f.engine->LayersDrawn();
    });
    int result = 0;
    const Picture picture = f.Render(0, {0, 0, 0, 1}, 1, 1000, &result);
    canceller.join();
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(picture.delivered);
    EXPECT_LE(f.engine->LayersDrawn(), drawnAtCancel + 1);
    EXPECT_LT(f.engine->LayersDrawn(), 50);

    f.engine->SetCancelRender(false);
    EXPECT_EQ(f.Render(0).delivered, true);
    EXPECT_EQ(f.engine->LayersDrawn(), 50);
}

// Requests of size 0 or above the largest texture fail and deliver nothing.
TEST(GlarnComposite, BadFrameRequests)
{
    RenderFixture f;
    f.AddPlane(kRed, 10, 10);
    const int max = kesp::glarn::GlarnOpenGLInfo::MaxTextureWidth();
    ASSERT_GT(max, 0);
    for (const auto& size : {std::array<int, 2>{0, 48}, {64, 0}, {max + 1, 48}, {64, -3}}) {
        kesp::glarn::FrameRequest request;
        request.width = size[0];
        request.height = size[1];
        bool delivered = false;
        request.deliver = [&](const void*, int, int, int) { delivered = true; };
        EXPECT_EQ(f.engine->RenderFrame(f.composition, 0, request, nullptr), 1);
        EXPECT_FALSE(delivered);
    }
    // A request of another size than the shot is scaled to it.
    kesp::glarn::FrameRequest request;
    request.width = 128;
    request.height = 96;
    int width = 0;
    request.deliver = [&](const void*, int w, int, int rowBytes) {
        width = w;
        EXPECT_EQ(rowBytes, 128 * 4);
    };
    EXPECT_EQ(f.engine->RenderFrame(f.composition, 0, request, nullptr), 0);
    EXPECT_EQ(width, 128);
}

TEST(GlarnComposite, BufferSupport)
{
    zdtest::SharedGLContext();
    using kesp::glarn::GlarnOpenGLInfo;
    ASSERT_TRUE(GlarnOpenGLInfo::InitializeOpenGLInfo(0));
    const int max = GlarnOpenGLInfo::MaxTextureWidth();
    EXPECT_TRUE(GlarnOpenGLInfo::IsBufferSupported(0, 1920, 1080, 1002)) << "video memory unknown";
    EXPECT_FALSE(GlarnOpenGLInfo::IsBufferSupported(0, max + 1, 1080, 1000));
    EXPECT_FALSE(GlarnOpenGLInfo::IsBufferSupported(0, 1920, GlarnOpenGLInfo::MaxTextureHeight() + 1, 1000));
    ASSERT_TRUE(GlarnOpenGLInfo::InitializeOpenGLInfo(64));
    EXPECT_TRUE(GlarnOpenGLInfo::IsBufferSupported(0, 1920, 1080, 1000));
    EXPECT_FALSE(GlarnOpenGLInfo::IsBufferSupported(3, 4096, 2160, 1002)) << "far above 64 MB";
    ASSERT_TRUE(GlarnOpenGLInfo::InitializeOpenGLInfo(0));
}

// A camera layer looks along its -z and sees 3D layers from its place: at its "zoom" distance
// in front of it maps one to one, twice as far is half as wide, a move of the camera moves the
// picture the other way, and a layer nearer than the near clip is not drawn.
TEST(GlarnComposite, CameraLayer)
{
    struct Row {
        Point3 camera;
        float planeZ;
        float left, right; // expected columns [left, right) of the plane's row 24
    };
    const Row rows[] = {
        {{0, 0, 500}, 0, 12, 52},
        {{0, 0, 500}, -500, 22, 42},
        {{0, 0, 1000}, 500, 12, 52},
        {{6, 0, 500}, 0, 6, 46},
    };
    const std::array<float, 4> black{0, 0, 0, 1};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "camera x " << row.camera.x << " plane z " << row.planeZ);
        RenderFixture f;
        f.AddPlane(kRed, 40, 20, {0, 0, row.planeZ})->SetDimension(kesp::ledra::LayerDimensions_3DPlane);
        auto camera = kesp::ledra::CameraLayer::Create(L"Camera", 0, 100);
        camera->Properties()->SetStaticValue("position", kesp::ledra::PropertyValue(row.camera));
        camera->Properties()->SetStaticValue("zoom", kesp::ledra::PropertyValue(500.0f));
        camera->SetParentCompositionID(f.composition->ID());
        f.composition->Layers().Insert(0, camera);
        const Picture picture = f.Render();
        EXPECT_TRUE(PixelNear(picture, static_cast<int>(row.left), 24, kRed, kTolerance8));
        EXPECT_TRUE(PixelNear(picture, static_cast<int>(row.right) - 1, 24, kRed, kTolerance8));
        EXPECT_TRUE(PixelNear(picture, static_cast<int>(row.left) - 1, 24, black, kTolerance8));
        EXPECT_TRUE(PixelNear(picture, static_cast<int>(row.right), 24, black, kTolerance8));
    }
    RenderFixture f;
    f.AddPlane(kRed, 40, 20, {0, 0, 499.5f})->SetDimension(kesp::ledra::LayerDimensions_3DPlane);
    auto camera = kesp::ledra::CameraLayer::Create(L"Camera", 0, 100);
    camera->Properties()->SetStaticValue("position", kesp::ledra::PropertyValue(Point3{0, 0, 500}));
    camera->SetNearClip(1.0f);
    camera->SetParentCompositionID(f.composition->ID());
    f.composition->Layers().Insert(0, camera);
    EXPECT_TRUE(PixelNear(f.Render(), 32, 24, black, kTolerance8)) << "nearer than the near clip";
}

// A second request is served from the same render, at its own size and pixel format; an invalid
// second request fails the call before anything is delivered.
TEST(GlarnComposite, SecondRequestFromTheSameRender)
{
    RenderFixture f;
    f.AddPlane(kRed, 20, 20, {0, 0, 0}, 50);
    kesp::glarn::FrameRequest first;
    first.width = 64;
    first.height = 48;
    kesp::glarn::FrameRequest second;
    second.width = 32;
    second.height = 24;
    second.pixelFormat = kesp::glarn::FrameRequest::PixelFormat_RGBA32F;
    std::array<int, 4> firstCentre{};
    std::array<float, 4> secondCentre{};
    int delivered = 0;
    first.deliver = [&](const void* pixels, int w, int, int rowBytes) {
        ++delivered;
        EXPECT_EQ(w, 64);
        const auto* p = static_cast<const std::uint8_t*>(pixels) + 24 * rowBytes + 32 * 4;
        firstCentre = {p[0], p[1], p[2], p[3]};
    };
    second.deliver = [&](const void* pixels, int w, int, int rowBytes) {
        ++delivered;
        EXPECT_EQ(w, 32);
        EXPECT_EQ(rowBytes, 32 * 16);
        std::memcpy(secondCentre.data(), static_cast<const std::uint8_t*>(pixels) + 12 * rowBytes + 16 * 16, 16);
    };
    ASSERT_EQ(f.engine->RenderFrame(f.composition, 0, first, &second), 0);
    EXPECT_EQ(delivered, 2);
    EXPECT_NEAR(firstCentre[0], 128, 1) << "half red over black";
    EXPECT_EQ(firstCentre[3], 255);
    EXPECT_NEAR(secondCentre[0], firstCentre[0] / 255.0f, kTolerance8) << "read from the same 8-bit canvas";
    EXPECT_NEAR(secondCentre[3], 1.0f, kTolerance8);

    delivered = 0;
    second.width = 0;
    EXPECT_EQ(f.engine->RenderFrame(f.composition, 0, first, &second), 1);
    EXPECT_EQ(delivered, 0);
}

// A request's own cancel query ends its render between layers, delivering nothing, and leaves
// the engine's cancel flag alone.
TEST(GlarnComposite, RequestCancelQuery)
{
    RenderFixture f;
    for (int i = 0; i < 5; ++i)
        f.AddPlane(kRed, 10, 10, {float(i), 0, 0});
    kesp::glarn::FrameRequest request;
    request.width = 64;
    request.height = 48;
    int asked = 0;
    request.isCancelled = [&] { return ++asked > 2; };
    bool delivered = false;
    request.deliver = [&](const void*, int, int, int) { delivered = true; };
    EXPECT_EQ(f.engine->RenderFrame(f.composition, 0, request, nullptr), 1);
    EXPECT_FALSE(delivered);
    EXPECT_EQ(f.engine->LayersDrawn(), 2);
    EXPECT_FALSE(f.engine->IsRenderCancelled());
    request.isCancelled = nullptr;
    EXPECT_EQ(f.engine->RenderFrame(f.composition, 0, request, nullptr), 0);
    EXPECT_TRUE(delivered);
}

// A shot wider than the largest texture (a size read from a project) renders into a canvas
// clamped to it: the request gets the whole shot, scaled, and nothing oversized is allocated.
TEST(GlarnComposite, ShotWiderThanTheLargestTexture)
{
    zdtest::SharedGLContext();
    const int max = kesp::glarn::GlarnOpenGLInfo::MaxTextureWidth();
    ASSERT_GT(max, 0);
    const int width = max + 1024;
    RenderFixture f(width, 16);
    f.AddPlane(kRed, width / 2, 16);
    kesp::glarn::FrameRequest request;
    request.width = 64;
    request.height = 16;
    Picture picture;
    request.deliver = [&](const void* pixels, int w, int h, int rowBytes) {
        picture.width = w;
        picture.height = h;
        for (int y = 0; y < h; ++y)
            for (int i = 0; i < w * 4; ++i)
                picture.values.push_back(static_cast<const std::uint8_t*>(pixels)[y * rowBytes + i] / 255.0f);
    };
    ASSERT_EQ(f.engine->RenderFrame(f.composition, 0, request, nullptr), 0);
    ASSERT_EQ(picture.width, 64);
    // The plane covers the middle half: columns [16, 48) of 64.
    for (const int x : {17, 32, 46})
        EXPECT_TRUE(PixelNear(picture, x, 8, kRed, kTolerance8)) << x;
    for (const int x : {2, 14, 49, 61})
        EXPECT_TRUE(PixelNear(picture, x, 8, {0, 0, 0, 1}, kTolerance8)) << x;

    auto view = GlarnView::Create(64, 16, 1, 1000);
    ASSERT_TRUE(view);
    view->Canvas()->Update(width, 16, 1);
    EXPECT_LE(view->Canvas()->Texture()->Width(), max) << "a view's canvas grows no wider than the largest texture";
    EXPECT_EQ(view->Canvas()->TopRight()[0], view->Canvas()->Texture()->Width());
    EXPECT_FALSE(GlarnView::Create(max + 1, 16, 1, 1000)) << "a view is never made larger than the largest texture";
}

// An upright plane of any size and place: each pixel takes the plane's colour times the share of
// it the plane covers (worked out here as the overlap of the pixel with the rectangle along each
// axis), its inside whole, its edge pixels in between, nothing lost or drawn twice where the
// inside meets the edges; over a backdrop that the blend reads as well.
TEST(GlarnComposite, AnUprightPlaneTakesTheShareOfEveryPixelItCovers)
{
    constexpr int kW = 101;
    constexpr int kH = 77;
    struct Case {
        const char* name;
        int width, height;
        float x, y, scaleX, scaleY, opacity;
        bool add;
        bool overGrey = false;
    };
    const Case cases[] = {
        {"fractional place", 61, 37, 0.3f, -0.45f, 100, 100, 100, false},
        {"scaled, faded", 80, 50, -3.7f, 2.2f, 73.5f, 61.25f, 60, false},
        {"mirrored", 70, 40, 1.6f, 0.8f, -90, 100, 100, false},
        {"past the frame", 300, 30, 0.4f, -7.3f, 100, 100, 80, false},
        {"too small to split", 12, 9, 0.5f, 0.25f, 100, 100, 100, false},
        {"added over grey", 57, 33, 0.7f, -1.1f, 100, 100, 50, true, true},
        // Opaque at full strength over a backdrop: the whole pixels hide it, the edges show it.
        {"opaque over grey", 61, 37, 0.3f, -0.45f, 100, 100, 100, false, true},
        {"opaque, scaled, over grey", 80, 50, -3.7f, 2.2f, 73.5f, 61.25f, 100, false, true},
        {"opaque past the frame over grey", 300, 31, 0.4f, -7.3f, 100, 100, 100, false, true},
        {"opaque, the frame exactly, over grey", kW, kH, 0, 0, 100, 100, 100, false, true},
        {"opaque beyond the frame over grey", 140, 90, -2.3f, 1.7f, 100, 100, 100, false, true},
        {"opaque, short of the frame's left edge, over grey", kW, kH, 0.3f, 0, 100, 100, 100, false, true},
        {"opaque, short of the frame's top edge, over grey", kW + 4, kH, 0, -0.25f, 100, 100, 100, false, true},
        // Opaque with every edge on a pixel edge: each pixel covered wholly or not at all.
        {"opaque on whole pixels", 61, 37, -5, 4, 100, 100, 100, false},
        {"opaque on whole pixels over grey", 61, 37, 3, -2, 100, 100, 100, false, true},
        {"opaque on whole pixels, mirrored, over grey", 70, 40, 0.5f, 1.5f, -100, 100, 100, false, true},
        {"opaque on whole pixels, scaled, over grey", 80, 50, 0.5f, 0.5f, 50, 60, 100, false, true},
        {"opaque on whole pixels past the frame over grey", 300, 31, 0.5f, -7, 100, 100, 100, false, true},
    };
    const std::array<float, 4> colour{0.8f, 0.6f, 0.3f, 1};
    const float grey = 0.25f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderFixture f(kW, kH);
        if (c.overGrey)
            f.AddPlane({grey, grey, grey, 1}, kW, kH);
        auto layer = f.AddPlane(colour, c.width, c.height, {c.x, c.y, 0}, c.opacity);
        layer->Properties()->SetStaticValue(
            "scale", kesp::ledra::PropertyValue(kesp::ledra::Scale3D(c.scaleX, c.scaleY, 100.0)));
        if (c.add)
            layer->SetBlendMode(kesp::ledra::Blend_Add);
        const Picture picture = f.Render(0, {0, 0, 0, 1});
        ASSERT_TRUE(picture.delivered);
        // The rectangle in pixels from the top left; the origin is the frame's centre, y up.
        const double halfW = c.width * std::abs(c.scaleX) / 200.0;
        const double halfH = c.height * std::abs(c.scaleY) / 200.0;
        const double left = kW / 2.0 + c.x - halfW, right = kW / 2.0 + c.x + halfW;
        const double top = kH / 2.0 - c.y - halfH, bottom = kH / 2.0 - c.y + halfH;
        const auto overlap = [](double a0, double a1, int p) {
            return std::clamp(std::min(a1, p + 1.0) - std::max(a0, double(p)), 0.0, 1.0);
        };
        int whole = 0;
        int partial = 0;
        float worst = 0;
        for (int py = 0; py < kH; ++py) {
            for (int px = 0; px < kW; ++px) {
                const double share = overlap(left, right, px) * overlap(top, bottom, py) * c.opacity / 100.0;
                const auto p = picture.At(px, py);
                for (int i = 0; i < 3; ++i) {
                    // Over an opaque backdrop b: (1 - a) b + a B(b, c), B the blend's own colour.
                    const double b = c.overGrey ? grey : 0.0;
                    const double mixed = c.add ? std::min(1.0, b + colour[std::size_t(i)]) : colour[std::size_t(i)];
                    const double expected = (1.0 - share) * b + share * mixed;
                    worst = std::max(worst, float(std::abs(p[std::size_t(i)] - expected)));
                }
                whole += share * 100.0 / c.opacity > 0.999 ? 1 : 0;
                partial += share > 0.01 && share * 100.0 / c.opacity < 0.99 ? 1 : 0;
            }
        }
        EXPECT_LE(worst, kTolerance8) << "a pixel's colour differs from the share it covers";
        EXPECT_GT(whole, 0);
        const bool edgesInFrame = left > 0.0 || right < kW || top > 0.0 || bottom < kH;
        const auto onPixelEdge = [](double edge) { return std::abs(edge - std::round(edge)) < 1e-9; };
        if (onPixelEdge(left) && onPixelEdge(right) && onPixelEdge(top) && onPixelEdge(bottom)) {
            EXPECT_EQ(partial, 0);
        } else if (edgesInFrame) {
            EXPECT_GT(partial, 0);
        }
    }
}
