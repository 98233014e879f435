// Bin folder commands (insert, remove, move) and path point commands (insert, remove).

#include "StructureFixture.h"

#include "commands/InsertFolderCmd.h"
#include "commands/PathPointCommands.h"
#include "commands/RemoveFolderCmd.h"
#include "common/CommandTransaction.h"
#include "engines/ledra/assets/BinFolder.h"

#include <functional>

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

/// The root holds folders A (with sub-folders A0..A3) and B.
class FolderAndPathPointCommands : public zdtest::StructureFixture {
protected:
    // The folders are appended directly, without commands, so the undo stack gets no entry from
    // them.
    void SetUp() override
    {
        StructureFixture::SetUp();
        root = project->Bin();
        a = Folder(L"A");
        b = Folder(L"B");
        root->AppendFolder(a);
        root->AppendFolder(b);
        for (int i = 0; i < 4; ++i) {
            // The position in this list equals the index inside A, which the tests rely on when
            // they pass subs[2] together with index 2.
            subs.push_back(Folder(L"A" + std::to_wstring(i)));
            a->AppendFolder(subs.back());
        }
        // Empties the log, so each test compares only the messages of its own commands.
        log.Take();
    }
    static std::shared_ptr<BinFolder> Folder(const std::wstring& name) { return BinFolder::Create(name); }

    std::shared_ptr<BinFolder> root, a, b;
    std::vector<std::shared_ptr<BinFolder>> subs;
};

/// The last insert, remove or move message's parent identifiers.
struct Parents : ModelObserverAdaptor<CommonModel> {
    // An insert or a remove fills only the first identifier; a move fills both identifiers and
    // both indices. Values stay until a later message overwrites them.
    void OnMessage(const Message& message) override
    {
        if (message.Type() == 1)
            parent = static_cast<const InsertMsg&>(message).parentId;
        if (message.Type() == 2)
            parent = static_cast<const RemoveMsg&>(message).parentId;
        if (message.Type() == 3) {
            const auto& move = static_cast<const MoveMsg&>(message);
            parent = move.oldParentID;
            newParent = move.newParentID;
            oldIndex = move.oldIndex;
            newIndex = move.newIndex;
        }
    }
    qvtl::QvID parent, newParent;
    // The start value 99 is an index no test expects, so a move message that never arrives cannot
    // pass for index 0 or 3.
    uint64_t oldIndex = 99, newIndex = 99;
};

// Each faulty command must throw from its constructor, before anything is pushed, with exactly the
// text given in its row.
TEST_F(FolderAndPathPointCommands, ConstructionChecksLeaveEverythingAsItWas)
{
    const auto loose = Folder(L"Loose");
    const QString before = ProjectXml();
    // A has four sub-folders, so inserting at 5 is out of range, and so is removing at 4, because
    // the last one sits at 3. Index 2 exists but holds subs[2] and not subs[1], hence the
    // mismatch. A folder counts as moved into itself when the target is the folder or one of its
    // sub-folders. The path has four points, so 5 is too high there as well.
    const std::vector<std::pair<std::function<void()>, const char*>> rows = {
        {[&] { new InsertFolderCmd(model, loose, a, 5); }, "index out of range"},
        {[&] { new RemoveFolderCmd(model, subs[1], a, 4); }, "source index out of range"},
        {[&] { new RemoveFolderCmd(model, subs[1], a, 2); }, "object-index mismatch"},
        {[&] { new MoveFolderCmd(model, subs[3], a, 4, b); }, "source index out of range"},
        {[&] { new MoveFolderCmd(model, subs[3], a, 0, b); }, "object-index mismatch"},
        {[&] { new MoveFolderCmd(model, a, nullptr, 0, subs[2]); }, "A folder cannot be moved into itself."},
        {[&] { new MoveFolderCmd(model, a, nullptr, 0, a); }, "A folder cannot be moved into itself."},
        {[&] {
             new InsertPathPointCmd(model, PathPoint::Create(mask->Path()->ID(), {1, 1}), mask->Path(), 5);
         },
         "Index to insert path point is out of range."},
        {[&] {
             new RemovePathPointCmd(model, PathPoint::Create(mask->Path()->ID(), {1, 1}), mask->Path());
         },
         "Item was not found in its parent's list."},
    };
    for (const auto& [build, text] : rows) {
        {
            // The exception is thrown while a transaction is open. The inner block ends the
            // transaction before the stack is counted, so a transaction in which nothing was
            // pushed must leave no entry either.
            CommandTransaction transaction(model, QStringLiteral("Edit"));
            try {
                build();
                ADD_FAILURE() << "no exception for " << text;
            } catch (const std::exception& error) {
                EXPECT_STREQ(error.what(), text);
            }
        }
        EXPECT_EQ(Stack().count(), 0) << text;
    }
    EXPECT_EQ(ProjectXml(), before);
    EXPECT_TRUE(log.Take().empty());
}

