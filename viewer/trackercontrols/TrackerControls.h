#pragma once

#include "viewer/controls/Control.h"
#include "viewer/effectcontrols/RotatedRect.h"

#include <QPointF>

#include <array>
#include <memory>
#include <optional>

namespace kesp::ledra {
class TrackingPoint;
}

namespace kesp::ui::viewer {

class PropertyModifier;
class TrackingAreaControl;
class TrackingAreaHandleControl;
class TrackingOffsetControl;

// A tracking point's values are in tracker space: pixels of the layer's picture from its centre
// (half its size, truncated). The image plane, which the layer's object matrix maps and
// ViewToObject delivers, has its origin at the picture's corner.

/// The feature area's corners at a time, (-,-), (+,-), (+,+), (-,+), in tracker space.
std::array<qvtl::matl::QvPoint<2, float>, 4> FeatureAreaCorners(int time, const ledra::TrackingPoint& point);
/// The search area's corners at a time, relative to the feature position.
std::array<qvtl::matl::QvPoint<2, float>, 4> SearchAreaCorners(int time, const ledra::TrackingPoint& point);
/// A 2D point value of the tracking point at a time; raises boost::bad_get for another kind.
qvtl::matl::QvPoint<2, float> TrackingValue(const ledra::TrackingPoint& point, const char* key, int time);

/// The conversions the tracker controls share, through the control's layer.
class TrackerSpace {
public:
    explicit TrackerSpace(const Control& control);
    /// The half picture size that separates tracker space from the image plane.
    qvtl::matl::QvPoint<2, float> Half() const { return m_half; }
    /// The view point (device pixels, y down) of a tracker-space point.
    QPointF ToView(const qvtl::matl::QvPoint<2, float>& tracker) const;
    /// The world point of a tracker-space point.
    Control::Point3 ToWorld(const qvtl::matl::QvPoint<2, float>& tracker) const;
    /// The tracker-space point under a view point; empty when the view ray misses the layer's
    /// plane or the layer is scaled to nothing.
    std::optional<qvtl::matl::QvPoint<2, float>> FromView(int x, int y) const;

private:
    const Control& m_control;
    qvtl::matl::QvPoint<2, float> m_half{0.0f, 0.0f};
};

/// The node of the selected tracking point of a layer: the parent of its target point and of
/// its feature and search areas, which it makes once and attaches at every rebuild while the
/// composite shot's model knows the point.
class Tracking2DControl : public Control {
public:
    Tracking2DControl(const std::shared_ptr<TimelineObject>& object, const std::shared_ptr<ControlManager>& manager,
                      const std::shared_ptr<ledra::TrackingPoint>& point);
    ~Tracking2DControl() override;
    std::shared_ptr<ledra::TrackingPoint> Point() const { return m_point.lock(); }
    void update() override;

private:
    std::weak_ptr<ledra::TrackingPoint> m_point;
    std::shared_ptr<TrackingOffsetControl> m_offset;
    std::shared_ptr<TrackingAreaControl> m_feature;
    std::shared_ptr<TrackingAreaControl> m_search;
};

/// The target point of a tracking point (its feature position plus offset) as an icon that a drag
/// moves, one undo step "Feature Offset".
class TrackingOffsetControl : public Control {
public:
    TrackingOffsetControl(const std::shared_ptr<TimelineObject>& object, const std::shared_ptr<ControlManager>& manager,
                          const std::shared_ptr<ledra::TrackingPoint>& point);
    ~TrackingOffsetControl() override;
    void paintSelected() override;
    void paintUnselected() override;
    bool hitTest(int x, int y) override;
    bool mousePress(const MouseState& state) override;
    bool mouseDrag(const MouseState& state) override;
    bool mouseRelease(const MouseState& state) override;
    /// The target's view point.
    QPointF OffsetViewPoint() const;

private:
    void Draw();
    std::shared_ptr<ledra::TrackingPoint> m_point;
    std::shared_ptr<PropertyModifier> m_modifier;
};

/// The feature (type 1050) or search (type 1051) rectangle of a tracking point, with a handle at
/// each corner. A drag moves the area: the search area stays around the feature area, and an Alt
/// drag of the feature area leaves the target point where it was.
class TrackingAreaControl : public Control {
public:
    TrackingAreaControl(const std::shared_ptr<TimelineObject>& object, const std::shared_ptr<ControlManager>& manager,
                        const std::shared_ptr<ledra::TrackingPoint>& point, int controlType, int priority);
    ~TrackingAreaControl() override;
    void update() override;
    void paintSelected() override;
    void paintUnselected() override;
    bool hitTest(int x, int y) override;
    bool mousePress(const MouseState& state) override;
    bool mouseDrag(const MouseState& state) override;
    bool mouseRelease(const MouseState& state) override;

