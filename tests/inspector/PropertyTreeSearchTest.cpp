// The property tree's search proxy: the operator grammar, matching against a row's own and
// inherited strings, typed searches with their expansion, row flags, root-item mode, item
// filters and sorting, in a real shown tree with a real search box.

#include "common/rows/PropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "inspector/PropertyTree.h"
#include "inspector/PropertyTreeFilterProxyModel.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace kesp::ui::common;
using Proxy = PropertyTreeFilterProxyModel;

// BuildExpression splits the text at the operator FindSplitOperator picks, then does the same to
// both halves. The comma is split first, so it binds loosest. Among the other operators the last
// one is split first, which groups a chain from the left: "A + B + C" becomes (A and B) and C.
TEST(SearchExpression, NormalisingBracketsEveryOperator)
{
    // Reading one case through: "A + B, C" splits at the comma into "A + B" and "C", and the left
    // half splits again at its plus, giving (((A)+(B)),(C)). Spaces around an operand are dropped,
    // an absent operand becomes an empty pair of brackets, and a bracket that is never closed
    // still gives a balanced result.
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("A + B, C"), QStringLiteral("(((A)+(B)),(C))")},
        {QStringLiteral("A, B + C"), QStringLiteral("((A),((B)+(C)))")},
        {QStringLiteral("A + B + C"), QStringLiteral("(((A)+(B))+(C))")},
        {QStringLiteral("(A, B) + C"), QStringLiteral("(((A),(B))+(C))")},
        {QStringLiteral("Anti-aliasing"), QStringLiteral("((Anti)-(aliasing))")},
        {QStringLiteral("A:B"), QStringLiteral("((A):(B))")},
        {QStringLiteral("   "), QStringLiteral("()")},
        {QString(), QStringLiteral("()")},
        {QStringLiteral("A +"), QStringLiteral("((A)+())")},
        {QStringLiteral("+ A"), QStringLiteral("(()+(A))")},
        {QStringLiteral("(motion blur"), QStringLiteral("(motion blur)")},
        {QStringLiteral("A, B: C - D"), QStringLiteral("((A),(((B):(C))-(D)))")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Proxy::BuildExpression(c.first), c.second) << c.first.toStdString();

    // Positions count from zero in the text as given, spaces included. In "A + B + C" the
    // operators stand at 2 and 6 and the answer is 6, the last one. In "(A, B) + C" the comma at 2
    // lies inside brackets and is passed over for the plus at 7. Without an operator outside
    // brackets the answer is -1.
    const std::vector<std::pair<QString, int>> splits{
        {QStringLiteral("A, B + C"), 1},      {QStringLiteral("A + B + C"), 6},    {QStringLiteral("(A, B) + C"), 7},
        {QStringLiteral("Anti-aliasing"), 4}, {QStringLiteral("plain words"), -1}, {QStringLiteral("(a)"), -1},
    };
    for (const auto& s : splits)
        EXPECT_EQ(Proxy::FindSplitOperator(s.first), s.second) << s.first.toStdString();
}

TEST(SearchExpression, HostileTextsFinishWithoutCrashing)
{
    // The three texts are 200000, 300000 and 400001 characters long: a flat chain, brackets that
    // are never closed, and brackets that are. Reading every operator by recursion would need a
    // hundred thousand nested calls, so these texts check that the depth is bounded in both the
    // building and the matching.
    const QString chain = QStringLiteral("a+").repeated(100000);
    const QString nested = QStringLiteral("(a+").repeated(100000);
    const QString closed = QStringLiteral("(a+").repeated(100000) + QStringLiteral("a") + QString(100000, ')');
    for (const QString* text : {&chain, &nested, &closed}) {
        QElapsedTimer clock;
        clock.start();
        const QString expression = Proxy::BuildExpression(*text);
        EXPECT_TRUE(expression.startsWith(QLatin1Char('(')) && expression.endsWith(QLatin1Char(')')));

        PropertyTreeItemModel model;
        auto root = TreeItem::CreateRoot();
        root->AppendChild(TreeItem::CreateGroupItem(QStringLiteral("a"), 2102, 0x1003));
        model.SetRootItem(root);
        Proxy proxy;
        // A bare QSortFilterProxyModel reads Qt::DisplayRole. The rows' search strings are
        // answered under Qt::UserRole, so a proxy used without a PropertyTree has to be told so
        // before it matches anything.
        proxy.setFilterRole(Qt::UserRole);
        proxy.setSourceModel(&model);
        // Only the operators near the top are read as such; the deep rest is one long word.
        EXPECT_FALSE(proxy.Matches(model.index(0, 0), expression, true));
        // The time is printed for information and no limit is checked, so a slow machine does not
        // fail the test.
        std::cout << "[ hostile ] " << text->size() << " characters: " << clock.elapsed() << " ms\n";
    }
    // A text within the depth reads as the grammar says.
    EXPECT_EQ(Proxy::BuildExpression(QStringLiteral("a+").repeated(3) + QStringLiteral("a")),
              QStringLiteral("((((a)+(a))+(a))+(a))"));
}

