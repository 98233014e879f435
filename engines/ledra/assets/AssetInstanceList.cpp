/*
 * Stores the instances in a vector of slots and, beside it, an index from identifier to slot
 * positions. Appending and removing update both, and removal only empties a slot, so positions
 * stay valid until a compaction closes the gaps and renumbers the index. Size is the slot count
 * less the emptied slots, which is why `m_removed` must change together with them. There is no
 * locking here.
 */
#include "engines/ledra/assets/AssetInstanceList.h"

#include <algorithm>

namespace kesp::ledra {

// Positions must arrive in ascending order for one identifier, because the look-ups run a binary
// search on `more` and take `first` to be the lowest.
void AssetInstanceList::Index(const qvtl::QvID& id, std::size_t position)
{
    bool added = false;
    Positions& positions = m_positions.Obtain(id, added).value;
    if (added)
        positions.first = position;
    else
        positions.more.push_back(position);
}

void AssetInstanceList::Append(const std::weak_ptr<AbstractAssetInstance>& instance)
{
    const std::shared_ptr<AbstractAssetInstance> live = instance.lock();
    // An instance that is already gone is still given an entry, filed under the null identifier,
    // and counts in Size until it is pruned.
    const qvtl::QvID id = live ? live->ID() : qvtl::QvID::Null();
    // Indexed before the push, while the size of the vector is still the position the new slot
    // will take.
    Index(id, m_slots.size());
    m_slots.push_back({instance, id, false});
}

std::shared_ptr<AbstractAssetInstance> AssetInstanceList::Find(std::size_t& index, const Predicate& predicate) const
{
    for (std::size_t i = index; i < m_slots.size(); ++i) {
        // An empty slot holds no instance, so it is skipped like an entry whose instance is gone.
        std::shared_ptr<AbstractAssetInstance> instance = m_slots[i].instance.lock();
        if (instance && predicate(instance)) {
            index = i;
            return instance;
        }
    }
    return nullptr;
}

std::shared_ptr<AbstractAssetInstance> AssetInstanceList::FindByID(std::size_t& index, const qvtl::QvID& id) const
{
    const auto found = m_positions.Find(id);
    if (!found)
        return nullptr;
    const Positions& positions = found->value;
    const auto live = [this, &index](std::size_t at) -> std::shared_ptr<AbstractAssetInstance> {
        std::shared_ptr<AbstractAssetInstance> instance = m_slots[at].instance.lock();
        if (instance)
            index = at;
        return instance;
    };
    // With positions 2, 5 and 9 and a start at 3, position 2 is passed over and the search in
    // `more` begins at 5. If the instance at 5 is gone, 9 is tried, and `index` changes only on
    // success.
    if (positions.first >= index) {
        if (auto instance = live(positions.first))
            return instance;
    }
    const auto& more = positions.more;
    for (auto at = std::lower_bound(more.begin(), more.end(), index); at != more.end(); ++at) {
        if (auto instance = live(*at))
            return instance;
    }
    return nullptr;
}

void AssetInstanceList::RemoveByIndex(std::size_t index)
{
    if (index >= m_slots.size() || m_slots[index].removed)
        return;
    Slot& slot = m_slots[index];
    // The index entry has to be found while the slot still has its identifier, which is cleared
    // below. Removing 2 from positions 2, 5 and 9 moves 5 into `first` and leaves 9 in `more`.
    if (const auto found = m_positions.Find(slot.id)) {
        Positions& positions = found->value;
        if (positions.first == index) {
            if (positions.more.empty()) {
                m_positions.Erase(found);
            } else {
                positions.first = positions.more.front();
                positions.more.erase(positions.more.begin());
            }
        } else {
            const auto at = std::lower_bound(positions.more.begin(), positions.more.end(), index);
            if (at != positions.more.end() && *at == index)
                positions.more.erase(at);
        }
    }
    slot.instance.reset();
    slot.id = qvtl::QvID::Null();
    slot.removed = true;
    ++m_removed;
    // Must stay last: a compaction moves the slots, after which `slot` and any position found
    // earlier no longer hold.
    CompactIfSparse();
}

std::size_t AssetInstanceList::RemoveIf(const Predicate& predicate)
{
    const std::size_t before = Size();
    // Entries whose instance is gone are kept, so the result counts matches only. Slots emptied
    // earlier do go, but Size never included them: 10 slots with 3 emptied and 2 matches go from
    // size 7 to 5, and 2 is returned.
    Compact([&predicate](const Slot& slot) {
        const std::shared_ptr<AbstractAssetInstance> instance = slot.instance.lock();
        return !instance || !predicate(instance);
    });
    return before - Size();
}

void AssetInstanceList::Prune()
{
    Compact([](const Slot& slot) { return !slot.instance.expired(); });
}

void AssetInstanceList::Clear()
{
    m_slots.clear();
    m_removed = 0;
    m_positions.Clear();
}

// Both limits must be passed: 33 emptied slots out of 64 start a compaction, while 100 slots need
// 51.
void AssetInstanceList::CompactIfSparse()
{
    // Amortised: the slots are walked once per as many removals as there are entries left.
    if (m_removed > 32 && m_removed > m_slots.size() / 2)
        Compact([](const Slot&) { return true; });
}

void AssetInstanceList::Compact(const std::function<bool(const Slot&)>& keep)
{
    const auto kept = std::remove_if(m_slots.begin(), m_slots.end(),
                                     [&keep](const Slot& slot) { return slot.removed || !keep(slot); });
    // An emptied slot would have been dropped, so reaching the end also means that `m_removed` is
    // already 0.
    if (kept == m_slots.end())
        return; // nothing went: the positions stand
    m_slots.erase(kept, m_slots.end());
    m_removed = 0;
    // The positions are renumbered in place: the index keeps its entries (every slot left is
    // indexed) and drops only those of identifiers no slot holds any more.
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    m_positions.ForEach([](Positions& positions) {
        positions.first = kNone;
        positions.more.clear();
    });
    // Walking upwards keeps each identifier's positions ascending. If X held slots 0 and 2 and Y
    // slot 1, dropping slot 0 gives Y position 0 and X position 1.
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        bool added = false;
        Positions& positions = m_positions.Obtain(m_slots[i].id, added).value;
        if (added || positions.first == kNone)
            positions.first = i;
        else
            positions.more.push_back(i);
    }
    m_positions.EraseIf([](const Positions& positions) { return positions.first == kNone; });
}

std::size_t AssetInstanceList::Count() const
{
    // Emptied slots hold a reset pointer and so count as expired, which makes a separate test of
    // `removed` unnecessary.
    return static_cast<std::size_t>(
        std::count_if(m_slots.begin(), m_slots.end(), [](const Slot& slot) { return !slot.instance.expired(); }));
}

void AssetInstanceList::ForEach(const std::function<void(const std::shared_ptr<AbstractAssetInstance>&)>& visit) const
{
    // `visit` must not add to or remove from this list, since that can move the slots under the
    // loop. The locked pointer keeps the instance alive during its visit.
    for (const auto& slot : m_slots) {
        if (std::shared_ptr<AbstractAssetInstance> instance = slot.instance.lock())
            visit(instance);
    }
}

} // namespace kesp::ledra
