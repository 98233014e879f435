#pragma once

#include "inspector/PropertyTreeWidget.h"

#include <QCheckBox>
#include <QPointer>

#include <memory>

namespace kesp::ledra {
class EffectInstance;
} // namespace kesp::ledra

namespace kesp::ui::sequence {

class SequenceModel;

/// The row of a clip's effect in the editing sequence's tree: its on/off box and its name in
/// place-editable text, tagged "[Deprecated]" when its plug-in is. Switching an effect that is
/// selected switches every selected effect to the same state in one undo step; a rename is one
/// step on this effect alone. An effect without a plug-in is neither switched nor renamed. The
/// row keeps neither the model nor the effect alive.
class SequenceObjectPropertyTreeEffectWidget : public common::PropertyTreeWidget {
    Q_OBJECT

public:
    SequenceObjectPropertyTreeEffectWidget(const std::shared_ptr<SequenceModel>& model,
                                           const std::shared_ptr<common::TreeItem>& row,
                                           const std::shared_ptr<ledra::EffectInstance>& effect, QWidget* parent);
    ~SequenceObjectPropertyTreeEffectWidget() override;

    std::shared_ptr<ledra::EffectInstance> Effect() const { return m_effect.lock(); }
    QCheckBox* EnableBox() const { return m_enabled; }

    /// The name (3800), then the on/off state (3801).
    void UpdateAll() override;
    /// 3800 the name, 3801 the check box; other fields change nothing.
    void UpdateField(int field) override;

    /// "Set Effect(s) Enabled"; nothing when the effect already is in that state.
    void SetEffectEnabled(bool enabled);

private:
    void Rename();

    std::weak_ptr<SequenceModel> m_model;
    std::weak_ptr<ledra::EffectInstance> m_effect;
    QPointer<QCheckBox> m_enabled;
};

} // namespace kesp::ui::sequence
