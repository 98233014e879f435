#pragma once

#include "engines/ledra/assets/AbstractAssetInstance.h"
#include "qvtl/IdentifierMap.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace kesp::ledra {

/// The instances of one asset, held weakly and in the order they were added.
/// Entries whose instance is gone are skipped by `Find`, `FindByID`, `Count` and `ForEach`.
/// Each entry keeps the identifier its instance had when it was appended (instances keep
/// their identifier while they are listed) in an index, so a look-up by identifier takes
/// constant time. A position found is good until the list next changes.
class AssetInstanceList {
public:
    using Predicate = std::function<bool(const std::shared_ptr<AbstractAssetInstance>&)>;

    void Append(const std::weak_ptr<AbstractAssetInstance>& instance);
    /// The first live instance from `index` on that satisfies the predicate; `index` is
    /// then its position. Null (and `index` unchanged) when there is none.
    std::shared_ptr<AbstractAssetInstance> Find(std::size_t& index, const Predicate& predicate) const;
    /// The first live instance from `index` on with the identifier `id`; `index` is then its
    /// position. Null (and `index` unchanged) when there is none.
    std::shared_ptr<AbstractAssetInstance> FindByID(std::size_t& index, const qvtl::QvID& id) const;
    /// Removes the entry at a position `Find` or `FindByID` gave.
    void RemoveByIndex(std::size_t index);
    /// Removes every live entry that satisfies the predicate in one pass, keeping the order of
    /// the rest; the number removed.
    std::size_t RemoveIf(const Predicate& predicate);
    /// Drops the entries whose instance is gone.
    void Prune();
    void Clear();

    std::size_t Count() const;
    /// The number of entries, those whose instance is gone included.
    std::size_t Size() const { return m_slots.size() - m_removed; }
    void ForEach(const std::function<void(const std::shared_ptr<AbstractAssetInstance>&)>& visit) const;

private:
    /// A removed entry leaves an empty slot (no instance, not indexed) until the slots are
    /// compacted, so that removing by position does not move the others.
    struct Slot {
        std::weak_ptr<AbstractAssetInstance> instance;
        qvtl::QvID id;
        bool removed = false;
    };
    /// Drops the empty slots once they are many, and rebuilds the index.
    void CompactIfSparse();
    /// Keeps the slots the filter keeps (empty ones always go) and rebuilds the index.
    void Compact(const std::function<bool(const Slot&)>& keep);

    /// The positions of the entries of one identifier, in ascending order: nearly always one,
    /// kept without an allocation of its own.
    struct Positions {
        std::size_t first = 0;
        std::vector<std::size_t> more;
    };
    void Index(const qvtl::QvID& id, std::size_t position);

    std::vector<Slot> m_slots;
    std::size_t m_removed = 0;
    qvtl::IdentifierMap<Positions> m_positions;
};

} // namespace kesp::ledra
