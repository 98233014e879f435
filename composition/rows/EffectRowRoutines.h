#pragma once

#include <QString>

#include <memory>

class QCheckBox;

namespace kesp::ledra {
class EffectInstance;
} // namespace kesp::ledra

namespace kesp::ui::common {
class PropertyTreeWidget;
class TimelineModel;
} // namespace kesp::ui::common

namespace kesp::ui::composition {

/// What the row of an effect instance does, the same in a composite shot's tree and in the
/// editing sequence's: an on/off box before the editable name, the name tagged when its plug-in
/// is deprecated, switching and renaming as undoable steps.

/// Adds the on/off box (no focus, at the row's start) to a row built with its name editor and
/// tags the name with `deprecatedTag` when the effect's plug-in is marked deprecated.
QCheckBox* BuildEffectRow(common::PropertyTreeWidget& row, const std::shared_ptr<ledra::EffectInstance>& effect,
                          const QString& deprecatedTag);

/// Shows one field of the effect on its row: 3800 the name, 3801 the box; other fields and a
/// gone effect change nothing.
void ShowEffectField(common::PropertyTreeWidget& row, QCheckBox* box,
                     const std::shared_ptr<ledra::EffectInstance>& effect, int field);

/// Switches the effect on or off as one step named `stepText`; when it is selected, every other
/// selected effect that differs follows in the same step. An effect in the state asked for, or
/// without its plug-in, is left as it is (and so are the others).
void SwitchEffects(const std::shared_ptr<common::TimelineModel>& model,
                   const std::shared_ptr<ledra::EffectInstance>& effect, bool on, const QString& stepText);

/// Renames the effect as one step; its current name or a missing plug-in changes nothing.
void RenameEffect(const std::shared_ptr<common::TimelineModel>& model,
                  const std::shared_ptr<ledra::EffectInstance>& effect, const QString& name);

} // namespace kesp::ui::composition
