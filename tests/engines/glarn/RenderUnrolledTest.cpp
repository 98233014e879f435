// Linked after GlarnOpenGLInfoTest.cpp, which needs the process before any context is made.
#include "GlarnRenderFixture.h"

#include "engines/glarn/GlarnSelect.h"
#include "engines/ledra/layers/CameraLayer.h"

#include <cmath>

using namespace zdtest::glarn;
namespace ledra = kesp::ledra;

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 64;
constexpr float kTolerance8 = 1.5f / 255.0f;
const std::array<float, 4> kRed{1, 0, 0, 1};
const std::array<float, 4> kGreen{0, 1, 0, 1};
const std::array<float, 4> kBlue{0, 0, 1, 1};
const std::array<float, 4> kBlack{0, 0, 0, 1};

/// A shot nested in the fixture's project (same settings as the outer shot) with helpers to
/// fill it.
struct Nested {
    explicit Nested(RenderFixture& f, const wchar_t* name = L"Inner")
        : f(f)
    {
        shot = ledra::CompositionAsset::Create(name, f.composition->Settings());
        f.project->Assets().All().PushBack(shot);
    }

    std::shared_ptr<ledra::AssetLayer> AddPlane(const std::array<float, 4>& colour, int side, const Point3& position,
                                                ledra::LayerDimensions dimension = ledra::LayerDimensions_3DPlane)
    {
        auto solid = ledra::SolidAsset::Create(
            L"Plane", ledra::KespColor(colour[0], colour[1], colour[2], colour[3], false), side, side, 1.0);
        f.project->Assets().All().PushBack(solid);
        return AddLayer(solid, position, dimension);
    }

    std::shared_ptr<ledra::AssetLayer> AddLayer(const std::shared_ptr<ledra::AbstractAsset>& asset,
                                                const Point3& position, ledra::LayerDimensions dimension)
    {
        auto layer = ledra::AssetLayer::Create(asset->ID(), L"Inner layer", 0, 100, true, false);
        layer->Properties()->SetStaticValue("position", ledra::PropertyValue(position));
        layer->SetDimension(dimension);
        layer->SetParentCompositionID(shot->ID());
        shot->Layers().Insert(0, layer);
        return layer;
    }

    RenderFixture& f;
    std::shared_ptr<ledra::CompositionAsset> shot;
};

/// Adds a camera layer at `position` with "zoom" `zoom`, turned `turnY` degrees about its y.
std::shared_ptr<ledra::CameraLayer> AddCamera(const std::shared_ptr<ledra::CompositionAsset>& shot,
                                              const Point3& position, float zoom, float turnY = 0.0f)
{
    auto camera = ledra::CameraLayer::Create(L"Camera", 0, 100);
    camera->Properties()->SetStaticValue("position", ledra::PropertyValue(position));
    camera->Properties()->SetStaticValue("zoom", ledra::PropertyValue(zoom));
    camera->Properties()->SetStaticValue("rotationY", ledra::PropertyValue(turnY));
    camera->SetParentCompositionID(shot->ID());
    shot->Layers().Insert(0, camera);
    return camera;
}

/// The largest difference of a channel between two pictures of the same size.
float LargestDifference(const Picture& a, const Picture& b)
{
    EXPECT_EQ(a.values.size(), b.values.size());
    float most = 0.0f;
    for (std::size_t i = 0; i < std::min(a.values.size(), b.values.size()); ++i)
        most = std::max(most, std::fabs(a.values[i] - b.values[i]));
    return most;
}

/// The columns [left, right) a plane of `side` centred at world (x, 0, z) covers on the middle
/// row, seen by a camera at (0, 0, cameraZ) looking along -z with "zoom" `zoom`.
std::array<double, 2> ProjectedColumns(double side, double x, double z, double cameraZ, double zoom)
{
    const double scale = zoom / (cameraZ - z);
    return {kWidth / 2.0 + (x - side / 2.0) * scale, kWidth / 2.0 + (x + side / 2.0) * scale};
}

} // namespace

