#pragma once

#include "engines/kivo/CircularProgressLabel.h"

#include <memory>

namespace kesp::ledra {
class AssetProxy;
}

namespace kesp::ui::prerender {

/// The ring beside a composite shot in the media bin's preview panes: shows the state of the
/// shot's pre-render record. The owner sets the percentage as progress arrives.
class PreRenderProgressLabel : public kivo::CircularProgressLabel {
    Q_OBJECT

public:
    explicit PreRenderProgressLabel(QWidget* parent = nullptr);
    void SetAssetProxy(const std::shared_ptr<ledra::AssetProxy>& assetProxy);
    void SetPreRender(const std::shared_ptr<ledra::AssetProxy>& assetProxy) { SetAssetProxy(assetProxy); }
};

} // namespace kesp::ui::prerender

namespace kesp::ui::proxy {

/// The ring beside a media asset: shows the state of the asset's proxy record.
class ProxyProgressLabel : public kivo::CircularProgressLabel {
    Q_OBJECT

public:
    explicit ProxyProgressLabel(QWidget* parent = nullptr);
    void SetAssetProxy(const std::shared_ptr<ledra::AssetProxy>& assetProxy);
    void SetProxy(const std::shared_ptr<ledra::AssetProxy>& assetProxy) { SetAssetProxy(assetProxy); }
};

} // namespace kesp::ui::proxy
