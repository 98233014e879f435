// The controls of an effect on the canvas: the effect node's point children built from the
// effect's rows, and dragging a point as one undo step on a real composite shot seen through an
// engine view on Mesa's OpenGL.

#include "../ControlFixture.h"
#include "GlowPlugin.h"

#include "common/CommandProcessor.h"
#include "common/FieldChangeMsg.h"
#include "common/application/KespDocument.h"
#include "common/rows/TreeItem.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/GradeLayer.h"
#include "engines/ledra/plugin/PluginUITreeNode.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/testing/TestControlsPlugin.h"
#include "render/TimelineProxy.h"
#include "viewer/effectcontrols/Effect2DControl.h"
#include "viewer/effectcontrols/EffectPointControls.h"
#include "viewer/selection/CanvasSelection.h"

#include <QUndoStack>

#include <boost/variant/get.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace kesp::ui::viewer;
namespace ledra = kesp::ledra;
using Point2 = qvtl::matl::QvPoint<2, float>;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

// Feeds mouse states and field messages straight to an effect's control tree and reads the outcome
// from the effect's properties, the points' view positions and the undo stack. SetUp puts the
// effect into a layer, resets the row model and selects layer and effect, in that order. Most
// tests then call Build for a new tree and reach its points by position: 0 is Center, 1 is Focus
// and 2 is Origin. A gesture runs as press, drags and release on one control, and the effect
// counts as being in an interactive change from the press to the release.
class EffectPointControlTest : public zdtest::ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        BuildLayers(1);
        plugin = zdtest::GlowPlugin();
        effect = ledra::EffectInstance::Create(nullptr, plugin);
        effect->SetParent(layer->ID(), shot->ID(), 0);
        layer->Dazezov().PushBack(effect);
        // The reset follows the insertion so that the model holds rows for the effect. The point
        // children are made from those rows, and an effect without a row gets none.
        model->Reset();
        proxy->ActiveViewState().showEffectControls = true;
        AddToSelection(proxy, 1500, layer->ID(), false);
        AddToSelection(proxy, 1900, effect->ID(), true);
    }

    std::shared_ptr<Effect2DControl> Build() { return Effect2DControl::Create(ObjectOf(layer), manager, effect); }

    // Delivers a change message in which only the field number is set, which is enough to decide
    // whether the node rebuilds its children.
    static void Field(const std::shared_ptr<Control>& control, int field)
    {
        kesp::ui::common::FieldChangeMsg message;
        message.field = field;
        control->onFieldChange(message);
    }

    std::shared_ptr<EffectPointControlBase> Child(const std::shared_ptr<Control>& control, std::size_t index)
    {
        // at() throws for an index past the end, so a missing child fails the test. A child that
        // is no point control comes back as null, which callers check with ASSERT_TRUE.
        return std::dynamic_pointer_cast<EffectPointControlBase>(control->Children().at(index));
    }

    std::shared_ptr<kesp::ui::common::TreeItem> Row(const char* key)
    {
        return FindRow(model->TreeItemForID(effect->ID()), key);
    }

    // Searches depth first, testing an item before its children, and returns the first row with
    // the key. A null item gives null, so an effect without a row ends the search at once.
    static std::shared_ptr<kesp::ui::common::TreeItem> FindRow(const std::shared_ptr<kesp::ui::common::TreeItem>& item,
                                                               const std::string& key)
    {
        if (!item)
            return nullptr;
        if (item->PropertyKey() == key)
            return item;
        for (const auto& child : item->Children())
            if (auto found = FindRow(child, key))
                return found;
        return nullptr;
    }

    Point2 Value2(const char* key) const
    {
        // boost::get throws when the property holds another type, so a value of the wrong kind
        // fails the test instead of reading as some point.
        return boost::get<Point2>(effect->Properties()->ValueAtTime(key, false, 0));
    }

    QUndoStack* Stack() { return document->CommandProcessor().UndoStack(); }

    std::shared_ptr<ledra::testkit::TestControlsPlugin> plugin;
    std::shared_ptr<ledra::EffectInstance> effect;
};