namespace {

// root ─ Layer 1 ─ Transform ─ Position
//        │                  └ Anti-aliasing
//        └ Blur ("Gaussian") ─ Motion blur
//                             └ Radius
//        Layer 2 (hidden flag 0x08 row "Secret" below)
//        Empty group (flag 0x80, no shown child)
struct SearchTree {
    // The rows are linked together first and the model gets the finished tree in a single
    // SetRootItem call. The root has to be created before any row, because Object falls back to it
    // when no parent is given.
    SearchTree()
    {
        root = TreeItem::CreateRoot();
        layer1 = Object("Layer 1");
        transform = Group(layer1, "Transform");
        position = Property(transform, "Position");
        antiAliasing = Property(transform, "Anti-aliasing");
        blur = Object("Blur", layer1);
        // The extra term does not appear in the label, so a search for "gaussian" can only find
        // Blur through its search terms, and Blur's children only by inheriting them.
        blur->SetSearchTerms({QStringLiteral("Gaussian")});
        motionBlur = Property(blur, "Motion blur");
        radius = Property(blur, "Radius");
        layer2 = Object("Layer 2");
        secret = Property(layer2, "Secret", 0x08 | 0x03);
        // 0x1083 is the usual 0x1003 with 0x80 added. The group does have a child, but that child
        // is made invisible below, so the group counts as empty for the filter until the child is
        // shown again.
        emptyGroup = Group(root, "Empty", 0x1083);
        hiddenChild = Property(emptyGroup, "Hidden child");
        hiddenChild->SetVisible(false, nullptr);
        model.SetRootItem(root);
    }

    // Builds an object row under the given parent, or directly under the root when the parent is
    // null.
    std::shared_ptr<TreeItem> Object(const char* label, const std::shared_ptr<TreeItem>& parent = nullptr)
    {
        auto row = TreeItem::CreateObjectItem(qvtl::QvID::Generate(), QString::fromLatin1(label), 1500, 0x1003);
        (parent ? parent : root)->AppendChild(row);
        return row;
    }
    std::shared_ptr<TreeItem> Group(const std::shared_ptr<TreeItem>& parent, const char* label, int flags = 0x1003)
    {
        auto row = TreeItem::CreateGroupItem(QString::fromLatin1(label), 2102, flags);
        parent->AppendChild(row);
        return row;
    }
    // A property takes its owner's ID from the parent row, so the parent must already exist. The
    // flags default to 0x03; Secret passes 0x08 in addition, which keeps it out of the tree
    // whatever is searched.
    std::shared_ptr<TreeItem> Property(const std::shared_ptr<TreeItem>& parent, const char* label, int flags = 0x03)
    {
        auto row = TreeItem::CreatePropertyItem(parent->OwnerID(), QString::fromLatin1(label), label, {}, flags);
        parent->AppendChild(row);
        return row;
    }

    PropertyTreeItemModel model;
    std::shared_ptr<TreeItem> root, layer1, transform, position, antiAliasing, blur, motionBlur, radius, layer2, secret,
        emptyGroup, hiddenChild;
};

} // namespace

