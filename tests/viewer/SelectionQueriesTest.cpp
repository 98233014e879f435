// The control queries about which rows of a layer are selected, on a real composition model.

#include "ControlFixture.h"

#include "common/SelectionChangedMsg.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/masks/Mask.h"
#include "viewer/controls/SelectedParts.h"
#include "viewer/selection/CanvasSelection.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kesp::ui::viewer;

// Asks the selection queries about layers, masks and effects and compares their answers with the
// rows that were selected. Objects are first pushed into the layers' own lists, then the model is
// reset so that it builds rows for them, and only then are rows selected and queried. Some queries
// read the selection through the proxy and others through the model, and both must agree on the
// same layer.
class SelectionQueriesTest : public zdtest::ControlFixture { };

TEST_F(SelectionQueriesTest, RowsSelectedUnderAGroupAndKindsSelectedInALayer)
{
    BuildLayers(2);
    auto mask = kesp::ledra::Mask::Create(layers[0]->ID(), L"Mask");
    layers[0]->Masks().PushBack(mask);
    // The mask was added straight to the layer, so the model is rebuilt here; the next check makes
    // sure its row exists before anything relies on it.
    model->Reset();
    ASSERT_TRUE(model->TreeItemForID(mask->ID()));

    EXPECT_FALSE(IsRowSelectedUnder("masks", layers[0]->ID(), proxy)) << "nothing selected";
    EXPECT_FALSE(IsKindSelectedInLayer(1600, layers[0]->ID(), proxy));

    AddToSelection(proxy, 1500, layers[0]->ID(), false);
    EXPECT_FALSE(IsRowSelectedUnder("masks", layers[0]->ID(), proxy)) << "the layer's own row is above the group";
    EXPECT_TRUE(IsKindSelectedInLayer(1500, layers[0]->ID(), proxy));
    EXPECT_FALSE(IsKindSelectedInLayer(1500, layers[1]->ID(), proxy));

    // Added to the layer's row, which stays selected, so the queries now see two kinds at once.
    AddToSelection(proxy, 1600, mask->ID(), true);
    struct Row {
        const char* group;
        int layer;
        bool selected;
    };
    // The selected mask must count for its own group and its own layer only; the other two rows
    // change one of these at a time.
    for (const Row& row : {Row{"masks", 0, true}, Row{"transform", 0, false}, Row{"masks", 1, false}})
        EXPECT_EQ(IsRowSelectedUnder(row.group, layers[row.layer]->ID(), proxy), row.selected)
            << row.group << " " << row.layer;
    EXPECT_TRUE(IsKindSelectedInLayer(1600, layers[0]->ID(), proxy));
    EXPECT_FALSE(IsKindSelectedInLayer(1600, layers[1]->ID(), proxy));
    EXPECT_FALSE(IsKindSelectedInLayer(2402, layers[0]->ID(), proxy)) << "only that exact kind";
    EXPECT_FALSE(IsRowSelectedUnder("masks", layers[0]->ID(), nullptr));
}

