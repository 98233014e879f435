// Reading a model's selection: order, repeats, empty lists, kind groups and resolved objects.

#include "support/ShotModelFixture.h"

#include "common/SelectionChangedMsg.h"
#include "common/rows/TimelineSelection.h"
#include "common/rows/TreeItem.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <gtest/gtest.h>

using namespace kesp::ui::common;
using kesp::ledra::KeyFrame;
using kesp::ledra::KeyFramePtr;
using kesp::ledra::PropertyValue;
using ID = qvtl::QvID;

namespace {

// Checks how TimelineSelection turns a selection, made of kind codes with ID lists, into plain IDs
// and into objects. The ID lists are read straight from a selection, while objects are resolved
// against the fixture's model, which Select first hands a selection through Notify. SetUp puts one
// key frame into the layer's opacity property, so that its ID can be resolved.
class TimelineSelectionTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        BuildShot(0, 100, [this] { layer->Properties()->KeyFrames("opacity").Add(key); });
    }
    void Select(const TimelineSelection::Selection& selection)
    {
        SelectionChangedMsg message(selection, 1000, ID::Null(), 0, 0);
        model->Notify(message);
    }

    KeyFramePtr key = KeyFrame::Create(400, PropertyValue(50.0f), 1);
};

} // namespace

TEST_F(TimelineSelectionTest, ListsKeepTheSendersOrderAndRepeatsWhileObjectsComeOnce)
{
    const ID a = ID::Generate(), b = ID::Generate(), c = ID::Generate(), d = ID::Generate();
    struct Row {
        const char* what;
        TimelineSelection::Selection selection;
        QSet<int> kinds;
        QList<ID> items;
    };
    const std::vector<Row> rows = {
        {"empty selection", {}, {1600}, {}},
        {"the code is absent", {{1500, {a}}}, {1600}, {}},
        {"a code with an empty list", {{1600, {}}, {1500, {a}}}, {1600}, {}},
        {"repeats stay", {{1600, {b, a, b}}}, {1600}, {b, a, b}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(TimelineSelection::ItemsOfTypes(row.selection, row.kinds), row.items) << row.what;
        // Each row asks for a single code, so the call for one kind must give the same list as the
        // call for a set.
        EXPECT_EQ(TimelineSelection::ItemsOfType(row.selection, *row.kinds.begin()), row.items) << row.what;
    }

    // Masks and path points: each group whole and in selection order, the groups in either order.
    const TimelineSelection::Selection mixed = {{1600, {b, a}}, {1602, {d, c}}, {1500, {ID::Generate()}}};
    // A QSet has no fixed order, so the two groups may come in either order, but b must stay
    // before a and d before c. The ID under 1500 was not asked for and must be missing.
    const QList<ID> items = TimelineSelection::ItemsOfTypes(mixed, {1600, 1602});
    EXPECT_TRUE(items == (QList<ID>{b, a, d, c}) || items == (QList<ID>{d, c, b, a})) << items.size();

    // The same key frame selected twice is one object; the lists still show both.
    Select({{2300, {key->ID(), key->ID()}}});
    EXPECT_EQ(TimelineSelection::ItemsOfType(model->Selection(), 2300).size(), 2);
    // The set compares pointers, so this holds only if the very object added in SetUp comes back,
    // and not a copy.
    EXPECT_EQ(TimelineSelection::KeyFrames(*model), (std::set<KeyFramePtr>{key}));
    EXPECT_TRUE(TimelineSelection::PropertyItems(*model).empty());
}

TEST_F(TimelineSelectionTest, SelectedPropertyRowsResolveToTheirTreeItems)
{
    const std::shared_ptr<TreeItem> row = model->ItemForKey(TreeItem::MakePropertyKey(layer->ID(), "opacity"));
    // Stops the test here if the row was not found, since its ID is read next.
    ASSERT_TRUE(row);
    // One row is listed twice and the key-frame code has an empty list: the row must come back
    // once and no key frame at all.
    Select({{2111, {row->ID(), row->ID()}}, {2300, {}}});
    EXPECT_EQ(TimelineSelection::PropertyItems(*model), (std::set<std::shared_ptr<TreeItem>>{row}));
    EXPECT_TRUE(TimelineSelection::KeyFrames(*model).empty());
}