// Takes one insert and one removal through undo and redo, comparing the whole project text at each
// stop, so a leftover anywhere in the project would show.
TEST_F(FolderAndPathPointCommands, InsertAndRemoveFolders)
{
    Parents parents;
    parents.SetModel(model);
    const auto added = Folder(L"New");
    const QString before = ProjectXml();
    // The index equal to the count appends; under the root the parent identifier is null.
    Push(new InsertFolderCmd(model, added, nullptr, 2));
    EXPECT_EQ(Stack().text(Stack().count() - 1), QStringLiteral("Insert Folder"));
    EXPECT_EQ(root->Folders().back(), added);
    EXPECT_TRUE(added->ParentFolderID().IsNull());
    EXPECT_TRUE(parents.parent.IsNull());
    EXPECT_EQ(log.Take(), std::vector<std::string>{"Insert 1400 2"});
    const QString inserted = ProjectXml();
    Stack().undo();
    EXPECT_EQ(ProjectXml(), before);
    Stack().redo();
    EXPECT_EQ(ProjectXml(), inserted);

    // Unlike a removed path point, a removed folder keeps its parent identifier, as checked below.
    Push(new RemoveFolderCmd(model, subs[2], a, 2));
    EXPECT_EQ(Stack().text(Stack().count() - 1), QStringLiteral("Remove Folder"));
    EXPECT_EQ(a->Folders().size(), 3u);
    EXPECT_EQ(parents.parent, a->ID());
    EXPECT_EQ(subs[2]->ParentFolderID(), a->ID());
    Stack().undo();
    EXPECT_EQ(a->Folders()[2], subs[2]);
    EXPECT_EQ(ProjectXml(), inserted);
    // The second round shows that the command can be repeated after its first undo.
    Stack().redo();
    Stack().undo();
    EXPECT_EQ(ProjectXml(), inserted);
    // The observer is a local of this test while the model belongs to the fixture, so it is
    // detached before it goes out of scope.
    parents.SetModel(nullptr);
}

TEST_F(FolderAndPathPointCommands, AMovedFolderBecomesTheTargetsFirst)
{
    Parents parents;
    parents.SetModel(model);
    // B gets a sub-folder first, because in an empty folder the first and the last place would be
    // the same. It is added before the text is taken, so undo must keep it.
    b->AppendFolder(Folder(L"B0"));
    const QString before = ProjectXml();
    Push(new MoveFolderCmd(model, subs[3], a, 3, b));
    EXPECT_EQ(Stack().text(Stack().count() - 1), QStringLiteral("Move Folder"));
    EXPECT_EQ(b->Folders().front(), subs[3]);
    EXPECT_EQ(subs[3]->ParentFolderID(), b->ID());
    EXPECT_EQ(parents.parent, a->ID());
    EXPECT_EQ(parents.oldIndex, 3u);
    EXPECT_EQ(parents.newParent, b->ID());
    EXPECT_EQ(parents.newIndex, 0u);
    // A move is announced as a single message with the old and the new index, not as a remove
    // followed by an insert.
    EXPECT_EQ(log.Take(), std::vector<std::string>{"Move 1400 3 0"});
    const QString moved = ProjectXml();
    Stack().undo();
    EXPECT_EQ(a->Folders()[3], subs[3]);
    EXPECT_EQ(subs[3]->ParentFolderID(), a->ID());
    EXPECT_EQ(ProjectXml(), before);
    Stack().redo();
    EXPECT_EQ(ProjectXml(), moved);

    // Into the root: the null identifier names it.
    Push(new MoveFolderCmd(model, subs[0], a, 0, nullptr));
    EXPECT_TRUE(parents.newParent.IsNull());
    EXPECT_EQ(root->Folders().front(), subs[0]);
    parents.SetModel(nullptr);
}

TEST_F(FolderAndPathPointCommands, PathPointsComeBackInOrderWithTheirPath)
{
    const auto path = mask->Path();
    // The test holds on to both points, so it can check that undo puts back these very objects and
    // not copies.
    const auto third = path->Points().At(2);
    const auto fourth = path->Points().At(3);
    const QString before = ProjectXml();
    // The fourth point goes first, at index 3, then the third, at index 2. Undo runs the other
    // way: the third returns to 2, and only then does 3 become the next index for the fourth.
    Push(new RemovePathPointCmd(model, fourth, path));
    EXPECT_EQ(Stack().text(Stack().count() - 1), QStringLiteral("Remove Path Point"));
    EXPECT_TRUE(fourth->ParentPathID().IsNull());
    Push(new RemovePathPointCmd(model, third, path));
    EXPECT_EQ(path->Points().Count(), 2u);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"Remove 1602 3", "Remove 1602 2"}));
    const QString removed = ProjectXml();
    Stack().undo();
    Stack().undo();
    EXPECT_EQ(path->Points().At(2), third);
    EXPECT_EQ(path->Points().At(3), fourth);
    EXPECT_EQ(third->ParentPathID(), path->ID());
    EXPECT_EQ(fourth->ParentPathID(), path->ID());
    EXPECT_EQ(ProjectXml(), before);
    Stack().redo();
    Stack().redo();
    EXPECT_EQ(ProjectXml(), removed);

    // The parent path is cleared only after the remove message: observers still see it.
    struct Watcher : ModelObserverAdaptor<CommonModel> {
        // Reads the point's parent while the message is being delivered; a check after the undo
        // would see only the final, cleared value.
        void OnMessage(const Message& message) override
        {
            if (message.Type() == 2)
                seen = point->ParentPathID();
        }
        PathPointPtr point;
        qvtl::QvID seen;
    } watcher;
    const auto added = PathPoint::Create(qvtl::QvID::Null(), {5, 5});
    Push(new InsertPathPointCmd(model, added, path, 1));
    EXPECT_EQ(Stack().text(Stack().count() - 1), QStringLiteral("Insert Path Point"));
    EXPECT_EQ(path->Points().At(1), added);
    EXPECT_EQ(added->ParentPathID(), path->ID());
    // The point is set before the watcher is attached, because the handler dereferences it on
    // every remove message.
    watcher.point = added;
    watcher.SetModel(model);
    // Undoing the insert takes the point out again, which is what sends the remove message to the
    // watcher.
    Stack().undo();
    EXPECT_EQ(watcher.seen, path->ID());
    EXPECT_TRUE(added->ParentPathID().IsNull());
    watcher.SetModel(nullptr);
}

} // namespace
