// What the shot panel's layer edits look like when rendered: slicing and speed keep showing the
// media frames the layer's timing says, fitting and centring place the picture where the frame's
// size says, and parenting or clearing a parent leaves every layer where it was while a moved
// parent carries its child along.

#include "GlarnRenderFixture.h"
#include "TestVideoWriter.h"

#include "common/CommonModel.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "support/TempFolder.h"

#include <functional>

using namespace zdtest::glarn;
namespace Tools = kesp::ui::composition::CompositionTools;

namespace {

constexpr float kTolerance8 = 1.5f / 255.0f;
const std::array<float, 4> kBlack{0, 0, 0, 1};

constexpr int kVideoFrames = 40;
constexpr int kStep = 6; // media frame n has red n * kStep

/// A 64 x 48 video at 25 frames per second whose frame n is red n * 6, green 255 - n * 6, in the
/// folder.
QString CountingVideo(const zdtest::TempFolder& folder)
{
    const QString path = folder.Path("counting.mkv");
    std::string error;
    EXPECT_TRUE(zdtest::video::WriteCountingVideo(path.toStdString(), kVideoFrames, kStep, &error)) << error;
    return path;
}

/// The media frame a rendered pixel codes.
int CodedFrame(const Picture& picture, int x = 32, int y = 24)
{
    return static_cast<int>(std::lround(picture.At(x, y)[0] * 255.0f / kStep));
}

/// The render fixture's shot with its composition model, as the shot panel edits it.
struct EditedShot : RenderFixture {
    explicit EditedShot(int width = 64, int height = 48, double par = 1.0)
        : RenderFixture(width, height, par)
    {
    }

    /// Adds the layer as the panel's model expects it: in the shot's list, on top.
    std::shared_ptr<kesp::ledra::AssetLayer> Add(const std::shared_ptr<kesp::ledra::AssetLayer>& layer)
    {
        layer->SetParentComposition(composition->ID(),
                                    std::static_pointer_cast<kesp::ledra::LayerContainer>(composition));
        return layer;
    }

    /// The composition model over the shot as it is now.
    void OpenModel()
    {
        document->SetProject(project);
        model = kesp::ui::composition::CompositionModel::Create(document, composition);
        model->SetDispatchMode(kesp::ui::common::CommonModel::DispatchBroadcast);
        model->Reset();
    }

    std::shared_ptr<kesp::ui::common::KespDocument> document = std::make_shared<kesp::ui::common::KespDocument>();
    std::shared_ptr<kesp::ui::composition::CompositionModel> model;
};

/// Whether two renders agree everywhere within `tolerance` a channel; the first difference when not.
::testing::AssertionResult SamePicture(const Picture& a, const Picture& b, float tolerance)
{
    if (a.width != b.width || a.height != b.height)
        return ::testing::AssertionFailure() << "sizes differ";
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (!PixelNear(b, x, y, a.At(x, y), tolerance))
                return PixelNear(b, x, y, a.At(x, y), tolerance);
    return ::testing::AssertionSuccess();
}

} // namespace

// A video layer's speed and a slice through it: at every shot frame the picture is the media frame
// asset start + (frame - layer start) x speed x media rate / shot rate, where the asset start
// after a speed change is the old one x old / new speed (to the nearest frame). A slice changes
// none of it: the second half goes on with the frame the first half would have shown.
TEST(GlarnLayerEdits, SpeedAndSlicesShowTheMediaFramesTheTimingSays)
{
    struct Row {
        const char* name;
        double shotRate;
        double speed; ///< set through the Speed/Duration edit, 1 for none
        int slice; ///< the frame sliced at, -1 for none
        int frames; ///< shot frames rendered from 0
    };
    constexpr int kAssetStart = 4;
    const Row rows[] = {
        {"speed 2", 25.0, 2.0, -1, 18},
        {"sliced", 25.0, 1.0, 6, 30},
        {"speed 2, then sliced", 25.0, 2.0, 7, 18},
        {"media at twice the shot's rate, sliced", 12.5, 1.0, 5, 18},
    };
    zdtest::TempFolder folder;
    const QString path = CountingVideo(folder);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EditedShot f;
        kesp::ledra::AudioVideoSettings settings = f.composition->Settings();
        settings.SetFrameRate(row.shotRate);
        f.composition->SetSettings(settings);
        auto media = kesp::ledra::MediaAsset::Create(path.toStdWString());
        media->Open(std::make_shared<tso::media::QvMediaBackend>());
        ASSERT_FALSE(media->IsOffline());
        auto layer = f.Add(f.AddLayer(media));
        layer->SetAssetStartFrame(kAssetStart);
        f.OpenModel();
        if (row.speed != 1.0)
            Tools::EditSpeedDuration(f.model, {layer}, row.speed, 0, true, false);
        const int assetStart = static_cast<int>(std::lround(kAssetStart / row.speed));
        const auto expected = [&](int frame) {
            return assetStart + static_cast<int>(std::floor(frame * row.speed * 25.0 / row.shotRate + 1e-9));
        };
        if (row.slice >= 0) {
            ASSERT_TRUE(Tools::SliceLayer(f.model, layer, row.slice));
            ASSERT_EQ(f.composition->Layers().size(), 2u);
            EXPECT_EQ(layer->EndFrame(), row.slice);
        }
        for (int frame = 0; frame < row.frames; ++frame) {
            ASSERT_LT(expected(frame), kVideoFrames);
            const Picture picture = f.Render(frame);
            ASSERT_EQ(CodedFrame(picture), expected(frame)) << "frame " << frame;
            EXPECT_NEAR(picture.At(5, 40)[1] * 255, 255 - expected(frame) * kStep, 1.0) << "frame " << frame;
        }
    }
}

