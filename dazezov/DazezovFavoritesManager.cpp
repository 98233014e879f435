#include "dazezov/DazezovFavoritesManager.h"

#include "common/KespSignals.h"

namespace kesp::ui::effects {

DazezovFavoritesManager::DazezovFavoritesManager(const std::shared_ptr<common::KespSignals>& hub)
    : QObject(nullptr)
    , m_signals(hub)
{
}

DazezovFavoritesManager::~DazezovFavoritesManager() = default;

} // namespace kesp::ui::effects
