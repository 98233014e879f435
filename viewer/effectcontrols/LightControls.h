#pragma once

#include "viewer/controls/Control.h"
#include "viewer/controls/LineBatch.h"

#include <QPointF>

#include <memory>

namespace kesp::ledra {
class AbstractLayer;
class LightLayer;
} // namespace kesp::ledra

namespace kesp::ui::viewer {

/// The reach of a point light: a circle around the light through a handle that a drag moves
/// away from or towards the light. A drag sets the dragged light's reach to the distance of the
/// pointer from the light and moves the reach of every other selected point light by the same
/// amount, as one undo step "Reach".
class PointLightReachControl : public Control {
public:
    PointLightReachControl(const std::shared_ptr<TimelineObject>& object,
                           const std::shared_ptr<ledra::LightLayer>& light,
                           const std::shared_ptr<ControlManager>& manager);
    ~PointLightReachControl() override;

    void paintSelected() override;
    void paintUnselected() override;
    bool mousePress(const MouseState& state) override;
    bool mouseDrag(const MouseState& state) override;
    bool hitTest(int x, int y) override;
    bool isInFrontOfCamera() override;

    /// The light's "reach" at the current frame; 0 when the value is not a number.
    float Reach() const;
    /// The view point (device pixels, y down) of the reach handle.
    QPointF HandlePosition() const;
    /// The side of the hit square around the handle: int(20 x device pixel ratio).
    int HitSide() const;

private:
    void Draw();

    std::weak_ptr<ledra::AbstractLayer> m_light;
    std::shared_ptr<PropertyModifier> m_reach;
};

/// The cone of a spot light, from the light along its direction with the light's
/// "spotlightAngle", drawn blue while the light is selected and white in the 3D views while it
/// is not. Its children are the light's origin, its arrows and, for a light turned towards its
/// target, the target control.
class SpotLightControl : public Control {
public:
    SpotLightControl(const std::shared_ptr<TimelineObject>& object, const std::shared_ptr<ledra::LightLayer>& light,
                     const std::shared_ptr<ControlManager>& manager);
    ~SpotLightControl() override;

    void paintSelected() override;
    void paintUnselected() override;

    /// The light's unit direction in world space: its -z turned by the object's rotation.
    Vector3 Direction() const;
    /// Half the cone's angle in radians; the angle is taken as at most 179.9 degrees.
    float HalfAngle() const;
    /// The cone's circle around the axis at `point` as segments (pairs of GL view points).
    void BuildConeCircle(const Point3& point, LineBatch& batch) const;
    /// The four lines from the light to the circle at `point`.
    void BuildConeLines(const Point3& point, LineBatch& batch) const;
    /// The axis points 40 and 250 view pixels from the light.
    void AxisPoints(Point3& nearPoint, Point3& farPoint) const;

private:
    void Draw(bool selected);
    /// Appends the world segment a-b, clipped at the camera's near plane for a 3D light.
    void AddSegment(Point3 a, Point3 b, const ViewMapping& mapping, LineBatch& batch) const;
    /// The circle's points around `point`, `count` of them.
    std::vector<Point3> CirclePoints(const Point3& point, int count, int step) const;

    std::weak_ptr<ledra::AbstractLayer> m_light;
};

/// The target of a spot light turned towards its target position: an icon that a drag moves in
/// the plane of the view at the target's depth, moving the targets of every selected light by the
/// same amount as one undo step "Target".
class SpotLightTargetControl : public Control {
public:
    SpotLightTargetControl(const std::shared_ptr<TimelineObject>& object,
                           const std::shared_ptr<ledra::LightLayer>& light,
                           const std::shared_ptr<ControlManager>& manager);
    ~SpotLightTargetControl() override;

    void paintSelected() override;
    void paintUnselected() override;
    bool mousePress(const MouseState& state) override;
    bool mouseDrag(const MouseState& state) override;
    bool hitTest(int x, int y) override;
    bool isInFrontOfCamera() override;

    /// The light's "target" at the current frame; raises boost::bad_get when it is no 3D point.
    Point3 TargetPosition() const;

private:
    void Draw();

    std::weak_ptr<ledra::AbstractLayer> m_light;
    std::shared_ptr<PropertyModifier> m_target;
};

} // namespace kesp::ui::viewer
