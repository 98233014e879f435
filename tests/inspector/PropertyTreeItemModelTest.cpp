// The item model over property-tree rows: roles, lookups and their cache, structure changes and
// check boxes, watched by Qt's model tester.

#include "common/rows/PropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace kesp::ui::common;

namespace {

// Counts the model's own walks: every `hasChildren` asked during a lookup is one step of a walk.
class CountingModel : public PropertyTreeItemModel {
public:
    // Works because the base model's look-up asks `hasChildren` through virtual dispatch, so each
    // question lands here first. The answer itself is passed on unchanged.
    bool hasChildren(const QModelIndex& parent) const override
    {
        ++walkSteps;
        return PropertyTreeItemModel::hasChildren(parent);
    }
    // Mutable because `hasChildren` is const. Views and the model tester ask `hasChildren` too, so
    // a test sets this to zero right before the look-up it wants to measure.
    mutable int walkSteps = 0;
};

// The default flags 0x1003 give a row without a check box whose label is shown uncut. Tests that
// need a check box pass a value with 0x400 set, such as 0x1403.
std::shared_ptr<TreeItem> Group(const char* label, int flags = 0x1003)
{
    return TreeItem::CreateGroupItem(QString::fromLatin1(label), 2102, flags);
}

// Gives each test a root with the rows first, second and third, and one leaf below second: five
// nodes including the root. Rows are put together through `TreeItem` directly and handed to the
// model in one step. From then on the tester listens to the model's signals and checks its answers
// after each change, so a test can fail there without an assertion of its own.
class PropertyTreeItemModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = TreeItem::CreateRoot();
        for (const char* label : {"first", "second", "third"}) {
            auto row = Group(label);
            root->AppendChild(row);
            rows.push_back(row);
        }
        leaf = Group("leaf");
        rows[1]->AppendChild(leaf);
        model.SetRootItem(root);
        // Created after the root is set, so the tester starts from a filled model. Fatal mode ends
        // the whole run at the first broken model rule instead of recording a failure.
        tester =
            std::make_unique<QAbstractItemModelTester>(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    std::vector<std::shared_ptr<TreeItem>> Children(const std::shared_ptr<TreeItem>& row) const
    {
        return row->Children();
    }

    CountingModel model;
    std::shared_ptr<TreeItem> root;
    std::vector<std::shared_ptr<TreeItem>> rows;
    std::shared_ptr<TreeItem> leaf;
    // Declared last so that it is destroyed first, while the model it watches still exists.
    std::unique_ptr<QAbstractItemModelTester> tester;
};

} // namespace