// Makes the state for one moment of a gesture that began at a given view point. The press is
// rounded to whole pixels, so (100.6, 50.2) becomes (101, 50), while x and y are taken as they
// are.
MouseState Drag(const QPointF& from, int x, int y)
{
    MouseState state;
    state.pressX = static_cast<int>(std::lround(from.x()));
    state.pressY = static_cast<int>(std::lround(from.y()));
    // The previous position stays at the press for every state, so steps do not chain. After drags
    // of 10, 20, 30 and 40 pixels the expected move is 40; a control that summed the differences
    // to the previous position would reach 100.
    state.previousX = state.pressX;
    state.previousY = state.pressY;
    state.x = x;
    state.y = y;
    return state;
}

TEST_F(EffectPointControlTest, PointRowsBecomeChildrenInPostOrder)
{
    const auto control = Build();
    EXPECT_EQ(control->ControlType(), 1008);
    EXPECT_EQ(control->Priority(), 602);
    EXPECT_EQ(control->ObjectId(), effect->ID());
    EXPECT_EQ(control->ObjectKind(), 1900);
    // Center and Focus inside the group come before the later Origin; the slider makes none.
    ASSERT_EQ(zdtest::ChildTypes(control), (std::vector<int>{1009, 1010, 1009}));
    // The two points of type 1009 share priority 100 and the one of type 1010 has 101. The fatal
    // size and type check above makes indexing the children safe in the loop.
    const std::vector<int> priorities{100, 101, 100};
    for (std::size_t i = 0; i < priorities.size(); ++i)
        EXPECT_EQ(control->Children()[i]->Priority(), priorities[i]) << i;
}

// The same rows whether or not the plug-in draws controls of its own.
class DrawingPlugin : public ledra::testkit::TestControlsPlugin {
public:
    // Takes over the identity and shares the row tree of the given plug-in. The lambda keeps a
    // reference to it, so that plug-in has to live for as long as effects are created from this
    // one.
    explicit DrawingPlugin(const ledra::testkit::TestControlsPlugin& rows)
        : TestControlsPlugin(rows.ID(), rows.Name(), rows.Root(),
                             [&rows](ledra::PropertyManager& properties) { rows.DefineProperties(properties); })
    {
    }
    // A nonzero answer changes the children in two ways: the node gains a child of type 1011, and
    // point rows without the canvas flag are left out.
    int HasCustomControls(const ledra::EffectInstance&) const override { return 1; }
};

TEST_F(EffectPointControlTest, APluginDrawingItsOwnControlsKeepsOnlyThePointsOfferedOnTheCanvas)
{
    const auto drawing = std::make_shared<DrawingPlugin>(*plugin);
    struct Case {
        const char* name;
        std::shared_ptr<ledra::AbstractPlugin> plugin;
        bool custom;
        std::vector<int> types;
    };
    const std::vector<Case> cases{
        {"own controls: the plug-in's control, then the flagged Origin alone", drawing, true, {1011, 1009}},
        {"no own controls: every point row", plugin, false, {1009, 1010, 1009}}};
    for (const Case& c : cases) {
        auto instance = ledra::EffectInstance::Create(nullptr, c.plugin);
        instance->SetParent(layer->ID(), shot->ID(), 0);
        // Each instance stays in the layer, so the second case runs beside the first one's effect
        // and the one from SetUp. The reset gives the new instance its row before its control is
        // built.
        layer->Dazezov().PushBack(instance);
        model->Reset();
        AddToSelection(proxy, 1500, layer->ID(), false);
        AddToSelection(proxy, 1900, instance->ID(), true);
        const auto control = Effect2DControl::Create(ObjectOf(layer), manager, instance);
        EXPECT_EQ(control->HasCustomControls(), c.custom) << c.name;
        EXPECT_EQ(zdtest::ChildTypes(control), c.types) << c.name;
        if (c.custom && !control->Children().empty()) {
            // The plug-in's own control takes index 0, so Origin stands at 1 here and not at 2 as
            // in the other tests.
            EXPECT_EQ(Child(control, 1)->PropertyName(), "origin") << c.name;
        }
    }
}

