/*
 * Ties an effect's row to the shared effect row routines in composition. The check box and the
 * name edit send edits out through SwitchEffects and RenameEffect, and UpdateField brings the
 * effect's values in through ShowEffectField. Model and effect are locked anew for each call and
 * passed on untested, so the routines receive null once either is gone.
 */
#include "sequence/tree/SequenceObjectPropertyTreeEffectWidget.h"

#include "common/DataField.h"
#include "composition/rows/EffectRowRoutines.h"
#include "engines/kivo/InLineEdit.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "sequence/SequenceModel.h"

#include <QCoreApplication>

namespace kesp::ui::sequence {

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("SequenceObjectPropertyTreeEffectWidget", text); }

} // namespace

SequenceObjectPropertyTreeEffectWidget::SequenceObjectPropertyTreeEffectWidget(
    const std::shared_ptr<SequenceModel>& model, const std::shared_ptr<common::TreeItem>& row,
    const std::shared_ptr<ledra::EffectInstance>& effect, QWidget* parent)
    : PropertyTreeWidget(row, PartNameEdit, parent)
    , m_model(model)
    , m_effect(effect)
{
    // Returns the check box that the next line connects, so the row has to be built first.
    m_enabled = composition::BuildEffectRow(*this, effect, Tr("[Deprecated]"));
    // clicked is not emitted by setChecked, so setting the box from code does not switch the
    // effect.
    connect(m_enabled.data(), &QCheckBox::clicked, this, &SequenceObjectPropertyTreeEffectWidget::SetEffectEnabled);
    // Return emits editingFinished even when the text was not edited, so Rename can run with the
    // name unchanged.
    connect(NameEdit(), &QLineEdit::editingFinished, this, [this] { Rename(); });
}

SequenceObjectPropertyTreeEffectWidget::~SequenceObjectPropertyTreeEffectWidget() = default;

void SequenceObjectPropertyTreeEffectWidget::UpdateAll()
{
    // Both values go through UpdateField, so a full refresh and a single field change show them in
    // the same way.
    UpdateField(common::FieldEffectName);
    UpdateField(common::FieldEffectEnabled);
}

void SequenceObjectPropertyTreeEffectWidget::UpdateField(int field)
{
    composition::ShowEffectField(*this, m_enabled, m_effect.lock(), field);
}

void SequenceObjectPropertyTreeEffectWidget::SetEffectEnabled(bool enabled)
{
    composition::SwitchEffects(m_model.lock(), m_effect.lock(), enabled, Tr("Set Effect(s) Enabled"));
}

void SequenceObjectPropertyTreeEffectWidget::Rename()
{
    composition::RenameEffect(m_model.lock(), m_effect.lock(), NameEdit()->text());
}

} // namespace kesp::ui::sequence
