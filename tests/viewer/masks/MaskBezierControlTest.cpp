// A segment of a mask's curve drawn in the painter pass and hit within its square, against
// view points taken through the control framework's own mapping.

#include "../ControlFixture.h"

#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/masks/MaskBezierControl.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <vector>

using namespace kesp::ui::viewer;
namespace ledra = kesp::ledra;
using Point2 = qvtl::matl::QvPoint<2, float>;
using Point3 = qvtl::matl::QvPoint<3, float>;
using Vector2 = qvtl::matl::QvVector<2, float>;

// Segment has to run before ViewOf and HitAt, which go through the control and, in ViewOf, the
// mask it sets up. A second call replaces the control, mask and points, so one test can look at
// several segments.
class MaskBezierControlTest : public zdtest::ControlFixture {
protected:
    /// A layer with a mask of two points at a and b, linear or with the handles given.
    std::shared_ptr<MaskBezierControl> Segment(Point2 a, Point2 b, Vector2 right = {}, Vector2 left = {})
    {
        BuildLayers(1);
        mask = MaskOf(layers[0], 2);
        mask->SetColor(ledra::KespColor(0.0f, 1.0f, 0.0f, 1.0f, false));
        // One handle other than zero is enough to make both points curved. Only the first point's
        // right handle and the second's left one are set, as these two shape the stretch between
        // the points.
        const bool curved = right != Vector2{} || left != Vector2{};
        first = mask->Path()->Points()[0];
        second = mask->Path()->Points()[1];
        first->Properties()->SetStaticValue("position", ledra::PropertyValue(a));
        second->Properties()->SetStaticValue("position", ledra::PropertyValue(b));
        first->Properties()->SetStaticValue("rightHandle", ledra::PropertyValue(right));
        second->Properties()->SetStaticValue("leftHandle", ledra::PropertyValue(left));
        first->SetLinear(!curved);
        second->SetLinear(!curved);
        control = std::make_shared<MaskBezierControl>(ObjectOf(layers[0]), manager, first, second, mask);
        return control;
    }
    /// The device view point (y down) of a mask point.
    QPointF ViewOf(Point2 p)
    {
        // Takes the mask's placement from its properties at the time of the call, so a point
        // mapped after a change of position or zoom reflects that change.
        const auto m = MaskBezierControl::MaskToWorld(*control->Animation(), *mask, 0, true);
        return control->ObjectToView(m.TransformPoint(Point3{p.x, p.y, 0.0f}));
    }
    // hitTest takes whole pixels, so the point tested can be up to half a pixel off in each
    // direction.
    bool HitAt(QPointF view) { return control->hitTest(int(std::lround(view.x())), int(std::lround(view.y()))); }

    std::shared_ptr<ledra::Mask> mask;
    std::shared_ptr<ledra::PathPoint> first, second;
    std::shared_ptr<MaskBezierControl> control;
};

TEST_F(MaskBezierControlTest, RegistersAsTheMasksSegment)
{
    Segment({0, 0}, {100, 0});
    EXPECT_EQ(control->ObjectKind(), 1600);
    EXPECT_EQ(control->ControlType(), 1031);
    EXPECT_EQ(control->Priority(), 400);
    EXPECT_EQ(control->ObjectId(), mask->ID());
    EXPECT_TRUE(control->isSelected());
    // Deselecting has no effect on a segment: it still reports itself selected.
    control->setSelected(false);
    EXPECT_TRUE(control->isSelected());
    EXPECT_FALSE(control->mousePress(At(0, 0)));
}

TEST_F(MaskBezierControlTest, AStraightSegmentIsHitAlongItsLineOnly)
{
    // At zoom 0.5 the 400 units span 200 pixels. An offset of 3 pixels stays within the hit square
    // and 30 does not; the last point lies a quarter of the length, 50 pixels, past the end.
    Segment({-200, 0}, {200, 0});
    const QPointF a = ViewOf({-200, 0}), b = ViewOf({200, 0});
    const QPointF middle = (a + b) / 2;
    EXPECT_TRUE(HitAt(middle));
    EXPECT_TRUE(HitAt(middle + QPointF(0, 3)));
    EXPECT_FALSE(HitAt(middle + QPointF(0, 30)));
    // Beyond its end the line stops.
    EXPECT_FALSE(HitAt(b + (b - a) / 4));
}