// A nested shot unrolled shows its inner layers as a "3D Plane" layer shows its picture, through
// an outer camera turned 30 degrees: an inner 3D plane at z = 0 and an inner 2D plane, which lies
// flat on the inner z = 0 plane whatever its own z.
TEST(GlarnUnrolled, EqualsTheNestedPictureAsAThreeDPlane)
{
    struct Row {
        const char* name;
        ledra::LayerDimensions dimension;
        float innerZ;
    };
    for (const Row& row : {Row{"inner 3D plane", ledra::LayerDimensions_3DPlane, 0.0f},
                           Row{"inner 2D plane at z 200", ledra::LayerDimensions_2D, 200.0f}}) {
        SCOPED_TRACE(row.name);
        std::array<Picture, 2> pictures;
        for (int unrolled = 0; unrolled < 2; ++unrolled) {
            RenderFixture f(kWidth, kHeight);
            Nested nested(f);
            nested.AddPlane(kRed, 20, {6, -4, row.innerZ}, row.dimension);
            auto layer = f.AddLayer(nested.shot, {3, 2, 0});
            layer->SetDimension(unrolled ? ledra::LayerDimensions_3DUnrolled : ledra::LayerDimensions_3DPlane);
            AddCamera(f.composition, {-100.0f, 0, 173.2f}, 200.0f, 30.0f); // looking at the origin
            pictures[unrolled] = f.Render();
        }
        // The nested picture's texels are resampled at the plane's edges, where the unrolled
        // plane's own edge is smoothed: pixels there match in sum, the others one by one.
        float sums[2] = {0, 0};
        float inner = 0.0f;
        for (int y = 1; y + 1 < kHeight; ++y)
            for (int x = 1; x + 1 < kWidth; ++x) {
                for (int p = 0; p < 2; ++p)
                    sums[p] += pictures[p].At(x, y)[0];
                bool uniform = true;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        uniform = uniform && pictures[0].At(x + dx, y + dy) == pictures[0].At(x, y);
                if (uniform)
                    for (int c = 0; c < 4; ++c)
                        inner = std::max(inner, std::fabs(pictures[0].At(x, y)[c] - pictures[1].At(x, y)[c]));
            }
        EXPECT_LE(inner, 2.0f / 255.0f);
        EXPECT_NEAR(sums[1], sums[0], 0.02f * sums[0]);
        // The plane is there at all, foreshortened by the turn (a 20 x 20 plane seen square on
        // would cover 400 pixels).
        int red = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                red += pictures[1].At(x, y)[0] > 0.9f ? 1 : 0;
        EXPECT_GT(red, 200);
        EXPECT_LT(red, 400);
    }
}

// An inner plane at z = 300 of a shot unrolled at (10, 0, -100) lies where the composed matrix
// puts it, (10, 0, 200): the same as that plane drawn in the outer shot itself, and where the
// perspective of the outer camera puts it.
TEST(GlarnUnrolled, InnerLayersLieAtTheComposedMatrices)
{
    Picture direct;
    {
        RenderFixture f(kWidth, kHeight);
        f.AddPlane(kGreen, 20, 20, {10, 0, 200})->SetDimension(ledra::LayerDimensions_3DPlane);
        AddCamera(f.composition, {0, 0, 1000}, 1000.0f);
        direct = f.Render();
    }
    RenderFixture f(kWidth, kHeight);
    Nested nested(f);
    nested.AddPlane(kGreen, 20, {0, 0, 300});
    AddCamera(nested.shot, {0, 0, 50}, 30.0f); // inner cameras are ignored
    f.AddLayer(nested.shot, {10, 0, -100})->SetDimension(ledra::LayerDimensions_3DUnrolled);
    AddCamera(f.composition, {0, 0, 1000}, 1000.0f);
    const Picture unrolled = f.Render();
    EXPECT_LE(LargestDifference(direct, unrolled), 2.0f / 255.0f);
    const auto columns = ProjectedColumns(20, 10, 200, 1000, 1000);
    EXPECT_TRUE(PixelNear(unrolled, int(std::ceil(columns[0])), kHeight / 2, kGreen, kTolerance8));
    EXPECT_TRUE(PixelNear(unrolled, int(std::floor(columns[1])) - 1, kHeight / 2, kGreen, kTolerance8));
    EXPECT_TRUE(PixelNear(unrolled, int(std::floor(columns[0])) - 1, kHeight / 2, kBlack, kTolerance8));
    EXPECT_TRUE(PixelNear(unrolled, int(std::ceil(columns[1])), kHeight / 2, kBlack, kTolerance8));
}

