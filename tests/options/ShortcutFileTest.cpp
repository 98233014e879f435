/*
 * Checks how shortcut sets travel between XML files and memory through ShortcutsController, and
 * which key overlaps the sets allow. The pointer passed to ReadShortcutFile selects the mode: a
 * null one asks for a new set built from the file, while one that holds a set is updated in place.
 * Tests usually start from the default set of edition 5000 or 6000, or from a small literal
 * written to the temporary folder. The later tests change keys, write the set, read it back
 * through a null pointer and compare, so that the conflict search and the reader are held to the
 * same rules.
 */
#include "common/ShortcutsController.h"
#include "common/settings/ShortcutSet.h"
#include "resources/Resources.h"
#include "support/KeySequences.h"
#include "support/TempFolder.h"

#include <QFile>
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

using kesp::ui::common::ShortcutCommandPtr;
using kesp::ui::common::ShortcutEntry;
using kesp::ui::common::ShortcutsController;
using kesp::ui::common::ShortcutSet;
using kesp::ui::common::ShortcutSetPtr;

namespace {

using zdtest::Key;

// gtest builds a new fixture object for each test, so m_folder is created anew and file names such
// as CustomShortcuts.xml can be reused between tests.
class ShortcutFileTest : public ::testing::Test {
protected:
    // Runs before the test body, and so before DefaultSet reads a default file.
    void SetUp() override { kesp::ui::InitResources(); }

    // Stores the text under the given name in the temporary folder and returns the full path.
    // Opening with WriteOnly truncates, so a test may reuse one name for several texts. The local
    // QFile closes on return, which flushes the data before the caller reads the path.
    QString Write(const QString& name, const QByteArray& text)
    {
        const QString path = m_folder.Path(name);
        QFile file(path);
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns one.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    // Reads the default file that a controller names for the edition into a null pointer, which
    // gives a new set on each call. Tests can therefore edit their set without affecting another.
    // A failed read is recorded but does not stop the caller.
    static ShortcutSetPtr DefaultSet(int edition)
    {
        ShortcutsController controller(edition, true);
        ShortcutSetPtr set;
        EXPECT_TRUE(ShortcutsController::ReadShortcutFile(controller.DefaultFilePath(), set));
        return set;
    }

    zdtest::TempFolder m_folder;
};

// Two commands in "General" and one in "Viewer".
const QByteArray kSmall = "<set version=\"7\">\n"
                          "  <category id=\"1\" name=\"General\">\n"
                          "    <!--Undo-->\n"
                          "    <command id=\"1\"><shortcut editable=\"true\" value=\"Ctrl+Z\"/></command>\n"
                          "    <command id=\"9\"><shortcut editable=\"false\" value=\"Del\"/>"
                          "<shortcut editable=\"TRUE\" value=\"Backspace\"/></command>\n"
                          "  </category>\n"
                          "  <category id=\"6\" name=\"Viewer\">\n"
                          "    <command id=\"5000\"><shortcut editable=\"true\" value=\"V\"/></command>\n"
                          "  </category>\n"
                          "</set>\n";

// Whether two sets hold the same categories, names and commands with the same entries.
void ExpectSameSet(const ShortcutSetPtr& expected, const ShortcutSetPtr& actual, const std::string& what)
{
    // A failed ASSERT leaves this helper but not the test that called it. The null check has to
    // come first because the pointer is dereferenced right after.
    ASSERT_TRUE(actual) << what;
    // With equal sizes, finding each expected identifier below also rules out extra categories.
    ASSERT_EQ(actual->Categories().size(), expected->Categories().size()) << what;
    for (const auto& [id, category] : expected->Categories()) {
        const auto other = actual->FindCategory(id);
        ASSERT_TRUE(other) << what << ": category " << id;
        EXPECT_EQ(other->Name(), category->Name()) << what;
        const auto commands = category->Commands();
        const auto read = other->Commands();
        // Stops before the loop, which uses one index for both lists and would run past the end of
        // a shorter one.
        ASSERT_EQ(read.size(), commands.size()) << what << ": category " << id;
        for (int i = 0; i < commands.size(); ++i) {
            EXPECT_EQ(read[i]->ID(), commands[i]->ID()) << what;
            // An entry compares by key and by editable flag, so a lost flag fails here as well.
            EXPECT_EQ(read[i]->CurrentShortcuts(), commands[i]->CurrentShortcuts()) << what << ": " << read[i]->ID();
        }
    }
}

// Every key of the set's commands, and a few more, some of them easy to get wrong in text.
QList<QKeySequence> KeyPool(const ShortcutSetPtr& set)
{
    // Keys are collected without removing duplicates, and entries without a key contribute empty
    // sequences.
    QList<QKeySequence> pool;
    for (const ShortcutCommandPtr& command : ShortcutsController::Commands(set)) {
        for (const ShortcutEntry& entry : command->CurrentShortcuts())
            pool.append(entry.sequence);
    }
    // In the text form a comma separates the chords of a sequence and a plus joins modifiers to a
    // key, so both are awkward as keys themselves. "Ctrl+X, Ctrl+C" is one sequence of two chords,
    // and the empty text stands for no key.
    for (const char* text : {"", ",", "+", "Ctrl+,", "Ctrl++", "Shift+,", "Ctrl+X, Ctrl+C", "Num+1", "F35",
                             "Ctrl+Alt+Shift+Meta+F12", "Alt+Backspace", "Space", "Ctrl+Space"})
        pool.append(Key(text));
    return pool;
}

} // namespace

TEST_F(ShortcutFileTest, RejectedFilesLeaveSetUntouched)
{
    struct Row {
        const char* name;
        QByteArray text;
    };
    // The accepted version is the exact text 7, so a leading blank is enough for a refusal. The
    // truncated row is cut inside command 9, after command 1 has been closed, so the error appears
    // when part of the content has already been read.
    const Row rows[] = {
        {"version 6", "<set version=\"6\"/>"},
        {"version with blank", "<set version=\" 7\"/>"},
        {"no version", "<set/>"},
        {"other root", "<shortcuts version=\"7\"/>"},
        {"not XML", "version 7"},
        {"truncated", kSmall.left(kSmall.size() / 2)},
    };
    const ShortcutSetPtr existing = DefaultSet(5000);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = Write("bad.xml", row.text);
        // Each text is tried in both modes: first with a null pointer, which must stay null, then
        // with a pointer to an existing set.
        ShortcutSetPtr set;
        EXPECT_FALSE(ShortcutsController::ReadShortcutFile(path, set));
        EXPECT_FALSE(set);
        ShortcutSetPtr update = existing;
        EXPECT_FALSE(ShortcutsController::ReadShortcutFile(path, update));
        // Compares shared pointers, so it tests that the caller still holds the same object, not
        // what the set contains.
        EXPECT_EQ(update, existing);
    }
    // A file that does not exist is reported like a malformed one, by a false result and a pointer
    // left null.
    ShortcutSetPtr set;
    EXPECT_FALSE(ShortcutsController::ReadShortcutFile(m_folder.Path("missing.xml"), set));
    EXPECT_FALSE(set);
}