TEST_F(MaskBezierControlTest, AShortStraightSegmentInsideTheSquareMissesButACurvedOneHits)
{
    // At zoom 0.5 the 10-pixel square covers 20 mask units: a 4-unit segment lies inside it.
    Segment({0, 0}, {4, 0});
    const QPointF middle = (ViewOf({0, 0}) + ViewOf({4, 0})) / 2;
    EXPECT_FALSE(HitAt(middle));
    // The same end points with handles give the cubic (0,0) (1,1) (3,1) (4,0), which rises only
    // 0.75 units. It is just as small as the straight one, so being curved is what makes the hit.
    Segment({0, 0}, {4, 0}, {1, 1}, {-1, 1});
    EXPECT_TRUE(HitAt((ViewOf({0, 0}) + ViewOf({4, 0})) / 2));
}

TEST_F(MaskBezierControlTest, ACurvedSegmentIsHitOnItsCurveNotItsChord)
{
    // The cubic (0,0) (0,200) (300,200) (300,0) peaks at (150, 150); its chord runs along y = 0.
    Segment({0, 0}, {300, 0}, {0, 200}, {0, 200});
    // Halfway along, each inner control point weighs 3/8, so y = 2 x 0.375 x 200 = 150. The
    // chord's middle is 150 units, or 75 pixels, from either end of the curve and is missed.
    EXPECT_TRUE(HitAt(ViewOf({150, 150})));
    EXPECT_FALSE(HitAt(ViewOf({150, 0})));
}

TEST_F(MaskBezierControlTest, PaintsInTheMasksColourOrWhiteOverAShadow)
{
    Segment({-200, 0}, {200, 0});
    proxy->SetWidgetSize(800, 600);
    const QPointF middle = (ViewOf({-200, 0}) + ViewOf({200, 0})) / 2;
    // Each call paints on a fresh transparent image, so any alpha found in it comes from that one
    // pass.
    const auto paint = [&](bool hovered) {
        QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        control->SetHovered(hovered);
        QPainter painter(&image);
        painter.setPen(QPen(Qt::black, 1));
        control->paintOverlay(painter, nullptr, control->ViewProjectionMatrix(false));
        painter.end();
        return image;
    };
    const int x = int(std::floor(middle.x())), y = int(std::floor(middle.y()));
    // The pen runs along the row at y; a one-pixel pen covers that row most, the shadow the one below.
    const auto brightest = [&](const QImage& image, int row) {
        // Picks the more opaque of the given row and the one above it, judged by alpha and not by
        // brightness; on a tie the upper row wins. Row y + 1 therefore looks at y and y + 1, and y
        // + 2 at y + 1 and y + 2.
        QColor best(0, 0, 0, 0);
        for (int r = row - 1; r <= row; ++r) {
            const QColor c = image.pixelColor(x, r);
            if (c.alpha() > best.alpha())
                best = c;
        }
        return best;
    };
    const QImage normal = paint(false);
    const QColor line = brightest(normal, y + 1);
    // The mask's colour is pure green, so the line shows much green and little red; hovered, all
    // three channels have to be high.
    EXPECT_GT(line.green(), 100);
    EXPECT_LT(line.red(), 60);
    const QColor shadow = brightest(normal, y + 2);
    EXPECT_GT(shadow.alpha(), 0) << "the shadow lies one pixel lower";
    EXPECT_LT(shadow.green(), line.green());
    const QImage hover = paint(true);
    const QColor white = brightest(hover, y + 1);
    EXPECT_GT(white.red(), 100);
    EXPECT_GT(white.green(), 100);
    EXPECT_GT(white.blue(), 100);
    EXPECT_FALSE(control->PaintedPath().isEmpty());
}

TEST_F(MaskBezierControlTest, PointsTogetherOrAGoneMaskDrawAndHitNothing)
{
    Segment({5, 5}, {5, 5});
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        control->paintOverlay(painter, nullptr, control->ViewProjectionMatrix(false));
    }
    EXPECT_TRUE(control->PaintedPath().isEmpty());

    Segment({-200, 0}, {200, 0});
    // Taken while the mask is still there, as ViewOf dereferences it. The hit asserted next shows
    // that the later miss comes from the mask's removal and not from a badly chosen point.
    const QPointF middle = (ViewOf({-200, 0}) + ViewOf({200, 0})) / 2;
    ASSERT_TRUE(HitAt(middle));
    layers[0]->Masks().Remove(mask);
    // The fixture holds a reference of its own, so taking the mask out of the layer is not enough
    // to let it go.
    mask.reset();
    EXPECT_FALSE(HitAt(middle));
    {
        QPainter painter(&image);
        control->paintOverlay(painter, nullptr, control->ViewProjectionMatrix(false));
    }
    EXPECT_TRUE(control->PaintedPath().isEmpty());
}

