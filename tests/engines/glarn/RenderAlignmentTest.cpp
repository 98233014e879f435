// A 3D layer's alignment turns it where it is drawn: towards the active camera it shows its
// whole front whatever its own rotation, and along its motion path its x axis follows the way it
// moves. The rectangles it covers are worked out here from the camera's zoom and the plane's size.
#include "GlarnRenderFixture.h"

#include "engines/glarn/GlarnSelect.h"
#include "engines/glarn/view/GlarnView.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/properties/KeyFrame.h"

using namespace zdtest::glarn;
namespace ledra = kesp::ledra;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr float kTolerance = 2.0f / 255;
const std::array<float, 4> kWhite{1, 1, 1, 1};
const std::array<float, 4> kBlack{0, 0, 0, 1};

/// A camera at z = 1000 with zoom 1000 (one world unit a pixel at z = 0) and a white 100 x 80
/// 3D plane at the origin.
struct AlignedScene {
    RenderFixture f{kWidth, kHeight};
    std::shared_ptr<ledra::AssetLayer> plane;

    AlignedScene()
    {
        plane = f.AddPlane(kWhite, 100, 80);
        plane->SetDimension(ledra::LayerDimensions_3DPlane);
        auto camera = ledra::CameraLayer::Create(L"Camera", 0, 100);
        camera->Properties()->SetStaticValue("position", ledra::PropertyValue(Point3{0, 0, 1000}));
        camera->Properties()->SetStaticValue("zoom", ledra::PropertyValue(1000.0f));
        camera->SetParentCompositionID(f.composition->ID());
        f.composition->Layers().Insert(0, camera);
    }
};

/// The plane covers columns [x0, x1) and rows [y0, y1): white 2 pixels inside each edge, black
/// 3 pixels outside.
void ExpectCovers(const Picture& picture, int x0, int x1, int y0, int y1)
{
    const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    EXPECT_TRUE(PixelNear(picture, x0 + 2, cy, kWhite, kTolerance));
    EXPECT_TRUE(PixelNear(picture, x1 - 3, cy, kWhite, kTolerance));
    EXPECT_TRUE(PixelNear(picture, cx, y0 + 2, kWhite, kTolerance));
    EXPECT_TRUE(PixelNear(picture, cx, y1 - 3, kWhite, kTolerance));
    EXPECT_TRUE(PixelNear(picture, x0 - 3, cy, kBlack, kTolerance));
    EXPECT_TRUE(PixelNear(picture, x1 + 2, cy, kBlack, kTolerance));
    EXPECT_TRUE(PixelNear(picture, cx, y0 - 3, kBlack, kTolerance));
    EXPECT_TRUE(PixelNear(picture, cx, y1 + 2, kBlack, kTolerance));
}

/// The layers picked by a 4 x 4 pixel square centred at canvas pixel (x, y from the top).
std::vector<qvtl::QvID> PickedAt(const RenderFixture& f, double x, double y)
{
    auto select = kesp::glarn::GlarnSelect::Create(f.project);
    select->SetComposition(f.composition, 0, nullptr, 0);
    const auto view = kesp::glarn::GlarnView::Create(kWidth, kHeight, 1, 1000);
    const double up = kHeight - y;
    std::vector<qvtl::QvID> ids;
    select->Select(view, {{x - 2, up - 2}, {x + 2, up - 2}, {x + 2, up + 2}, {x - 2, up + 2}}, ids);
    return ids;
}

} // namespace

// Turned 75 degrees about y the plane is a narrow strip; aligned towards the active camera it
// faces it and covers its whole 100 x 80 again.
TEST(GlarnAlignment, PlaneTowardsTheActiveCameraShowsItsFront)
{
    AlignedScene scene;
    scene.plane->Properties()->SetStaticValue("rotationY", ledra::PropertyValue(75.0f));
    const Picture turned = scene.f.Render();
    EXPECT_TRUE(PixelNear(turned, 112, 120, kBlack, kTolerance)) << "turned away, the plane is a strip";
    EXPECT_TRUE(PickedAt(scene.f, 115, 120).empty());
    scene.plane->SetAutoOrientation(ledra::AutoOrient_TowardsActiveCamera);
    ExpectCovers(scene.f.Render(), 110, 210, 80, 160);
    // Picked where it is drawn.
    const auto picked = PickedAt(scene.f, 115, 120);
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0], scene.plane->ID());
}

// Moving along y with its x axis aligned to the path, the plane stands on end: 80 wide, 100 tall.
TEST(GlarnAlignment, PlaneAlongItsPathTurnsItsAxisTheWayItMoves)
{
    AlignedScene scene;
    auto& keys = scene.plane->Properties()->KeyFrames("position");
    keys.Add(ledra::KeyFrame::Create(0, ledra::PropertyValue(Point3{0, 0, 0}), ledra::KeyFrame::TemporalLinear));
    keys.Add(ledra::KeyFrame::Create(1000, ledra::PropertyValue(Point3{0, 1000, 0}), ledra::KeyFrame::TemporalLinear));
    ExpectCovers(scene.f.Render(), 110, 210, 80, 160);
    scene.plane->SetAutoOrientation(ledra::AutoOrient_AlongMotionPath);
    scene.plane->SetAutoOrientationAxis(ledra::AutoOrientPathAxis_X);
    ExpectCovers(scene.f.Render(), 120, 200, 70, 170);
}
