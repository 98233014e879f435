/*
 * Binds an effect's row to free routines that do the work: the constructor builds the parts and
 * connects them, and each handler passes on the model and the effect. The effect is held weakly
 * and locked anew at each use, so the row does not keep it alive. User edits leave through
 * EnabledToggled and NameEditingFinished; changes come back in through UpdateField.
 */
#include "composition/rows/LayerPropertyTreeEffect2DWidget.h"

#include "common/DataField.h"
#include "composition/CompositionModel.h"
#include "composition/rows/EffectRowRoutines.h"
#include "engines/kivo/InLineEdit.h"

#include <QCheckBox>
#include <QCoreApplication>

namespace kesp::ui::composition {

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("LayerPropertyTreeEffect2DWidget", text); }

} // namespace

LayerPropertyTreeEffect2DWidget::LayerPropertyTreeEffect2DWidget(const std::shared_ptr<CompositionModel>& model,
                                                                 const std::shared_ptr<common::TreeItem>& row,
                                                                 const std::shared_ptr<ledra::EffectInstance>& effect,
                                                                 QWidget* parent)
    : LabelledRowWidget(model, row, parent, PartNameEdit)
    , m_effect(effect)
{
    m_enabled = BuildEffectRow(*this, effect, Tr("[Deprecated]"));
    // QCheckBox emits clicked for a user's click and not for setChecked, so showing a state in
    // UpdateField does not start another edit.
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
    ShowEffectField(*this, m_enabled, m_effect.lock(), field);
}

void LayerPropertyTreeEffect2DWidget::EnabledToggled(bool on)
{
    SwitchEffects(Model(), m_effect.lock(), on, Tr("Set Effect(s) Enabled"));
}

void LayerPropertyTreeEffect2DWidget::NameEditingFinished(const QString& text)
{
    RenameEffect(Model(), m_effect.lock(), text);
}

} // namespace kesp::ui::composition