TEST_F(ShortcutFileTest, CreatingReadBuildsSetFromFile)
{
    ShortcutSetPtr set;
    ASSERT_TRUE(ShortcutsController::ReadShortcutFile(Write("small.xml", kSmall), set));
    ASSERT_TRUE(set);
    EXPECT_EQ(ShortcutsController::Commands(set).size(), 3);
    EXPECT_EQ(set->FindCategory(1)->Name(), "General");
    const ShortcutCommandPtr del = set->FindCommand(9);
    ASSERT_TRUE(del);
    EXPECT_EQ(del->Category(), set->FindCategory(1));
    EXPECT_EQ(del->CurrentShortcuts(), (QList<ShortcutEntry>{{Key("Del"), false}, {Key("Backspace"), false}}))
        << "editable only for the exact text \"true\"";
    // Right after a creating read no key differs from its default. The same file read as an update
    // makes this false, as the next test shows.
    EXPECT_TRUE(set->IsDefault());
    // Command 2 is in the default set but not in the file: a creating read does not fill in
    // missing commands.
    EXPECT_FALSE(set->HasCommand(2));
}

TEST_F(ShortcutFileTest, UpdatingReadChangesOnlyKnownCommands)
{
    ShortcutSetPtr set = DefaultSet(5000);
    // A second pointer to the same object, kept to detect a replaced set.
    const ShortcutSetPtr before = set;
    ASSERT_TRUE(ShortcutsController::ReadShortcutFile(Write("small.xml", kSmall), set));
    EXPECT_EQ(set, before) << "an update keeps the set object";
    EXPECT_EQ(set->FindCommand(9)->CurrentShortcuts().size(), 2);
    // An update replaces current keys and leaves defaults alone: command 9 now has Del and
    // Backspace, both not editable, while its default is still one editable Del.
    EXPECT_EQ(set->FindCommand(9)->DefaultShortcuts(), (QList<ShortcutEntry>{{Key("Del"), true}}));
    EXPECT_EQ(set->FindCommand(2)->CurrentShortcuts(), (QList<ShortcutEntry>{{Key("Ctrl+Y"), true}}))
        << "commands missing from the file keep their keys";
    EXPECT_FALSE(set->IsDefault());
    EXPECT_FALSE(ShortcutsController::IsDefaultSet(set));
    // The same count as in the untouched default set of edition 5000, so the update neither added
    // nor dropped commands.
    EXPECT_EQ(ShortcutsController::Commands(set).size(), 105);

    // An unknown command fails the update; what was read before it stays.
    const QByteArray unknown = "<set version=\"7\"><category id=\"1\" name=\"General\">"
                               "<command id=\"1\"><shortcut editable=\"true\" value=\"F5\"/></command>"
                               "<command id=\"777\"/></category></set>";
    // Command 1 is read before the unknown 777, so its new key F5 remains although the call
    // returns false. After a failed update the caller holds a partly changed set.
    EXPECT_FALSE(ShortcutsController::ReadShortcutFile(Write("unknown.xml", unknown), set));
    EXPECT_EQ(set->FindCommand(1)->CurrentShortcuts().first().sequence, Key("F5"));
    // Edition 5000 has no category 3. The category alone causes the failure, as it contains no
    // command.
    const QByteArray unknownCategory = "<set version=\"7\"><category id=\"3\" name=\"x\"/></set>";
    EXPECT_FALSE(ShortcutsController::ReadShortcutFile(Write("unknown3.xml", unknownCategory), set));
}