// Inner 3D layers join the outer run of 3D layers: an outer plane between two inner planes in
// depth shows between them whatever the list order, two inner planes out of list order draw back
// to front, and the unrolled layer's own opacity and blend mode change nothing.
TEST(GlarnUnrolled, InnerLayersJoinTheDepthOrder)
{
    struct Row {
        const char* name;
        bool outerOnTop; // the outer plane above the unrolled layer in the list
        bool nearFirst; // the near inner plane at the bottom of the inner list
        float opacity; // of the unrolled layer
        ledra::Blend blend;
    };
    const Row rows[] = {
        {"outer on top", true, false, 100.0f, ledra::Blend_Normal},
        {"outer below", false, false, 100.0f, ledra::Blend_Normal},
        {"inner out of list order", true, true, 100.0f, ledra::Blend_Normal},
        {"half opacity, additive", false, true, 50.0f, ledra::Blend_Add},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RenderFixture f(kWidth, kHeight);
        Nested nested(f);
        const auto addFar = [&] { nested.AddPlane(kRed, 40, {0, 0, -50}); };
        const auto addNear = [&] { nested.AddPlane(kBlue, 10, {0, 0, 50}); };
        if (row.nearFirst) {
            addNear();
            addFar();
        } else {
            addFar();
            addNear();
        }
        const auto addOuter = [&] { f.AddPlane(kGreen, 24, 24)->SetDimension(ledra::LayerDimensions_3DPlane); };
        if (!row.outerOnTop)
            addOuter();
        auto layer = f.AddLayer(nested.shot, {0, 0, 0}, row.opacity);
        layer->SetDimension(ledra::LayerDimensions_3DUnrolled);
        layer->SetBlendMode(row.blend);
        if (row.outerOnTop)
            addOuter();
        AddCamera(f.composition, {0, 0, 500}, 500.0f);
        const Picture picture = f.Render();
        // Seen from z = 500: the blue plane at z = 50 covers 10 * 500 / 450 = 11.1 px, the green
        // one 24 px and the red one at z = -50 covers 40 * 500 / 550 = 36.4 px.
        EXPECT_TRUE(PixelNear(picture, kWidth / 2, kHeight / 2, kBlue, kTolerance8));
        EXPECT_TRUE(PixelNear(picture, kWidth / 2 + 9, kHeight / 2, kGreen, kTolerance8));
        EXPECT_TRUE(PixelNear(picture, kWidth / 2 + 15, kHeight / 2, kRed, kTolerance8));
        EXPECT_TRUE(PixelNear(picture, kWidth / 2 + 20, kHeight / 2, kBlack, kTolerance8));
    }
}

