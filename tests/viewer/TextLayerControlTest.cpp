// A composite shot's text layer in the viewer: the children its selection-tool control builds
// for each selection and view, what rebuilds them, and its editing control under the text
// tool, which edits while its layer is the one selected text layer and then lets plain keys
// reach the text before the application's shortcuts.

#include "ControlFixture.h"

#include "common/FieldChangeMsg.h"
#include "common/PropertyChangeMsg.h"
#include "common/SelectionChangedMsg.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/text/TextBox.h"
#include "viewer/controls/ControlFactory.h"
#include "viewer/controls/ObjectChildControls.h"
#include "viewer/selection/CanvasSelection.h"
#include "viewer/textcontrols/TextEditControl.h"
#include "viewer/textcontrols/TextLayerControl.h"
#include "viewer/tools/TextToolMode.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

#include <vector>

using namespace kesp::ui::viewer;
namespace ledra = kesp::ledra;
using Rows = std::vector<std::pair<int, qvtl::QvID>>;

namespace {

using zdtest::ChildTypes;

// Each test works on the same scene: one plain layer and two text layers in a shot. A test selects
// rows through the view's proxy, builds the control for `text` and then looks at its children or
// its editing state. The second text layer is there so that a selection can hold two text layers,
// or one that is not the control's own.
class TextLayerControlTest : public zdtest::ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        BuildLayers(1);
        text = AddText();
        other = AddText();
        // The layers were pushed straight into the shot, so the model is reset once they are all
        // in place. ChildrenBySelection does the same again after it adds masks and effects.
        model->Reset();
    }

    std::shared_ptr<ledra::TextLayer> AddText()
    {
        auto added = ledra::TextLayer::Create(L"Text", 200, 50, 0, 100);
        added->Text()->SetText(L"ab");
        added->SetParentComposition(shot->ID(), std::static_pointer_cast<ledra::LayerContainer>(shot));
        shot->Layers().PushBack(added);
        return added;
    }

    // Replaces the selection rather than extending it: the clear message goes out first, then each
    // row is added to the ones before it. An empty list therefore leaves nothing selected, which
    // the editing test uses as a case of its own.
    void Select(const Rows& rows)
    {
        kesp::ui::common::SelectionChangedMsg clear({}, 1000, qvtl::QvID::Null(), 0, 0);
        model->Notify(clear);
        for (const auto& row : rows)
            AddToSelection(proxy, row.first, row.second, true);
    }

    // Selects before creating, because the control picks its children from the selection it finds
    // when it is built. Each call makes a new control, so no case sees the children of the one
    // before.
    std::shared_ptr<Control> Build(const Rows& rows)
    {
        Select(rows);
        return ControlFactory::Create(1024, ObjectOf(text), manager);
    }

    std::shared_ptr<ledra::TextLayer> text;
    std::shared_ptr<ledra::TextLayer> other;
};

TEST_F(TextLayerControlTest, ChildrenBySelection)
{
    // Two mask sizes are needed because a mask of a single point gets no box control, while one of
    // two points does.
    const auto twoPoints = MaskOf(text, 2);
    const auto onePoint = MaskOf(text, 1);
    const auto visual = EffectOf(text, ledra::EffectInstance::VisualEffect);
    const auto behaviour = EffectOf(text, ledra::EffectInstance::BehaviorEffect);
    const auto behaviour2 = EffectOf(text, ledra::EffectInstance::BehaviorEffect);
    model->Reset();
    const std::pair<int, qvtl::QvID> layerRow{1506, text->ID()};
    struct Case {
        const char* what;
        Rows rows;
        bool motionPaths;
        std::vector<int> types;
    };
    // The types are compared as ordered lists, so the order of the children counts as well as
    // their kinds. For the layer alone the list is 1027, 1021, 1023, and showing motion paths puts
    // 1044 in front. The flag matters for one behaviour, which gains 1044 and 1023 with it, but
    // two behaviours get both even with the flag off.
    const Case cases[] = {
        {"the layer alone: outline, transform group, origin", {layerRow}, false, {1027, 1021, 1023}},
        {"with motion paths shown, the path first", {layerRow}, true, {1044, 1027, 1021, 1023}},
        {"one mask of two points: its box", {{1600, twoPoints->ID()}}, true, {1035}},
        {"one mask of one point: nothing", {{1600, onePoint->ID()}}, false, {}},
        {"two masks: their outline and the layer's",
         {{1600, twoPoints->ID()}, {1600, onePoint->ID()}},
         false,
         {1034, 1022}},
        {"one effect: outline and its control", {{1900, visual->ID()}}, true, {1027, 1008}},
        {"one behaviour with paths: outline, control, path, origin",
         {{1905, behaviour->ID()}},
         true,
         {1027, 1008, 1044, 1023}},
        {"one behaviour without paths", {{1905, behaviour->ID()}}, false, {1027, 1008}},
        {"two behaviours: outline, path, origin, a control each",
         {{1905, behaviour->ID()}, {1905, behaviour2->ID()}},
         false,
         {1027, 1044, 1023, 1008, 1008}},
        {"an effect and a behaviour: as the layer alone",
         {{1900, visual->ID()}, {1905, behaviour->ID()}},
         false,
         {1027, 1021, 1023}},
        {"a mask and an effect: as the layer alone",
         {{1600, twoPoints->ID()}, {1900, visual->ID()}},
         false,
         {1027, 1021, 1023}},
    };
    for (const Case& c : cases) {
        // Set before Build, since the children are chosen there, and set in every case so that no
        // value carries over from the previous row.
        proxy->ActiveViewState().showMotionPath = c.motionPaths;
        auto control = Build(c.rows);
        ASSERT_TRUE(std::dynamic_pointer_cast<TextLayerControl>(control));
        EXPECT_EQ(control->ControlType(), 1024);
        EXPECT_EQ(control->Priority(), 609);
        EXPECT_EQ(ChildTypes(control), c.types) << c.what;
    }

    text->SetStartFrame(50);
    EXPECT_TRUE(Build({layerRow})->Children().empty()) << "outside its frames: nothing";
    // The start frame goes back before the next check. With the layer still outside its frames the
    // child list could be empty, and the loop over the children below would then pass without
    // checking anything.
    text->SetStartFrame(0);

    // Paths shown and the layer alone selected is the state that gives a 1044 child in the
    // composite viewer, so its absence below comes from the other kind of proxy and not from the
    // selection or the flag.
    proxy->ActiveViewState().showMotionPath = true;
    Select({layerRow});
    auto layerProxy = MakeLayerProxy(model, nullptr);
    auto inLayerViewer = ControlFactory::Create(1024, ObjectOf(text), std::make_shared<ControlManager>(layerProxy));
    ASSERT_TRUE(inLayerViewer);
    for (const auto& child : inLayerViewer->Children())
        EXPECT_NE(child->ControlType(), 1044) << "a single-layer viewer never shows the motion path";
}

