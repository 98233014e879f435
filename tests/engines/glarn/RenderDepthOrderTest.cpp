// Linked after GlarnOpenGLInfoTest.cpp, which needs the process before any context is made.
#include "GlarnRenderFixture.h"

using namespace zdtest::glarn;

namespace {

constexpr float kTolerance8 = 1.5f / 255.0f;
const std::array<float, 4> kRed{1, 0, 0, 1};
const std::array<float, 4> kGreen{0, 1, 0, 1};
const std::array<float, 4> kBlue{0, 0, 1, 1};

std::shared_ptr<kesp::ledra::AssetLayer> Add3DPlane(RenderFixture& f, const std::array<float, 4>& colour, int side,
                                                    float z)
{
    auto layer = f.AddPlane(colour, side, side, {0, 0, z});
    layer->SetDimension(kesp::ledra::LayerDimensions_3DPlane);
    return layer;
}

} // namespace

// Consecutive 3D layers draw back to front by their centres' eye depth, whatever their list
// order; equal depths keep the list order.
TEST(GlarnDepthOrder, ConsecutiveThreeDLayersDrawBackToFront)
{
    struct Row {
        const char* name;
        float topZ; // the layer added last (top of the list), green 20 x 20
        float bottomZ; // red 6 x 6
        bool redAtCentre;
    };
    for (const Row& row : {Row{"top is farther", -10, 10, true}, Row{"top is nearer", 10, -10, false},
                           Row{"equal depths", 0, 0, false}}) {
        SCOPED_TRACE(row.name);
        RenderFixture f;
        Add3DPlane(f, kRed, 6, row.bottomZ);
        Add3DPlane(f, kGreen, 20, row.topZ);
        const Picture picture = f.Render();
        EXPECT_TRUE(PixelNear(picture, 32, 24, row.redAtCentre ? kRed : kGreen, kTolerance8));
        EXPECT_TRUE(PixelNear(picture, 32 + 7, 24, kGreen, kTolerance8));
    }
}

// A 2D layer between two 3D layers ends the run: the three stack by list order.
TEST(GlarnDepthOrder, TwoDLayerSplitsTheRun)
{
    RenderFixture f;
    Add3DPlane(f, kRed, 10, 40); // near, at the bottom
    f.AddPlane(kBlue, 14, 14);
    Add3DPlane(f, kGreen, 20, -40); // far, on top
    const Picture picture = f.Render();
    EXPECT_TRUE(PixelNear(picture, 32, 24, kGreen, kTolerance8));
}
