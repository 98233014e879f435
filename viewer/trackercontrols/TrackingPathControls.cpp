/*
 * Draws a tracking point's motion path and its feature and search outlines in the viewer, and
 * hit-tests the outlines. Both controls read key frame or current values from the shared point,
 * move them from tracker space into view space through TrackerSpace, and hand flat point lists to
 * DrawStrokes, which batches them for GL. The path covers all key frames whatever the current
 * time, while the outlines follow the animation's current time. Without a point nothing is built,
 * outlined or hit.
 */
#include <GL/glew.h>

#include "viewer/trackercontrols/TrackingPathControls.h"

#include "common/DataUtilities.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/tracking/TrackingPoint.h"
#include "render/TimelineProxy.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/HitTests.h"
#include "viewer/controls/LineBatch.h"
#include "viewer/controls/ObjectChildControls.h"
#include "viewer/trackercontrols/TrackerControls.h"

#include <boost/variant/get.hpp>

#include <variant>

namespace kesp::ui::viewer {

namespace {

using Point2 = qvtl::matl::QvPoint<2, float>;

// Falls back to 1.0 for a control without a proxy, so sizes multiplied by it stay usable.
double RatioOf(const Control& control)
{
    const auto proxy = control.TimelineProxy();
    return proxy ? proxy->DevicePixelRatio() : 1.0;
}

// A control without an animation reads its values at time 0.
int TimeOf(const Control& control) { return control.Animation() ? control.Animation()->currentTime() : 0; }

// Null when the control has no object or the object holds something other than a layer; get_if
// tests the variant's type without throwing.
std::shared_ptr<ledra::AbstractLayer> LayerOf(const Control& control)
{
    const auto& object = control.Object();
    const auto* layer = object ? std::get_if<std::shared_ptr<ledra::AbstractLayer>>(&object->GetObject()) : nullptr;
    return layer ? *layer : nullptr;
}

// The primitive decides how the points are read: GL_LINES takes them in pairs, so callers must
// pass an even count, while GL_LINE_LOOP joins them in order and closes the outline.
void DrawStrokes(const Control& control, const std::vector<QPointF>& points, const ledra::KespColor& colour,
                 int primitive)
{
    LineBatch batch(control.TimelineProxy(), control.Manager());
    for (const QPointF& p : points)
        batch.AddPoint(Point2{float(p.x()), float(p.y())});
    batch.Draw(OutlineStyle(RatioOf(control), colour, primitive));
}

const ledra::KespColor kPathBlue(0.0f, 0.0f, 1.0f, 0.5f, false);

} // namespace

// A null point is accepted: the control then carries the null ID and BuildPath returns an empty
// path.
TrackingPathControl::TrackingPathControl(const std::shared_ptr<TimelineObject>& object,
                                         const std::shared_ptr<ControlManager>& manager,
                                         const std::shared_ptr<ledra::TrackingPoint>& point)
    : Control(manager, object, point ? point->ID() : qvtl::QvID::Null(), 2401, 1054, 620)
    , m_point(point)
{
    SetExistViews({0});
    SetDrawViews({0});
    SetFollowsDrags(true);
}

TrackingPathControl::~TrackingPathControl() = default;

// Rebuilds the path from the key frames on each call, so edits to them show at the next draw.
// Three key frames give 4 segment points (first to second, second to third) and 12 cross points; a
// single one gives a cross and no segment.
TrackingPathControl::Path TrackingPathControl::BuildPath() const
{
    Path path;
    if (!m_point)
        return path;
    const ledra::KeyFrameList& keys = m_point->Properties()->KeyFrames("featurePosition");
    const auto& frames = keys.KeyFrames();
    if (frames.empty())
        return path;
    // The layer viewer draws the picture unstretched, so the ratio comes from the layer itself.
    const auto layer = LayerOf(*this);
    const auto project = Animation() ? Animation()->Project() : nullptr;
    double aspect = layer && project ? common::DataUtilities::LayerPixelAspectRatio(layer, project->Assets()) : 1.0;
    // Written as a negated comparison so that NaN is caught as well as zero and negative ratios;
    // the aspect is a divisor below.
    if (!(aspect > 0.0))
        aspect = 1.0;
    // At device ratio 2 the half height is 6 * 2 * 0.5 = 6, and a pixel aspect ratio of 2 then
    // makes the half width 3.
    const float halfHeight = static_cast<float>(6.0 * RatioOf(*this)) * 0.5f;
    const float halfWidth = static_cast<float>(halfHeight / aspect);
    const TrackerSpace space(*this);
    const auto gl = [&](const Point2& p) { return GLToWidgetPoint(space.ToView(p)); };
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // boost::get throws when the stored value has another type, so each key frame of this
        // property must hold a Point2.
        const Point2 p = boost::get<Point2>(frames[i]->Value());
        // The four points form the two diagonals of a box around the key position; their order
        // matters because each pair becomes one stroke.
        path.crosses.push_back(gl(Point2{p.x - halfWidth, p.y - halfHeight}));
        path.crosses.push_back(gl(Point2{p.x + halfWidth, p.y + halfHeight}));
        path.crosses.push_back(gl(Point2{p.x - halfWidth, p.y + halfHeight}));
        path.crosses.push_back(gl(Point2{p.x + halfWidth, p.y - halfHeight}));
        // The last key frame has no successor, so it starts no segment.
        if (i + 1 < frames.size()) {
            path.segments.push_back(gl(p));
            path.segments.push_back(gl(boost::get<Point2>(frames[i + 1]->Value())));
        }
    }
    return path;
}

