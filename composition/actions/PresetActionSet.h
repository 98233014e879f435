#pragma once

#include <QPointer>

#include <memory>

class QAction;
class QObject;
class QWidget;

namespace kesp::ledra {
class EffectInstance;
}

namespace kesp::ui::common {
class TimelineModel;
}

namespace kesp::ui::composition {

class CompositionModel;

/// The preset actions of a composite-shot panel: "Create Preset" (the selected effects as a 2D
/// effects preset file), "Create 3D Preset" and "Create 3D Preset With Layer Properties" (the one
/// selected 3D effect layer). Shortcut context widget-with-children, added to the panel; the
/// record owns nothing.
struct PresetActionSet {
    QPointer<QAction> createPreset;
    QPointer<QAction> create3DPreset;
    QPointer<QAction> create3DPresetWithLayerProperties;

    /// Creates the actions with `owner` as their parent; dialogs open over `panel`.
    static PresetActionSet Build(const std::weak_ptr<CompositionModel>& model, QWidget* panel, QObject* owner);

    /// Asks for a file in the presets folder and saves the selected effects of a composite shot's
    /// or the editing sequence's tree there in their tree order; success announces the file
    /// (`PresetInserted`), a failure shows its message. Nothing is asked without a selected effect.
    static void CreatePreset(const std::shared_ptr<common::TimelineModel>& model, QWidget* panel);
    /// The same for the one selected 3D effect layer, with its layer properties when asked;
    /// nothing unless exactly one 3D effect layer is selected.
    static void Create3DPreset(const std::shared_ptr<CompositionModel>& model, QWidget* panel,
                               bool withLayerProperties);
    /// True when `a` comes before `b` in the model's tree: for rows at one depth (as the effect
    /// rows of one tree are) the rows' positions under the first parent row they share, climbing
    /// both one level per step; a shallower row before a deeper one; an effect without a row
    /// after every effect with one. A strict weak order, as sorting needs.
    static bool EffectInstanceTreeOrder(const common::TimelineModel& model,
                                        const std::shared_ptr<ledra::EffectInstance>& a,
                                        const std::shared_ptr<ledra::EffectInstance>& b);
};

} // namespace kesp::ui::composition
