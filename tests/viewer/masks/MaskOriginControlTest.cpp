// The origin of a mask: drawn at the mask's position, its drag reported with the modifiers, and
// "Center Anchor Point" moving the anchor without moving the mask.

#include "../ControlFixture.h"

#include "common/CommandProcessor.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/masks/MaskOriginControl.h"
#include "viewer/masks/MaskOriginControlMenu.h"

#include <QAction>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace kesp::ui::viewer;
namespace ledra = kesp::ledra;
using Point2 = qvtl::matl::QvPoint<2, float>;
using Point3 = qvtl::matl::QvPoint<3, float>;

// Lets the point type travel in a QVariant, which the signal spy's arguments are read from. The
// macro specializes a Qt template and therefore stands outside the unnamed namespace.
Q_DECLARE_METATYPE(qvtl::matl::QvPoint2_32f)

namespace {

class MaskOriginControlTest : public zdtest::ControlFixture {
protected:
    // Prepares one layer with one mask and then the control. The points and the position are
    // written straight to the mask, so the model is reset afterwards and the control is created
    // last. Tests call this themselves because the pixel ratio differs between them.
    void Build(double ratio = 1.0)
    {
        BuildLayers(1, ratio);
        mask = MaskOf(layers[0], 0);
        for (const Point2 p : {Point2{10, 20}, Point2{110, 20}, Point2{110, 80}, Point2{10, 80}})
            mask->Path()->Points().PushBack(ledra::PathPoint::Create(mask->Path()->ID(), p));
        mask->Properties()->SetStaticValue("position", ledra::PropertyValue(Point2{30, -40}));
        model->Reset();
        origin = std::make_shared<MaskOriginControl>(ObjectOf(layers[0]), manager, mask);
    }
    /// The device view point of a point of the layer's plane (picture pixels about its centre).
    QPointF ViewOfLayerPoint(Point2 p)
    {
        // Uses the layer's world transformation alone. The mask's own rotation, scale and anchor
        // stay out of it, so the result is where the origin should be drawn whatever those values
        // are.
        const auto world = origin->Animation()->worldTransform().TransformPoint(Point3{p.x, p.y, 0.0f});
        return origin->ObjectToView(world);
    }
    void Paint()
    {
        // The picture is thrown away. Painting matters for its effect on the control, which does
        // not answer hits before its first paint.
        QImage image(proxy->WidgetWidth(), proxy->WidgetHeight(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        origin->paintOverlay(painter, nullptr, origin->ViewProjectionMatrix(false));
    }
    QUndoStack* Stack() { return document->CommandProcessor().UndoStack(); }

    std::shared_ptr<ledra::Mask> mask;
    std::shared_ptr<MaskOriginControl> origin;
};

TEST_F(MaskOriginControlTest, SitsAtTheMasksPositionAndIsHitThereOnly)
{
    Build();
    EXPECT_EQ(origin->ObjectKind(), 1600);
    EXPECT_EQ(origin->ControlType(), 1037);
    EXPECT_EQ(origin->Priority(), 204);
    EXPECT_TRUE(origin->MarqueeSelectable());
    EXPECT_EQ(origin->ToolTip(),
              QString("<html><head/><body><p style='white-space:pre'><i>Mask origin</i>.<br><b>[No "
                      "modifier]</b> Translate the mask's position.<br><b>[Shift]</b> Translate the "
                      "mask's anchor point.</p></body></html>"));
    // The mask's own transformation plays no part: a turned mask keeps its origin.
    mask->Properties()->SetStaticValue("rotationZ", ledra::PropertyValue(40.0f));
    // Computed after the mask was turned, and the control must still be found at the plain
    // position.
    const QPointF at = ViewOfLayerPoint({30, -40});
    EXPECT_FALSE(origin->hitTest(int(at.x()), int(at.y()))) << "not before the first paint";
    Paint();
    EXPECT_NEAR(origin->toolTipPosition().x(), at.x(), 1e-3);
    EXPECT_NEAR(origin->toolTipPosition().y(), at.y(), 1e-3);
    // The cast to int drops a fraction of up to a pixel, so the edge is bracketed by a hit at 5
    // and a miss at 7, and 6 is left untested.
    EXPECT_TRUE(origin->hitTest(int(at.x()) + 5, int(at.y())));
    EXPECT_FALSE(origin->hitTest(int(at.x()) + 7, int(at.y())));
    // Two calls must return the same menu, not a new one per request.
    EXPECT_EQ(origin->contextMenu(), origin->contextMenu());
    EXPECT_EQ(origin->contextMenu()->actions().size(), 1);
    EXPECT_EQ(origin->contextMenu()->actions()[0]->text(), "Center Anchor Point");
}

TEST_F(MaskOriginControlTest, AtRatioTwoTheSquareIsTwentyPixels)
{
    Build(2.0);
    Paint();
    const QPointF at = ViewOfLayerPoint({30, -40});
    // 10 logical pixels on either side at ratio 2 are 20 device pixels.
    EXPECT_TRUE(origin->hitTest(int(at.x()) + 20, int(at.y())));
    // A few pixels of room are left after the hit at 20, so that rounding of the centre does not
    // decide the result.
    EXPECT_FALSE(origin->hitTest(int(at.x()) + 24, int(at.y())));
}

TEST_F(MaskOriginControlTest, ReportsTheDragWithItsModifiers)
{
    // Both types must be known to Qt's meta-object system before the spies are made, or the
    // signal's arguments could not be recorded and read back below.
    qRegisterMetaType<qvtl::matl::QvPoint2_32f>();
    qRegisterMetaType<Qt::KeyboardModifiers>();
    Build();
    QSignalSpy begin(origin.get(), &MaskOriginControl::BeginEditing);
    QSignalSpy moved(origin.get(), &MaskOriginControl::PositionOnLayerWasChanged);
    QSignalSpy end(origin.get(), &MaskOriginControl::EndEditing);
    const QPointF at = ViewOfLayerPoint({30, -40});
    ASSERT_TRUE(origin->mousePress(At(int(at.x()), int(at.y()))));
    EXPECT_EQ(begin.count(), 1);
    // The release reports false when nothing was dragged, yet the edit opened by the press is
    // closed, so begin and end stay paired.
    EXPECT_FALSE(origin->mouseRelease(At(int(at.x()), int(at.y()))));
    EXPECT_EQ(end.count(), 1) << "a release without a move still ends the edit";
    EXPECT_EQ(moved.count(), 0);

    // The first press has been released, so this starts a second edit. The spy for moves is still
    // empty, and its entry 0 will belong to this drag.
    ASSERT_TRUE(origin->mousePress(At(int(at.x()), int(at.y()))));
    auto state = At(int(at.x()) + 10, int(at.y()));
    state.modifiers = Qt::ShiftModifier | Qt::ControlModifier;
    origin->mouseDrag(state);
    ASSERT_EQ(moved.count(), 1);
    // The signal carries the press point, the current point and the modifiers, in that order. Both
    // keys must arrive together, as the control passes them on instead of choosing between them.
    EXPECT_EQ(moved[0][2].value<Qt::KeyboardModifiers>(), Qt::ShiftModifier | Qt::ControlModifier);
    const auto press = moved[0][0].value<Point2>(), move = moved[0][1].value<Point2>();
    // 10 view pixels at zoom 0.5 are 20 layer units.
    EXPECT_NEAR(move.x - press.x, 20.0f, 0.5f);
    // The count is compared with 0 and not with an earlier value: the direct writes in Build leave
    // no undo entries either.
    EXPECT_EQ(Stack()->count(), 0) << "the origin changes nothing itself";
}

TEST_F(MaskOriginControlTest, CenteringTheAnchorKeepsTheMaskInPlace)
{
    Build();
    mask->Properties()->SetStaticValue("rotationZ", ledra::PropertyValue(30.0f));
    mask->Properties()->SetStaticValue("scale", ledra::PropertyValue(ledra::Scale3D(200.0, 50.0, 100.0)));
    // The anchor will go from (5, 5) to (60, 50), a shift of (55, 45). With a turn and an uneven
    // scale, adding that same shift to the position would displace the mask; it has to pass
    // through both first.
    mask->Properties()->SetStaticValue("anchorPoint", ledra::PropertyValue(Point2{5, 5}));
    // Evaluated anew at each call, so the same path corner can be compared before and after the
    // command.
    const auto corner = [&] { return mask->TransformationAtTime(0, true).TransformPoint(Point3{110, 80, 0}); };
    const Point3 before = corner();
    MaskOriginControlMenu menu(mask, model);
    // The new entries are found relative to this count: the first has index steps, the second
    // steps + 1.
    const int steps = Stack()->count();
    menu.actions()[0]->trigger();
    // The anchor and the position are two separate undo entries, the anchor first. Undoing just
    // one step therefore restores the old position with the new anchor. Fatal on failure, because
    // the texts of both entries are read next.
    ASSERT_EQ(Stack()->count(), steps + 2);
    EXPECT_TRUE(Stack()->text(steps).contains("Anchor", Qt::CaseInsensitive)) << Stack()->text(steps).toStdString();
    EXPECT_TRUE(Stack()->text(steps + 1).contains("Position", Qt::CaseInsensitive))
        << Stack()->text(steps + 1).toStdString();
    // The centre of the path's box (10..110, 20..80).
    EXPECT_EQ(boost::get<Point2>(mask->Properties()->StaticValue("anchorPoint")), (Point2{60, 50}));
    const Point3 after = corner();
    // The corner went through two float transformations: a thousandth of a unit of slack.
    EXPECT_NEAR(after.x, before.x, 1e-3f);
    EXPECT_NEAR(after.y, before.y, 1e-3f);

    // A path without points has no centre: nothing changes.
    while (mask->Path()->Points().size() > 0)
        mask->Path()->Points().Remove(mask->Path()->Points()[0]);
    // Taken after the points are gone, so that the comparison covers the centering alone. The slot
    // is called directly here and must return without adding an entry for the empty path.
    const int count = Stack()->count();
    menu.CenterAnchorPoint();
    EXPECT_EQ(Stack()->count(), count);
}

} // namespace
