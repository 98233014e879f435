// Building, walking, linking and notifying property-tree rows.

#include "common/rows/TreeItem.h"
#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/ModelObserverAdaptor.h"
#include "common/application/KespDocument.h"
#include "common/rows/EditorDescriptors.h"
#include "engines/kivo/EditorDescriptors.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QPixmap>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace kesp::ui::common;

namespace {

// Observer that records what the model posts, keeping the field numbers and the rows in step:
// entry i of `fields` belongs to entry i of `rows`. The rows are held by shared pointer, so a
// logged row stays alive as long as the log does.
class FieldLog : public ModelObserverAdaptor<CommonModel> {
public:
    void OnMessage(const Message& message) override
    {
        // A failed ASSERT returns from OnMessage, so a message of another type never reaches the
        // static_cast below, which checks nothing at run time.
        ASSERT_EQ(message.Type(), 4);
        const auto& field = static_cast<const FieldChangeMsg&>(message);
        EXPECT_EQ(field.type, TypeTreeItem);
        EXPECT_TRUE(field.broadcast);
        EXPECT_EQ(field.marker, 1);
        fields.push_back(field.field);
        // The message carries its row as a boost::any holding exactly std::shared_ptr<TreeItem>.
        // The by-value any_cast throws boost::bad_any_cast for any other held type, a raw TreeItem
        // pointer included.
        rows.push_back(boost::any_cast<std::shared_ptr<TreeItem>>(field.object));
    }
    std::vector<int> fields;
    std::vector<std::shared_ptr<TreeItem>> rows;
};

class TestModel : public CommonModel {
public:
    explicit TestModel(const std::shared_ptr<KespDocument>& document)
        : CommonModel(ModelCompositeShot, document)
    {
    }
};

// Builds a row with a fresh identifier that belongs to no parent. It is made by make_shared
// because rows hand out shared pointers to themselves when they take children or post changes; a
// row on the stack throws there.
std::shared_ptr<TreeItem> MakeRow(int rowKind, const char* label = "row")
{
    auto row = std::make_shared<TreeItem>(qvtl::QvID::Generate(), TypeNone, QString::fromLatin1(label));
    row->SetRowKind(rowKind);
    return row;
}

// GoogleTest builds a new fixture for each test, so the log starts empty every time. The members
// depend on their order: the model is built from the document, and the log, declared last, is
// destroyed before the model it was attached to in SetUp.
class TreeItemTest : public ::testing::Test {
protected:
    void SetUp() override { log.SetModel(model); }

    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<TestModel> model = std::make_shared<TestModel>(document);
    FieldLog log;
};

} // namespace

// A setter given a model posts a message, one given nullptr changes the row silently, and setters
// that take no model post nothing. Name, visibility and enabled state are compared with the old
// value first, so setting the same value again is not reported.
TEST_F(TreeItemTest, NotifyingSettersPostOnlyRealChanges)
{
    auto row = MakeRow(TreeItem::RowProperty, "Opacity");
    row->SetState(TreeItem::StateVisible | TreeItem::StateEnabled);

    row->SetName(QStringLiteral("Opacity"), model);
    row->SetName(QStringLiteral("Fade"), model);
    // With no model the label still changes to "Other", as the check on Label() below shows, but
    // 5602 is not logged a second time.
    row->SetName(QStringLiteral("Other"), nullptr);
    row->SetVisible(false, model);
    row->SetVisible(false, model);
    row->SetEnabled(false, model);
    row->SetEnabled(false, model);
    // The editor is the exception to the comparison: both calls post 5605 although both pass 3. A
    // boost::any offers no equality, so a caller that wants to avoid repeated messages has to
    // compare for itself.
    row->SetEditor(boost::any(3), model);
    row->SetEditor(boost::any(3), model);
    row->SetStateFlags(TreeItem::StateExpanded, true);
    row->SetGroupKey("transform");

    // The eleven calls leave five entries: 5602 for "Fade", 5601 for the first hiding, 5607 for
    // the first disabling, and 5605 twice for the editor. The order is the order of the calls.
    EXPECT_EQ(log.fields, (std::vector<int>{5602, 5601, 5607, 5605, 5605}));
    for (const auto& posted : log.rows)
        EXPECT_EQ(posted, row);
    EXPECT_EQ(row->Label(), QStringLiteral("Other"));
    EXPECT_FALSE(row->IsVisible());
    EXPECT_FALSE(row->IsEnabled());
    // The state began as visible and enabled; both bits were cleared by the setters and the
    // expanded bit was added, so exactly that one bit is left. SetStateFlags thus changes the bits
    // it is given and leaves the rest.
    EXPECT_EQ(row->State(), uint32_t(TreeItem::StateExpanded));
    EXPECT_EQ(boost::any_cast<int>(row->Editor()), 3);
    EXPECT_EQ(row->GroupKey(), "transform");
}

// Adding a child sets its parent and taking it out clears that link again, even while the child
// lives on elsewhere. The test keeps its own pointers to the rows so that it can look at them
// after removal.
TEST_F(TreeItemTest, ChildOperationsKeepParentsAndRows)
{
    auto parent = MakeRow(TreeItem::RowObject);
    auto a = MakeRow(TreeItem::RowProperty), b = MakeRow(TreeItem::RowProperty), c = MakeRow(TreeItem::RowProperty);
    EXPECT_EQ(parent->AppendChildAndReturn(a), parent);
    parent->AppendChild(c);
    // Inserting at 1 puts b between a and c, which moves c from position 1 to 2. Row() has to
    // follow such shifts for rows that were not touched themselves.
    parent->InsertChild(1, b);
    EXPECT_EQ(parent->Children(), (std::vector<std::shared_ptr<TreeItem>>{a, b, c}));
    EXPECT_EQ(c->Row(), 2);
    EXPECT_EQ(b->Parent(), parent);
    // A row without a parent also reports 0, so Row() alone doesn't tell a first child from a row
    // that stands by itself; Parent() does.
    EXPECT_EQ(parent->Row(), 0);

    auto stranger = MakeRow(TreeItem::RowProperty);
    // Removing a row that is not a child is accepted and leaves the list as it is, so callers need
    // not check membership first.
    parent->RemoveChild(stranger);
    EXPECT_EQ(parent->Children().size(), 3u);
    parent->RemoveChild(b);
    EXPECT_EQ(parent->Children(), (std::vector<std::shared_ptr<TreeItem>>{a, c}));
    EXPECT_EQ(b->Parent(), nullptr);
    parent->RemoveAllChildren();
    EXPECT_TRUE(parent->Children().empty());
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(c->Parent(), nullptr);
}

