/*
 * Edits mask path points and decides which clip or layer can take a mask. The conversions open a
 * named transaction, read a point's handles at the playhead time of the mask that owns its path,
 * and push every change as a command on the model. They read properties back between pushes, so a
 * pushed command must already have taken effect when the next step looks at the point. The target
 * searches order their candidates by track or layer index and return the first that passes the
 * matching single-object test. Nothing is kept between calls; all state lives in the model, the
 * project and the points.
 */
#include "viewer/tools/MaskToolModeHelper.h"

#include "commands/ResetPropertyValueCmd.h"
#include "commands/SetFieldCmd.h"
#include "commands/SetKeyFrameDataCmd.h"
#include "commands/SetPropertyCmd.h"
#include "common/CommandTransaction.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/NearlyEqual.h"
#include "common/TimelineModel.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace kesp::ui::viewer {

namespace {

using Point2 = qvtl::matl::QvPoint2_32f;
using Vector2 = qvtl::matl::QvVector2_32f;
using Points = std::set<std::shared_ptr<ledra::PathPoint>>;

// Each component is compared by itself, so a handle counts as zero only when both lie within 1e-5
// of it. This also keeps the callers from dividing by a vanishing length.
bool IsZero(const Vector2& v) { return std::fabs(v.x) <= 1e-5f && std::fabs(v.y) <= 1e-5f; }

void SetField(const std::shared_ptr<common::CommonModel>& model, const std::shared_ptr<ledra::PathPoint>& point,
              int field, bool value)
{
    common::CommonModel::Push(model,
                              new common::SetFieldCmd(model, common::TypePathPoint, boost::any(point), field,
                                                      boost::any(value), boost::any(), nullptr));
}

/// The path that holds the point, found among the model's objects; null when it is gone.
std::shared_ptr<ledra::MotionPath> PathOf(const common::CommonModel& model, const ledra::PathPoint& point)
{
    // A failed cast of the looked-up object arrives as an exception. Turning it into null lets a
    // conversion go on with the point's flags and leave out the smoothing, which needs the
    // neighbours.
    try {
        return model.ObjectAs<ledra::MotionPath>(point.ParentPathID(), common::TypeMotionPath);
    } catch (const boost::bad_any_cast&) {
        return nullptr;
    }
}

/// The playhead in the time of the mask whose path holds the point; 0 outside a timeline.
ledra::TimeMs PointTime(const common::CommonModel& model, const ledra::MotionPath* path)
{
    // Only a timeline model has a playhead for objects. The path's parent ID, not the path's own,
    // is what the playhead is asked for.
    const auto* timeline = dynamic_cast<const common::TimelineModel*>(&model);
    return timeline && path ? timeline->ObjectPlayheadTime(path->ParentID()) : 0;
}

Vector2 HandleAt(const ledra::PathPoint& point, const char* key, ledra::TimeMs time)
{
    // Handles are offsets from the point's position, not positions in the mask.
    return Vector2ValueAtTime(*point.Properties(), key, time);
}

/// The shared steps of the two curve conversions: a linear point stops being linear (true) and
/// a zero handle gets smooth handles.
bool MakeCurvePoint(const std::shared_ptr<common::CommonModel>& model, const std::shared_ptr<ledra::PathPoint>& point,
                    const ledra::MotionPath* path, ledra::TimeMs time)
{
    bool changed = false;
    if (point->IsLinear()) {
        SetField(model, point, common::FieldPathPointLinear, false);
        changed = true;
    }
    // One zero handle is enough for both to be recomputed, so a non-zero handle on the other side
    // is replaced as well. On an animated handle only the value at this time is tested. Without a
    // path there are no neighbours to smooth against and the handles stay as they are.
    if (path && (IsZero(HandleAt(*point, "leftHandle", time)) || IsZero(HandleAt(*point, "rightHandle", time))))
        MaskToolModeHelper::SmoothHandles(*path, point, model, time);
    return changed;
}

} // namespace

qvtl::matl::QvVector2_32f Vector2ValueAtTime(const ledra::PropertyManager& properties, std::string_view key,
                                             ledra::TimeMs time)
{
    // The reference form of boost::get throws boost::bad_get when the value holds another type, so
    // the key must name a two-component vector property.
    const ledra::PropertyValue value = properties.ValueAtTime(key, false, time);
    return boost::get<qvtl::matl::QvVector2_32f>(value);
}

