// With a mask tool every maskable layer gets a gathering control that follows the selection: the
// control of its one selected mask, the outline of several masks or layers, or nothing.

#include "../ControlFixture.h"

#include "common/SelectionChangedMsg.h"
#include "engines/ledra/masks/Mask.h"
#include "viewer/controls/ControlFactory.h"
#include "viewer/controls/ObjectChildControls.h"
#include "viewer/masks/MaskControl.h"
#include "viewer/masks/MaskOutlineControl.h"
#include "viewer/masks/MaskedLayerControl.h"

#include <gtest/gtest.h>

using namespace kesp::ui::viewer;
namespace ledra = kesp::ledra;
namespace common = kesp::ui::common;
using Selection = QHash<int, QList<qvtl::QvID>>;

namespace {

// Builds two layers, with masks 0 and 1 on the first and mask 2 on the second, and watches the
// gathering control of the first layer. The control is made directly through the factory, so
// Select both changes the model's selection and asks the control to follow it.
class MaskedLayerControlTest : public zdtest::ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        BuildLayers(2);
        masks = {MaskOf(layers[0], 4), MaskOf(layers[0], 4), MaskOf(layers[1], 4)};
        // The model is reset after the masks are added and before the control is made, so the
        // control is built from the finished layers.
        model->Reset();
        // The cast gives null if the factory returns another type; the first test asserts on that
        // before using the control.
        control =
            std::dynamic_pointer_cast<MaskedLayerControl>(ControlFactory::Create(1028, ObjectOf(layers[0]), manager));
    }
    void Select(const Selection& selection)
    {
        common::SelectionChangedMsg message(selection, 1000, qvtl::QvID::Null(), 0, 2);
        model->Notify(message);
        // Notifying the model is not relied on to refresh the control, which is why it is updated
        // by hand. Without this call the checks would see the children of the previous selection.
        control->updateSelection();
    }
    int LayerKind() { return ObjectOf(layers[0])->DataType(); }

    std::vector<std::shared_ptr<ledra::Mask>> masks;
    std::shared_ptr<MaskedLayerControl> control;
};

TEST_F(MaskedLayerControlTest, TheFactoryMakesTheGatheringControl)
{
    ASSERT_TRUE(control);
    EXPECT_EQ(control->ControlType(), 1028);
    EXPECT_EQ(control->Priority(), 612);
    EXPECT_EQ(control->ObjectId(), layers[0]->ID());
    EXPECT_FALSE(control->hitTest(400, 300));
    ASSERT_TRUE(control->OutlineControl());
    EXPECT_EQ(control->OutlineControl()->ControlType(), 1034);
}

TEST_F(MaskedLayerControlTest, ChildrenFollowTheSelection)
{
    struct Row {
        const char* what;
        Selection selection;
        int child; // 0 none, 1030 the mask control, 1034 the outline
        bool selected;
    };
    // Taken from the live object, so the rows select the layer under the same data type that the
    // model gives it.
    const int kind = LayerKind();
    const Row rows[] = {
        {"nothing selected", {}, 0, false},
        {"two layers, one with a selected mask", {{1600, {masks[0]->ID()}}, {kind, {layers[1]->ID()}}}, 1034, true},
        {"the other layer only", {{kind, {layers[1]->ID()}}}, 0, false},
        {"a mask of the other layer", {{1600, {masks[2]->ID()}}}, 0, false},
        {"this layer, no mask", {{kind, {layers[0]->ID()}}}, 0, true},
        {"this layer, one mask", {{1600, {masks[0]->ID()}}}, 1030, true},
        {"this layer, two masks", {{1600, {masks[0]->ID(), masks[1]->ID()}}}, 1034, true},
    };
    // One control goes through all the rows, so their order tests transitions too: the outline
    // shown for row two must be gone again in row three. A row with child 0 can still be selected,
    // as when the layer is picked without any mask.
    for (const Row& row : rows) {
        Select(row.selection);
        EXPECT_EQ(control->isSelected(), row.selected) << row.what;
        if (row.child == 0) {
            EXPECT_TRUE(control->Children().empty()) << row.what;
            EXPECT_FALSE(control->CurrentMaskControl()) << row.what;
            continue;
        }
        ASSERT_EQ(control->Children().size(), 1u) << row.what;
        EXPECT_EQ(control->Children()[0]->ControlType(), row.child) << row.what;
        if (row.child == 1034) {
            // The outline is the same object that was made with the control, not a new one, and no
            // single mask control may remain beside it.
            EXPECT_EQ(control->Children()[0], control->OutlineControl()) << row.what;
            EXPECT_FALSE(control->CurrentMaskControl()) << row.what;
        }
    }
}

TEST_F(MaskedLayerControlTest, TheSameMaskKeepsItsControlAnotherReplacesIt)
{
    Select({{1600, {masks[0]->ID()}}});
    const auto first = control->CurrentMaskControl();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Mask(), masks[0]);
    // A copy of the child list, so the comparison after the second selection finds children that
    // were rebuilt even if the control itself was kept.
    const auto firstChildren = first->Children();
    ASSERT_FALSE(firstChildren.empty());
    Select({{1600, {masks[0]->ID()}}});
    EXPECT_EQ(control->CurrentMaskControl(), first);
    EXPECT_EQ(first->Children(), firstChildren) << "its children stay too";

    Select({{1600, {masks[1]->ID()}}});
    ASSERT_TRUE(control->CurrentMaskControl());
    // The old control is still held by first, so its address cannot be reused and the inequality
    // really means a new object.
    EXPECT_NE(control->CurrentMaskControl(), first);
    EXPECT_EQ(control->CurrentMaskControl()->Mask(), masks[1]);
    EXPECT_EQ(control->Children()[0], control->CurrentMaskControl());
}

TEST_F(MaskedLayerControlTest, TheOutlineIsRefreshedWhenShown)
{
    const auto outline = std::dynamic_pointer_cast<MaskOutlineControl>(control->OutlineControl());
    ASSERT_TRUE(outline);
    // The outline exists before anything is selected but starts inactive, so the activity seen
    // after Select must come from the refresh.
    EXPECT_FALSE(outline->isActive()) << "made without masks, inactive";
    Select({{1600, {masks[0]->ID(), masks[1]->ID()}}});
    EXPECT_TRUE(outline->isActive()) << "two masks listed at once";
    ASSERT_EQ(control->Children().size(), 1u);
    EXPECT_EQ(control->Children()[0], control->OutlineControl());
}

TEST_F(MaskedLayerControlTest, TheClipControlFollowsClipsOnly)
{
    // Uses the same layer object as the fixture's control but asks for type 1029, so any
    // difference in behaviour comes from the control type.
    auto clip =
        std::dynamic_pointer_cast<MaskedLayerControl>(ControlFactory::Create(1029, ObjectOf(layers[0]), manager));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->ControlType(), 1029);
    EXPECT_EQ(clip->Priority(), 612);
    // In a composite shot no clip is ever selected: a selected mask of the layer shows nothing.
    common::SelectionChangedMsg message(Selection{{1600, {masks[0]->ID()}}}, 1000, qvtl::QvID::Null(), 0, 2);
    // Sent directly because Select refreshes the fixture's control and not this one. The same
    // selection gives the 1028 control a mask child, so the empty list below shows that the clip
    // control ignores it.
    model->Notify(message);
    clip->updateSelection();
    EXPECT_TRUE(clip->Children().empty());
}

} // namespace