TEST_F(ShortcutFileTest, CreatingReadRefusesDuplicatesAndConflicts)
{
    // The two commands have no keys, so the repeated identifier 1 is the sole ground for refusal,
    // even though the categories differ.
    const QByteArray duplicate = "<set version=\"7\"><category id=\"2\" name=\"a\">"
                                 "<command id=\"1\"/></category><category id=\"5\" name=\"b\">"
                                 "<command id=\"1\"/></category></set>";
    ShortcutSetPtr set;
    EXPECT_FALSE(ShortcutsController::ReadShortcutFile(Write("dup.xml", duplicate), set));
    EXPECT_FALSE(set);

    // Here the identifiers differ and the key B clashes between General and category 5. The
    // pointer is still null from the refused read above, so this is a creating read again.
    const QByteArray conflict = "<set version=\"7\"><category id=\"1\" name=\"a\">"
                                "<command id=\"1\"><shortcut editable=\"true\" value=\"B\"/></command>"
                                "</category><category id=\"5\" name=\"b\">"
                                "<command id=\"4000\"><shortcut editable=\"true\" value=\"B\"/></command>"
                                "</category></set>";
    EXPECT_FALSE(ShortcutsController::ReadShortcutFile(Write("conflict.xml", conflict), set));
    EXPECT_FALSE(set);
}