TEST_F(EffectPointControlTest, HiddenEffectControlsLeaveNoChildrenUntilTheNextRebuild)
{
    const auto control = Build();
    ASSERT_EQ(control->Children().size(), 3u);
    // Holding this pointer keeps the old child alive through the rebuilds. Its address therefore
    // cannot be reused, and the comparison at the end really tells a new child from the old one.
    const auto first = control->Children()[0];

    // A field outside the list (a name change) neither rebuilds nor is handled.
    Field(control, 3002);
    ASSERT_EQ(control->Children().size(), 3u);
    EXPECT_EQ(control->Children()[0], first);

    proxy->ActiveViewState().showEffectControls = false;
    // Changing the flag alone does nothing to existing children. Field 5551 starts a rebuild, and
    // the rebuild reads the flag and leaves the list empty.
    Field(control, 5551);
    EXPECT_TRUE(control->Children().empty());

    proxy->ActiveViewState().showEffectControls = true;
    EXPECT_TRUE(control->Children().empty()) << "shown again only at the next rebuild";
    Field(control, 3010);
    ASSERT_EQ(control->Children().size(), 3u);
    EXPECT_NE(control->Children()[0], first) << "no child survives a rebuild";
}

TEST_F(EffectPointControlTest, WithoutARowTheEffectHasNoPointControls)
{
    // This effect is never put into the layer and the model is not reset for it, so there is no
    // row from which points could be made.
    auto stray = ledra::EffectInstance::Create(nullptr, plugin);
    const auto control = Effect2DControl::Create(ObjectOf(layer), manager, stray);
    EXPECT_TRUE(control->Children().empty());
}

TEST_F(EffectPointControlTest, TheHitSquareGrowsWithTheDevicePixelRatio)
{
    struct Case {
        double ratio;
        int side;
    };
    // The side is 20 pixels times the ratio, so 1.5 gives 30. The ratio is set before Build, so
    // each tree is made under the ratio it is tested with.
    for (const Case& c : {Case{1.0, 20}, Case{1.5, 30}, Case{2.0, 40}}) {
        proxy->SetDevicePixelRatio(c.ratio);
        const auto control = Build();
        const auto point = Child(control, 2);
        ASSERT_TRUE(point);
        EXPECT_EQ(point->HitSide(), c.side) << c.ratio;
        const auto at = point->ViewPoint();
        ASSERT_TRUE(at);
        const double half = c.side * 0.5;
        // Rounding down stays within half a side and rounding up from one pixel further stays
        // beyond it, whatever the fraction. With a point at 400.4 and a half side of 15, x = 415
        // is 14.6 away and hits, while x = 417 is 16.6 away and misses.
        EXPECT_TRUE(point->hitTest(static_cast<int>(std::floor(at->x() + half)), static_cast<int>(at->y())));
        EXPECT_FALSE(point->hitTest(static_cast<int>(std::ceil(at->x() + half + 1.0)), static_cast<int>(at->y())));
    }
}

TEST_F(EffectPointControlTest, ADragIsOneUndoStepBetweenOneBeginAndOneEnd)
{
    const auto control = Build();
    const auto center = Child(control, 0);
    ASSERT_TRUE(center);
    const auto at = center->ViewPoint();
    ASSERT_TRUE(at);
    const int before = Stack()->count();

    // The press opens the interactive change that the release has to close. In between, the drags
    // may write values but must not add undo steps of their own.
    ASSERT_TRUE(center->mousePress(Drag(*at, static_cast<int>(at->x()), static_cast<int>(at->y()))));
    EXPECT_TRUE(effect->IsInInteractiveChange());
    // The view is at zoom 0.5: 40 and 20 view pixels are 80 and 40 of the layer's pixels.
    for (int step = 1; step <= 4; ++step)
        EXPECT_TRUE(center->mouseDrag(Drag(*at, static_cast<int>(std::lround(at->x())) + 10 * step,
                                           static_cast<int>(std::lround(at->y())) + 5 * step)));
    EXPECT_TRUE(effect->IsInInteractiveChange());
    // The release is given at (0, 0), yet the marker is expected where the last drag put it. So
    // the release ends the gesture without taking its own position as a new value.
    EXPECT_TRUE(center->mouseRelease(Drag(*at, 0, 0)));
    EXPECT_FALSE(effect->IsInInteractiveChange());

    const Point2 moved = Value2("center");
    // One view pixel is two layer pixels here, so rounding the press by up to half a view pixel
    // can shift the result by one layer pixel. The tolerance of 2.5 covers that. Only the distance
    // is compared, not the direction.
    EXPECT_NEAR(std::fabs(moved.x - zdtest::kGlowCenter.x), 80.0f, 2.5f);
    EXPECT_NEAR(std::fabs(moved.y - zdtest::kGlowCenter.y), 40.0f, 2.5f);
    // The marker stands where the pointer let go.
    const auto now = center->ViewPoint();
    ASSERT_TRUE(now);
    EXPECT_NEAR(now->x(), std::lround(at->x()) + 40, 1.5);
    EXPECT_NEAR(now->y(), std::lround(at->y()) + 20, 1.5);

    ASSERT_EQ(Stack()->count(), before + 1);
    // index() is the position after the last command done, so the step just pushed is at index() -
    // 1. The text has to be read before the undo moves the index back.
    EXPECT_EQ(Stack()->text(Stack()->index() - 1), QStringLiteral("Glow effect: Moved Center"));
    Stack()->undo();
    // Exact equality is right here because undo puts back the stored value and does not compute it
    // from view pixels.
    EXPECT_EQ(Value2("center").x, zdtest::kGlowCenter.x);
    EXPECT_EQ(Value2("center").y, zdtest::kGlowCenter.y);
}

