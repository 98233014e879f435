// The property tree view in a shown window: index-to-row mapping, batched repaints, root-item
// mode, silent selection, the drop bar, scroll signals, the timeline header, renaming and
// collapsing with focus, persistent row editors and rubber-band selection.

#include "common/rows/PropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "engines/kivo/InLineEdit.h"
#include "inspector/PropertyTree.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/PropertyTreeWidget.h"

#include <QApplication>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

using namespace kesp::ui::common;

namespace {

// Holds three objects, each with one group of three properties. The vectors are flat, so
// properties[i * 3 + j] is property j of group i: properties[4] is "Property 1.1". The view gets
// its model only in Show, which lets a test set flags, states and extra rows beforehand.
class ViewFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = TreeItem::CreateRoot();
        for (int i = 0; i < 3; ++i) {
            auto object =
                TreeItem::CreateObjectItem(qvtl::QvID::Generate(), QStringLiteral("Object %1").arg(i), 1500, 0x1003);
            root->AppendChild(object);
            objects.push_back(object);
            auto group = TreeItem::CreateGroupItem(QStringLiteral("Group %1").arg(i), 2102, 0x1003);
            object->AppendChild(group);
            groups.push_back(group);
            for (int j = 0; j < 3; ++j) {
                auto property = TreeItem::CreatePropertyItem(
                    object->ID(), QStringLiteral("Property %1.%2").arg(i).arg(j), "p" + std::to_string(j), {}, 0x03);
                group->AppendChild(property);
                properties.push_back(property);
            }
        }
        model.SetRootItem(root);
        layout = new QVBoxLayout(&window);
        other = new QLineEdit(&window);
        tree = new PropertyTree(&window);
        layout->addWidget(other);
        layout->addWidget(tree);
    }

    // The options go in before the model, so the first filter pass and the first layout already
    // follow them. A failed ASSERT here returns from Show only.
    void Show(int options = 0)
    {
        tree->SetOptions(options);
        tree->SetSourceModel(&model);
        window.resize(400, 500);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Gives the proxy index the view works with; it is invalid when the filter rejects the row,
    // and valid for a row inside a collapsed branch.
    QModelIndex At(const std::shared_ptr<TreeItem>& item) const
    {
        return tree->FilterProxyModel()->mapFromSource(model.IndexFromItem(item));
    }

    // Declared before the window, so the model is destroyed after it: the window deletes the tree
    // it owns while the model that tree reads is still alive.
    PropertyTreeItemModel model;
    std::shared_ptr<TreeItem> root;
    std::vector<std::shared_ptr<TreeItem>> objects, groups, properties;
    QWidget window;
    QVBoxLayout* layout = nullptr;
    QLineEdit* other = nullptr;
    PropertyTree* tree = nullptr;
};

} // namespace

TEST_F(ViewFixture, ConstructionAndItemFromIndex)
{
    Show();
    EXPECT_EQ(tree->indentation(), 20);
    EXPECT_EQ(tree->verticalScrollMode(), QAbstractItemView::ScrollPerPixel);
    EXPECT_EQ(tree->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_TRUE(tree->IsRubberBandingEnabled());
    EXPECT_EQ(tree->property("special-style").toString(), QStringLiteral("property-tree"));
    EXPECT_EQ(tree->focusPolicy(), Qt::ClickFocus);
    EXPECT_FALSE(tree->hasAutoScroll());
    EXPECT_EQ(tree->model(), tree->FilterProxyModel());
    EXPECT_EQ(tree->SourceModel(), &model);
    EXPECT_EQ(tree->FilterProxyModel()->filterRole(), Qt::UserRole);
    EXPECT_EQ(tree->FilterProxyModel()->sortRole(), Qt::UserRole + 1);
    EXPECT_EQ(tree->DropIndicatorBrush(), QBrush(Qt::red, Qt::SolidPattern));

    EXPECT_EQ(tree->ItemFromIndex(QModelIndex()), nullptr);
    EXPECT_EQ(tree->ItemFromIndex(At(properties[4])), properties[4]);
    EXPECT_EQ(tree->ItemFromIndex(model.IndexFromItem(groups[1])), groups[1]) << "a source index is used directly";
    model.SetRootItem(nullptr);
    // This local model hides the fixture's line edit of the same name. It checks that replacing
    // the source model redirects ItemFromIndex to the new rows.
    PropertyTreeItemModel other;
    auto otherRoot = TreeItem::CreateRoot();
    otherRoot->AppendChild(TreeItem::CreateGroupItem(QStringLiteral("x"), 2102, 3));
    other.SetRootItem(otherRoot);
    tree->SetSourceModel(&other);
    EXPECT_EQ(tree->ItemFromIndex(tree->model()->index(0, 0)), otherRoot->Children()[0]);
    // An emptied model gives an invalid index for row 0, and the answer for that is null.
    other.SetRootItem(nullptr);
    EXPECT_EQ(tree->ItemFromIndex(other.index(0, 0)), nullptr);
}

TEST_F(ViewFixture, UpdateItemBatchesRepaintsOfVisibleRows)
{
    Show();
    // Object 0 and its group are opened and the other objects stay closed, so only the first three
    // properties are in view.
    tree->expand(At(objects[0]));
    tree->expand(At(groups[0]));
    QSignalSpy changed(tree->FilterProxyModel(), &QAbstractItemModel::dataChanged);

    EXPECT_FALSE(tree->UpdateItem(properties[3])) << "inside a collapsed branch";
    // A row that belongs to no model has no index, so the call must answer false and queue
    // nothing.
    EXPECT_FALSE(tree->UpdateItem(TreeItem::CreateGroupItem(QStringLiteral("loose"), 2102, 3)));
    EXPECT_TRUE(tree->UpdateItem(properties[0]));
    EXPECT_TRUE(tree->UpdateItem(properties[1]));
    EXPECT_TRUE(tree->UpdateItem(properties[0]));
    EXPECT_EQ(changed.count(), 0) << "nothing before the timer";
    ASSERT_TRUE(changed.wait(20000));
    EXPECT_EQ(changed.count(), 3) << "one flush delivers every queued call, duplicates included";
    for (const auto& args : changed) {
        EXPECT_EQ(args[0].value<QModelIndex>().column(), 0);
        EXPECT_EQ(args[1].value<QModelIndex>().column(), 1);
        EXPECT_EQ(args[2].value<QVector<int>>(), QVector<int>{Qt::DisplayRole});
    }

    // A structure change while a repaint waits keeps it pending.
    changed.clear();
    EXPECT_TRUE(tree->UpdateItem(properties[2]));
    // The queued row stood at 2 and is pushed to 3 by the insertion at the front. The repaint has
    // to follow the row itself; a row number stored at the call would repaint its neighbour.
    model.InsertItem(groups[0], 0, TreeItem::CreatePropertyItem(objects[0]->ID(), QStringLiteral("new"), "n", {}, 3));
    ASSERT_TRUE(changed.wait(20000));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 3) << "the row as it stands after the insertion";

    // Collapsing a grandparent hides rows whose parent stayed expanded.
    EXPECT_TRUE(tree->IsRowVisible(At(properties[0])));
    tree->collapse(At(objects[0]));
    EXPECT_FALSE(tree->IsRowVisible(At(properties[0])));
    EXPECT_FALSE(tree->UpdateItem(properties[0]));
    tree->expand(At(objects[0]));
    EXPECT_TRUE(tree->IsRowVisible(At(properties[0])));
    EXPECT_TRUE(tree->IsRowVisible(At(objects[2])));
}