TEST_F(ShortcutFileTest, CompiledInSetsHoldTheirKeys)
{
    struct Row {
        qint32 command;
        QStringList keys; // an empty string: one entry without a key
    };
    // Rows expected in both editions. An empty list means that the command has no entry at all, as
    // for 1103, while a list with one empty string means one entry without a key, as for 1123. The
    // comparison below tells the two apart.
    const std::vector<Row> both = {
        {22, {",", "Ctrl+Left"}},
        {23, {".", "Ctrl+Right"}},
        {24, {"Shift+,", "Ctrl+Shift+Left"}},
        {25, {"Shift+.", "Ctrl+Shift+Right"}},
        {1104, {"Ctrl++", "Ctrl+="}},
        {7, {"Alt+F4"}},
        {9, {"Del"}},
        {40, {"`"}},
        {1137, {"U"}},
        {5024, {"Ctrl+Alt+Shift+L"}},
        {5025, {"Ctrl+Alt+Shift+C"}},
        {5026, {"Ctrl+Shift+F"}},
        {1107, {"Left"}},
        {1114, {"Shift+Down"}},
        {16, {"Ctrl+R"}},
        {51, {"Ctrl+Shift+A"}},
        {52, {"Ctrl+Shift+O"}},
        {53, {"Ctrl+M"}},
        {57, {"Ctrl+Shift+R"}},
        {1102, {"P"}},
        {1106, {"Ctrl+Home"}},
        {1117, {"Alt+T"}},
        {1120, {"Ctrl+Shift+X"}},
        {1121, {"Ctrl+Shift+V"}},
        {1122, {"Ctrl+Alt+X"}},
        {3003, {"Shift+S"}},
        {3004, {"Ctrl+Alt+N"}},
        {3005, {"Ctrl+Alt+A"}},
        {3008, {"Ctrl+Alt+G"}},
        {3009, {"Ctrl+Alt+T"}},
        {3015, {"S"}},
        {1103, {}},
        {3014, {}},
        {1123, {""}},
        {1134, {""}},
        {1135, {""}},
        {1136, {""}},
        {100, {""}},
        {105, {""}},
        {3018, {""}},
        {3020, {""}},
        {5011, {""}},
        {5014, {""}},
    };
    // Rows checked for edition 6000 on top of the common ones.
    const std::vector<Row> sibling = {
        {2007, {"Shift+S"}},    {2010, {"Shift+U"}},       {2011, {"R"}},
        {2012, {"E"}},          {2013, {"Alt+Del"}},       {2014, {"S"}},
        {2100, {"Ctrl+\\"}},    {2101, {"Ctrl+Shift+\\"}}, {2102, {"Ctrl+Alt+A"}},
        {2103, {"Ctrl+Alt+T"}}, {2104, {"Ctrl+Alt+G"}},    {2110, {"Ctrl+T"}},
        {4001, {"N"}},          {6000, {"Ctrl+1"}},        {35, {""}},
    };
    for (const auto& [edition, count] : {std::pair{5000, 105}, std::pair{6000, 129}}) {
        const ShortcutSetPtr set = DefaultSet(edition);
        // DefaultSet merely records a failed read, so the pointer is tested here before it is
        // used.
        ASSERT_TRUE(set) << edition;
        const auto commands = ShortcutsController::Commands(set);
        EXPECT_EQ(commands.size(), count);
        for (const ShortcutCommandPtr& command : commands) {
            // Covers all commands of the edition, including those without a row in the tables.
            for (const ShortcutEntry& entry : command->DefaultShortcuts())
                EXPECT_TRUE(entry.editable) << edition << ": " << command->ID();
        }
        std::vector<Row> rows = both;
        if (edition == 6000)
            rows.insert(rows.end(), sibling.begin(), sibling.end());
        for (const Row& row : rows) {
            SCOPED_TRACE(std::to_string(edition) + " command " + std::to_string(row.command));
            const ShortcutCommandPtr command = set->FindCommand(row.command);
            ASSERT_TRUE(command);
            // Rebuilds the expected entries from the portable text form, which does not depend on
            // the platform or language. For 22 this gives two editable entries, comma and
            // Ctrl+Left, in that order; the order counts in the list comparison.
            QList<ShortcutEntry> expected;
            for (const QString& key : row.keys)
                expected.append({QKeySequence(key, QKeySequence::PortableText), true});
            EXPECT_EQ(command->CurrentShortcuts(), expected);
        }
    }
}

