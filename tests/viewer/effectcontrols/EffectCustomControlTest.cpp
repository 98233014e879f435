// The controls an effect's plug-in draws itself, through a recording plug-in: when they are
// attached and detached, what every draw, pointer, key and menu call carries, and the square the
// plug-in draws read back from an offscreen target of the shared Mesa context.

#include "../ControlPaintFixture.h"
#include "support/SequenceClipsFixture.h"

#include "common/KespSignals.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/GradeLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/testing/TestInteractPlugin.h"
#include "render/TimelineProxy.h"
#include "viewer/effectcontrols/Effect2DControl.h"
#include "viewer/effectcontrols/Effect2DCustomControl.h"
#include "viewer/selection/CanvasSelection.h"
#include "viewer/textcontrols/TextEditContextMenu.h"
#include "viewer/tools/ToolMode.h"
#include "viewer/tools/ToolModeFactory.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <boost/variant/get.hpp>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace kesp::ui::viewer;
namespace ledra = kesp::ledra;
using Interact = ledra::testkit::TestInteractPlugin;
using Call = Interact::Call;

namespace {

// The fixture's 200 x 100 layer sits at the centre of the 1920 x 1080 shot, seen at zoom 0.5 in
// an 800 x 600 view: the view's centre shows the shot's centre.
constexpr double kZoom = 0.5;
// Half of each size is one unit of device coordinates, so the tests divide by 400 across and 300
// up. Changing either value moves the hard-coded pointer positions such as (420, 290) to other
// layer pixels.
constexpr int kViewWidth = 800;
constexpr int kViewHeight = 600;

// Effect units to view pixels (origin bottom left, y up), written from the layout above: the
// layer's own pixels from its bottom-left corner, or the shot's pixels from its bottom-left
// corner for an effect drawn on the canvas.
QPointF ExpectedViewPoint(bool canvas, double x, double y)
{
    // The unit that lies at the view's centre: the middle of the 200 x 100 layer or of the 1920 x
    // 1080 shot. Layer pixel (150, 70) gives 400 + 50 * 0.5 = 425 and 300 + 20 * 0.5 = 310.
    const double cx = canvas ? 960.0 : 100.0;
    const double cy = canvas ? 540.0 : 50.0;
    return QPointF(kViewWidth / 2.0 + (x - cx) * kZoom, kViewHeight / 2.0 + (y - cy) * kZoom);
}

// Applies a column-major 4 x 4 matrix to a point at z = 0, which is why the third column is never
// read, then divides by w. The result is in device coordinates, -1 to 1 across the view, with y
// up.
QPointF ThroughViewport(const std::array<float, 16>& m, double x, double y)
{
    const double w = m[3] * x + m[7] * y + m[15];
    return QPointF((m[0] * x + m[4] * y + m[12]) / w, (m[1] * x + m[5] * y + m[13]) / w);
}

// Puts one effect with a recording plug-in on a single layer and selects both. The tests drive a
// control directly, then read what the plug-in recorded; since attaching is recorded too, they
// clear the calls or filter them by kind before counting.
class EffectCustomControlTest : public zdtest::ControlPaintFixture {
protected:
    void SetUp() override
    {
        // The base fixture has to run first: the shot, model, proxy and manager used below come
        // from it, and the layer from BuildLayers().
        ControlPaintFixture::SetUp();
        BuildLayers(1);
        plugin = std::make_shared<Interact>();
        effect = ledra::EffectInstance::Create(nullptr, plugin);
        // The effect finds its owner through identifiers, the layer's and the shot's, so it needs
        // both as well as its place in the layer's own list.
        effect->SetParent(layer->ID(), shot->ID(), 0);
        layer->Dazezov().PushBack(effect);
        // The model is reset after the effect joins the layer; the tests that add or remove
        // effects later repeat this step.
        model->Reset();
        proxy->ActiveViewState().showEffectControls = true;
        AddToSelection(proxy, 1500, layer->ID(), false);
        AddToSelection(proxy, 1900, effect->ID(), true);
    }

    // Looks at the first child and no further, so a custom control in any later place gives null
    // just like a missing node or a node without children. That makes the order of the children
    // part of what the callers check.
    std::shared_ptr<Effect2DCustomControl> CustomOf(const std::shared_ptr<Control>& node) const
    {
        if (!node || node->Children().empty())
            return nullptr;
        return std::dynamic_pointer_cast<Effect2DCustomControl>(node->Children().front());
    }