namespace {

/// A row that writes its label into `ended` when it ends.
class EndingRow : public TreeItem {
public:
    EndingRow(const char* label, std::vector<std::string>& ended)
        : TreeItem(qvtl::QvID::Generate(), TypeNone, QString::fromLatin1(label))
        , m_ended(ended)
    {
    }
    // Runs before the TreeItem part is destroyed, so Label() can still be read here. The entry
    // therefore marks the moment a row starts to end, ahead of anything the base destructor does
    // with its children.
    ~EndingRow() override { m_ended.push_back(Label().toStdString()); }

private:
    // Held by reference, so the vector must outlive every row that writes to it. The test declares
    // it before the rows for that reason, as locals are destroyed in reverse order.
    std::vector<std::string>& m_ended;
};

} // namespace

// Dropping the last pointer to a root ends the rows held by the tree alone, in depth-first order
// with each parent ahead of its children. A row that someone else still holds is detached instead
// and keeps its own subtree.
TEST_F(TreeItemTest, ATreeEndsRowBeforeChildrenFirstToLastAndKeepsTheSubtreesHeldElsewhere)
{
    std::vector<std::string> ended;
    const auto row = [&ended](const char* label) { return std::make_shared<EndingRow>(label, ended); };
    auto root = row("root");
    auto a = row("a"), a1 = row("a1"), a2 = row("a2"), a2x = row("a2x"), b = row("b"), b1 = row("b1"), c = row("c");
    root->AppendChild(a);
    a->AppendChild(a1);
    a->AppendChild(a2);
    a2->AppendChild(a2x);
    root->AppendChild(b);
    b->AppendChild(b1);
    root->AppendChild(c);
    // The gap a removal from the front of a long child list leaves is skipped, not taken for a row.
    auto gone = row("gone");
    // The row goes in first and 40 plain rows follow, so its removal opens a place at the very
    // front of c's list. The plain rows don't write to `ended`, which keeps the expected order
    // short.
    c->AppendChild(gone);
    for (int i = 0; i < 40; ++i)
        c->AppendChild(MakeRow(TreeItem::RowProperty));
    c->RemoveChild(gone);
    gone.reset();
    ASSERT_EQ(ended, std::vector<std::string>{"gone"});
    ended.clear();
    // Weak pointers tell whether the two rows are gone without keeping them alive themselves.
    const std::weak_ptr<TreeItem> watchA2x = a2x, watchC = c;
    // After this the tree alone holds these rows. The pointer to b is left out on purpose of the
    // test: b is the row held elsewhere, while b1 is now held by b only.
    a.reset(), a1.reset(), a2.reset(), a2x.reset(), b1.reset(), c.reset();

    root.reset();
    // b and b1 are missing between a2x and c because b is still held by the test. Ending the tree
    // skips that whole branch and goes on with the next sibling.
    EXPECT_EQ(ended, (std::vector<std::string>{"root", "a", "a1", "a2", "a2x", "c"}));
    EXPECT_TRUE(watchA2x.expired());
    EXPECT_TRUE(watchC.expired());
    // The row held elsewhere outlives the tree with its own rows, and has no parent left.
    ASSERT_EQ(b->ChildCount(), 1);
    EXPECT_EQ(b->ChildAt(0)->Label(), QStringLiteral("b1"));
    EXPECT_EQ(b->ChildAt(0)->Parent(), b);
    EXPECT_EQ(b->Parent(), nullptr);
    // Now b is the top of a tree of its own, so dropping it follows the same order and appends "b"
    // and then "b1".
    b.reset();
    EXPECT_EQ(ended, (std::vector<std::string>{"root", "a", "a1", "a2", "a2x", "c", "b", "b1"}));
}

// If each row released its children from within its own destructor, a chain this deep would nest
// 100000 levels of calls and could exhaust the stack. Teardown must therefore work through the
// rows in a loop, and this test guards that.
TEST_F(TreeItemTest, AChainOfAHundredThousandRowsEndsWithoutRecursion)
{
    auto root = MakeRow(TreeItem::RowObject, "root");
    std::weak_ptr<TreeItem> deepest;
    // A raw pointer is enough to walk down: each row is held by the one above it, and the whole
    // chain by `root`. A shared pointer here would keep the deepest row alive past the reset
    // below.
    TreeItem* last = root.get();
    for (int i = 0; i < 100000; ++i) {
        auto next = MakeRow(TreeItem::RowProperty);
        deepest = next;
        last->AppendChild(next);
        last = next.get();
    }
    root.reset();
    EXPECT_TRUE(deepest.expired());
}

// Root() climbs to the topmost row. TopLevelItem() stops one step earlier, at the child of a root
// row, and falls back to the topmost row when the chain has no root.
TEST_F(TreeItemTest, RootAndTopLevelItem)
{
    auto root = TreeItem::CreateRoot();
    auto object = MakeRow(TreeItem::RowObject), group = MakeRow(TreeItem::RowGroup);
    auto property = MakeRow(TreeItem::RowProperty);
    root->AppendChild(object);
    object->AppendChild(group);
    group->AppendChild(property);

    // From the property the climb passes the group and ends at the object, whose parent is the
    // root. The object gives itself, and so does the root, so the result is not null for any of
    // the three.
    EXPECT_EQ(TreeItem::TopLevelItem(property), object);
    EXPECT_EQ(TreeItem::TopLevelItem(object), object);
    EXPECT_EQ(TreeItem::TopLevelItem(root), root);
    EXPECT_EQ(property->Root(), root);
    EXPECT_EQ(root->Root(), root);

    // A chain without a root: its topmost row.
    auto top = MakeRow(TreeItem::RowObject), middle = MakeRow(TreeItem::RowGroup), leaf = MakeRow(TreeItem::RowField);
    top->AppendChild(middle);
    middle->AppendChild(leaf);
    EXPECT_EQ(leaf->Root(), top);
    EXPECT_EQ(TreeItem::TopLevelItem(leaf), top);
}

