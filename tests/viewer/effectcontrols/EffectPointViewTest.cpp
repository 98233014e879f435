// An effect's point dragged with the mouse in a real viewer panel: the point control the
// selected effect shows takes the press, the drag writes the point and one undo step restores
// it.

#include "../ViewFixture.h"
#include "GlowPlugin.h"

#include "common/CommandProcessor.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/effectcontrols/EffectPointControls.h"
#include "viewer/selection/CanvasSelection.h"
#include "viewer/tools/ToolMode.h"

#include <QMouseEvent>
#include <QUndoStack>

#include <boost/variant/get.hpp>

#include <cmath>

using namespace kesp::ui::viewer;
using Point2 = qvtl::matl::QvPoint<2, float>;

namespace {

// Drives a point through mouse events sent to the view widget, so the press has to find its way to
// the right control by itself. Qt's events are in logical pixels and ViewPoint is in device
// pixels, so the test divides by the device pixel ratio when it aims and again when it compares.
// Controls are looked up by property key through the current tool mode each time they are needed,
// as the tree may be rebuilt in between.
class EffectPointViewTest : public zdtest::ViewFixture {
protected:
    // A move is caused by no button, hence NoButton first, while the second argument says that the
    // left one is held; without that it would not look like a drag. sendEvent returns after the
    // view has handled the event, so the steps arrive in order.
    void Move(const QPoint& at)
    {
        QMouseEvent event(QEvent::MouseMove, QPointF(at), QPointF(view->mapToGlobal(at)), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(view, &event);
    }

    std::shared_ptr<EffectPointControlBase> PointControl(const char* key) const
    {
        // There may be no tool mode yet while the panel starts up. Null then lets the waiting loop
        // poll again.
        const auto manager = view->CurrentToolMode() ? view->CurrentToolMode()->Manager() : nullptr;
        if (!manager)
            return nullptr;
        // Only controls of type 1009 are searched, so a point of another type, such as Focus with
        // 1010, is not found by its key.
        for (const auto& control : manager->ControlsOfType(1009, 0)) {
            auto point = std::dynamic_pointer_cast<EffectPointControlBase>(control);
            if (point && point->PropertyName() == key)
                return point;
        }
        return nullptr;
    }

    Point2 Center() const { return boost::get<Point2>(effect->Properties()->ValueAtTime("center", false, 0)); }
    QUndoStack* Stack() const { return document->CommandProcessor().UndoStack(); }

    std::shared_ptr<kesp::ledra::EffectInstance> effect;
};

} // namespace

TEST_F(EffectPointViewTest, DraggingTheCentreMovesItAndOneUndoRestoresIt)
{
    effect = kesp::ledra::EffectInstance::Create(nullptr, zdtest::GlowPlugin());
    effect->SetParent(layer->ID(), shot->ID(), 0);
    layer->Dazezov().PushBack(effect);
    model->Reset();
    ShowPanel();
    proxy->ActiveViewState().showEffectControls = true;
    SelectLayers({layer});
    AddToSelection(proxy, 1900, effect->ID(), true);
    QTRY_VERIFY_WITH_TIMEOUT(PointControl("center") != nullptr, 20000);
    Render();

    const auto control = PointControl("center");
    const auto at = control->ViewPoint();
    ASSERT_TRUE(at);
    const double ratio = proxy->DevicePixelRatio();
    // At ratio 2 a marker at device x = 301 gives 150.5, which rounds to a press at 151.
    const QPoint press(static_cast<int>(std::lround(at->x() / ratio)), static_cast<int>(std::lround(at->y() / ratio)));
    ASSERT_TRUE(view->rect().contains(press));
    const int before = Stack()->count();
    const auto layerAt = boost::get<qvtl::matl::QvPoint<3, float>>(layer->Properties()->StaticValue("position"));

    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, press);
    EXPECT_TRUE(effect->IsInInteractiveChange());
    for (int step = 1; step <= 4; ++step)
        Move(press + QPoint(10 * step, 5 * step));
    // The last move already stands at (40, 20) from the press, so the release adds no distance.
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, press + QPoint(40, 20));
    EXPECT_FALSE(effect->IsInInteractiveChange());

    // Both the marker and the pointer stand 40 by 20 view pixels off the press.
    const Point2 moved = Center();
    // The zoom is not fixed in this test, so the distance in layer pixels is only checked roughly.
    // The exact check follows in view pixels.
    EXPECT_GT(std::fabs(moved.x - zdtest::kGlowCenter.x), 10.0f);
    const auto now = PointControl("center");
    ASSERT_TRUE(now);
    const auto shown = now->ViewPoint();
    ASSERT_TRUE(shown);
    EXPECT_NEAR(shown->x() / ratio, press.x() + 40, 1.5);
    EXPECT_NEAR(shown->y() / ratio, press.y() + 20, 1.5);
    using Point3 = qvtl::matl::QvPoint<3, float>;
    EXPECT_TRUE(boost::get<Point3>(layer->Properties()->StaticValue("position")) == layerAt)
        << "the press went to the effect's point, not the layer";

    ASSERT_EQ(Stack()->count(), before + 1);
    EXPECT_EQ(Stack()->text(Stack()->index() - 1), QStringLiteral("Glow effect: Moved Center"));
    Stack()->undo();
    EXPECT_EQ(Center().x, zdtest::kGlowCenter.x);
    EXPECT_EQ(Center().y, zdtest::kGlowCenter.y);
}