    // Makes the control without its parent node, so a test decides exactly when it attaches and
    // when it goes. Passing another manager ties the control to that manager's tool, which the
    // cursor test relies on.
    std::shared_ptr<Effect2DCustomControl> Make(const std::shared_ptr<ControlManager>& on = nullptr)
    {
        return std::make_shared<Effect2DCustomControl>(ObjectOf(layer), on ? on : manager, effect);
    }

    // The cast to int lets the counts be compared with plain literals without a signed and
    // unsigned mismatch.
    int Count(Call::Kind kind) const { return static_cast<int>(plugin->CallsOf(kind).size()); }

    std::shared_ptr<Interact> plugin;
    std::shared_ptr<ledra::EffectInstance> effect;
};

} // namespace

// Follows the attach and detach counts through the life of a node: 1 and 0 once made, 2 and 1
// after a rebuild, 2 and 2 when the node is gone. The two counts meet at the end, so no attached
// control is left behind.
TEST_F(EffectCustomControlTest, TheNodeMakesThePluginsControlFirstAndEveryRebuildDetachesAndAttaches)
{
    auto node = Effect2DControl::Create(ObjectOf(layer), manager, effect);
    auto custom = CustomOf(node);
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->ControlType(), 1011);
    EXPECT_EQ(custom->Priority(), 102);
    EXPECT_EQ(custom->ObjectId(), effect->ID());
    EXPECT_EQ(custom->ObjectKind(), 1900);
    EXPECT_FALSE(custom->UsesCanvas());
    EXPECT_TRUE(custom->hitTest(-5, 12345)) << "it takes every point left to it";
    EXPECT_EQ(Count(Call::Attach), 1);
    EXPECT_EQ(Count(Call::Detach), 0);
    EXPECT_EQ(plugin->Calls().front().instance, effect.get());
    EXPECT_EQ(plugin->Calls().front().view, 0);

    // The weak pointer watches the old control while the local strong one is dropped. With that
    // reference still held, update() could not destroy the control, and neither the expiry nor the
    // detach count would come out right.
    const std::weak_ptr<Control> first = custom;
    custom.reset();
    node->update();
    EXPECT_TRUE(first.expired());
    EXPECT_NE(CustomOf(node), nullptr);
    EXPECT_EQ(Count(Call::Attach), 2);
    EXPECT_EQ(Count(Call::Detach), 1);
    node.reset();
    EXPECT_EQ(Count(Call::Attach), 2);
    EXPECT_EQ(Count(Call::Detach), 2) << "the last control detaches when the node goes";

    // Effect controls hidden: the node has no children and nothing is attached.
    plugin->ClearCalls();
    // The flag is cleared before the new node is made, because the node builds its children while
    // it is created.
    proxy->ActiveViewState().showEffectControls = false;
    node = Effect2DControl::Create(ObjectOf(layer), manager, effect);
    EXPECT_TRUE(node->Children().empty());
    EXPECT_EQ(Count(Call::Attach), 0);
}