// Matches is asked directly with indexes of the source model, so neither a view nor a filter pass
// is involved and the answers depend only on the rows' strings and the expression. The names that
// match are collected in a set, which makes the comparison independent of order.
TEST(SearchMatching, OwnAndInheritedStringsWithEveryOperator)
{
    SearchTree tree;
    Proxy proxy;
    proxy.setFilterRole(Qt::UserRole);
    proxy.setSourceModel(&tree.model);
    const std::map<std::string, std::shared_ptr<TreeItem>> rows{
        {"Position", tree.position}, {"Anti-aliasing", tree.antiAliasing},
        {"Blur", tree.blur},         {"Motion blur", tree.motionBlur},
        {"Radius", tree.radius},     {"Transform", tree.transform},
        {"Layer 1", tree.layer1},
    };
    struct Case {
        const char* text;
        std::set<std::string> matching;
    };
    // Words separated by spaces must all be found, though each may come from the row or from a row
    // above it: "layer radius" finds Radius, with "layer" inherited from Layer 1. "Anti-aliasing"
    // finds nothing because the hyphen is the minus operator, and the one row containing "anti"
    // also contains "aliasing". An empty operand fails on the right of a plus but passes on the
    // left.
    const std::vector<Case> cases{
        {"radius", {"Radius"}},
        {"RADIUS", {"Radius"}},
        {"gaussian", {"Blur", "Motion blur", "Radius"}},
        {"blur - motion", {"Blur", "Radius"}},
        {"transform:position", {"Position"}},
        {"layer:position", {"Position"}},
        {"position:transform", {}},
        {"layer radius", {"Radius"}},
        {"radius position", {}},
        {"(position, radius) + layer", {"Position", "Radius"}},
        {"position, radius + blur", {"Position", "Radius"}},
        {"radius +", {}},
        {"+ radius", {"Radius"}},
        {"Anti-aliasing", {}},
        {"aliasing", {"Anti-aliasing"}},
        {"transform", {"Transform", "Position", "Anti-aliasing"}},
    };
    for (const Case& c : cases) {
        const QString expression = Proxy::BuildExpression(QString::fromLatin1(c.text));
        std::set<std::string> matching;
        for (const auto& row : rows) {
            if (proxy.Matches(tree.model.IndexFromItem(row.second), expression, true))
                matching.insert(row.first);
        }
        EXPECT_EQ(matching, c.matching) << c.text;
    }
    // The empty expression gives the asked-for result; a row without strings matches no word.
    EXPECT_TRUE(proxy.Matches(tree.model.IndexFromItem(tree.radius), QStringLiteral("()"), true));
    EXPECT_FALSE(proxy.Matches(tree.model.IndexFromItem(tree.radius), QStringLiteral("()"), false));
    // An invalid index has no strings, its own or inherited, so a word cannot match it even when
    // the third argument is true.
    EXPECT_FALSE(proxy.Matches(QModelIndex(), QStringLiteral("(x)"), true));
}

