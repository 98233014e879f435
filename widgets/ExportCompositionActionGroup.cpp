/*
 * Turns a selection into export requests in two stages. `Update` and `UpdateLayers` filter what
 * they are given, remember the survivors as weak pointers and enable the matching commands. A
 * triggered command reaches `Run`, which locks those pointers and emits signals for the objects
 * still alive. Compositions serve the two area commands and layers serve "Add to Export", so
 * either update can be called without the other.
 */
#include "widgets/ExportCompositionActionGroup.h"

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "widgets/ExportAction.h"
#include "widgets/SelectionObjects.h"

#include <QPointer>

namespace kesp::ui::common {

struct ExportCompositionActionGroup::Private {
    // Becomes null if the action is deleted elsewhere, which is why the updates test the pointers
    // before using them.
    QPointer<QAction> contents;
    QPointer<QAction> inToOut;
    QPointer<QAction> addToExport;
    // Weak, so that remembering a selection does not keep deleted objects alive; a command may
    // still be enabled when its objects are gone, and then emits nothing.
    std::vector<std::weak_ptr<ledra::CompositionAsset>> compositions;
    std::vector<std::weak_ptr<ledra::AbstractLayer>> layers;
};

ExportCompositionActionGroup::ExportCompositionActionGroup(QObject* parent)
    : QActionGroup(parent)
    , d(std::make_unique<Private>())
{
    // A QActionGroup is exclusive by default, but these are independent commands rather than
    // alternatives.
    setExclusive(false);
    d->contents = AddExportAction(this, tr("Contents"), "exportContents");
    d->inToOut = AddExportAction(this, tr("In-to-Out Area"), "exportInOut");
    d->addToExport = AddExportAction(this, tr("Add to Export"), nullptr);
    connect(this, &QActionGroup::triggered, this, &ExportCompositionActionGroup::Run);
}

ExportCompositionActionGroup::~ExportCompositionActionGroup() = default;

bool ExportCompositionActionGroup::Update(const std::vector<std::shared_ptr<ledra::AbstractAsset>>& assets)
{
    d->compositions.clear();
    for (const auto& asset : assets) {
        if (!asset || asset->Type() != ledra::AssetType_Composition)
            continue;
        // The type test above is what makes this unchecked cast valid.
        auto composition = std::static_pointer_cast<ledra::CompositionAsset>(asset);
        if (!composition->Layers().empty())
            d->compositions.push_back(composition);
    }
    const bool any = !d->compositions.empty();
    for (QAction* action : {d->contents.data(), d->inToOut.data()}) {
        if (action) {
            action->setVisible(true);
            action->setEnabled(any);
        }
    }
    return any;
}

bool ExportCompositionActionGroup::UpdateLayers(const std::set<std::shared_ptr<ledra::AbstractLayer>>& layers)
{
    d->layers.clear();
    for (const auto& layer : layers) {
        if (!layer)
            continue;
        switch (layer->Type()) {
        case ledra::LayerType_Asset:
        case ledra::LayerType_Effect3D:
        case ledra::LayerType_Text:
        case ledra::LayerType_Model3D:
            if (SelectionObjects::ReportsVideo(*layer) || SelectionObjects::ReportsAudio(*layer))
                d->layers.push_back(layer);
            break;
        default: break;
        }
    }
    // Without the action the result is false, even if layers were kept.
    if (!d->addToExport)
        return false;
    d->addToExport->setVisible(true);
    d->addToExport->setEnabled(!d->layers.empty());
    return d->addToExport->isEnabled();
}

void ExportCompositionActionGroup::Run(QAction* action)
{
    if (action == d->contents || action == d->inToOut) {
        const ExportArea area = action == d->contents ? ExportArea_Contents : ExportArea_InToOut;
        // Copied first: a receiver may update the group while it runs.
        const auto compositions = d->compositions;
        for (const auto& weak : compositions) {
            // One signal for each composition; the locked pointer keeps it alive until all
            // directly connected receivers have returned.
            if (auto composition = weak.lock())
                emit ExportComposition(composition, area);
        }
    } else if (action == d->addToExport) {
        // All layers are gathered before the single signal goes out, so a receiver that calls
        // `UpdateLayers` cannot disturb the loop.
        std::set<ledra::LayerPtr> layers;
        for (const auto& weak : d->layers) {
            if (auto layer = weak.lock())
                layers.insert(std::move(layer));
        }
        if (!layers.empty())
            emit ExportLayers(layers);
    }
}

} // namespace kesp::ui::common
