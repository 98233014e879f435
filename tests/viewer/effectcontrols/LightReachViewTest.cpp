// A point light's reach dragged with the real mouse in the perspective view of a real viewer
// panel: the handle the selected light shows takes the press, follows the pointer, the light's
// reach grows and one undo step restores it.

#include "../ViewFixture.h"

#include "common/CommandProcessor.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/layers/LightLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/effectcontrols/LightControls.h"
#include "viewer/selection/CanvasSelection.h"
#include "viewer/tools/ToolMode.h"

#include <QMouseEvent>
#include <QUndoStack>

#include <boost/variant/get.hpp>

#include <cmath>

using namespace kesp::ui::viewer;
namespace ledra = kesp::ledra;

namespace {

// The test body makes the light, so LightReach has nothing to read before that; Reach depends on
// the view alone.
class LightReachViewTest : public zdtest::ViewFixture {
protected:
    // Qt reports the button that caused an event apart from the buttons held down. A move has no
    // causing button, so the held left button is what marks it as part of a drag. sendEvent
    // returns after delivery, so each move is handled before the next is sent.
    void Move(const QPoint& at)
    {
        QMouseEvent event(QEvent::MouseMove, QPointF(at), QPointF(view->mapToGlobal(at)), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(view, &event);
    }

    // Looks the control up afresh on each call and answers null while there is no tool mode,
    // manager or matching control, so the test can poll it.
    std::shared_ptr<PointLightReachControl> Reach() const
    {
        const auto manager = view->CurrentToolMode() ? view->CurrentToolMode()->Manager() : nullptr;
        if (!manager)
            return nullptr;
        for (const auto& control : manager->ControlsOfType(1043, 0))
            if (auto reach = std::dynamic_pointer_cast<PointLightReachControl>(control))
                return reach;
        return nullptr;
    }

    float LightReach() const { return boost::get<float>(light->Properties()->StaticValue("reach")); }
    QUndoStack* Stack() const { return document->CommandProcessor().UndoStack(); }

    std::shared_ptr<ledra::LightLayer> light;
};

} // namespace

TEST_F(LightReachViewTest, DraggingTheReachHandleGrowsTheReachAndOneUndoRestoresIt)
{
    light = ledra::LightLayer::Create(L"Light", ledra::LightType_Point, 0, 100);
    light->SetParentComposition(shot->ID(), std::static_pointer_cast<ledra::LayerContainer>(shot));
    shot->Layers().PushBack(light);
    light->Properties()->SetStaticValue("position", ledra::PropertyValue(qvtl::matl::QvPoint<3, float>{0, 0, 0}));
    light->Properties()->SetStaticValue("reach", ledra::PropertyValue(300.0f));
    model->Reset();
    ShowPanel();
    view->SetViewType(ledra::PanelRenderState::ViewType_Perspective);
    AddToSelection(proxy, 1503, light->ID(), false);
    // Keeps the event loop running until the control turns up; the 20 seconds are a limit, not a
    // fixed wait.
    QTRY_VERIFY_WITH_TIMEOUT(Reach() != nullptr, 20000);
    Render();

    const auto reach = Reach();
    // Control positions are in device pixels, mouse events in logical ones: at a ratio of 2, a
    // handle at x = 900 is pressed at 450.
    const double ratio = proxy->DevicePixelRatio();
    const QPointF handle = reach->HandlePosition();
    const QPointF centre = reach->ObjectToView(reach->ObjectPosition());
    ASSERT_GT(handle.x() - centre.x(), 4.0) << "the handle lies to the right of the light";
    const QPoint press(int(std::lround(handle.x() / ratio)), int(std::lround(handle.y() / ratio)));
    ASSERT_TRUE(view->rect().contains(press + QPoint(40, 0)));
    const int before = Stack()->count();

    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, press);
    for (int step = 1; step <= 4; ++step)
        Move(press + QPoint(10 * step, 0));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, press + QPoint(40, 0));

    // The handle stands under the pointer again: the reach grew by 40 pixels' worth.
    EXPECT_GT(LightReach(), 300.0f);
    const auto now = Reach();
    ASSERT_TRUE(now);
    EXPECT_NEAR(now->HandlePosition().x() / ratio, press.x() + 40, 1.5);
    EXPECT_NEAR(now->HandlePosition().y() / ratio, press.y(), 1.5);
    // The starting reach of 300 gives the scale. With the handle 150 device pixels from the centre
    // a unit spans 0.5, so at ratio 1 the 40 pixels add 80 units: 380 is expected, give or take
    // the 4 units that two pixels span.
    const double perUnit = (handle.x() - centre.x()) / 300.0;
    EXPECT_NEAR(LightReach(), 300.0 + 40.0 * ratio / perUnit, 2.0 / perUnit);

    // Four moves and a release have to end up as a single step, or one undo would restore only
    // part of the drag.
    ASSERT_EQ(Stack()->count(), before + 1);
    EXPECT_TRUE(Stack()->text(Stack()->index() - 1).endsWith(QStringLiteral("Reach")));
    Stack()->undo();
    EXPECT_EQ(LightReach(), 300.0f);
}
