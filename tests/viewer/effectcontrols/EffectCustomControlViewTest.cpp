// An effect that draws its own controls, in a real viewer panel: the square its plug-in draws
// shows in the view's frame where the effect's point lies, and a real press, drag, release and
// key over the canvas reach the plug-in with the pen state, pressure and position in the
// layer's pixels.

#include "../ViewFixture.h"

#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/testing/TestInteractPlugin.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/effectcontrols/Effect2DCustomControl.h"
#include "viewer/selection/CanvasSelection.h"
#include "viewer/tools/ToolMode.h"

#include <QMouseEvent>

#include <cmath>
#include <memory>
#include <vector>

using namespace kesp::ui::viewer;
namespace ledra = kesp::ledra;
using Interact = ledra::testkit::TestInteractPlugin;
using Call = Interact::Call;

namespace {

class EffectCustomControlViewTest : public zdtest::ViewFixture {
protected:
    std::shared_ptr<Effect2DCustomControl> Custom() const { return FirstControl<Effect2DCustomControl>(1011); }

    std::shared_ptr<Interact> plugin = std::make_shared<Interact>();
    std::shared_ptr<ledra::EffectInstance> effect;
};

bool IsGreen(const QColor& c) { return c.green() > 200 && c.red() < 50 && c.blue() < 50; }

} // namespace

TEST_F(EffectCustomControlViewTest, ThePluginDrawsAtItsPointAndGetsTheRealPointerAndKeys)
{
    effect = ledra::EffectInstance::Create(nullptr, plugin);
    effect->SetParent(layer->ID(), shot->ID(), 0);
    effect->Properties()->SetStaticValue(Interact::CenterKey, qvtl::matl::QvPoint<2, float>{160.0f, 20.0f});
    layer->Dazezov().PushBack(effect);
    model->Reset();
    ShowPanel();
    proxy->ActiveViewState().showEffectControls = true;
    SelectLayers({layer});
    AddToSelection(proxy, 1900, effect->ID(), true);
    QTRY_VERIFY_WITH_TIMEOUT(Custom() != nullptr, 60000);
    EXPECT_FALSE(plugin->CallsOf(Call::Attach).empty());
    Render();
    view->update();
    QTRY_VERIFY_WITH_TIMEOUT(!plugin->CallsOf(Call::Draw).empty(), 60000);

    // The square stands at the point, in the view's own frame.
    const QPointF at = WidgetPointOfLayerPixel(160.0, 20.0);
    const double ratio = proxy->DevicePixelRatio();
    QImage frame = Frame();
    const QPointF device(at.x() * ratio, at.y() * ratio);
    EXPECT_TRUE(IsGreen(Pixel(frame, device))) << "no square at " << device.x() << ", " << device.y();
    const double outside = Interact::QuadSide / 2.0 + 3.0;
    for (const QPointF& off : {QPointF(outside, 0), QPointF(-outside, 0), QPointF(0, outside), QPointF(0, -outside)})
        EXPECT_FALSE(IsGreen(Pixel(frame, device + off))) << off.x() << ", " << off.y();

    // A real press, drag and release.
    plugin->ClearCalls();
    const QPoint press = WidgetPointOfLayerPixel(100.0, 50.0).toPoint();
    ASSERT_TRUE(view->rect().contains(press));
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, press);
    Move(press + QPoint(10, 5));
    Move(press + QPoint(20, 10));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, press + QPoint(20, 10));
    const auto pointer = plugin->CallsOf(Call::Pointer);
    ASSERT_GE(pointer.size(), 4u);
    struct Expected {
        int penState;
        double pressure;
        QPoint at;
    };
    const std::vector<Expected> expected{{1, 1.0, press},
                                         {0, 1.0, press + QPoint(10, 5)},
                                         {0, 1.0, press + QPoint(20, 10)},
                                         {2, 0.0, press + QPoint(20, 10)}};
    // The view may hover before the press; the last four calls are the gesture's.
    const std::size_t first = pointer.size() - expected.size();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Call& call = pointer[first + i];
        EXPECT_EQ(call.penState, expected[i].penState) << i;
        EXPECT_DOUBLE_EQ(call.pressure, expected[i].pressure) << i;
        const QPointF pixel = LayerPixelAt(expected[i].at);
        EXPECT_NEAR(call.penX, pixel.x(), 1.5 / ratio + 1.0) << i;
        EXPECT_NEAR(call.penY, pixel.y(), 1.5 / ratio + 1.0) << i;
        EXPECT_EQ(call.viewportX, static_cast<int>(expected[i].at.x() * ratio)) << i;
        EXPECT_EQ(call.viewportY, static_cast<int>(expected[i].at.y() * ratio)) << i;
        EXPECT_EQ(call.viewportWidth, static_cast<int>(view->width() * ratio)) << i;
    }

    // A key typed over the canvas.
    plugin->ClearCalls();
    QTest::keyClick(view, Qt::Key_Escape);
    const auto keys = plugin->CallsOf(Call::Key);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].keyState, 0);
    EXPECT_EQ(keys[0].keySymbol, 0xff1b);
    EXPECT_EQ(keys[1].keyState, 1);
}