TEST_F(ShortcutFileTest, ConflictSearchFollowsCategoryRules)
{
    struct Row {
        int edition;
        qint32 category;
        const char* key;
        qint32 found; // 0: no conflict
    };
    // B is held by both 4000 and 5010 in edition 5000. A search from category 5 gives 4000, one
    // from category 6 gives 5010, and one from General, which sees both, gives 4000. Comma and
    // Ctrl+Left both lead to 22, so a command is found by its second entry too. The last row finds
    // nothing although several commands have an entry without a key: empty sequences do not
    // conflict.
    const Row rows[] = {
        {5000, 2, "V", 0}, // a composite-shot key is free for the common timeline
        {5000, 4, "P", 1102}, // the reverse is a conflict
        {6000, 2, "V", 2005}, // with both timeline categories, the common one looks into both
        {5000, 1, "Ctrl+Z", 1},
        {5000, 2, "Ctrl+Z", 1},
        {5000, 4, "Ctrl+Z", 1},
        {5000, 5, "Ctrl+Z", 1},
        {5000, 6, "Ctrl+Z", 1},
        {5000, 1, "B", 4000}, // General looks into every category
        {5000, 2, "B", 0},
        {5000, 4, "B", 0},
        {5000, 5, "B", 4000},
        {5000, 6, "B", 5010},
        {5000, 1, ",", 22},
        {5000, 1, "Ctrl+Left", 22},
        {5000, 3, "Ctrl+Z", 1}, // a category hit in General wins
                                // even for a missing category
        {5000, 3, "V", 0}, // otherwise a missing category conflicts with nothing
        {5000, 6, "", 0},
    };
    // Read once and shared by the rows, which is possible because the rows search the sets without
    // editing them.
    const ShortcutSetPtr sets[] = {DefaultSet(5000), DefaultSet(6000)};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.edition) + " " + std::to_string(row.category) + " " + row.key);
        const ShortcutSetPtr& set = sets[row.edition == 5000 ? 0 : 1];
        const ShortcutCommandPtr hit = set->FindConflict(row.category, Key(row.key));
        // No hit is mapped to 0 so that one number covers both outcomes; a real command with
        // identifier 0 could not be told apart in this table.
        EXPECT_EQ(hit ? hit->ID() : 0, row.found);
    }
}

TEST_F(ShortcutFileTest, WriteThenReadGivesSameSet)
{
    ShortcutsController controller(6000, true);
    ShortcutSetPtr set = DefaultSet(6000);
    // Two entries that a writer could easily lose: one that is not editable and one without a key.
    // Both must appear in the text, the second as an empty value.
    set->FindCommand(3)->SetCurrentShortcuts({{Key("Ctrl+Shift+F9"), false}, {QKeySequence(), true}});
    const QString path = m_folder.Path("CustomShortcuts.xml");
    ASSERT_TRUE(ShortcutsController::WriteShortcutFile(path, set, controller));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Pins the layout: the root element comes first, with no XML declaration before it, and
    // nesting is indented by four spaces.
    EXPECT_TRUE(text.startsWith("<set version=\"7\">\n    <category")) << text.left(80).toStdString();
    EXPECT_TRUE(text.contains("        <!--New Project-->\n        <command id=\"3\">\n"
                              "            <shortcut editable=\"false\" value=\"Ctrl+Shift+F9\"/>\n"
                              "            <shortcut editable=\"true\" value=\"\"/>"));

    // Starting from null makes the file the sole source of the result. An update of a default set
    // could hide a missing command behind its default keys.
    ShortcutSetPtr back;
    ASSERT_TRUE(ShortcutsController::ReadShortcutFile(path, back));
    const auto original = ShortcutsController::Commands(set);
    const auto read = ShortcutsController::Commands(back);
    ASSERT_EQ(read.size(), original.size());
    for (int i = 0; i < read.size(); ++i) {
        // Compares by position, so the order of the commands has to survive the round trip as
        // well.
        EXPECT_EQ(read[i]->ID(), original[i]->ID());
        EXPECT_EQ(read[i]->CurrentShortcuts(), original[i]->CurrentShortcuts()) << read[i]->ID();
        EXPECT_EQ(read[i]->Category()->ID(), original[i]->Category()->ID());
    }
    // The category name is taken from the file, as the set was built from nothing else.
    EXPECT_EQ(back->FindCategory(3)->Name(), "Editor sequence timeline");
}

TEST_F(ShortcutFileTest, CommentIsEmptyForUnnamedCommand)
{
    ShortcutsController controller(5000, true);
    ShortcutSetPtr set;
    // A creating read accepts identifiers that the default sets do not have, whereas an update
    // refuses unknown ones.
    ASSERT_TRUE(ShortcutsController::ReadShortcutFile(
        Write("in.xml", "<set version=\"7\"><category id=\"9\" name=\"x\"><command id=\"4242\"/></category></set>"),
        set));
    const QString path = m_folder.Path("out.xml");
    ASSERT_TRUE(ShortcutsController::WriteShortcutFile(path, set, controller));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A command without a name still gets its comment, left empty, and a command without entries
    // is written as a self-closing element.
    EXPECT_TRUE(file.readAll().contains("<!---->\n        <command id=\"4242\"/>"));
}

TEST_F(ShortcutFileTest, WriteToUnwritablePathFails)
{
    ShortcutsController controller(5000, true);
    // The parent folders do not exist, and the writer reports failure instead of creating them.
    EXPECT_FALSE(ShortcutsController::WriteShortcutFile(m_folder.Path("no/such/folder/CustomShortcuts.xml"),
                                                        DefaultSet(5000), controller));
}

