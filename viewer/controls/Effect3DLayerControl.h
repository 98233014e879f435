#pragma once

#include "viewer/controls/Control.h"

namespace kesp::ledra {
class AbstractLayer;
}

namespace kesp::ui::viewer {

class MotionPathControl;

/// The top-level control of a 3D effect layer: draws nothing and rebuilds its children on every
/// change that matters. Selected particle parts (emitter shapes, deflectors, forces) give only
/// their shape handles; a planar layer with selected masks or effects gives their controls;
/// otherwise (and after several effects of type 3) the layer's transform children follow: the
/// position quad of a 3D plane layer, the transform gizmo and the origin handle, on the clip
/// window's transform while a clip-window row of a 3D plane layer is selected.
class Effect3DLayerControl : public Control {
public:
    Effect3DLayerControl(const std::shared_ptr<TimelineObject>& object, const std::shared_ptr<ControlManager>& manager);
    ~Effect3DLayerControl() override;

    /// Rebuilds the children; none while the layer is outside its frames. Raises
    /// boost::bad_get when the object is not a layer.
    void update() override;
    /// Rebuilds on the view options (1709) and on the layer's visibility, start, end and
    /// dimension fields (3001, 3005, 3006, 3007) and 3010, whatever the message's object.
    void onFieldChange(const common::FieldChangeMsg& message) override;
    /// Rebuilds when an emitter or deflector shape of this layer changes its "layerID".
    void onPropertyChange(const common::PropertyChangeMsg& message) override;

    /// The motion-path control, made once with this control.
    const std::shared_ptr<MotionPathControl>& MotionPath() const { return m_motionPath; }

private:
    /// Adds the shape handles of the selected particle parts; false when none is selected.
    bool AddParticleShapes(const std::shared_ptr<ledra::AbstractLayer>& layer);
    /// Adds the controls of the selected masks and effects of a planar layer; false when the
    /// transform children are to follow.
    bool AddMasksAndEffects(const std::shared_ptr<ledra::AbstractLayer>& layer);
    void AddTransform(const std::shared_ptr<ledra::AbstractLayer>& layer);

    std::shared_ptr<MotionPathControl> m_motionPath;
};

} // namespace kesp::ui::viewer
