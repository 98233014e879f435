#include "editors/layout/TransformOperations.h"

#include "common/CommonModel.h"
#include "common/TimelineModel.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "inspector/PropertyEditing.h"

#include <QCoreApplication>

#include <boost/variant/get.hpp>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace kesp::ui::common {

using ledra::Matrix4;
using ledra::TransformMath;
using Vector3f = qvtl::matl::QvVector<3, float>;

namespace {

constexpr float kDegreesPerRadian = 57.295776f;
constexpr float kRadiansPerTurnDegree = -0.017453292f;

PropertyEditing::PropertyOwner OwnerOf(const std::shared_ptr<ledra::AbstractLayer>& layer) { return layer; }

ledra::Scale3D ScaleAt(const ledra::AbstractLayer& layer, ledra::RelativeTime t)
{
    return boost::get<ledra::Scale3D>(layer.Properties()->ValueAtTime("scale", false, t));
}

float RotationAt(const ledra::AbstractLayer& layer, ledra::RelativeTime t)
{
    return boost::get<float>(layer.Properties()->ValueAtTime("rotationZ", false, t));
}

Point3f Plus(const Point3f& a, const Vector3f& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

bool ParentSelected(const ledra::AbstractLayer& layer, const std::unordered_set<qvtl::QvID>& ids)
{
    return !layer.ParentLayerID().IsNull() && ids.count(layer.ParentLayerID()) != 0;
}

std::unordered_set<qvtl::QvID> IdsOf(const std::vector<std::shared_ptr<ledra::AbstractLayer>>& layers)
{
    std::unordered_set<qvtl::QvID> ids;
    for (const auto& layer : layers)
        ids.insert(layer->ID());
    return ids;
}

Matrix4 CentredWorld(const ledra::AbstractLayer& layer, ledra::RelativeTime t,
                     const std::shared_ptr<ledra::Project>& project, const LayerContent& content)
{
    Matrix4 m = layer.WorldTransformationAtTime(t, project, true, true, qvtl::QvID::Null(), true);
    if (content.sized)
        m *= TransformMath::Translation(content.centre.x, content.centre.y, 0.0f);
    return m;
}

} // namespace

int ParentDepth(const ledra::AbstractLayer& layer)
{
    std::unordered_set<qvtl::QvID> seen{layer.ID()};
    int depth = 0;
    for (auto parent = layer.ParentLayer(); parent && seen.insert(parent->ID()).second; parent = parent->ParentLayer())
        ++depth;
    return depth;
}

std::vector<std::shared_ptr<ledra::AbstractLayer>> LayersParentsFirst(const std::vector<SelectionEntry>& entries)
{
    std::vector<std::pair<int, std::shared_ptr<ledra::AbstractLayer>>> ranked;
    for (const SelectionEntry& entry : entries) {
        if (auto layer = entry.layer.lock())
            ranked.emplace_back(ParentDepth(*layer), std::move(layer));
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::shared_ptr<ledra::AbstractLayer>> layers;
    layers.reserve(ranked.size());
    for (auto& each : ranked)
        layers.push_back(std::move(each.second));
    return layers;
}

Point3f IntoParentSpace(const ledra::AbstractLayer& layer, ledra::RelativeTime time,
                        const std::shared_ptr<ledra::Project>& project, const Point3f& worldPoint)
{
    const auto parent = layer.ParentLayer();
    if (!parent)
        return worldPoint;
    Matrix4 p = parent->WorldTransformationAtTime(time, project, true, true, qvtl::QvID::Null(), true);
    if (!p.IsInvertible())
        return worldPoint;
    p.Invert();
    return p.TransformPoint(worldPoint);
}

Point3f PositionPlacing(const ledra::AbstractLayer& layer, ledra::RelativeTime time, const Point3f& target,
                        const Matrix4& local, const ledra::Scale3D& scale, const Point3f& ownCentre)
{
    // Placement = T(position) R S T(-anchor): the own point c lands at
    // position + R S (c - anchor), so position = target + R S (anchor - c).
    const auto anchor = boost::get<Point3f>(layer.Properties()->ValueAtTime("anchorPoint", false, time));
    Vector3f term{static_cast<float>(std::fabs(scale.x / 100.0)) * (anchor.x - ownCentre.x),
                  static_cast<float>(std::fabs(scale.y / 100.0)) * (anchor.y - ownCentre.y), anchor.z - ownCentre.z};
    if (term.x == 0.0f && term.y == 0.0f && term.z == 0.0f)
        return target;
    local.RotateVector(term);
    return Plus(target, term);
}

void MirrorSelection(const std::shared_ptr<TimelineModel>& model, const std::vector<SelectionEntry>& entries,
                     const Point3f& k, int axis)
{
    const auto layers = LayersParentsFirst(entries);
    if (layers.empty() || !model->Project())
        return;
    const std::shared_ptr<ledra::Project> project = model->Project();
    const auto ids = IdsOf(layers);
    const bool single = entries.size() == 1;
    for (const auto& layer : layers) {
        if (ParentSelected(*layer, ids))
            continue;
        const ledra::RelativeTime t = layer->PlayheadRelativeTime(project->Assets());
        const LayerContent content = ContentOfLayer(*layer, project->Assets());
        const Matrix4 m = CentredWorld(*layer, t, project, content);
        Vector3f a = axis == 1 ? Vector3f{1, 0, 0} : Vector3f{0, 1, 0};
        if (m.IsInvertible()) {
            Matrix4 inverse = m;
            inverse.Invert();
            inverse.RotateVector(a);
        }
        ledra::Scale3D s = ScaleAt(*layer, t);
        const bool flipX = std::fabs(a.x) > std::fabs(a.y);
        if (flipX)
            s.x = -s.x;
        else
            s.y = -s.y;
        PropertyEditing::SetValue(model, OwnerOf(layer), "scale", s);
        if (single)
            continue;

        auto reflect = [&](const Point3f& p) {
            return axis == 1 ? Point3f{2 * k.x - p.x, p.y, p.z} : Point3f{p.x, 2 * k.y - p.y, p.z};
        };
        const Point3f c = m.TransformPoint(Point3f{0, 0, 0});
        const Point3f ref = m.TransformPoint(flipX ? Point3f{0, 1, 0} : Point3f{1, 0, 0});
        const Point3f c1 = reflect(c);
        const Point3f ref1 = reflect(ref);
        const float phi0 = std::atan2(ref.y - c.y, ref.x - c.x);
        const float phi1 = std::atan2(ref1.y - c1.y, ref1.x - c1.x);
        PropertyEditing::SetValue(model, OwnerOf(layer), "rotationZ",
                                  RotationAt(*layer, t) - (phi1 - phi0) * kDegreesPerRadian);

        const Point3f inParent = IntoParentSpace(*layer, t, project, c1);
        const Point3f position =
            PositionPlacing(*layer, t, inParent, layer->TransformationAtTime(t, true), s, content.centre);
        PropertyEditing::SetValue(model, OwnerOf(layer), "position", position);
    }
}

void RotateSelection(const std::shared_ptr<TimelineModel>& model, const std::vector<SelectionEntry>& entries,
                     const Point3f& k, float degrees)
{
    const auto layers = LayersParentsFirst(entries);
    if (layers.empty() || !model->Project())
        return;
    const std::shared_ptr<ledra::Project> project = model->Project();
    if (entries.size() == 1) {
        const auto& layer = layers.front();
        const ledra::RelativeTime t = layer->PlayheadRelativeTime(project->Assets());
        PropertyEditing::SetValue(model, OwnerOf(layer), "rotationZ", RotationAt(*layer, t) + degrees);
        return;
    }
    const auto ids = IdsOf(layers);
    const float angle = degrees * kRadiansPerTurnDegree;
    const float cosA = std::cos(angle);
    const float sinA = std::sin(angle);
    for (const auto& layer : layers) {
        if (ParentSelected(*layer, ids))
            continue;
        const ledra::RelativeTime t = layer->PlayheadRelativeTime(project->Assets());
        LayerContent content = ContentOfLayer(*layer, project->Assets());
        // Text layers turn about their origin.
        if (content.text)
            content = LayerContent{};
        const Matrix4 m = CentredWorld(*layer, t, project, content);
        PropertyEditing::SetValue(model, OwnerOf(layer), "rotationZ", RotationAt(*layer, t) + degrees);
        const Point3f c = m.TransformPoint(Point3f{0, 0, 0});
        const Point3f c1{k.x + cosA * (c.x - k.x) - sinA * (c.y - k.y), k.y + sinA * (c.x - k.x) + cosA * (c.y - k.y),
                         c.z};
        const Point3f inParent = IntoParentSpace(*layer, t, project, c1);
        const Point3f position = PositionPlacing(*layer, t, inParent, layer->TransformationAtTime(t, true),
                                                 ScaleAt(*layer, t), content.centre);
        PropertyEditing::SetValue(model, OwnerOf(layer), "position", position);
    }
}

ledra::Scale3D ScaleForAxes(const ledra::Scale3D& scale, const Matrix4& matrix, double sx, double sy)
{
    auto unitAxis = [&matrix](Vector3f v) {
        matrix.RotateVector(v);
        const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        if (length > 0.0f) {
            v.x /= length;
            v.y /= length;
            v.z /= length;
        }
        return v;
    };
    const Vector3f ax = unitAxis({1, 0, 0});
    const Vector3f ay = unitAxis({0, 1, 0});
    ledra::Scale3D out = scale;
    out.x = sy * out.x * std::fabs(ax.y) + (1.0 - std::fabs(ax.y)) * out.x;
    out.y = sy * out.y * std::fabs(ay.y) + (1.0 - std::fabs(ay.y)) * out.y;
    out.x = sx * out.x * std::fabs(ax.x) + (1.0 - std::fabs(ax.x)) * out.x;
    out.y = sx * out.y * std::fabs(ay.x) + (1.0 - std::fabs(ay.x)) * out.y;
    return out;
}

void ApplyPositionAndSize(const std::shared_ptr<TimelineModel>& model, const std::vector<SelectionEntry>& entries,
                          const SelectionMeasurement& measured, double x, double y, double width, double height)
{
    const auto layers = LayersParentsFirst(entries);
    if (layers.empty() || !model->Project())
        return;
    const std::shared_ptr<ledra::Project> project = model->Project();
    const ledra::AudioVideoSettings settings = model->Settings();
    const SelectionBounds& box = measured.bounds;
    const double spanX = box.maxX - box.minX;
    const double spanY = box.maxY - box.minY;
    const double sx = spanX > 0 ? width / spanX : 1.0;
    const double sy = spanY > 0 ? height / spanY : 1.0;
    const Point3f target = FrameToWorld(x, y, settings.Width(), settings.Height());
    const Vector3f so{static_cast<float>(measured.offset.x * sx), static_cast<float>(measured.offset.y * sy),
                      measured.offset.z};
    const Point3f b = box.Centre();
    const bool single = entries.size() == 1;
    const auto ids = IdsOf(layers);
    const QString positionLabel = QCoreApplication::translate("TransformWidget", "Position");
    const QString scaleLabel = QCoreApplication::translate("TransformWidget", "Scale");
    for (const auto& layer : layers) {
        const auto found = measured.records.find(layer->ID());
        if (found == measured.records.end())
            continue;
        const ObjectTransformRecord& r = found->second;
        const ledra::RelativeTime t = layer->PlayheadRelativeTime(project->Assets());
        const Point3f q = r.unturn.TransformPoint(target);
        Vector3f offset = so;
        if (single)
            r.placement.RotateVector(offset);
        const Point3f d{q.x - offset.x, q.y - offset.y, q.z - offset.z};
        const Point3f p{static_cast<float>((r.centre.x - b.x) * sx) + d.x,
                        static_cast<float>((r.centre.y - b.y) * sy) + d.y, r.centre.z - b.z + d.z};
        Matrix4 turnBack = r.unturn;
        turnBack.Invert();
        const Point3f world = IntoParentSpace(*layer, t, project, turnBack.TransformPoint(p));
        // A child of a selected parent keeps its scale: the parent's resizes it.
        const bool carried = ParentSelected(*layer, ids);
        const ledra::Scale3D ns = carried ? r.scale
            : single                      ? ledra::Scale3D(r.scale.x * sx, r.scale.y * sy, r.scale.z)
                                          : ScaleForAxes(r.scale, r.placement, sx, sy);
        const LayerContent content = ContentOfLayer(*layer, project->Assets());
        const Point3f placed =
            PositionPlacing(*layer, t, world, layer->TransformationAtTime(t, false), ns, content.centre);
        const float depth = boost::get<Point3f>(layer->Properties()->StaticValue("position")).z;
        PropertyEditing::SetValueAtFrame(model, OwnerOf(layer), "position", t, Point3f{placed.x, placed.y, depth},
                                         positionLabel);
        if (!carried)
            PropertyEditing::SetValueAtFrame(model, OwnerOf(layer), "scale", t, ns, scaleLabel);
    }
}

} // namespace kesp::ui::common
