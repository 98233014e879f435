#include "widgets/AssetPreRenderMenu.h"

#include "engines/ledra/assets/CompositionAsset.h"

#include <QPointer>

#include <algorithm>

namespace kesp::ui::common {

struct AssetPreRenderMenu::Private {
    QPointer<QAction> make;
    QPointer<QAction> remove;
    std::vector<std::weak_ptr<ledra::CompositionAsset>> toMake;
    std::vector<std::weak_ptr<ledra::CompositionAsset>> toRemove;
    Facts facts;
};

namespace {

std::vector<ledra::CompositionAssetPtr> Alive(const std::vector<std::weak_ptr<ledra::CompositionAsset>>& list)
{
    std::vector<ledra::CompositionAssetPtr> alive;
    for (const auto& weak : list) {
        if (auto composition = weak.lock())
            alive.push_back(std::move(composition));
    }
    return alive;
}

} // namespace

AssetPreRenderMenu::AssetPreRenderMenu(QWidget* parent)
    : QMenu(parent)
    , d(std::make_unique<Private>())
{
    setTitle(tr("Pre-Render"));
    d->make = addAction(tr("Make Pre-Render(s)"));
    d->remove = addAction(tr("Remove Pre-Render(s)"));
    connect(this, &QMenu::triggered, this, &AssetPreRenderMenu::Run);
}

AssetPreRenderMenu::~AssetPreRenderMenu() = default;

void AssetPreRenderMenu::SetFacts(Facts facts) { d->facts = std::move(facts); }

bool AssetPreRenderMenu::Update(const std::vector<std::shared_ptr<ledra::CompositionAsset>>& compositionAssets)
{
    d->toMake.clear();
    d->toRemove.clear();
    for (QAction* action : actions())
        action->setEnabled(false);
    bool any = false;
    for (const auto& composition : compositionAssets) {
        if (!composition || !composition->HasVideo() || composition->IsHidden())
            continue;
        if (d->facts.isTemplateEditable && !d->facts.isTemplateEditable(*composition))
            continue;
        any = true;
        if (d->facts.hasPreRender && d->facts.hasPreRender(*composition)) {
            d->remove->setEnabled(true);
            d->toRemove.push_back(composition);
        } else {
            d->make->setEnabled(true);
            d->toMake.push_back(composition);
        }
    }
    // By name in UTF-16 code units; a composite shot that has gone sorts last.
    std::stable_sort(d->toMake.begin(), d->toMake.end(), [](const auto& a, const auto& b) {
        const auto left = a.lock();
        const auto right = b.lock();
        if (!left)
            return false;
        if (!right)
            return true;
        return QString::fromStdWString(left->Name()) < QString::fromStdWString(right->Name());
    });
    return any;
}

QAction* AssetPreRenderMenu::MakeAction() const { return d->make; }

QAction* AssetPreRenderMenu::RemoveAction() const { return d->remove; }

void AssetPreRenderMenu::Run(QAction* action)
{
    if (!action || !action->isVisible())
        return;
    if (action == d->make)
        emit CreatePreRenders(Alive(d->toMake));
    else if (action == d->remove)
        emit DeletePreRenders(Alive(d->toRemove));
}

} // namespace kesp::ui::common
