#pragma once

#include "viewer/controls/Control.h"

#include <QObject>

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kesp::ledra {
class AbstractLayer;
class KeyFrame;
} // namespace kesp::ledra

namespace kesp::ui::viewer {

class MotionPathPointControl;
class MotionPathSampler;

/// The key frame times shown around `time` (times ascending): up to `count` before, the first
/// time not less than `time`, and up to `count` after it.
std::vector<int> KeyFrameWindow(const std::vector<int>& times, int time, int count);

/// Whether the layer or a layer up its parent chain has an enabled behaviour effect. A parent
/// chain that loops is walked once.
bool HasEnabledBehaviorEffect(const std::shared_ptr<ledra::AbstractLayer>& layer);

/// The motion path of an object whose position is animated: the curve its position follows,
/// painted over the view, and one point control for each key frame near the current time
/// (`MaxKeyFrames` on each side of the nearest one). When a behaviour effect moves the object the
/// key frame path is drawn dashed and faint, and the simulated motion is sampled within 30
/// seconds either side of the current time and drawn in green. The path keeps its point controls
/// in a cache of twice `MaxKeyFrames` entries so that moving the playhead reuses them. Rebuilt
/// on activation, current-time changes, changes of its position and of its layer's parent, and
/// of the "MotionPathKeyFrames" preference. GUI thread only.
class MotionPathControl : public QObject, public Control {
    Q_OBJECT

public:
    MotionPathControl(const std::shared_ptr<TimelineObject>& object, const std::shared_ptr<ControlManager>& manager);
    ~MotionPathControl() override;

    void setActive(bool active) override;
    void paintOverlay(QPainter& painter, const std::shared_ptr<glarn::GlarnCamera>& camera,
                      const Matrix4d& viewProjection) override;
    void onFieldChange(const common::FieldChangeMsg& message) override;
    void onPropertyChange(const common::PropertyChangeMsg& message) override;
    void updateSelection() override;

    /// Recomputes the shown key frame times and the point children; stops early, keeping the
    /// times, while the object is not selected or its position is not animated.
    void Rebuild();
    /// A new preference value: values outside 1..1000 count as 100. Trims the cache and rebuilds.
    void SetMaxKeyFrames(int count);

    int MaxKeyFrames() const { return m_maxKeyFrames; }
    const std::vector<int>& WindowTimes() const { return m_windowTimes; }
    std::size_t CachedPointCount() const { return m_cache.size(); }
    std::size_t CacheCapacity() const { return m_capacity; }
    /// Whether the object is moved by an enabled behaviour effect (its own or a parent's).
    bool HasBehaviors() const;
    /// The times at which the behaviour path is sampled: 500 ms steps from 30 s before the
    /// object's current time (not before 0) to 30 s after it, not past the object's length.
    std::vector<int> BehaviorSampleTimes() const;
    /// The samples of the key frame path and of the behaviour path as the next paint makes them
    /// (null when fewer than two times are to be joined).
    std::unique_ptr<MotionPathSampler> SampleKeyFramePath(const std::shared_ptr<glarn::GlarnCamera>& camera) const;
    std::unique_ptr<MotionPathSampler> SampleBehaviorPath(const std::shared_ptr<glarn::GlarnCamera>& camera) const;

private:
    std::unique_ptr<MotionPathSampler> SamplePath(const std::shared_ptr<glarn::GlarnCamera>& camera,
                                                  const std::vector<int>& times, bool sampled) const;
    std::shared_ptr<MotionPathPointControl> CachedPoint(const std::shared_ptr<ledra::KeyFrame>& keyFrame);
    void SetCapacity(std::size_t capacity);
    void Trim();
    void SyncPointSelection();

    int m_maxKeyFrames = 100;
    std::vector<int> m_windowTimes;
    // Least recently used first.
    std::list<qvtl::QvID> m_order;
    std::unordered_map<qvtl::QvID, std::pair<std::shared_ptr<MotionPathPointControl>, std::list<qvtl::QvID>::iterator>>
        m_cache;
    std::size_t m_capacity = 100;
};

} // namespace kesp::ui::viewer
