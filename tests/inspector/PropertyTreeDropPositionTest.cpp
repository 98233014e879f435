// Where a drop of dragged rows would insert in a shown property tree, and where its line goes.

#include "common/rows/PropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "inspector/PropertyTree.h"
#include "inspector/PropertyTreeFilterProxyModel.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace kesp::ui::common;

namespace {

/// Three layer rows (1500), each with an effect row (1900) holding two property rows.
class DropPositionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = TreeItem::CreateRoot();
        for (int i = 0; i < 3; ++i) {
            // Appending to the root and keeping the pointer in layers lets the tests name a row by
            // its item instead of by its position.
            auto layer =
                TreeItem::CreateObjectItem(qvtl::QvID::Generate(), QStringLiteral("Layer %1").arg(i), 1500, 0x1003);
            root->AppendChild(layer);
            layers.push_back(layer);
            auto effect =
                TreeItem::CreateObjectItem(qvtl::QvID::Generate(), QStringLiteral("Effect %1").arg(i), 1900, 0x1003);
            layer->AppendChild(effect);
            effects.push_back(effect);
            for (int j = 0; j < 2; ++j)
                effect->AppendChild(TreeItem::CreatePropertyItem(effect->ID(), QStringLiteral("Property %1").arg(j),
                                                                 "p" + std::to_string(j), {}, 0x03));
        }
        model.SetRootItem(root);
        // The window is the tree's parent and deletes it. As a member declared after the model,
        // the window is destroyed first, so the tree never outlives the model it shows.
        tree = new PropertyTree(&window);
        tree->setGeometry(0, 0, 400, 500);
        tree->SetSourceModel(&model);
        window.resize(400, 500);
        window.show();
        // Row rectangles are only dependable once the window is laid out on screen. A failed
        // ASSERT in SetUp keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // The tree shows the filter's proxy model, so a source index has to be mapped before the tree
    // can use it. Looking it up afresh each time avoids holding indexes that a model change would
    // make stale.
    QModelIndex At(const std::shared_ptr<TreeItem>& item) const
    {
        return tree->FilterProxyModel()->mapFromSource(model.IndexFromItem(item));
    }
    // DropPositionAt answers in screen coordinates, while the expected points are worked out in
    // the tree's own.
    QPoint Global(int x, int y) const { return tree->mapToGlobal(QPoint(x, y)); }

    PropertyTreeItemModel model;
    std::shared_ptr<TreeItem> root;
    std::vector<std::shared_ptr<TreeItem>> layers, effects;
    QWidget window;
    PropertyTree* tree = nullptr;
    // The rows here use only 1500 of these kinds; effects and properties are left out, so a hit on
    // one of them has to climb to its layer.
    const std::set<int> layerKinds{1500, 1501, 1502};
};

} // namespace

TEST_F(DropPositionTest, AnExpandedRowTakesItsShownDescendantsAlong)
{
    // Both levels must be open, because the block counts shown rows only.
    tree->expand(At(layers[0]));
    tree->expand(At(effects[0]));
    const QRect own = tree->visualRect(At(layers[0]));
    const QRect block = PropertyTree::SubtreeRect(tree, At(layers[0]));
    // The layer, its effect and the effect's two properties.
    EXPECT_EQ(block.top(), own.top());
    EXPECT_EQ(block.height(), 4 * own.height());
    // A collapsed layer's block is just its own row, although it has an effect below it.
    EXPECT_EQ(PropertyTree::SubtreeRect(tree, At(layers[1])), tree->visualRect(At(layers[1])));
    EXPECT_TRUE(PropertyTree::SubtreeRect(tree, QModelIndex()).isNull());

    // -1 is not a row that any case expects, so a 0 below proves that the call wrote its result.
    int64_t row = -1;
    // Upper half of the expanded layer: before it, one pixel above.
    QPoint line = PropertyTree::DropPositionAt(tree, QPoint(5, own.top() + 2), layerKinds, &row);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(line, Global(block.left(), block.top() - 1));
    // Over the effect's last property, in the block's lower half: after the whole block.
    const QRect lastProperty = tree->visualRect(At(effects[0]).model()->index(1, 0, At(effects[0])));
    // The last property is the fourth of four equal rows. Its centre lies 3.5 rows down, past the
    // block's middle at 2, so the drop goes after layer 0, at row 1.
    line = PropertyTree::DropPositionAt(tree, lastProperty.center(), layerKinds, &row);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(line, Global(block.left(), block.bottom()));
}

TEST_F(DropPositionTest, TheWalkUpFindsTheEnclosingRowOfAWantedKind)
{
    tree->expand(At(layers[1]));
    const QRect effectRect = tree->visualRect(At(effects[1]));
    EXPECT_EQ(PropertyTree::IndexOfTypeAt(tree, effectRect.center(), layerKinds), At(layers[1]));
    EXPECT_EQ(PropertyTree::IndexOfTypeAt(tree, effectRect.center(), {1900}), At(effects[1]));
    // An empty set of kinds places no limit, so the row under the point is the answer itself.
    EXPECT_EQ(PropertyTree::IndexOfTypeAt(tree, effectRect.center(), {}), tree->indexAt(effectRect.center()));
    // No ancestor of a wanted kind: as over no row, so after the last top-level row.
    EXPECT_FALSE(PropertyTree::IndexOfTypeAt(tree, effectRect.center(), {4242}).isValid());
    int64_t row = -1;
    const QPoint line = PropertyTree::DropPositionAt(tree, effectRect.center(), {4242}, &row);
    // Three top-level rows are numbered 0 to 2, so 3 means inserting after the last one.
    EXPECT_EQ(row, 3);
    const QRect last = PropertyTree::SubtreeRect(tree, At(layers[2]));
    EXPECT_EQ(line, Global(last.left(), last.bottom()));
}

TEST_F(DropPositionTest, BelowTheRowsAndInAnEmptyTree)
{
    int64_t row = -1;
    const QRect last = tree->visualRect(At(layers[2]));
    QPoint line = PropertyTree::DropPositionAt(tree, QPoint(5, last.bottom() + 100), layerKinds, &row);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(line, Global(last.left(), last.bottom()));

    // The fixture's root still holds the old items, so swapping in an empty root leaves the
    // pointers in layers valid even though the tree no longer shows them.
    model.SetRootItem(TreeItem::CreateRoot());
    row = -1;
    line = PropertyTree::DropPositionAt(tree, QPoint(5, 5), layerKinds, &row);
    EXPECT_EQ(row, 0);
    // With no row to align to, the line falls back to the tree's top left corner.
    EXPECT_EQ(line, Global(0, 0));
}