void TrackingPathControl::paintSelected()
{
    const Path path = BuildPath();
    DrawStrokes(*this, path.segments, kPathBlue, GL_LINES);
    DrawStrokes(*this, path.crosses, kPathBlue, GL_LINES);
}

void TrackingPathControl::paintUnselected() { paintSelected(); }

Tracking2DOutlineControl::Tracking2DOutlineControl(const std::shared_ptr<TimelineObject>& object,
                                                   const std::shared_ptr<ControlManager>& manager,
                                                   const std::shared_ptr<ledra::TrackingPoint>& point)
    : Control(manager, object, object->ID(), object->DataType(), 1048, 619)
    , m_point(point)
{
    SetExistViews({0});
    SetDrawViews(ExistViews());
}

Tracking2DOutlineControl::~Tracking2DOutlineControl() = default;

void Tracking2DOutlineControl::paintSelected()
{
    if (!m_point)
        return;
    const int time = TimeOf(*this);
    const TrackerSpace space(*this);
    const Point2 position = TrackingValue(*m_point, "featurePosition", time);
    std::vector<QPointF> search, feature;
    // Search corners are offsets from the feature position, so the position is added first: corner
    // (-20, -10) at position (100, 50) lands on (80, 40). The feature corners below are used as
    // they come.
    for (const Point2& c : SearchAreaCorners(time, *m_point))
        search.push_back(GLToWidgetPoint(space.ToView(Point2{c.x + position.x, c.y + position.y})));
    for (const Point2& c : FeatureAreaCorners(time, *m_point))
        feature.push_back(GLToWidgetPoint(space.ToView(c)));
    DrawStrokes(*this, search, OverlayLightGreen, GL_LINE_LOOP);
    DrawStrokes(*this, feature, OverlayLightRed, GL_LINE_LOOP);
}

// Brings the mouse position back into tracker space and tests it there against the same corners
// that paintSelected draws. A position that FromView cannot convert counts as a miss.
bool Tracking2DOutlineControl::hitTest(int x, int y)
{
    if (!m_point)
        return false;
    const auto tracker = TrackerSpace(*this).FromView(x, y);
    if (!tracker)
        return false;
    const int time = TimeOf(*this);
    const Point2 position = TrackingValue(*m_point, "featurePosition", time);
    const auto search = SearchAreaCorners(time, *m_point);
    // Here the point moves instead of the corners: the position is subtracted, and the difference
    // is then cut to whole units, so 110.8 against 100.5 gives 10.3 and tests as 10.
    if (QuadContainsPoint(static_cast<int>(tracker->x - position.x), static_cast<int>(tracker->y - position.y),
                          search.data()))
        return true;
    const auto feature = FeatureAreaCorners(time, *m_point);
    return QuadContainsPoint(static_cast<int>(tracker->x), static_cast<int>(tracker->y), feature.data());
}

} // namespace kesp::ui::viewer