// LinkItem records the link on both rows, while UnlinkItem removes it from the row it is called
// on. To undo a link fully, both rows have to be unlinked.
TEST_F(TreeItemTest, LinksAreWeakAndUnlinkingIsOneSided)
{
    auto a = MakeRow(TreeItem::RowProperty), b = MakeRow(TreeItem::RowProperty);
    a->LinkItem(b);
    EXPECT_EQ(a->LinkedItems(), std::vector<std::shared_ptr<TreeItem>>{b});
    EXPECT_EQ(b->LinkedItems(), std::vector<std::shared_ptr<TreeItem>>{a});
    a->UnlinkItem(b);
    EXPECT_TRUE(a->LinkedItems().empty());
    EXPECT_EQ(b->LinkedItems(), std::vector<std::shared_ptr<TreeItem>>{a});

    {
        // The linked row ends with this scope, because a link doesn't keep its target alive.
        // LinkedItems() then leaves the dead entry out instead of returning a null pointer, so b
        // reports a alone.
        auto gone = MakeRow(TreeItem::RowProperty);
        b->LinkItem(gone);
    }
    EXPECT_EQ(b->LinkedItems(), std::vector<std::shared_ptr<TreeItem>>{a});
}

// Every field is tried by itself on a new row: cleared while unset, set, then cleared again beside
// a link. Checking all the other fields after each set catches values that end up in the wrong
// place or bring a neighbour along.
TEST_F(TreeItemTest, EachRarelySetFieldReadsBackAloneAndEmptiesAgain)
{
    // Each case sets one of the fields few rows have; `held` tells whether a row reads it back.
    struct Case {
        const char* name;
        std::function<void(TreeItem&)> set;
        // Clearing goes through the ordinary setter with an empty value; there is no separate call
        // for it.
        std::function<void(TreeItem&)> clear;
        std::function<bool(const TreeItem&)> held;
    };
    // The icon needs real pixels, since an icon made from nothing is null and couldn't be told
    // from a cleared one. A QPixmap also requires Qt's GUI application to exist by this point.
    QPixmap pixels(4, 4);
    pixels.fill(Qt::red);
    const QIcon icon(pixels);
    const QStringList terms{QStringLiteral("a"), QStringLiteral("b")};
    // The functions refer to `icon` and `terms` by reference, which works because both are
    // declared earlier and so outlive the table. Icons are compared by cacheKey(), as QIcon has no
    // equality operator; copies of one icon share that key.
    const std::vector<Case> cases = {
        {"tool tip", [](TreeItem& row) { row.SetToolTip(QStringLiteral("tip")); },
         [](TreeItem& row) { row.SetToolTip(QString()); },
         [](const TreeItem& row) { return row.ToolTip() == QStringLiteral("tip"); }},
        {"icon", [&icon](TreeItem& row) { row.SetIcon(icon); }, [](TreeItem& row) { row.SetIcon(QIcon()); },
         [&icon](const TreeItem& row) { return !row.Icon().isNull() && row.Icon().cacheKey() == icon.cacheKey(); }},
        {"data", [](TreeItem& row) { row.SetData(42); }, [](TreeItem& row) { row.SetData(boost::any()); },
         [](const TreeItem& row) { return !row.Data().empty() && boost::any_cast<int>(row.Data()) == 42; }},
        {"search terms", [&terms](TreeItem& row) { row.SetSearchTerms(terms); },
         [](TreeItem& row) { row.SetSearchTerms({}); },
         [&terms](const TreeItem& row) { return row.SearchTerms() == terms; }},
    };
    // Tests emptiness twice over: through the getters, and through each case's `held`, which must
    // deny its own value. The second half also makes sure that `held` can return false at all.
    const auto expectEmpty = [&cases](const TreeItem& row) {
        EXPECT_TRUE(row.ToolTip().isEmpty());
        EXPECT_TRUE(row.Icon().isNull());
        EXPECT_TRUE(row.Data().empty());
        EXPECT_TRUE(row.SearchTerms().isEmpty());
        for (const Case& c : cases)
            EXPECT_FALSE(c.held(row)) << c.name;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto row = MakeRow(TreeItem::RowProperty);
        // Clearing a field the row never had leaves every field empty.
        c.clear(*row);
        expectEmpty(*row);
        c.set(*row);
        // The cases are told apart by address, so both loops must take them by reference. With a
        // copy in either loop no address would match, and the field just set would be expected to
        // be missing.
        for (const Case& other : cases)
            EXPECT_EQ(other.held(*row), &other == &c) << other.name;
        // A link made after the field keeps to both, and clearing the field leaves the link.
        auto linked = MakeRow(TreeItem::RowProperty);
        row->LinkItem(linked);
        EXPECT_TRUE(c.held(*row));
        c.clear(*row);
        expectEmpty(*row);
        // Clearing the last field must not discard the links along with it. The check on the other
        // row shows that its link back survives too.
        EXPECT_EQ(row->LinkedItems(), std::vector<std::shared_ptr<TreeItem>>{linked});
        EXPECT_EQ(linked->LinkedItems(), std::vector<std::shared_ptr<TreeItem>>{row});
    }
    // Unlinking a row that never linked anything changes neither side.
    auto lone = MakeRow(TreeItem::RowProperty), stranger = MakeRow(TreeItem::RowProperty);
    // Unlinking rows that share no link is harmless, and the row still reads as empty in every
    // field afterwards.
    lone->UnlinkItem(stranger);
    expectEmpty(*lone);
    EXPECT_TRUE(lone->LinkedItems().empty());
    EXPECT_TRUE(stranger->LinkedItems().empty());
}

// A key is the 36-character identifier in lower case with its hyphens, an underscore, and then the
// property name or the field number in decimal. A negative number keeps its sign, so -12 ends in
// "_-12".
TEST_F(TreeItemTest, KeysJoinTheIdentifierTextAndTheName)
{
    const qvtl::QvID id(L"0a1b2c3d-0000-4000-8000-00000000abcd");
    EXPECT_EQ(TreeItem::MakePropertyKey(id, "opacity"), "0a1b2c3d-0000-4000-8000-00000000abcd_opacity");
    EXPECT_EQ(TreeItem::MakeFieldKey(id, 5), "0a1b2c3d-0000-4000-8000-00000000abcd_5");
    EXPECT_EQ(TreeItem::MakeFieldKey(id, -12), "0a1b2c3d-0000-4000-8000-00000000abcd_-12");
}

