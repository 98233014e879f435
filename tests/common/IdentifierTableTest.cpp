/*
 * Checks IdentifierTable, a map keyed by QvID, against a std::map keyed by the text of the same
 * identifiers. The randomized test applies each step to both and lets ExpectSame compare them by
 * look-up and by iteration. The other tests each settle narrower rules, such as which of two added
 * values stays, when held objects are released and what a moved-from table can still do. All of
 * them rely on a default-constructed QvID being a new, distinct identifier.
 */
#include "common/IdentifierTable.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using kesp::ui::common::CachedAt;
using kesp::ui::common::IdentifierTable;
using qvtl::QvID;

namespace {

// Every identifier of the cast answers as the plain map says, and iteration visits each entry
// of the plain map once, under its own identifier.
void ExpectSame(const IdentifierTable<std::shared_ptr<int>>& table, const std::map<std::string, int>& plain,
                const std::vector<QvID>& cast)
{
    // A failed ASSERT leaves only this helper, so the calling test goes on with its next step.
    ASSERT_EQ(table.size(), plain.size());
    ASSERT_EQ(table.empty(), plain.empty());
    for (const QvID& id : cast) {
        const auto found = table.find(id);
        const auto expected = plain.find(id.ToStdString());
        ASSERT_EQ(found != table.end(), expected != plain.end()) << id.ToStdString();
        ASSERT_EQ(table.count(id), expected != plain.end() ? 1u : 0u);
        if (found != table.end()) {
            ASSERT_EQ(found->first, id);
            ASSERT_EQ(*found->second, expected->second) << id.ToStdString();
        }
    }
    std::set<std::string> visited;
    for (const auto& entry : table) {
        const auto expected = plain.find(entry.first.ToStdString());
        ASSERT_NE(expected, plain.end());
        ASSERT_EQ(*entry.second, expected->second);
        // The insert fails on a second visit. Together with the look-up above, which rejects
        // foreign entries, and the size check below, which notices omitted ones, this proves that
        // each entry comes up exactly once.
        ASSERT_TRUE(visited.insert(entry.first.ToStdString()).second) << "visited twice";
    }
    ASSERT_EQ(visited.size(), plain.size());
}

} // namespace

TEST(IdentifierTable, AddsFindsAndErasesAsAPlainMapThroughGrowthRemovalsAndClears)
{
    // The seed is fixed and the standard defines the generator's output, so a failing sequence of
    // steps repeats exactly.
    std::mt19937 random(17);
    std::vector<QvID> cast(300);
    IdentifierTable<std::shared_ptr<int>> table;
    std::map<std::string, int> plain;
    for (int round = 0; round < 3; ++round) {
        for (int step = 0; step < 4000; ++step) {
            // With 300 identifiers and 4000 steps a round, most picks hit one used before, so
            // adding a present entry and erasing an absent one both occur often.
            const QvID& id = cast[random() % cast.size()];
            const int value = static_cast<int>(random() % 1000);
            // Two steps in three add and one erases, so the table settles at about 200 of the 300
            // identifiers and keeps both outcomes frequent.
            if (random() % 3 != 0) {
                const bool added = table.emplace(id, std::make_shared<int>(value)).second;
                const bool plainAdded = plain.emplace(id.ToStdString(), value).second;
                ASSERT_EQ(added, plainAdded);
            } else {
                ASSERT_EQ(table.erase(id), plain.erase(id.ToStdString()));
            }
            // The full comparison walks the whole cast, so it runs only at steps 0, 500 and so on
            // up to 3500, and once more after the loop.
            if (step % 500 == 0)
                ExpectSame(table, plain, cast);
        }
        ExpectSame(table, plain, cast);
        // After a clear the table is empty and fills again from its kept room.
        table.clear();
        plain.clear();
        ExpectSame(table, plain, cast);
    }
}

TEST(IdentifierTable, AnEntryAddedTwiceKeepsItsFirstObjectAndALookUpOfAnAbsentOneThrows)
{
    IdentifierTable<std::shared_ptr<int>> table;
    const QvID id;
    const QvID absent;
    EXPECT_EQ(table.find(id), table.end()) << "an empty table holds nothing";
    EXPECT_EQ(table.erase(id), 0u);
    EXPECT_THROW(CachedAt(table, id), std::out_of_range);

    ASSERT_TRUE(table.emplace(id, std::make_shared<int>(1)).second);
    // A second emplace stores nothing and returns the iterator of the existing entry, which is why
    // the value read through it is 1 and not 2.
    const auto again = table.emplace(id, std::make_shared<int>(2));
    EXPECT_FALSE(again.second);
    EXPECT_EQ(*again.first->second, 1);
    EXPECT_EQ(*CachedAt(table, id), 1);
    EXPECT_THROW(CachedAt(table, absent), std::out_of_range);
    EXPECT_EQ(table.erase(absent), 0u);
    EXPECT_EQ(table.erase(id), 1u);
    EXPECT_TRUE(table.empty());
}

TEST(IdentifierTable, ErasingAndClearingLetTheObjectsGo)
{
    IdentifierTable<std::shared_ptr<int>> table;
    const auto first = std::make_shared<int>(1);
    const auto second = std::make_shared<int>(2);
    const QvID a;
    const QvID b;
    table.emplace(a, first);
    table.emplace(b, second);
    EXPECT_EQ(first.use_count(), 2);
    table.erase(a);
    // The count falls from 2 to 1 only if erase destroys the stored pointer at once; a slot merely
    // marked as free would keep the object alive.
    EXPECT_EQ(first.use_count(), 1);
    table.clear();
    EXPECT_EQ(second.use_count(), 1);
}

TEST(IdentifierTable, ValuesMadeByIndexAndEntriesErasedThroughTheirIteratorsLeaveTheRestFound)
{
    IdentifierTable<int> table;
    std::vector<QvID> ids(200);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(table[ids[i]], 0) << "a value made by index starts at zero";
        table[ids[i]] = static_cast<int>(i);
    }
    // Every third entry erased through the iterator its look-up gives.
    for (std::size_t i = 0; i < ids.size(); i += 3)
        table.erase(table.find(ids[i]));
    // The entries at 0, 3 and so on up to 198 are gone. The others must still be reachable, even
    // where an erased neighbour lay on their search path.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const auto found = table.find(ids[i]);
        if (i % 3 == 0) {
            EXPECT_EQ(found, table.end());
        } else {
            ASSERT_NE(found, table.end());
            EXPECT_EQ(found->second, static_cast<int>(i));
        }
    }
    // A table moved from is empty and takes entries again.
    IdentifierTable<int> moved = std::move(table);
    // Of 200 entries (200 + 2) / 3 = 67 were erased, rounding up because index 0 counts, which
    // leaves 133.
    EXPECT_EQ(moved.size(), ids.size() - (ids.size() + 2) / 3);
    // Using the table after the move is deliberate. The standard containers generally promise only
    // a valid, unspecified state, while this table must be empty and usable.
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.begin(), table.end());
    table[ids[0]] = 7;
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(table.find(ids[0])->second, 7);
}