// Compares rows that differ in their flags. 0x03 and 0x1003 carry the same long label, which comes
// out elided for the first and whole for the second; 0x403 adds the check box.
TEST_F(PropertyTreeItemModelTest, RolesFollowTheRowFlags)
{
    const QFontMetrics metrics(QApplication::font());
    const QString longLabel = QString(200, QLatin1Char('w'));
    // Guards the table below: if the label fitted into 250 pixels, eliding would change nothing
    // and the elided and full cases could not be told apart.
    ASSERT_GT(metrics.horizontalAdvance(longLabel), 250);
    const QString elided = metrics.elidedText(longLabel, Qt::ElideMiddle, 250);
    ASSERT_NE(elided, longLabel);

    auto plain = TreeItem::CreatePropertyItem(qvtl::QvID::Generate(), longLabel, "a", {}, 0x03);
    auto full = TreeItem::CreatePropertyItem(qvtl::QvID::Generate(), longLabel, "b", {}, 0x1003);
    auto checkable = TreeItem::CreatePropertyItem(qvtl::QvID::Generate(), QStringLiteral("Check"), "c", {}, 0x403);
    checkable->SetToolTip(QStringLiteral("Its own tip"));
    checkable->SetSearchTerms({QStringLiteral("blur"), QStringLiteral("soft")});
    checkable->SetIcon(QIcon(QPixmap(4, 4)));
    for (const auto& row : {plain, full, checkable})
        model.InsertItem(root, 3, row);
    // Taken after all three insertions because a plain `QModelIndex` does not follow later
    // changes. Each row goes in at 3 and pushes the earlier ones down, leaving `checkable` at 3,
    // `full` at 4 and `plain` at 5.
    const QModelIndex p = model.IndexFromItem(plain), f = model.IndexFromItem(full), c = model.IndexFromItem(checkable);

    struct Case {
        QModelIndex index;
        int column;
        int role;
        QVariant expected;
    };
    // The label shows in column 0 only, while tooltip, check state and search text answer in both
    // columns. Without a tooltip of its own a row offers its label, cut the same way as on
    // display. The search text is the label followed by the search terms. A new checkable row
    // starts at 2, which is `Qt::Checked`.
    const std::vector<Case> cases{
        {p, 0, Qt::DisplayRole, elided},
        {p, 1, Qt::DisplayRole, QVariant()},
        {f, 0, Qt::DisplayRole, longLabel},
        {p, 0, Qt::ToolTipRole, elided},
        {p, 1, Qt::ToolTipRole, elided},
        {f, 1, Qt::ToolTipRole, longLabel},
        {c, 0, Qt::ToolTipRole, QStringLiteral("Its own tip")},
        {p, 0, Qt::CheckStateRole, QVariant()},
        {c, 0, Qt::CheckStateRole, 2},
        {c, 1, Qt::CheckStateRole, 2},
        {c, 1, Qt::UserRole, QStringList{QStringLiteral("Check"), QStringLiteral("blur"), QStringLiteral("soft")}},
        {p, 0, Qt::DecorationRole, QVariant()},
        {c, 1, Qt::DecorationRole, QVariant()},
        {p, 0, Qt::EditRole, QVariant()},
        {QModelIndex(), 0, Qt::DisplayRole, QVariant()},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        // The table stores one index per row and the column is applied here. For the invalid index
        // `sibling` gives an invalid index again, so that case still tests what it says.
        const QModelIndex at = cases[i].index.sibling(cases[i].index.row(), cases[i].column);
        EXPECT_EQ(model.data(at, cases[i].role), cases[i].expected);
    }
    // Kept out of the table because `QIcon` has no equality operator. Copies of one icon share
    // their cache key, so equal keys show that the row's own icon came back.
    EXPECT_TRUE(model.data(c, Qt::DecorationRole).value<QIcon>().cacheKey() == checkable->Icon().cacheKey());

    EXPECT_EQ(model.flags(p), Qt::ItemIsEditable | Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    EXPECT_EQ(model.flags(c.sibling(c.row(), 1)),
              Qt::ItemIsEditable | Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    // Disabling takes away both selectable and enabled but leaves editable. The index `p` stays
    // usable because no row has moved.
    plain->SetEnabled(false, nullptr);
    EXPECT_EQ(model.flags(p), Qt::ItemIsEditable);
    EXPECT_EQ(model.flags(QModelIndex()), Qt::NoItemFlags);

    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::SizeHintRole), QVariant(QSize(-1, -1)));
    EXPECT_EQ(model.headerData(0, Qt::Vertical, Qt::DisplayRole), QVariant());
}

// Indexes the model can't answer for get an empty answer instead of being followed: value column,
// out of range, another model, or a row that does not hang below the root.
TEST_F(PropertyTreeItemModelTest, ColumnsAndForeignIndexesGetNeutralAnswers)
{
    const QModelIndex second = model.IndexFromItem(rows[1]);
    // Only column 0 carries children, as is usual for Qt trees. The value index still belongs to a
    // row that has a leaf, so the zero counts below come from the column, not from an empty row.
    const QModelIndex value = second.sibling(second.row(), 1);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.columnCount(second), 2);
    EXPECT_EQ(model.columnCount(value), 0);
    EXPECT_EQ(model.rowCount(value), 0);
    EXPECT_FALSE(model.index(0, 0, value).isValid());
    EXPECT_FALSE(model.index(0, 2, second).isValid());
    EXPECT_FALSE(model.index(-1, 0).isValid());
    EXPECT_FALSE(model.index(3, 0).isValid());

    PropertyTreeItemModel other;
    other.SetRootItem(TreeItem::CreateRoot());
    other.InsertItem(other.RootItem(), 0, Group("x"));
    // Its internal pointer names a row of another tree, so the model has to look at the index's
    // owner before it uses the pointer. Row count 0 matters here: treating the index like an
    // invalid one would report the three top rows.
    const QModelIndex foreign = other.index(0, 0);
    EXPECT_EQ(model.rowCount(foreign), 0);
    EXPECT_FALSE(model.index(0, 0, foreign).isValid());
    EXPECT_FALSE(model.parent(foreign).isValid());
    EXPECT_EQ(model.data(foreign), QVariant());
    EXPECT_EQ(model.flags(foreign), Qt::NoItemFlags);
    EXPECT_FALSE(model.setData(foreign, 0, Qt::CheckStateRole));

    // Rows outside the tree: no index.
    auto detached = Group("detached");
    auto below = Group("below");
    // `below` does have a parent, so checking for a parent is not enough. The chain of parents has
    // to end at this model's root.
    detached->AppendChild(below);
    EXPECT_FALSE(model.IndexFromItem(detached).isValid());
    EXPECT_FALSE(model.IndexFromItem(below).isValid()) << "a detached subtree's rows are not the root's rows";
    // The root has no index of its own, because Qt stands for it with the invalid index.
    EXPECT_FALSE(model.IndexFromItem(root).isValid());
    EXPECT_FALSE(model.IndexFromItem(nullptr).isValid());

    PropertyTreeItemModel empty;
    EXPECT_EQ(empty.rowCount(), 0);
    EXPECT_FALSE(empty.index(0, 0).isValid());
    EXPECT_FALSE(empty.IndexFromID(rows[0]->ID()).isValid());
}

