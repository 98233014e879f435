/*
 * Stores a weakly held model and the services records of effect instances, and lets each record
 * name its current services object. The map owns the records while a record points back weakly, so
 * the two do not keep each other alive.
 */
#include "dazezov/PluginHost.h"

#include <unordered_map>

namespace kesp::ui::common::PluginHost {

struct PluginServices::Private {
    std::weak_ptr<CommonModel> model;
    std::unordered_multimap<qvtl::QvID, std::shared_ptr<UIServices>> services;
};

PluginServices::PluginServices()
    : d(std::make_unique<Private>())
{
}

PluginServices::~PluginServices() = default;

std::shared_ptr<CommonModel> PluginServices::Model() const { return d->model.lock(); }

void PluginServices::SetModel(const std::weak_ptr<CommonModel>& model) { d->model = model; }

void PluginServices::Insert(const qvtl::QvID& effectId, const std::shared_ptr<UIServices>& services)
{
    // Existing entries stay: inserting the same record twice makes Find return it twice.
    d->services.emplace(effectId, services);
}

void PluginServices::Remove(const qvtl::QvID& effectId) { d->services.erase(effectId); }

std::vector<std::shared_ptr<UIServices>> PluginServices::Find(const qvtl::QvID& effectId) const
{
    std::vector<std::shared_ptr<UIServices>> found;
    const auto range = d->services.equal_range(effectId);
    for (auto it = range.first; it != range.second; ++it)
        found.push_back(it->second);
    return found;
}

// Counts entries, not instances: one instance with three records counts as three.
int PluginServices::Count() const { return static_cast<int>(d->services.size()); }

std::shared_ptr<PluginServices> UIServices::CurrentObject() const
{
    // Promoting the weak pointer has to happen under the lock, since another thread may be
    // assigning it.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_current.lock();
}

void UIServices::SetCurrentObject(const std::shared_ptr<PluginServices>& services)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_current = services;
}

} // namespace kesp::ui::common::PluginHost
