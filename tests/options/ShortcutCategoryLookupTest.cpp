// The command look-ups of a shortcut category and the refusals of AddCommand.

#include "common/settings/ShortcutCategory.h"
#include "common/settings/ShortcutCommand.h"
#include "common/settings/ShortcutSet.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kesp::ui::common;

namespace {

/// A set with the general category (1) and category 5.
struct Fixture {
    // Declared first because members are initialised in declaration order and both categories
    // below take the set in their initialisers.
    ShortcutSetPtr set = std::make_shared<ShortcutSet>();
    ShortcutCategoryPtr general = std::make_shared<ShortcutCategory>(1, QStringLiteral("General"), set);
    ShortcutCategoryPtr other = std::make_shared<ShortcutCategory>(5, QStringLiteral("Other"), set);

    Fixture()
    {
        // Both categories are registered before a test adds a command, as the refusal rows rely on
        // category 5 noticing what General already holds.
        set->SetCategory(general);
        set->SetCategory(other);
    }
    // Builds a command whose entries are all editable. It does not add the command to the
    // category; the tests pass the result to AddCommand themselves.
    ShortcutCommandPtr Make(qint32 id, const ShortcutCategoryPtr& category, QList<QKeySequence> sequences) const
    {
        QList<ShortcutEntry> entries;
        for (const auto& sequence : sequences)
            entries.append(ShortcutEntry{sequence, true});
        return std::make_shared<ShortcutCommand>(id, category, entries);
    }
};

TEST(ShortcutCategoryLookup, AnEmptyCategoryAnswersNothing)
{
    Fixture f;
    EXPECT_FALSE(f.other->Command(3));
    EXPECT_FALSE(f.other->CommandWithSequence(QKeySequence(QStringLiteral("Ctrl+K"))));
    EXPECT_TRUE(f.other->CommandsInOrder().isEmpty());
    EXPECT_TRUE(f.other->AllCommands().isEmpty());
}

TEST(ShortcutCategoryLookup, RefusalsChangeNothing)
{
    Fixture f;
    ASSERT_TRUE(f.general->AddCommand(f.Make(10, f.general, {QKeySequence(QStringLiteral("Ctrl+S"))})));
    ASSERT_TRUE(f.other->AddCommand(f.Make(20, f.other, {QKeySequence(QStringLiteral("Ctrl+K"))})));
    struct Row {
        const char* what;
        qint32 id;
        QList<QKeySequence> sequences;
    };
    // All rows are tried on category 5 while General holds 10 with Ctrl+S and category 5 holds 20
    // with Ctrl+K. The first row has a free sequence and the others have unused identifiers, so
    // each has one kind of reason to be refused.
    const std::vector<Row> refused = {
        {"identifier used in another category", 10, {QKeySequence(QStringLiteral("Ctrl+J"))}},
        {"a general-category sequence", 30, {QKeySequence(QStringLiteral("Ctrl+S"))}},
        {"a sequence of the category itself", 31, {QKeySequence(QStringLiteral("Ctrl+K"))}},
        {"a conflict after a free sequence",
         32,
         {QKeySequence(QStringLiteral("Ctrl+L")), QKeySequence(QStringLiteral("Ctrl+S"))}},
    };
    for (const auto& row : refused) {
        EXPECT_FALSE(f.other->AddCommand(f.Make(row.id, f.other, row.sequences))) << row.what;
        // The one command left is 20, added above.
        EXPECT_EQ(f.other->AllCommands().size(), 1) << row.what;
        // Matters for the last row: Ctrl+L is free and comes before the conflicting Ctrl+S, so
        // registering sequences one by one before checking them all would leave Ctrl+L behind.
        EXPECT_FALSE(f.other->CommandWithSequence(QKeySequence(QStringLiteral("Ctrl+L")))) << row.what;
    }
}

TEST(ShortcutCategoryLookup, AdditionOrderIsKeptAndLookUpsFindTheCommands)
{
    Fixture f;
    QList<qint32> added;
    // The identifiers are deliberately unsorted, so a container ordered by identifier would give
    // 3, 17, 44 and fail the order check.
    for (qint32 id : {907, 3, 512, 44, 1000, 17, 250}) {
        // The list size before the append numbers the keys: 907 gets F1, 3 gets F2 and 512 gets
        // F3, which the last look-up relies on.
        const auto sequence = QKeySequence(QStringLiteral("Ctrl+Shift+F%1").arg(added.size() + 1));
        ASSERT_TRUE(f.other->AddCommand(f.Make(id, f.other, {sequence})));
        added.append(id);
    }
    QList<qint32> inOrder;
    for (const auto& command : f.other->CommandsInOrder())
        inOrder.append(command->ID());
    EXPECT_EQ(inOrder, added);
    EXPECT_EQ(f.other->AllCommands().size(), added.size());
    EXPECT_EQ(f.other->Command(512)->ID(), 512);
    EXPECT_FALSE(f.other->Command(513));
    EXPECT_EQ(f.other->CommandWithSequence(QKeySequence(QStringLiteral("Ctrl+Shift+F3")))->ID(), 512);
}

} // namespace
