// The active camera's depth of field: 3D layers out of focus spread over discs whose size the
// lens gives, computed here on the CPU; layers in focus and 2D layers stay exact.
#include "GlarnRenderFixture.h"
#include "Model3DCubeFile.h"

#include "engines/ledra/layers/CameraLayer.h"
#include "support/TempFolder.h"

#include <cmath>

using namespace zdtest::glarn;
namespace ledra = kesp::ledra;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr double kCameraZ = 1000;
constexpr double kZoom = 1000;
constexpr double kFocus = 1000;
constexpr double kAperture = 25;

/// A camera at z = 1000 looking along -z with depth of field focused 1000 ahead, and a white
/// plane at `z` sized to cover columns 120..220 and rows 20..220 on screen.
struct LensScene {
    RenderFixture f{kWidth, kHeight};
    std::shared_ptr<ledra::CameraLayer> camera;
    std::shared_ptr<ledra::AssetLayer> plane;

    explicit LensScene(double z, bool threeD = true)
    {
        const double scale = (kCameraZ - z) / kZoom;
        plane = f.AddPlane({1, 1, 1, 1}, int(std::lround(100 * scale)), int(std::lround(200 * scale)),
                           {float(10 * scale), 0, float(z)});
        if (threeD)
            plane->SetDimension(ledra::LayerDimensions_3DPlane);
        camera = ledra::CameraLayer::Create(L"Camera", 0, 100);
        camera->Properties()->SetStaticValue("position", ledra::PropertyValue(Point3{0, 0, float(kCameraZ)}));
        camera->Properties()->SetStaticValue("zoom", ledra::PropertyValue(float(kZoom)));
        camera->Properties()->SetStaticValue("focusDistance", ledra::PropertyValue(float(kFocus)));
        camera->Properties()->SetStaticValue("aperture", ledra::PropertyValue(float(kAperture)));
        camera->SetDepthOfField(true);
        camera->SetParentCompositionID(f.composition->ID());
        f.composition->Layers().Insert(0, camera);
    }
};

/// The share of a disc of diameter c centred t pixels inside an edge that lies inside.
double DiscShare(double t, double c)
{
    const double r = c / 2;
    if (t >= r)
        return 1;
    if (t <= -r)
        return 0;
    return (r * r * std::acos(-t / r) + t * std::sqrt(r * r - t * t)) / (3.14159265358979323846 * r * r);
}

/// Along row 120 from column `from`, a white picture's right edge at x0 = `edge` spread over a
/// disc of diameter c: white and black a pixel beyond x0 -/+ c / 2, the disc's share between, half
/// at x0.
void ExpectRightEdgeSpread(const Picture& blurred, double edge, double c, int from)
{
    for (int x = from; x < kWidth; ++x) {
        const double t = edge - (x + 0.5);
        const float value = blurred.At(x, 120)[0];
        if (t > c / 2 + 1)
            EXPECT_NEAR(value, 1.0f, 2.0f / 255) << "x " << x;
        else if (t < -c / 2 - 1)
            EXPECT_NEAR(value, 0.0f, 2.0f / 255) << "x " << x;
        else
            EXPECT_NEAR(value, DiscShare(t, c), 0.08) << "x " << x;
    }
    const int x0 = int(std::lround(edge));
    EXPECT_NEAR((blurred.At(x0 - 1, 120)[0] + blurred.At(x0, 120)[0]) / 2, 0.5f, 0.03f);
}

float LargestDifference(const Picture& a, const Picture& b)
{
    float most = 0;
    for (std::size_t i = 0; i < a.values.size() && i < b.values.size(); ++i)
        most = std::max(most, std::fabs(a.values[i] - b.values[i]));
    return a.values.size() == b.values.size() ? most : 1.0f;
}

} // namespace

// A plane at the focus distance is drawn exactly as without depth of field; planes twice and half
// as far spread their edge over the disc c = aperture x zoom x |1/s - 1/d|, half covered at the edge.
TEST(GlarnLens, OutOfFocusPlanesSpreadOverTheirDisc)
{
    for (const double depth : {kFocus, 2 * kFocus, kFocus / 2}) {
        SCOPED_TRACE(depth);
        LensScene scene(kCameraZ - depth);
        const Picture blurred = scene.f.Render();
        scene.camera->SetDepthOfField(false);
        const Picture sharp = scene.f.Render();
        if (depth == kFocus) {
            EXPECT_EQ(LargestDifference(blurred, sharp), 0.0f);
            continue;
        }
        const double c = kAperture * kZoom * std::fabs(1 / kFocus - 1 / depth);
        ExpectRightEdgeSpread(blurred, 220, c, 150);
    }
}

// No blur with "blurDoF" at 0, for a 2D layer, with the depth-of-field switch off, or for the
// layer the camera focuses on.
TEST(GlarnLens, SharpWhereTheLensGivesNoBlur)
{
    enum What { BlurZero, TwoD, Switch, FocusLayer };
    for (const What what : {BlurZero, TwoD, Switch, FocusLayer}) {
        SCOPED_TRACE(int(what));
        LensScene scene(kCameraZ - 2 * kFocus, what != TwoD);
        if (what == BlurZero)
            scene.camera->Properties()->SetStaticValue("blurDoF", ledra::PropertyValue(0.0f));
        if (what == FocusLayer)
            scene.camera->SetFocusDistanceLayer(scene.plane->ID());
        kesp::glarn::FrameRequest request;
        request.width = kWidth;
        request.height = kHeight;
        request.downsample = 1;
        request.options.depthOfField = what != Switch;
        Picture picture;
        ReadInto(request, picture);
        ASSERT_EQ(scene.f.engine->RenderFrame(scene.f.composition, 0, request, nullptr), 0);
        scene.camera->SetDepthOfField(false);
        const Picture sharp = scene.f.Render();
        EXPECT_EQ(LargestDifference(picture, sharp), 0.0f);
    }
}

