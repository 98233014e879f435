// The buttons, labels and lists of choices that an effect offers on the canvas: which rows make
// them, their texts, where presses land, what a click tells the effect and writes, their order,
// and how they are placed along the bottom of a painted view.

#include "../ControlFixture.h"

#include "common/CommandProcessor.h"
#include "common/application/KespDocument.h"
#include "common/rows/TreeItem.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/plugin/PluginUITreeNode.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/testing/TestControlsPlugin.h"
#include "render/TimelineProxy.h"
#include "viewer/controls/MouseState.h"
#include "viewer/effectcontrols/Effect2DControl.h"
#include "viewer/effectcontrols/EffectOverlayControls.h"
#include "viewer/selection/CanvasSelection.h"

#include <QImage>
#include <QPainter>
#include <QUndoStack>

#include <boost/variant/get.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kesp::ui::viewer;
namespace ledra = kesp::ledra;

namespace {

// "Looks": a button "Reset", a labelled text "Mode", an unlabelled text "info" and the choices
// "Quality" (Draft 1, Good 2, Best 5), all offered on the canvas; a button "Hidden" is not.
// Last come a text row "Count" over a number and a choice "Style" over a text.
std::shared_ptr<ledra::testkit::TestControlsPlugin> LooksPlugin()
{
    using namespace kesp::ledra;
    constexpr int onCanvas = AbstractPluginUITreeNode::FlagOnCanvas;
    auto root = std::make_shared<PluginUIRootContainer>(nullptr, L"", L"", 0);
    root->AppendChildNode(std::make_shared<PluginUIButton>(root, L"Reset", L"reset", onCanvas));
    root->AppendChildNode(std::make_shared<PluginUILabel>(root, L"Mode", L"mode", onCanvas));
    root->AppendChildNode(std::make_shared<PluginUILabel>(root, L"", L"info", onCanvas));
    root->AppendChildNode(std::make_shared<PluginUIComboBox>(root, L"Quality", L"quality", onCanvas, L"Draft|Good|Best",
                                                             std::vector<int>{1, 2, 5}));
    root->AppendChildNode(std::make_shared<PluginUIButton>(root, L"Hidden", L"hidden", 0));
    // Rows whose properties hold the other kind of value: a number shown as a text, a text as a choice.
    root->AppendChildNode(std::make_shared<PluginUILabel>(root, L"Count", L"count", onCanvas));
    root->AppendChildNode(
        std::make_shared<PluginUIComboBox>(root, L"Style", L"style", onCanvas, L"Plain|Bold", std::vector<int>{}));
    return std::make_shared<testkit::TestControlsPlugin>(qvtl::QvID::Generate(), L"Looks", root,
                                                         [](PropertyManager& properties) {
                                                             properties.CreateProperty("reset", 0);
                                                             properties.CreateProperty("mode", std::wstring(L"Fast"));
                                                             properties.CreateProperty("info", std::wstring(L"42 px"));
                                                             properties.CreateProperty("quality", 2);
                                                             properties.CreateProperty("hidden", 0);
                                                             properties.CreateProperty("count", 3);
                                                             properties.CreateProperty("style", std::wstring(L"A"));
                                                         });
}

class EffectOverlayControlTest : public zdtest::ControlFixture {
protected:
    void SetUp() override { ControlFixture::SetUp(); }

    void Build(double ratio = 1.0)
    {
        BuildLayers(1, ratio);
        effect = ledra::EffectInstance::Create(nullptr, LooksPlugin());
        effect->SetParent(layer->ID(), shot->ID(), 0);
        effect->SetPropertyChangedHandler(
            [this](const ledra::EffectInstance&, const std::string& key, int) { changed.push_back(key); });
        layer->Dazezov().PushBack(effect);
        model->Reset();
        proxy->ActiveViewState().showEffectControls = true;
        AddToSelection(proxy, 1500, layer->ID(), false);
        AddToSelection(proxy, 1900, effect->ID(), true);
        node = Effect2DControl::Create(ObjectOf(layer), manager, effect);
        manager->Register(node);
    }

    template <class T>
    std::shared_ptr<T> Find(int type, std::size_t nth = 0) const
    {
        std::vector<std::shared_ptr<Control>> all;
        for (const auto& child : node->Children()) {
            all.push_back(child);
            for (const auto& grandchild : child->Children())
                all.push_back(grandchild);
        }
        for (const auto& control : all)
            if (control->ControlType() == type && nth-- == 0)
                return std::dynamic_pointer_cast<T>(control);
        return nullptr;
    }

