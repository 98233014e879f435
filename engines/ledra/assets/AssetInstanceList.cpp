#include "engines/ledra/assets/AssetInstanceList.h"

#include <algorithm>

namespace kesp::ledra {

void AssetInstanceList::Append(const std::weak_ptr<AbstractAssetInstance>& instance)
{
    const std::shared_ptr<AbstractAssetInstance> live = instance.lock();
    const qvtl::QvID id = live ? live->ID() : qvtl::QvID::Null();
    m_instances.push_back({instance, id});
    ++m_idCounts[id];
}

std::shared_ptr<AbstractAssetInstance> AssetInstanceList::Find(std::size_t& index, const Predicate& predicate) const
{
    for (std::size_t i = index; i < m_instances.size(); ++i) {
        std::shared_ptr<AbstractAssetInstance> instance = m_instances[i].instance.lock();
        if (instance && predicate(instance)) {
            index = i;
            return instance;
        }
    }
    return nullptr;
}

std::shared_ptr<AbstractAssetInstance> AssetInstanceList::FindByID(std::size_t& index, const qvtl::QvID& id) const
{
    if (m_idCounts.find(id) == m_idCounts.end())
        return nullptr;
    for (std::size_t i = index; i < m_instances.size(); ++i) {
        if (m_instances[i].id != id)
            continue;
        if (std::shared_ptr<AbstractAssetInstance> instance = m_instances[i].instance.lock()) {
            index = i;
            return instance;
        }
    }
    return nullptr;
}

void AssetInstanceList::Forget(const Entry& entry)
{
    const auto counted = m_idCounts.find(entry.id);
    if (counted != m_idCounts.end() && --counted->second == 0)
        m_idCounts.erase(counted);
}

void AssetInstanceList::RemoveByIndex(std::size_t index)
{
    if (index >= m_instances.size())
        return;
    Forget(m_instances[index]);
    m_instances.erase(m_instances.begin() + static_cast<std::ptrdiff_t>(index));
}

std::size_t AssetInstanceList::RemoveIf(const Predicate& predicate)
{
    const auto kept = std::remove_if(m_instances.begin(), m_instances.end(), [&](const Entry& entry) {
        const std::shared_ptr<AbstractAssetInstance> instance = entry.instance.lock();
        if (!instance || !predicate(instance))
            return false;
        Forget(entry);
        return true;
    });
    const auto removed = static_cast<std::size_t>(m_instances.end() - kept);
    m_instances.erase(kept, m_instances.end());
    return removed;
}

void AssetInstanceList::Prune()
{
    m_instances.erase(std::remove_if(m_instances.begin(), m_instances.end(),
                                     [this](const Entry& entry) {
                                         if (!entry.instance.expired())
                                             return false;
                                         Forget(entry);
                                         return true;
                                     }),
                      m_instances.end());
}

void AssetInstanceList::Clear()
{
    m_instances.clear();
    m_idCounts.clear();
}

std::size_t AssetInstanceList::Count() const
{
    return static_cast<std::size_t>(std::count_if(m_instances.begin(), m_instances.end(),
                                                  [](const Entry& entry) { return !entry.instance.expired(); }));
}

void AssetInstanceList::ForEach(const std::function<void(const std::shared_ptr<AbstractAssetInstance>&)>& visit) const
{
    for (const auto& entry : m_instances) {
        if (std::shared_ptr<AbstractAssetInstance> instance = entry.instance.lock())
            visit(instance);
    }
}

} // namespace kesp::ledra
