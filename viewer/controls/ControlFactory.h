#pragma once

#include "viewer/controls/Control.h"
#include "viewer/controls/QuadControl.h"

#include <memory>

namespace kesp::ui::viewer {

class PropertyModifier;

/// A plain control of a given type and priority, used for containers (arrow, rotation-handle
/// and transform containers) and for the object controls of the viewers: while its object is
/// selected, an object control holds the object's position quad (the layer kinds) and its
/// transform gizmo, built through the factory.
class ObjectControl : public Control {
public:
    ObjectControl(const std::shared_ptr<ControlManager>& manager, const std::shared_ptr<TimelineObject>& object,
                  int controlType, int priority, int gizmoType = 0, bool withQuad = false);
    using Control::AddPropertyModifier;
    using Control::SetDrawViews;
    using Control::SetExistViews;
    using Control::SetHideWhileSiblingPressed;

    /// Re-reads the selection and rebuilds the children for it.
    void updateSelection() override;

private:
    int m_gizmoType = 0;
    bool m_withQuad = false;
};

/// Turns a control type and an object into a ready tree of controls (not registered); null for
/// types it does not build and for objects without an animation adapter.
class ControlFactory {
public:
    /// Raises boost::bad_get for 1002 on an object that is not a layer.
    static std::shared_ptr<Control> Create(int controlType, const std::shared_ptr<TimelineObject>& object,
                                           const std::shared_ptr<ControlManager>& manager);
};

} // namespace kesp::ui::viewer
