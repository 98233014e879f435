#pragma once

#include "qvtl/matl/QvPoint.h"

#include <QPainterPath>
#include <QPointF>

#include <functional>
#include <map>
#include <memory>

namespace kesp::glarn {
class GlarnCamera;
}

namespace kesp::ledra {
class KeyFrame;
class PropertyManager;
} // namespace kesp::ledra

namespace kesp::ui::viewer {

class AbstractObjectAnimation;

/// The samples of one motion path for one paint: the path point at chosen times (object time in
/// milliseconds), refined by halving each span until it is short on screen. A span is split only
/// while it is at least `Tolerance()` logical pixels long, at least 10 ms long, not wholly
/// outside the view and, for the key frame path, not a straight segment between two linear key
/// frames; halving stops 16 levels deep. Neighbouring spans share their end samples.
class MotionPathSampler {
public:
    using Point3 = qvtl::matl::QvPoint<3, float>;

    struct Sample {
        Point3 world;
        /// Logical pixels, y down.
        QPointF view;
        /// False starts a new stroke at this sample.
        bool connected = true;
    };

    /// What a sampler needs of its object and view. `toView` maps a world point to logical view
    /// pixels (y down); `camera` is empty for flat views. `kind` is the object's kind: clips
    /// (1203) read their 2D position, layers (1500..1508) place their origin through their
    /// transform, other objects read their 3D position.
    struct Context {
        std::shared_ptr<glarn::GlarnCamera> camera;
        std::function<QPointF(const Point3&)> toView;
        std::shared_ptr<AbstractObjectAnimation> animation;
        std::shared_ptr<ledra::PropertyManager> properties;
        const char* positionName = nullptr;
        int kind = 0;
        int viewWidth = 0;
        int viewHeight = 0;
    };

    /// `sampled` is true for the behaviour path: it takes the simulated transform (all parts)
    /// and a coarser tolerance, and never skips linear key frame segments.
    MotionPathSampler(Context context, bool sampled);

    std::shared_ptr<ledra::KeyFrame> KeyFrameAt(int time) const;
    Point3 PointAtTime(int time) const;
    Sample& CachedPointAtTime(int time);
    void Erase(int time);
    void Subdivide(int a, int b, int depth);
    /// Logical pixels: 25 for the behaviour path, 10 for the key frame path.
    double Tolerance() const { return m_sampled ? 25.0 : 10.0; }

    const std::map<int, Sample>& Samples() const { return m_samples; }
    /// The samples in time order: a line to each connected sample, a new stroke at the others.
    QPainterPath Path() const;
    /// How many times a span was cut short by the depth cap.
    int DepthCapHits() const { return m_depthCapHits; }

private:
    Context m_context;
    bool m_sampled;
    std::map<int, Sample> m_samples;
    int m_depthCapHits = 0;
};

} // namespace kesp::ui::viewer
