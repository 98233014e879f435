#pragma once

#include "viewer/controls/Control.h"
#include "viewer/controls/MotionPathControl.h"
#include "viewer/controls/OriginControl.h"

#include <memory>

namespace kesp::ledra {
class EffectInstance;
class Mask;
} // namespace kesp::ledra

namespace kesp::ui::viewer {

// The children that object controls build for an object besides its transform gizmo. These are
// their plain forms: each carries its control type and priority (and the origin its object's
// position modifier, which the gizmo's arrows drag); they draw nothing and are never hit.

/// The handle of an emitter, deflector or force shape.
class ParticleShapeControl : public Control {
public:
    ParticleShapeControl(const std::shared_ptr<TimelineObject>& object, const std::shared_ptr<ControlManager>& manager);
};

/// The outline of an object's picture.
class OutlineControl : public Control {
public:
    OutlineControl(const std::shared_ptr<TimelineObject>& object, const std::shared_ptr<ControlManager>& manager);
    static std::shared_ptr<OutlineControl> Create(const std::shared_ptr<TimelineObject>& object,
                                                  const std::shared_ptr<ControlManager>& manager);
};

/// The outline of the selected masks of a layer.
class MaskOutlineControl : public Control {
public:
    MaskOutlineControl(const std::shared_ptr<TimelineObject>& object, const std::shared_ptr<ControlManager>& manager);
    /// Null while no mask of the object's layer is selected.
    static std::shared_ptr<MaskOutlineControl> Create(const std::shared_ptr<TimelineObject>& object,
                                                      const std::shared_ptr<ControlManager>& manager);
};

/// The bounding box of one mask of a layer; the control's object is the mask (kind 1600), seen
/// through the layer's handle. Always selected.
class MaskBoundingBoxControl : public Control {
public:
    MaskBoundingBoxControl(const std::shared_ptr<ledra::Mask>& mask, const std::shared_ptr<TimelineObject>& object,
                           const std::shared_ptr<ControlManager>& manager);
    static std::shared_ptr<MaskBoundingBoxControl> Create(const std::shared_ptr<ledra::Mask>& mask,
                                                          const std::shared_ptr<TimelineObject>& object,
                                                          const std::shared_ptr<ControlManager>& manager);
    bool isSelected() const override { return true; }
    void setSelected(bool) override { }
    const std::shared_ptr<ledra::Mask>& Mask() const { return m_mask; }

private:
    std::shared_ptr<ledra::Mask> m_mask;
};

/// The on-canvas control of one effect instance of a layer.
class Effect2DControl : public Control {
public:
    Effect2DControl(const std::shared_ptr<TimelineObject>& object, const std::shared_ptr<ControlManager>& manager,
                    const std::shared_ptr<ledra::EffectInstance>& effect);
    static std::shared_ptr<Effect2DControl> Create(const std::shared_ptr<TimelineObject>& object,
                                                   const std::shared_ptr<ControlManager>& manager,
                                                   const std::shared_ptr<ledra::EffectInstance>& effect);
    const std::shared_ptr<ledra::EffectInstance>& Effect() const { return m_effect; }

private:
    std::shared_ptr<ledra::EffectInstance> m_effect;
};

} // namespace kesp::ui::viewer
