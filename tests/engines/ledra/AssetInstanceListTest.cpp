// The instance list of an asset: look-ups by identifier and of one instance agree with a walk of
// the list through appends, removals by index and by predicate, pruning and clearing.

#include "engines/ledra/assets/AssetInstanceList.h"
#include "engines/ledra/assets/ListedInstance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace kesp::ledra;

namespace {

class Use : public AbstractAssetInstance {
public:
    explicit Use(qvtl::QvID id)
        : m_id(id)
    {
    }
    qvtl::QvID ID() const override { return m_id; }
    qvtl::QvID AssetID() const override { return qvtl::QvID::Null(); }
    qvtl::QvID ParentTimelineID() const override { return qvtl::QvID::Null(); }
    int InstanceKind() const override { return 2; }

private:
    qvtl::QvID m_id;
};

/// What the list must hold: its entries in order, with the identifier each had when appended.
struct Shadow {
    std::vector<std::pair<std::weak_ptr<AbstractAssetInstance>, qvtl::QvID>> entries;

    std::vector<AbstractAssetInstance*> Live(const qvtl::QvID* id = nullptr) const
    {
        std::vector<AbstractAssetInstance*> live;
        for (const auto& [weak, each] : entries) {
            if (const auto instance = weak.lock(); instance && (!id || each == *id))
                live.push_back(instance.get());
        }
        return live;
    }
    /// Removes the first live entry with the identifier.
    void RemoveFirst(const qvtl::QvID& id)
    {
        for (auto at = entries.begin(); at != entries.end(); ++at) {
            if (at->second == id && !at->first.expired()) {
                entries.erase(at);
                return;
            }
        }
    }
};

/// Every live instance with the identifier, in order, found one after another by identifier.
std::vector<AbstractAssetInstance*> AllByID(const AssetInstanceList& list, const qvtl::QvID& id)
{
    std::vector<AbstractAssetInstance*> found;
    std::size_t index = 0;
    while (const auto instance = list.FindByID(index, id)) {
        found.push_back(instance.get());
        // The same position found by a walk of the list.
        std::size_t walked = index;
        EXPECT_EQ(list.Find(walked, [&id](const auto& each) { return each->ID() == id; }), instance);
        EXPECT_EQ(walked, index);
        ++index;
    }
    return found;
}

/// Every position of `instance`, found one after another, checked against a walk of the list.
std::vector<std::size_t> AllOf(const AssetInstanceList& list, const AbstractAssetInstance* instance)
{
    std::vector<std::size_t> found;
    for (std::size_t index = 0; FindListedInstance(list, index, instance); ++index)
        found.push_back(index);
    std::vector<std::size_t> walked;
    for (std::size_t index = 0; list.Find(index, [instance](const auto& each) { return each.get() == instance; });
         ++index)
        walked.push_back(index);
    EXPECT_EQ(found, walked);
    return found;
}

TEST(AssetInstanceList, LookUpsByIdentifierFollowEveryChange)
{
    std::mt19937 random(29);
    std::vector<qvtl::QvID> ids(12);
    for (auto& id : ids)
        id = qvtl::QvID::Generate();
    std::vector<std::shared_ptr<AbstractAssetInstance>> alive;
    AssetInstanceList list;
    Shadow shadow;
    for (int step = 0; step < 4000; ++step) {
        const qvtl::QvID id = ids[random() % ids.size()];
        switch (random() % 8) {
        case 0:
        case 1:
        case 2: {
            // Identifiers repeat: the same one may be listed more than once.
            auto use = std::make_shared<Use>(id);
            alive.push_back(use);
            list.Append(use);
            shadow.entries.emplace_back(use, id);
            break;
        }
        case 3: {
            std::size_t index = 0;
            if (list.FindByID(index, id))
                list.RemoveByIndex(index);
            shadow.RemoveFirst(id);
            break;
        }
        case 4:
            list.RemoveIf([&id](const auto& each) { return each->ID() == id; });
            shadow.entries.erase(
                std::remove_if(shadow.entries.begin(), shadow.entries.end(),
                               [&id](const auto& entry) { return entry.second == id && !entry.first.expired(); }),
                shadow.entries.end());
            break;
        case 5:
            // An instance goes away: its entry stays until pruned and is skipped meanwhile.
            if (!alive.empty())
                alive.erase(alive.begin() + static_cast<std::ptrdiff_t>(random() % alive.size()));
            break;
        case 6:
            list.Prune();
            shadow.entries.erase(std::remove_if(shadow.entries.begin(), shadow.entries.end(),
                                                [](const auto& entry) { return entry.first.expired(); }),
                                 shadow.entries.end());
            break;
        default:
            if (random() % 40 == 0) {
                list.Clear();
                shadow.entries.clear();
            }
            break;
        }
        ASSERT_EQ(list.Size(), shadow.entries.size()) << "step " << step;
        ASSERT_EQ(list.Count(), shadow.Live().size()) << "step " << step;
        std::vector<AbstractAssetInstance*> visited;
        list.ForEach([&visited](const auto& each) { visited.push_back(each.get()); });
        ASSERT_EQ(visited, shadow.Live()) << "step " << step;
        for (const auto& each : ids)
            ASSERT_EQ(AllByID(list, each), shadow.Live(&each)) << "step " << step;
        // Freed instances' places are taken by later ones: only the live instance's entry is found.
        for (const auto& each : alive) {
            const auto listed = std::count_if(shadow.entries.begin(), shadow.entries.end(),
                                              [&each](const auto& entry) { return entry.first.lock() == each; });
            ASSERT_EQ(AllOf(list, each.get()).size(), std::size_t(listed)) << "step " << step;
        }
    }
}

TEST(AssetInstanceList, AnInstanceGoneBeforeItWasAppendedIsNeverFound)
{
    AssetInstanceList list;
    std::weak_ptr<AbstractAssetInstance> gone;
    {
        gone = std::make_shared<Use>(qvtl::QvID::Generate());
    }
    list.Append(gone);
    std::size_t index = 0;
    EXPECT_FALSE(list.FindByID(index, qvtl::QvID::Null()));
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.Size(), 1u);
    list.Prune();
    EXPECT_EQ(list.Size(), 0u);
}