// Reads the step counter to tell a cache hit (no steps) from a walk. The cache holds positions,
// which any insertion, removal or move can shift, so it has to be emptied even when the row looked
// up was not touched.
TEST_F(PropertyTreeItemModelTest, IndexFromIDIsCachedUntilTheStructureChanges)
{
    model.walkSteps = 0;
    const QModelIndex found = model.IndexFromID(leaf->ID());
    ASSERT_TRUE(found.isValid());
    EXPECT_EQ(found.internalPointer(), leaf.get());
    EXPECT_GT(model.walkSteps, 0);

    model.walkSteps = 0;
    EXPECT_EQ(model.IndexFromID(leaf->ID()), found);
    EXPECT_EQ(model.walkSteps, 0) << "a second lookup is a cache hit";

    // Misses are not cached: each walks the whole tree.
    const qvtl::QvID stranger = qvtl::QvID::Generate();
    EXPECT_FALSE(model.IndexFromID(stranger).isValid());
    const int firstMiss = model.walkSteps;
    // The five steps are the root, first, second, leaf and third. The counter was still 0 after
    // the cache hit above, so it needs no reset before this miss.
    EXPECT_EQ(firstMiss, 5) << "the root and every row";
    EXPECT_FALSE(model.IndexFromID(stranger).isValid());
    EXPECT_EQ(model.walkSteps, 2 * firstMiss);

    // An inserted row is answered from the cache.
    auto added = Group("added");
    const QModelIndex addedIndex = model.InsertItem(rows[2], 0, added);
    ASSERT_TRUE(addedIndex.isValid());
    model.walkSteps = 0;
    EXPECT_EQ(model.IndexFromID(added->ID()), addedIndex);
    EXPECT_EQ(model.walkSteps, 0);
    EXPECT_EQ(model.walkSteps, 0);
    // …and the insertion emptied the cache of the others.
    EXPECT_EQ(model.IndexFromID(leaf->ID()).internalPointer(), leaf.get());
    EXPECT_GT(model.walkSteps, 0);

    // Every structural change empties the cache.
    const std::vector<std::function<void()>> changes{
        [&] { model.InsertItem(root, 0, Group("more")); },
        [&] { model.RemoveItem(added); },
        [&] { model.MoveItem(rows[0], root, 2); },
        [&] { model.SetRootItem(root); },
    };
    // The entries run in order on the same tree, and the leaf stays in it through all of them, so
    // its look-up has to succeed after each. The last one sets the same root again, which still
    // counts as a change.
    for (std::size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        // Fills the cache first. Without this look-up, the walk measured after the change would
        // prove nothing about the cache being emptied.
        ASSERT_TRUE(model.IndexFromID(leaf->ID()).isValid());
        changes[i]();
        // Reset after the change, not before it, because the tester answers the change's signals
        // with questions that count as steps too.
        model.walkSteps = 0;
        EXPECT_EQ(model.IndexFromID(leaf->ID()).internalPointer(), leaf.get());
        EXPECT_GT(model.walkSteps, 0);
    }
}

