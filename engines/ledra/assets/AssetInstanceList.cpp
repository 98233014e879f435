#include "engines/ledra/assets/AssetInstanceList.h"

#include <algorithm>

namespace kesp::ledra {

void AssetInstanceList::Append(const std::weak_ptr<AbstractAssetInstance>& instance)
{
    m_instances.push_back(instance);
}

std::shared_ptr<AbstractAssetInstance> AssetInstanceList::Find(std::size_t& index, const Predicate& predicate) const
{
    for (std::size_t i = index; i < m_instances.size(); ++i) {
        std::shared_ptr<AbstractAssetInstance> instance = m_instances[i].lock();
        if (instance && predicate(instance)) {
            index = i;
            return instance;
        }
    }
    return nullptr;
}

void AssetInstanceList::RemoveByIndex(std::size_t index)
{
    if (index < m_instances.size())
        m_instances.erase(m_instances.begin() + static_cast<std::ptrdiff_t>(index));
}

std::size_t AssetInstanceList::RemoveIf(const Predicate& predicate)
{
    const auto kept = std::remove_if(m_instances.begin(), m_instances.end(), [&predicate](const auto& weak) {
        const std::shared_ptr<AbstractAssetInstance> instance = weak.lock();
        return instance && predicate(instance);
    });
    const auto removed = static_cast<std::size_t>(m_instances.end() - kept);
    m_instances.erase(kept, m_instances.end());
    return removed;
}

void AssetInstanceList::Prune()
{
    m_instances.erase(
        std::remove_if(m_instances.begin(), m_instances.end(), [](const auto& instance) { return instance.expired(); }),
        m_instances.end());
}

std::size_t AssetInstanceList::Count() const
{
    return static_cast<std::size_t>(std::count_if(m_instances.begin(), m_instances.end(),
                                                  [](const auto& instance) { return !instance.expired(); }));
}

void AssetInstanceList::ForEach(const std::function<void(const std::shared_ptr<AbstractAssetInstance>&)>& visit) const
{
    for (const auto& weak : m_instances) {
        if (std::shared_ptr<AbstractAssetInstance> instance = weak.lock())
            visit(instance);
    }
}

} // namespace kesp::ledra
