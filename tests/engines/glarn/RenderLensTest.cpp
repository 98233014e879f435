// The active camera's depth of field: 3D layers out of focus spread over discs whose size the
// lens gives, computed here on the CPU; layers in focus and 2D layers stay exact.
#include "GlarnRenderFixture.h"

#include "engines/ledra/layers/CameraLayer.h"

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
        const double edge = 220; // the right edge, x0

        for (int x = 150; x < kWidth; ++x) {
            const double t = edge - (x + 0.5);
            const float value = blurred.At(x, 120)[0];
            if (t > c / 2 + 1)
                EXPECT_NEAR(value, 1.0f, 2.0f / 255) << "x " << x;
            else if (t < -c / 2 - 1)
                EXPECT_NEAR(value, 0.0f, 2.0f / 255) << "x " << x;
            else
                EXPECT_NEAR(value, DiscShare(t, c), 0.08) << "x " << x;
        }
        const float half = (blurred.At(219, 120)[0] + blurred.At(220, 120)[0]) / 2;
        EXPECT_NEAR(half, 0.5f, 0.03f);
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