TEST_F(TextLayerControlTest, RebuildsOnLayerAndExtentFieldsNotOnProperties)
{
    auto control = Build({{1506, text->ID()}});
    ASSERT_FALSE(control->Children().empty());
    // A rebuild is recognised by the identity of the first child. Holding it in a shared pointer
    // keeps the old child alive, so a new child cannot turn up at the same address and look
    // unchanged.
    auto first = control->Children().front();
    kesp::ui::common::PropertyChangeMsg property;
    property.id = text->ID();
    property.type = 1506;
    property.property = "position";
    control->onPropertyChange(property);
    EXPECT_EQ(control->Children().front(), first) << "a property edit";
    for (int field : {3400, 3004}) {
        kesp::ui::common::FieldChangeMsg message;
        message.field = field;
        control->onFieldChange(message);
        EXPECT_EQ(control->Children().front(), first) << field;
    }
    // 3402 is also one of the two fields that dragging the resize handle posts, so such a drag
    // rebuilds these children too.
    for (int field : {3005, 3402, 1709}) {
        kesp::ui::common::FieldChangeMsg message;
        message.field = field;
        control->onFieldChange(message);
        ASSERT_FALSE(control->Children().empty());
        EXPECT_NE(control->Children().front(), first) << field;
        // The new first child becomes the reference for the next field. Without this, the rebuild
        // for 3005 would make the checks for 3402 and 1709 pass as well.
        first = control->Children().front();
    }
}

TEST_F(TextLayerControlTest, TheTextToolEditsTheOneSelectedTextLayer)
{
    TextToolMode tool(proxy);
    EXPECT_EQ(tool.DefaultControlTypes(), (std::map<int, int>{{1506, 1025}})) << "only text layers, to edit";

    auto control = std::dynamic_pointer_cast<TextEditControl>(ControlFactory::Create(1025, ObjectOf(text), manager));
    ASSERT_TRUE(control);
    const auto box = text->Text();
    ASSERT_TRUE(box->Cursor()) << "a caret from the start";
    struct Case {
        const char* what;
        Rows rows;
        bool editing;
    };
    // One control runs through all the rows. The first row turns editing on, so the second one
    // shows it ending when another text layer joins the selection, and the last two show that it
    // stays off.
    const Case cases[] = {
        {"the layer alone", {{1506, text->ID()}}, true},
        {"two text layers", {{1506, text->ID()}, {1506, other->ID()}}, false},
        {"another layer", {{1506, other->ID()}}, false},
        {"nothing", {}, false},
    };
    for (const Case& c : cases) {
        Select(c.rows);
        // The control is told of each new selection by hand; editing starts or stops in this call.
        control->updateSelection();
        EXPECT_EQ(control->IsEditing(), c.editing) << c.what;
        EXPECT_EQ(control->WantsKeys(), c.editing) << c.what;
        EXPECT_EQ(box->IsEditingMode(), c.editing) << c.what;
    }

    // While editing, a plain key's shortcut check is answered for the text; Ctrl keys stay the
    // application's. Nothing is answered once editing ends or the control is gone.
    QObject anyWidget;
    // The receiver is a bare QObject that does nothing with key events, so an accepted result has
    // to come from a filter that sees the event before it. The event is ignored first, so that
    // accepted means somebody answered it and is not just a starting state.
    const auto overridden = [&](Qt::KeyboardModifiers modifiers) {
        QKeyEvent check(QEvent::ShortcutOverride, Qt::Key_Delete, modifiers);
        check.ignore();
        QCoreApplication::sendEvent(&anyWidget, &check);
        return check.isAccepted();
    };
    Select({{1506, text->ID()}});
    control->updateSelection();
    EXPECT_TRUE(overridden(Qt::NoModifier));
    EXPECT_TRUE(overridden(Qt::ShiftModifier));
    EXPECT_FALSE(overridden(Qt::ControlModifier));
    Select({});
    control->updateSelection();
    EXPECT_FALSE(overridden(Qt::NoModifier)) << "editing ended";
    // Editing is turned on again so that the control is destroyed in the middle of it. The
    // destruction alone must then stop the key answers and take the box out of editing mode, which
    // can still be read because the layer owns the box.
    Select({{1506, text->ID()}});
    control->updateSelection();
    control.reset();
    EXPECT_FALSE(overridden(Qt::NoModifier)) << "the control is gone";
    EXPECT_FALSE(box->IsEditingMode());
}

} // namespace
