#include "prerender/ProxyMediaMenu.h"

#include "engines/ledra/assets/MediaAsset.h"

#include <QActionGroup>

#include <array>

namespace kesp::ui::proxy {

namespace {

/// The proxy quality an asset has. No proxy media are made yet, so every asset is at "None".
ledra::ProxyQuality QualityOf(const ledra::MediaAsset&) { return ledra::ProxyQuality_None; }

} // namespace

struct ProxyMediaMenu::Private {
    std::array<QAction*, 3> qualities{};
    QAction* mixed = nullptr;
    std::vector<ledra::MediaAssetPtr> assets;
};

ProxyMediaMenu::ProxyMediaMenu(QWidget* parent)
    : QMenu(tr("Proxy"), parent)
    , d(std::make_unique<Private>())
{
    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    const char* const texts[] = {QT_TR_NOOP("None"), QT_TR_NOOP("Performance"), QT_TR_NOOP("Quality")};
    for (int i = 0; i < 3; ++i) {
        auto* action = addAction(tr(texts[i]));
        action->setCheckable(true);
        group->addAction(action);
        d->qualities[std::size_t(i)] = action;
        const auto quality = static_cast<ledra::ProxyQuality>(i);
        connect(action, &QAction::triggered, this, [this, quality] { Choose(quality); });
    }
    d->mixed = addAction(tr("<MIXED>"));
    d->mixed->setCheckable(true);
    d->mixed->setEnabled(false);
    group->addAction(d->mixed);
    SetAssets({});
}

ProxyMediaMenu::~ProxyMediaMenu() = default;

void ProxyMediaMenu::SetAssets(const std::vector<ledra::MediaAssetPtr>& mediaAssets)
{
    d->assets.clear();
    for (const auto& asset : mediaAssets)
        if (asset)
            d->assets.push_back(asset);
    bool mixed = false;
    const ledra::ProxyQuality common = d->assets.empty() ? ledra::ProxyQuality_None : QualityOf(*d->assets.front());
    for (const auto& asset : d->assets)
        mixed = mixed || QualityOf(*asset) != common;
    for (QAction* action : d->qualities) {
        action->setEnabled(!d->assets.empty());
        action->setChecked(false);
    }
    d->mixed->setVisible(mixed);
    d->mixed->setChecked(mixed);
    if (!mixed && !d->assets.empty())
        d->qualities[std::size_t(common)]->setChecked(true);
}

QAction* ProxyMediaMenu::QualityAction(ledra::ProxyQuality quality) const
{
    const int index = int(quality);
    return index >= 0 && index < 3 ? d->qualities[std::size_t(index)] : nullptr;
}

QAction* ProxyMediaMenu::MixedAction() const { return d->mixed; }

void ProxyMediaMenu::Choose(ledra::ProxyQuality quality)
{
    if (d->assets.empty())
        return;
    const auto assets = d->assets;
    if (quality == ledra::ProxyQuality_None)
        emit DestroyProxies(assets);
    else
        emit CreateProxies(assets, quality);
}

} // namespace kesp::ui::proxy
