#pragma once

#include "viewer/controls/Control.h"

#include <QPointF>

#include <memory>
#include <vector>

namespace kesp::ledra {
class TrackingPoint;
}

namespace kesp::ui::viewer {

/// The path a tracking point's feature takes over its key frames: a line between neighbouring
/// key frames and a small cross at each, drawn in the flat view whether or not it is selected.
class TrackingPathControl : public Control {
public:
    TrackingPathControl(const std::shared_ptr<TimelineObject>& object, const std::shared_ptr<ControlManager>& manager,
                        const std::shared_ptr<ledra::TrackingPoint>& point);
    ~TrackingPathControl() override;
    std::shared_ptr<ledra::TrackingPoint> Point() const { return m_point; }
    void paintSelected() override;
    void paintUnselected() override;

    /// What a draw shows, in GL view points: the path's segments (pairs) and the crosses, two
    /// strokes (a pair each) per key frame. Both empty without key frames.
    struct Path {
        std::vector<QPointF> segments;
        std::vector<QPointF> crosses;
    };
    Path BuildPath() const;

private:
    std::shared_ptr<ledra::TrackingPoint> m_point;
};

/// The feature and search rectangles of a tracking point that is shown but not edited, hit
/// inside either rectangle.
class Tracking2DOutlineControl : public Control {
public:
    Tracking2DOutlineControl(const std::shared_ptr<TimelineObject>& object,
                             const std::shared_ptr<ControlManager>& manager,
                             const std::shared_ptr<ledra::TrackingPoint>& point);
    ~Tracking2DOutlineControl() override;
    const std::shared_ptr<ledra::TrackingPoint>& Point() const { return m_point; }
    void paintSelected() override;
    bool hitTest(int x, int y) override;

private:
    std::shared_ptr<ledra::TrackingPoint> m_point;
};

} // namespace kesp::ui::viewer
