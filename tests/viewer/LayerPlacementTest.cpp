// Where a layer's picture lies, seen three ways that must agree: the pixels the engine draws,
// the corners of the layer's quad control with its hit area, and the engine's picking. The
// layer's picture is w x h centred on the origin of its own space, which its transform places
// by T(position) Rz(-rotation) S(scale) T(-anchor) (a positive rotation turns clockwise, y up);
// pixels that are not square stretch the picture's x by their aspect ratio in that space; a
// mask's path lies in the picture's own pixels, centred the same way. Everything expected is
// worked out here.

#include "ControlFixture.h"

#include "engines/glarn/Glarn.h"
#include "engines/glarn/GlarnSelect.h"
#include "engines/ledra/core/Scale3D.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "viewer/controls/ControlFactory.h"
#include "viewer/controls/QuadControl.h"
#include "viewer/controls/QuadHandleControl.h"
#include "viewer/selection/CanvasSelection.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace kesp::ui::viewer;
using kesp::ledra::PropertyValue;
using Point2 = qvtl::matl::QvPoint<2, float>;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

constexpr int kShotWidth = 320;
constexpr int kShotHeight = 180;
constexpr int kViewWidth = 800;
constexpr int kViewHeight = 600;
constexpr double kZoom = 2.0;
constexpr int kPictureWidth = 60;
constexpr int kPictureHeight = 40;

struct Vec {
    double x, y;
};

struct Placement {
    const char* name;
    Vec anchor;
    float rotation; // degrees
    float scaleX, scaleY; // percent
    bool maskRightHalf = false; // a mask keeps x >= 0 of the picture's centred space
    double par = 1.0; // the picture's pixel aspect ratio: its pixels are par units wide
};

const Vec kPosition{20, -15};

/// The world point of the picture's centred point (u, v), in picture pixels.
Vec World(const Placement& p, Vec local)
{
    const double a = p.rotation * M_PI / 180.0;
    const double x = (local.x * p.par - p.anchor.x) * p.scaleX / 100.0;
    const double y = (local.y - p.anchor.y) * p.scaleY / 100.0;
    return {kPosition.x + x * std::cos(a) + y * std::sin(a), kPosition.y - x * std::sin(a) + y * std::cos(a)};
}

/// The picture's centred point of world point `w`.
Vec Local(const Placement& p, Vec w)
{
    const double a = p.rotation * M_PI / 180.0;
    const double dx = w.x - kPosition.x, dy = w.y - kPosition.y;
    const double x = dx * std::cos(a) - dy * std::sin(a);
    const double y = dx * std::sin(a) + dy * std::cos(a);
    return {(x * 100.0 / p.scaleX + p.anchor.x) / p.par, y * 100.0 / p.scaleY + p.anchor.y};
}

/// The visible part of the picture in its centred space: left, right, bottom, top.
std::array<double, 4> VisibleRect(const Placement& p)
{
    return {p.maskRightHalf ? 0.0 : -kPictureWidth / 2.0, kPictureWidth / 2.0, -kPictureHeight / 2.0,
            kPictureHeight / 2.0};
}

/// A signed distance, in world units, from `w` to the visible rectangle's outline, negative
/// inside: never more than the true distance (the picture's space is measured at its smaller
/// scale), with its sign.
double Inside(const Placement& p, Vec w)
{
    const Vec l = Local(p, w);
    const auto r = VisibleRect(p);
    const double k = std::min(p.scaleX * p.par, double(p.scaleY)) / 100.0;
    const double dx = std::max(r[0] - l.x, l.x - r[1]);
    const double dy = std::max(r[2] - l.y, l.y - r[3]);
    if (dx <= 0 && dy <= 0)
        return std::max(dx, dy) * k;
    return std::hypot(std::max(dx, 0.0), std::max(dy, 0.0)) * k;
}

/// The canvas pixel (rows top-down) whose area holds world point `w`.
std::array<int, 2> CanvasPixel(Vec w)
{
    return {static_cast<int>(std::floor(w.x + kShotWidth / 2.0)),
            static_cast<int>(std::floor(kShotHeight / 2.0 - w.y))};
}

/// The view point (device pixels, y down) of world point `w`: the canvas is centred in the view.
QPointF ViewPoint(Vec w) { return QPointF(kViewWidth / 2.0 + w.x * kZoom, kViewHeight / 2.0 - w.y * kZoom); }

