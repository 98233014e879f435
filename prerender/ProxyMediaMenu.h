#pragma once

#include "engines/ledra/core/Enumerations.h"

#include <QMenu>

#include <memory>
#include <vector>

namespace kesp::ledra {
class MediaAsset;
using MediaAssetPtr = std::shared_ptr<MediaAsset>;
} // namespace kesp::ledra

namespace kesp::ui::proxy {

/// The "Proxy" submenu of media assets: "Performance", "Quality" and "None", the quality the
/// eligible assets share checked, and a hidden "<MIXED>" checked while they differ. Hidden
/// assets, loaded media without a picture or with an alpha channel order, and HEVC media
/// without an HEVC decoder are not eligible. A quality asks for proxies of the eligible assets
/// (sorted by name); "None" asks to drop the proxies they have; the work is the receiver's.
class ProxyMediaMenu : public QMenu {
    Q_OBJECT

public:
    explicit ProxyMediaMenu(QWidget* parent);
    ~ProxyMediaMenu() override;

    /// The media assets the entries act on; checks their common quality. True when at least one
    /// is eligible; otherwise every entry is disabled.
    bool SetMediaAssets(const std::vector<ledra::MediaAssetPtr>& mediaAssets);
    /// The entry of a quality; null for another value.
    QAction* QualityAction(ledra::ProxyQuality quality) const;
    QAction* MixedAction() const;

signals:
    void CreateProxies(std::vector<ledra::MediaAssetPtr> mediaAssets, ledra::ProxyQuality proxyQuality);
    void DestroyProxies(std::vector<ledra::MediaAssetPtr> mediaAssets);

private:
    void Choose(ledra::ProxyQuality quality);
    void ChooseNone();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::proxy