TEST(AssetInstanceList, AnInstanceIsFoundAmongOthersOfItsIdentifierAndTakenOffInPlace)
{
    const qvtl::QvID shared = qvtl::QvID::Generate();
    std::vector<std::shared_ptr<Use>> uses;
    AssetInstanceList list;
    for (int i = 0; i < 6; ++i) {
        uses.push_back(std::make_shared<Use>(i % 2 ? shared : qvtl::QvID::Generate()));
        list.Append(uses.back());
    }
    const auto contents = [&list] {
        std::vector<AbstractAssetInstance*> visited;
        list.ForEach([&visited](const auto& each) { visited.push_back(each.get()); });
        return visited;
    };
    std::vector<AbstractAssetInstance*> expected = contents();
    ASSERT_EQ(expected.size(), 6u);
    // The fourth shares its identifier with the second and the sixth: only it is taken.
    EXPECT_EQ(AllOf(list, uses[3].get()), std::vector<std::size_t>{3});
    std::size_t index = 0;
    ASSERT_TRUE(FindListedInstance(list, index, uses[3].get()));
    list.RemoveByIndex(index);
    expected.erase(expected.begin() + 3);
    EXPECT_EQ(contents(), expected);
    index = 0;
    EXPECT_FALSE(FindListedInstance(list, index, uses[3].get()));
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(AllByID(list, shared), (std::vector<AbstractAssetInstance*>{uses[1].get(), uses[5].get()}));
    // Listed again, it goes last; the others stay where they stand.
    list.Append(uses[3]);
    expected.push_back(uses[3].get());
    EXPECT_EQ(contents(), expected);
    EXPECT_EQ(AllOf(list, uses[3].get()), std::vector<std::size_t>{6});
    for (std::size_t i : {0u, 1u, 2u, 4u, 5u})
        EXPECT_EQ(AllOf(list, uses[i].get()), std::vector<std::size_t>{i});
    // From a later position, one before it is not found.
    index = 2;
    EXPECT_FALSE(FindListedInstance(list, index, uses[1].get()));
    EXPECT_EQ(index, 2u);
    index = 0;
    EXPECT_FALSE(FindListedInstance(list, index, nullptr));
}

} // namespace
