/*
 * Builds the on-screen curve of a motion path by adaptive sampling. Subdivide halves a time span
 * recursively and fetches each end through CachedPointAtTime, which fills a map keyed by time.
 * PointAtTime supplies the world position behind each entry. Path then turns the map into strokes,
 * so it yields an empty path until samples have been taken.
 */
#include "viewer/controls/MotionPathSampler.h"

#include "common/DataType.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "viewer/controls/AbstractObjectAnimation.h"

#include <QLineF>
#include <QRectF>

#include <boost/variant/get.hpp>

#include <cmath>
#include <iostream>

namespace kesp::ui::viewer {

namespace {

constexpr int kMaxDepth = 16;
constexpr int kShortestSpanMs = 10;

bool IsLayerKind(int kind) { return kind >= 1500 && kind <= 1508; }

// Whether the segment meets one of the rectangle's sides.
bool CrossesRect(const QLineF& segment, const QRectF& r)
{
    const QLineF sides[4] = {QLineF(r.topLeft(), r.topRight()), QLineF(r.topRight(), r.bottomRight()),
                             QLineF(r.bottomRight(), r.bottomLeft()), QLineF(r.bottomLeft(), r.topLeft())};
    // A segment lying wholly inside meets no side and gives false, so the caller tests the end
    // points for containment first.
    for (const QLineF& side : sides) {
        if (segment.intersects(side, nullptr) == QLineF::BoundedIntersection)
            return true;
    }
    return false;
}

} // namespace

MotionPathSampler::MotionPathSampler(Context context, bool sampled)
    : m_context(std::move(context))
    , m_sampled(sampled)
{
    if (m_context.properties && m_context.positionName && !m_context.properties->IsStatic(m_context.positionName))
        m_keyFrames = &m_context.properties->KeyFrames(m_context.positionName);
}

std::shared_ptr<ledra::KeyFrame> MotionPathSampler::KeyFrameAt(int time) const
{
    return m_keyFrames ? m_keyFrames->At(time) : nullptr;
}

MotionPathSampler::Point3 MotionPathSampler::PointAtTime(int time) const
{
    // For layer kinds this zero point is kept, so the transform below yields where the layer's
    // origin lands.
    Point3 v{0.0f, 0.0f, 0.0f};
    if (!IsLayerKind(m_context.kind) && m_context.properties && m_context.positionName) {
        const ledra::PropertyValue value = m_context.properties->ValueAtTime(m_context.positionName, false, time);
        if (m_context.kind == common::TypeVisualClip) {
            const auto& p = boost::get<qvtl::matl::QvPoint<2, float>>(value);
            v = Point3{p.x, p.y, 0.0f};
        } else {
            v = boost::get<Point3>(value);
        }
    }
    if (!m_context.animation)
        return v;
    return m_context.animation->transformAtTime(time, m_sampled ? 15 : 5).TransformPoint(v);
}

MotionPathSampler::Sample& MotionPathSampler::CachedPointAtTime(int time)
{
    auto it = m_samples.find(time);
    if (it == m_samples.end()) {
        const Point3 world = PointAtTime(time);
        // Projected once here; Subdivide projects again only what the near plane cut.
        it = m_samples.emplace(time, Sample{world, m_context.toView(world), true}).first;
    }
    return it->second;
}

void MotionPathSampler::Erase(int time) { m_samples.erase(time); }

void MotionPathSampler::Subdivide(int a, int b, int depth)
{
    // Adds no samples of its own; in a recursive call the parent has already cached a and b, or
    // will through the sibling span.
    if (a >= b || b - a < kShortestSpanMs)
        return;
    // Both references can be held together because inserting into a std::map does not move
    // existing entries. Erasing does end them, hence the immediate return after the two Erase
    // calls below.
    Sample& sa = CachedPointAtTime(a);
    Sample& sb = CachedPointAtTime(b);
    if (m_context.camera) {
        Point3 p0 = sa.world;
        Point3 p1 = sb.world;
        if (!m_context.camera->ClipLineSegmentNearPlane(p0, p1)) {
            Erase(a);
            Erase(b);
            return;
        }
        if (!(p0 == sa.world)) {
            sa.world = p0;
            sa.view = m_context.toView(p0);
        }
        if (!(p1 == sb.world)) {
            sb.world = p1;
            sb.view = m_context.toView(p1);
        }
    }
    if (QLineF(sa.view, sb.view).length() < Tolerance())
        return;
    // Inset by one pixel: an 800 x 600 view gives x from 1 to 799 and y from 1 to 599. A span with
    // both ends outside can still pass through, which is why the sides are tested too.
    const QRectF visible(1, 1, m_context.viewWidth - 2, m_context.viewHeight - 2);
    if (!visible.contains(sa.view) && !visible.contains(sb.view) && !CrossesRect(QLineF(sa.view, sb.view), visible)) {
        sa.connected = false;
        sb.connected = false;
        return;
    }
    if (!m_sampled) {
        const auto ka = KeyFrameAt(a);
        const auto kb = KeyFrameAt(b);
        // The straight line between the two cached ends already is the path here, so halving would
        // add only redundant points.
        if (ka && kb && ka->SpatialType() == ledra::KeyFrame::SpatialLinear
            && kb->SpatialType() == ledra::KeyFrame::SpatialLinear)
            return;
    }
    ++depth;
    // Starting at depth 0, the cap is reached only by spans longer than 589824 ms (9 times 65536);
    // shorter ones fall below 10 ms within 16 halvings.
    if (depth > kMaxDepth) {
        ++m_depthCapHits;
        std::cout << "recursion exceeds max calls, aborting" << std::endl;
        return;
    }
    // Written this way, the midpoint cannot overflow as a + b could. It ends one half and starts
    // the other, so both share its sample.
    const int m = a + (b - a) / 2;
    Subdivide(a, m, depth);
    Subdivide(m, b, depth);
}

QPainterPath MotionPathSampler::Path() const
{
    QPainterPath path;
    for (const auto& entry : m_samples) {
        const Sample& sample = entry.second;
        // The first sample has nothing to join, so it opens a stroke even when marked connected.
        if (path.elementCount() > 0 && sample.connected)
            path.lineTo(sample.view);
        else
            path.moveTo(sample.view);
    }
    return path;
}

} // namespace kesp::ui::viewer
