/*
 * Offers the dimension entries that suit a set of layers and reports the user's choice. Each
 * update first falls back to the hidden none entry, then gathers from the layer types which
 * entries to show, and at last checks the dimension the layers share. Checking an entry from code
 * stays silent; a choice by the user passes through OnTriggered and leaves as a signal.
 */
#include "widgets/DimensionActionGroup.h"

#include "common/CommonModel.h"
#include "common/DataType.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "widgets/SelectionObjects.h"

#include <QPointer>

namespace kesp::ui::common {

struct DimensionActionGroup::Private {
    QPointer<QAction> none;
    QPointer<QAction> flat;
    QPointer<QAction> plane;
    QPointer<QAction> unrolled;
};

namespace {

QAction* AddValue(QActionGroup* group, const QString& text, int value, bool visible)
{
    auto* action = new QAction(text, group);
    action->setData(value);
    action->setCheckable(true);
    action->setVisible(visible);
    group->addAction(action);
    return action;
}

} // namespace

DimensionActionGroup::DimensionActionGroup(QObject* parent)
    : QActionGroup(parent)
    , d(std::make_unique<Private>())
{
    setExclusive(true);
    // An exclusive group cannot be cleared by unchecking its checked action, so "nothing in
    // common" needs an entry of its own. It is hidden and disabled, which keeps the user from
    // choosing it.
    d->none = AddValue(this, QStringLiteral("<None>"), -1, false);
    d->none->setEnabled(false);
    d->none->setChecked(true);
    d->flat = AddValue(this, tr("2D"), ledra::LayerDimensions_2D, false);
    d->plane = AddValue(this, tr("3D Plane"), ledra::LayerDimensions_3DPlane, false);
    d->unrolled = AddValue(this, tr("3D Unrolled"), ledra::LayerDimensions_3DUnrolled, false);
    // `triggered` fires on activation and not on setChecked, so Update and SetCheckedValue never
    // emit SignalDimensionsChanged.
    connect(this, &QActionGroup::triggered, this, &DimensionActionGroup::OnTriggered);
}

DimensionActionGroup::~DimensionActionGroup() = default;

bool DimensionActionGroup::Update(const std::shared_ptr<CommonModel>& model)
{
    // No model counts as an empty selection: the three entries are hidden, none is checked and the
    // result is false.
    if (!model)
        return UpdateFromLayers({});
    const auto project = model->Document() ? model->Project() : nullptr;
    return UpdateFromLayers(SelectionObjects::Layers(*model,
                                                     {TypeAssetLayer, TypeGradeLayer, TypeTextLayer, TypePointLayer,
                                                      TypeEffect3DLayer, TypeModel3DLayer}),
                            project ? &project->Assets() : nullptr);
}

bool DimensionActionGroup::UpdateFromLayers(const std::vector<std::shared_ptr<ledra::AbstractLayer>>& layers,
                                            const ledra::AssetList* assets)
{
    // This must come before the common value is looked up: when there is none, nothing below
    // changes the check, and the entry of the previous selection would stay checked.
    if (d->none)
        d->none->setChecked(true);
    // The flags only ever go from false to true, so the entries shown are the union over the
    // layers: a text layer alone gives 2D and 3D Plane, and a 3D model beside it adds 3D Unrolled.
    bool flat = false;
    bool plane = false;
    bool unrolled = false;
    std::vector<std::shared_ptr<ledra::AbstractLayer>> taking;
    for (const auto& layer : layers) {
        if (!layer)
            continue;
        switch (layer->Type()) {
        case ledra::LayerType_Asset: {
            const auto& asset = static_cast<const ledra::AssetLayer&>(*layer);
            if (asset.AssetHadVideo()) {
                flat = plane = true;
                const auto shown = assets ? assets->GetByID(asset.AssetID()) : nullptr;
                if (shown && shown->Type() == ledra::AssetType_Composition)
                    unrolled = true;
            }
            break;
        }
        case ledra::LayerType_Effect3D:
        case ledra::LayerType_Model3D: flat = plane = unrolled = true; break;
        case ledra::LayerType_Grade:
        case ledra::LayerType_Point:
        case ledra::LayerType_Text: flat = plane = true; break;
        // `continue` goes on with the next layer, past the push_back below, so a layer of another
        // type neither shows an entry nor has a say in the common dimension.
        default: continue;
        }
        taking.push_back(layer);
    }
    if (d->flat)
        d->flat->setVisible(flat);
    if (d->plane)
        d->plane->setVisible(plane);
    if (d->unrolled)
        d->unrolled->setVisible(unrolled);
    const auto common = SelectionObjects::CommonValue(taking, [](const auto& layer) { return layer->Dimension(); });
    if (common)
        SetCheckedValue(*common);
    return flat || plane || unrolled;
}

void DimensionActionGroup::SetCheckedValue(int value) { SelectionObjects::CheckValue(*this, d->none, value); }

void DimensionActionGroup::OnTriggered()
{
    QAction* checked = checkedAction();
    // Stops the none entry's -1 from being cast to a dimension and sent to the owner.
    if (!checked || checked == d->none)
        return;
    emit SignalDimensionsChanged(static_cast<ledra::LayerDimensions>(SelectionObjects::ActionValue(checked)));
}

} // namespace kesp::ui::common
