#include "composition/rows/EffectRowRoutines.h"

#include "commands/SetFieldCmd.h"
#include "common/CommandTransaction.h"
#include "common/DataField.h"
#include "common/DataUtilities.h"
#include "common/TimelineModel.h"
#include "composition/tools/CompositionTools.h"
#include "engines/kivo/InLineEdit.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/plugin/AbstractPlugin.h"
#include "inspector/PropertyTreeWidget.h"

#include <QBoxLayout>
#include <QCheckBox>

#include <boost/any.hpp>

#include <set>

namespace kesp::ui::composition {

namespace {

constexpr std::uint32_t DeprecatedPluginFlag = 0x100000u;

/// The command that sets the effect's field, under the data type of its plug-in's kind; null for
/// an effect without a plug-in.
common::SetFieldCmd* EffectFieldCommand(const std::shared_ptr<common::CommonModel>& model,
                                        const std::shared_ptr<ledra::EffectInstance>& effect, int field,
                                        const boost::any& value)
{
    const auto plugin = effect ? effect->Plugin() : nullptr;
    if (!plugin)
        return nullptr;
    const auto kind = common::DataUtilities::PluginDataType(effect->PluginType());
    return new common::SetFieldCmd(model, kind, boost::any(effect), field, value, boost::any(), nullptr);
}

} // namespace

QCheckBox* BuildEffectRow(common::PropertyTreeWidget& row, const std::shared_ptr<ledra::EffectInstance>& effect,
                          const QString& deprecatedTag)
{
    auto* box = new QCheckBox(&row);
    box->setFocusPolicy(Qt::NoFocus);
    row.Layout()->insertWidget(0, box);
    const auto plugin = effect ? effect->Plugin() : nullptr;
    if (plugin && (plugin->Flags() & DeprecatedPluginFlag) != 0 && row.NameEdit())
        row.NameEdit()->SetSuffix(deprecatedTag);
    row.Layout()->insertSpacing(2, 5);
    row.Layout()->addSpacing(5);
    return box;
}

void ShowEffectField(common::PropertyTreeWidget& row, QCheckBox* box,
                     const std::shared_ptr<ledra::EffectInstance>& effect, int field)
{
    if (!effect)
        return;
    if (field == common::FieldEffectName && row.NameEdit())
        row.NameEdit()->SetEditableText(QString::fromStdWString(effect->Name()));
    else if (field == common::FieldEffectEnabled && box)
        box->setChecked(effect->Enabled());
}

void SwitchEffects(const std::shared_ptr<common::TimelineModel>& model,
                   const std::shared_ptr<ledra::EffectInstance>& effect, bool on, const QString& stepText)
{
    if (!effect || !model || effect->Enabled() == on)
        return;
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    const common::CommandTransaction step(self, stepText);
    common::SetFieldCmd* own = EffectFieldCommand(self, effect, common::FieldEffectEnabled, boost::any(on));
    if (!own)
        return;
    common::CommonModel::Push(self, own);
    std::set<std::shared_ptr<ledra::EffectInstance>> selected = CompositionTools::SelectedEffectInstances(*model);
    if (selected.erase(effect) == 0)
        return;
    for (const auto& other : selected) {
        if (!other || other->Enabled() == on)
            continue;
        if (common::SetFieldCmd* command = EffectFieldCommand(self, other, common::FieldEffectEnabled, boost::any(on)))
            common::CommonModel::Push(self, command);
    }
}

void RenameEffect(const std::shared_ptr<common::TimelineModel>& model,
                  const std::shared_ptr<ledra::EffectInstance>& effect, const QString& name)
{
    if (!effect || !model)
        return;
    const std::wstring text = name.toStdWString();
    if (text == effect->Name())
        return;
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    if (common::SetFieldCmd* command = EffectFieldCommand(self, effect, common::FieldEffectName, boost::any(text)))
        common::CommonModel::Push(self, command);
}

} // namespace kesp::ui::composition