// A row repaints only when every row above it is expanded: the object and its group each
// expanded or collapsed, in every combination, and the answer the same as the view's own rule.
TEST_F(ViewFixture, UpdateItemQueuesARowOnlyWhenEveryRowAboveItIsExpanded)
{
    Show();
    const struct {
        bool objectExpanded;
        bool groupExpanded;
    } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    // The spy is attached to the proxy, whose dataChanged signal carries the queued repaints to
    // the view.
    QSignalSpy changed(tree->FilterProxyModel(), &QAbstractItemModel::dataChanged);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "object " << c.objectExpanded << ", group " << c.groupExpanded);
        for (int i = 0; i < 3; ++i) {
            // The group first: a collapsed object keeps its group's own state.
            tree->setExpanded(At(groups[i]), c.groupExpanded);
            tree->setExpanded(At(objects[i]), c.objectExpanded);
        }
        changed.clear();
        // Counts what the flush must deliver. With both levels open it is 9 properties, 3 groups
        // and 3 objects, 15 in all; with only the objects open it is 6; with the objects closed it
        // is 3, whatever the groups' own state.
        int queued = 0;
        for (const auto& property : properties) {
            const bool shown = c.objectExpanded && c.groupExpanded;
            EXPECT_EQ(tree->UpdateItem(property), shown);
            EXPECT_EQ(tree->IsRowVisible(At(property)), shown);
            queued += shown ? 1 : 0;
        }
        for (const auto& group : groups)
            EXPECT_EQ(tree->UpdateItem(group), c.objectExpanded);
        queued += c.objectExpanded ? 3 : 0;
        for (const auto& object : objects)
            EXPECT_TRUE(tree->UpdateItem(object)) << "a top-level row is always shown";
        queued += 3;
        // wait returns once the first signal has come, and the flush sends the rest within the
        // same timer call, so the count can be compared straight away.
        ASSERT_TRUE(changed.wait(20000));
        EXPECT_EQ(changed.count(), queued);
    }
}

TEST_F(ViewFixture, SetRootItemRules)
{
    Show();
    tree->SetRootItem(objects[1]);
    EXPECT_EQ(tree->rootIndex(), QModelIndex()) << "outside root-item mode nothing happens";

    PropertyTree timeline;
    timeline.SetOptions(PropertyTree::OptionRootItem);
    timeline.SetSourceModel(&model);
    // The timeline tree keeps its expansion in a state bit of its own. The bit has to be set
    // before SetRootItem, which reads it to reopen the rows of the branch.
    groups[1]->SetStateFlags(TreeItem::StateExpandedInTimeline, true);
    timeline.SetRootItem(objects[1]);
    auto at = [&](const std::shared_ptr<TreeItem>& item) {
        return timeline.FilterProxyModel()->mapFromSource(model.IndexFromItem(item));
    };
    EXPECT_EQ(timeline.RootItem(), objects[1]);
    EXPECT_EQ(timeline.rootIndex(), at(objects[1]));
    EXPECT_TRUE(timeline.isExpanded(at(groups[1]))) << "expansion restored from state bit 0x04";
    EXPECT_FALSE(at(objects[0]).isValid());

    int layouts = 0;
    // A new root item makes the proxy filter again and lay out its rows. Counting layoutChanged
    // shows that setting the same root a second time returns early.
    QObject::connect(timeline.FilterProxyModel(), &QAbstractItemModel::layoutChanged, [&] { ++layouts; });
    timeline.SetRootItem(objects[1]);
    EXPECT_EQ(layouts, 0) << "the current root changes nothing";

    // While pinned, a request for another root item is ignored, not postponed: after the pin is
    // released the root is still Object 1 until SetRootItem is called again.
    timeline.SetRootItemPinned(true);
    timeline.SetRootItem(objects[2]);
    EXPECT_EQ(timeline.RootItem(), objects[1]) << "pinned";
    timeline.SetRootItemPinned(false);

    timeline.SetRootItem(nullptr);
    EXPECT_EQ(timeline.RootItem(), nullptr);
    EXPECT_EQ(timeline.rootIndex(), QModelIndex());
    EXPECT_FALSE(at(objects[0]).isValid()) << "without a root item nothing passes in root-item mode";

    timeline.SetRootItem(objects[2]);
    // The same root is set again, so Object 2 still exists. The reset invalidates every index all
    // the same, and the tree must not hold on to the old root item.
    model.SetRootItem(root);
    EXPECT_EQ(timeline.RootItem(), nullptr) << "a model reset forgets the root item";
}

TEST_F(ViewFixture, SetSelectedItemsIsSilentAndSkipsHiddenRows)
{
    Show();
    // The groups stay closed, so the properties selected below are not in view. Being inside a
    // collapsed branch does not keep a row from being selected; being rejected by the filter does.
    tree->expand(At(objects[0]));
    QSignalSpy selectionChanged(tree->selectionModel(), &QItemSelectionModel::selectionChanged);
    QSignalSpy currentChanged(tree->selectionModel(), &QItemSelectionModel::currentChanged);
    properties[1]->SetVisible(false, nullptr);
    tree->RefreshItem(properties[1]);

    // The selection maps an item type to IDs. One of these IDs belongs to a row the filter hides
    // and the other to no row at all, so nothing is selected and there is no current row.
    tree->SetSelectedItems({{2111, {properties[1]->ID(), qvtl::QvID::Generate()}}});
    EXPECT_FALSE(tree->currentIndex().isValid()) << "a filtered row is skipped";
    EXPECT_TRUE(tree->selectionModel()->selectedRows().isEmpty());

    tree->SetSelectedItems({{2111, {properties[1]->ID(), properties[0]->ID(), properties[5]->ID()}}});
    // The hidden row is first in the list and is passed over, so the first row that can be shown
    // becomes the current one.
    EXPECT_EQ(tree->currentIndex(), At(properties[0]));
    const QModelIndexList rows = tree->selectionModel()->selectedRows();
    EXPECT_EQ(rows.size(), 2);
    EXPECT_TRUE(tree->selectionModel()->isRowSelected(At(properties[5]).row(), At(properties[5]).parent()));
    // The caller sets the selection from outside, and a signal would send it back as though the
    // user had made it. Both spies watch the selection model itself, which would otherwise
    // announce the change.
    EXPECT_EQ(selectionChanged.count(), 0);
    EXPECT_EQ(currentChanged.count(), 0);
    EXPECT_TRUE(tree->updatesEnabled());
}