// Fit To Frame and its width and height variants scale a plane by the frame's size over the
// plane's (the frame's width in square pixels: its pixels x its pixel aspect), undo its rotation
// and anchor point and centre it; Center In Frame moves it to the frame's centre unscaled. The
// render is compared with the rectangle those numbers give.
TEST(GlarnLayerEdits, FitAndCentrePlaceThePlaneWhereTheFrameSizeSays)
{
    struct Row {
        const char* name;
        double par; ///< the shot's pixel aspect
        int width, height; ///< the plane's
        int mode; ///< the fit mode, -1 for Center In Frame only
    };
    const Row rows[] = {
        {"fit", 1.0, 10, 6, 0},
        {"fit width", 1.0, 10, 6, 1},
        {"fit height", 1.0, 6, 16, 2},
        {"fit width, wide pixels", 2.0, 40, 6, 1},
        {"fit height, wide pixels", 2.0, 6, 16, 2},
        {"centre", 1.0, 10, 6, -1},
    };
    constexpr int kW = 64;
    constexpr int kH = 48;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EditedShot f(kW, kH, row.par);
        auto layer = f.Add(f.AddPlane({1, 0, 0, 1}, row.width, row.height, {7, 3, 0}));
        if (row.mode >= 0) {
            layer->Properties()->SetStaticValue("rotationZ", kesp::ledra::PropertyValue(30.0f));
            layer->Properties()->SetStaticValue("anchorPoint", kesp::ledra::PropertyValue(Point3{2, 1, 0}));
        }
        f.OpenModel();
        if (row.mode >= 0)
            Tools::FitLayerToFrame(f.model, layer, row.mode);
        else
            Tools::CenterLayerInFrame(f.model, layer);

        // The frame in square pixels, and the plane's scale in it.
        const double frameWidth = std::trunc(kW * row.par);
        const double sw = frameWidth / row.width;
        const double sh = static_cast<double>(kH) / row.height;
        double sx = 1;
        double sy = 1;
        if (row.mode == 0) {
            sx = sw;
            sy = sh;
        } else if (row.mode == 1) {
            sx = sy = sw;
        } else if (row.mode == 2) {
            sx = sy = sh;
        }
        // Centred: half the scaled size either side of the frame's centre, widths back in the
        // shot's own pixels.
        const double halfW = row.width * sx / row.par / 2;
        const double halfH = row.height * sy / 2;
        const double left = kW / 2.0 - halfW;
        const double right = kW / 2.0 + halfW;
        const double top = kH / 2.0 - halfH;
        const double bottom = kH / 2.0 + halfH;

        const Picture picture = f.Render();
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const double cx = x + 0.5;
                const double cy = y + 0.5;
                // Pixels within half a pixel of an edge may blend; the others are plain.
                const bool inside = cx > left + 0.5 && cx < right - 0.5 && cy > top + 0.5 && cy < bottom - 0.5;
                const bool outside = cx < left - 0.5 || cx > right + 0.5 || cy < top - 0.5 || cy > bottom + 0.5;
                if (inside) {
                    ASSERT_TRUE(PixelNear(picture, x, y, {1, 0, 0, 1}, kTolerance8));
                } else if (outside) {
                    ASSERT_TRUE(PixelNear(picture, x, y, kBlack, kTolerance8));
                }
            }
        }
    }
}

