#pragma once

#include "viewer/controls/Control.h"

#include <memory>
#include <vector>

namespace kesp::ledra {
class AbstractLayer;
class EffectInstance;
} // namespace kesp::ledra

namespace kesp::ui::viewer {

class MotionPathControl;

// The top-level controls of the layers of a composite shot. None draws a picture handle of its
// own (the camera draws its body); each rebuilds its children from the selection of rows, the
// layer and the view at every refresh. A locked layer has none. The motion-path child is made
// once with the control and only re-added, so its state lasts. A control whose object is not a
// layer raises boost::bad_get from its refresh.

/// An ordinary layer: the position quad, the transform handles, the origin and the motion path;
/// a selected mask's bounding box or the outline of several masks; a selected effect's control;
/// the point control of a "3D Unrolled" layer; in the layer viewer the tracking controls.
class LayerControl : public Control {
public:
    LayerControl(const std::shared_ptr<TimelineObject>& object, const std::shared_ptr<ControlManager>& manager);
    ~LayerControl() override;
    void update() override;
    /// Rebuilds for the layer and view fields that change which children show, whatever object
    /// the message concerns.
    void onFieldChange(const common::FieldChangeMsg& message) override;
    /// A property edit never changes the children.
    void onPropertyChange(const common::PropertyChangeMsg& message) override;
    const std::shared_ptr<MotionPathControl>& MotionPath() const { return m_motionPath; }

private:
    void AddTrackingControls(const std::shared_ptr<ledra::AbstractLayer>& layer);
    std::shared_ptr<MotionPathControl> m_motionPath;
};

/// A layer handled as a point: the transform handles (or its selected effects' controls), the
/// motion path and an origin. Rebuilt at every playhead move so the origin follows.
class PointLayerControl : public Control {
public:
    PointLayerControl(const std::shared_ptr<TimelineObject>& object, const std::shared_ptr<ControlManager>& manager);
    ~PointLayerControl() override;
    static std::shared_ptr<PointLayerControl> Create(const std::shared_ptr<TimelineObject>& object,
                                                     const std::shared_ptr<ControlManager>& manager);
    void update() override;
    void onFieldChange(const common::FieldChangeMsg& message) override;

private:
    std::shared_ptr<MotionPathControl> m_motionPath;
};

/// A camera layer: its origin and move arrows, its body drawn in every view that does not look
/// through it (views 2 to 8 even while unselected), and its viewing frustum while selected. A
/// camera whose world matrix cannot be inverted is left out of the paint, with one warning.
class CameraLayerControl : public Control {
public:
    CameraLayerControl(const std::shared_ptr<TimelineObject>& object, const std::shared_ptr<ControlManager>& manager);
    ~CameraLayerControl() override;
    void update() override;
    void onRemove(const common::Message& message) override;
    void onFieldChange(const common::FieldChangeMsg& message) override;
    void paintSelected() override;
    void paintUnselected() override;

    /// Whether the camera is shown in the active view: always in views 2 to 8, in views 0 and 1
    /// only while another camera is the shot's active one.
    bool IsCameraShown() const;
    /// The body's segments (pairs of GL-oriented device points); empty when any corner lies
    /// behind the near plane. Raises std::runtime_error when the world matrix cannot be inverted.
    std::vector<qvtl::matl::QvPoint<2, float>> BodySegments() const;
    std::vector<qvtl::matl::QvPoint<2, float>> FrustumSegments() const;

private:
    void Draw(bool selected);
    std::shared_ptr<MotionPathControl> m_motionPath;
    bool m_warned = false;
};

/// A light layer: its origin, the reach of a point light (in a group that stays in the 3D views
/// while unselected), the cone of a spot light and the move arrows, or its effects' controls.
class LightLayerControl : public Control {
public:
    LightLayerControl(const std::shared_ptr<TimelineObject>& object, const std::shared_ptr<ControlManager>& manager);
    ~LightLayerControl() override;
    void update() override;
    void onFieldChange(const common::FieldChangeMsg& message) override;

private:
    std::shared_ptr<MotionPathControl> m_motionPath;
};

} // namespace kesp::ui::viewer