TEST_F(ViewFixture, SetSelectedItemsSelectsTheRowsARowByRowSelectionSelects)
{
    Show();
    for (const auto& object : objects)
        tree->expand(At(object));
    for (const auto& group : groups)
        tree->expand(At(group));
    const auto ids = [&](std::vector<std::shared_ptr<TreeItem>> items) {
        QList<qvtl::QvID> list;
        for (const auto& item : items)
            list.append(item->ID());
        return list;
    };
    // The cases vary how the rows join into ranges. In "runs with gaps" the indexes 0, 2, 3, 5 and
    // 8 are rows 0 and 2 of Group 0, rows 0 and 2 of Group 1 and row 2 of Group 2, so no two of
    // them are neighbours under one parent. The repeated row must still be selected, not toggled.
    const std::vector<std::pair<const char*, QHash<int, QList<qvtl::QvID>>>> cases = {
        {"one row", {{2111, ids({properties[4]})}}},
        {"a run, given backwards", {{2111, ids({properties[2], properties[1], properties[0]})}}},
        {"runs with gaps", {{2111, ids({properties[0], properties[2], properties[3], properties[5], properties[8]})}}},
        {"rows of several kinds and parents",
         {{2111, ids({properties[7], properties[6]})}, {1500, ids(objects)}, {2102, ids({groups[1]})}}},
        {"a row given twice", {{2111, ids({properties[1], properties[1], properties[2]})}}},
    };
    for (const auto& [name, selection] : cases) {
        SCOPED_TRACE(name);
        tree->SetSelectedItems(selection);
        // The same rows selected one at a time in a selection model of their own.
        QItemSelectionModel reference(tree->model());
        for (const auto& list : selection)
            for (const qvtl::QvID& id : list)
                reference.select(tree->FilterProxyModel()->mapFromSource(model.IndexFromID(id)),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // selectedRows lists a row only if all its columns are selected, so comparing it for each
        // column catches a selection that covers just part of a row.
        for (int column = 0; column < tree->model()->columnCount(); ++column) {
            QModelIndexList got = tree->selectionModel()->selectedRows(column);
            QModelIndexList want = reference.selectedRows(column);
            std::sort(got.begin(), got.end());
            std::sort(want.begin(), want.end());
            EXPECT_EQ(got, want) << "column " << column;
        }
        QModelIndexList cells = tree->selectionModel()->selectedIndexes();
        QModelIndexList wantCells = reference.selectedIndexes();
        // Both lists follow the order in which the ranges were stored, and that may differ between
        // the two ways of selecting. Sorting leaves only the set of cells to compare.
        std::sort(cells.begin(), cells.end());
        std::sort(wantCells.begin(), wantCells.end());
        EXPECT_EQ(cells, wantCells);
    }
}

TEST_F(ViewFixture, DropIndicatorIsAThreePixelBar)
{
    Show();
    // The sample is taken at the height where the bar will be, before it is set, so that the strip
    // can later be compared with its clean state.
    const QColor background = tree->viewport()->grab().toImage().pixelColor(5, 200);
    tree->SetDropIndicatorRow(200);
    QTRY_COMPARE(tree->viewport()->grab().toImage().pixelColor(5, 200), QColor(Qt::red));
    QImage image = tree->viewport()->grab().toImage();
    EXPECT_EQ(image.pixelColor(5, 202), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(5, 203), QColor(Qt::red)) << "3 px high";
    EXPECT_NE(image.pixelColor(5, 199), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(image.width() - 1, 201), QColor(Qt::red)) << "as wide as the viewport";

    tree->SetDropIndicatorBrush(QBrush(Qt::green));
    tree->SetDropIndicatorRow(300);
    QTRY_COMPARE(tree->viewport()->grab().toImage().pixelColor(5, 300), QColor(Qt::green));
    EXPECT_EQ(tree->viewport()->grab().toImage().pixelColor(5, 200), background) << "the old strip was repainted";

    tree->ClearDropIndicator();
    QTRY_COMPARE(tree->viewport()->grab().toImage().pixelColor(5, 300), background);
}

TEST_F(ViewFixture, TheDropMarkOnTheScreenFollowsItsRowAndItsBrush)
{
    // The brush is set before the tree is first shown, so it has to be kept until there is
    // something to paint on.
    tree->SetDropIndicatorBrush(QBrush(Qt::red));
    Show();
    // What the X server shows at a point of the viewport, once the tree has painted.
    const auto shownAt = [this](int x, int y) {
        // The screen shows what was really repainted. grab() renders the widget anew, so it could
        // give the right picture even where no repaint had been requested; here the pending paints
        // get time to reach the screen first.
        QTest::qWait(50);
        QApplication::processEvents();
        // The grab takes coordinates of the window, and the tree lies below the line edit, so the
        // viewport's point has to be translated.
        const QPoint at = tree->viewport()->mapTo(&window, QPoint(x, y));
        return window.screen()->grabWindow(window.winId(), at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
    };
    const QColor background = shownAt(5, 200);
    ASSERT_NE(background, QColor(Qt::red));
    tree->SetDropIndicatorRow(200);
    EXPECT_EQ(shownAt(5, 200), QColor(Qt::red));
    // Setting the same position again may skip work, but it must not erase the bar.
    tree->SetDropIndicatorRow(200);
    EXPECT_EQ(shownAt(5, 201), QColor(Qt::red)) << "a move to the same row keeps the mark";
    tree->SetDropIndicatorBrush(QBrush(Qt::green));
    EXPECT_EQ(shownAt(5, 200), QColor(Qt::green)) << "a new brush shows at once";
    tree->SetDropIndicatorRow(260);
    EXPECT_EQ(shownAt(5, 200), background);
    EXPECT_EQ(shownAt(5, 260), QColor(Qt::green));
}

TEST_F(ViewFixture, ScrollingReportsOnlyTheAxisThatMoved)
{
    // The long list is built before the tree is shown so that the vertical bar has a range. Each
    // row goes in at position 3, behind the three objects, so the one inserted last stands first
    // among them.
    for (int i = 0; i < 40; ++i)
        model.InsertItem(
            root, 3, TreeItem::CreateGroupItem(QStringLiteral("Long row label %1").arg(i).repeated(4), 2102, 0x1003));
    Show();
    tree->setHeaderHidden(false);
    // Without stretching, and with a first column of 2000 pixels in a window of 400, the content
    // is wider than the viewport and the horizontal bar gets a range too.
    tree->header()->setStretchLastSection(false);
    tree->header()->resizeSection(0, 2000);
    QApplication::processEvents();
    QSignalSpy horizontal(tree, &PropertyTree::WasScrolledHorizontally);
    QSignalSpy vertical(tree, &PropertyTree::WasScrolledVertically);

    tree->verticalScrollBar()->setValue(40);
    ASSERT_EQ(vertical.count(), 1);
    EXPECT_EQ(vertical[0][0].toInt(), 40);
    EXPECT_EQ(horizontal.count(), 0);

    ASSERT_GT(tree->horizontalScrollBar()->maximum(), 0);
    tree->horizontalScrollBar()->setValue(30);
    ASSERT_EQ(horizontal.count(), 1);
    EXPECT_EQ(horizontal[0][0].toInt(), 30);
    EXPECT_EQ(vertical.count(), 1);

    // A timeline driving the tree gets no echo.
    tree->SetVerticalScrollValue(80);
    // The bar moves while the signal count stays at 1. If the tree reported this move, two views
    // that follow each other would keep sending it back and forth.
    EXPECT_EQ(tree->verticalScrollBar()->value(), 80);
    EXPECT_EQ(vertical.count(), 1);

    // While the tree scrolls itself, values fed back are ignored.
    QObject::connect(tree, &PropertyTree::WasScrolledVertically, tree,
                     [this](int) { tree->SetVerticalScrollValue(5); });
    tree->verticalScrollBar()->setValue(100);
    // The slot above asks for 5 during the tree's own scroll. Had that been applied, the bar would
    // end at 5 instead of 100.
    EXPECT_EQ(tree->verticalScrollBar()->value(), 100);
}

TEST(KespHeaderView, NameColumnKeepsRoomForTheValues)
{
    struct Case {
        int width;
        int nameWidth;
    };
    // The name column gets half the width as long as 150 pixels remain for the values. At 600 it
    // is 300 and at 300 it is 150; at 200 half would be 100, but only 200 - 150 = 50 is left.
    for (const Case& c : {Case{300, 150}, Case{200, 50}, Case{600, 300}}) {
        PropertyTreeItemModel model;
        auto root = TreeItem::CreateRoot();
        root->AppendChild(TreeItem::CreateGroupItem(QStringLiteral("row"), 2102, 3));
        model.SetRootItem(root);
        QTreeView view;
        // Without a frame and a scroll bar the viewport is as wide as the view, so the header's
        // width is exactly the width of the case.
        view.setFrameShape(QFrame::NoFrame);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* header = new KespHeaderView(&view);
        view.setHeader(header);
        view.setModel(&model);
        EXPECT_EQ(header->sizeHint().height(), 0);
        view.resize(c.width, 200);
        header->resize(c.width, 20);
        header->show();
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        ASSERT_EQ(header->width(), c.width);
        // The name column is sized when the header receives a show event. Sending one by hand,
        // after the width has been checked, makes the result independent of the order in which the
        // window system delivers its own events.
        QShowEvent show;
        QApplication::sendEvent(header, &show);
        EXPECT_EQ(header->sectionSize(0), c.nameWidth) << c.width;
    }
}

TEST(KespHeaderView, ResizingScalesTheNameColumnAndCapsTheValueColumn)
{
    PropertyTreeItemModel model;
    auto root = TreeItem::CreateRoot();
    root->AppendChild(TreeItem::CreateGroupItem(QStringLiteral("row"), 2102, 3));
    model.SetRootItem(root);
    QTreeView view;
    view.setFrameShape(QFrame::NoFrame);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* header = new KespHeaderView(&view);
    // With the last section stretched, Qt would size the value column itself and hide what the
    // header does when the name column is dragged.
    header->setStretchLastSection(false);
    view.setHeader(header);
    view.setModel(&model);
    view.resize(600, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QShowEvent show;
    QApplication::sendEvent(header, &show);
    ASSERT_EQ(header->sectionSize(0), 300);

    // Narrower: 300 / 600 of 300 is 150, raised to 175, then capped to leave 150 for the values.
    view.resize(300, 200);
    QTRY_COMPARE(header->width(), 300);
    EXPECT_EQ(header->sectionSize(0), 150);
    // Wider again: 800 / 300 of 150.
    view.resize(800, 200);
    QTRY_COMPARE(header->width(), 800);
    EXPECT_EQ(header->sectionSize(0), 400);

    // Dragging the name column: the value column is held at 150 and the two fit the header.
    header->resizeSection(1, 300);
    header->resizeSection(0, 700);
    // The value column was 300 and drops to its cap of 150. The 700 asked for the name column
    // would then overrun a header of 800, so it is cut to 800 - 150 = 650.
    EXPECT_EQ(header->sectionSize(1), 150);
    EXPECT_EQ(header->sectionSize(0), 650);
}

TEST_F(ViewFixture, RenameAndCollapseAllNeedFocus)
{
    Show();
    // The row's widget is made and placed by hand, because this tree has no persistent editors.
    // RenameSelectedItem has to find it through the current index, which is why that is set too.
    auto* row = new PropertyTreeWidget(objects[0], PropertyTreeWidget::PartNameEdit);
    tree->setIndexWidget(At(objects[0]), row);
    tree->setCurrentIndex(At(objects[0]));
    tree->expand(At(objects[1]));
    // Focus is given without waiting for the X server, whose input focus other test programs on
    // the same display may take at any moment: no events are processed in between.
    auto focus = [this](QWidget* widget) {
        // hasFocus is true only inside the active window, so the window is activated before the
        // widget is given the focus.
        QApplication::setActiveWindow(&window);
        widget->setFocus(Qt::OtherFocusReason);
        return widget->hasFocus();
    };

    // With the focus in the line edit, neither call may act: a shortcut used while typing
    // elsewhere must not rename or collapse rows in the tree.
    ASSERT_TRUE(focus(other));
    tree->RenameSelectedItem();
    tree->CollapseAllIfFocused();
    EXPECT_FALSE(row->NameEdit()->IsEditing());
    EXPECT_TRUE(tree->isExpanded(At(objects[1])));

    row->NameEdit()->setText(QStringLiteral("Layer"));
    ASSERT_TRUE(focus(tree));
    tree->RenameSelectedItem();
    ASSERT_TRUE(row->NameEdit()->IsEditing());
    EXPECT_FALSE(row->NameEdit()->isReadOnly());
    // The typed text replaces "Layer" instead of being added to it, so starting to rename has to
    // select the whole name. Revert then has to restore the text from before the edit and make the
    // field read-only again.
    QTest::keyClicks(row->NameEdit(), QStringLiteral("Renamed"));
    EXPECT_EQ(row->NameEdit()->text(), QStringLiteral("Renamed"));
    row->NameEdit()->Revert();
    EXPECT_FALSE(row->NameEdit()->IsEditing());
    EXPECT_EQ(row->NameEdit()->text(), QStringLiteral("Layer"));
    EXPECT_TRUE(row->NameEdit()->isReadOnly());

    // Renaming moved the focus into the name field, so it is given back to the tree before the
    // second check.
    ASSERT_TRUE(focus(tree));
    tree->CollapseAllIfFocused();
    EXPECT_FALSE(tree->isExpanded(At(objects[1])));
}

// The composite-shot panel's tree (11) and the settings trees (8) keep their row editors open.
class PersistentEditors : public ViewFixture, public ::testing::WithParamInterface<int> { };

TEST_P(PersistentEditors, OpenOnShownEditableCells)
{
    // Flags, expansion and enabled state are set before the tree is shown, since opening the
    // editors reads them from the rows. Object 0 starts open and Group 0 closed, so the first
    // visit reaches the group but not its properties.
    groups[0]->SetItemFlags(groups[0]->ItemFlags() | TreeItem::ItemFullRow);
    objects[0]->SetStateFlags(TreeItem::StateExpanded, true);
    properties[2]->SetEnabled(true, nullptr);
    Show(GetParam());
    tree->OpenAllRowEditors();
    auto open = [&](const std::shared_ptr<TreeItem>& item, int column) {
        const QModelIndex at = At(item);
        return tree->isPersistentEditorOpen(at.sibling(at.row(), column));
    };
    EXPECT_TRUE(tree->isExpanded(At(objects[0]))) << "expanded from its state bit";
    EXPECT_TRUE(open(objects[0], 0)) << "object rows show their label in full: one spanned editor";
    EXPECT_FALSE(open(objects[0], 1));
    EXPECT_TRUE(open(objects[1], 0));
    EXPECT_TRUE(open(groups[0], 0));
    EXPECT_FALSE(open(groups[0], 1)) << "a spanned row has one editor";
    EXPECT_TRUE(tree->isFirstColumnSpanned(At(groups[0]).row(), At(groups[0]).parent()));
    EXPECT_FALSE(open(properties[0], 1)) << "its parent is collapsed";
    EXPECT_FALSE(open(groups[1], 1));

    // Group 0 is now open, so visiting the branch of Object 0 again reaches the properties. Each
    // of them has two columns with an editor, unlike the spanned rows above it.
    tree->expand(At(groups[0]));
    tree->OpenRowEditors(At(objects[0]));
    EXPECT_TRUE(open(properties[0], 0));
    EXPECT_TRUE(open(properties[0], 1));

    // Closing works on the row and everything below it, so the object, its group and the
    // properties all lose their editors.
    PropertyTree::CloseRowEditors(tree, At(objects[0]));
    EXPECT_FALSE(open(objects[0], 0));
    EXPECT_FALSE(open(groups[0], 0));
    EXPECT_FALSE(open(properties[0], 1));
    EXPECT_TRUE(open(objects[1], 0)) << "other subtrees keep theirs";

    // A tree without the option shares the model, and there the same call must open nothing.
    PropertyTree plain;
    plain.SetSourceModel(&model);
    plain.OpenAllRowEditors();
    EXPECT_FALSE(plain.isPersistentEditorOpen(plain.model()->index(0, 1))) << "only with option 8";
}

// 11 is 8 + 2 + 1, so both values contain the bit for persistent editors; the second checks that
// the bits beside it do not change the outcome.
INSTANTIATE_TEST_SUITE_P(Options, PersistentEditors, ::testing::Values(8, 11));

// Opening every row's editors at once sets the spans, expansions and editors that visiting the
// rows one by one gives: each visited row takes its span from its flag, opens an editor on each
// editable cell (one on a spanned row) when its parent is shown, expands when its state says
// so, and its children are visited while it is expanded.
TEST_F(ViewFixture, OpeningAllRowEditorsGivesWhatARowByRowVisitGives)
{
    // The numbers are positions in the fixture's groups and objects. In the last case Group 0 is
    // marked as expanded below a collapsed object, so a visit never gets to it, whereas Group 1
    // lies below an open object and shows its properties.
    struct Case {
        const char* name;
        std::vector<int> fullRowGroups;
        std::vector<int> expandedObjects;
        std::vector<int> expandedGroups;
    };
    const std::vector<Case> cases = {
        {"nothing expanded", {}, {}, {}},
        {"objects expanded", {1}, {0, 1, 2}, {}},
        {"everything expanded", {0, 2}, {0, 1, 2}, {0, 1, 2}},
        {"a group under a collapsed object", {0}, {1}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t i = 0; i < groups.size(); ++i) {
            const bool full =
                std::find(c.fullRowGroups.begin(), c.fullRowGroups.end(), int(i)) != c.fullRowGroups.end();
            // Bits are cleared as well as set, because the cases share the same rows and would
            // otherwise inherit the settings of the case before.
            groups[i]->SetItemFlags(full ? (groups[i]->ItemFlags() | TreeItem::ItemFullRow)
                                         : (groups[i]->ItemFlags() & ~TreeItem::ItemFullRow));
            groups[i]->SetStateFlags(TreeItem::StateExpanded,
                                     std::find(c.expandedGroups.begin(), c.expandedGroups.end(), int(i))
                                         != c.expandedGroups.end());
            objects[i]->SetStateFlags(TreeItem::StateExpanded,
                                      std::find(c.expandedObjects.begin(), c.expandedObjects.end(), int(i))
                                          != c.expandedObjects.end());
        }
        // Each case gets a new view, so no editor, span or expansion is left over from an earlier
        // one.
        PropertyTree view;
        view.SetOptions(PropertyTree::OptionPersistentEditors);
        view.SetSourceModel(&model);
        view.resize(400, 500);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.OpenAllRowEditors();
        QAbstractItemModel& shown = *view.model();

        // The visit, worked out from the rows' flags and states alone.
        std::set<const TreeItem*> visited, expanded;
        // A stack stands in for recursion. Children are pushed in reverse so that they come off in
        // row order, and only those of an expanded row are pushed, so each row that is taken off
        // has a shown parent.
        std::vector<std::pair<std::shared_ptr<TreeItem>, bool>> pending; // row, parent shown
        for (auto it = root->Children().rbegin(); it != root->Children().rend(); ++it)
            pending.emplace_back(*it, true);
        while (!pending.empty()) {
            const auto [row, parentShown] = pending.back();
            pending.pop_back();
            visited.insert(row.get());
            const bool open = (row->State() & TreeItem::StateExpanded) != 0;
            if (open)
                expanded.insert(row.get());
            const QModelIndex at = view.FilterProxyModel()->mapFromSource(model.IndexFromItem(row));
            ASSERT_TRUE(at.isValid());
            const bool full = (row->ItemFlags() & TreeItem::ItemFullRow) != 0;
            EXPECT_EQ(view.isFirstColumnSpanned(at.row(), at.parent()), full) << row->Label().toStdString();
            for (int column = 0; column < shown.columnCount(at.parent()); ++column) {
                const QModelIndex cell = at.sibling(at.row(), column);
                const bool editable = (shown.flags(cell) & Qt::ItemIsEditable) != 0;
                // A spanned row shows its first column across the full width, so an editor in its
                // second column would be hidden and must not exist.
                const bool wanted = parentShown && editable && (!full || column == 0);
                EXPECT_EQ(view.isPersistentEditorOpen(cell), wanted)
                    << row->Label().toStdString() << " column " << column;
            }
            EXPECT_EQ(view.isExpanded(at), open) << row->Label().toStdString();
            if (open)
                for (auto it = row->Children().rbegin(); it != row->Children().rend(); ++it)
                    pending.emplace_back(*it, true);
        }
        // Rows below a collapsed row are not visited: no editor and no span there.
        for (const auto& property : properties) {
            // A property that was visited has been checked cell by cell above. The remaining ones
            // lie below a collapsed group or object.
            if (visited.count(property.get()))
                continue;
            const QModelIndex at = view.FilterProxyModel()->mapFromSource(model.IndexFromItem(property));
            EXPECT_FALSE(view.isPersistentEditorOpen(at.sibling(at.row(), 1))) << property->Label().toStdString();
        }
    }
}

TEST_F(ViewFixture, TimelineTreeOpensTheEditorsOfItsRootItem)
{
    Show(PropertyTree::OptionRootItem | PropertyTree::OptionPersistentEditors);
    // The bit has to be there before the root item is set. SetRootItem alone then opens the group
    // and the editors below it, without OpenAllRowEditors being called.
    groups[2]->SetStateFlags(TreeItem::StateExpandedInTimeline, true);
    tree->SetRootItem(objects[2]);
    EXPECT_EQ(tree->rootIndex(), At(objects[2]));
    EXPECT_TRUE(tree->isExpanded(At(groups[2])));
    const QModelIndex property = At(properties[7]);
    ASSERT_TRUE(property.isValid());
    EXPECT_TRUE(tree->isPersistentEditorOpen(property.sibling(property.row(), 1)));
    EXPECT_FALSE(At(objects[0]).isValid());
}

TEST_F(ViewFixture, RubberBandFromTheEmptyAreaSelectsCrossedRows)
{
    Show();
    const QRect first = tree->visualRect(At(objects[0]));
    const QRect last = tree->visualRect(At(objects[2]));
    // The press has to land below the last row: a press on a row would select that row instead of
    // starting a rubber band from empty space.
    const QPoint empty(first.center().x(), last.bottom() + 40);
    ASSERT_FALSE(tree->indexAt(empty).isValid());
    QTest::mousePress(tree->viewport(), Qt::LeftButton, Qt::NoModifier, empty);
    // The event is built by hand so that it carries the left button as held, which makes the move
    // a drag. It ends at the middle of Object 1, so the band crosses Object 2 and Object 1 and
    // stops short of Object 0.
    QMouseEvent move(QEvent::MouseMove, QPoint(first.center().x(), tree->visualRect(At(objects[1])).center().y()),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &move);
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::NoModifier, move.pos());
    const QModelIndexList selected = tree->selectionModel()->selectedRows();
    EXPECT_EQ(selected.size(), 2);
    EXPECT_TRUE(tree->selectionModel()->isRowSelected(At(objects[1]).row(), QModelIndex()));
    EXPECT_TRUE(tree->selectionModel()->isRowSelected(At(objects[2]).row(), QModelIndex()));
    EXPECT_FALSE(tree->selectionModel()->isRowSelected(At(objects[0]).row(), QModelIndex()));
}

TEST(PropertyTreeVisibility, AnswersAreMemoisedForTheLastHundredParents)
{
    PropertyTreeItemModel model;
    auto root = TreeItem::CreateRoot();
    std::vector<std::shared_ptr<TreeItem>> groups, children;
    for (int i = 0; i < 102; ++i) {
        auto group = TreeItem::CreateGroupItem(QStringLiteral("Group %1").arg(i), 2102, 0x03);
        auto child = TreeItem::CreatePropertyItem(group->ID(), QStringLiteral("Value %1").arg(i), "v", {}, 0x03);
        // A third level is needed because the answer is stored for a row's parent. The row asked
        // about is the innermost one, and its parent, the value row, stays collapsed while the
        // group is opened.
        auto grandChild = TreeItem::CreatePropertyItem(group->ID(), QStringLiteral("Inner %1").arg(i), "i", {}, 0x03);
        root->AppendChild(group);
        group->AppendChild(child);
        child->AppendChild(grandChild);
        groups.push_back(group);
        children.push_back(grandChild);
    }
    model.SetRootItem(root);
    PropertyTree tree;
    tree.SetSourceModel(&model);
    auto at = [&](const std::shared_ptr<TreeItem>& item) {
        return tree.FilterProxyModel()->mapFromSource(model.IndexFromItem(item));
    };
    for (const auto& group : groups)
        tree.expand(at(group));

    // The grandchild's parent is collapsed: the answer is remembered for that parent.
    EXPECT_FALSE(tree.IsRowVisible(at(children[0])));
    {
        // Expanded behind the tree's back (its signals blocked): the remembered answer stands.
        const QSignalBlocker blocker(&tree);
        // Opening the row normally emits a signal that tells the tree to forget its answers. With
        // the signals blocked the stored answer becomes outdated, and that makes it possible to
        // see whether it is still in use.
        tree.expand(at(children[0]->Parent()));
    }
    EXPECT_FALSE(tree.IsRowVisible(at(children[0])));
    // 99 other parents leave room for it; asking again makes it the most recent.
    for (int i = 1; i <= 99; ++i)
        EXPECT_FALSE(tree.IsRowVisible(at(children[static_cast<std::size_t>(i)])));
    // Parents 0 to 99 are exactly a hundred answers, so none has been dropped yet. The old answer
    // is given once more, and asking for it makes parent 0 the most recent.
    EXPECT_FALSE(tree.IsRowVisible(at(children[0])));
    // Those 99 asked again and one more parent push it out; then it is worked out again.
    for (int i = 1; i <= 100; ++i)
        EXPECT_FALSE(tree.IsRowVisible(at(children[static_cast<std::size_t>(i)])));
    // Parents 1 to 99 were asked again and left parent 0 as the oldest, and parent 100 then needed
    // its place. The answer is worked out anew and finds the row that was opened in the meantime.
    EXPECT_TRUE(tree.IsRowVisible(at(children[0])));
}

namespace {

/// Three hundred object rows below the root, every third a full row, and where a tree over them
/// shows each row and which of its cells take an editor.
struct WaitingRows {
    PropertyTreeItemModel model;
    std::vector<std::shared_ptr<TreeItem>> rows;

    // Builds top-level objects only, so a row's position in the vector is also its row in the tree
    // as long as nothing is moved or removed.
    explicit WaitingRows(int count = 300)
    {
        auto root = TreeItem::CreateRoot();
        for (int i = 0; i < count; ++i) {
            auto object = TreeItem::CreateObjectItem(qvtl::QvID::Generate(), QStringLiteral("Object %1").arg(i), 1500,
                                                     i % 3 == 0 ? 0x03 : 0x1003);
            root->AppendChild(object);
            rows.push_back(object);
        }
        model.SetRootItem(root);
    }
    QModelIndex At(const PropertyTree& tree, std::size_t i) const
    {
        return tree.FilterProxyModel()->mapFromSource(model.IndexFromItem(rows[i]));
    }
    // Applies the rule for one visited cell: the proxy must report it as editable, and a full row
    // takes an editor in column 0 only.
    bool Wanted(const PropertyTree& tree, std::size_t i, int column) const
    {
        const QModelIndex cell = At(tree, i).sibling(At(tree, i).row(), column);
        const bool full = (rows[i]->ItemFlags() & TreeItem::ItemFullRow) != 0;
        return (tree.model()->flags(cell) & Qt::ItemIsEditable) && (!full || column == 0);
    }
};

} // namespace

// The editors of rows far below the viewport wait: spans are set on every row at once, and a
// row brought near by scrolling gets the editors a row-by-row visit would have given it, which
// then stay the same editors. Closing a subtree forgets the editors still waiting there.
TEST(PropertyTreeWaitingEditors, RowsBroughtNearGetTheEditorsAVisitGives)
{
    WaitingRows fixture;
    const std::vector<std::shared_ptr<TreeItem>>& rows = fixture.rows;
    PropertyTree tree;
    tree.SetOptions(PropertyTree::OptionPersistentEditors);
    tree.SetSourceModel(&fixture.model);
    tree.resize(400, 300);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    tree.OpenAllRowEditors();
    const QAbstractItemModel& shown = *tree.model();
    auto at = [&](std::size_t i) { return fixture.At(tree, i); };
    auto wanted = [&](std::size_t i, int column) { return fixture.Wanted(tree, i, column); };
    auto opened = [&](std::size_t i, int column) {
        return tree.isPersistentEditorOpen(at(i).sibling(at(i).row(), column));
    };
    auto expectVisited = [&](std::size_t i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tree.isFirstColumnSpanned(at(i).row(), QModelIndex()),
                  (rows[i]->ItemFlags() & TreeItem::ItemFullRow) != 0);
        for (int column = 0; column < shown.columnCount(); ++column)
            EXPECT_EQ(opened(i, column), wanted(i, column)) << "column " << column;
    };
    // Without this check, a last row that never takes an editor would let the test below pass for
    // the wrong reason.
    ASSERT_TRUE(wanted(299, 0)) << "the last row has an editor to wait for";
    expectVisited(0);
    expectVisited(1);
    EXPECT_FALSE(opened(299, 0)) << "far below the viewport";
    EXPECT_GT(tree.WaitingRowEditorCount(), 0);
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(tree.isFirstColumnSpanned(at(i).row(), QModelIndex()),
                  (rows[i]->ItemFlags() & TreeItem::ItemFullRow) != 0);

    // Row 250 is still waiting at this point. Closing its editors has to strike it from the
    // waiting rows too, or the scrolling below would open them after all.
    PropertyTree::CloseRowEditors(&tree, at(250));
    tree.scrollToBottom();
    expectVisited(299);
    EXPECT_FALSE(opened(250, 0)) << "closed while waiting";
    // A QPointer turns null when its widget is deleted, so the comparison at the end fails if the
    // editor was closed and made again while the view was elsewhere.
    const QPointer<QWidget> last = tree.indexWidget(at(299));
    ASSERT_TRUE(last);

    tree.scrollToTop();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        tree.scrollTo(at(i));
        if (i != 250)
            expectVisited(i);
    }
    EXPECT_EQ(tree.indexWidget(at(299)), last.data()) << "the editor opened on demand stays";
    // Each row has been brought near by now, and row 250 was struck out, so nothing may be left in
    // the count.
    EXPECT_EQ(tree.WaitingRowEditorCount(), 0);
}