// Runs the same checks for an effect on an ordinary layer, measured in the layer's pixels, and for
// one on a grade layer, measured in the shot's pixels. Each case compares the matrix with the
// layout by arithmetic and then compares the painted square with the same layout.
TEST_F(EffectCustomControlTest, DrawingGetsTheViewportMatrixAndPixelScaleOfTheEffectsSpace)
{
    auto grade = ledra::GradeLayer::Create(L"Grade", 1920, 1080, 0, 100);
    AddLayer(grade);
    // Both effects share one plug-in object, so the instance recorded with a draw is what tells
    // whose controls were drawn.
    auto canvasEffect = ledra::EffectInstance::Create(nullptr, plugin);
    canvasEffect->SetParent(grade->ID(), shot->ID(), 0);
    grade->Dazezov().PushBack(canvasEffect);
    model->Reset();

    struct Case {
        const char* name;
        std::shared_ptr<ledra::AbstractLayer> owner;
        std::shared_ptr<ledra::EffectInstance> instance;
        bool canvas;
        qvtl::matl::QvPoint<2, float> center;
    };
    const std::vector<Case> cases{
        {"object space", layer, effect, false, {100.0f, 50.0f}},
        {"object space, off centre", layer, effect, false, {20.0f, 90.0f}},
        {"canvas space", grade, canvasEffect, true, {960.0f, 540.0f}},
        {"canvas space, off centre", grade, canvasEffect, true, {1200.0f, 300.0f}},
    };
    PaintInto(kViewWidth, kViewHeight);
    for (const Case& c : cases) {
        plugin->ClearCalls();
        c.instance->Properties()->SetStaticValue(Interact::CenterKey, c.center);
        // Wipes the target between cases; otherwise the square of an earlier case could still be
        // there and upset the checks for untouched pixels.
        Clear();
        const auto control = std::make_shared<Effect2DCustomControl>(ObjectOf(c.owner), manager, c.instance);
        EXPECT_EQ(control->UsesCanvas(), c.canvas) << c.name;
        control->paintUnselected();
        const auto draws = plugin->CallsOf(Call::Draw);
        ASSERT_EQ(draws.size(), 1u) << c.name;
        const Call& draw = draws.front();
        EXPECT_EQ(draw.instance, c.instance.get()) << c.name;
        // The effect's size is the shot's in all four cases, even where the owner is the 200 x 100
        // layer and the coordinates are that layer's pixels.
        EXPECT_EQ(draw.effectWidth, 1920) << c.name;
        EXPECT_EQ(draw.effectHeight, 1080) << c.name;
        // The pixel scale counts effect units per view pixel: at zoom 0.5 one view pixel covers
        // two units, so 2.0 is expected on both axes.
        EXPECT_NEAR(draw.pixelScaleX, 1.0 / kZoom, 1e-4) << c.name;
        EXPECT_NEAR(draw.pixelScaleY, 1.0 / kZoom, 1e-4) << c.name;
        EXPECT_DOUBLE_EQ(draw.devicePixelRatio, 1.0) << c.name;
        EXPECT_EQ(draw.reserved, 0.0);
        EXPECT_EQ(draw.reserved2, 0);
        EXPECT_EQ(draw.reserved3, 0);
        EXPECT_FALSE(draw.reserved4);
        // Two points through the matrix land where the layout puts them, in device coordinates.
        for (const QPointF& p : {QPointF(0, 0), QPointF(c.center.x, c.center.y), QPointF(150, 70)}) {
            const QPointF view = ExpectedViewPoint(c.canvas, p.x(), p.y());
            const QPointF ndc = ThroughViewport(draw.viewport, p.x(), p.y());
            // Worked for canvas point (1200, 300): the view point is (520, 180), so the device
            // coordinates are 520 / 400 - 1 = 0.3 and 180 / 300 - 1 = -0.4.
            EXPECT_NEAR(ndc.x(), view.x() / (kViewWidth / 2.0) - 1.0, 1e-4) << c.name << " x of " << p.x();
            EXPECT_NEAR(ndc.y(), view.y() / (kViewHeight / 2.0) - 1.0, 1e-4) << c.name << " y of " << p.y();
        }
        // The plug-in's square, read back: filled inside, untouched one pixel outside.
        const QPointF at = ExpectedViewPoint(c.canvas, c.center.x, c.center.y);
        // The square keeps its size in view pixels whatever the zoom, so half its side is taken
        // off after the centre is mapped. Rows count from the bottom here, as in
        // ExpectedViewPoint().
        const int left = static_cast<int>(std::lround(at.x() - Interact::QuadSide / 2.0));
        const int bottom = static_cast<int>(std::lround(at.y() - Interact::QuadSide / 2.0));
        const Rgba green{0, 255, 0, 255};
        const Rgba none{0, 0, 0, 0};
        EXPECT_EQ(BufferPixel(left, bottom), green) << c.name;
        // The square covers left to left + QuadSide - 1, so the last filled pixel is one short of
        // the full side and the next one must still be clear. Together the four reads catch a
        // square that is shifted or of the wrong size by one pixel.
        EXPECT_EQ(BufferPixel(left + Interact::QuadSide - 1, bottom + Interact::QuadSide - 1), green) << c.name;
        EXPECT_EQ(BufferPixel(left - 1, bottom), none) << c.name;
        EXPECT_EQ(BufferPixel(left + Interact::QuadSide, bottom + Interact::QuadSide), none) << c.name;
    }
}

