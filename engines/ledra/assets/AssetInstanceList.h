#pragma once

#include "engines/ledra/assets/AbstractAssetInstance.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kesp::ledra {

/// The instances of one asset, held weakly and in the order they were added.
/// Entries whose instance is gone are skipped by `Find`, `FindByID`, `Count` and `ForEach`.
/// Each entry keeps the identifier its instance had when it was appended (instances keep
/// their identifier while they are listed), so a look-up by identifier of one that is not
/// listed takes constant time.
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
    void RemoveByIndex(std::size_t index);
    /// Removes every live entry that satisfies the predicate in one pass, keeping the order of
    /// the rest; the number removed.
    std::size_t RemoveIf(const Predicate& predicate);
    /// Drops the entries whose instance is gone.
    void Prune();
    void Clear();

    std::size_t Count() const;
    std::size_t Size() const { return m_instances.size(); }
    void ForEach(const std::function<void(const std::shared_ptr<AbstractAssetInstance>&)>& visit) const;

private:
    struct Entry {
        std::weak_ptr<AbstractAssetInstance> instance;
        qvtl::QvID id;
    };
    void Forget(const Entry& entry);

    std::vector<Entry> m_instances;
    /// How many entries carry each identifier.
    std::unordered_map<qvtl::QvID, std::size_t> m_idCounts;
};

} // namespace kesp::ledra