// The rows within a quarter of the viewport's height above or below it have their editors, and
// those further away wait: every row in sight has its editors as soon as a scroll or a taller
// viewport brings it there, before any paint, and a row keeps them after. The rows are even, so
// that they keep their places as editors open.
TEST(PropertyTreeWaitingEditors, RowsWithinAQuarterViewportHaveEditorsBeforeItIsPainted)
{
    WaitingRows fixture;
    const std::vector<std::shared_ptr<TreeItem>>& rows = fixture.rows;
    // A child widget takes its new size at once; a window takes it when the window system says.
    QWidget host;
    host.resize(400, 900);
    auto* tree = new PropertyTree(&host);
    tree->setUniformRowHeights(true);
    tree->SetOptions(PropertyTree::OptionPersistentEditors);
    tree->SetSourceModel(&fixture.model);
    tree->setGeometry(0, 0, 400, 300);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    tree->OpenAllRowEditors();
    const QAbstractItemModel& shown = *tree->model();
    auto at = [&](std::size_t i) { return fixture.At(*tree, i); };
    auto wanted = [&](std::size_t i, int column) { return fixture.Wanted(*tree, i, column); };
    // Once a row has been near the viewport its mark stays set, because editors that were opened
    // are kept. The expected state therefore depends on the whole path of scrolling, not just on
    // the present position.
    std::vector<bool> beenNear(rows.size(), false);
    int inSight = 0;
    auto expectEditors = [&](const char* when) {
        SCOPED_TRACE(when);
        const int height = tree->viewport()->height();
        // For a viewport 300 pixels high the band is 75, so rows that reach into the range from
        // -75 up to 375 must have their editors and those outside it must wait.
        const int band = height / 4;
        inSight = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const QRect rect = tree->visualRect(at(i));
            if (rect.bottom() >= -band && rect.top() < height + band)
                beenNear[i] = true;
            if (rect.bottom() >= 0 && rect.top() < height)
                ++inSight;
            // No events are processed between a scroll and this check, so the editors must be
            // opened by the scroll itself and not by a later timer or paint.
            for (int column = 0; column < shown.columnCount(); ++column)
                EXPECT_EQ(tree->isPersistentEditorOpen(at(i).sibling(at(i).row(), column)),
                          beenNear[i] && wanted(i, column))
                    << "row " << i << " at " << rect.top() << ", column " << column;
        }
    };
    expectEditors("opened");
    // These two checks keep the test meaningful: several rows are in sight and most are not, so
    // both outcomes really occur.
    ASSERT_GT(inSight, 5);
    ASSERT_GT(std::count(beenNear.begin(), beenNear.end(), false), 200) << "most rows wait";
    QScrollBar& scroll = *tree->verticalScrollBar();
    scroll.setValue(scroll.value() + 3 * scroll.singleStep());
    expectEditors("a wheel step down");
    scroll.setValue(scroll.value() + scroll.pageStep());
    expectEditors("a page down");
    tree->resize(400, 800);
    expectEditors("a taller viewport");
    scroll.setValue(scroll.maximum());
    expectEditors("the end");
    // Nothing new comes near at the top, and the editors opened at the far end must still be
    // there.
    scroll.setValue(0);
    expectEditors("back to the top");
}