    /// Paints every overlay once into an image of the view's size, as the view's painter pass does.
    QImage Paint()
    {
        QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        manager->PaintOverlay(painter);
        return image;
    }

    static MouseState At(int x, int y) { return ControlFixture::At(x, y); }
    int Quality() const { return boost::get<int>(effect->Properties()->ValueAtTime("quality", false, 0)); }
    QUndoStack* Stack() { return document->CommandProcessor().UndoStack(); }

    std::shared_ptr<ledra::EffectInstance> effect;
    std::shared_ptr<Effect2DControl> node;
    std::vector<std::string> changed;
};

QPoint Centre(const EffectOverlayControl& control, const QSize& size)
{
    return control.PlacementPoint() + QPoint(size.width() / 2, size.height() / 2);
}

} // namespace

TEST_F(EffectOverlayControlTest, OnlyRowsOfferedOnTheCanvasMakeOverlays)
{
    Build();
    EXPECT_EQ(zdtest::ChildTypes(node), (std::vector<int>{1012, 1015, 1015, 1013, 1015, 1013}));
    const auto combo = Find<EffectComboBoxOverlayControl>(1013);
    ASSERT_TRUE(combo);
    EXPECT_EQ(zdtest::ChildTypes(combo), (std::vector<int>{1014, 1014, 1014}));
    // The entries are made from the last down.
    const auto last = std::dynamic_pointer_cast<EffectComboBoxSubButtonControl>(combo->Children().front());
    EXPECT_EQ(last->Entry(), 2);
    EXPECT_EQ(last->Value(), 5);
    EXPECT_EQ(last->Text(), QStringLiteral("Best"));
    for (const auto& child : node->Children())
        EXPECT_EQ(child->Priority(), 100);
}

TEST_F(EffectOverlayControlTest, LabelsShowTheirLabelAndTheText)
{
    Build();
    const auto mode = Find<EffectLabelOverlayControl>(1015, 0);
    const auto info = Find<EffectLabelOverlayControl>(1015, 1);
    ASSERT_TRUE(mode && info);
    EXPECT_EQ(mode->CurrentText(), QStringLiteral("Mode: Fast"));
    EXPECT_EQ(info->CurrentText(), QStringLiteral("42 px")) << "an empty label shows the text alone";
    // A text row over a property that holds no text shows the label alone instead of ending the
    // paint.
    const auto count = Find<EffectLabelOverlayControl>(1015, 2);
    ASSERT_TRUE(count);
    EXPECT_EQ(count->CurrentText(), QStringLiteral("Count"));
    Paint();
    EXPECT_EQ(count->Text(), QStringLiteral("Count"));
    EXPECT_EQ(mode->Text(), QStringLiteral("Mode: Fast"));
}

TEST_F(EffectOverlayControlTest, OverlaysLineUpFromTheBottomLeftCorner)
{
    Build();
    const QImage image = Paint();
    const auto button = Find<EffectButtonOverlayControl>(1012);
    const auto mode = Find<EffectLabelOverlayControl>(1015, 0);
    ASSERT_TRUE(button && mode);
    const QPoint first = button->PlacementPoint();
    EXPECT_LT(first.x(), 20) << "the first one starts at the left";
    EXPECT_GT(first.y(), 500) << "along the bottom";
    EXPECT_GT(mode->PlacementPoint().x(), first.x()) << "the next one follows to the right";
    // Something was painted where the button stands.
    bool painted = false;
    for (int x = first.x(); x < first.x() + 10; ++x)
        painted = painted || image.pixelColor(x, first.y() + 5) != QColor(Qt::black);
    EXPECT_TRUE(painted);
}

