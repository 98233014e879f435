#include "dazezov/DazezovFavoritesManager.h"

#include "common/KespSignals.h"

#include <algorithm>

namespace kesp::ui::effects {

DazezovFavoritesManager::DazezovFavoritesManager(const std::shared_ptr<common::KespSignals>& hub)
    : QObject(nullptr)
    , m_signals(hub)
{
}

DazezovFavoritesManager::~DazezovFavoritesManager() = default;

void DazezovFavoritesManager::AddRecent(const qvtl::QvID& pluginId)
{
    constexpr std::size_t kMaxRecent = 5;
    const auto found = std::find(m_recent.begin(), m_recent.end(), pluginId);
    if (found != m_recent.end()) {
        if (found + 1 == m_recent.end())
            return;
        m_recent.erase(found);
        m_recent.push_back(pluginId);
        emit RecentChanged(pluginId, 2);
        return;
    }
    if (m_recent.size() >= kMaxRecent) {
        const qvtl::QvID dropped = m_recent.front();
        m_recent.erase(m_recent.begin());
        emit RecentChanged(dropped, 1);
    }
    m_recent.push_back(pluginId);
    emit RecentChanged(pluginId, 0);
}

} // namespace kesp::ui::effects
