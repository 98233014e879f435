/*
 * Holds the proxy and pre-render taken off an asset between a removal and its undo. Take moves
 * them from the document's managers into this object, and PutBack hands them over to the asset and
 * empties the holder. Whatever is still held at destruction is discarded.
 */
#include "commands/KeptGeneratedMedia.h"

#include "common/CommonModel.h"
#include "common/KespSignals.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/PreRenders.h"
#include "prerender/PreRenderManager.h"
#include "prerender/ProxyMediaManager.h"

namespace kesp::ui::common {

KeptGeneratedMedia::~KeptGeneratedMedia()
{
    // The removal can no longer be undone: what it kept goes now.
    const std::shared_ptr<KespDocument> document = m_document.lock();
    // The document is held weakly and may be gone by now; the media is then still discarded, with
    // a null hub.
    KespSignals* hub = document ? document->Signals().get() : nullptr;
    if (m_proxy)
        proxy::ProxyMediaManager::DiscardProxy(m_proxy, hub);
    if (m_preRender)
        prerender::PreRenderManager::DiscardPreRender(m_preRender, hub);
}

void KeptGeneratedMedia::Take(const std::shared_ptr<CommonModel>& model,
                              const std::shared_ptr<ledra::AbstractAsset>& asset)
{
    const std::shared_ptr<KespDocument> document = model ? model->Document() : nullptr;
    if (!document || !asset)
        return;
    m_document = document;
    // A proxy already held is not replaced, so a repeated Take without a PutBack keeps the first
    // one.
    if (const auto& proxies = document->ProxyMediaManager(); proxies && !m_proxy)
        m_proxy = proxies->TakeProxy(asset);
    if (const auto& preRenders = document->PreRenderManager(); preRenders && !m_preRender)
        m_preRender = preRenders->TakePreRender(asset);
}

void KeptGeneratedMedia::PutBack(const std::shared_ptr<CommonModel>& model,
                                 const std::shared_ptr<ledra::AbstractAsset>& asset)
{
    if (!m_proxy && !m_preRender)
        return;
    const std::shared_ptr<KespDocument> document = model ? model->Document() : nullptr;
    if (m_proxy) {
        // Without a manager the proxy is set directly on the asset, provided it is a media asset.
        if (const auto& proxies = document ? document->ProxyMediaManager() : nullptr)
            proxies->PutBackProxy(asset, std::move(m_proxy));
        else if (asset && asset->Type() == ledra::AssetType_Media)
            static_cast<ledra::MediaAsset&>(*asset).SetProxy(std::move(m_proxy));
        // Leaves the holder empty whichever branch ran, so the destructor does not discard media
        // that is back on the asset.
        m_proxy.reset();
    }
    if (m_preRender) {
        if (const auto& preRenders = document ? document->PreRenderManager() : nullptr)
            preRenders->PutBackPreRender(asset, std::move(m_preRender));
        else if (asset && asset->Type() == ledra::AssetType_Composition)
            ledra::SetPreRender(static_cast<const ledra::CompositionAsset&>(*asset), std::move(m_preRender));
        m_preRender.reset();
    }
}

} // namespace kesp::ui::common