namespace MaskToolModeHelper {

// Lays both handles on one line through the point, parallel to the line between its neighbours,
// and divides half the neighbours' distance between them in proportion to how far each neighbour
// is. With neighbours at (0,0) and (400,0) and the point at (100,0), the left handle becomes
// (-50,0) and the right (150,0).
void SmoothHandles(const ledra::MotionPath& path, const std::shared_ptr<ledra::PathPoint>& point,
                   const std::shared_ptr<common::CommonModel>& model, ledra::TimeMs time)
{
    if (!point || !model)
        return;
    const auto& list = path.Points();
    const std::size_t count = list.size();
    // An index equal to the count means the point is not in the path; it then gets no neighbours
    // and is treated like a point standing alone.
    std::size_t index = count;
    for (std::size_t i = 0; i < count; ++i)
        if (list[i] == point)
            index = i;
    const bool closed = path.IsClosed();
    std::shared_ptr<ledra::PathPoint> previous, next;
    // A path of one point is kept out because, when closed, the wrap-around would make the point
    // its own neighbour.
    if (index < count && count >= 2) {
        if (index > 0)
            previous = list[index - 1];
        else if (closed)
            previous = list[count - 1];
        if (index + 1 < count)
            next = list[index + 1];
        else if (closed)
            next = list[0];
    }
    const Point2 p = boost::get<Point2>(point->Properties()->ValueAtTime("position", false, time));
    double ax = p.x - 150.0, ay = p.y, bx = p.x + 150.0, by = p.y;
    if (previous) {
        const Point2 a = boost::get<Point2>(previous->Properties()->ValueAtTime("position", false, time));
        ax = a.x;
        ay = a.y;
    }
    if (next) {
        const Point2 b = boost::get<Point2>(next->Properties()->ValueAtTime("position", false, time));
        bx = b.x;
        by = b.y;
    }
    // At an open end the missing neighbour is the mirror image of the existing one, which gives
    // equal and opposite handles. With the previous point at (0,0) and this one at (100,40), the
    // mirror is (200,80) and the handles are (-50,-20) and (50,20).
    if (previous && !next) {
        bx = 2.0 * p.x - ax;
        by = 2.0 * p.y - ay;
    } else if (next && !previous) {
        ax = 2.0 * p.x - bx;
        ay = 2.0 * p.y - by;
    }
    const double d1 = std::hypot(p.x - ax, p.y - ay), d2 = std::hypot(bx - p.x, by - p.y);
    // When both neighbours coincide with the point the quotient would be 0/0; d1, itself about
    // zero then, takes its place.
    const double r = common::NearlyEqual(static_cast<float>(d1 + d2), 0.0f) ? d1 : d1 / (d1 + d2);
    const double m1x = (ax + p.x) / 2.0, m1y = (ay + p.y) / 2.0;
    const double m2x = (p.x + bx) / 2.0, m2y = (p.y + by) / 2.0;
    // This spot divides the line between the two midpoints in the ratio d1 to d2. Subtracting it
    // from each midpoint moves that line onto the point, so the handles face away from each other.
    const double dx = m1x + (m2x - m1x) * r, dy = m1y + (m2y - m1y) * r;
    SetPointProperty(model, point, "leftHandle",
                     ledra::PropertyValue(Vector2{static_cast<float>(m1x - dx), static_cast<float>(m1y - dy)}));
    SetPointProperty(model, point, "rightHandle",
                     ledra::PropertyValue(Vector2{static_cast<float>(m2x - dx), static_cast<float>(m2y - dy)}));
}

// Writes one value whether or not the property is animated. It adds no key frame at the playhead:
// an animated property has each existing key frame set to the same value.
void SetPointProperty(const std::shared_ptr<common::CommonModel>& model, const std::shared_ptr<ledra::PathPoint>& point,
                      const std::string& name, const ledra::PropertyValue& value)
{
    if (!model || !point)
        return;
    const auto& properties = *point->Properties();
    if (properties.IsStatic(name)) {
        common::CommonModel::Push(model,
                                  new common::SetPropertyCmd(model, common::TypePathPoint, boost::any(point), name,
                                                             QString(), value, nullptr, false));
        return;
    }
    properties.KeyFrames(name).ForEach([&](const ledra::KeyFramePtr& keyFrame) {
        common::CommonModel::Push(model,
                                  new common::SetKeyFrameDataCmd(
                                      model, nullptr, common::TypePathPoint, boost::any(point), name, keyFrame->ID(),
                                      common::SetKeyFrameDataCmd::FieldValue, value, keyFrame->Value()));
    });
}

// Pushes one command in either case. A static property is simply set to its default, while an
// animated one has to lose its key frames too.
void ResetPointProperty(const std::shared_ptr<common::CommonModel>& model,
                        const std::shared_ptr<ledra::PathPoint>& point, const std::string& name)
{
    if (!model || !point)
        return;
    const auto& properties = *point->Properties();
    if (properties.IsStatic(name)) {
        common::CommonModel::Push(model,
                                  new common::SetPropertyCmd(model, common::TypePathPoint, boost::any(point), name,
                                                             QString(), properties.DefaultValue(name), nullptr, false));
        return;
    }
    // Every key frame goes; the static value becomes the default.
    common::CommonModel::Push(model,
                              new common::ResetPropertyValueCmd(model, std::weak_ptr<ledra::PathPoint>(point), name));
}

bool ConvertToLinear(const std::shared_ptr<common::CommonModel>& model, const Points& points)
{
    if (!model || points.empty())
        return false;
    bool changed = false;
    // The transaction object lives until the function returns, so it spans the pushes for all the
    // points.
    const common::CommandTransaction step(model,
                                          QCoreApplication::translate("MaskToolModeHelper", "Convert to Linear"));
    for (const auto& point : points) {
        // Points that are already linear are passed over, so they neither push commands nor count
        // as a change.
        if (!point || point->IsLinear())
            continue;
        SetField(model, point, common::FieldPathPointLinear, true);
        ResetPointProperty(model, point, "leftHandle");
        ResetPointProperty(model, point, "rightHandle");
        changed = true;
    }
    return changed;
}

bool ConvertToLockedBezier(const std::shared_ptr<common::CommonModel>& model, const Points& points)
{
    if (!model || points.empty())
        return false;
    bool changed = false;
    const common::CommandTransaction step(
        model, QCoreApplication::translate("MaskToolModeHelper", "Convert to Locked Bezier"));
    for (const auto& point : points) {
        if (!point)
            continue;
        const auto path = PathOf(*model, *point);
        const ledra::TimeMs time = PointTime(*model, path.get());
        // The call stands left of the || on purpose: the other way round, short-circuiting would
        // skip the conversion of every point after the first change.
        changed = MakeCurvePoint(model, point, path.get(), time) || changed;
        // A point that was locked before keeps its handle directions; the alignment below is only
        // for points locked just now.
        if (point->IsLocked())
            continue;
        SetField(model, point, common::FieldPathPointLocked, true);
        changed = true;
        // Read after MakeCurvePoint, so handles it has just smoothed are the ones aligned here.
        const Vector2 left = HandleAt(*point, "leftHandle", time);
        const Vector2 right = HandleAt(*point, "rightHandle", time);
        if (IsZero(left) || IsZero(right))
            continue;
        const float leftLength = std::hypot(left.x, left.y);
        const float rightLength = std::hypot(right.x, right.y);
        // The left handle sets the direction and the right one turns to face away from it, keeping
        // its own length. With left (-30,-40) and right (100,0) the lengths are 50 and 100, and
        // the right handle becomes (60,80).
        SetPointProperty(
            model, point, "rightHandle",
            ledra::PropertyValue(Vector2{-left.x / leftLength * rightLength, -left.y / leftLength * rightLength}));
    }
    return changed;
}

bool ConvertToUnlockedBezier(const std::shared_ptr<common::CommonModel>& model, const Points& points)
{
    if (!model || points.empty())
        return false;
    bool changed = false;
    const common::CommandTransaction step(
        model, QCoreApplication::translate("MaskToolModeHelper", "Convert to Unlocked Bezier"));
    for (const auto& point : points) {
        if (!point)
            continue;
        const auto path = PathOf(*model, *point);
        changed = MakeCurvePoint(model, point, path.get(), PointTime(*model, path.get())) || changed;
        // Unlocking clears the flag alone; the handles keep their values and can differ in
        // direction from then on.
        if (point->IsLocked()) {
            SetField(model, point, common::FieldPathPointLocked, false);
            changed = true;
        }
    }
    return changed;
}

} // namespace MaskToolModeHelper