// A key change that the conflict check allows is one the next start reads back: the editor edition
// has no category 3, so a composite-shot key is free for a common-timeline command.
TEST_F(ShortcutFileTest, AllowedOneSidedOverlapReadsBack)
{
    ShortcutsController controller(5000, true);
    const ShortcutSetPtr set = DefaultSet(5000);
    // Precondition of the test: seen from category 2, V is free. Seen from category 4, a key held
    // by category 2 counts as a conflict, so the overlap is allowed from one side.
    ASSERT_FALSE(set->FindConflict(2, Key("V")));
    // Replaces the default key P of command 1102.
    set->FindCommand(1102)->SetCurrentShortcuts({{Key("V"), true}});
    const QString path = m_folder.Path("CustomShortcuts.xml");
    ASSERT_TRUE(ShortcutsController::WriteShortcutFile(path, set, controller));
    ShortcutSetPtr back;
    // A creating read refuses conflicting keys, so success shows that it accepts the overlap which
    // the search allowed.
    ASSERT_TRUE(ShortcutsController::ReadShortcutFile(path, back));
    ExpectSameSet(set, back, "V on 1102");
}

// Random edits of both shipped sets, each allowed by the conflict check, always read back whole.
TEST_F(ShortcutFileTest, RandomAllowedEditsReadBackWhole)
{
    const QString path = m_folder.Path("CustomShortcuts.xml");
    for (int edition : {5000, 6000}) {
        ShortcutsController controller(edition, true);
        for (unsigned seed : {1u, 2u, 3u}) {
            // Gives each pair of edition and seed its own repeatable sequence: seed 1 starts from
            // 12919 for edition 5000 and from 13919 for 6000. The raw generator output is used
            // with a remainder because the standard fixes that output but not the results of its
            // distributions.
            std::mt19937 random(seed * 7919u + unsigned(edition));
            // A new set for each seed, so edits do not carry over. The pool is taken before the
            // first edit and stays the same for the run.
            const ShortcutSetPtr set = DefaultSet(edition);
            const QList<QKeySequence> pool = KeyPool(set);
            const auto commands = ShortcutsController::Commands(set);
            int applied = 0;
            for (int step = 0; step < 300; ++step) {
                // The list shares its commands with the set, so a change made through this pointer
                // is a change to the set.
                const ShortcutCommandPtr& command = commands[int(random() % unsigned(commands.size()))];
                QList<ShortcutEntry> entries;
                // Gives 0, 1 or 2 entries; 0 takes all keys away from the command.
                const int count = int(random() % 3u);
                // Braced values are evaluated from left to right, so the key is drawn before the
                // editable flag and the sequence stays repeatable.
                for (int i = 0; i < count; ++i)
                    entries.append({pool[int(random() % unsigned(pool.size()))], random() % 2u == 0});
                bool allowed = true;
                // The entries are checked against the set as it was before this edit. They are not
                // compared with each other, so both may hold the same key.
                for (const ShortcutEntry& entry : entries) {
                    const ShortcutCommandPtr hit = set->FindConflict(command->Category()->ID(), entry.sequence);
                    // A hit on the command itself is no obstacle, since its old entries are about
                    // to be replaced.
                    allowed = allowed && (!hit || hit == command);
                }
                if (!allowed)
                    continue;
                command->SetCurrentShortcuts(entries);
                ++applied;
                // Edits pile up in the set, and after each tenth one the whole set is written and
                // read. With 300 steps that makes at most 30 round trips for a seed.
                if (applied % 10 != 0)
                    continue;
                // Names the edition, seed and step, which is enough to repeat a failing run.
                const std::string what = std::to_string(edition) + " seed " + std::to_string(seed) + " step "
                    + std::to_string(step) + " command " + std::to_string(command->ID());
                ASSERT_TRUE(ShortcutsController::WriteShortcutFile(path, set, controller)) << what;
                ShortcutSetPtr back;
                ASSERT_TRUE(ShortcutsController::ReadShortcutFile(path, back)) << what;
                ExpectSameSet(set, back, what);
            }
            // Guards against a test that passes because nearly all edits were refused: 51 applied
            // edits mean at least five round trips.
            EXPECT_GT(applied, 50) << edition << " seed " << seed;
        }
    }
}
