#pragma once

#include <functional>
#include <memory>

namespace kesp::ledra {
class MediaAsset;
}

namespace kesp::ui::common {
class AssetPreRenderMenu;
class KespDocument;
} // namespace kesp::ui::common

namespace kesp::ui::proxy {
class ProxyMediaMenu;
}

namespace kesp::ui::prerender {

/// Gives the document whose managers a menu's requests go to, looked up when a request comes
/// (the panel's document may have gone or changed since the menu was made); null when none.
using DocumentSource = std::function<std::shared_ptr<common::KespDocument>()>;

/// Sends the proxy menu's requests ("Performance", "Quality", "None") to the document's proxy
/// media manager and the pre-render menu's ("Make Pre-Render(s)", "Remove Pre-Render(s)") to
/// its pre-render manager. Either menu may be null; a request made while the document or the
/// manager is missing is dropped. The connections live as long as their menu. The pre-render
/// menu is also told which shots have a record ("Remove") and which can be pre-rendered ("Make").
void ConnectServiceMenus(proxy::ProxyMediaMenu* proxyMenu, common::AssetPreRenderMenu* preRenderMenu,
                         DocumentSource document);

/// Whether a layer or clip of `asset` can switch to its proxy: visible media with a picture
/// whose proxy record has a picture too.
bool CanUseProxy(const ledra::MediaAsset* asset);

} // namespace kesp::ui::prerender