class LayerPlacementTest : public zdtest::ControlFixture {
protected:
    void Build(const Placement& p)
    {
        BuildLayers(1);
        auto settings = shot->Settings();
        settings.SetWidth(kShotWidth);
        settings.SetHeight(kShotHeight);
        shot->SetSettings(settings);
        proxy->View()->Canvas()->Update(kShotWidth, kShotHeight, 1);
        proxy->ActiveViewState().zoom = kZoom;
        picture = kesp::ledra::SolidAsset::Create(L"Picture", kesp::ledra::KespColor(0.2f, 0.8f, 0.4f, 1.0f, false),
                                                  kPictureWidth, kPictureHeight, p.par);
        project->Assets().All().PushBack(picture);
        layer->SetAssetID(picture->ID());
        auto& props = *layer->Properties();
        props.SetStaticValue("position", PropertyValue(Point3{float(kPosition.x), float(kPosition.y), 0}));
        props.SetStaticValue("anchorPoint", PropertyValue(Point3{float(p.anchor.x), float(p.anchor.y), 0}));
        props.SetStaticValue("rotationZ", PropertyValue(p.rotation));
        props.SetStaticValue("scale", PropertyValue(kesp::ledra::Scale3D(p.scaleX, p.scaleY, 100.0)));
        if (p.maskRightHalf) {
            const auto r = VisibleRect(p);
            auto mask = kesp::ledra::Mask::Create(layer->ID(), L"Mask");
            for (const auto& c : {Point2{float(r[0]), float(r[2])}, Point2{float(r[1]), float(r[2])},
                                  Point2{float(r[1]), float(r[3])}, Point2{float(r[0]), float(r[3])}}) {
                auto point = kesp::ledra::PathPoint::Create(mask->Path()->ID(), c);
                point->SetLinear(true);
                mask->Path()->Points().PushBack(point);
            }
            mask->Path()->SetClosed(true);
            layer->Masks().PushBack(mask);
        }
        AddToSelection(proxy, ObjectOf(layer)->DataType(), layer->ID(), false);
        quad = std::static_pointer_cast<QuadControl>(ControlFactory::Create(1005, ObjectOf(layer), manager));
        manager->Register(quad);
        quad->updateSelection();
        select = kesp::glarn::GlarnSelect::Create(project);
        select->SetComposition(shot, 0, nullptr, 0);
    }

    /// The shot's frame 0 over black, 8-bit, rows top-down.
    std::vector<std::uint8_t> Render()
    {
        auto engine = kesp::glarn::Glarn::Create({}, nullptr, "test", "test", false, false, false);
        engine->SetProject(project);
        kesp::glarn::FrameRequest request;
        request.width = kShotWidth;
        request.height = kShotHeight;
        request.options.backgroundColor = {0, 0, 0, 1};
        std::vector<std::uint8_t> pixels;
        request.deliver = [&](const void* data, int w, int h, int rowBytes) {
            for (int y = 0; y < h; ++y) {
                const auto* row = static_cast<const std::uint8_t*>(data) + static_cast<std::ptrdiff_t>(y) * rowBytes;
                pixels.insert(pixels.end(), row, row + w * 4);
            }
        };
        EXPECT_EQ(engine->RenderFrame(shot, 0, request, nullptr), 0);
        EXPECT_EQ(pixels.size(), std::size_t(kShotWidth) * kShotHeight * 4);
        return pixels;
    }

    /// Whether the engine picks the layer at world point `w` (a tiny square around it).
    bool Picked(Vec w) const
    {
        const double x = w.x + kShotWidth / 2.0, y = w.y + kShotHeight / 2.0, e = 0.05;
        const std::vector<qvtl::matl::QvPoint<2, double>> square{
            {x - e, y - e}, {x + e, y - e}, {x + e, y + e}, {x - e, y + e}};
        std::vector<qvtl::QvID> ids;
        select->Select(proxy->View(), square, ids);
        return !ids.empty();
    }

    bool QuadHit(Vec w) const
    {
        const QPointF v = ViewPoint(w);
        return quad->hitTest(static_cast<int>(std::lround(v.x())), static_cast<int>(std::lround(v.y())));
    }

    std::shared_ptr<kesp::ledra::SolidAsset> picture;
    std::shared_ptr<QuadControl> quad;
    std::shared_ptr<kesp::glarn::GlarnSelect> select;
};

const Placement kPlacements[] = {
    {"anchor at the origin", {0, 0}, 30.0f, 150.0f, 80.0f},
    {"anchor at the picture's corner", {kPictureWidth / 2.0, kPictureHeight / 2.0}, 30.0f, 150.0f, 80.0f},
    {"an odd anchor", {13.5, -7.25}, -65.0f, 70.0f, 120.0f},
    {"an odd anchor with a mask", {13.5, -7.25}, 110.0f, 120.0f, 90.0f, true},
    {"pixels twice as wide as high", {13.5, -7.25}, 30.0f, 80.0f, 120.0f, false, 2.0},
    {"pixels twice as wide as high, masked", {-9.5, 3.0}, -40.0f, 90.0f, 110.0f, true, 2.0},
};

} // namespace