// The plug-in may name a property whose layer its controls follow instead of their own layer's:
// the control reads it when it is made. A name that finds no layer of the shot, a null or
// non-identifier value, or no name at all leaves the effect on its own layer.
TEST_F(EffectCustomControlTest, TheReferenceLayerPropertyPlacesTheControlsOnThatLayer)
{
    BuildLayers(2);
    const auto other = layers[1];
    // This effect takes the place of the one made in SetUp(), so Make() and the property calls
    // below work on an effect of the newly built layers.
    effect = ledra::EffectInstance::Create(nullptr, plugin);
    effect->SetParent(layer->ID(), shot->ID(), 0);
    layer->Dazezov().PushBack(effect);
    model->Reset();
    // The other layer stands 300 shot pixels right of and 100 above the effect's own layer.
    const char* position = ObjectOf(other)->PositionPropertyName();
    ASSERT_TRUE(position);
    // The position is read as a three-part float point; boost::get throws if the property holds
    // another type, which fails the test instead of moving the layer by nonsense.
    auto moved = boost::get<qvtl::matl::QvPoint<3, float>>(other->Properties()->ValueAtTime(position, false, 0));
    moved.x += 300.0f;
    moved.y += 100.0f;
    other->Properties()->SetStaticValue(position, moved);
    // Both properties exist in all the cases, so the name the plug-in reports decides which of
    // them is read. The second holds a float to stand for a value of the wrong type.
    effect->Properties()->CreateProperty("referenceLayer", qvtl::QvID::Null());
    effect->Properties()->CreateProperty("referenceNumber", 7.0f);

    struct Case {
        const char* name;
        std::string property;
        qvtl::QvID value;
        bool followsOther;
    };
    // Two of the refused cases still store the other layer's identifier in "referenceLayer". They
    // show that a valid value is ignored when the plug-in names no property or names a different
    // one.
    const std::vector<Case> cases{
        {"the other layer", "referenceLayer", other->ID(), true},
        {"no property named", "", other->ID(), false},
        {"a layer not in the shot", "referenceLayer", qvtl::QvID::Generate(), false},
        {"a null identifier", "referenceLayer", qvtl::QvID::Null(), false},
        {"a value that is no identifier", "referenceNumber", other->ID(), false},
    };
    for (const Case& c : cases) {
        // The name and the value must both be in place before Make(), since the control looks up
        // its reference layer while it is being made.
        plugin->referenceProperty = c.property;
        effect->Properties()->SetStaticValue("referenceLayer", c.value);
        plugin->ClearCalls();
        const auto control = Make();
        control->paintSelected();
        const auto draws = plugin->CallsOf(Call::Draw);
        ASSERT_EQ(draws.size(), 1u) << c.name;
        // The effect's corner and a point of it, against the layout: the other layer is 150 and
        // 50 view pixels off at zoom 0.5.
        for (const QPointF& p : {QPointF(0, 0), QPointF(150, 70)}) {
            QPointF view = ExpectedViewPoint(false, p.x(), p.y());
            if (c.followsOther)
                view += QPointF(300.0 * kZoom, 100.0 * kZoom);
            const QPointF ndc = ThroughViewport(draws[0].viewport, p.x(), p.y());
            EXPECT_NEAR(ndc.x(), view.x() / (kViewWidth / 2.0) - 1.0, 1e-4) << c.name << " x of " << p.x();
            EXPECT_NEAR(ndc.y(), view.y() / (kViewHeight / 2.0) - 1.0, 1e-4) << c.name << " y of " << p.y();
        }
        // The pointer maps through the same layer: the view point of layer pixel (150, 70).
        QPointF at = ExpectedViewPoint(false, 150, 70);
        if (c.followsOther)
            at += QPointF(300.0 * kZoom, 100.0 * kZoom);
        plugin->ClearCalls();
        // At() takes y downwards while the layout counts it upwards, hence the subtraction. Layer
        // pixel (150, 70) is view point (425, 310), so the mouse goes to (425, 290), or to (575,
        // 240) when the controls follow the other layer.
        MouseState hover =
            At(static_cast<int>(std::lround(at.x())), kViewHeight - static_cast<int>(std::lround(at.y())));
        control->hoverTest(hover);
        const auto pointers = plugin->CallsOf(Call::Pointer);
        ASSERT_EQ(pointers.size(), 1u) << c.name;
        // One view pixel is two layer pixels at this zoom, so a pointer on whole view pixels can't
        // be held to an exact layer pixel.
        EXPECT_NEAR(pointers[0].penX, 150, 2) << c.name;
        EXPECT_NEAR(pointers[0].penY, 70, 2) << c.name;
    }
}