namespace {

// Wires a search box to a shown property tree, as in use: a change of the text starts the proxy's
// timer, the timer runs the filter pass, and the pass ends with FilterWasApplied. Tests go through
// Type for that whole path, or call the proxy directly to skip the delay.
class SearchFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        layout = new QVBoxLayout(&window);
        search = new QLineEdit(&window);
        view = new PropertyTree(&window);
        layout->addWidget(search);
        layout->addWidget(view);
        view->SetSourceModel(&tree.model);
        view->FilterProxyModel()->SetSearchText(search);
        // The tester listens to the proxy for the rest of the test and checks each change it
        // announces against the rules of Qt's item models. In Fatal mode a broken rule ends the
        // program, so every test of this fixture also checks the proxy's signals, even where it
        // asserts little itself.
        tester = std::make_unique<QAbstractItemModelTester>(view->FilterProxyModel(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        window.resize(400, 600);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    Proxy* proxy() const { return view->FilterProxyModel(); }
    // Maps a row to the proxy. The result is invalid when the filter rejects the row, which is
    // what Shown relies on; a row inside a collapsed branch still maps to a valid index and counts
    // as shown.
    QModelIndex At(const std::shared_ptr<TreeItem>& item) const
    {
        return proxy()->mapFromSource(tree.model.IndexFromItem(item));
    }
    bool Shown(const std::shared_ptr<TreeItem>& item) const { return At(item).isValid(); }
    bool Expanded(const std::shared_ptr<TreeItem>& item) const { return view->isExpanded(At(item)); }

    // Types the text as a user would and waits for the delayed filter pass.
    void Type(const QString& text)
    {
        // The spy has to exist before the first key, or an early pass would go unnoticed.
        QSignalSpy applied(proxy(), &Proxy::FilterWasApplied);
        // Selecting everything makes the first key replace the old text instead of adding to it,
        // and lets a single Backspace empty the box.
        search->selectAll();
        if (text.isEmpty())
            QTest::keyClick(search, Qt::Key_Backspace);
        else
            QTest::keyClicks(search, text);
        EXPECT_EQ(applied.count(), 0) << "nothing is filtered before the delay";
        EXPECT_TRUE(proxy()->SearchTimer()->isActive());
        EXPECT_TRUE(proxy()->SearchTimer()->isSingleShot());
        EXPECT_EQ(proxy()->SearchTimer()->interval(), 500);
        // The limit is far above the 500 ms delay so that a busy machine still passes. Typing
        // "RADIUS" sends six keys, yet one pass must follow, so each key has to restart the timer.
        // A failed ASSERT here leaves only this function, and the calling test goes on.
        ASSERT_TRUE(applied.wait(20000));
        QCoreApplication::processEvents();
        ASSERT_EQ(applied.count(), 1) << "one pass after the last key";
    }

    // The order of these members matters when they are destroyed in reverse: the tester goes
    // first, then the window with the view and proxy it owns, and last the tree whose model they
    // read.
    SearchTree tree;
    QWidget window;
    QVBoxLayout* layout = nullptr;
    QLineEdit* search = nullptr;
    PropertyTree* view = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

} // namespace

TEST_F(SearchFixture, FlagsHideRowsWithoutASearch)
{
    EXPECT_TRUE(Shown(tree.layer1));
    EXPECT_TRUE(Shown(tree.layer2));
    EXPECT_FALSE(Shown(tree.secret)) << "flag 0x08 is never shown";
    EXPECT_FALSE(Shown(tree.emptyGroup)) << "flag 0x80 without a shown child";
    EXPECT_EQ(tree.secret->State() & TreeItem::StateAcceptedInTree, 0u);
    EXPECT_NE(tree.radius->State() & TreeItem::StateAcceptedInTree, 0u);

    // Making the child visible is enough to bring back its group, since 0x80 hides a group only
    // while it has no shown child. Refreshing the child therefore has to reach the row above it as
    // well.
    tree.hiddenChild->SetVisible(true, nullptr);
    view->RefreshItem(tree.hiddenChild);
    EXPECT_TRUE(Shown(tree.emptyGroup));
    EXPECT_TRUE(Shown(tree.hiddenChild));

    // The new value has 0x02 but not 0x01. A tree in root-item mode looks at 0x02 instead, so the
    // two kinds of tree can show different rows of one model.
    tree.layer2->SetItemFlags(0x02);
    view->RefreshItem(tree.layer2);
    EXPECT_FALSE(Shown(tree.layer2)) << "an ordinary tree needs item flag 0x01";
}

TEST_F(SearchFixture, TypedSearchExpandsAndClearingRestores)
{
    // This is the only row opened by hand, so it is the only one that may still be open once the
    // search is cleared at the end.
    view->expand(At(tree.layer1));
    EXPECT_EQ(
        search->toolTip(),
        QStringLiteral("Search operators:\n\n'A + B' - all results contain A and B.\n'A, B' - all results match A "
                       "or B.\n'A - B' - all results contain A and not B.\n'A:B' - all results match B and are a "
                       "child of A.\n\n Brackets () can also be used to form more complex searches."));

    Type(QStringLiteral("RADIUS"));
    EXPECT_TRUE(Shown(tree.radius));
    EXPECT_FALSE(Shown(tree.motionBlur));
    EXPECT_FALSE(Shown(tree.position));
    EXPECT_FALSE(Shown(tree.layer2));
    EXPECT_FALSE(Shown(tree.secret));
    EXPECT_TRUE(Expanded(tree.layer1));
    EXPECT_TRUE(Expanded(tree.blur)) << "a parent shown for its descendants is expanded";
    EXPECT_NE(tree.blur->State() & TreeItem::StateExpanded, 0u);
    EXPECT_EQ(tree.radius->State() & TreeItem::StateExpanded, 0u) << "a match itself is not expanded";

    // A new text first collapses what the previous one expanded.
    Type(QStringLiteral("position"));
    EXPECT_TRUE(Shown(tree.position));
    EXPECT_FALSE(Shown(tree.radius));
    EXPECT_TRUE(Expanded(tree.transform));
    EXPECT_EQ(tree.blur->State() & TreeItem::StateExpanded, 0u);

    // Clearing collapses the search's expansions and re-expands what was open before.
    Type(QString());
    EXPECT_TRUE(Shown(tree.layer2));
    EXPECT_TRUE(Expanded(tree.layer1));
    EXPECT_FALSE(Expanded(tree.transform));
    EXPECT_FALSE(Expanded(tree.blur));
}

TEST_F(SearchFixture, ClearingRestoresRowsOpenUnderACollapsedRowAndRowsTheSearchHid)
{
    // Open rows below a closed one, and an open row the next search hides: all are open again
    // once the search is cleared, the closed one still closed.
    view->expand(At(tree.layer1));
    view->expand(At(tree.transform));
    view->expand(At(tree.blur));
    view->collapse(At(tree.layer1));
    // QTreeView keeps the expansion of rows below a collapsed one, so Blur still counts as
    // expanded although it can't be seen. That hidden state is what the search must remember.
    ASSERT_TRUE(Expanded(tree.blur));

    Type(QStringLiteral("radius"));
    EXPECT_FALSE(Shown(tree.transform));
    // The second search follows the first without clearing. What is restored later must be the
    // state from before the first search; a snapshot taken here would hold the first search's
    // expansions and would lack the rows it hid.
    Type(QStringLiteral("layer 2"));
    EXPECT_FALSE(Shown(tree.blur));

    Type(QString());
    EXPECT_FALSE(Expanded(tree.layer1));
    EXPECT_TRUE(Expanded(tree.transform));
    EXPECT_TRUE(Expanded(tree.blur));
    view->expand(At(tree.layer1));
    // visualRect is empty for a row that is not laid out, so a valid rectangle proves that every
    // row above this one is open. Layer 1 had to be opened by hand first.
    EXPECT_TRUE(view->visualRect(At(tree.position)).isValid());
    EXPECT_TRUE(view->visualRect(At(tree.radius)).isValid());
}

TEST_F(SearchFixture, FilterVerdictsSetTheShownBitAndCollapsingClosesOnlyTheRowsTheFilterOpened)
{
    // The verdict shows in the layer-timeline tree's bit; the controls-panel bit stays.
    const uint32_t controlsBit = tree.radius->State() & TreeItem::StateAcceptedInTimeline;
    proxy()->StoreFilterResult(tree.radius, false);
    EXPECT_EQ(tree.radius->State() & TreeItem::StateAcceptedInTree, 0u);
    proxy()->StoreFilterResult(tree.radius, true);
    EXPECT_NE(tree.radius->State() & TreeItem::StateAcceptedInTree, 0u);
    EXPECT_EQ(tree.radius->State() & TreeItem::StateAcceptedInTimeline, controlsBit);

    // Nothing opened by a filter: nothing closes.
    view->expand(At(tree.layer1));
    proxy()->CollapseFilterExpandedItems();
    EXPECT_TRUE(Expanded(tree.layer1));

    Type(QStringLiteral("radius"));
    ASSERT_TRUE(Expanded(tree.blur));
    // Transform is rejected by the search for "radius", so its bit is set by hand here. Collapsing
    // reaches rows through the proxy, where Transform has no index, and must not clear a bit that
    // belongs to a hidden row.
    tree.transform->SetStateFlags(TreeItem::StateExpanded, true);
    proxy()->CollapseFilterExpandedItems();
    EXPECT_FALSE(Expanded(tree.blur));
    EXPECT_EQ(tree.blur->State() & TreeItem::StateExpanded, 0u);
    EXPECT_FALSE(Shown(tree.transform));
    EXPECT_NE(tree.transform->State() & TreeItem::StateExpanded, 0u) << "a row the filter hides keeps its bit";

    // The proxy's own re-entrant filtering still works afterwards.
    Type(QStringLiteral("position"));
    EXPECT_TRUE(Shown(tree.position));
    EXPECT_TRUE(Expanded(tree.transform));
}

TEST_F(SearchFixture, SpacesOnlyIsAnActiveSearchThatShowsEverythingAllowed)
{
    // Three spaces normalise to the empty expression, which accepts whatever it is asked for. The
    // text is still not empty, so a filter pass runs, and only the rows' flags decide what is
    // shown.
    Type(QStringLiteral("   "));
    EXPECT_TRUE(Shown(tree.layer1));
    EXPECT_TRUE(Shown(tree.radius));
    EXPECT_FALSE(Shown(tree.secret));
    EXPECT_FALSE(Expanded(tree.layer1)) << "nothing is expanded for the empty expression";
}

TEST_F(SearchFixture, EveryTextIsAccepted)
{
    for (const QString& text : {QStringLiteral("(("), QStringLiteral("))"), QStringLiteral(":"), QStringLiteral("-"),
                                QStringLiteral("a,,b"), QStringLiteral("(a+").repeated(2000)}) {
        search->setText(text);
        // Calling ApplyFilter directly skips the 500 ms delay for each text. The assertion is
        // deliberately weak: the point is that the pass returns and that the model tester finds no
        // broken rule.
        proxy()->ApplyFilter();
        EXPECT_TRUE(view->isVisible());
    }
}

TEST_F(SearchFixture, FilterIdsWithAndWithoutExpanding)
{
    view->expand(At(tree.layer1));
    // The rows above Radius are kept so that it can be reached, though neither it nor they are
    // expanded, because the second argument is false.
    proxy()->SetFilterIDs({tree.radius}, false);
    EXPECT_TRUE(Shown(tree.radius));
    EXPECT_TRUE(Shown(tree.blur));
    EXPECT_FALSE(Shown(tree.position));
    EXPECT_FALSE(Shown(tree.layer2));
    EXPECT_FALSE(Expanded(tree.blur)) << "nothing expanded without expandMatches";

    // A new call replaces the earlier set of items instead of adding to it, so Radius has to be
    // named again to stay.
    proxy()->SetFilterIDs({tree.radius, tree.position}, true);
    EXPECT_TRUE(Shown(tree.position));
    EXPECT_TRUE(Expanded(tree.blur));
    EXPECT_TRUE(Expanded(tree.transform));

    proxy()->ClearFilterIDs();
    EXPECT_TRUE(Shown(tree.layer2));
    EXPECT_FALSE(Expanded(tree.blur));
    EXPECT_TRUE(Expanded(tree.layer1)) << "what was open before comes back";

    // A typed search together with item filters needs both.
    proxy()->SetFilterIDs({tree.radius, tree.motionBlur}, false);
    Type(QStringLiteral("blur"));
    EXPECT_TRUE(Shown(tree.motionBlur));
    EXPECT_TRUE(Shown(tree.radius)) << "Radius inherits Blur's strings";
    EXPECT_FALSE(Shown(tree.position));
}

TEST_F(SearchFixture, RootItemModeShowsOneBranch)
{
    auto timelineTree = std::make_unique<PropertyTree>();
    timelineTree->SetOptions(PropertyTree::OptionRootItem);
    timelineTree->SetSourceModel(&tree.model);
    Proxy* p = timelineTree->FilterProxyModel();
    auto at = [&](const std::shared_ptr<TreeItem>& item) { return p->mapFromSource(tree.model.IndexFromItem(item)); };
    EXPECT_FALSE(at(tree.layer1).isValid()) << "no root item: nothing";

    // Clears 0x02, turning 0x1003 into 0x1001 for the two groups of flags, before the root item is
    // set, so that the pass which follows sees it. Layer 1 must pass all the same because it is
    // the root item, while Transform is rejected.
    for (const auto& row : {tree.layer1, tree.transform, tree.position})
        row->SetItemFlags(row->ItemFlags() & ~0x02);
    timelineTree->SetRootItem(tree.layer1);
    EXPECT_TRUE(at(tree.layer1).isValid()) << "the root item always passes";
    EXPECT_EQ(timelineTree->rootIndex(), at(tree.layer1));
    EXPECT_FALSE(at(tree.layer2).isValid());
    EXPECT_TRUE(at(tree.radius).isValid());
    EXPECT_FALSE(at(tree.transform).isValid()) << "rows need item flag 0x02 here";
    EXPECT_NE(tree.radius->State() & TreeItem::StateAcceptedInTimeline, 0u);
}

TEST_F(SearchFixture, SortingIsNumericWithPinnedGroups)
{
    class SortedModel : public PropertyTreeItemModel {
    public:
        QVariant data(const QModelIndex& index, int role) const override
        {
            if (index.isValid() && role == Proxy::SortRole)
                return PropertyTreeItemModel::data(index, Qt::DisplayRole);
            // QHash::value gives 0 for a label that is not listed, so the plain layers all fall
            // into group 0, while Favourites is in group 1 and Recent in group 2.
            if (index.isValid() && role == Proxy::SortGroupRole)
                return groups.value(PropertyTreeItemModel::data(index, Qt::DisplayRole).toString());
            return PropertyTreeItemModel::data(index, role);
        }
        QHash<QString, int> groups;
    } model;
    auto root = TreeItem::CreateRoot();
    for (const char* label : {"Layer 10", "Favourites", "Layer 2", "Recent", "Layer 1"})
        root->AppendChild(TreeItem::CreateGroupItem(QString::fromLatin1(label), 2102, 0x1003));
    model.groups = {{QStringLiteral("Favourites"), 1}, {QStringLiteral("Recent"), 2}};
    model.SetRootItem(root);
    PropertyTree sorted;
    sorted.SetSourceModel(&model);
    auto labels = [&] {
        QStringList out;
        for (int row = 0; row < sorted.model()->rowCount(); ++row)
            out << sorted.model()->index(row, 0).data().toString();
        return out;
    };
    sorted.FilterProxyModel()->sort(0, Qt::AscendingOrder);
    EXPECT_EQ(labels(), (QStringList{"Favourites", "Layer 1", "Layer 2", "Layer 10", "Recent"}));
    // Only the rows of group 0 turn round. Group 1 stays at the top and group 2 at the bottom in
    // both directions, and the numbers in the labels compare as numbers, so Layer 10 is next to
    // Layer 2 and not next to Layer 1.
    sorted.FilterProxyModel()->sort(0, Qt::DescendingOrder);
    EXPECT_EQ(labels(), (QStringList{"Favourites", "Layer 10", "Layer 2", "Layer 1", "Recent"}));
}

TEST_F(SearchFixture, TesterFollowsSearchesAndStructureChanges)
{
    Type(QStringLiteral("blur"));
    auto added = TreeItem::CreatePropertyItem(tree.blur->ID(), QStringLiteral("Blur amount"), "amount", {}, 3);
    // The new row's own label contains "blur", so it must pass the search that is active at the
    // insertion, without another filter pass being typed.
    tree.model.InsertItem(tree.blur, 0, added);
    EXPECT_TRUE(Shown(added));
    // The changes are made while a search is active: a shown row moves to another parent, a shown
    // row disappears, the search is cleared although its expansions involve changed rows, and
    // finally the model is reset. The model tester checks each step.
    tree.model.MoveItem(added, tree.transform, 0);
    tree.model.RemoveItem(tree.radius);
    Type(QString());
    tree.model.SetRootItem(tree.root);
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_TRUE(Shown(tree.layer1));
}

TEST(SearchMatching, ADerivedModelsSearchStringsAreUsed)
{
    // A model that answers the search role itself (as the timeline's does) is asked for it.
    class TaggedModel : public PropertyTreeItemModel {
    public:
        QVariant data(const QModelIndex& index, int role) const override
        {
            QVariant value = PropertyTreeItemModel::data(index, role);
            // Beta is row 1 of the group and gets "mark1"; the group itself is row 0 and gets
            // "mark0". "mark0 beta" can therefore match Beta only if the group's string is fetched
            // through this override too.
            if (role == Qt::UserRole && index.isValid())
                return value.toStringList() << QStringLiteral("mark%1").arg(index.row());
            return value;
        }
    } model;
    auto root = TreeItem::CreateRoot();
    auto group = TreeItem::CreateGroupItem(QStringLiteral("Group"), 2102, 0x1003);
    root->AppendChild(group);
    for (const char* label : {"Alpha", "Beta"})
        group->AppendChild(
            TreeItem::CreatePropertyItem(qvtl::QvID::Generate(), QString::fromLatin1(label), label, {}, 3));
    model.SetRootItem(root);

    PropertyTree tree;
    tree.SetSourceModel(&model);
    Proxy* proxy = tree.FilterProxyModel();
    const QModelIndex beta = model.index(1, 0, model.index(0, 0));
    EXPECT_TRUE(proxy->Matches(beta, Proxy::BuildExpression(QStringLiteral("MARK1")), true));
    EXPECT_TRUE(proxy->Matches(beta, Proxy::BuildExpression(QStringLiteral("mark0 beta")), true))
        << "the group's answer is inherited";
    EXPECT_FALSE(proxy->Matches(beta, Proxy::BuildExpression(QStringLiteral("alpha")), true));

    proxy->OnSearchTextChanged(QStringLiteral("mark1"));
    proxy->ApplyFilter();
    EXPECT_TRUE(proxy->mapFromSource(beta).isValid());
    EXPECT_FALSE(proxy->mapFromSource(model.index(0, 0, model.index(0, 0))).isValid());
}

TEST_F(SearchFixture, AClosedRowsMarkAgreesWithWhatOpeningItShows)
{
    // Layer 2's only child is never shown; Blur's first child is hidden by a flag and its second
    // is shown; an empty group's child hidden by its state.
    auto covered = tree.Property(tree.blur, "Covered", 0x08 | 0x03);
    // Moving the hidden row to the front means that looking at the first child alone would give
    // the wrong answer for Blur: the search for a shown child has to go on past it.
    tree.model.MoveItem(covered, tree.blur, 0);
    struct Case {
        const char* search;
        std::shared_ptr<TreeItem> row;
        bool hasChildren;
    };
    const std::vector<Case> cases{
        {"", tree.layer1, true},        {"", tree.layer2, false},           {"", tree.blur, true},
        {"", tree.position, false},     {"radius", tree.blur, true},        {"radius", tree.layer1, true},
        {"radius", tree.radius, false}, {"position", tree.transform, true},
    };
    for (const Case& c : cases) {
        // The first cases use an empty text while nothing has been typed. Backspace in an empty
        // box changes nothing, so Type would wait for a pass that never starts.
        if (proxy()->TypedSearchText() != QString::fromLatin1(c.search))
            Type(QString::fromLatin1(c.search));
        view->collapseAll();
        const QModelIndex at = At(c.row);
        ASSERT_TRUE(at.isValid()) << c.search << " / " << c.row->Label().toStdString();
        // Asked before the row's children are ever mapped, and again after.
        EXPECT_EQ(proxy()->hasChildren(at), c.hasChildren) << c.search << " / " << c.row->Label().toStdString();
        // rowCount makes the proxy map the children. The cheap answer given before that and the
        // exact answer after it have to agree, or a row would show an expansion mark with nothing
        // beneath it.
        EXPECT_EQ(proxy()->rowCount(at) > 0, c.hasChildren) << c.search << " / " << c.row->Label().toStdString();
        EXPECT_EQ(proxy()->hasChildren(at), c.hasChildren) << c.search << " / " << c.row->Label().toStdString();
    }
}

namespace {

/// An item model that counts the reads of the rows beneath one row.
class CountingModel : public PropertyTreeItemModel {
public:
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override
    {
        // The model's indexes carry the TreeItem pointer, so comparing it with the parent tells
        // whose children are being read. While watched is null nothing is counted.
        if (watched && parent.isValid() && parent.internalPointer() == watched)
            ++reads;
        return PropertyTreeItemModel::index(row, column, parent);
    }
    const TreeItem* watched = nullptr;
    mutable int reads = 0;
};

} // namespace

TEST(SearchLayout, ALayoutChangeReadsAClosedRowOnlyAsFarAsItsFirstShownRow)
{
    // Closed rows of many children each: after a batch of changes the tree lays out every row
    // again, and a closed row needs only to know that it has a shown child.
    CountingModel model;
    auto root = TreeItem::CreateRoot();
    std::vector<std::shared_ptr<TreeItem>> layers;
    for (int i = 0; i < 20; ++i) {
        auto layer = TreeItem::CreateObjectItem(qvtl::QvID::Generate(), QStringLiteral("Layer"), 1500, 0x1003);
        for (int c = 0; c < 40; ++c)
            layer->AppendChild(TreeItem::CreatePropertyItem(layer->OwnerID(), QStringLiteral("Property"), "p", {}, 3));
        root->AppendChild(layer);
        layers.push_back(layer);
    }
    model.SetRootItem(root);
    QWidget window;
    QVBoxLayout layout(&window);
    auto* view = new PropertyTree(&window);
    layout.addWidget(view);
    view->SetSourceModel(&model);
    window.resize(400, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();

    // Layer 3 stands before both rows removed below, so it stays where it is. Counting starts only
    // now, which leaves out the reads made when the tree was first shown.
    model.watched = layers[3].get();
    model.reads = 0;
    model.BeginBatch();
    model.RemoveItem(layers.back());
    model.RemoveItem(layers[10]);
    model.EndBatch();
    // Forces the layout at once instead of leaving it to a later event, so its reads fall inside
    // the counted stretch.
    view->doItemsLayout();
    QCoreApplication::processEvents();
    const QModelIndex closed = view->FilterProxyModel()->mapFromSource(model.IndexFromItem(layers[3]));
    ASSERT_TRUE(closed.isValid());
    EXPECT_FALSE(view->isExpanded(closed));
    EXPECT_TRUE(view->FilterProxyModel()->hasChildren(closed));
    // The count also covers the mapping and the hasChildren call just above. Reading all the
    // children would give at least 40, so a limit of 4 leaves room for a few looks at the first
    // row and no more.
    EXPECT_LE(model.reads, 4) << "a closed row's forty children were read for its mark";

    // Opened, its children are all there.
    view->expand(closed);
    EXPECT_EQ(view->FilterProxyModel()->rowCount(closed), 40);
}