// The drawn pixels lie where the placement puts the picture, every one of them: wholly inside
// the colour, wholly outside the background.
TEST_F(LayerPlacementTest, DrawnPixelsLieWhereThePlacementPutsThePicture)
{
    for (const Placement& p : kPlacements) {
        SCOPED_TRACE(p.name);
        Build(p);
        const auto pixels = Render();
        ASSERT_FALSE(pixels.empty());
        int wrongInside = 0, wrongOutside = 0, inside = 0;
        for (int py = 0; py < kShotHeight; ++py) {
            for (int px = 0; px < kShotWidth; ++px) {
                const Vec centre{px + 0.5 - kShotWidth / 2.0, kShotHeight / 2.0 - py - 0.5};
                const double d = Inside(p, centre);
                const std::uint8_t* at = &pixels[(std::size_t(py) * kShotWidth + px) * 4];
                const bool green =
                    std::abs(at[0] - 51) <= 2 && std::abs(at[1] - 204) <= 2 && std::abs(at[2] - 102) <= 2;
                const bool black = at[0] <= 2 && at[1] <= 2 && at[2] <= 2;
                if (d < -1.0) {
                    ++inside;
                    wrongInside += green ? 0 : 1;
                } else if (d > 1.0) {
                    wrongOutside += black ? 0 : 1;
                }
            }
        }
        EXPECT_GT(inside, 500);
        EXPECT_EQ(wrongInside, 0);
        EXPECT_EQ(wrongOutside, 0);
    }
}

// The quad control's corners are the picture's corners, in the world and in the view.
TEST_F(LayerPlacementTest, TheQuadsCornersAreThePicturesCorners)
{
    // Corners 0 to 3 run from the picture's bottom left (smallest x and y of its own space)
    // round to its top left.
    const Vec corners[4] = {{-kPictureWidth / 2.0, -kPictureHeight / 2.0},
                            {kPictureWidth / 2.0, -kPictureHeight / 2.0},
                            {kPictureWidth / 2.0, kPictureHeight / 2.0},
                            {-kPictureWidth / 2.0, kPictureHeight / 2.0}};
    for (const Placement& p : kPlacements) {
        SCOPED_TRACE(p.name);
        Build(p);
        ASSERT_EQ(quad->Handles().size(), 4u);
        for (int i = 0; i < 4; ++i) {
            const Vec expected = World(p, corners[i]);
            const auto& handle = quad->Handles()[i];
            const Point3 world = handle->CornerWorldPoint();
            EXPECT_NEAR(world.x, expected.x, 1e-3) << "corner " << i;
            EXPECT_NEAR(world.y, expected.y, 1e-3) << "corner " << i;
            const Point2 view = handle->CornerViewPoint();
            EXPECT_NEAR(view.x, ViewPoint(expected).x(), 0.01) << "corner " << i;
            EXPECT_NEAR(view.y, ViewPoint(expected).y(), 0.01) << "corner " << i;
        }
    }
}

// Points just inside and just outside each edge and corner of the picture: the drawn pixel, the
// quad's hit test and the engine's pick all say the same. (The quad covers the whole picture;
// a mask hides part of what is drawn, not of what is picked.)
TEST_F(LayerPlacementTest, DrawnPixelsQuadAndPickAgreeAtTheEdges)
{
    constexpr double kGap = 2.5; // world units from the outline
    for (const Placement& p : kPlacements) {
        SCOPED_TRACE(p.name);
        Build(p);
        const auto pixels = Render();
        ASSERT_FALSE(pixels.empty());
        const double w = kPictureWidth / 2.0, h = kPictureHeight / 2.0;
        // Probes on the middle of each edge of what is drawn (a mask's edge among them) and on
        // the picture's corners, with their outward directions in the picture's space.
        const auto r = VisibleRect(p);
        const double mx = (r[0] + r[1]) / 2, my = (r[2] + r[3]) / 2;
        struct Probe {
            Vec at, out;
        };
        const Probe probes[] = {
            {{mx, r[2]}, {0, -1}}, {{r[1], my}, {1, 0}}, {{mx, r[3]}, {0, 1}}, {{r[0], my}, {-1, 0}},
            {{w, h}, {1, 1}},      {{-w, -h}, {-1, -1}}, {{w, -h}, {1, -1}},   {{-w, h}, {-1, 1}},
        };
        const auto within = [](const Vec& l, const std::array<double, 4>& r) {
            return l.x >= r[0] && l.x <= r[1] && l.y >= r[2] && l.y <= r[3];
        };
        for (const Probe& probe : probes) {
            for (const double side : {-1.0, 1.0}) {
                // kGap world units from each edge the probe faces: offsets in the picture's space
                // shrink by the scale along their axis.
                const Vec l{probe.at.x + side * probe.out.x * kGap * 100.0 / (p.scaleX * p.par),
                            probe.at.y + side * probe.out.y * kGap * 100.0 / p.scaleY};
                const Vec q = World(p, l);
                const bool drawn = within(l, r);
                const bool inPicture = within(l, {-w, w, -h, h});
                SCOPED_TRACE(::testing::Message() << "probe (" << probe.at.x << ", " << probe.at.y << ") "
                                                  << (side < 0 ? "inside" : "outside"));
                const auto px = CanvasPixel(q);
                const std::uint8_t* at = &pixels[(std::size_t(px[1]) * kShotWidth + px[0]) * 4];
                EXPECT_EQ(at[1] > 100, drawn) << "pixel (" << px[0] << ", " << px[1] << ") green " << int(at[1]);
                EXPECT_EQ(QuadHit(q), inPicture);
                EXPECT_EQ(Picked(q), inPicture);
            }
        }
    }
}
