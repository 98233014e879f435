/*
 * Keeps an exclusive set of checkable actions in step with the blend modes of a selection, and
 * reports the user's choice as a signal. Update looks at the kind of model and passes the selected
 * layers or visual clips to the matching method. Both methods first fall back to the hidden none
 * entry and then check a real entry if the objects agree on one mode. Checking an entry from code
 * does not raise QActionGroup::triggered, so refreshing the group does not come back as a user
 * choice.
 */
#include "widgets/BlendModeActionGroup.h"

#include "common/CommonModel.h"
#include "common/DataType.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/sequence/VisualObject.h"
#include "widgets/SelectionObjects.h"

#include <QPointer>

namespace kesp::ui::common {

namespace {

struct BlendEntry {
    // Holds the untranslated source text; the constructor translates it when it builds the action.
    const char* text;
    ledra::Blend value;
};

// The order here is the order of the actions in the group. The context string must stay equal to
// the class name, because tr() in the constructor looks the texts up under it.
const BlendEntry kEntries[] = {
    {QT_TRANSLATE_NOOP("kesp::ui::common::BlendModeActionGroup", "Normal"), ledra::Blend_Normal},
    {QT_TRANSLATE_NOOP("kesp::ui::common::BlendModeActionGroup", "Add"), ledra::Blend_Add},
    {QT_TRANSLATE_NOOP("kesp::ui::common::BlendModeActionGroup", "Color"), ledra::Blend_Color},
    {QT_TRANSLATE_NOOP("kesp::ui::common::BlendModeActionGroup", "Color Burn"), ledra::Blend_ColorBurn},
    {QT_TRANSLATE_NOOP("kesp::ui::common::BlendModeActionGroup", "Color Dodge"), ledra::Blend_ColorDodge},
    {QT_TRANSLATE_NOOP("kesp::ui::common::BlendModeActionGroup", "Darken"), ledra::Blend_Darken},
    {QT_TRANSLATE_NOOP("kesp::ui::common::BlendModeActionGroup", "Difference"), ledra::Blend_Difference},
    {QT_TRANSLATE_NOOP("kesp::ui::common::BlendModeActionGroup", "Dissolve"), ledra::Blend_Dissolve},
    {QT_TRANSLATE_NOOP("kesp::ui::common::BlendModeActionGroup", "Divide"), ledra::Blend_Divide},
    {QT_TRANSLATE_NOOP("kesp::ui::common::BlendModeActionGroup", "Exclusion"), ledra::Blend_Exclusion},
    {QT_TRANSLATE_NOOP("kesp::ui::common::BlendModeActionGroup", "Hard Light"), ledra::Blend_HardLight},
    {QT_TRANSLATE_NOOP("kesp::ui::common::BlendModeActionGroup", "Hue"), ledra::Blend_Hue},
    {QT_TRANSLATE_NOOP("kesp::ui::common::BlendModeActionGroup", "Lighten"), ledra::Blend_Lighten},
    {QT_TRANSLATE_NOOP("kesp::ui::common::BlendModeActionGroup", "Luminosity"), ledra::Blend_Luminosity},
    {QT_TRANSLATE_NOOP("kesp::ui::common::BlendModeActionGroup", "Multiply"), ledra::Blend_Multiply},
    {QT_TRANSLATE_NOOP("kesp::ui::common::BlendModeActionGroup", "Overlay"), ledra::Blend_Overlay},
    {QT_TRANSLATE_NOOP("kesp::ui::common::BlendModeActionGroup", "Saturation"), ledra::Blend_Saturation},
    {QT_TRANSLATE_NOOP("kesp::ui::common::BlendModeActionGroup", "Screen"), ledra::Blend_Screen},
    {QT_TRANSLATE_NOOP("kesp::ui::common::BlendModeActionGroup", "Soft Light"), ledra::Blend_SoftLight},
    {QT_TRANSLATE_NOOP("kesp::ui::common::BlendModeActionGroup", "Subtract"), ledra::Blend_Subtract},
};

} // namespace

struct BlendModeActionGroup::Private {
    // The action is owned by the group; the QPointer turns null if it is deleted earlier, which
    // the update methods check before they use it.
    QPointer<QAction> none;
};

BlendModeActionGroup::BlendModeActionGroup()
    : QActionGroup(nullptr)
    , d(std::make_unique<Private>())
{
    setExclusive(true);
    d->none = new QAction(QStringLiteral("<None>"), this);
    d->none->setData(-1);
    d->none->setCheckable(true);
    // Disabled and invisible, the entry cannot be picked by the user, yet code can still check it.
    // In an exclusive group that is how the real entries all become unchecked.
    d->none->setEnabled(false);
    d->none->setChecked(true);
    d->none->setVisible(false);
    addAction(d->none);
    for (const BlendEntry& entry : kEntries)
        addAction(tr(entry.text))->setData(int(entry.value));
    // Runs after the entries are added, because addAction(text) creates actions that are not
    // checkable.
    for (QAction* action : actions())
        action->setCheckable(true);
    connect(this, &QActionGroup::triggered, this, &BlendModeActionGroup::SlotBlendModeChanged);
}

BlendModeActionGroup::~BlendModeActionGroup() = default;

bool BlendModeActionGroup::Update(const std::shared_ptr<CommonModel>& model)
{
    if (!model)
        return false;
    if (model->ModelKind() == CommonModel::ModelCompositeShot) {
        // The type list is a first selection only; UpdateFromLayers decides again, by layer type
        // and dimension, which layers count.
        return UpdateFromLayers(SelectionObjects::Layers(
            *model,
            {TypeAssetLayer, TypeGradeLayer, TypeTextLayer, TypePointLayer, TypeEffect3DLayer, TypeModel3DLayer}));
    }
    if (model->ModelKind() != CommonModel::ModelEditingSequence)
        return false;
    return UpdateFromVisualClips(SelectionObjects::VisualClips(*model));
}

bool BlendModeActionGroup::UpdateFromVisualClips(const std::vector<std::shared_ptr<ledra::VisualObject>>& clips)
{
    // Resetting first means that an empty or mixed selection does not keep the mark of the
    // previous one.
    if (d->none)
        d->none->setChecked(true);
    if (clips.empty())
        return false;
    if (const auto common = SelectionObjects::CommonValue(clips, [](const auto& clip) { return clip->BlendMode(); }))
        SetCheckedValue(*common);
    return true;
}

// Computes two separate things: whether the group applies at all, and which layers take part in
// the comparison of modes. A layer can do the second without the first.
bool BlendModeActionGroup::UpdateFromLayers(const std::vector<std::shared_ptr<ledra::AbstractLayer>>& layers)
{
    if (d->none)
        d->none->setChecked(true);
    bool applies = false;
    std::vector<std::shared_ptr<ledra::AbstractLayer>> taking;
    for (const auto& layer : layers) {
        if (!layer || layer->Dimension() == ledra::LayerDimensions_3DUnrolled)
            continue;
        switch (layer->Type()) {
        case ledra::LayerType_Asset:
            // An asset layer that had no video does not make the group apply, but the break below
            // still lets it into the comparison. Alone it gives false; next to a text layer the
            // result is true and both modes have to agree. The cast relies on the type just
            // tested.
            if (static_cast<const ledra::AssetLayer&>(*layer).AssetHadVideo())
                applies = true;
            break;
        case ledra::LayerType_Effect3D:
        case ledra::LayerType_Grade:
        case ledra::LayerType_Text:
        case ledra::LayerType_Model3D: applies = true; break;
        // Here continue belongs to the for loop, so layers of other types skip the push_back and
        // have no influence on the result.
        default: continue;
        }
        taking.push_back(layer);
    }
    if (const auto common = SelectionObjects::CommonValue(taking, [](const auto& layer) { return layer->BlendMode(); }))
        SetCheckedValue(*common);
    return applies;
}

void BlendModeActionGroup::SetCheckedValue(int value) { SelectionObjects::CheckValue(*this, d->none, value); }

void BlendModeActionGroup::SlotBlendModeChanged()
{
    QAction* checked = checkedAction();
    // The none entry stands for no common mode and its data is no blend mode, so it must not reach
    // the cast below.
    if (!checked || checked == d->none)
        return;
    emit SignalBlendModeChanged(static_cast<ledra::Blend>(SelectionObjects::ActionValue(checked)));
}

} // namespace kesp::ui::common
