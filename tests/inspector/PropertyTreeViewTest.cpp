// The property tree view in a shown window: index-to-row mapping, batched repaints, root-item
// mode, silent selection, the drop bar, scroll signals, the timeline header, renaming and
// collapsing with focus, persistent row editors and rubber-band selection.

#include "engines/kivo/InLineEdit.h"
#include "inspector/PropertyTree.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/PropertyTreeItemModel.h"
#include "inspector/PropertyTreeWidget.h"
#include "inspector/TreeItem.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace kesp::ui::common;

namespace {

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

    void Show(int options = 0)
    {
        tree->SetOptions(options);
        tree->SetSourceModel(&model);
        window.resize(400, 500);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QModelIndex At(const std::shared_ptr<TreeItem>& item) const
    {
        return tree->FilterProxyModel()->mapFromSource(model.IndexFromItem(item));
    }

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
    PropertyTreeItemModel other;
    auto otherRoot = TreeItem::CreateRoot();
    otherRoot->AppendChild(TreeItem::CreateGroupItem(QStringLiteral("x"), 2102, 3));
    other.SetRootItem(otherRoot);
    tree->SetSourceModel(&other);
    EXPECT_EQ(tree->ItemFromIndex(tree->model()->index(0, 0)), otherRoot->Children()[0]);
    other.SetRootItem(nullptr);
    EXPECT_EQ(tree->ItemFromIndex(other.index(0, 0)), nullptr);
}

TEST_F(ViewFixture, UpdateItemBatchesRepaintsOfVisibleRows)
{
    Show();
    tree->expand(At(objects[0]));
    tree->expand(At(groups[0]));
    QSignalSpy changed(tree->FilterProxyModel(), &QAbstractItemModel::dataChanged);

    EXPECT_FALSE(tree->UpdateItem(properties[3])) << "inside a collapsed branch";
    EXPECT_FALSE(tree->UpdateItem(TreeItem::CreateGroupItem(QStringLiteral("loose"), 2102, 3)));
    EXPECT_TRUE(tree->UpdateItem(properties[0]));
    EXPECT_TRUE(tree->UpdateItem(properties[1]));
    EXPECT_TRUE(tree->UpdateItem(properties[0]));
    EXPECT_EQ(changed.count(), 0) << "nothing before the timer";
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(changed.count(), 3) << "one flush delivers every queued call, duplicates included";
    for (const auto& args : changed) {
        EXPECT_EQ(args[0].value<QModelIndex>().column(), 0);
        EXPECT_EQ(args[1].value<QModelIndex>().column(), 1);
        EXPECT_EQ(args[2].value<QVector<int>>(), QVector<int>{Qt::DisplayRole});
    }

    // A structure change while a repaint waits keeps it pending.
    changed.clear();
    EXPECT_TRUE(tree->UpdateItem(properties[2]));
    model.InsertItem(groups[0], 0, TreeItem::CreatePropertyItem(objects[0]->ID(), QStringLiteral("new"), "n", {}, 3));
    ASSERT_TRUE(changed.wait(5000));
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

TEST_F(ViewFixture, SetRootItemRules)
{
    Show();
    tree->SetRootItem(objects[1]);
    EXPECT_EQ(tree->rootIndex(), QModelIndex()) << "outside root-item mode nothing happens";

    PropertyTree timeline;
    timeline.SetOptions(PropertyTree::OptionRootItem);
    timeline.SetSourceModel(&model);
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
    QObject::connect(timeline.FilterProxyModel(), &QAbstractItemModel::layoutChanged, [&] { ++layouts; });
    timeline.SetRootItem(objects[1]);
    EXPECT_EQ(layouts, 0) << "the current root changes nothing";

    timeline.SetRootItemPinned(true);
    timeline.SetRootItem(objects[2]);
    EXPECT_EQ(timeline.RootItem(), objects[1]) << "pinned";
    timeline.SetRootItemPinned(false);

    timeline.SetRootItem(nullptr);
    EXPECT_EQ(timeline.RootItem(), nullptr);
    EXPECT_EQ(timeline.rootIndex(), QModelIndex());
    EXPECT_FALSE(at(objects[0]).isValid()) << "without a root item nothing passes in root-item mode";

    timeline.SetRootItem(objects[2]);
    model.SetRootItem(root);
    EXPECT_EQ(timeline.RootItem(), nullptr) << "a model reset forgets the root item";
}

TEST_F(ViewFixture, SetSelectedItemsIsSilentAndSkipsHiddenRows)
{
    Show();
    tree->expand(At(objects[0]));
    QSignalSpy selectionChanged(tree->selectionModel(), &QItemSelectionModel::selectionChanged);
    QSignalSpy currentChanged(tree->selectionModel(), &QItemSelectionModel::currentChanged);
    properties[1]->SetVisible(false, nullptr);
    tree->RefreshItem(properties[1]);

    tree->SetSelectedItems({{2111, {properties[1]->ID(), qvtl::QvID::Generate()}}});
    EXPECT_FALSE(tree->currentIndex().isValid()) << "a filtered row is skipped";
    EXPECT_TRUE(tree->selectionModel()->selectedRows().isEmpty());

    tree->SetSelectedItems({{2111, {properties[1]->ID(), properties[0]->ID(), properties[5]->ID()}}});
    EXPECT_EQ(tree->currentIndex(), At(properties[0]));
    const QModelIndexList rows = tree->selectionModel()->selectedRows();
    EXPECT_EQ(rows.size(), 2);
    EXPECT_TRUE(tree->selectionModel()->isRowSelected(At(properties[5]).row(), At(properties[5]).parent()));
    EXPECT_EQ(selectionChanged.count(), 0);
    EXPECT_EQ(currentChanged.count(), 0);
    EXPECT_TRUE(tree->updatesEnabled());
}

TEST_F(ViewFixture, DropIndicatorIsAThreePixelBar)
{
    Show();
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

TEST_F(ViewFixture, ScrollingReportsOnlyTheAxisThatMoved)
{
    for (int i = 0; i < 40; ++i)
        model.InsertItem(
            root, 3, TreeItem::CreateGroupItem(QStringLiteral("Long row label %1").arg(i).repeated(4), 2102, 0x1003));
    Show();
    tree->setHeaderHidden(false);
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
    EXPECT_EQ(tree->verticalScrollBar()->value(), 80);
    EXPECT_EQ(vertical.count(), 1);

    // While the tree scrolls itself, values fed back are ignored.
    QObject::connect(tree, &PropertyTree::WasScrolledVertically, tree,
                     [this](int) { tree->SetVerticalScrollValue(5); });
    tree->verticalScrollBar()->setValue(100);
    EXPECT_EQ(tree->verticalScrollBar()->value(), 100);
}

TEST(KespHeaderView, NameColumnKeepsRoomForTheValues)
{
    struct Case {
        int width;
        int nameWidth;
    };
    for (const Case& c : {Case{300, 150}, Case{200, 50}, Case{600, 300}}) {
        PropertyTreeItemModel model;
        auto root = TreeItem::CreateRoot();
        root->AppendChild(TreeItem::CreateGroupItem(QStringLiteral("row"), 2102, 3));
        model.SetRootItem(root);
        QTreeView view;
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
        QShowEvent show;
        QApplication::sendEvent(header, &show);
        EXPECT_EQ(header->sectionSize(0), c.nameWidth) << c.width;
    }
}

TEST_F(ViewFixture, RenameAndCollapseAllNeedFocus)
{
    Show();
    auto* row = new PropertyTreeWidget(objects[0], PropertyTreeWidget::PartNameEdit);
    tree->setIndexWidget(At(objects[0]), row);
    tree->setCurrentIndex(At(objects[0]));
    tree->expand(At(objects[1]));

    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    tree->RenameSelectedItem();
    tree->CollapseAllIfFocused();
    EXPECT_FALSE(row->NameEdit()->IsEditing());
    EXPECT_TRUE(tree->isExpanded(At(objects[1])));

    tree->setFocus();
    QTRY_VERIFY(tree->hasFocus());
    row->NameEdit()->setText(QStringLiteral("Layer"));
    tree->RenameSelectedItem();
    ASSERT_TRUE(row->NameEdit()->IsEditing());
    QTRY_VERIFY(row->NameEdit()->hasFocus());
    QTest::keyClicks(row->NameEdit(), QStringLiteral("Renamed"));
    EXPECT_EQ(row->NameEdit()->text(), QStringLiteral("Renamed"));
    row->NameEdit()->Revert();
    EXPECT_FALSE(row->NameEdit()->IsEditing());
    EXPECT_EQ(row->NameEdit()->text(), QStringLiteral("Layer"));
    EXPECT_TRUE(row->NameEdit()->isReadOnly());

    tree->setFocus();
    QTRY_VERIFY(tree->hasFocus());
    tree->CollapseAllIfFocused();
    EXPECT_FALSE(tree->isExpanded(At(objects[1])));
}

TEST_F(ViewFixture, PersistentEditorsOpenOnShownEditableCells)
{
    groups[0]->SetItemFlags(groups[0]->ItemFlags() | TreeItem::ItemFullRow);
    objects[0]->SetStateFlags(TreeItem::StateExpanded, true);
    properties[2]->SetEnabled(true, nullptr);
    Show(PropertyTree::OptionPersistentEditors);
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

    tree->expand(At(groups[0]));
    tree->OpenRowEditors(At(objects[0]));
    EXPECT_TRUE(open(properties[0], 0));
    EXPECT_TRUE(open(properties[0], 1));

    PropertyTree::CloseRowEditors(tree, At(objects[0]));
    EXPECT_FALSE(open(objects[0], 0));
    EXPECT_FALSE(open(groups[0], 0));
    EXPECT_FALSE(open(properties[0], 1));
    EXPECT_TRUE(open(objects[1], 0)) << "other subtrees keep theirs";

    PropertyTree plain;
    plain.SetSourceModel(&model);
    plain.OpenAllRowEditors();
    EXPECT_FALSE(plain.isPersistentEditorOpen(plain.model()->index(0, 1))) << "only with option 8";
}

TEST_F(ViewFixture, RubberBandFromTheEmptyAreaSelectsCrossedRows)
{
    Show();
    const QRect first = tree->visualRect(At(objects[0]));
    const QRect last = tree->visualRect(At(objects[2]));
    const QPoint empty(first.center().x(), last.bottom() + 40);
    ASSERT_FALSE(tree->indexAt(empty).isValid());
    QTest::mousePress(tree->viewport(), Qt::LeftButton, Qt::NoModifier, empty);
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