// `MoveItem` takes the position the row has when the move is done, while Qt's move signal counts
// with the row still in its old place. Moving down within one parent makes the two differ by one.
TEST_F(PropertyTreeItemModelTest, MoveItemCountsTheDestinationLikeQt)
{
    QSignalSpy moving(&model, &QAbstractItemModel::rowsAboutToBeMoved);
    // First leaves position 0 and ends at 2, giving second, third, first. Counted before it is
    // taken out, the place behind third is 3, and that is what the signal has to carry in its
    // fifth argument.
    const QModelIndex result = model.MoveItem(rows[0], root, 2);
    EXPECT_EQ(Children(root), (std::vector<std::shared_ptr<TreeItem>>{rows[1], rows[2], rows[0]}));
    ASSERT_EQ(moving.count(), 1);
    EXPECT_EQ(moving[0][4].toInt(), 3) << "Qt counts before the row is taken out";
    EXPECT_EQ(result.row(), 2);
    EXPECT_EQ(result.internalPointer(), rows[0].get());

    // Onto its own position: nothing.
    model.MoveItem(rows[0], root, 2);
    EXPECT_EQ(moving.count(), 1);
    EXPECT_EQ(Children(root), (std::vector<std::shared_ptr<TreeItem>>{rows[1], rows[2], rows[0]}));

    // Upwards and into another parent.
    model.MoveItem(rows[0], root, 0);
    EXPECT_EQ(Children(root), (std::vector<std::shared_ptr<TreeItem>>{rows[0], rows[1], rows[2]}));
    model.MoveItem(leaf, rows[2], 0);
    EXPECT_EQ(leaf->Parent(), rows[2]);
    EXPECT_TRUE(rows[1]->Children().empty());

    // Into its own subtree: refused.
    const int before = moving.count();
    // The leaf was moved below third just before, so this would put a row under its own child and
    // cut both off from the root. The next call tries the same with the row as its own parent.
    // Neither may send a signal or change a parent.
    model.MoveItem(rows[2], leaf, 0);
    model.MoveItem(rows[2], rows[2], 0);
    EXPECT_EQ(moving.count(), before);
    EXPECT_EQ(leaf->Parent(), rows[2]);
    EXPECT_EQ(rows[2]->Parent(), root);
}

// Covers removal with links in both directions, then rows with no parent to be taken from: already
// removed, null, never put back, or left behind by a parent that was freed.
TEST_F(PropertyTreeItemModelTest, RemoveAndMoveIgnoreRowsWithoutAParentAndForgetLinks)
{
    auto partner = Group("partner");
    model.InsertItem(root, 0, partner);
    leaf->LinkItem(partner);
    {
        auto gone = Group("gone");
        // The link outlives its target, which is freed at the end of this block. Removing the leaf
        // has to get past that dead link, and `LinkedItems` must show neither the old row nor an
        // empty entry.
        leaf->LinkItem(gone);
    }
    QSignalSpy removing(&model, &QAbstractItemModel::rowsAboutToBeRemoved);
    model.RemoveItem(leaf);
    EXPECT_EQ(removing.count(), 1);
    EXPECT_EQ(leaf->Parent(), nullptr);
    EXPECT_TRUE(partner->LinkedItems().empty()) << "the linked row forgets the removed one";
    EXPECT_EQ(leaf->LinkedItems(), std::vector<std::shared_ptr<TreeItem>>{partner}) << "its own links stay";

    model.RemoveItem(leaf);
    model.RemoveItem(nullptr);
    // The leaf was removed above, so there is no place to move it from. `MoveItem` does not fall
    // back to inserting it; the invalid result says that nothing happened.
    EXPECT_FALSE(model.MoveItem(leaf, root, 0).isValid());
    QSignalSpy moving(&model, &QAbstractItemModel::rowsAboutToBeMoved);
    {
        // A row whose parent is gone.
        auto doomed = Group("doomed");
        // Appending gives the leaf a parent again, but only until `doomed` is freed at the end of
        // the block. The fixture's reference keeps the leaf alive, so it goes on with a parent
        // that no longer exists.
        doomed->AppendChild(leaf);
    }
    model.RemoveItem(leaf);
    model.MoveItem(leaf, root, 0);
    EXPECT_EQ(removing.count(), 1);
    EXPECT_EQ(moving.count(), 0);
}

