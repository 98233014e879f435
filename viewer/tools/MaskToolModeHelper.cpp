#include "viewer/tools/MaskToolModeHelper.h"

#include "commands/ResetPropertyValueCmd.h"
#include "commands/SetFieldCmd.h"
#include "common/CommandTransaction.h"
#include "common/DataField.h"
#include "common/DataType.h"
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
#include "inspector/PropertyEditing.h"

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

bool IsZero(const Vector2& v) { return std::fabs(v.x) <= 1e-5f && std::fabs(v.y) <= 1e-5f; }

Point2 Position(const ledra::PathPoint& point)
{
    return boost::get<Point2>(point.Properties()->StaticValue("position"));
}

void SetField(const std::shared_ptr<common::CommonModel>& model, const std::shared_ptr<ledra::PathPoint>& point,
              int field, bool value)
{
    common::CommonModel::Push(model,
                              new common::SetFieldCmd(model, common::TypePathPoint, boost::any(point), field,
                                                      boost::any(value), boost::any(), nullptr));
}

void SetHandle(const std::shared_ptr<common::CommonModel>& model, const std::shared_ptr<ledra::PathPoint>& point,
               const char* key, const Vector2& value)
{
    if (const auto timeline = std::dynamic_pointer_cast<common::TimelineModel>(model))
        common::PropertyEditing::SetValue(timeline, point, key, ledra::PropertyValue(value));
}

/// The path that holds the point, found among the model's objects; null when it is gone.
std::shared_ptr<ledra::MotionPath> PathOf(const common::CommonModel& model, const ledra::PathPoint& point)
{
    try {
        return model.ObjectAs<ledra::MotionPath>(point.ParentPathID(), common::TypeMotionPath);
    } catch (const boost::bad_any_cast&) {
        return nullptr;
    }
}

/// Handles along the line between the point's neighbours, a third of the way to each.
std::pair<Vector2, Vector2> DefaultTangents(const common::CommonModel& model, const ledra::PathPoint& point)
{
    const Point2 at = Position(point);
    const std::pair<Vector2, Vector2> across{Vector2{-10.0f, 0.0f}, Vector2{10.0f, 0.0f}};
    const auto path = PathOf(model, point);
    if (!path)
        return across;
    const auto& list = path->Points();
    const std::size_t count = list.size();
    std::size_t index = count;
    for (std::size_t i = 0; i < count; ++i)
        if (list[i].get() == &point)
            index = i;
    if (index == count || count < 2)
        return across;
    const bool closed = path->IsClosed();
    const std::size_t before = index > 0 ? index - 1 : (closed ? count - 1 : index);
    const std::size_t after = index + 1 < count ? index + 1 : (closed ? 0 : index);
    const Point2 prev = Position(*list[before]);
    const Point2 next = Position(*list[after]);
    float dx = next.x - prev.x, dy = next.y - prev.y;
    const float length = std::hypot(dx, dy);
    if (length <= 1e-5f)
        return across;
    dx /= length;
    dy /= length;
    const float toPrev = std::hypot(at.x - prev.x, at.y - prev.y) / 3.0f;
    const float toNext = std::hypot(next.x - at.x, next.y - at.y) / 3.0f;
    return {Vector2{-dx * toPrev, -dy * toPrev}, Vector2{dx * toNext, dy * toNext}};
}

/// The shared steps of the two curve conversions: a linear point stops being linear and a zero
/// handle gets the default tangents.
void MakeCurvePoint(const std::shared_ptr<common::CommonModel>& model, const std::shared_ptr<ledra::PathPoint>& point)
{
    if (point->IsLinear())
        SetField(model, point, common::FieldPathPointLinear, false);
    const Vector2 left = boost::get<Vector2>(point->Properties()->StaticValue("leftHandle"));
    const Vector2 right = boost::get<Vector2>(point->Properties()->StaticValue("rightHandle"));
    if (IsZero(left) || IsZero(right)) {
        const auto [defaultLeft, defaultRight] = DefaultTangents(*model, *point);
        if (IsZero(left))
            SetHandle(model, point, "leftHandle", defaultLeft);
        if (IsZero(right))
            SetHandle(model, point, "rightHandle", defaultRight);
    }
}

} // namespace

