// The freehand mask tool in a real composition view under Xvfb, driven by mouse events: the first
// click makes the mask and its point as one undo step, later clicks append after the selected
// end or go before a selected first point, and only mode 1009 closes a path of three or more
// points on a click of its other end.

#include "../ViewFixture.h"

#include "common/CommandProcessor.h"
#include "common/SelectionChangedMsg.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "viewer/tools/MaskToolMode.h"

#include <QApplication>
#include <QMouseEvent>
#include <QUndoStack>

using namespace kesp::ui::viewer;
namespace ledra = kesp::ledra;
using Point2 = qvtl::matl::QvPoint2_32f;

namespace {

class MaskToolModeTest : public zdtest::ViewFixture {
protected:
    void Start(int mode)
    {
        ASSERT_NO_FATAL_FAILURE(ShowPanel());
        SelectLayers({layer});
        view->SetToolMode(mode, true);
        ASSERT_TRUE(dynamic_cast<MaskToolMode*>(view->CurrentToolMode().get()));
    }

    QUndoStack* Stack() const { return document->CommandProcessor().UndoStack(); }

    /// A click at the canvas point (x, y), as the window system sends it.
    void Click(double x, double y)
    {
        const QPoint at = WidgetPointOf(x, y).toPoint();
        for (auto [type, button, buttons] :
             {std::tuple{QEvent::MouseButtonPress, Qt::LeftButton, Qt::MouseButtons(Qt::LeftButton)},
              std::tuple{QEvent::MouseButtonRelease, Qt::LeftButton, Qt::MouseButtons(Qt::NoButton)}}) {
            QMouseEvent event(type, QPointF(at), QPointF(view->mapToGlobal(at)), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(view, &event);
        }
        QCoreApplication::processEvents();
    }

    Point2 PositionOf(std::size_t index) const
    {
        return boost::get<Point2>(layer->Masks()[0]->Path()->Points()[index]->Properties()->StaticValue("position"));
    }

    void SelectPoint(std::size_t index)
    {
        const auto& mask = layer->Masks()[0];
        QHash<int, QList<qvtl::QvID>> selection;
        selection[1600] << mask->ID();
        selection[1602] << mask->Path()->Points()[index]->ID();
        kesp::ui::common::SelectionChangedMsg message(selection, 1000, qvtl::QvID::Null(), 0, 2);
        model->Notify(message);
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(MaskToolModeTest, TheFirstClickMakesMaskAndPointAsOneStep)
{
    ASSERT_NO_FATAL_FAILURE(Start(1009));
    const int entries = Stack()->count();
    Click(-40, 20);
    ASSERT_EQ(layer->Masks().size(), 1u);
    const auto mask = layer->Masks()[0];
    ASSERT_EQ(mask->Path()->Points().Count(), 1u);
    EXPECT_FALSE(mask->Path()->IsClosed());
    EXPECT_TRUE(mask->Path()->Points()[0]->IsLinear()) << "a click leaves a corner point";
    ASSERT_EQ(Stack()->count(), entries + 1);
    EXPECT_EQ(Stack()->text(entries), QStringLiteral("Add Mask Point"));
    EXPECT_EQ(model->Selection().value(1602), QList<qvtl::QvID>{mask->Path()->Points()[0]->ID()});
    EXPECT_EQ(model->Selection().value(1600), QList<qvtl::QvID>{mask->ID()});

    Stack()->undo();
    EXPECT_TRUE(layer->Masks().empty()) << "undo takes the point and the mask";
}

TEST_F(MaskToolModeTest, PointsGoAfterTheSelectedEndOrBeforeASelectedFirstPoint)
{
    ASSERT_NO_FATAL_FAILURE(Start(1009));
    Click(-40, 20);
    Click(40, 20);
    ASSERT_EQ(layer->Masks().size(), 1u) << "later clicks add to the current mask";
    ASSERT_EQ(layer->Masks()[0]->Path()->Points().Count(), 2u);
    const Point2 first = PositionOf(0), second = PositionOf(1);
    EXPECT_LT(first.x, second.x) << "appended after the selected last point";
    // Clicks land on whole view pixels, two canvas units apart at this zoom.
    EXPECT_NEAR(second.x - first.x, 80.0f, 4.5f);

    SelectPoint(0);
    Click(0, -30);
    ASSERT_EQ(layer->Masks()[0]->Path()->Points().Count(), 3u);
    EXPECT_NEAR(PositionOf(1).x, first.x, 1e-3f) << "the new point went before the first";
    EXPECT_NEAR(PositionOf(0).x, first.x + 40.0f, 4.5f);
}

TEST_F(MaskToolModeTest, OnlyModeFreehandMaskClosesAPathOfThreeOrMorePoints)
{
    struct Case {
        const char* what;
        int mode;
        int points;
        bool closes;
    };
    const Case cases[] = {
        {"mask tool, three points", 1009, 3, true},
        {"mask tool, two points", 1009, 2, false},
        {"path tool, three points", 1010, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(Start(c.mode));
        const double xs[] = {-60, 60, 0};
        const double ys[] = {30, 30, -30};
        for (int i = 0; i < c.points; ++i)
            Click(xs[i], ys[i]);
        ASSERT_EQ(layer->Masks().size(), 1u);
        const auto mask = layer->Masks()[0];
        ASSERT_EQ(mask->Path()->Points().Count(), std::size_t(c.points));
        const int entries = Stack()->count();
        Click(xs[0], ys[0]);
        EXPECT_EQ(mask->Path()->IsClosed(), c.closes);
        if (c.closes) {
            EXPECT_EQ(Stack()->count(), entries + 1);
            EXPECT_EQ(Stack()->text(entries), QStringLiteral("Set Path Closed"));
            EXPECT_EQ(mask->Path()->Points().Count(), std::size_t(c.points));
        }
        // The next case starts from a plane without masks.
        while (Stack()->canUndo())
            Stack()->undo();
        ASSERT_TRUE(layer->Masks().empty());
        delete panel;
        panel = nullptr;
    }
}