TEST_F(EffectPointControlTest, AHiddenRowIsNeitherDrawnNorPressedButTheSelected2DPointStillMoves)
{
    const auto control = Build();
    const auto center = Child(control, 0);
    const auto focus = Child(control, 1);
    ASSERT_TRUE(center && focus);
    // Both positions are taken while the rows are still visible, so the refusals below come from
    // hiding the rows and not from a pointer that misses.
    const auto centerAt = center->ViewPoint();
    const auto focusAt = focus->ViewPoint();
    ASSERT_TRUE(centerAt && focusAt);
    Row("center")->SetVisible(false, nullptr);
    Row("focus")->SetVisible(false, nullptr);

    const MouseState onCenter = Drag(*centerAt, static_cast<int>(centerAt->x()), static_cast<int>(centerAt->y()));
    const MouseState onFocus = Drag(*focusAt, static_cast<int>(focusAt->x()), static_cast<int>(focusAt->y()));
    EXPECT_FALSE(center->mousePress(onCenter));
    EXPECT_FALSE(focus->mousePress(onFocus));
    // Being selected is what lets the 2D point go on, so it is required before the drag. No press
    // was accepted beforehand; Focus, in the same situation, refuses both the move and the
    // release.
    ASSERT_TRUE(center->isSelected());
    EXPECT_TRUE(center->mouseDrag(onCenter)) << "the 2D point takes moves while selected";
    EXPECT_TRUE(center->mouseRelease(onCenter));
    EXPECT_FALSE(focus->mouseDrag(onFocus));
    EXPECT_FALSE(focus->mouseRelease(onFocus));
}

TEST_F(EffectPointControlTest, AnObjectSpacePointFollowsTheLayer)
{
    const auto control = Build();
    const auto origin = Child(control, 2);
    ASSERT_TRUE(origin);
    EXPECT_FALSE(origin->UsesCanvas());
    const auto at = origin->ViewPoint();
    ASSERT_TRUE(at);
    const auto position = boost::get<Point3>(layer->Properties()->StaticValue("position"));
    // Only x changes, so the unchanged y below shows that the point moves along with the layer and
    // in no other way. The control is not rebuilt: ViewPoint reads the layer's position at each
    // call.
    layer->Properties()->SetStaticValue("position",
                                        ledra::PropertyValue(Point3{position.x + 100.0f, position.y, position.z}));
    const auto moved = origin->ViewPoint();
    ASSERT_TRUE(moved);
    // Zoom 0.5: 100 pixels of the shot are 50 of the view.
    EXPECT_NEAR(moved->x() - at->x(), 50.0, 1.0);
    EXPECT_NEAR(moved->y(), at->y(), 1.0);
}