namespace MaskToolModeHelper {

namespace {

Point2 PositionAt(const ledra::PathPoint& point, ledra::TimeMs frame)
{
    return boost::get<Point2>(point.Properties()->ValueAtTime("position", false, frame));
}

/// The index of the clip's video track in the sequence; -1 when it is on no video track.
int VideoTrackIndex(const ledra::EditorSequence& sequence, const ledra::AbstractSequenceObject& clip)
{
    const auto& tracks = sequence.VideoTracks();
    for (std::size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i] && tracks[i]->ID() == clip.ParentTrackID())
            return static_cast<int>(i);
    return -1;
}

} // namespace

// The answer is a fraction of the segment's length, not the cubic's own parameter. On a straight
// segment from (0,0) to (100,0) with zero handles, a pointer at (25,10) gives 0.25, though the
// cubic reaches x = 25 only at a parameter of about 0.33.
float ClosestParameter(const ledra::PathPoint& a, const ledra::PathPoint& b, float x, float y, ledra::TimeMs frame)
{
    constexpr int kSteps = 1000;
    const Point2 p0 = PositionAt(a, frame), p3 = PositionAt(b, frame);
    const Vector2 out = Vector2ValueAtTime(*a.Properties(), "rightHandle", frame);
    const Vector2 in = Vector2ValueAtTime(*b.Properties(), "leftHandle", frame);
    // The inner control points are the end points plus their handles: the right handle of the
    // first point and the left handle of the second.
    const double c[4][2] = {{p0.x, p0.y}, {p0.x + out.x, p0.y + out.y}, {p3.x + in.x, p3.y + in.y}, {p3.x, p3.y}};
    // The cubic at even parameter steps and the length run up to each.
    std::vector<double> px(kSteps + 1), py(kSteps + 1), length(kSteps + 1, 0.0);
    for (int i = 0; i <= kSteps; ++i) {
        const double t = static_cast<double>(i) / kSteps, u = 1.0 - t;
        const double w0 = u * u * u, w1 = 3.0 * u * u * t, w2 = 3.0 * u * t * t, w3 = t * t * t;
        px[i] = w0 * c[0][0] + w1 * c[1][0] + w2 * c[2][0] + w3 * c[3][0];
        py[i] = w0 * c[0][1] + w1 * c[1][1] + w2 * c[2][1] + w3 * c[3][1];
        if (i > 0)
            length[i] = length[i - 1] + std::hypot(px[i] - px[i - 1], py[i] - py[i - 1]);
    }
    const double total = length[kSteps];
    // Walk the fractions of the length, 0 to 0.999, alongside the table.
    float best = 0.0f;
    double bestDistance = std::numeric_limits<double>::infinity();
    int segment = 0;
    // The end point itself is not tried, so a pointer right on it gives 0.999.
    for (int i = 0; i < kSteps; ++i) {
        const double s = static_cast<double>(i) / kSteps;
        double qx = px[0], qy = py[0];
        // A segment of no length has every sample in one place; the first fraction, 0, then wins.
        if (total > 0.0) {
            const double wanted = s * total;
            // The wanted length only grows, so the table index never has to go back and the whole
            // walk stays linear. The bound keeps segment + 1 inside the table.
            while (segment < kSteps - 1 && length[segment + 1] < wanted)
                ++segment;
            const double span = length[segment + 1] - length[segment];
            // Neighbouring samples may coincide, which leaves a zero span that must not be divided
            // by.
            const double f = span > 0.0 ? (wanted - length[segment]) / span : 0.0;
            qx = px[segment] + (px[segment + 1] - px[segment]) * f;
            qy = py[segment] + (py[segment + 1] - py[segment]) * f;
        }
        const double d = std::hypot(qx - x, qy - y);
        // The strict comparison keeps the smallest fraction when several are equally near, as
        // where a curve crosses itself.
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<float>(s);
        }
    }
    return best;
}

