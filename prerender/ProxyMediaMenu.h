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

/// The "Proxy" submenu of media assets: one checkable entry per proxy quality ("None",
/// "Performance", "Quality"), the assets' common quality checked, and "<MIXED>" (checked, not
/// choosable) while they differ. Choosing "None" asks to drop their proxies, another quality
/// to make them; the work is the receiver's.
class ProxyMediaMenu : public QMenu {
    Q_OBJECT

public:
    explicit ProxyMediaMenu(QWidget* parent);
    ~ProxyMediaMenu() override;

    /// The media assets the entries act on; checks their common quality. Without assets every
    /// entry is disabled.
    void SetAssets(const std::vector<ledra::MediaAssetPtr>& mediaAssets);
    /// The entry of a quality; null for another value.
    QAction* QualityAction(ledra::ProxyQuality quality) const;
    QAction* MixedAction() const;

signals:
    void CreateProxies(std::vector<ledra::MediaAssetPtr> mediaAssets, ledra::ProxyQuality proxyQuality);
    void DestroyProxies(std::vector<ledra::MediaAssetPtr> mediaAssets);

private:
    void Choose(ledra::ProxyQuality quality);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::proxy
