// The bounding box of a selected mask: a drag inside it or on its origin moves the mask as one
// undo step, exactly Shift on the origin moves the anchor point too.

#include "../ControlFixture.h"

#include "common/CommandProcessor.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/masks/MaskBoundingBoxControl.h"
#include "viewer/masks/MaskOriginControl.h"

#include <QImage>
#include <QPainter>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace kesp::ui::viewer;
namespace ledra = kesp::ledra;
using Point2 = qvtl::matl::QvPoint<2, float>;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

class MaskBoundingBoxControlTest : public zdtest::ControlFixture {
protected:
    void Build()
    {
        BuildLayers(1);
        mask = MaskOf(layers[0], 0);
        for (const Point2 p : {Point2{-40, -20}, Point2{40, -20}, Point2{40, 20}, Point2{-40, 20}})
            mask->Path()->Points().PushBack(ledra::PathPoint::Create(mask->Path()->ID(), p));
        mask->Properties()->SetStaticValue("position", ledra::PropertyValue(Point2{30, -40}));
        mask->Properties()->SetStaticValue("anchorPoint", ledra::PropertyValue(Point2{0, 0}));
        model->Reset();
        box = MaskBoundingBoxControl::Create(mask, ObjectOf(layers[0]), manager);
    }
    QPointF ViewOfLayerPoint(Point2 p)
    {
        return box->ObjectToView(box->Animation()->worldTransform().TransformPoint(Point3{p.x, p.y, 0.0f}));
    }
    Point2 Value(const char* key) { return boost::get<Point2>(mask->Properties()->StaticValue(key)); }
    QUndoStack* Stack() { return document->CommandProcessor().UndoStack(); }
    void Paint()
    {
        QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        box->paintOverlay(painter, nullptr, box->ViewProjectionMatrix(false));
        box->Origin()->paintOverlay(painter, nullptr, box->ViewProjectionMatrix(false));
    }
    /// Drags `control` from a layer point by (dx, dy) view pixels in two moves.
    void Drag(Control& control, Point2 from, int dx, int dy, int modifiers)
    {
        const QPointF at = ViewOfLayerPoint(from);
        auto state = At(int(at.x()), int(at.y()));
        state.modifiers = modifiers;
        ASSERT_TRUE(control.mousePress(state));
        for (int step = 1; step <= 2; ++step) {
            state.x = int(at.x()) + dx * step / 2;
            state.y = int(at.y()) + dy * step / 2;
            control.mouseDrag(state);
        }
        control.mouseRelease(state);
    }

    std::shared_ptr<ledra::Mask> mask;
    std::shared_ptr<MaskBoundingBoxControl> box;
};

TEST_F(MaskBoundingBoxControlTest, HoldsTheOriginAndTheCurvesBounds)
{
    Build();
    ASSERT_TRUE(box->Origin());
    ASSERT_EQ(box->Children().size(), 1u);
    EXPECT_EQ(box->Children()[0], box->Origin());
    ASSERT_EQ(box->Box().corners.size(), 4u);
    EXPECT_EQ(box->Box().corners[0], (Point2{-40, -20}));
    EXPECT_EQ(box->Box().corners[2], (Point2{40, 20}));
    // Inside the box (the mask's (0, 0) lies at the layer point (30, -40)) hits; outside misses.
    const QPointF inside = ViewOfLayerPoint({30, -40});
    const QPointF outside = ViewOfLayerPoint({130, -40});
    EXPECT_TRUE(box->hitTest(int(inside.x()), int(inside.y())));
    EXPECT_FALSE(box->hitTest(int(outside.x()), int(outside.y())));
}

TEST_F(MaskBoundingBoxControlTest, DraggingInsideMovesTheMaskInOneStep)
{
    Build();
    // 10 view pixels at zoom 0.5 are 20 layer units; y points down on screen and up on the layer.
    Drag(*box, {30, -40}, 10, -6, 0);
    EXPECT_NEAR(Value("position").x, 50.0f, 0.6f);
    EXPECT_NEAR(Value("position").y, -28.0f, 0.6f);
    EXPECT_EQ(Value("anchorPoint"), (Point2{0, 0}));
    ASSERT_EQ(Stack()->count(), 1);
    Stack()->undo();
    EXPECT_EQ(Value("position"), (Point2{30, -40}));
}

TEST_F(MaskBoundingBoxControlTest, TheOriginMovesTheAnchorWithExactlyShift)
{
    struct Row {
        const char* what;
        int modifiers;
        Point2 anchor;
    };
    const Row rows[] = {
        {"no modifier moves the mask", 0, {0, 0}},
        {"Shift moves the anchor too", Qt::ShiftModifier, {20, 0}},
        {"Shift and Control move the mask", Qt::ShiftModifier | Qt::ControlModifier, {0, 0}},
    };
    for (const Row& row : rows) {
        Build();
        Paint();
        Drag(*box->Origin(), {30, -40}, 10, 0, row.modifiers);
        EXPECT_NEAR(Value("position").x, 50.0f, 0.6f) << row.what;
        EXPECT_NEAR(Value("position").y, -40.0f, 0.6f) << row.what;
        EXPECT_NEAR(Value("anchorPoint").x, row.anchor.x, 0.6f) << row.what;
        EXPECT_NEAR(Value("anchorPoint").y, row.anchor.y, 0.6f) << row.what;
        EXPECT_EQ(Stack()->count(), 1) << row.what << ": one undo step";
        box.reset();
    }
}

} // namespace