namespace {

/// Line edits that show their row's label, as the shot's row widgets show the row's name.
class LabelEditors : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return new QLineEdit(parent);
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // Both columns show the label from column 0, so an editor that was not refreshed can be
        // recognised in either. The cast relies on createEditor, which makes nothing but line
        // edits.
        static_cast<QLineEdit*>(editor)->setText(index.sibling(index.row(), 0).data(Qt::DisplayRole).toString());
    }
};

} // namespace

// Every editor in sight shows its row as it is after rows change, whether the editor was in
// sight at the change or far from it, and whether it comes into sight by a scroll or by a taller
// viewport: with many editors (only those near the viewport placed) and with few (all placed by
// the view), for one changed row and for many.
TEST(PropertyTreeWaitingEditors, EditorsInSightShowTheirRowsAfterAChange)
{
    struct Case {
        const char* name;
        int rows;
        /// Every `step`-th row changes, from the first.
        int step;
    };
    // A step of 97 over 300 rows changes rows 0, 97, 194 and 291, and a step of 23 over 60 rows
    // changes 0, 23 and 46. Some changed rows are in sight at the change and the others are far
    // from it.
    const Case cases[] = {
        {"many editors, every row", 300, 1},
        {"many editors, a few rows", 300, 97},
        {"few editors, every row", 60, 1},
        {"few editors, a few rows", 60, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaitingRows fixture(c.rows);
        const std::vector<std::shared_ptr<TreeItem>>& rows = fixture.rows;
        QWidget host;
        host.resize(400, 900);
        auto* tree = new PropertyTree(&host);
        // The delegate has to be in place before the editors are opened, since it is the one that
        // creates them.
        tree->setItemDelegate(new LabelEditors(tree));
        tree->SetOptions(PropertyTree::OptionPersistentEditors);
        tree->SetSourceModel(&fixture.model);
        tree->setGeometry(0, 0, 400, 300);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        tree->OpenAllRowEditors();
        auto at = [&](std::size_t i) { return fixture.At(*tree, i); };
        // Every row gets its editors on the way down, and the view goes back to the top.
        for (std::size_t i = 0; i < rows.size(); ++i)
            tree->scrollTo(at(i));
        // All the editors exist from here on, so the checks below are about refreshing them and
        // not about opening them late.
        ASSERT_EQ(tree->WaitingRowEditorCount(), 0);
        tree->scrollToTop();
        QTest::qWait(10);

        std::vector<std::shared_ptr<TreeItem>> changed;
        for (std::size_t i = 0; i < rows.size(); i += static_cast<std::size_t>(c.step)) {
            rows[i]->SetName(QStringLiteral("Renamed %1").arg(i), nullptr);
            changed.push_back(rows[i]);
        }
        // The rows are handed over together after all the names are set. The repaint is delayed,
        // so the short wait that follows lets it be delivered before the first check.
        tree->UpdateItems(changed);
        QTest::qWait(20);

        // Checked before anything is painted after the move that brought the rows there.
        int checked = 0;
        auto expectInSight = [&](const char* when) {
            SCOPED_TRACE(when);
            const int height = tree->viewport()->height();
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const QRect rect = tree->visualRect(at(i));
                // Only rows that touch the viewport are checked. An editor far away may still show
                // the old name for now, as long as it is brought up to date by the time it comes
                // into sight.
                if (rect.bottom() < 0 || rect.top() >= height)
                    continue;
                for (int column = 0; column < 2; ++column) {
                    const auto* editor =
                        qobject_cast<QLineEdit*>(tree->indexWidget(at(i).sibling(at(i).row(), column)));
                    // A spanned row has no editor in its second column, so there is nothing to
                    // compare there.
                    if (!editor)
                        continue;
                    ++checked;
                    EXPECT_EQ(editor->text(), rows[i]->Label()) << "row " << i << ", column " << column;
                }
            }
        };
        expectInSight("at the change");
        QScrollBar& scroll = *tree->verticalScrollBar();
        while (scroll.value() < scroll.maximum()) {
            // Moving by half a page leaves an overlap between two stops, so no row is skipped and
            // most are checked twice.
            scroll.setValue(scroll.value() + scroll.pageStep() / 2);
            expectInSight("scrolled down");
        }
        scroll.setValue(scroll.maximum() / 2);
        expectInSight("halfway up");
        tree->resize(400, 800);
        expectInSight("a taller viewport");
        EXPECT_GT(checked, 2 * c.rows) << "every row was seen";
    }
}

