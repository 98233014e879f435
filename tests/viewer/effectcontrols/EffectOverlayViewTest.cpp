// An effect's canvas button clicked with the mouse in a real viewer panel: the viewer paints the
// button along its bottom edge and a click there tells the effect once.

#include "../ViewFixture.h"

#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/plugin/PluginUITreeNode.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/testing/TestControlsPlugin.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/effectcontrols/EffectOverlayControls.h"
#include "viewer/selection/CanvasSelection.h"
#include "viewer/tools/ToolMode.h"

#include <string>
#include <vector>

using namespace kesp::ui::viewer;
namespace ledra = kesp::ledra;

namespace {

// Puts an effect with a single canvas button into a layer, selects it in a shown panel and sends
// clicks through the widget itself. The handler set on the effect records the key of each change,
// and that list is what the test judges. The button has to exist and then be placed before a click
// can be aimed, so the test waits for the two states in turn.
class EffectOverlayViewTest : public zdtest::ViewFixture {
protected:
    std::shared_ptr<EffectButtonOverlayControl> Button() const
    {
        return FirstControl<EffectButtonOverlayControl>(1012);
    }
};

} // namespace

TEST_F(EffectOverlayViewTest, ClickingThePaintedButtonTellsTheEffect)
{
    // The root is passed to the button as its parent and also takes it as a child, so the row is
    // linked in both directions.
    auto root = std::make_shared<ledra::PluginUIRootContainer>(nullptr, L"", L"", 0);
    root->AppendChildNode(std::make_shared<ledra::PluginUIButton>(root, L"Reset", L"reset",
                                                                  ledra::AbstractPluginUITreeNode::FlagOnCanvas));
    auto plugin = std::make_shared<ledra::testkit::TestControlsPlugin>(
        qvtl::QvID::Generate(), L"Looks", root,
        [](ledra::PropertyManager& properties) { properties.CreateProperty("reset", 0); });
    auto effect = ledra::EffectInstance::Create(nullptr, plugin);
    std::vector<std::string> changed;
    effect->SetPropertyChangedHandler(
        [&changed](const ledra::EffectInstance&, const std::string& key, int) { changed.push_back(key); });
    effect->SetParent(layer->ID(), shot->ID(), 0);
    layer->Dazezov().PushBack(effect);
    model->Reset();
    ShowPanel();
    proxy->ActiveViewState().showEffectControls = true;
    SelectLayers({layer});
    AddToSelection(proxy, 1900, effect->ID(), true);
    QTRY_VERIFY_WITH_TIMEOUT(Button() != nullptr, 20000);
    Render();
    view->update();
    // The button is looked up again on each poll, so a null result just means another try. A
    // default QPoint is (0, 0), which counts here as not placed yet.
    QTRY_VERIFY_WITH_TIMEOUT(Button() && Button()->PlacementPoint() != QPoint(), 20000);

    const QPoint placed = Button()->PlacementPoint();
    EXPECT_GT(placed.y(), view->height() / 2) << "along the bottom of the view";
    const QPoint on = placed + QPoint(4, 4);
    ASSERT_TRUE(view->rect().contains(on));
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, on);
    EXPECT_EQ(changed, (std::vector<std::string>{"reset"}));
    // A click beside the overlays reaches no button.
    QTest::qWait(QApplication::doubleClickInterval() * 2);
    // Two double-click intervals have passed, so this press cannot pair with the first into a
    // double click. In a view 800 wide it lands at (795, 5), the top right corner.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(view->width() - 5, 5));
    EXPECT_EQ(changed.size(), 1u);
}