// Inner opacities apply over what lies beneath in the outer shot: a 50 % inner plane over an
// outer plane behind it mixes with it, not with the nested shot's transparent background.
TEST(GlarnUnrolled, InnerOpacityMixesWithTheOuterShot)
{
    RenderFixture f(kWidth, kHeight);
    f.AddPlane(kGreen, 30, 30, {0, 0, -10})->SetDimension(ledra::LayerDimensions_3DPlane);
    Nested nested(f);
    nested.AddPlane(kRed, 20, {0, 0, 0})->Properties()->SetStaticValue("opacity", ledra::PropertyValue(50.0f));
    f.AddLayer(nested.shot)->SetDimension(ledra::LayerDimensions_3DUnrolled);
    const Picture picture = f.Render(0, {0, 0, 0, 1});
    EXPECT_TRUE(PixelNear(picture, kWidth / 2, kHeight / 2, {0.5f, 0.5f, 0, 1}, kTolerance8));
}

// A shot that reaches itself through unrolled layers draws nothing there, and the render
// succeeds; a layer stored as "3D Unrolled" whose asset is no composite shot is a 3D plane, and
// one whose nested shot is missing draws nothing.
TEST(GlarnUnrolled, SelfNestingDrawsNothingAndOtherAssetsArePlanes)
{
    {
        RenderFixture f(kWidth, kHeight);
        f.AddPlane(kGreen, 10, 10)->SetDimension(ledra::LayerDimensions_3DPlane);
        f.AddLayer(f.composition)->SetDimension(ledra::LayerDimensions_3DUnrolled);
        int result = -1;
        const Picture picture = f.Render(0, {0, 0, 0, 1}, 1, 1000, &result);
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(PixelNear(picture, kWidth / 2, kHeight / 2, kGreen, kTolerance8));
        EXPECT_TRUE(PixelNear(picture, kWidth / 2 + 8, kHeight / 2, kBlack, kTolerance8));
    }
    {
        // Outer -> A -> B -> A: A's second appearance draws nothing; B's plane is drawn once.
        RenderFixture f(kWidth, kHeight);
        Nested a(f, L"A");
        Nested b(f, L"B");
        b.AddPlane(kRed, 10, {0, 0, 0});
        b.AddLayer(a.shot, {20, 0, 0}, ledra::LayerDimensions_3DUnrolled);
        a.AddLayer(b.shot, {0, 0, 0}, ledra::LayerDimensions_3DUnrolled);
        f.AddLayer(a.shot)->SetDimension(ledra::LayerDimensions_3DUnrolled);
        int result = -1;
        const Picture picture = f.Render(0, {0, 0, 0, 1}, 1, 1000, &result);
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(PixelNear(picture, kWidth / 2, kHeight / 2, kRed, kTolerance8));
        EXPECT_TRUE(PixelNear(picture, kWidth / 2 + 20, kHeight / 2, kBlack, kTolerance8));
    }
    {
        RenderFixture f(kWidth, kHeight);
        f.AddPlane(kBlue, 10, 10)->SetDimension(ledra::LayerDimensions_3DUnrolled);
        EXPECT_TRUE(PixelNear(f.Render(), kWidth / 2, kHeight / 2, kBlue, kTolerance8));
    }
    {
        // A nested shot missing from the project draws nothing, and the render succeeds.
        RenderFixture f(kWidth, kHeight);
        auto missing = ledra::AssetLayer::Create(qvtl::QvID::Generate(), L"Missing", 0, 100, true, false);
        missing->SetDimension(ledra::LayerDimensions_3DUnrolled);
        missing->SetParentCompositionID(f.composition->ID());
        f.composition->Layers().Insert(0, missing);
        int result = -1;
        const Picture picture = f.Render(0, {0, 0, 0, 1}, 1, 1000, &result);
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(PixelNear(picture, kWidth / 2, kHeight / 2, kBlack, kTolerance8));
    }
}

