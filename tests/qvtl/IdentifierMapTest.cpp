#include "qvtl/IdentifierMap.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

using qvtl::IdentifierMap;
using qvtl::QvID;

namespace {

// Every identifier of the cast answers as the plain map says, and the map's size and the
// values it visits are the plain map's.
void ExpectSame(IdentifierMap<int>& map, const std::map<std::string, int>& plain, const std::vector<QvID>& cast)
{
    ASSERT_EQ(map.Size(), plain.size());
    for (const QvID& id : cast) {
        const auto* entry = map.Find(id);
        const auto expected = plain.find(id.ToStdString());
        ASSERT_EQ(entry != nullptr, expected != plain.end()) << id.ToStdString();
        if (entry) {
            ASSERT_EQ(entry->value, expected->second) << id.ToStdString();
        }
    }
    std::multiset<int> visited;
    map.ForEach([&visited](int& value) { visited.insert(value); });
    std::multiset<int> values;
    for (const auto& [key, value] : plain)
        values.insert(value);
    ASSERT_EQ(visited, values);
}

} // namespace

// Entries made, found, changed and dropped in random order, through growth, removals that close
// their gap, dropping by a condition, copies and moves, against a std::map.
TEST(IdentifierMap, AnswersLikeAnOrderedMapThroughEveryKindOfChange)
{
    for (const unsigned seed : {7u, 8u, 9u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        std::vector<QvID> cast(2500);
        cast.push_back(QvID::Null()); // the null identifier is a key like any other
        IdentifierMap<int> map;
        std::map<std::string, int> plain;
        for (int step = 0; step < 20000; ++step) {
            const QvID& id = cast[random() % cast.size()];
            const std::string key = id.ToStdString();
            const unsigned roll = random() % 100;
            if (roll < (step < 10000 ? 60u : 35u)) {
                bool made = false;
                auto& entry = map.Obtain(id, made);
                ASSERT_EQ(made, !plain.count(key));
                if (made) {
                    ASSERT_EQ(entry.value, 0) << "a new entry starts value-initialised";
                }
                entry.value = step;
                plain[key] = step;
            } else if (roll < 95) {
                ASSERT_EQ(map.Erase(id), plain.erase(key) == 1);
            } else if (roll < 97) {
                auto* entry = map.Find(id);
                ASSERT_EQ(entry != nullptr, plain.count(key) == 1);
                if (entry) {
                    map.Erase(entry);
                    plain.erase(key);
                }
            } else if (roll < 98) {
                const int below = step - 300;
                map.EraseIf([below](const int& value) { return value < below; });
                for (auto it = plain.begin(); it != plain.end();)
                    it = it->second < below ? plain.erase(it) : std::next(it);
            } else if (roll < 99) {
                IdentifierMap<int> copy(map);
                map.Clear();
                ASSERT_TRUE(map.IsEmpty());
                map = copy;
            } else {
                IdentifierMap<int> moved(std::move(map));
                ASSERT_TRUE(map.IsEmpty());
                ASSERT_EQ(map.Find(id), nullptr);
                map = std::move(moved);
            }
            if (step % 250 == 0 || roll >= 97) {
                ASSERT_NO_FATAL_FAILURE(ExpectSame(map, plain, cast)) << "step " << step;
            }
        }
        ASSERT_NO_FATAL_FAILURE(ExpectSame(map, plain, cast));
    }
}

// Room made beforehand holds that many entries without moving them; past it the map still grows.
TEST(IdentifierMap, ReservedRoomKeepsEntriesInPlace)
{
    IdentifierMap<int> map;
    map.Reserve(1000);
    std::vector<QvID> ids(1000);
    bool made = false;
    auto* first = &map.Obtain(ids[0], made);
    for (std::size_t i = 1; i < ids.size(); ++i)
        map.Obtain(ids[i], made).value = int(i);
    EXPECT_EQ(map.Find(ids[0]), first);
    for (int i = 0; i < 3000; ++i)
        map.Obtain(QvID(), made);
    EXPECT_EQ(map.Size(), 4000u);
    for (std::size_t i = 1; i < ids.size(); ++i)
        ASSERT_EQ(map.Find(ids[i])->value, int(i));
}

// A table past 2 MiB (its slots come from a mapping of their own) keeps every entry through
// growth, removals, a copy, a move and a clear, as a small one does.
TEST(IdentifierMap, ATableOfManyMegabytesKeepsItsEntries)
{
    constexpr int kEntries = 200000;
    std::vector<QvID> ids(kEntries);
    IdentifierMap<int> map;
    bool made = false;
    for (int i = 0; i < kEntries; ++i)
        map.Obtain(ids[std::size_t(i)], made).value = i;
    ASSERT_EQ(map.Size(), std::size_t(kEntries));
    for (int i = 0; i < kEntries; i += 2)
        ASSERT_TRUE(map.Erase(ids[std::size_t(i)]));
    IdentifierMap<int> copy(map);
    IdentifierMap<int> moved(std::move(map));
    EXPECT_TRUE(map.IsEmpty());
    for (const IdentifierMap<int>* each : {&copy, &moved}) {
        ASSERT_EQ(each->Size(), std::size_t(kEntries / 2));
        for (int i = 0; i < kEntries; ++i) {
            const auto* entry = each->Find(ids[std::size_t(i)]);
            if (i % 2 == 0) {
                ASSERT_EQ(entry, nullptr) << i;
            } else {
                ASSERT_NE(entry, nullptr) << i;
                ASSERT_EQ(entry->value, i);
            }
        }
    }
    copy.Clear();
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(copy.Find(ids[1]), nullptr);
    copy.Reserve(kEntries);
    copy.Obtain(ids[0], made).value = 7;
    EXPECT_TRUE(made);
    EXPECT_EQ(copy.Find(ids[0])->value, 7);
}
