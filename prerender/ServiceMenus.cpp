/*
 * Connects two menus to the managers of whichever document is current when a request arrives, and
 * tests whether an asset's proxy is usable. Every slot holds a copy of the document source, not a
 * document: it asks the source, then the document for its manager, and hands the menu's list on
 * unchanged. The pre-render menu is also given two callbacks with which it can question a shot.
 */
#include "ServiceMenus.h"

#include "common/application/KespDocument.h"
#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/PreRenders.h"
#include "prerender/PreRenderManager.h"
#include "prerender/ProxyMediaManager.h"
#include "prerender/ProxyMediaMenu.h"
#include "widgets/AssetPreRenderMenu.h"

namespace kesp::ui::prerender {

void ConnectServiceMenus(proxy::ProxyMediaMenu* proxyMenu, common::AssetPreRenderMenu* preRenderMenu,
                         DocumentSource document)
{
    if (proxyMenu) {
        // The menu is sender and context object at once, so Qt removes the connection, and the
        // lambda with its copy of `document`, when the menu is destroyed.
        QObject::connect(proxyMenu, &proxy::ProxyMediaMenu::CreateProxies, proxyMenu,
                         [document](const std::vector<ledra::MediaAssetPtr>& assets, ledra::ProxyQuality quality) {
                             // Calling an empty std::function throws, so an unset source is turned
                             // into a null document here. Holding the result in `shown` keeps the
                             // document alive until the manager's call returns.
                             const auto shown = document ? document() : nullptr;
                             if (shown && shown->ProxyMediaManager())
                                 shown->ProxyMediaManager()->CreateProxies(assets, quality);
                         });
        QObject::connect(proxyMenu, &proxy::ProxyMediaMenu::DestroyProxies, proxyMenu,
                         [document](const std::vector<ledra::MediaAssetPtr>& assets) {
                             const auto shown = document ? document() : nullptr;
                             if (shown && shown->ProxyMediaManager())
                                 shown->ProxyMediaManager()->DestroyProxies(assets);
                         });
    }
    if (preRenderMenu) {
        // Which entry a shot gets: "Remove" once it has a pre-render record, else "Make".
        common::AssetPreRenderMenu::Facts facts;
        // Neither callback captures anything, so both stay valid after this function has returned.
        facts.isTemplateEditable = [](const ledra::CompositionAsset& shot) { return shot.Template().IsEditable(); };
        facts.hasPreRender = [](const ledra::CompositionAsset& shot) { return ledra::PreRenderOf(shot) != nullptr; };
        preRenderMenu->SetFacts(std::move(facts));
        QObject::connect(preRenderMenu, &common::AssetPreRenderMenu::CreatePreRenders, preRenderMenu,
                         [document](const std::vector<ledra::CompositionAssetPtr>& shots) {
                             const auto shown = document ? document() : nullptr;
                             if (shown && shown->PreRenderManager())
                                 shown->PreRenderManager()->CreateTasks(shots);
                         });
        QObject::connect(preRenderMenu, &common::AssetPreRenderMenu::DeletePreRenders, preRenderMenu,
                         [document](const std::vector<ledra::CompositionAssetPtr>& shots) {
                             const auto shown = document ? document() : nullptr;
                             if (shown && shown->PreRenderManager())
                                 shown->PreRenderManager()->RemovePreRenders(shots);
                         });
    }
}

bool CanUseProxy(const ledra::MediaAsset* asset)
{
    // The order matters: the asset and its proxy record are each tested for null before they are
    // dereferenced.
    return asset && asset->HasVideo() && !asset->IsHidden() && asset->Proxy() && asset->Proxy()->HasVideo();
}

} // namespace kesp::ui::prerender
