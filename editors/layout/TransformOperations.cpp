/*
 * Resolves the selected entries to LayoutObjects, parents first, then works out each edit in world
 * space and writes it back as property values. The group edits share one path: an object's centre
 * is found or taken from the measurement, moved, and passed through IntoPositionSpace and
 * PositionFor to get a position that suits the scale being written. MirrorSelection and
 * RotateSelection read the objects themselves and skip children of selected parents.
 * ApplyPositionAndSize starts from a SelectionMeasurement taken earlier and only withholds the
 * scale from such children.
 */
#include "editors/layout/TransformOperations.h"

#include "editors/layout/LayoutObject.h"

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
// Negative because a positive angle here is clockwise, while cos and sin turn anticlockwise with y
// pointing up: 90 degrees becomes about -1.5708.
constexpr float kRadiansPerTurnDegree = -0.017453292f;

// Built from resolved objects, so a parent whose entry did not resolve does not count as selected
// in the ParentSelected tests.
std::unordered_set<qvtl::QvID> IdsOf(const std::vector<LayoutObject>& objects)
{
    std::unordered_set<qvtl::QvID> ids;
    for (const LayoutObject& object : objects)
        ids.insert(object.ID());
    return ids;
}

/// The world placement moved to the centre of the object's content.
Matrix4 CentredWorld(const LayoutObject& object, const LayerContent& content)
{
    Matrix4 m = object.World();
    // Callers map (0, 0, 0) through the result to get the centre in the world. Without a size the
    // matrix stays as it is, and the same call gives the object's origin.
    if (content.sized)
        m *= TransformMath::Translation(content.centre.x, content.centre.y, 0.0f);
    return m;
}

} // namespace

int ParentDepth(const ledra::AbstractLayer& layer)
{
    // Starting with the layer's own ID ends a loop that comes back to it: for A under B under A, B
    // is counted, A is refused by the insert, and the depth is 1.
    std::unordered_set<qvtl::QvID> seen{layer.ID()};
    int depth = 0;
    for (auto parent = layer.ParentLayer(); parent && seen.insert(parent->ID()).second; parent = parent->ParentLayer())
        ++depth;
    return depth;
}