// A 3D model spreads each of its parts by that part's own eye depth: of two cubes in one model
// layer, the one whose front face lies at the focus distance keeps its pixels exactly while the
// one twice as far spreads its outer edge over its own disc.
TEST(GlarnLens, ModelPartsSpreadByTheirOwnDepth)
{
    zdtest::TempFolder folder;
    const QString path = folder.Path("cube.gltf");
    constexpr float kHalfSize = 50;
    ASSERT_TRUE(zdtest::WriteCubeFile(path, kHalfSize, {1, 1, 1, 1}, {1, 1, 1, 1}));
    LensScene scene(0);
    scene.plane->SetVisible(false);
    auto asset = zdtest::CubeAsset(path, {1, 1, 1, 1}, {1, 1, 1, 1});
    scene.f.project->Assets().All().PushBack(asset);
    auto layer = zdtest::CubeLayer(asset);
    layer->Properties()->SetStaticValue("position", ledra::PropertyValue(Point3{0, 0, 0}));
    // The second instance's cube; the first one's front face in focus, the second's twice as far.
    auto far = ledra::Model3DAssetInstance::Create(*asset);
    far->UpdateOverrideMaterialsList(*asset);
    far->SetParentLayerID(layer->ID());
    layer->Model3DAssetInstances().PushBack(far);
    const Point3 nearNode{-100, 0, -kHalfSize};
    const Point3 farNode{200, 0, float(-kFocus - kHalfSize)};
    layer->Model3DAssetInstances().At(0)->TransformNode()->Properties()->SetStaticValue("position",
                                                                                        ledra::PropertyValue(nearNode));
    far->TransformNode()->Properties()->SetStaticValue("position", ledra::PropertyValue(farNode));
    layer->SetParentCompositionID(scene.f.composition->ID());
    scene.f.composition->Layers().Insert(0, layer);

    // The front faces' eye depths and the far face's right edge, from the layer's placement.
    const auto world = layer->WorldTransformationAtTime(0, scene.f.project, true);
    const auto nearFront = world.TransformPoint(Point3{nearNode.x, 0, nearNode.z + kHalfSize});
    const auto farEdge = world.TransformPoint(Point3{farNode.x + kHalfSize, 0, farNode.z + kHalfSize});
    ASSERT_NEAR(kCameraZ - nearFront.z, kFocus, 1e-3);
    const double depth = kCameraZ - farEdge.z;
    ASSERT_NEAR(depth, 2 * kFocus, 1e-3);
    const double edge = kWidth / 2.0 + kZoom * farEdge.x / depth;
    const double c = kAperture * kZoom * std::fabs(1 / kFocus - 1 / depth);

    const Picture blurred = scene.f.Render();
    scene.camera->SetDepthOfField(false);
    const Picture sharp = scene.f.Render();
    ASSERT_TRUE(blurred.delivered && sharp.delivered);
    // The near cube's front face (its side face, nearly in focus, lies right of x = 110).
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < 100; ++x) {
            ASSERT_EQ(blurred.At(x, y), sharp.At(x, y)) << x << ", " << y;
        }
    }
    EXPECT_NEAR(sharp.At(20, 120)[0], 1.0f, 2.0f / 255);
    ExpectRightEdgeSpread(blurred, edge, c, 240);
}

// The blur reads nothing beyond the frame's edges, whatever an earlier, larger frame left in the
// engine's working pictures: a plane covering the frame twice as far as the focus, rendered at
// half size after a full-size render, matches the same render on a fresh engine, and its right
// and top edges fade over the disc as if nothing lay beyond the frame.
TEST(GlarnLens, BlurAfterALargerFrameReadsNothingBeyondTheFrame)
{
    const auto coverFrame = [](LensScene& scene) {
        scene.plane->SetVisible(false);
        const double depth = 2 * kFocus;
        const double scale = depth / kZoom;
        auto cover = scene.f.AddPlane({1, 1, 1, 1}, int(std::lround(2 * kWidth * scale)),
                                      int(std::lround(2 * kHeight * scale)), {0, 0, float(kCameraZ - depth)});
        cover->SetDimension(ledra::LayerDimensions_3DPlane);
    };
    LensScene used(kCameraZ - 2 * kFocus);
    coverFrame(used);
    const Picture large = used.f.Render(0, {0, 0, 0, 1}, 1);
    ASSERT_TRUE(large.delivered);
    const Picture small = used.f.Render(0, {0, 0, 0, 1}, 2);
    LensScene fresh(kCameraZ - 2 * kFocus);
    coverFrame(fresh);
    const Picture clean = fresh.f.Render(0, {0, 0, 0, 1}, 2);
    ASSERT_TRUE(small.delivered && clean.delivered);
    ASSERT_EQ(small.width, kWidth / 2);
    ASSERT_EQ(small.height, kHeight / 2);
    EXPECT_LE(LargestDifference(small, clean), 1.0f / 255);

    // The disc at half size is half as wide; the edges fade over it as a picture ending there.
    const double c = kAperture * kZoom * std::fabs(1 / kFocus - 1 / (2 * kFocus)) / 2;
    const int w = kWidth / 2;
    const int h = kHeight / 2;
    for (const Picture* picture : {&small, &clean}) {
        for (int x = w / 2; x < w; ++x)
            EXPECT_NEAR(picture->At(x, h / 2)[0], DiscShare(w - (x + 0.5), c), 0.08) << "x " << x;
        for (int y = 0; y < h / 2; ++y)
            EXPECT_NEAR(picture->At(w / 2, y)[0], DiscShare(y + 0.5, c), 0.08) << "y " << y;
    }
}