// Every digit of the identifier lands in its place, whatever its value, and the name follows
// whole, whatever its length (empty, within and beyond a short string's room).
TEST_F(TreeItemTest, KeysMatchTheIdentifiersOwnTextForEveryDigitAndNameLength)
{
    // The third identifier runs through the sixteen hex digits upwards and then downwards, so each
    // digit value turns up in two places. Swapped halves or a wrong letter would show in the
    // comparison with ToStdString().
    std::vector<qvtl::QvID> ids = {qvtl::QvID::Null(), qvtl::QvID(L"ffffffff-ffff-ffff-ffff-ffffffffffff"),
                                   qvtl::QvID(L"01234567-89ab-cdef-fedc-ba9876543210")};
    for (int i = 0; i < 50; ++i)
        ids.push_back(qvtl::QvID::Generate());
    // The lengths are 0, 1, 7, 14, 15, 32 and 300. They lie on both sides of the point where
    // common std::string implementations stop storing text inside the object and allocate instead.
    const std::string names[] = {"",
                                 "x",
                                 "opacity",
                                 "fourteen_chars",
                                 "fifteen_chars__",
                                 "a_name_of_thirty_two_characters_",
                                 std::string(300, 'n')};
    // The smallest int is the awkward one: its positive counterpart doesn't fit in an int, so
    // digits can't be produced by simply negating it. Its text, -2147483648, is also the longest
    // an int of this size can have.
    const int fields[] = {0, 7, -1, 3001, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
    for (const qvtl::QvID& id : ids) {
        const std::string text = id.ToStdString();
        ASSERT_EQ(text.size(), 36u);
        for (const std::string& name : names)
            EXPECT_EQ(TreeItem::MakePropertyKey(id, name), text + "_" + name);
        for (const int field : fields)
            EXPECT_EQ(TreeItem::MakeFieldKey(id, field), text + "_" + std::to_string(field));
    }
}

// A key is told from the identifier text and the suffix without building it: keys one character
// short or long, and keys differing in the identifier, at the seam or in the suffix.
TEST_F(TreeItemTest, AKeyIsOfAnIdentifierAndSuffixExactlyWhenItIsTheirJoinedText)
{
    const std::string id = "0a1b2c3d-0000-4000-8000-00000000abcd";
    // Differs from `id` in the last character alone, the one right before the suffix.
    const std::string other = "0a1b2c3d-0000-4000-8000-00000000abce";
    struct Case {
        std::string key;
        const char* suffix;
        bool expected;
    };
    // The true rows include an empty suffix, where the key is the bare identifier. The false ones
    // vary one thing at a time. For instance, 35 identifier characters plus "transform" make 44
    // where 45 are needed, and "Transform" has the right length but the wrong case.
    const Case cases[] = {
        {id + "transform", "transform", true},
        {id + "_scaleLinked", "_scaleLinked", true},
        {id, "", true},
        {id + "transform", "properties", false},
        {id + "transform", "transfor", false},
        {id + "transfor", "transform", false},
        {id + "transformX", "transform", false},
        {other + "transform", "transform", false},
        {"1" + id.substr(1) + "transform", "transform", false},
        {id.substr(0, 35) + "transform", "transform", false},
        {id + "Transform", "transform", false},
        {id + "transforn", "transform", false},
        {"", "", false},
        {"transform", "transform", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + " / " + c.suffix);
        EXPECT_EQ(TreeItem::IsKeyOf(c.key, id, c.suffix), c.expected);
        // Ties the table to the definition: the answer must equal a plain comparison with the
        // joined text. A wrong entry in the `expected` column would fail one of the two checks.
        EXPECT_EQ(TreeItem::IsKeyOf(c.key, id, c.suffix), c.key == id + c.suffix);
    }
}

// A descriptor handed over (a temporary, or one moved in) is taken; one the caller keeps is
// copied, and the caller's stays whole.
TEST_F(TreeItemTest, AnEditorLentToARowIsCopiedAndOneHandedOverIsTaken)
{
    using Make = std::function<std::shared_ptr<TreeItem>(boost::any & editor, bool handOver)>;
    const qvtl::QvID object = qvtl::QvID::Generate();
    const std::pair<const char*, Make> makers[] = {
        {"field",
         [&](boost::any& editor, bool handOver) {
             // Inside the function `editor` is a named reference and thus an lvalue, so it needs
             // std::move to be handed over. Without it both branches would pass the editor the
             // same way.
             return handOver ? TreeItem::CreateFieldItem(object, QStringLiteral("Blend"), 2256, std::move(editor), 2)
                             : TreeItem::CreateFieldItem(object, QStringLiteral("Blend"), 2256, editor, 2);
         }},
        {"property",
         [&](boost::any& editor, bool handOver) {
             return handOver
                 ? TreeItem::CreatePropertyItem(object, QStringLiteral("Scale"), "scale", std::move(editor), 3)
                 : TreeItem::CreatePropertyItem(object, QStringLiteral("Scale"), "scale", editor, 3);
         }},
    };
    const std::vector<QString> entries = {QStringLiteral("Normal"), QStringLiteral("Add"), QStringLiteral("Color")};
    for (const auto& [name, make] : makers) {
        for (const bool handOver : {false, true}) {
            SCOPED_TRACE(std::string(name) + (handOver ? " handed over" : " lent"));
            boost::any editor = entries;
            const std::shared_ptr<TreeItem> row = make(editor, handOver);
            // The pointer form of any_cast returns null for another type instead of throwing,
            // which the ASSERT below can report. It also gives the address of the stored vector,
            // needed for the comparison further down.
            const auto* held = boost::any_cast<std::vector<QString>>(&row->Editor());
            ASSERT_NE(held, nullptr);
            EXPECT_EQ(*held, entries);
            // The caller's editor is looked at only when it was lent. After a hand-over its
            // content belongs to the row, and nothing is expected of what remains.
            if (!handOver) {
                const auto* kept = boost::any_cast<std::vector<QString>>(&editor);
                ASSERT_NE(kept, nullptr) << "the caller's descriptor was taken";
                EXPECT_EQ(*kept, entries);
                EXPECT_NE(kept, held) << "the row shares the caller's descriptor";
            }
        }
    }
    EXPECT_TRUE(log.fields.empty()) << "creating rows posts nothing";
}

// A row on the stack has no shared pointer to give away, so anything that needs one throws
// std::bad_weak_ptr: becoming a parent, returning itself as root, or naming itself in a message.
TEST_F(TreeItemTest, RowsNotHeldBySharedPointersRefuseToHandThemselvesOut)
{
    TreeItem loose(qvtl::QvID::Generate(), TypeNone, QStringLiteral("loose"));
    auto child = MakeRow(TreeItem::RowProperty);
    EXPECT_THROW(loose.AppendChild(child), std::bad_weak_ptr);
    EXPECT_THROW(loose.Root(), std::bad_weak_ptr);
    EXPECT_THROW(loose.SetName(QStringLiteral("x"), model), std::bad_weak_ptr);
    // Without a model there is no message and no need for a shared pointer, so the same setter
    // works on a loose row. The final check reads the label from this call and says nothing about
    // what the throwing call left behind.
    loose.SetName(QStringLiteral("y"), nullptr);
    EXPECT_EQ(loose.Label(), QStringLiteral("y"));
}

namespace {

// One line of the table below: a creation function together with everything a new row from it
// should report.
struct CreatedRow {
    const char* name;
    // Receives the identifier of the object the row is to belong to; the root and group entries
    // ignore it.
    std::function<std::shared_ptr<TreeItem>(const qvtl::QvID& object)> make;
    int rowKind;
    int dataType;
    int field;
    std::string propertyKey;
    // The expected key given the object's identifier text; "self" marks rows keyed by nothing.
    std::function<std::string(const std::string& object)> key;
    int itemFlags;
    uint32_t state;
    // True when OwnerID() should be the row's own identifier, false when it should be the
    // object's.
    bool ownsItself;
    bool hasEditor;
};

} // namespace

TEST_F(TreeItemTest, CreationFunctionsFillTheRecord)
{
    // Root and group rows expect an empty key, the object row its bare identifier, and field and
    // property rows the identifier with a suffix. A row with no field number reports 1000. The
    // root starts with state 0x3F, the others with 0x39, which lacks the bits 0x02 and 0x04.
    const std::vector<CreatedRow> rows{
        {"root", [](const qvtl::QvID&) { return TreeItem::CreateRoot(); }, TreeItem::RowRoot, 1000, 1000, "",
         [](const std::string&) { return std::string(); }, 0x0B, 0x3F, true, false},
        {"object",
         [](const qvtl::QvID& o) {
             return TreeItem::CreateObjectItem(o, QStringLiteral("Layer"), TypeAssetLayer, 0x1003);
         },
         TreeItem::RowObject, TypeAssetLayer, 1000, "", [](const std::string& o) { return o; }, 0x1003, 0x39, false,
         false},
        {"field",
         [](const qvtl::QvID& o) {
             return TreeItem::CreateFieldItem(o, QStringLiteral("Visible"), 3001, boost::any(7), 0x02);
         },
         TreeItem::RowField, TypeFieldRow, 3001, "", [](const std::string& o) { return o + "_3001"; }, 0x02, 0x39,
         false, true},
        {"property",
         [](const qvtl::QvID& o) {
             return TreeItem::CreatePropertyItem(o, QStringLiteral("Opacity"), "opacity", boost::any(7), 0x03);
         },
         TreeItem::RowProperty, TypePropertyRow, 1000, "opacity", [](const std::string& o) { return o + "_opacity"; },
         0x03, 0x39, false, true},
        {"group",
         [](const qvtl::QvID&) { return TreeItem::CreateGroupItem(QStringLiteral("Transform"), 2102, 0x1003); },
         TreeItem::RowGroup, 2102, 1000, "", [](const std::string&) { return std::string(); }, 0x1003, 0x39, true,
         false},
    };
    const qvtl::QvID object = qvtl::QvID::Generate();
    const std::string objectText = object.ToStdString();
    ASSERT_EQ(objectText.size(), 36u);
    for (const CreatedRow& expected : rows) {
        SCOPED_TRACE(expected.name);
        const std::shared_ptr<TreeItem> row = expected.make(object);
        EXPECT_EQ(row->RowKindOf(), expected.rowKind);
        EXPECT_EQ(row->Kind(), expected.dataType);
        EXPECT_EQ(row->FieldID(), expected.field);
        EXPECT_EQ(row->PropertyKey(), expected.propertyKey);
        EXPECT_EQ(row->Key(), expected.key(objectText));
        EXPECT_EQ(row->ItemFlags(), expected.itemFlags);
        EXPECT_EQ(row->State(), expected.state);
        EXPECT_EQ(row->CheckState(), 2);
        EXPECT_EQ(row->Order(), 0u);
        EXPECT_TRUE(row->ToolTip().isEmpty());
        EXPECT_TRUE(row->Icon().isNull());
        EXPECT_TRUE(row->Data().empty());
        EXPECT_EQ(row->Parent(), nullptr);
        EXPECT_EQ(row->OwnerID(), expected.ownsItself ? row->ID() : object);
        EXPECT_EQ(!row->Editor().empty(), expected.hasEditor);
        // An object row takes over the object's identifier as its own. Field and property rows get
        // one of their own and point to the object through OwnerID(), so several rows can belong
        // to one object and still be told apart.
        if (expected.rowKind == TreeItem::RowObject)
            EXPECT_EQ(row->ID(), object);
        else
            EXPECT_NE(row->ID(), object);
    }
    EXPECT_EQ(TreeItem::CreateRoot()->Label(), QStringLiteral("<root>"));
    EXPECT_NE(TreeItem::CreateRoot()->ID(), TreeItem::CreateRoot()->ID());
    EXPECT_TRUE(log.fields.empty()) << "creating rows posts nothing";
}

// The counter is passed by reference: each row takes its current value and moves it on, so
// afterwards it holds the next free number. Starting at 10, three rows get 10, 11 and 12 and leave
// 13, from which another subtree could continue.
TEST_F(TreeItemTest, RenumberCountsDepthFirstFromTheCounter)
{
    auto top = TreeItem::CreateGroupItem(QStringLiteral("top"), 2102, 0);
    auto a = TreeItem::CreateGroupItem(QStringLiteral("a"), 2102, 0);
    auto b = TreeItem::CreateGroupItem(QStringLiteral("b"), 2102, 0);
    top->AppendChild(a);
    top->AppendChild(b);
    uint64_t counter = 10;
    top->Renumber(counter);
    EXPECT_EQ(top->Order(), 10u);
    EXPECT_EQ(a->Order(), 11u);
    EXPECT_EQ(b->Order(), 12u);
    EXPECT_EQ(counter, 13u);

    // The new row sits below a, so it is numbered before b: top 0, a 1, leaf 2, b 3. Adding a row
    // in the middle therefore changes the numbers of rows after it once Renumber runs again.
    auto leaf = TreeItem::CreateGroupItem(QStringLiteral("leaf"), 2102, 0);
    a->AppendChild(leaf);
    counter = 0;
    top->Renumber(counter);
    EXPECT_EQ((std::vector<uint64_t>{top->Order(), a->Order(), leaf->Order(), b->Order()}),
              (std::vector<uint64_t>{0, 1, 2, 3}));
}

// The tree holds two groups with the same label and data type, one inside the other, so the
// results show which match wins. Downward searches check a row before its children and return the
// first hit; upward ones start with the row itself.
TEST_F(TreeItemTest, SearchesWalkTheSubtreeRowBeforeChildren)
{
    const qvtl::QvID owner = qvtl::QvID::Generate();
    auto root = TreeItem::CreateRoot();
    auto layer = TreeItem::CreateObjectItem(owner, QStringLiteral("Layer"), TypeAssetLayer, 0x1003);
    auto group = TreeItem::CreateGroupItem(QStringLiteral("Transform"), 2102, 0x1003);
    auto opacity = TreeItem::CreatePropertyItem(owner, QStringLiteral("Opacity"), "opacity", {}, 3);
    auto scale = TreeItem::CreatePropertyItem(owner, QStringLiteral("Scale"), "scale", {}, 3);
    auto inner = TreeItem::CreateGroupItem(QStringLiteral("Transform"), 2102, 0x1003);
    root->AppendChild(layer);
    layer->AppendChild(group);
    group->AppendChild(opacity);
    group->AppendChild(inner);
    layer->AppendChild(scale);

    EXPECT_EQ(TreeItem::FindByDataType(group, 2102), group) << "the row itself comes first";
    EXPECT_EQ(TreeItem::FindByDataType(root, 2102), group);
    EXPECT_EQ(TreeItem::FindByDataType(root, TypePropertyRow), opacity);
    EXPECT_EQ(TreeItem::FindByDataType(root, 4242), nullptr);
    // A null starting row is accepted and yields null, like a search without a match.
    EXPECT_EQ(TreeItem::FindByDataType(nullptr, 2102), nullptr);

    EXPECT_EQ(TreeItem::FindAncestorByDataType(opacity, TypePropertyRow), opacity);
    EXPECT_EQ(TreeItem::FindAncestorByDataType(opacity, TypeAssetLayer), layer);
    EXPECT_EQ(TreeItem::FindAncestorByDataType(opacity, 4242), nullptr);

    EXPECT_EQ(TreeItem::FindByKey(root, "scale"), scale);
    // FindByKey compares PropertyKey(), here "opacity". Key() has the identifier and an underscore
    // in front, so passing that finds nothing.
    EXPECT_EQ(TreeItem::FindByKey(root, opacity->Key()), nullptr) << "the row key is not the property key";
    // Labels are compared with regard to case, and the outer group is met before the inner one.
    EXPECT_EQ(TreeItem::FindByLabel(root, QStringLiteral("Transform")), group);
    EXPECT_EQ(TreeItem::FindByLabel(root, QStringLiteral("transform")), nullptr);

    // A parent that is gone ends the upward walk.
    auto orphan = TreeItem::CreatePropertyItem(owner, QStringLiteral("x"), "x", {}, 3);
    {
        // The parent ends with this scope while the test still holds the child. Its data type is
        // the very one searched for below, so a link that outlived it would show up as a match.
        auto doomed = TreeItem::CreateGroupItem(QStringLiteral("doomed"), 2102, 0);
        doomed->AppendChild(orphan);
    }
    EXPECT_EQ(TreeItem::FindAncestorByDataType(orphan, 2102), nullptr);
}

// A group of property rows follows its children: it is hidden once all of them are hidden, and
// shown again as soon as one is visible. The first argument decides whether the result is applied,
// and the model, which may be null, receives the changes.
TEST_F(TreeItemTest, UpdateGroupStateHidesAndShowsPlainGroups)
{
    const qvtl::QvID owner = qvtl::QvID::Generate();
    auto root = TreeItem::CreateRoot();
    auto group = TreeItem::CreateGroupItem(QStringLiteral("General"), TypePropertyGroup, 0x1083);
    auto a = TreeItem::CreatePropertyItem(owner, QStringLiteral("A"), "a", {}, 3);
    auto b = TreeItem::CreatePropertyItem(owner, QStringLiteral("B"), "b", {}, 3);
    root->AppendChild(group);
    group->AppendChild(a);
    group->AppendChild(b);
    // Hidden without a model, so the log is still empty and the one entry checked below comes from
    // the group itself.
    a->SetVisible(false, nullptr);
    b->SetVisible(false, nullptr);

    root->UpdateGroupState(true, root, model);
    EXPECT_FALSE(group->IsVisible());
    EXPECT_TRUE(root->IsVisible()) << "the root is never settled";
    EXPECT_EQ(log.fields, std::vector<int>{5601});

    b->SetVisible(true, nullptr);
    root->UpdateGroupState(true, root, nullptr);
    EXPECT_TRUE(group->IsVisible());

    // Without apply, nothing changes.
    b->SetVisible(false, nullptr);
    root->UpdateGroupState(false, root, nullptr);
    EXPECT_TRUE(group->IsVisible());

    // A group holding only object rows is left as it is.
    auto objects = TreeItem::CreateGroupItem(QStringLiteral("Masks"), TypePropertyGroup, 0x1003);
    auto mask = TreeItem::CreateObjectItem(qvtl::QvID::Generate(), QStringLiteral("Mask"), TypeMask, 0x1003);
    root->AppendChild(objects);
    // The only child is an object row, and hiding it doesn't hide the group. Object rows don't
    // count towards the visibility of the group around them.
    objects->AppendChild(mask);
    mask->SetVisible(false, nullptr);
    root->UpdateGroupState(true, root, nullptr);
    EXPECT_TRUE(objects->IsVisible());
}

// The given state bits are added to the rows between the starting row and the root. The starting
// row itself is left alone, and a message goes out only for rows whose state really changes.
TEST_F(TreeItemTest, ExpandAncestorsMarksRowsBelowTheRoot)
{
    const qvtl::QvID owner = qvtl::QvID::Generate();
    auto root = TreeItem::CreateRoot();
    auto object = TreeItem::CreateObjectItem(owner, QStringLiteral("Layer"), TypeAssetLayer, 0x1003);
    auto group = TreeItem::CreateGroupItem(QStringLiteral("Transform"), 2102, 0x1003);
    auto property = TreeItem::CreatePropertyItem(owner, QStringLiteral("Opacity"), "opacity", {}, 3);
    root->AppendChild(object);
    object->AppendChild(group);
    group->AppendChild(property);

    property->ExpandAncestors(0x04, model);
    // 0x39 with 0x04 added gives 0x3D. The root stays at 0x3F, which contains that bit already.
    EXPECT_EQ(object->State(), 0x39u | 0x04u);
    EXPECT_EQ(group->State(), 0x39u | 0x04u);
    EXPECT_EQ(property->State(), 0x39u);
    EXPECT_EQ(root->State(), 0x3Fu);
    EXPECT_EQ(log.fields, (std::vector<int>{5600, 5600}));
    // The object is posted ahead of the group although the walk begins at the bottom, so an
    // observer hears of an outer row before the rows inside it.
    EXPECT_EQ(log.rows, (std::vector<std::shared_ptr<TreeItem>>{object, group})) << "topmost first";

    property->ExpandAncestors(0x04, model);
    EXPECT_EQ(log.fields.size(), 2u) << "nothing changed, nothing posted";

    auto part = TreeItem::CreateObjectItem(qvtl::QvID::Generate(), QStringLiteral("Shape"), TypeMask, 0x1013);
    auto shapeProperty = TreeItem::CreatePropertyItem(owner, QStringLiteral("Size"), "size", {}, 3);
    group->AppendChild(part);
    // Uses 0x02, a bit that neither the group nor the object has yet. With 0x04, which both
    // received above, a row wrongly expanded here would show no difference.
    part->ExpandAncestors(0x02, model);
    EXPECT_EQ(log.fields.size(), 2u) << "a part row expands nothing";
    EXPECT_EQ(group->State() & 0x02u, 0u);
    part->AppendChild(shapeProperty);
    // Started from a row below it, the part is an ancestor like any other and gains the bit. The
    // call passes no model, so the state changes without a message.
    shapeProperty->ExpandAncestors(0x02, nullptr);
    EXPECT_EQ(part->State() & 0x02u, 0x02u);
    EXPECT_EQ(object->State() & 0x02u, 0x02u);
}

// The target keeps its own bits and gains those of the source: 0x3B has 0x02 but not 0x04, 0x3D
// the other way round, and together they make 0x3F. The source is not the row posted.
TEST_F(TreeItemTest, InheritExpansionStateAddsTheSourceBits)
{
    auto source = TreeItem::CreateGroupItem(QStringLiteral("old"), 2102, 0);
    auto target = TreeItem::CreateGroupItem(QStringLiteral("new"), 2102, 0);
    source->SetState(0x3B);
    target->SetState(0x3D);
    TreeItem::InheritExpansionState(source, target, model);
    EXPECT_EQ(target->State(), 0x3Fu);
    EXPECT_EQ(log.fields, std::vector<int>{5600});
    EXPECT_EQ(log.rows, std::vector<std::shared_ptr<TreeItem>>{target});

    target->SetState(0x3B);
    TreeItem::InheritExpansionState(source, target, model);
    EXPECT_EQ(log.fields.size(), 1u) << "equal bits post nothing";
    // A null target is accepted and does nothing; the test passes simply by getting past this
    // call.
    TreeItem::InheritExpansionState(source, nullptr, model);
}

// Compares Row() and IndexOf() with a plain vector that goes through the same changes. Both must
// be right after every step, including for rows that only moved because something in front of them
// came or went.
TEST_F(TreeItemTest, PositionsStayRightThroughInsertsAndRemovals)
{
    auto parent = TreeItem::CreateGroupItem(QStringLiteral("parent"), 2102, 0);
    std::vector<std::shared_ptr<TreeItem>> expected;
    // An ASSERT inside a lambda returns from the lambda alone, so a failed check ends this pass
    // over the rows but not the test.
    auto check = [&] {
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(expected[i]->Row(), static_cast<int>(i));
            ASSERT_EQ(parent->IndexOf(expected[i].get()), static_cast<int>(i));
        }
    };
    for (int i = 0; i < 6; ++i) {
        auto row = TreeItem::CreateGroupItem(QStringLiteral("row"), 2102, 0);
        parent->AppendChild(row);
        expected.push_back(row);
    }
    check();
    // Rows inserted and removed in front of others move them.
    for (int step = 0; step < 20; ++step) {
        // Every third step removes, the others insert, so the list grows from 6 rows to 14 and the
        // modulo never meets an empty list. In step 11 there are 11 rows and the first one goes,
        // which shifts all the rest.
        if (step % 3 == 2) {
            const std::size_t at = static_cast<std::size_t>(step) % expected.size();
            parent->RemoveChild(expected[at]);
            // Looked up before the vector lets go of the row, since erasing it there could destroy
            // it and leave the pointer dangling.
            EXPECT_EQ(parent->IndexOf(expected[at].get()), -1);
            expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(at));
        } else {
            auto row = TreeItem::CreateGroupItem(QStringLiteral("row"), 2102, 0);
            // Gives a position from 0 to 3, which is within the list because at least six rows are
            // present whenever a row is inserted.
            const int at = step % 4;
            parent->InsertChild(at, row);
            expected.insert(expected.begin() + at, row);
        }
        check();
    }
    // A null pointer and a row from elsewhere both answer -1, the same as a removed row.
    EXPECT_EQ(parent->IndexOf(nullptr), -1);
    auto stranger = TreeItem::CreateGroupItem(QStringLiteral("stranger"), 2102, 0);
    EXPECT_EQ(parent->IndexOf(stranger.get()), -1);
}