// One table covers each pointer entry point of the control. It is run once with a plug-in that
// handles the event and once with one that doesn't: the return value must follow the plug-in,
// while the recorded call must be the same both times.
TEST_F(EffectCustomControlTest, PointerEventsCarryPenStatePressureAndThePointInEffectUnits)
{
    const auto control = Make();
    // A view point (device pixels, y down) and the layer pixel under it.
    const int vx = 420;
    const int vy = 290;
    // With the pointer at (420, 290) this gives 100 + 20 / 0.5 = 140. For y the view is flipped
    // first: 600 - 290 = 310, which is 10 above the centre, so 50 + 10 / 0.5 = 70. Both come out
    // whole, so the casts lose nothing.
    const int ex = static_cast<int>(100 + (vx - kViewWidth / 2.0) / kZoom);
    const int ey = static_cast<int>(50 + ((kViewHeight - vy) - kViewHeight / 2.0) / kZoom);
    struct Case {
        const char* name;
        std::function<bool(Effect2DCustomControl&, MouseState&)> run;
        int penState;
        double pressure;
        // Whether the call carries a cursor shape the plug-in may change. A negative shape means
        // none was offered, as for the presses and releases below.
        bool cursorOffered;
    };
    const std::vector<Case> cases{
        {"left press",
         [](auto& c, auto& s) {
             // The state keeps the button that just changed apart from the buttons held down. The
             // pen state follows the first: 1 for a left press, 2 for a left release, and 0 for
             // the right button, whose press still carries full pressure.
             s.pressButton = Qt::LeftButton;
             s.leftDown = true;
             return c.mousePress(s);
         },
         1, 1.0, false},
        {"right press",
         [](auto& c, auto& s) {
             s.pressButton = Qt::RightButton;
             s.rightDown = true;
             return c.mousePress(s);
         },
         0, 1.0, false},
        {"drag",
         [](auto& c, auto& s) {
             s.leftDown = true;
             return c.mouseDrag(s);
         },
         0, 1.0, true},
        {"move without a button", [](auto& c, auto& s) { return c.mouseDrag(s); }, 0, 0.0, true},
        {"hover", [](auto& c, auto& s) { return c.hoverTest(s); }, 0, 0.0, true},
        {"double click",
         [](auto& c, auto& s) {
             // A double click carries no pressure even with the left button down, unlike a drag
             // with the same state.
             s.leftDown = true;
             return c.mouseDoubleClick(s);
         },
         0, 0.0, true},
        {"left release",
         [](auto& c, auto& s) {
             s.releaseButton = Qt::LeftButton;
             return c.mouseRelease(s);
         },
         2, 0.0, false},
        {"right release",
         [](auto& c, auto& s) {
             s.releaseButton = Qt::RightButton;
             return c.mouseRelease(s);
         },
         0, 0.0, false},
    };
    for (const bool handles : {true, false}) {
        plugin->handlesPointer = handles;
        for (const Case& c : cases) {
            plugin->ClearCalls();
            // Each case starts from a new state, so a button set by one case can't leak into the
            // next.
            MouseState state = At(vx, vy);
            EXPECT_EQ(c.run(*control, state), handles) << c.name;
            const auto calls = plugin->CallsOf(Call::Pointer);
            ASSERT_EQ(calls.size(), 1u) << c.name;
            const Call& call = calls.front();
            EXPECT_EQ(call.penState, c.penState) << c.name;
            EXPECT_DOUBLE_EQ(call.pressure, c.pressure) << c.name;
            EXPECT_EQ(call.cursorShape >= 0, c.cursorOffered) << c.name;
            EXPECT_EQ(call.penX, ex) << c.name;
            EXPECT_EQ(call.penY, ey) << c.name;
            EXPECT_EQ(call.viewportX, vx) << c.name;
            EXPECT_EQ(call.viewportY, vy) << c.name;
            EXPECT_EQ(call.viewportWidth, kViewWidth) << c.name;
            EXPECT_EQ(call.viewportHeight, kViewHeight) << c.name;
            EXPECT_EQ(call.effectWidth, 1920) << c.name;
            EXPECT_NEAR(call.pixelScaleX, 2.0, 1e-4) << c.name;
            const QPointF ndc = ThroughViewport(call.viewport, ex, ey);
            // One effect unit is half a view pixel, or 0.00125 in device coordinates, so this
            // tolerance allows for a point rounded to a whole unit.
            EXPECT_NEAR(ndc.x(), vx / (kViewWidth / 2.0) - 1.0, 2e-3) << c.name;
        }
    }
}

