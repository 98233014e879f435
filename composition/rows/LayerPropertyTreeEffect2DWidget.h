#pragma once

#include "composition/rows/RowWidgets.h"

#include <QCheckBox>
#include <QPointer>

#include <memory>

namespace kesp::ledra {
class EffectInstance;
} // namespace kesp::ledra

namespace kesp::ui::composition {

/// The row of an effect instance: a check box that switches the effect on and off, and its name
/// in place-editable text, tagged "[Deprecated]" when its plug-in is. Switching an effect that is
/// selected switches every selected effect to the same state in one undo step; a rename is one
/// step on this effect alone. An effect without a plug-in is neither switched nor renamed.
class LayerPropertyTreeEffect2DWidget : public LabelledRowWidget {
    Q_OBJECT

public:
    LayerPropertyTreeEffect2DWidget(const std::shared_ptr<CompositionModel>& model,
                                    const std::shared_ptr<common::TreeItem>& row,
                                    const std::shared_ptr<ledra::EffectInstance>& effect, QWidget* parent);
    ~LayerPropertyTreeEffect2DWidget() override;

    std::shared_ptr<ledra::EffectInstance> Effect() const { return m_effect.lock(); }
    QCheckBox* EnableBox() const { return m_enabled; }

    /// The name (3800), then the on/off state (3801).
    void UpdateAll() override;
    /// 3800 the name, 3801 the check box; other fields change nothing.
    void UpdateField(int field) override;

private:
    void EnabledToggled(bool on);
    void NameEditingFinished(const QString& text);

    std::weak_ptr<ledra::EffectInstance> m_effect;
    QPointer<QCheckBox> m_enabled;
};

} // namespace kesp::ui::composition