// Rows taken out in runs in front of the rows looked up (an overwrite removing the old rows at
// the top while the new ones are appended), rows moved between parents and rows inserted at
// random places: every look-up agrees with a walk of the children.
TEST_F(TreeItemTest, PositionsAgreeWithAWalkThroughRunsOfRemovalsAndRowsMovedBetweenParents)
{
    auto parent = TreeItem::CreateGroupItem(QStringLiteral("parent"), 2102, 0);
    auto other = TreeItem::CreateGroupItem(QStringLiteral("other"), 2102, 0);
    // Holds every row made in this test, also those taken out of both parents. That keeps their
    // pointers valid for look-ups that must answer -1.
    std::vector<std::shared_ptr<TreeItem>> rows;
    for (int i = 0; i < 200; ++i) {
        rows.push_back(TreeItem::CreateGroupItem(QStringLiteral("row"), 2102, 0));
        parent->AppendChild(rows.back());
    }
    // The reference answer: a search from the front that relies on no stored position, so it can't
    // go wrong in the same way as IndexOf().
    const auto walked = [](const std::shared_ptr<TreeItem>& owner, const TreeItem* row) {
        const auto& children = owner->Children();
        const auto it = std::find_if(children.begin(), children.end(),
                                     [row](const std::shared_ptr<TreeItem>& child) { return child.get() == row; });
        return it == children.end() ? -1 : static_cast<int>(it - children.begin());
    };
    const auto checkAll = [&] {
        for (const auto& row : rows) {
            ASSERT_EQ(parent->IndexOf(row.get()), walked(parent, row.get()));
            ASSERT_EQ(other->IndexOf(row.get()), walked(other, row.get()));
        }
    };
    // The overwrite's pattern: the first old row goes, a new row is appended, and the next old
    // row is looked up, every old row's place now off by the rows gone before it.
    for (int i = 0; i < 100; ++i) {
        // One row leaves and one arrives, so the list stays at 200 rows while everything in it
        // moves forward by one. The new row must then be found at 199, and the row at place 50
        // must be found there although it was added at a later place.
        parent->RemoveChild(parent->Children().front());
        rows.push_back(TreeItem::CreateGroupItem(QStringLiteral("new"), 2102, 0));
        parent->AppendChild(rows.back());
        ASSERT_EQ(parent->IndexOf(parent->Children()[50].get()), 50);
        ASSERT_EQ(parent->IndexOf(rows.back().get()), static_cast<int>(parent->Children().size()) - 1);
    }
    checkAll();
    // A fixed seed repeats the same steps on each run, so a failure can be reproduced. Taking
    // remainders of the raw numbers keeps this true across standard libraries, whose distribution
    // classes may give different results.
    std::mt19937 random(176);
    for (int step = 0; step < 400; ++step) {
        // The reference stays valid because `rows` isn't extended inside this loop. The parent is
        // read before any change and is null for a row that is currently in neither list.
        const auto& row = rows[random() % rows.size()];
        const auto owner = row->Parent();
        switch (random() % 3) {
        case 0:
            // Out of its parent, and into one of the two at a random place.
            if (owner)
                owner->RemoveChild(row);
            {
                // The row may go back to the parent it came from or to the other one. The
                // remainder by size plus one allows the place behind the last row, and gives 0 for
                // an empty parent.
                const auto& into = random() % 2 ? parent : other;
                into->InsertChild(static_cast<int>(random() % (into->Children().size() + 1)), row);
            }
            break;
        case 1:
            // A run of rows in front of others removed at once.
            for (int n = 0; n < 5 && !parent->Children().empty(); ++n)
                parent->RemoveChild(parent->Children()[random() % parent->Children().size()]);
            break;
        default:
            // Looks a row up between changes without altering the tree, so that a position
            // remembered by a look-up also has to hold through the changes that follow.
            if (owner) {
                ASSERT_EQ(owner->IndexOf(row.get()), walked(owner, row.get()));
            }
            break;
        }
        // Comparing each row with a full walk in both parents is slow, so it is done every 50
        // steps, first after step 49.
        if (step % 50 == 49)
            checkAll();
    }
    checkAll();
}