// Which objects own the selected rows, for each query, over a shot whose model holds masks and
// effects of two layers with their rows.
TEST_F(SelectionQueriesTest, OwnersOfSelectedRowsAsTheQueriesReportThem)
{
    using kesp::ledra::EffectInstance;
    using kesp::ledra::Mask;
    BuildLayers(2);
    auto maskOf = [&](int layer) {
        auto mask = Mask::Create(layers[layer]->ID(), L"Mask");
        layers[layer]->Masks().PushBack(mask);
        return mask;
    };
    auto effectOf = [&](int type) {
        auto effect = EffectInstance::Create(qvtl::QvID::Generate(), type, 1, L"Effect");
        // Geometry effects live in a list of their own; visual and audio effects share the other.
        if (type == EffectInstance::GeometryEffect)
            layers[0]->GeometryDazezov().PushBack(effect);
        else
            layers[0]->Dazezov().PushBack(effect);
        return effect;
    };
    const auto mask0 = maskOf(0);
    const auto mask1 = maskOf(1);
    const auto visual = effectOf(EffectInstance::VisualEffect);
    const auto audio = effectOf(EffectInstance::AudioEffect);
    const auto geometry = effectOf(EffectInstance::GeometryEffect);
    // One reset after all five objects are in place. The row lookups below depend on it.
    model->Reset();
    // Property rows are found by a key made of the owner and the property name. A missing row
    // gives kind 0 and a null ID, which the assertions below catch before the pair enters the
    // table.
    const auto rowOf = [&](const qvtl::QvID& owner, const char* property) {
        const auto row = model->ItemForKey(kesp::ui::common::TreeItem::MakePropertyKey(owner, property));
        return row ? std::make_pair(row->Kind(), row->ID()) : std::make_pair(0, qvtl::QvID::Null());
    };
    const auto maskPosition = rowOf(mask0->ID(), "position");
    const auto maskFeather = rowOf(mask0->ID(), "feather");
    ASSERT_FALSE(maskPosition.second.IsNull());
    ASSERT_FALSE(maskFeather.second.IsNull());
    // Takes the kind from the model's row. This works for the visual effect only; the audio and
    // geometry effects have no row here, so their cases write the kind out.
    const auto kindOf = [&](const qvtl::QvID& id) {
        const auto row = model->TreeItemForID(id);
        return row ? row->Kind() : 0;
    };

    using Rows = std::vector<std::pair<int, qvtl::QvID>>;
    struct Case {
        const char* what;
        Rows rows;
        std::vector<std::shared_ptr<Mask>> masksOf0, masksOf1;
        // Expected count over all layers, so for one mask in each of two layers it is 2 while each
        // layer reports 1.
        std::size_t masksAnywhere;
        std::vector<std::shared_ptr<EffectInstance>> effectsOfLayer;
        std::size_t effectsOfObject;
    };
    // The second case selects three rows that all lead to one mask: two property rows, found
    // through their ancestor, and the mask's own row. The answer must hold the mask once, not
    // three times.
    const Case cases[] = {
        {"nothing selected", {}, {}, {}, 0, {}, 0},
        {"a mask's property rows and the mask: the mask once",
         {maskPosition, maskFeather, {1600, mask0->ID()}},
         {mask0},
         {},
         1,
         {},
         0},
        {"masks of two layers: each layer its own",
         {{1600, mask0->ID()}, {1600, mask1->ID()}},
         {mask0},
         {mask1},
         2,
         {},
         0},
        {"an audio effect of a layer (a shot keeps no row for it): nothing", {{1901, audio->ID()}}, {}, {}, 0, {}, 0},
        {"a visual effect", {{kindOf(visual->ID()), visual->ID()}}, {}, {}, 0, {visual}, 1},
        // Geometry effects are shown on text layers only: an asset layer's has no row.
        {"a geometry effect of an asset layer: nothing", {{1904, geometry->ID()}}, {}, {}, 0, {}, 0},
    };
    for (const Case& c : cases) {
        // An empty list of rows clears the selection. The rows of each case are added on top of
        // what is there, so without this they would mix with those of the case before.
        kesp::ui::common::SelectionChangedMsg clear({}, 1000, qvtl::QvID::Null(), 0, 0);
        model->Notify(clear);
        for (const auto& row : c.rows)
            AddToSelection(proxy, row.first, row.second, true);
        EXPECT_EQ(SelectedMasksOfLayer(layers[0]->ID(), proxy), c.masksOf0) << c.what;
        EXPECT_EQ(SelectedMasksOfLayer(layers[1]->ID(), proxy), c.masksOf1) << c.what;
        EXPECT_EQ(SelectedMasksInLayer(model, layers[0]->ID()).size(), c.masksOf0.size()) << c.what;
        EXPECT_EQ(SelectedAncestorsInLayer<Mask>(model, qvtl::QvID::Null(), {1600}).size(), c.masksAnywhere)
            << c.what << ": a null layer takes every layer's";
        auto effects = SelectedDazezovOfLayer(layers[0]->ID(), proxy);
        // Sorting shared pointers orders them by address, which means nothing in itself but makes
        // both lists comparable whatever order the query returns.
        std::sort(effects.begin(), effects.end());
        auto expected = c.effectsOfLayer;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(effects, expected) << c.what;
        EXPECT_EQ(SelectedDazezovOfVisualObject(model, layers[0]->ID()).size(), c.effectsOfObject) << c.what;
        // No case selects a material override, so the result must stay empty whatever else is
        // selected.
        EXPECT_FALSE(SelectedMaterialOverride(proxy)) << c.what;
    }
    // A selected row the model keeps no row for is skipped.
    AddToSelection(proxy, 1600, mask0->ID(), false);
    AddToSelection(proxy, 1600, mask1->ID(), true);
    // A fresh ID that belongs to no object: three rows are selected, but only the two real masks
    // come back.
    AddToSelection(proxy, 1600, qvtl::QvID::Generate(), true);
    EXPECT_EQ(SelectedMasksInLayer(model, qvtl::QvID::Null()).size(), 2u);
}