// Separates the two effects of a pointer call: a render is requested when the plug-in handles a
// drag, while a cursor it sets is taken up on a drag and on a hover alike.
TEST_F(EffectCustomControlTest, AHandledDragAsksForARenderAndThePluginsCursorBecomesTheTools)
{
    const auto tool = CreateToolMode(proxy, nullptr, ToolModeSelection);
    ASSERT_TRUE(tool);
    // The control must be made on the tool's own manager; that link is how the plug-in's cursor
    // gets to the tool checked below.
    const auto control = Make(tool->Manager());
    QSignalSpy renders(document->Signals().get(), &kesp::ui::common::KespSignals::RequestRender);
    MouseState state = At(420, 290);
    state.leftDown = true;

    plugin->handlesPointer = false;
    EXPECT_FALSE(control->mouseDrag(state));
    EXPECT_EQ(renders.count(), 0);
    const int before = static_cast<int>(tool->Cursor().shape());
    EXPECT_EQ(plugin->CallsOf(Call::Pointer).back().cursorShape, before) << "the tool's cursor is offered";
    EXPECT_EQ(static_cast<int>(tool->Cursor().shape()), before);

    plugin->handlesPointer = true;
    plugin->cursorShapeToSet = Qt::SizeAllCursor;
    EXPECT_TRUE(control->mouseDrag(state));
    EXPECT_EQ(renders.count(), 1);
    EXPECT_EQ(tool->Cursor().shape(), Qt::SizeAllCursor);
    // Hovering changes the cursor too, but renders nothing.
    plugin->cursorShapeToSet = Qt::CrossCursor;
    EXPECT_TRUE(control->hoverTest(At(430, 300)));
    EXPECT_EQ(renders.count(), 1);
    EXPECT_EQ(tool->Cursor().shape(), Qt::CrossCursor);
}

// While a handled press lasts, the control draws with the matrix taken at the press, so a layer
// moved by the drag does not pull the controls along under the pointer. The release lets the
// matrix follow the layer again.
TEST_F(EffectCustomControlTest, AHandledPressOnABehaviourEffectKeepsThePressPlacementUntilTheRelease)
{
    // A plug-in of its own keeps this effect's calls apart from those of the effect SetUp() put on
    // the same layer.
    const auto behaviourPlugin = std::make_shared<Interact>(ledra::EffectInstance::BehaviorEffect);
    auto behaviour = ledra::EffectInstance::Create(nullptr, behaviourPlugin);
    behaviour->SetParent(layer->ID(), shot->ID(), 0);
    layer->BehaviorDazezov().PushBack(behaviour);
    model->Reset();
    const auto control = std::make_shared<Effect2DCustomControl>(ObjectOf(layer), manager, behaviour);
    const char* position = ObjectOf(layer)->PositionPropertyName();
    ASSERT_TRUE(position);
    const auto moveLayerBy = [&](float dx) {
        auto p = boost::get<qvtl::matl::QvPoint<3, float>>(layer->Properties()->ValueAtTime(position, false, 0));
        p.x += dx;
        layer->Properties()->SetStaticValue(position, p);
    };
    // Clears the record before painting, so the first draw found is the one just made; at(0)
    // throws if the control drew nothing.
    const auto drawnMatrix = [&] {
        behaviourPlugin->ClearCalls();
        control->paintSelected();
        return behaviourPlugin->CallsOf(Call::Draw).at(0).viewport;
    };

    const auto atPress = drawnMatrix();
    MouseState press = At(420, 290);
    press.pressButton = Qt::LeftButton;
    ASSERT_TRUE(control->mousePress(press));
    EXPECT_TRUE(control->PressMatrixValid());
    moveLayerBy(100.0f);
    // Exact equality is meant here: the stored matrix is used again, not worked out anew to nearly
    // the same numbers.
    EXPECT_EQ(drawnMatrix(), atPress) << "the drawing keeps the press's placement";
    MouseState release = At(420, 290);
    release.releaseButton = Qt::LeftButton;
    control->mouseRelease(release);
    EXPECT_FALSE(control->PressMatrixValid());
    const auto after = drawnMatrix();
    // The effect follows the layer's position: 100 shot pixels are 50 view pixels, 0.125 in x.
    EXPECT_NEAR(after[12] - atPress[12], 100.0 * kZoom / (kViewWidth / 2.0), 1e-4);

    // A press the plug-in does not handle freezes nothing.
    behaviourPlugin->handlesPointer = false;
    EXPECT_FALSE(control->mousePress(press));
    EXPECT_FALSE(control->PressMatrixValid());
    // Takes back the earlier move of 100. The matrix returning to its value at the first press
    // shows that it follows the layer live after a press that was refused.
    moveLayerBy(-100.0f);
    EXPECT_NEAR(drawnMatrix()[12], atPress[12], 1e-5);
}