// A clip qualifies when it sits on an unlocked video track, the playhead is over it, and it has a
// picture to mask. A clip from frame 10 to 20 passes at frame 19 and fails at 20.
bool IsMaskTargetClip(const std::shared_ptr<ledra::Project>& project,
                      const std::shared_ptr<ledra::AbstractSequenceObject>& clip)
{
    const auto sequence = project ? project->Sequence() : nullptr;
    if (!sequence || !clip)
        return false;
    const int index = VideoTrackIndex(*sequence, *clip);
    if (index < 0 || sequence->VideoTracks()[static_cast<std::size_t>(index)]->IsLocked())
        return false;
    // The end frame is one past the clip's last frame.
    const int playhead = sequence->CurrentFrame();
    if (playhead < clip->StartFrame() || playhead >= clip->EndFrame())
        return false;
    // Only clips that refer to an asset are asked for video, and one whose asset cannot be found
    // is refused. Other kinds of clip pass without this test.
    if (const auto* media = dynamic_cast<const ledra::AssetVisualObject*>(clip.get())) {
        const auto asset = media->Asset(project->Assets());
        return asset && asset->HasVideo();
    }
    return true;
}

std::shared_ptr<ledra::AbstractSequenceObject> FirstMaskTargetClip(
    const std::shared_ptr<ledra::Project>& project,
    const std::set<std::shared_ptr<ledra::AbstractSequenceObject>>& clips)
{
    const auto sequence = project ? project->Sequence() : nullptr;
    if (!sequence || clips.empty())
        return nullptr;
    std::vector<std::pair<int, std::shared_ptr<ledra::AbstractSequenceObject>>> ordered;
    for (const auto& clip : clips)
        if (clip)
            ordered.emplace_back(VideoTrackIndex(*sequence, *clip), clip);
    // The set is ordered by pointer, which says nothing about the tracks, so the clips are sorted
    // by track index. Clips on the same track keep the set's order.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Clips on no video track carry -1 and sort to the front, where they are skipped.
    for (const auto& [index, clip] : ordered)
        if (index >= 0 && IsMaskTargetClip(project, clip))
            return clip;
    return nullptr;
}