// Ranges selected with the rows flag come out as Qt's own selection model gives them: the same
// ranges in the same order when none share a row, the same cells when some do, with and without
// the selection there before.
TEST_F(ViewFixture, RowSelectionsGiveWhatQtsSelectionModelGives)
{
    Show();
    tree->expandAll();
    QAbstractItemModel& shown = *tree->model();
    auto cell = [&](const std::shared_ptr<TreeItem>& item, int column) {
        const QModelIndex at = At(item);
        return at.sibling(at.row(), column);
    };
    struct Case {
        const char* name;
        std::vector<std::pair<std::shared_ptr<TreeItem>, std::shared_ptr<TreeItem>>> ranges;
        QItemSelectionModel::SelectionFlags command;
    };
    const auto rows = QItemSelectionModel::Rows;
    const std::vector<Case> cases = {
        {"one range per row",
         {{properties[4], properties[4]}, {properties[0], properties[0]}, {objects[2], objects[2]}},
         QItemSelectionModel::ClearAndSelect | rows},
        {"runs under several parents",
         {{properties[0], properties[1]}, {properties[6], properties[8]}},
         QItemSelectionModel::ClearAndSelect | rows},
        {"overlapping runs",
         {{properties[0], properties[1]}, {properties[1], properties[2]}},
         QItemSelectionModel::ClearAndSelect | rows},
        {"added to the selection",
         {{properties[3], properties[3]}, {properties[5], properties[5]}},
         QItemSelectionModel::Select | rows},
        {"toggled", {{properties[3], properties[4]}, {objects[0], objects[0]}}, QItemSelectionModel::Toggle | rows},
        // A null pair stands for a range of no rows (one whose rows went), which Qt skips.
        {"with a range of no rows",
         {{properties[0], properties[1]}, {nullptr, nullptr}, {properties[6], properties[6]}},
         QItemSelectionModel::ClearAndSelect | rows},
    };
    // Two selection models over the same proxy get the same commands. Both start empty and keep
    // their contents from case to case, so the later cases have something to add to and to toggle.
    QItemSelectionModel plain(&shown);
    tree->selectionModel()->clearSelection();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QItemSelection given;
        // Each range covers column 0 only, and the rows flag has to widen it to all columns. Both
        // ends of a range lie under the same parent, as a selection range requires.
        for (const auto& [top, bottom] : c.ranges)
            given.append(top ? QItemSelectionRange(cell(top, 0), cell(bottom, 0)) : QItemSelectionRange());
        plain.select(given, c.command);
        // Taken in order: the overlapping case leaves properties 0 to 2 selected, the next adds 3
        // and 5, and the toggle then removes 3 and adds 4 and Object 0.
        tree->selectionModel()->select(given, c.command);
        QModelIndexList expected = plain.selectedIndexes();
        QModelIndexList actual = tree->selectionModel()->selectedIndexes();
        std::sort(expected.begin(), expected.end());
        std::sort(actual.begin(), actual.end());
        EXPECT_EQ(actual, expected);
        EXPECT_FALSE(actual.isEmpty());
        // The stored ranges depend on how overlaps are cut apart, so for that case only the cells
        // are compared.
        if (std::string(c.name) != "overlapping runs") {
            EXPECT_EQ(tree->selectionModel()->selection(), plain.selection());
        }
    }
}