    bool IsFeature() const { return ControlType() == 1050; }
    /// The area's rectangle in tracker space at the current frame: its centre and whole-pixel size.
    RotatedRect AreaQuad() const;
    const std::array<std::shared_ptr<TrackingAreaHandleControl>, 4>& Handles() const { return m_handles; }
    const std::shared_ptr<ledra::TrackingPoint>& Point() const { return m_point; }
    /// The visible part of the edge between two handles' corners, in GL view points; false when
    /// the edge lies behind the camera.
    bool EdgeBetweenHandles(int i, int j, QPointF& from, QPointF& to) const;

private:
    void Draw();
    std::shared_ptr<ledra::TrackingPoint> m_point;
    std::array<std::shared_ptr<TrackingAreaHandleControl>, 4> m_handles;
    std::shared_ptr<PropertyModifier> m_modifier;
    QPointF m_pressPoint;
    qvtl::matl::QvPoint<2, float> m_offsetAtPress{0.0f, 0.0f};
};

/// A corner handle of a tracking area; a drag resizes the area about its centre. A feature area
/// keeps at least 1 x 3 or 3 x 1 pixels and grows the search area around it.
class TrackingAreaHandleControl : public Control {
public:
    TrackingAreaHandleControl(const std::shared_ptr<TimelineObject>& object, int corner,
                              const std::shared_ptr<ControlManager>& manager,
                              const std::shared_ptr<ledra::TrackingPoint>& point, TrackingAreaControl* parent,
                              int controlType, int priority);
    ~TrackingAreaHandleControl() override;
    void paintSelected() override;
    void paintUnselected() override;
    bool hitTest(int x, int y) override;
    bool mousePress(const MouseState& state) override;
    bool mouseDrag(const MouseState& state) override;
    bool mouseRelease(const MouseState& state) override;

    /// The handle's corner in tracker space.
    qvtl::matl::QvPoint<2, float> Corner() const;
    /// The corner's view point.
    QPointF CornerViewPoint() const;
    /// The square drawn around the corner: left, top and side, in view points.
    void HandleSquare(float& left, float& top, int& size) const;
    /// Scales the area's start size by (sx, sy) about its centre.
    void Resize(float sx, float sy);

private:
    void Draw();
    int m_normalSize = 4;
    int m_highlightedSize = 6;
    int m_corner = 0;
    TrackingAreaControl* m_parent = nullptr;
    qvtl::matl::QvPoint<2, float> m_pressPoint{0.0f, 0.0f};
    RotatedRect m_quadAtPress;
    bool m_dragging = false;
    std::shared_ptr<ledra::TrackingPoint> m_point;
    std::shared_ptr<PropertyModifier> m_featureDimensions;
    std::shared_ptr<PropertyModifier> m_searchDimensions;
};

/// The minimum rule of a feature area's size: at least one pixel each way and three in all, else
/// 1 x 3 or 3 x 1.
qvtl::matl::QvPoint<2, float> LimitFeatureSize(qvtl::matl::QvPoint<2, float> size);

} // namespace kesp::ui::viewer