std::vector<LayoutObject> ObjectsParentsFirst(const std::vector<SelectionEntry>& entries,
                                              const std::shared_ptr<ledra::Project>& project)
{
    std::vector<std::pair<int, LayoutObject>> ranked;
    for (const SelectionEntry& entry : entries) {
        // Entries that do not resolve are dropped, so the result can be shorter than the selection
        // or empty. std::move is only a cast here: the depth is computed before the pair's
        // constructor takes the object's contents.
        if (auto object = LayoutObject::Resolve(entry, project))
            ranked.emplace_back(object->ParentDepth(), std::move(*object));
    }
    // Clips have no parents: their depth is 0 and they keep the entries' order.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<LayoutObject> objects;
    objects.reserve(ranked.size());
    for (auto& each : ranked)
        objects.push_back(std::move(each.second));
    return objects;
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

void MirrorSelection(const std::shared_ptr<TimelineModel>& model, const std::vector<SelectionEntry>& entries,
                     const Point3f& k, int axis)
{
    const std::vector<LayoutObject> objects = ObjectsParentsFirst(entries, model->Project());
    if (objects.empty())
        return;
    const auto ids = IdsOf(objects);
    // Counts entries, not resolved objects: two entries of which one resolves still take the group
    // path.
    const bool single = entries.size() == 1;
    for (const LayoutObject& object : objects) {
        if (object.ParentSelected(ids))
            continue;
        const LayerContent& content = object.Content();
        const Matrix4 m = CentredWorld(object, content);
        // The world direction that the mirror reverses, turned into the object's own axes to find
        // which scale component to negate. If the matrix has no inverse, the world direction is
        // used as it is.
        Vector3f a = axis == 1 ? Vector3f{1, 0, 0} : Vector3f{0, 1, 0};
        if (m.IsInvertible()) {
            Matrix4 inverse = m;
            inverse.Invert();
            inverse.RotateVector(a);
        }
        ledra::Scale3D s = object.Scale();
        // For an object turned by 90 degrees the world's x lies along its own y, so a vertical
        // mirror negates s.y. An exact tie also takes y.
        const bool flipX = std::fabs(a.x) > std::fabs(a.y);
        if (flipX)
            s.x = -s.x;
        else
            s.y = -s.y;
        PropertyEditing::SetValue(model, object.Owner(), "scale", s);
        if (single)
            continue;

        auto reflect = [&](const Point3f& p) {
            return axis == 1 ? Point3f{2 * k.x - p.x, p.y, p.z} : Point3f{p.x, 2 * k.y - p.y, p.z};
        };
        const Point3f c = m.TransformPoint(Point3f{0, 0, 0});
        // A point on the axis that is not flipped. The angle its direction gains by the reflection
        // is the turn that the negated scale alone does not give. An object turned 30 degrees
        // clockwise and mirrored vertically has its y axis at 60 degrees; reflected it is at 120,
        // so rotationZ becomes 30 - 60 = -30.
        const Point3f ref = m.TransformPoint(flipX ? Point3f{0, 1, 0} : Point3f{1, 0, 0});
        const Point3f c1 = reflect(c);
        const Point3f ref1 = reflect(ref);
        const float phi0 = std::atan2(ref.y - c.y, ref.x - c.x);
        const float phi1 = std::atan2(ref1.y - c1.y, ref1.x - c1.x);
        PropertyEditing::SetValue(model, object.Owner(), "rotationZ",
                                  object.Rotation() - (phi1 - phi0) * kDegreesPerRadian);

        // Uses the negated scale s, so that the content's centre, not the anchor, lands on the
        // reflected point.
        const Point3f position =
            object.PositionFor(object.IntoPositionSpace(c1), object.Local(true), s, content.centre);
        PropertyEditing::SetValue(model, object.Owner(), "position", object.PositionValue(position));
    }
}

void RotateSelection(const std::shared_ptr<TimelineModel>& model, const std::vector<SelectionEntry>& entries,
                     const Point3f& k, float degrees)
{
    const std::vector<LayoutObject> objects = ObjectsParentsFirst(entries, model->Project());
    if (objects.empty())
        return;
    if (entries.size() == 1) {
        // The front element exists: the only entry must have resolved, or the empty check above
        // would have returned.
        const LayoutObject& object = objects.front();
        PropertyEditing::SetValue(model, object.Owner(), "rotationZ", object.Rotation() + degrees);
        return;
    }
    const auto ids = IdsOf(objects);
    const float angle = degrees * kRadiansPerTurnDegree;
    const float cosA = std::cos(angle);
    const float sinA = std::sin(angle);
    for (const LayoutObject& object : objects) {
        if (object.ParentSelected(ids))
            continue;
        LayerContent content = object.Content();
        // Text layers turn about their origin; text clips about their text box's centre.
        if (content.text && object.IsLayer())
            content = LayerContent{};
        // Must be taken before rotationZ is written, since c below has to be the centre from
        // before the turn.
        const Matrix4 m = CentredWorld(object, content);
        PropertyEditing::SetValue(model, object.Owner(), "rotationZ", object.Rotation() + degrees);
        const Point3f c = m.TransformPoint(Point3f{0, 0, 0});
        // A plane rotation about k. With k at (0, 0), c at (10, 0) and 90 degrees, cosA is about 0
        // and sinA about -1, which gives (0, -10): a quarter turn clockwise.
        const Point3f c1{k.x + cosA * (c.x - k.x) - sinA * (c.y - k.y), k.y + sinA * (c.x - k.x) + cosA * (c.y - k.y),
                         c.z};
        const Point3f position =
            object.PositionFor(object.IntoPositionSpace(c1), object.Local(true), object.Scale(), content.centre);
        PropertyEditing::SetValue(model, object.Owner(), "position", object.PositionValue(position));
    }
}

// Each step multiplies a component by 1 + share * (factor - 1), where the share is how far the
// unit axis points along that screen direction. With sx = 2 and sy = 1, an unturned object doubles
// x; one turned by 90 degrees has its y axis along the screen's x and doubles y instead.
ledra::Scale3D ScaleForAxes(const ledra::Scale3D& scale, const Matrix4& matrix, double sx, double sy)
{
    auto unitAxis = [&matrix](Vector3f v) {
        matrix.RotateVector(v);
        const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        // An axis scaled to nothing stays a zero vector; its shares are then 0 and its component
        // is returned unchanged.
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
    const std::vector<LayoutObject> objects = ObjectsParentsFirst(entries, model->Project());
    if (objects.empty())
        return;
    const ledra::AudioVideoSettings settings = model->Settings();
    const SelectionBounds& box = measured.bounds;
    const double spanX = box.maxX - box.minX;
    const double spanY = box.maxY - box.minY;
    // Factors are relative to the measured box, and the scales below start from the measured
    // records. Applying again with the same measurement therefore replaces the earlier result and
    // does not compound it: 200 wide set to 300 is 1.5 each time.
    const double sx = spanX > 0 ? width / spanX : 1.0;
    const double sy = spanY > 0 ? height / spanY : 1.0;
    const Point3f target = FrameToWorld(x, y, settings.Width(), settings.Height());
    // The offset from the box's centre to the reference point grows with the box, so that point
    // still meets the target after scaling.
    const Vector3f so{static_cast<float>(measured.offset.x * sx), static_cast<float>(measured.offset.y * sy),
                      measured.offset.z};
    const Point3f b = box.Centre();
    const bool single = entries.size() == 1;
    const auto ids = IdsOf(objects);
    const QString positionLabel = QCoreApplication::translate("TransformWidget", "Position");
    const QString scaleLabel = QCoreApplication::translate("TransformWidget", "Scale");
    for (const LayoutObject& object : objects) {
        // An object that the measurement does not hold has no starting values and is left alone.
        const auto found = measured.records.find(object.ID());
        if (found == measured.records.end())
            continue;
        const ObjectTransformRecord& r = found->second;
        const ledra::RelativeTime t = object.Time();
        const Point3f q = r.unturn.TransformPoint(target);
        Vector3f offset = so;
        // One object's offset is turned by its own placement; a group's is used as it stands.
        if (single)
            r.placement.RotateVector(offset);
        const Point3f d{q.x - offset.x, q.y - offset.y, q.z - offset.z};
        // Distances from the box's centre are stretched, then the whole is shifted by d. For b.x =
        // 200 and sx = 1.5, centres at 100 and 300 go from -100 and +100 to -150 and +150 around
        // d.x.
        const Point3f p{static_cast<float>((r.centre.x - b.x) * sx) + d.x,
                        static_cast<float>((r.centre.y - b.y) * sy) + d.y, r.centre.z - b.z + d.z};
        // Undoes the unturn applied to the target, bringing the new centre back to world space
        // before it is converted for the property.
        Matrix4 turnBack = r.unturn;
        turnBack.Invert();
        const Point3f world = object.IntoPositionSpace(turnBack.TransformPoint(p));
        // A child of a selected parent keeps its scale: the parent's resizes it.
        const bool carried = object.ParentSelected(ids);
        const ledra::Scale3D ns = carried ? r.scale
            : single                      ? ledra::Scale3D(r.scale.x * sx, r.scale.y * sy, r.scale.z)
                                          : ScaleForAxes(r.scale, r.placement, sx, sy);
        const Point3f placed = object.PositionFor(world, object.Local(false), ns, object.Content().centre);
        // The depth computed along the way is discarded: z is written from StaticDepth, so this
        // edit moves the object only in x and y.
        PropertyEditing::SetValueAtFrame(model, object.Owner(), "position", t,
                                         object.PositionValue({placed.x, placed.y, object.StaticDepth()}),
                                         positionLabel);
        if (!carried)
            PropertyEditing::SetValueAtFrame(model, object.Owner(), "scale", t, ns, scaleLabel);
    }
}

} // namespace kesp::ui::common