qvtl::matl::QvVector2_32f Vector2ValueAtTime(const ledra::PropertyManager& properties, std::string_view key,
                                             ledra::TimeMs time)
{
    const ledra::PropertyValue value = properties.ValueAtTime(key, false, time);
    return boost::get<qvtl::matl::QvVector2_32f>(value);
}

namespace MaskToolModeHelper {

bool ConvertToLinear(const std::shared_ptr<common::CommonModel>& model, const Points& points)
{
    if (!model)
        return false;
    bool changed = false;
    const common::CommandTransaction step(model,
                                          QCoreApplication::translate("MaskToolModeHelper", "Convert to Linear"));
    for (const auto& point : points) {
        if (!point || point->IsLinear())
            continue;
        SetField(model, point, common::FieldPathPointLinear, true);
        for (const char* key : {"leftHandle", "rightHandle"}) {
            if (!point->Properties()->IsDefault(key))
                common::CommonModel::Push(
                    model, new common::ResetPropertyValueCmd(model, std::weak_ptr<ledra::PathPoint>(point), key));
        }
        changed = true;
    }
    return changed;
}

void ConvertToLockedBezier(const std::shared_ptr<common::CommonModel>& model, const Points& points)
{
    if (!model)
        return;
    const common::CommandTransaction step(
        model, QCoreApplication::translate("MaskToolModeHelper", "Convert to Locked Bezier"));
    for (const auto& point : points) {
        if (!point)
            continue;
        MakeCurvePoint(model, point);
        if (point->IsLocked())
            continue;
        SetField(model, point, common::FieldPathPointLocked, true);
        const Vector2 left = boost::get<Vector2>(point->Properties()->StaticValue("leftHandle"));
        const Vector2 right = boost::get<Vector2>(point->Properties()->StaticValue("rightHandle"));
        if (IsZero(left) || IsZero(right))
            continue;
        const float leftLength = std::hypot(left.x, left.y);
        const float rightLength = std::hypot(right.x, right.y);
        SetHandle(model, point, "rightHandle",
                  Vector2{-left.x / leftLength * rightLength, -left.y / leftLength * rightLength});
    }
}

void ConvertToUnlockedBezier(const std::shared_ptr<common::CommonModel>& model, const Points& points)
{
    if (!model)
        return;
    const common::CommandTransaction step(
        model, QCoreApplication::translate("MaskToolModeHelper", "Convert to Unlocked Bezier"));
    for (const auto& point : points) {
        if (!point)
            continue;
        MakeCurvePoint(model, point);
        if (point->IsLocked())
            SetField(model, point, common::FieldPathPointLocked, false);
    }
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

float ClosestParameter(const ledra::PathPoint& a, const ledra::PathPoint& b, float x, float y, ledra::TimeMs frame)
{
    constexpr int kSteps = 1000;
    const Point2 p0 = PositionAt(a, frame), p3 = PositionAt(b, frame);
    const Vector2 out = Vector2ValueAtTime(*a.Properties(), "rightHandle", frame);
    const Vector2 in = Vector2ValueAtTime(*b.Properties(), "leftHandle", frame);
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
    for (int i = 0; i < kSteps; ++i) {
        const double s = static_cast<double>(i) / kSteps;
        double qx = px[0], qy = py[0];
        if (total > 0.0) {
            const double wanted = s * total;
            while (segment < kSteps - 1 && length[segment + 1] < wanted)
                ++segment;
            const double span = length[segment + 1] - length[segment];
            const double f = span > 0.0 ? (wanted - length[segment]) / span : 0.0;
            qx = px[segment] + (px[segment + 1] - px[segment]) * f;
            qy = py[segment] + (py[segment + 1] - py[segment]) * f;
        }
        const double d = std::hypot(qx - x, qy - y);
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<float>(s);
        }
    }
    return best;
}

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
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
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
    const auto shot = (*layers.begin())->ParentComposition(project->Assets());
    if (!shot)
        return nullptr;
    std::vector<std::pair<std::size_t, std::shared_ptr<ledra::AbstractLayer>>> ordered;
    for (const auto& layer : layers)
        if (layer)
            ordered.emplace_back(shot->Layers().IndexOf(layer), layer);
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : ordered)
        if (IsMaskTargetLayer(project, entry.second))
            return entry.second;
    return nullptr;
}

} // namespace MaskToolModeHelper

} // namespace kesp::ui::viewer
