#pragma once

#include "engines/ledra/assets/AbstractAssetInstance.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace kesp::ledra {

/// The instances of one asset, held weakly and in the order they were added.
/// Entries whose instance is gone are skipped by `Find`, `Count` and `ForEach`.
class AssetInstanceList {
public:
    using Predicate = std::function<bool(const std::shared_ptr<AbstractAssetInstance>&)>;

    void Append(const std::weak_ptr<AbstractAssetInstance>& instance);
    /// The first live instance from `index` on that satisfies the predicate; `index` is
    /// then its position. Null (and `index` unchanged) when there is none.
    std::shared_ptr<AbstractAssetInstance> Find(std::size_t& index, const Predicate& predicate) const;
    void RemoveByIndex(std::size_t index);
    /// Removes every live entry that satisfies the predicate in one pass, keeping the order of
    /// the rest; the number removed.
    std::size_t RemoveIf(const Predicate& predicate);
    /// Drops the entries whose instance is gone.
    void Prune();
    void Clear() { m_instances.clear(); }

    std::size_t Count() const;
    std::size_t Size() const { return m_instances.size(); }
    void ForEach(const std::function<void(const std::shared_ptr<AbstractAssetInstance>&)>& visit) const;

private:
    std::vector<std::weak_ptr<AbstractAssetInstance>> m_instances;
};

} // namespace kesp::ledra