TEST_F(EffectPointControlTest, ACanvasSpacePointStaysWhenTheLayerMoves)
{
    // A picture effect on a grade layer draws on the canvas.
    auto grade = ledra::GradeLayer::Create(L"Grade", 1920, 1080, 0, 100);
    AddLayer(grade);
    auto canvasEffect = ledra::EffectInstance::Create(nullptr, plugin);
    canvasEffect->SetParent(grade->ID(), shot->ID(), 0);
    grade->Dazezov().PushBack(canvasEffect);
    model->Reset();
    AddToSelection(proxy, 1504, grade->ID(), false);
    AddToSelection(proxy, 1900, canvasEffect->ID(), true);
    // Without a row the effect would have no children, so this check names the cause before the
    // count below can fail.
    ASSERT_TRUE(model->TreeItemForID(canvasEffect->ID())) << "no row";
    const auto control = Effect2DControl::Create(ObjectOf(grade), manager, canvasEffect);
    ASSERT_EQ(control->Children().size(), 3u);
    const auto origin = Child(control, 2);
    ASSERT_TRUE(origin && origin->UsesCanvas());
    const auto at = origin->ViewPoint();
    ASSERT_TRUE(at);
    const auto position = boost::get<Point3>(grade->Properties()->StaticValue("position"));
    // The same shift moves a point in layer space by 50 view pixels. The tolerance of 0.01 further
    // down therefore demands that this point does not follow the layer at all.
    grade->Properties()->SetStaticValue("position",
                                        ledra::PropertyValue(Point3{position.x + 100.0f, position.y, position.z}));
    const auto after = origin->ViewPoint();
    ASSERT_TRUE(after);
    EXPECT_NEAR(after->x(), at->x(), 0.01);
    EXPECT_NEAR(after->y(), at->y(), 0.01);

    // A drag there writes the frame pixels under the pointer: back at the same view point.
    ASSERT_TRUE(origin->mousePress(Drag(*at, static_cast<int>(at->x()), static_cast<int>(at->y()))));
    // The layer is still shifted by 100 during this drag. If the write went through the layer's
    // position, the marker would end up away from the pointer and not 30 pixels to the right of
    // its old place.
    ASSERT_TRUE(origin->mouseDrag(
        Drag(*at, static_cast<int>(std::lround(at->x())) + 30, static_cast<int>(std::lround(at->y())))));
    ASSERT_TRUE(origin->mouseRelease(Drag(*at, 0, 0)));
    const auto dragged = origin->ViewPoint();
    ASSERT_TRUE(dragged);
    EXPECT_NEAR(dragged->x(), std::lround(at->x()) + 30, 1.0);
    EXPECT_NEAR(dragged->y(), std::lround(at->y()), 1.0);
}

} // namespace

namespace {

TEST_F(EffectPointControlTest, AnInstanceWithoutItsPluginTakesItsKindFromItsTypeAndDrawsNothingOfItsOwn)
{
    // As read from a project naming an effect that is not installed.
    auto missing = ledra::EffectInstance::Create(qvtl::QvID::Generate(), 5, 1, L"Missing");
    const auto control = Effect2DControl::Create(ObjectOf(layer), manager, missing);
    // The kind is 1900 plus the effect's type number, here 1900 + 5 = 1905.
    EXPECT_EQ(control->ObjectKind(), 1905);
    EXPECT_FALSE(control->HasCustomControls());
}

TEST_F(EffectPointControlTest, ALayerScaledToNothingTakesTheMoveButWritesNothing)
{
    const auto control = Build();
    const auto center = Child(control, 0);
    ASSERT_TRUE(center);
    const auto at = center->ViewPoint();
    ASSERT_TRUE(at);
    ASSERT_TRUE(center->mousePress(Drag(*at, static_cast<int>(at->x()), static_cast<int>(at->y()))));
    // The scale drops to zero after the press, in the middle of the gesture. Everything in the
    // layer then falls together, so a view pixel no longer leads back to one layer point and the
    // drag has no value to write.
    layer->Properties()->SetStaticValue("scale", ledra::PropertyValue(ledra::Scale3D(0.0, 0.0, 0.0)));
    // The move still counts as handled, so the gesture stays with this control and its release can
    // close the interactive change.
    EXPECT_TRUE(center->mouseDrag(Drag(*at, static_cast<int>(at->x()) + 30, static_cast<int>(at->y()) + 10)));
    EXPECT_TRUE(center->mouseRelease(Drag(*at, 0, 0)));
    EXPECT_EQ(Value2("center").x, zdtest::kGlowCenter.x);
    EXPECT_EQ(Value2("center").y, zdtest::kGlowCenter.y);
    EXPECT_FALSE(effect->IsInInteractiveChange());
}

} // namespace
