#include "prerender/ProxyMediaManager.h"

#include "app/KespUserPref.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "prerender/TaskFolders.h"

namespace kesp::ui::proxy {

ProxyMediaManager::ProxyMediaManager(const std::shared_ptr<common::KespDocument>& document,
                                     const MediaSwitches& switches)
    : QObject(nullptr)
    , m_document(document)
    , m_switches(switches)
{
}

ProxyMediaManager::~ProxyMediaManager() = default;

void ProxyMediaManager::CancelAll()
{
    // No proxy task can be started yet, so none runs.
}

void ProxyMediaManager::DestroyProxy(const std::shared_ptr<ledra::AbstractAsset>&)
{
    // No proxy task runs and no proxy media are made yet: nothing to drop.
}

bool ProxyMediaManager::DestroyProxies(const std::vector<std::shared_ptr<ledra::MediaAsset>>& assets)
{
    for (const auto& asset : assets)
        if (asset)
            DestroyProxy(asset);
    return true;
}

bool ProxyMediaManager::RemoveProjectProxies()
{
    return prerender::DropProjectAssets(
        m_document, [this] { CancelAll(); },
        [](const ledra::AbstractAsset& asset) { return dynamic_cast<const ledra::MediaAsset*>(&asset) != nullptr; },
        [this](const std::shared_ptr<ledra::AbstractAsset>& asset) { DestroyProxy(asset); });
}

bool ProxyMediaManager::RemoveAllProxies()
{
    RemoveProjectProxies();
    return prerender::RemoveTaskFolders(common::KespUserPref::ProxyDirectoryPath());
}

std::vector<std::shared_ptr<ledra::MediaAsset>> ProxyMediaManager::CreateProxies(
    const std::vector<std::shared_ptr<ledra::MediaAsset>>& assets, int quality)
{
    if (quality == 0)
        return {};
    m_requested.insert(m_requested.end(), assets.begin(), assets.end());
    return assets;
}

} // namespace kesp::ui::proxy