TEST(MaskCurveHitSizeTest, IsFixedAtTheFirstCall)
{
    // The first call may have been made elsewhere in the same process, so only a lower bound is
    // checked, and then that another argument gives the same size.
    const int size = MaskCurveHitSize(1.0);
    EXPECT_GE(size, 10);
    EXPECT_EQ(MaskCurveHitSize(3.0), size);
}

TEST(MaskCurveFailureTest, WritesTheFailureLineAndRefusesTheCurve)
{
    // The line gives each end point followed by its handle as an offset: (4,6) - (1,2) = (3,4) for
    // L and (8,9) - (5,6) = (3,3) for R. The count is that of the polyline, whose single point is
    // too few; two points pass and write nothing.
    const BezierSegment s{{1, 2}, {4, 6}, {8, 9}, {5, 6}};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(CheckMaskCurve(MaskPolyline{{1, 2}}, s, std::cerr));
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(written, "Mask curve generation failed, point count: 1L: 1 2 3 4R: 5 6 3 3\n");
    std::ostringstream quiet;
    EXPECT_TRUE(CheckMaskCurve(MaskPolyline{{1, 2}, {5, 6}}, s, quiet));
    EXPECT_TRUE(quiet.str().empty());
}

// The flattened curve is made again only when what it comes from changed; the drawn line
// follows every change of a point or of the mask's placement.
TEST_F(MaskBezierControlTest, TheFlattenedCurveIsKeptUntilAPointOrTheZoomChanges)
{
    struct Case {
        const char* what;
        std::function<void()> change;
        bool flattenedAgain;
        Point2 expectedEnd; // where the drawn line ends afterwards, in mask space
    };
    const std::vector<Case> cases = {
        {"nothing", [] {}, false, {200, 0}},
        {"the second point's position",
         [this] {
             second->Properties()->SetStaticValue("position", ledra::PropertyValue(Point2{150, 60}));
         },
         true,
         {150, 60}},
        {"the first point's right handle",
         [this] {
             // The end point stays where it was, so this change shows only in the flattening count
             // and in the painted path being different.
             first->Properties()->SetStaticValue("rightHandle", ledra::PropertyValue(Vector2{0, 120}));
         },
         true,
         {200, 0}},
        {"the view's zoom", [this] { proxy->ActiveViewState().zoom = 0.2; }, true, {200, 0}},
        {"the mask's position",
         [this] {
             // The placement is applied to the kept curve, so nothing is flattened again. The
             // expected end is still (200, 0) because it is in mask space, and ViewOf adds the
             // move.
             mask->Properties()->SetStaticValue("position", ledra::PropertyValue(Point2{30, -40}));
         },
         false,
         {200, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new control for each case starts the flattening count afresh, so the numbers below
        // don't depend on the cases before.
        Segment({-200, 0}, {200, 0}, {0, 80}, {0, 40});
        proxy->SetWidgetSize(800, 600);
        QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
        const auto paint = [&] {
            // Cleared on each pass, so the pixels checked at the end belong to the last paint
            // only.
            image.fill(Qt::transparent);
            QPainter painter(&image);
            control->paintOverlay(painter, nullptr, control->ViewProjectionMatrix(false));
        };
        paint();
        ASSERT_EQ(control->Flattenings(), 1u);
        const QPainterPath before = control->PaintedPath();
        paint();
        EXPECT_EQ(control->Flattenings(), 1u) << "an unchanged segment is not flattened again";
        EXPECT_EQ(control->PaintedPath(), before);
        c.change();
        paint();
        EXPECT_EQ(control->Flattenings(), c.flattenedAgain ? 2u : 1u);
        const QPainterPath after = control->PaintedPath();
        ASSERT_GE(after.elementCount(), 2);
        const QPointF end = after.elementAt(after.elementCount() - 1);
        // Mapped after the change, so the new zoom or mask position is part of the expected end.
        const QPointF expected = ViewOf(c.expectedEnd);
        EXPECT_NEAR(end.x(), expected.x(), 0.01);
        EXPECT_NEAR(end.y(), expected.y(), 0.01);
        // Compares addresses to leave out the first case, which changes nothing; this works
        // because c refers to the element itself and is not a copy.
        if (&c != &cases.front()) {
            EXPECT_NE(after, before) << "the change is drawn";
        }
        // The pixels drawn are those of the line kept: some pixel about its middle is covered.
        const QPointF mid = after.elementAt(after.elementCount() / 2);
        // The path's points fall between pixels, so the highest alpha of the 3 x 3 block around
        // the point is taken.
        int covered = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                covered = std::max(covered, image.pixelColor(int(mid.x()) + dx, int(mid.y()) + dy).alpha());
        EXPECT_GT(covered, 0);
    }
}