// Parenting a layer, and clearing its parent, leave the picture as it was; between the two a
// moved and half-turned parent carries the child: the child's centre is the parent's new
// position plus the old offset between them turned by 180 degrees.
TEST(GlarnLayerEdits, ParentsCarryTheirChildrenAndLinkingMovesNothing)
{
    EditedShot f;
    auto parent = f.Add(f.AddPlane({1, 0, 0, 1}, 10, 10, {-8, 0, 0}));
    auto child = f.Add(f.AddPlane({0, 1, 0, 1}, 6, 6, {6, 4, 0}));
    f.OpenModel();
    const Picture unlinked = f.Render();
    // The child covers columns [35, 41), rows [17, 23); the parent [19, 29) x [19, 29).
    ASSERT_TRUE(PixelNear(unlinked, 37, 19, {0, 1, 0, 1}, kTolerance8));
    ASSERT_TRUE(PixelNear(unlinked, 24, 24, {1, 0, 0, 1}, kTolerance8));

    Tools::SetLayerParents(f.model, {child}, parent->ID());
    ASSERT_EQ(child->ParentLayerID(), parent->ID());
    EXPECT_TRUE(SamePicture(unlinked, f.Render(), kTolerance8)) << "linking moves nothing";

    const double parentX = -4;
    const double parentY = -2;
    parent->Properties()->SetStaticValue("position",
                                         kesp::ledra::PropertyValue(Point3{float(parentX), float(parentY), 0}));
    parent->Properties()->SetStaticValue("rotationZ", kesp::ledra::PropertyValue(180.0f));
    const Picture carried = f.Render();
    // The child was (14, 4) from the parent; turned half round that is (-14, -4).
    const double childX = parentX - 14;
    const double childY = parentY - 4;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Shot coordinates of the pixel's centre: x to the right, y up from the frame's centre.
            const double sx = x + 0.5 - 32;
            const double sy = 24 - (y + 0.5);
            const auto within = [&](double cx, double cy, double half, double margin) {
                return std::fabs(sx - cx) < half + margin && std::fabs(sy - cy) < half + margin;
            };
            std::array<float, 4> expected = kBlack;
            if (within(childX, childY, 3, -0.5))
                expected = {0, 1, 0, 1};
            else if (within(parentX, parentY, 5, -0.5) && !within(childX, childY, 3, 0.5))
                expected = {1, 0, 0, 1};
            else if (within(childX, childY, 3, 0.5) || within(parentX, parentY, 5, 0.5))
                continue; // an edge pixel
            ASSERT_TRUE(PixelNear(carried, x, y, expected, kTolerance8));
        }
    }

    Tools::SetLayerParents(f.model, {child}, qvtl::QvID::Null());
    ASSERT_TRUE(child->ParentLayerID().IsNull());
    EXPECT_TRUE(SamePicture(carried, f.Render(), kTolerance8)) << "clearing the parent moves nothing";
}

// A nested shot's layer at speed 2 shows the nested shot's frames twice as fast: outer frame f is
// nested frame 2 f, whose video layer shows media frame 2 f.
TEST(GlarnLayerEdits, ANestedShotAtSpeedTwoRunsTwiceAsFast)
{
    zdtest::TempFolder folder;
    const QString path = CountingVideo(folder);
    EditedShot f;
    auto inner = kesp::ledra::CompositionAsset::Create(L"Inner", f.composition->Settings());
    f.project->Assets().All().PushBack(inner);
    auto media = kesp::ledra::MediaAsset::Create(path.toStdWString());
    media->Open(std::make_shared<tso::media::QvMediaBackend>());
    ASSERT_FALSE(media->IsOffline());
    f.project->Assets().All().PushBack(media);
    auto video = kesp::ledra::AssetLayer::Create(media->ID(), L"Video", 0, 100, true, false);
    video->SetParentComposition(inner->ID(), std::static_pointer_cast<kesp::ledra::LayerContainer>(inner));
    inner->Layers().PushBack(video);
    auto nested = f.Add(f.AddLayer(inner));
    f.OpenModel();
    Tools::EditSpeedDuration(f.model, {nested}, 2.0, 0, true, false);
    for (int frame = 0; frame < 20; ++frame)
        ASSERT_EQ(CodedFrame(f.Render(frame)), 2 * frame) << "frame " << frame;
}