/// The regions the watched widget is asked to paint.
class PaintRegions : public QObject {
public:
    explicit PaintRegions(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The event is observed and passed on, so the widget still paints. Adding up the regions
        // makes it irrelevant whether one paint covers all the rows or several paints share them.
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return QObject::eventFilter(watched, event);
    }
    QRegion painted;
};

// A selection change repaints every shown row it selects or deselects, whether it is given in a
// few ranges or in more ranges than rows fit in the viewport.
TEST_F(ViewFixture, ASelectionChangeRepaintsEveryShownRowItChanges)
{
    Show();
    tree->expandAll();
    struct Case {
        const char* name;
        int height;
    };
    // Nine ranges are given in both cases. The tall window has room for the rows, while at 110
    // pixels there are more ranges than visible rows, which is the situation where a view might
    // treat the change differently.
    for (const Case& c : {Case{"tall viewport", 500}, Case{"viewport of a few rows", 110}}) {
        SCOPED_TRACE(c.name);
        window.resize(400, c.height);
        tree->selectionModel()->clearSelection();
        // Paints still owed for the resize and the cleared selection are done before the recording
        // starts, since they could cover a repaint that the new selection failed to request.
        QApplication::processEvents();
        QItemSelection given;
        std::vector<QModelIndex> changed;
        for (const auto& property : properties) {
            given.append(QItemSelectionRange(At(property)));
            changed.push_back(At(property));
        }
        // Painting waits until the whole change is made: the regions asked for are summed.
        PaintRegions regions(tree->viewport());
        tree->selectionModel()->select(given, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QApplication::processEvents();
        const QRect viewport = tree->viewport()->rect();
        int shown = 0;
        for (const QModelIndex& index : changed) {
            // A row scrolled out of the viewport gives an empty intersection and is left out; one
            // that is partly visible is checked for its visible part only.
            const QRect row = tree->visualRect(index).intersected(viewport);
            if (row.isEmpty())
                continue;
            ++shown;
            // Subtracting the painted region leaves whatever part of the row was missed, and that
            // must be nothing.
            EXPECT_TRUE((QRegion(row) - regions.painted).isEmpty()) << index.row();
        }
        // Guards against a viewport so small that the loop checked no row at all.
        EXPECT_GT(shown, 0);
    }
}

// Rows changed in a batch of the source model: the shown tree may be painted and asked about
// its rows before the batch closes (it lays itself out again first, which settles the source),
// and afterwards keeps the selection, expansions, spans and editors of the rows that stayed.
TEST_F(ViewFixture, RowsChangedInABatchKeepTheirSelectionExpansionSpansAndEditors)
{
    groups[1]->SetItemFlags(groups[1]->ItemFlags() | TreeItem::ItemFullRow);
    objects[1]->SetStateFlags(TreeItem::StateExpanded, true);
    Show(PropertyTree::OptionPersistentEditors);
    tree->OpenAllRowEditors();
    tree->selectionModel()->select(At(objects[2]), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_TRUE(tree->isExpanded(At(objects[1])));
    ASSERT_TRUE(tree->isPersistentEditorOpen(At(groups[1])));
    // QSignalSpy stores the signals' arguments as variants, so the argument types of layoutChanged
    // have to be registered before it can record them.
    qRegisterMetaType<QList<QPersistentModelIndex>>();
    qRegisterMetaType<QAbstractItemModel::LayoutChangeHint>();
    QSignalSpy removed(tree->FilterProxyModel(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(tree->FilterProxyModel(), &QAbstractItemModel::layoutChanged);

    auto fresh = TreeItem::CreateObjectItem(qvtl::QvID::Generate(), QStringLiteral("Fresh"), 1500, 0x1003);
    // Starting from Objects 0, 1 and 2, the removal, the insertion at the front and the move give
    // Fresh, Object 2, Object 1, and the later insertion adds Last as the fourth row.
    model.BeginBatch();
    model.RemoveItem(objects[0]);
    model.InsertItem(root, 0, fresh);
    model.MoveItem(objects[2], root, 1);
    // The test gives up its own references to the removed rows, so it no longer keeps them alive
    // while the tree is painted. After the erase, the first entry of properties belongs to Group
    // 1.
    objects[0].reset();
    groups[0].reset();
    properties.erase(properties.begin(), properties.begin() + 3);
    // repaint acts at once instead of waiting for the event loop, so the tree is really painted
    // while the batch is still open.
    tree->viewport()->repaint();
    EXPECT_EQ(changed.count(), 1) << "the paint laid the tree out on the settled rows";
    model.InsertItem(root, 3, TreeItem::CreateObjectItem(qvtl::QvID::Generate(), QStringLiteral("Last"), 1500, 0x1003));
    EXPECT_EQ(tree->indexBelow(At(fresh)), At(objects[2])) << "asked before the close";
    model.EndBatch();

    // The batch reaches the view as layout changes and not as removed rows, one for the paint in
    // the middle and one for the close. Persistent indexes survive a layout change, which is what
    // lets the selection, spans and editors stay with their rows.
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(tree->FilterProxyModel()->rowCount(), 4);
    const QModelIndexList selected = tree->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(tree->ItemFromIndex(selected.front()), objects[2]);
    EXPECT_TRUE(tree->isExpanded(At(objects[1])));
    EXPECT_TRUE(tree->isPersistentEditorOpen(At(groups[1])));
    EXPECT_TRUE(tree->isFirstColumnSpanned(At(groups[1]).row(), At(groups[1]).parent()));
    EXPECT_GT(tree->visualRect(At(objects[1])).top(), tree->visualRect(At(objects[2])).top());
    EXPECT_GT(tree->visualRect(At(objects[2])).top(), tree->visualRect(At(fresh)).top());
    tree->viewport()->repaint();
}

// A row far below the viewport that is removed and put back again, as a removal and its undo do
// (the undo builds the row and the rows below it afresh, while the removed ones live on in the
// undo stack), leaves no more rows waiting than one such change did.
TEST(PropertyTreeWaitingEditors, RemovedRowsAreNoLongerWaitedFor)
{
    WaitingRows fixture;
    PropertyTree tree;
    tree.SetOptions(PropertyTree::OptionPersistentEditors);
    tree.SetSourceModel(&fixture.model);
    tree.resize(400, 300);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    tree.OpenAllRowEditors();
    const std::shared_ptr<TreeItem> root = fixture.model.RootItem();
    // Keeping the removed rows alive matters: a list of waiting rows that dropped only destroyed
    // items would still hold all of these.
    std::vector<std::shared_ptr<TreeItem>> removed; // what the undo stack would keep
    std::shared_ptr<TreeItem> last = fixture.rows.back();
    // One round is a removal and its undo: the last row leaves and a new one with two properties
    // takes its place at the end. It is expanded before its editors are requested, so the
    // properties below it have editors to wait for as well.
    const auto cycle = [&] {
        fixture.model.RemoveItem(last);
        removed.push_back(last);
        last = TreeItem::CreateObjectItem(qvtl::QvID::Generate(), QStringLiteral("Again"), 1500, 0x1003);
        for (int j = 0; j < 2; ++j)
            last->AppendChild(TreeItem::CreatePropertyItem(last->ID(), QStringLiteral("Property %1").arg(j),
                                                           "p" + std::to_string(j), {}, 0x03));
        const QModelIndex source = fixture.model.InsertItem(root, int(root->Children().size()), last);
        const QModelIndex shown = tree.FilterProxyModel()->mapFromSource(source);
        tree.expand(shown);
        tree.OpenRowEditors(shown);
    };
    cycle();
    // The first round gives the measure, because it already includes the new row's children. If
    // removed rows stayed on the list, each of the 49 further rounds would raise the count above
    // it.
    const int afterOne = tree.WaitingRowEditorCount();
    EXPECT_GT(afterOne, 0) << "the row put back is far below the viewport";
    for (int round = 1; round < 50; ++round)
        cycle();
    EXPECT_LE(tree.WaitingRowEditorCount(), afterOne);
    // The row put back last still gets its editors when it is brought near.
    tree.scrollToBottom();
    QCoreApplication::processEvents();
    const QModelIndex shown = tree.FilterProxyModel()->mapFromSource(fixture.model.IndexFromItem(last));
    // Either column will do: a spanned row has its editor in column 0 only.
    EXPECT_TRUE(tree.isPersistentEditorOpen(shown.sibling(shown.row(), 1))
                || tree.isPersistentEditorOpen(shown.sibling(shown.row(), 0)));
}