TEST_F(EffectCustomControlTest, KeysOfTheWholeApplicationGoToThePluginFirst)
{
    // The line edit sits in a window that has nothing to do with the viewer, so a key the plug-in
    // gets from it must have been caught for the whole application.
    QWidget other;
    auto* edit = new QLineEdit(&other);
    other.show();
    other.activateWindow();
    edit->setFocus();
    // Focus arrives through the event loop, so the test waits for it before typing.
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() == edit, 60000);

    auto control = Make();
    plugin->consumesKeys = true;
    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_EQ(edit->text(), QString()) << "a consumed key never reaches the line edit";
    auto keys = plugin->CallsOf(Call::Key);
    ASSERT_EQ(keys.size(), 2u) << "one press and one release, each offered once";
    EXPECT_EQ(keys[0].keyState, 0);
    EXPECT_EQ(keys[1].keyState, 1);
    EXPECT_EQ(keys[0].keySymbol, 'a') << "the X11 symbol of the small letter typed";
    EXPECT_EQ(keys[0].text, "a");
    EXPECT_EQ(keys[0].instance, effect.get());

    plugin->ClearCalls();
    plugin->consumesKeys = false;
    QTest::keyClick(edit, Qt::Key_Left);
    QTest::keyClick(edit, Qt::Key_B);
    EXPECT_EQ(edit->text(), QString("b"));
    keys = plugin->CallsOf(Call::Key);
    // Two keys, each with a press and a release. Left unconsumed, they are still offered to the
    // plug-in first and then go on to the line edit.
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].keySymbol, 0xff51);

    // Once the control is gone, keys go straight to the widget.
    control.reset();
    plugin->ClearCalls();
    // The plug-in would still consume keys, so the letter reaching the edit proves that the
    // control stopped listening when it was destroyed.
    plugin->consumesKeys = true;
    QTest::keyClick(edit, Qt::Key_C);
    EXPECT_EQ(edit->text(), QString("bc"));
    EXPECT_EQ(Count(Call::Key), 0);
}

// A redraw the plug-in asks for through its instance makes the viewers draw their controls again;
// one asked for while it draws is that drawing itself. A key whose press the plug-in got is
// released to it before its controls go.
TEST_F(EffectCustomControlTest, ARedrawRequestReachesTheViewersAndAHeldKeyIsReleasedBeforeTheDetach)
{
    QSignalSpy redraws(document->Signals().get(), &kesp::ui::common::KespSignals::RenderControls);
    auto control = Make();
    effect->RequestRedrawControls();
    EXPECT_EQ(redraws.count(), 1);
    // The plug-in now asks for a redraw from inside its draw call. Passing that on would have each
    // drawing ask for the next one without end.
    plugin->redrawWhileDrawing = true;
    PaintInto(kViewWidth, kViewHeight);
    control->paintSelected();
    EXPECT_EQ(plugin->CallsOf(Call::Draw).size(), 1u);
    EXPECT_EQ(redraws.count(), 1) << "a request made while drawing is not passed on";
    plugin->redrawWhileDrawing = false;

    plugin->ClearCalls();
    // Shift and the text "B" make the symbol the capital letter. The release sent later must carry
    // the same symbol and text, although no release event arrives for this key.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_B, Qt::ShiftModifier, QStringLiteral("B"));
    EXPECT_TRUE(control->KeyPressed(&press));
    QKeyEvent other(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, QStringLiteral("c"));
    // This key is pressed and released in full, so it must not be released a second time when the
    // control goes.
    control->KeyPressed(&other);
    QKeyEvent otherUp(QEvent::KeyRelease, Qt::Key_C, Qt::NoModifier, QStringLiteral("c"));
    control->KeyReleased(&otherUp);
    // Cleared just before the control is destroyed, so the record holds what the destruction
    // itself sends: the key release first, then the detach, while the plug-in is still attached to
    // hear it.
    plugin->ClearCalls();
    control.reset();
    const auto& calls = plugin->Calls();
    ASSERT_EQ(calls.size(), 2u) << "only the key still held is released";
    EXPECT_EQ(calls[0].kind, Call::Key);
    EXPECT_EQ(calls[0].keyState, 1);
    EXPECT_EQ(calls[0].keySymbol, 'B');
    EXPECT_EQ(calls[0].text, "B");
    EXPECT_EQ(calls[1].kind, Call::Detach);
}

// Asking the control for its menu puts the question to the plug-in each time. A plug-in without a
// menu gives null, and with one the returned object passes Show() on to the plug-in along with the
// effect.
TEST_F(EffectCustomControlTest, TheMenuIsOfferedOnlyWhenThePluginHasOne)
{
    const auto control = Make();
    plugin->hasContextMenu = false;
    EXPECT_EQ(control->contextMenuObject(), nullptr);
    EXPECT_EQ(Count(Call::HasMenu), 1);
    plugin->hasContextMenu = true;
    const auto menu = control->contextMenuObject();
    ASSERT_TRUE(menu);
    auto* shown = qobject_cast<AbstractContextMenu*>(menu.get());
    ASSERT_TRUE(shown);
    shown->Show();
    ASSERT_EQ(Count(Call::ShowMenu), 1);
    EXPECT_EQ(plugin->CallsOf(Call::ShowMenu).front().instance, effect.get());
}