TEST_F(EffectOverlayControlTest, AButtonClickTellsTheEffectOnce)
{
    Build();
    Paint();
    const auto button = Find<EffectButtonOverlayControl>(1012);
    ASSERT_TRUE(button);
    const QPoint on = button->PlacementPoint() + QPoint(3, 3);
    // Press and release without a move: one notice, the pressed look never set.
    EXPECT_TRUE(button->mousePress(At(on.x(), on.y())));
    EXPECT_FALSE(button->Pressed());
    EXPECT_TRUE(button->mouseRelease(At(on.x(), on.y())));
    EXPECT_EQ(changed, (std::vector<std::string>{"reset"}));

    // Press, move over it, move away and release outside: nothing.
    changed.clear();
    EXPECT_TRUE(button->mousePress(At(on.x(), on.y())));
    EXPECT_TRUE(button->mouseDrag(At(on.x() + 1, on.y())));
    EXPECT_TRUE(button->Pressed());
    EXPECT_FALSE(button->mouseDrag(At(on.x(), on.y() - 200)));
    EXPECT_FALSE(button->mouseRelease(At(on.x(), on.y() - 200)));
    EXPECT_FALSE(button->Pressed());
    EXPECT_TRUE(changed.empty());
}

TEST_F(EffectOverlayControlTest, AtRatioTwoAPressIsTestedAtHalfTheDevicePoint)
{
    Build(2.0);
    Paint();
    const auto button = Find<EffectButtonOverlayControl>(1012);
    ASSERT_TRUE(button);
    const QPoint placed = button->PlacementPoint();
    // (2x + 1, 2y + 1) rounds half away from zero to (x + 1, y + 1).
    for (const auto& [device, inside] :
         std::vector<std::pair<QPoint, bool>>{{QPoint(2 * placed.x() + 1, 2 * placed.y() + 1), true},
                                              {QPoint(2 * placed.x() - 3, 2 * placed.y()), false}}) {
        EXPECT_EQ(button->hitTest(device.x(), device.y()), inside) << device.x() << ", " << device.y();
    }
}

TEST_F(EffectOverlayControlTest, ChoosingAnEntryWritesItAsOneStepUnlessItIsCurrent)
{
    Build();
    Paint();
    const auto good = Find<EffectComboBoxSubButtonControl>(1014, 1);
    const auto best = Find<EffectComboBoxSubButtonControl>(1014, 0);
    ASSERT_TRUE(good && best);
    ASSERT_EQ(good->Value(), 2);
    EXPECT_TRUE(good->IsCurrent());
    const int before = Stack()->count();

    // The current entry writes and tells nothing.
    const QPoint onGood = Centre(*good, QSize(6, 6));
    EXPECT_TRUE(good->mouseRelease(At(onGood.x(), onGood.y())));
    EXPECT_EQ(Stack()->count(), before);
    EXPECT_TRUE(changed.empty());

    const QPoint onBest = Centre(*best, QSize(6, 6));
    EXPECT_TRUE(best->mouseRelease(At(onBest.x(), onBest.y())));
    EXPECT_EQ(Quality(), 5);
    EXPECT_EQ(changed, (std::vector<std::string>{"quality"}));
    ASSERT_EQ(Stack()->count(), before + 1);
    Stack()->undo();
    EXPECT_EQ(Quality(), 2);

    // A choice over a property that holds no integer has no current entry.
    const auto plain = Find<EffectComboBoxSubButtonControl>(1014, 4);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->Text(), QStringLiteral("Plain"));
    EXPECT_FALSE(plain->IsCurrent());
    Paint();
}

TEST_F(EffectOverlayControlTest, EntriesOfOneRowCompareByTheirIndex)
{
    Build();
    const auto draft = Find<EffectComboBoxSubButtonControl>(1014, 2);
    const auto best = Find<EffectComboBoxSubButtonControl>(1014, 0);
    ASSERT_TRUE(draft && best);
    EXPECT_EQ(draft->compare(best), 2);
    EXPECT_EQ(best->compare(draft), -2);
}

TEST_F(EffectOverlayControlTest, AHiddenRowStopsAtOnce)
{
    Build();
    Paint();
    const auto button = Find<EffectButtonOverlayControl>(1012);
    const auto good = Find<EffectComboBoxSubButtonControl>(1014, 1);
    ASSERT_TRUE(button && good);
    const QPoint on = button->PlacementPoint() + QPoint(3, 3);
    ASSERT_TRUE(button->hitTest(on.x(), on.y()));
    auto row = model->TreeItemForID(effect->ID());
    for (const auto& child : row->Children())
        child->SetState(child->State() & ~kesp::ui::common::TreeItem::StateVisible);
    EXPECT_FALSE(button->isActive());
    EXPECT_FALSE(button->hitTest(on.x(), on.y()));
    EXPECT_FALSE(button->mousePress(At(on.x(), on.y())));
    EXPECT_FALSE(good->isActive());
    EXPECT_FALSE(good->IsCurrent());
}