// A click on an inner layer's pixels picks the unrolled layer; a click where no inner layer lies
// (inside the nested shot's frame) picks nothing.
TEST(GlarnUnrolled, PickingAnInnerLayerPicksTheUnrolledLayer)
{
    RenderFixture f(kWidth, kHeight);
    Nested nested(f);
    nested.AddPlane(kRed, 10, {20, 0, 100});
    auto layer = f.AddLayer(nested.shot, {0, 0, -100});
    layer->SetDimension(ledra::LayerDimensions_3DUnrolled);
    auto select = kesp::glarn::GlarnSelect::Create(f.project);
    select->SetComposition(f.composition, 0, nullptr, 0);
    auto view = kesp::glarn::GlarnView::Create(kWidth, kHeight, 1, 1000);
    const auto square = [](double x, double y) {
        return std::vector<qvtl::matl::QvPoint<2, double>>{
            {x - 1, y - 1}, {x + 1, y - 1}, {x + 1, y + 1}, {x - 1, y + 1}};
    };
    // The inner plane's centre lies at world (20, 0, 0), on the default camera's flat plane.
    std::vector<qvtl::QvID> ids;
    select->Select(view, square(kWidth / 2.0 + 20, kHeight / 2.0), ids);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids[0], layer->ID());
    ids.clear();
    select->Select(view, square(kWidth / 2.0 - 20, kHeight / 2.0), ids);
    EXPECT_TRUE(ids.empty());
}

// Inner layers are blurred by the outer shot's shutter: a 10 x 10 inner plane moving 16 px a
// frame with its own blur on, or a still one inside an unrolled layer that moves with its blur
// on, streaks as the mean of the 10 x 10 boxes at the sample times (180 degrees, -90, 8 samples).
TEST(GlarnUnrolled, InnerLayersAreBlurredByTheOuterShutter)
{
    constexpr int kFrame = 5;
    constexpr double kSpeed = 16.0;
    for (const bool innerMoves : {true, false}) {
        SCOPED_TRACE(innerMoves ? "inner plane moves" : "unrolled layer moves");
        RenderFixture f(kWidth, kHeight);
        Nested nested(f);
        auto plane = nested.AddPlane(kRed, 10, {0, 0, 0});
        auto layer = f.AddLayer(nested.shot);
        layer->SetDimension(ledra::LayerDimensions_3DUnrolled);
        auto& moving = innerMoves ? static_cast<ledra::AbstractLayer&>(*plane) : *layer;
        auto& keys = moving.Properties()->KeyFrames("position");
        for (const int frame : {0, 10})
            keys.Add(ledra::KeyFrame::Create(frame * 40,
                                             ledra::PropertyValue(Point3{float(kSpeed * (frame - kFrame)), 0, 0}),
                                             ledra::KeyFrame::TemporalLinear));
        moving.SetMotionBlur(true);
        auto& settings = f.composition->RenderSettings();
        settings.SetMotionBlurEnabled(true);
        settings.SetShutterAngle(180.0f);
        settings.SetShutterPhase(-90.0f);
        settings.SetMaxNumOfSamples(8);
        settings.SetUseAdaptiveSamples(false);
        const Picture picture = f.Render(kFrame);
        const int row = kHeight / 2;
        for (int x = 0; x < kWidth; ++x) {
            double red = 0.0;
            for (int i = 0; i < 8; ++i) {
                const double t = -90.0 / 360.0 + 180.0 / 360.0 * (i + 0.5) / 8;
                const double left = kWidth / 2.0 + kSpeed * t - 5.0;
                red += std::max(0.0, std::min<double>(x + 1, left + 10.0) - std::max<double>(x, left)) / 8.0;
            }
            EXPECT_NEAR(picture.At(x, row)[0], red, 1.5 / 255.0) << "column " << x;
        }
        // The same frame with the render's switch off is one sharp box at the frame's position.
        f.motionBlurSwitch = false;
        const Picture sharp = f.Render(kFrame);
        EXPECT_TRUE(PixelNear(sharp, kWidth / 2 - 5, row, kRed, kTolerance8));
        EXPECT_TRUE(PixelNear(sharp, kWidth / 2 - 6, row, kBlack, kTolerance8));
    }
}