// A created row holds the name, key and editor it was made with, whether the caller passed its
// own (left as they were) or values built for the call, for names within and beyond a short
// string's room.
TEST_F(TreeItemTest, CreatedRowsHoldTheirNameKeyAndEditorWhetherPassedOrBuiltForTheCall)
{
    const qvtl::QvID owner(L"0a1b2c3d-0000-4000-8000-00000000abcd");
    const std::string text = owner.ToStdString();
    const std::string names[] = {"", "opacity", "fifteen_chars__", "a_name_of_thirty_two_characters_"};
    // Builds a new editor on each call, so the passed and the built row share nothing from the
    // start.
    const auto choices = [] {
        kesp::ui::kivo::IntegerListEditor list;
        list.entries = {{QStringLiteral("Normal"), 0}, {QStringLiteral("Add"), 2}};
        return list;
    };
    const auto expectChoices = [](const boost::any& editor) {
        const auto* list = boost::any_cast<kesp::ui::kivo::IntegerListEditor>(&editor);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->entries.size(), 2u);
        EXPECT_EQ(list->entries[0].text, QStringLiteral("Normal"));
        EXPECT_EQ(list->entries[1].text, QStringLiteral("Add"));
        EXPECT_EQ(list->entries[1].value, 2);
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::string key = name;
        boost::any editor = choices();
        // The key and the editor are named variables here, so the row must copy them; the two
        // checks that follow would find them emptied if they had been moved from.
        const auto passed = TreeItem::CreatePropertyItem(owner, QStringLiteral("Passed"), key, editor, 0x3);
        EXPECT_EQ(key, name) << "the caller's key is left as it was";
        expectChoices(editor);
        // The same values as temporaries, which the row may take over. Both rows then go through
        // identical checks, so the two ways of creating them can't drift apart.
        const auto built =
            TreeItem::CreatePropertyItem(owner, QStringLiteral("Built"), std::string(name), boost::any(choices()), 0x3);
        for (const auto& row : {passed, built}) {
            EXPECT_EQ(row->PropertyKey(), name);
            // With the empty name the key is the identifier text and a trailing underscore; the
            // separator isn't dropped.
            EXPECT_EQ(row->Key(), text + "_" + name);
            EXPECT_EQ(row->OwnerID(), owner);
            EXPECT_EQ(row->Kind(), TypePropertyRow);
            EXPECT_EQ(row->ItemFlags(), 0x3);
            expectChoices(row->Editor());
        }
    }
    // The same comparison for field rows. The suffix is the member to watch: moving the editor
    // would leave the numbers unchanged but could empty the string.
    boost::any editor = FloatEditor(0.0f, 100.0f, 1, QString(), QStringLiteral("%"));
    const auto passed = TreeItem::CreateFieldItem(owner, QStringLiteral("Passed"), 3001, editor, 0x2);
    EXPECT_EQ(boost::any_cast<FloatEditor>(editor).suffix, QStringLiteral("%")) << "the caller's editor is left";
    const auto built = TreeItem::CreateFieldItem(owner, QStringLiteral("Built"), 3001,
                                                 FloatEditor(0.0f, 100.0f, 1, QString(), QStringLiteral("%")), 0x2);
    for (const auto& row : {passed, built}) {
        EXPECT_EQ(row->FieldID(), 3001);
        EXPECT_EQ(row->Key(), text + "_3001");
        EXPECT_EQ(row->Kind(), TypeFieldRow);
        const auto* range = boost::any_cast<FloatEditor>(&row->Editor());
        ASSERT_NE(range, nullptr);
        EXPECT_EQ(range->maximum, 100.0f);
        EXPECT_EQ(range->suffix, QStringLiteral("%"));
    }
}
