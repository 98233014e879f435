/*
 * Offers a set of media assets as checkable quality entries and turns a click into a signal
 * carrying the assets it concerns. SetMediaAssets filters the assets into two weak lists, checks
 * the entry that fits, and leaves the lists for later clicks: Choose reads the eligible assets,
 * ChooseNone those that had a proxy record. Nothing here follows later changes of a record, so
 * SetMediaAssets has to run again before the check marks and lists show them.
 */
#include "prerender/ProxyMediaMenu.h"

#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/qvmedia/QvMediaStartup.h"

#include <QActionGroup>
#include <QPointer>

#include <algorithm>

namespace kesp::ui::proxy {

namespace {

constexpr int kHevcCodec = 7;

bool IsEligible(const ledra::MediaAsset& asset)
{
    if (asset.IsHidden())
        return false;
    if (!asset.IsMediaLoaded())
        return true; // not known yet
    if (!asset.HasVideo())
        return false;
    const ledra::MediaVideoStreamInfo& video = asset.VideoStreamInfo();
    if (video.pixelChannelOrder >= 2 && video.pixelChannelOrder <= 5)
        return false;
    // HEVC is ruled out only while its decoder is missing, so the same asset can become eligible
    // later.
    return !(video.codec == kHevcCodec && !tso::media::QvMediaIsHEVCAvailable());
}

// Locks what still exists, in the same order; the shared pointers keep these assets alive while
// the signal is handled.
std::vector<ledra::MediaAssetPtr> Alive(const std::vector<std::weak_ptr<ledra::MediaAsset>>& assets)
{
    std::vector<ledra::MediaAssetPtr> alive;
    for (const auto& weak : assets)
        if (ledra::MediaAssetPtr asset = weak.lock())
            alive.push_back(std::move(asset));
    return alive;
}

} // namespace

struct ProxyMediaMenu::Private {
    QPointer<QActionGroup> group;
    QPointer<QAction> performance;
    QPointer<QAction> quality;
    QPointer<QAction> none;
    QPointer<QAction> mixed;
    std::vector<std::weak_ptr<ledra::MediaAsset>> eligible;
    // The eligible assets that had a record when SetMediaAssets last ran.
    std::vector<std::weak_ptr<ledra::MediaAsset>> withProxies;
};

ProxyMediaMenu::ProxyMediaMenu(QWidget* parent)
    : QMenu(tr("Proxy"), parent)
    , d(std::make_unique<Private>())
{
    d->group = new QActionGroup(this);
    d->group->setExclusive(true);
    // Belongs to the exclusive group, so checking it unchecks the three real entries. Being hidden
    // and disabled, it can be checked by code alone.
    d->mixed = addAction(QStringLiteral("<MIXED>"));
    d->mixed->setCheckable(true);
    d->mixed->setChecked(true);
    d->mixed->setEnabled(false);
    d->mixed->setVisible(false);
    d->group->addAction(d->mixed);
    d->performance = addAction(tr("Performance"));
    d->quality = addAction(tr("Quality"));
    addSeparator();
    d->none = addAction(tr("None"));
    for (QAction* action : {d->performance.data(), d->quality.data(), d->none.data()}) {
        action->setCheckable(true);
        d->group->addAction(action);
    }
    // Connected to triggered, which setChecked does not emit; with toggled, SetMediaAssets would
    // ask for proxies just by updating the check marks.
    connect(d->performance, &QAction::triggered, this, [this] { Choose(ledra::ProxyQuality_Performance); });
    connect(d->quality, &QAction::triggered, this, [this] { Choose(ledra::ProxyQuality_Quality); });
    connect(d->none, &QAction::triggered, this, &ProxyMediaMenu::ChooseNone);
    SetMediaAssets({});
}

ProxyMediaMenu::~ProxyMediaMenu() = default;

bool ProxyMediaMenu::SetMediaAssets(const std::vector<ledra::MediaAssetPtr>& mediaAssets)
{
    d->eligible.clear();
    d->withProxies.clear();
    for (QAction* action : {d->performance.data(), d->quality.data(), d->none.data()})
        action->setEnabled(false);
    // The fallback, replaced below only when the eligible assets agree. It therefore stays checked
    // too when assets were given but none is eligible.
    d->mixed->setChecked(true);
    if (mediaAssets.empty()) {
        d->none->setChecked(true);
        return false;
    }
    bool mixed = false;
    int common = ledra::ProxyQuality_None;
    for (const ledra::MediaAssetPtr& asset : mediaAssets) {
        if (!asset || !IsEligible(*asset))
            continue;
        for (QAction* action : {d->performance.data(), d->quality.data(), d->none.data()})
            action->setEnabled(true);
        int quality = ledra::ProxyQuality_None;
        if (const std::shared_ptr<ledra::AssetProxy>& record = asset->Proxy()) {
            d->withProxies.push_back(asset);
            quality = record->Quality();
        }
        // The first eligible asset sets the value to compare with, so this test must come before
        // the push_back below. Qualities Performance, then None: common becomes Performance, None
        // differs, and mixed is set.
        if (d->eligible.empty())
            common = quality;
        else if (quality != common)
            mixed = true;
        d->eligible.push_back(asset);
    }
    if (!d->eligible.empty() && !mixed) {
        if (QAction* action = QualityAction(static_cast<ledra::ProxyQuality>(common)))
            action->setChecked(true);
    }
    return !d->eligible.empty();
}

QAction* ProxyMediaMenu::QualityAction(ledra::ProxyQuality quality) const
{
    switch (quality) {
    case ledra::ProxyQuality_None: return d->none;
    case ledra::ProxyQuality_Performance: return d->performance;
    case ledra::ProxyQuality_Quality: return d->quality;
    }
    return nullptr;
}

QAction* ProxyMediaMenu::MixedAction() const { return d->mixed; }

void ProxyMediaMenu::Choose(ledra::ProxyQuality quality)
{
    std::vector<ledra::MediaAssetPtr> assets = Alive(d->eligible);
    // Compares by the user's locale, as a plain comparison would put accented names after "z".
    std::sort(assets.begin(), assets.end(), [](const ledra::MediaAssetPtr& a, const ledra::MediaAssetPtr& b) {
        return QString::fromStdWString(a->Name()).localeAwareCompare(QString::fromStdWString(b->Name())) < 0;
    });
    if (!assets.empty())
        emit CreateProxies(assets, quality);
}

void ProxyMediaMenu::ChooseNone()
{
    const std::vector<ledra::MediaAssetPtr> assets = Alive(d->withProxies);
    if (!assets.empty())
        emit DestroyProxies(assets);
}

} // namespace kesp::ui::proxy
