#pragma once

#include "viewer/controls/Control.h"

#include <memory>

namespace kesp::ledra {
class EffectInstance;
}

namespace kesp::ui::common {
class TreeItem;
}

namespace kesp::ui::viewer {

/// The on-canvas node of one effect instance of a layer or clip. It draws nothing and is never
/// hit; its children are the plug-in's own controls (first, when it draws them) and the controls
/// the effect's rows describe: a point control for each 2D
/// and 3D point row (only the rows offered on the canvas when the plug-in draws its own
/// controls). The children are made anew at every rebuild, in post-order of the rows, and there
/// are none while the object does not exist now or the view hides effect controls.
class Effect2DControl : public Control {
public:
    Effect2DControl(const std::shared_ptr<TimelineObject>& object, const std::shared_ptr<ControlManager>& manager,
                    const std::shared_ptr<ledra::EffectInstance>& effect);
    ~Effect2DControl() override;
    static std::shared_ptr<Effect2DControl> Create(const std::shared_ptr<TimelineObject>& object,
                                                   const std::shared_ptr<ControlManager>& manager,
                                                   const std::shared_ptr<ledra::EffectInstance>& effect);
    const std::shared_ptr<ledra::EffectInstance>& Effect() const { return m_effect; }
    bool HasCustomControls() const { return m_hasCustomControls; }

    /// Rebuilds the children.
    void update() override;
    /// Rebuilds for the current-time, layer visibility, start, end, dimensions, order and
    /// playhead fields; other fields are left alone.
    void onFieldChange(const common::FieldChangeMsg& message) override;
    /// Adds the controls of the rows below `item`, an item after all its descendants.
    void BuildItemControls(const std::shared_ptr<common::TreeItem>& item);

    /// The object kind of an effect's controls; -1 (with one warning per type) for a plug-in
    /// type that is no effect's.
    static int EffectKind(const ledra::EffectInstance& effect);

private:
    std::shared_ptr<ledra::EffectInstance> m_effect;
    bool m_hasCustomControls = false;
};

} // namespace kesp::ui::viewer
