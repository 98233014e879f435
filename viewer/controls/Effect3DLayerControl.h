#pragma once

#include "viewer/controls/Control.h"

namespace kesp::ui::viewer {

/// The top-level control of a 3D effect layer: draws nothing and rebuilds, on every change that
/// matters, the layer's transform children – the position quad of a 3D plane layer and the
/// transform gizmo, on the clip window's transform while a clip-window row is selected.
class Effect3DLayerControl : public Control {
public:
    Effect3DLayerControl(const std::shared_ptr<TimelineObject>& object, const std::shared_ptr<ControlManager>& manager);

    /// Rebuilds the children; none while the layer is outside its frames.
    void update() override;
    void onFieldChange(const common::FieldChangeMsg& message) override;
};

} // namespace kesp::ui::viewer
