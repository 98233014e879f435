// The control queries about which rows of a layer are selected, on a real composition model.

#include "ControlFixture.h"

#include "composition/CompositionModel.h"
#include "engines/ledra/masks/Mask.h"
#include "viewer/controls/SelectedParts.h"
#include "viewer/selection/CanvasSelection.h"

#include <gtest/gtest.h>

using namespace kesp::ui::viewer;

class SelectionQueriesTest : public zdtest::ControlFixture { };

TEST_F(SelectionQueriesTest, RowsSelectedUnderAGroupAndKindsSelectedInALayer)
{
    BuildLayers(2);
    auto mask = kesp::ledra::Mask::Create(layers[0]->ID(), L"Mask");
    layers[0]->Masks().PushBack(mask);
    model->Reset();
    ASSERT_TRUE(model->TreeItemForID(mask->ID()));

    EXPECT_FALSE(IsRowSelectedUnder("masks", layers[0]->ID(), proxy)) << "nothing selected";
    EXPECT_FALSE(IsKindSelectedInLayer(1600, layers[0]->ID(), proxy));

    AddToSelection(proxy, 1500, layers[0]->ID(), false);
    EXPECT_FALSE(IsRowSelectedUnder("masks", layers[0]->ID(), proxy)) << "the layer's own row is above the group";
    EXPECT_TRUE(IsKindSelectedInLayer(1500, layers[0]->ID(), proxy));
    EXPECT_FALSE(IsKindSelectedInLayer(1500, layers[1]->ID(), proxy));

    AddToSelection(proxy, 1600, mask->ID(), true);
    struct Row {
        const char* group;
        int layer;
        bool selected;
    };
    for (const Row& row : {Row{"masks", 0, true}, Row{"transform", 0, false}, Row{"masks", 1, false}})
        EXPECT_EQ(IsRowSelectedUnder(row.group, layers[row.layer]->ID(), proxy), row.selected)
            << row.group << " " << row.layer;
    EXPECT_TRUE(IsKindSelectedInLayer(1600, layers[0]->ID(), proxy));
    EXPECT_FALSE(IsKindSelectedInLayer(1600, layers[1]->ID(), proxy));
    EXPECT_FALSE(IsKindSelectedInLayer(2402, layers[0]->ID(), proxy)) << "only that exact kind";
    EXPECT_FALSE(IsRowSelectedUnder("masks", layers[0]->ID(), nullptr));
}