TEST_F(EffectCustomControlTest, AGoneEffectOrAViewWithoutSizeMakesEveryCallANoOp)
{
    // A view of no size: nothing is drawn or pointed at.
    {
        const auto control = Make();
        // The size is taken away after the control is made, so it is the paint and pointer calls
        // that must notice it, not the constructor.
        proxy->SetWidgetSize(0, 0);
        plugin->ClearCalls();
        control->paintSelected();
        EXPECT_FALSE(control->mousePress(At(10, 10)));
        EXPECT_FALSE(control->hoverTest(At(10, 10)));
        EXPECT_EQ(Count(Call::Draw), 0);
        EXPECT_EQ(Count(Call::Pointer), 0);
        // The size is put back so that the second half tests the missing effect alone.
        proxy->SetWidgetSize(kViewWidth, kViewHeight);
    }
    const auto control = Make();
    plugin->ClearCalls();
    // The layer's list and the fixture's member are the two owners to let go of. The effect
    // expiring after that shows that the control holds no owning reference, while the fixture
    // keeps the plug-in alive to record any stray call.
    layer->Dazezov().Clear();
    model->Reset();
    const std::weak_ptr<ledra::EffectInstance> gone = effect;
    effect.reset();
    ASSERT_TRUE(gone.expired());
    control->paintSelected();
    EXPECT_FALSE(control->mousePress(At(420, 290)));
    EXPECT_FALSE(control->mouseDrag(At(420, 290)));
    EXPECT_FALSE(control->mouseRelease(At(420, 290)));
    EXPECT_EQ(control->contextMenuObject(), nullptr);
    // Checks the whole record, so not even a menu question or a detach may have reached the
    // plug-in for the effect that is gone.
    EXPECT_TRUE(plugin->Calls().empty());
}

// These functions take the effect and find its timeline through the parent identifiers: a shot, or
// the editing sequence when the parent is a clip.
TEST_F(EffectCustomControlTest, AnEffectsSizeAndTimeComeFromItsShotOrTheSequence)
{
    // On the shot's layer (frames 0 to 100): the shot's size, the layer's own milliseconds.
    shot->SetCurrentFrame(50);
    EXPECT_EQ(EffectTimelineWidth(model.get(), *effect), 1920);
    EXPECT_EQ(EffectTimelineHeight(model.get(), *effect), 1080);
    EXPECT_EQ(EffectRelativeFrame(model.get(), *effect), 2000) << "frame 50 at 25 frames a second";

    // On a clip of the editing sequence starting at frame 10: the sequence's frame size and the
    // clip's time.
    zdtest::SequenceClips clips(project);
    const auto clip = clips.AddVisual(10, 60);
    const auto& sequence = project->Sequence();
    sequence->Settings().SetWidth(1280);
    sequence->Settings().SetHeight(720);
    sequence->Settings().SetFrameRate(25.0);
    sequence->SetCurrentFrame(35);
    // This effect is never put in a list of the clip; the two identifiers alone are enough for the
    // lookups below.
    auto onClip = ledra::EffectInstance::Create(nullptr, plugin);
    onClip->SetParentID(clip->ID());
    onClip->SetParentTimelineID(sequence->ID());
    EXPECT_EQ(EffectTimelineWidth(model.get(), *onClip), 1280);
    EXPECT_EQ(EffectTimelineHeight(model.get(), *onClip), 720);
    // Current frame 35 less the clip's start at 10 is 25 frames, which is 1000 milliseconds at 25
    // frames a second.
    EXPECT_EQ(EffectRelativeFrame(model.get(), *onClip), 1000) << "25 frames into the clip";

    // A parent that is not there, and no model.
    onClip->SetParentID(qvtl::QvID::Generate());
    // A clip that can't be found gives time 0, even though the sequence's identifier is still
    // valid. A null model is accepted as well and gives 0 instead of being read.
    EXPECT_EQ(EffectRelativeFrame(model.get(), *onClip), 0);
    EXPECT_EQ(EffectRelativeFrame(nullptr, *effect), 0);
    EXPECT_EQ(EffectTimelineWidth(nullptr, *effect), 0);
}
