#include "composition/rows/LayerPropertyTreeEffect2DWidget.h"

#include "commands/SetFieldCmd.h"
#include "common/CommandTransaction.h"
#include "common/DataField.h"
#include "common/DataUtilities.h"
#include "composition/CompositionModel.h"
#include "composition/tools/CompositionTools.h"
#include "engines/kivo/InLineEdit.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/plugin/AbstractPlugin.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QCoreApplication>

#include <boost/any.hpp>

namespace kesp::ui::composition {

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("LayerPropertyTreeEffect2DWidget", text); }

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

LayerPropertyTreeEffect2DWidget::LayerPropertyTreeEffect2DWidget(const std::shared_ptr<CompositionModel>& model,
                                                                 const std::shared_ptr<common::TreeItem>& row,
                                                                 const std::shared_ptr<ledra::EffectInstance>& effect,
                                                                 QWidget* parent)
    : LabelledRowWidget(model, row, parent, PartNameEdit)
    , m_effect(effect)
{
    m_enabled = new QCheckBox(this);
    m_enabled->setFocusPolicy(Qt::NoFocus);
    Layout()->insertWidget(0, m_enabled);
    const auto plugin = effect ? effect->Plugin() : nullptr;
    if (plugin && (plugin->Flags() & DeprecatedPluginFlag) != 0)
        NameEdit()->SetSuffix(Tr("[Deprecated]"));
    Layout()->insertSpacing(2, 5);
    Layout()->addSpacing(5);
    connect(m_enabled.data(), &QCheckBox::clicked, this, [this](bool on) { EnabledToggled(on); });
    connect(NameEdit(), &QLineEdit::editingFinished, this, [this] { NameEditingFinished(NameEdit()->text()); });
    UpdateAll();
}

LayerPropertyTreeEffect2DWidget::~LayerPropertyTreeEffect2DWidget() = default;

void LayerPropertyTreeEffect2DWidget::UpdateAll()
{
    UpdateField(common::FieldEffectName);
    UpdateField(common::FieldEffectEnabled);
}

void LayerPropertyTreeEffect2DWidget::UpdateField(int field)
{
    const auto effect = m_effect.lock();
    if (!effect)
        return;
    if (field == common::FieldEffectName)
        NameEdit()->SetEditableText(QString::fromStdWString(effect->Name()));
    else if (field == common::FieldEffectEnabled && m_enabled)
        m_enabled->setChecked(effect->Enabled());
}

void LayerPropertyTreeEffect2DWidget::EnabledToggled(bool on)
{
    const auto effect = m_effect.lock();
    const auto model = Model();
    if (!effect || !model || effect->Enabled() == on)
        return;
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    const common::CommandTransaction step(self, Tr("Set Effect(s) Enabled"));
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

void LayerPropertyTreeEffect2DWidget::NameEditingFinished(const QString& text)
{
    const auto effect = m_effect.lock();
    const auto model = Model();
    if (!effect || !model)
        return;
    const std::wstring name = text.toStdWString();
    if (name == effect->Name())
        return;
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    if (common::SetFieldCmd* command = EffectFieldCommand(self, effect, common::FieldEffectName, boost::any(name)))
        common::CommonModel::Push(self, command);
}

} // namespace kesp::ui::composition
