// The instance list of an asset: look-ups by identifier agree with a walk of the list through
// appends, removals by index and by predicate, pruning and clearing.

#include "engines/ledra/assets/AssetInstanceList.h"

#include <gtest/gtest.h>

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

/// The answer of a plain walk: the first live entry from `index` on with the identifier.
std::shared_ptr<AbstractAssetInstance> Walk(const AssetInstanceList& list, std::size_t& index, const qvtl::QvID& id)
{
    return list.Find(index, [&id](const auto& each) { return each->ID() == id; });
}

TEST(AssetInstanceList, FindByIdentifierAgreesWithAWalkThroughEveryChange)
{
    std::mt19937 random(29);
    std::vector<qvtl::QvID> ids(12);
    for (auto& id : ids)
        id = qvtl::QvID::Generate();
    std::vector<std::shared_ptr<AbstractAssetInstance>> alive;
    AssetInstanceList list;
    for (int step = 0; step < 3000; ++step) {
        const qvtl::QvID id = ids[random() % ids.size()];
        switch (random() % 7) {
        case 0:
        case 1: {
            // Identifiers repeat: the same one may be listed more than once.
            auto use = std::make_shared<Use>(id);
            alive.push_back(use);
            list.Append(use);
            break;
        }
        case 2:
            if (list.Size() > 0)
                list.RemoveByIndex(random() % list.Size());
            break;
        case 3: list.RemoveIf([&id](const auto& each) { return each->ID() == id; }); break;
        case 4:
            // An instance goes away: its entry stays until pruned and is skipped meanwhile.
            if (!alive.empty())
                alive.erase(alive.begin() + static_cast<std::ptrdiff_t>(random() % alive.size()));
            break;
        case 5: list.Prune(); break;
        default:
            if (random() % 50 == 0)
                list.Clear();
            break;
        }
        for (const auto& each : ids) {
            const std::size_t from = list.Size() > 0 ? random() % list.Size() : 0;
            std::size_t walked = from, found = from;
            const auto expected = Walk(list, walked, each);
            ASSERT_EQ(list.FindByID(found, each), expected) << "step " << step;
            ASSERT_EQ(found, walked) << "step " << step;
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

} // namespace