// A change of one check box goes down to the enabled direct children, sideways to siblings with
// the same label, and up to the parent, whose state is worked out from its children.
TEST_F(PropertyTreeItemModelTest, CheckingSpreadsToChildrenTwinsAndParent)
{
    auto group = Group("Properties", 0x1403);
    model.InsertItem(root, 3, group);
    std::vector<std::shared_ptr<TreeItem>> children;
    for (const char* label : {"a", "b", "c", "off"}) {
        auto row = TreeItem::CreatePropertyItem(qvtl::QvID::Generate(), QString::fromLatin1(label), label, {}, 0x403);
        model.InsertItem(group, static_cast<int>(children.size()), row);
        children.push_back(row);
    }
    auto grandChild = TreeItem::CreatePropertyItem(qvtl::QvID::Generate(), QStringLiteral("g"), "g", {}, 0x403);
    model.InsertItem(children[0], 0, grandChild);
    children[3]->SetEnabled(false, nullptr);
    // Set up after the tree is built, so only the check changes are counted.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    ASSERT_TRUE(model.setData(model.IndexFromItem(group), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(group->CheckState(), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(children[static_cast<std::size_t>(i)]->CheckState(), 0) << i;
    EXPECT_EQ(children[3]->CheckState(), 2) << "a disabled child keeps its state";
    EXPECT_EQ(grandChild->CheckState(), 2) << "grandchildren are not visited";
    // One signal for the group and one each for a, b and c. The disabled child and the grandchild
    // keep their state and send none.
    EXPECT_EQ(changed.count(), 4);
    for (const auto& args : changed)
        EXPECT_EQ(args[2].value<QVector<int>>(), QVector<int>{Qt::CheckStateRole});

    // Being disabled keeps a row out of the spreading, but setting it directly still works. All
    // four children are now unchecked, so the group stays at 0.
    ASSERT_TRUE(model.setData(model.IndexFromItem(children[3]), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(group->CheckState(), 0);
    // The children now read 0, 2, 0, 0. A mixture gives the parent 1, `Qt::PartiallyChecked`.
    ASSERT_TRUE(model.setData(model.IndexFromItem(children[1]), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(group->CheckState(), 1) << "partly checked";

    // Equally labelled siblings follow.
    auto twin = TreeItem::CreatePropertyItem(qvtl::QvID::Generate(), QStringLiteral("a"), "a2", {}, 0x403);
    // The twin shares only the label "a" with the first child; its identifier and its third
    // argument differ. The label is therefore what ties the two together.
    model.InsertItem(group, 4, twin);
    ASSERT_TRUE(model.setData(model.IndexFromItem(children[0]), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(twin->CheckState(), 2);
    // The change goes the other way this time, from the twin to the first child, which the step
    // before had set to 2.
    ASSERT_TRUE(model.setData(model.IndexFromItem(twin), QStringLiteral("0"), Qt::CheckStateRole));
    EXPECT_EQ(children[0]->CheckState(), 0) << "text is converted like QVariant::toInt";

    // Rows without a check box and other roles refuse.
    EXPECT_FALSE(model.setData(model.IndexFromItem(rows[0]), 0, Qt::CheckStateRole));
    EXPECT_FALSE(model.setData(model.IndexFromItem(children[0]), QStringLiteral("x"), Qt::EditRole));
    EXPECT_EQ(rows[0]->CheckState(), 2);
}

// Asserts little itself. A real view and the fatal tester follow a mixed run of changes, so wrong
// signals or counts show up as an aborted run.
TEST_F(PropertyTreeItemModelTest, TesterFollowsAViewThroughEveryChange)
{
    QTreeView view;
    view.setModel(&model);
    view.expandAll();
    for (int i = 0; i < 20; ++i)
        model.InsertItem(rows[i % 3], i % 2, Group("row"));
    // Takes second with everything below it, the leaf included, under first and leaves first and
    // third at the top. The leaf then goes to the top and third is removed, so two top rows
    // remain: leaf and first.
    model.MoveItem(rows[1], rows[0], 0);
    model.MoveItem(leaf, root, 0);
    model.RemoveItem(rows[2]);
    model.setData(model.IndexFromItem(leaf), 0, Qt::CheckStateRole);
    // A null root is accepted and leaves an empty model. The rows live on because the fixture
    // holds them, so setting the root again brings back the same two top rows.
    model.SetRootItem(nullptr);
    EXPECT_EQ(model.rowCount(), 0);
    model.SetRootItem(root);
    EXPECT_EQ(model.rowCount(), 2);
}

// The row changes of one batch reach a view as one layout change: no row signals, persistent
// indexes found again from their rows (moved rows at their new places, rows that left the tree
// and the rows below them invalid, also when freed), and Qt's tester content throughout.
TEST_F(PropertyTreeItemModelTest, ABatchReportsItsRowChangesAsOneLayoutChange)
{
    QTreeView view;
    view.setModel(&model);
    view.expandAll();
    const QPersistentModelIndex first = model.IndexFromItem(rows[0]);
    // Points at the value column on purpose: finding the row again is not enough, the column has
    // to be kept as well.
    const QPersistentModelIndex secondValue = model.IndexFromItem(rows[1]).sibling(1, 1);
    const QPersistentModelIndex third = model.IndexFromItem(rows[2]);
    const QPersistentModelIndex leafIndex = model.IndexFromItem(leaf);
    auto fresh = Group("fresh");
    auto freshChild = Group("fresh child");
    fresh->AppendChild(freshChild);

    // `QSignalSpy` can only record arguments of types known to the meta-type system, and both
    // layout signals carry these two.
    qRegisterMetaType<QList<QPersistentModelIndex>>();
    qRegisterMetaType<QAbstractItemModel::LayoutChangeHint>();
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy aboutToChange(&model, &QAbstractItemModel::layoutAboutToBeChanged);
    QSignalSpy changed(&model, &QAbstractItemModel::layoutChanged);

    model.BeginBatch();
    EXPECT_FALSE(model.HasUnreportedChanges()) << "nothing changed yet";
    // The top rows through the batch: fresh, first, second, third; after the move fresh, first,
    // third, second; without third and fresh first, second; and with fresh back at 1 first, fresh,
    // second. Second therefore ends at row 2.
    model.InsertItem(root, 0, fresh);
    model.BeginBatch();
    model.MoveItem(rows[1], root, 3);
    model.EndBatch();
    EXPECT_EQ(changed.count(), 0) << "an inner level reports nothing";
    model.RemoveItem(rows[2]);
    model.RemoveItem(fresh);
    model.InsertItem(root, 1, fresh);
    EXPECT_TRUE(model.HasUnreportedChanges());
    EXPECT_EQ(model.IndexFromItem(rows[1]).row(), 2) << "the model's own rows are current";
    // Gives up the test's reference to the removed row before the batch closes. The persistent
    // index on it still carries the old pointer, so closing the batch must not read the row
    // through it.
    rows[2].reset();
    model.EndBatch();

    EXPECT_EQ(inserted.count() + removed.count() + moved.count(), 0);
    EXPECT_EQ(aboutToChange.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(model.IsBatching());
    EXPECT_EQ(QModelIndex(first), model.IndexFromItem(rows[0]));
    EXPECT_EQ(first.row(), 0);
    EXPECT_EQ(secondValue.row(), 2);
    EXPECT_EQ(secondValue.column(), 1);
    EXPECT_EQ(secondValue.internalPointer(), rows[1].get());
    EXPECT_FALSE(third.isValid()) << "removed and freed";
    // The parent of an index is in column 0, so it is compared with the first column of second's
    // new row and not with `secondValue` itself.
    EXPECT_EQ(leafIndex.parent(), QModelIndex(secondValue.sibling(2, 0)));
    EXPECT_EQ(model.IndexFromItem(freshChild).parent(), model.IndexFromItem(fresh));
    EXPECT_EQ(model.rowCount(), 3);

    // A change of a row's data within a batch is reported after the rows it belongs to.
    std::vector<const char*> order;
    QObject::connect(&model, &QAbstractItemModel::layoutChanged, &view, [&] { order.push_back("layout"); });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &view, [&] { order.push_back("data"); });
    model.BeginBatch();
    model.RemoveItem(fresh);
    const QModelIndex leafNow = model.IndexFromItem(leaf);
    // Sent while the removal is still unreported. A view that got it now would hold old rows
    // against a new index, so the layout change has to go out first.
    emit model.dataChanged(leafNow, leafNow);
    model.EndBatch();
    ASSERT_GE(order.size(), 2u);
    EXPECT_STREQ(order.front(), "layout");
    // One layout change came from the first batch and one was sent ahead of the data change, so
    // closing this batch adds none.
    EXPECT_EQ(changed.count(), 2) << "the close had nothing left to report";
}

// Rows deep below a row that leaves in a batch: indexes on those freed with it turn invalid,
// one on a row taken out of the removed part and put back elsewhere in the same batch follows
// it there, and a row that left twice is still found at its last place.
TEST_F(PropertyTreeItemModelTest, ABatchFindsIndexesBelowARemovedRowAgain)
{
    QTreeView view;
    view.setModel(&model);
    auto middle = Group("middle");
    auto gone = Group("gone");
    auto kept = Group("kept");
    middle->AppendChild(gone);
    middle->AppendChild(kept);
    model.InsertItem(rows[2], 0, middle);
    view.expandAll();
    const QPersistentModelIndex thirdIndex = model.IndexFromItem(rows[2]);
    const QPersistentModelIndex middleIndex = model.IndexFromItem(middle);
    const QPersistentModelIndex goneIndex = model.IndexFromItem(gone);
    const QPersistentModelIndex keptValue = model.IndexFromItem(kept).sibling(1, 1);
    const QPersistentModelIndex leafIndex = model.IndexFromItem(leaf);
    // Makes sure the indexes start out valid, since the ones expected to be invalid at the end
    // would otherwise pass without testing anything.
    ASSERT_TRUE(goneIndex.isValid() && keptValue.isValid() && leafIndex.isValid());

    model.BeginBatch();
    model.RemoveItem(rows[2]);
    // Goes through the row and not the model, because third and everything below it have already
    // left the model's tree. The model first hears of `kept` again when it is inserted below
    // first.
    middle->RemoveChild(kept);
    model.InsertItem(rows[0], 0, kept);
    model.RemoveItem(leaf);
    // A stop on the way: the leaf leaves second, spends a moment at the top, leaves again and
    // returns below second. The index has to follow the last place, not the first removal or the
    // stop.
    model.InsertItem(root, 0, leaf);
    model.RemoveItem(leaf);
    model.InsertItem(rows[1], 0, leaf);
    // All three references have to go, because each of them alone would keep its row alive. `kept`
    // survives, as it now hangs below first.
    rows[2].reset();
    middle.reset();
    gone.reset();
    model.EndBatch();

    EXPECT_FALSE(thirdIndex.isValid());
    EXPECT_FALSE(middleIndex.isValid());
    EXPECT_FALSE(goneIndex.isValid()) << "freed with the removed row";
    ASSERT_TRUE(keptValue.isValid());
    EXPECT_EQ(keptValue.internalPointer(), kept.get());
    EXPECT_EQ(keptValue.column(), 1);
    EXPECT_EQ(keptValue.parent(), model.IndexFromItem(rows[0]));
    ASSERT_TRUE(leafIndex.isValid());
    EXPECT_EQ(QModelIndex(leafIndex), model.IndexFromItem(leaf));
    EXPECT_EQ(leafIndex.parent(), model.IndexFromItem(rows[1]));
    EXPECT_EQ(model.rowCount(), 2);
}

// Rows taken one at a time from a long child list, in scattered orders and among appends and
// inserts in the middle, as a paste over many clips does at the model root: every removal is
// announced at the row's current position, the remaining rows keep their order, indexes,
// persistent indexes and identifier look-ups, and the tester stays content throughout.
TEST_F(PropertyTreeItemModelTest, ScatteredRemovalsFromALongListKeepRowsAndSignalsRight)
{
    struct Case {
        const char* name;
        // The position (among the rows still there) of each row to remove, by removal step.
        int (*pick)(int step, int left);
        // Every how many removals a new row is appended (0: never), and every how many a new row
        // is inserted in the middle.
        int appendEvery;
        int insertEvery;
    };
    // With 600 rows, "near the end" starts at 560 and then moves within the last 40 rows.
    // "scattered" takes position 13 first, then 7932 % 601 = 119, as one row was removed and two
    // were added in between. "front first" appends after each removal, so its list stays at 600.
    // At least 150 rows are left in each case, so `left` never becomes zero in the remainder.
    const Case cases[] = {
        {"front first", [](int, int) { return 3; }, 1, 0},
        {"back first", [](int, int left) { return left - 1; }, 0, 0},
        {"every third", [](int step, int left) { return (step * 3) % left; }, 2, 0},
        {"scattered", [](int step, int left) { return (step * 7919 + 13) % left; }, 3, 17},
        {"near the end", [](int step, int left) { return std::max(0, left - 40 + step % 7); }, 1, 29},
    };
    // The internal pointer is the bare row address, so comparing it with `get()` tells whether an
    // index names exactly that row and not just one with the same label.
    const auto itemAt = [](const QModelIndex& index) { return static_cast<TreeItem*>(index.internalPointer()); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto longRoot = TreeItem::CreateRoot();
        // A plain copy of the child list that gets the same changes as the model. Positions, order
        // and counts are checked against it, so it has to be updated right after each model call.
        std::vector<std::shared_ptr<TreeItem>> expected;
        for (int i = 0; i < 600; ++i) {
            auto row = TreeItem::CreateObjectItem(qvtl::QvID::Generate(), QString::number(i), 1500, 0x3);
            longRoot->AppendChild(row);
            expected.push_back(row);
        }
        model.SetRootItem(longRoot);
        QTreeView view;
        view.setModel(&model);
        // Persistent indexes on rows that stay: each must still name its row at the end.
        std::vector<std::pair<QPersistentModelIndex, std::shared_ptr<TreeItem>>> held;
        QSignalSpy aboutToRemove(&model, &QAbstractItemModel::rowsAboutToBeRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        int added = 0;
        for (int step = 0; step < 450; ++step) {
            const int at = c.pick(step, static_cast<int>(expected.size()));
            // Holds its own reference, because the row is dropped from the model and from
            // `expected` and is still asked for its parent and identifier afterwards.
            const std::shared_ptr<TreeItem> gone = expected[static_cast<std::size_t>(at)];
            ASSERT_EQ(gone->Row(), at);
            // Cleared at each step so that the count of one belongs to this removal alone.
            aboutToRemove.clear();
            model.RemoveItem(gone);
            ASSERT_EQ(aboutToRemove.size(), 1);
            EXPECT_EQ(aboutToRemove[0][1].toInt(), at);
            EXPECT_EQ(aboutToRemove[0][2].toInt(), at);
            expected.erase(expected.begin() + at);
            EXPECT_FALSE(gone->Parent());
            EXPECT_FALSE(model.IndexFromID(gone->ID()).isValid());
            if (c.appendEvery > 0 && step % c.appendEvery == 0) {
                auto row = TreeItem::CreateObjectItem(qvtl::QvID::Generate(), QStringLiteral("new"), 1500, 0x3);
                inserted.clear();
                // Five past the end on purpose: the position is cut back to the end of the list.
                // With 599 rows, 604 is asked for and the row lands at 599, which both the signal
                // and the returned index have to show.
                const QModelIndex index = model.InsertItem(longRoot, static_cast<int>(expected.size()) + 5, row);
                expected.push_back(row);
                ASSERT_EQ(inserted.size(), 1);
                EXPECT_EQ(inserted[0][1].toInt(), static_cast<int>(expected.size()) - 1);
                EXPECT_EQ(index.row(), static_cast<int>(expected.size()) - 1);
                EXPECT_EQ(itemAt(index), row.get());
                // Keeps each fifth appended row, so the persistent indexes are spread over the run
                // without covering every new row.
                if (++added % 5 == 0)
                    held.emplace_back(index, row);
            }
            if (c.insertEvery > 0 && step % c.insertEvery == 0) {
                auto row = TreeItem::CreateObjectItem(qvtl::QvID::Generate(), QStringLiteral("mid"), 1500, 0x3);
                const int middle = static_cast<int>(expected.size()) / 2;
                const QModelIndex index = model.InsertItem(longRoot, middle, row);
                expected.insert(expected.begin() + middle, row);
                EXPECT_EQ(index.row(), middle);
                held.emplace_back(index, row);
            }
            if (step % 50 == 0) {
                // Indexes and look-ups read while removals are still pending in the list.
                ASSERT_EQ(model.rowCount(), static_cast<int>(expected.size()));
                // Looks at each 37th row only, which reaches all parts of the list while keeping
                // the check cheap enough to repeat during the run.
                for (std::size_t i = 0; i < expected.size(); i += 37) {
                    const QModelIndex index = model.index(static_cast<int>(i), 0);
                    EXPECT_EQ(itemAt(index), expected[i].get());
                    EXPECT_EQ(model.IndexFromID(expected[i]->ID()), index);
                    EXPECT_EQ(expected[i]->Row(), static_cast<int>(i));
                }
            }
            // `EXPECT` failures do not stop a test. Once the model and `expected` disagree, the
            // later steps would only repeat the same failure hundreds of times.
            if (HasFailure())
                return;
        }
        ASSERT_EQ(model.rowCount(), static_cast<int>(expected.size()));
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(itemAt(model.index(static_cast<int>(i), 0)), expected[i].get()) << i;
            EXPECT_EQ(model.IndexFromItem(expected[i]).row(), static_cast<int>(i));
        }
        for (const auto& [index, row] : held) {
            const auto place = std::find(expected.begin(), expected.end(), row);
            // A row that was added can be picked for removal at a later step. Its persistent index
            // then has to be invalid, not moved on to a neighbour.
            if (place == expected.end()) {
                EXPECT_FALSE(index.isValid());
            } else {
                ASSERT_TRUE(index.isValid());
                EXPECT_EQ(index.row(), place - expected.begin());
                EXPECT_EQ(itemAt(index), row.get());
            }
        }
        // The list read whole is the same rows in the same order, with no empty entries.
        EXPECT_EQ(longRoot->Children(), expected);
        EXPECT_EQ(longRoot->ChildCount(), static_cast<int>(expected.size()));
        // Puts the fixture's tree back while this case's rows still exist, so the model has let go
        // of them before the local references end.
        model.SetRootItem(root);
    }
}