bool IsMaskTargetLayer(const std::shared_ptr<ledra::Project>& project,
                       const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    if (!project || !layer || layer->IsLocked())
        return false;
    // The playhead comes from the composition that holds the layer, not from the sequence, so a
    // layer without a parent composition cannot be a target.
    const auto shot = layer->ParentComposition(project->Assets());
    if (!shot)
        return false;
    // The end frame is one past the layer's last frame.
    const int playhead = shot->LayerPlayheadFrame();
    if (playhead < layer->StartFrame() || playhead >= layer->EndFrame())
        return false;
    return layer->HasVideo(project->Assets()) && layer->SupportsMasks(true);
}

std::shared_ptr<ledra::AbstractLayer> FirstMaskTargetLayer(
    const std::shared_ptr<ledra::Project>& project, const std::set<std::shared_ptr<ledra::AbstractLayer>>& layers)
{
    if (!project || layers.empty() || !*layers.begin())
        return nullptr;
    // The composition of the set's first layer supplies the index for every layer in the set,
    // while the test in the last loop looks up each layer's own composition again.
    const auto shot = (*layers.begin())->ParentComposition(project->Assets());
    if (!shot)
        return nullptr;
    std::vector<std::pair<std::size_t, std::shared_ptr<ledra::AbstractLayer>>> ordered;
    for (const auto& layer : layers)
        if (layer)
            ordered.emplace_back(shot->Layers().IndexOf(layer), layer);
    // Lower layer indexes are tried first, so of several suitable layers the one with the smallest
    // index is returned.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : ordered)
        if (IsMaskTargetLayer(project, entry.second))
            return entry.second;
    return nullptr;
}

} // namespace MaskToolModeHelper

} // namespace kesp::ui::viewer
