/*
 * Offers the light types as an exclusive, checkable action group whose entries carry the enum
 * value as data. Update() moves the check mark to match the selected layers, while a user's choice
 * goes through SlotLightTypeChanged and leaves as a signal.
 */
#include "widgets/LightTypeActionGroup.h"

#include "common/CommonModel.h"
#include "common/DataType.h"
#include "widgets/SelectionObjects.h"

namespace kesp::ui::common {

LightTypeActionGroup::LightTypeActionGroup()
    : QActionGroup(nullptr)
{
    setExclusive(true);
    m_none = new QAction(QStringLiteral("<None>"), this);
    m_none->setData(-1);
    m_none->setCheckable(true);
    m_none->setEnabled(false);
    m_none->setChecked(true);
    m_none->setVisible(false);
    addAction(m_none);
    addAction(tr("Ambient"))->setData(int(ledra::LightType_Ambient));
    addAction(tr("Point"))->setData(int(ledra::LightType_Point));
    addAction(tr("Spot"))->setData(int(ledra::LightType_Spot));
    addAction(tr("Directional"))->setData(int(ledra::LightType_Directional));
    for (QAction* action : actions())
        action->setCheckable(true);
    // Connected to triggered, which setChecked() does not emit, so Update() can move the check
    // mark without announcing a type change.
    connect(this, &QActionGroup::triggered, this, &LightTypeActionGroup::SlotLightTypeChanged);
}

LightTypeActionGroup::~LightTypeActionGroup() = default;

bool LightTypeActionGroup::Update(const std::shared_ptr<CommonModel>& model)
{
    // Checked first, so a null model, no light layers or differing types all end on the none
    // entry.
    m_none->setChecked(true);
    if (!model)
        return false;
    std::vector<std::shared_ptr<ledra::LightLayer>> lights;
    for (const auto& layer : SelectionObjects::Layers(*model, {TypeLightLayer})) {
        // static_pointer_cast checks nothing at run time, so the layer's own type has to be tested
        // before the cast.
        if (layer->Type() == ledra::LayerType_Light)
            lights.push_back(std::static_pointer_cast<ledra::LightLayer>(layer));
    }
    if (const auto common =
            SelectionObjects::CommonValue(lights, [](const auto& light) { return light->LightSourceType(); }))
        SetCheckedValue(*common);
    // Still true when the lights differ in type; only the check mark tells that case apart.
    return !lights.empty();
}

void LightTypeActionGroup::SetCheckedValue(int value) { SelectionObjects::CheckValue(*this, m_none, value); }

void LightTypeActionGroup::SlotLightTypeChanged()
{
    QAction* checked = checkedAction();
    if (!checked || checked == m_none)
        return;
    emit SignalLightTypeChanged(static_cast<ledra::LightLayer::LightType>(SelectionObjects::ActionValue(checked)));
}

} // namespace kesp::ui::common
