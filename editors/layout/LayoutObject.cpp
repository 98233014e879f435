/*
 * Reads and places one selected object for the layout edits, with the same calls for a layer and a
 * clip. Resolve locks a weak selection entry and fills the time, ID and content together with one
 * of the two object pointers. The other methods branch on which pointer is set, and the
 * time-dependent reads use the stored time, which is not refreshed later. IntoPositionSpace,
 * PositionFor and PositionValue together convert a wanted point into the value that "position"
 * stores.
 */
#include "editors/layout/LayoutObject.h"

#include "editors/layout/TransformOperations.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/VisualObject.h"

#include <boost/variant/get.hpp>

#include <cmath>

namespace kesp::ui::common {

using ledra::Matrix4;
using Point2f = qvtl::matl::QvPoint<2, float>;
using Vector3f = qvtl::matl::QvVector<3, float>;

std::optional<LayoutObject> LayoutObject::Resolve(const SelectionEntry& entry,
                                                  const std::shared_ptr<ledra::Project>& project)
{
    if (!project)
        return std::nullopt;
    LayoutObject object;
    object.m_project = project;
    // The layer is tried first, so an entry naming both would resolve to the layer. The move into
    // m_layer comes after the reads, which still go through the local pointer.
    if (auto layer = entry.layer.lock()) {
        object.m_time = layer->PlayheadRelativeTime(project->Assets());
        object.m_content = ContentOfLayer(*layer, project->Assets());
        object.m_id = layer->ID();
        object.m_layer = std::move(layer);
        return object;
    }
    if (auto clip = entry.clip.lock()) {
        object.m_time = ClipPlayheadTime(*clip, *project);
        object.m_content = ContentOfClip(*clip, project->Assets());
        object.m_id = clip->ID();
        object.m_clip = std::move(clip);
        return object;
    }
    return std::nullopt;
}

PropertyEditing::PropertyOwner LayoutObject::Owner() const
{
    if (m_layer)
        return m_layer;
    return std::static_pointer_cast<ledra::AbstractSequenceObject>(m_clip);
}

Matrix4 LayoutObject::World() const
{
    if (m_layer)
        return m_layer->WorldTransformationAtTime(m_time, m_project, true, true, qvtl::QvID::Null(), true);
    return m_clip->WorldTransformationAtTime(m_project, m_time, true, qvtl::QvID::Null());
}

Matrix4 LayoutObject::Local(bool flag) const
{
    return m_layer ? m_layer->TransformationAtTime(m_time, flag) : m_clip->TransformationAtTime(m_time);
}

int LayoutObject::ParentDepth() const { return m_layer ? common::ParentDepth(*m_layer) : 0; }

bool LayoutObject::ParentSelected(const std::unordered_set<qvtl::QvID>& ids) const
{
    return m_layer && !m_layer->ParentLayerID().IsNull() && ids.count(m_layer->ParentLayerID()) != 0;
}

namespace {

const ledra::PropertyManagerPtr& PropertiesOf(const std::shared_ptr<ledra::AbstractLayer>& layer,
                                              const std::shared_ptr<ledra::VisualObject>& clip)
{
    return layer ? layer->Properties() : clip->Properties();
}

} // namespace

ledra::Scale3D LayoutObject::Scale() const
{
    // boost::get throws boost::bad_get if the property holds another type.
    return boost::get<ledra::Scale3D>(PropertiesOf(m_layer, m_clip)->ValueAtTime("scale", false, m_time));
}

float LayoutObject::Rotation() const
{
    return boost::get<float>(PropertiesOf(m_layer, m_clip)->ValueAtTime("rotationZ", false, m_time));
}

Point3f LayoutObject::Anchor() const
{
    // The stored type differs, 3D for a layer and 2D for a clip, so the value is unpacked only
    // after the branch is known.
    const ledra::PropertyValue value = PropertiesOf(m_layer, m_clip)->ValueAtTime("anchorPoint", false, m_time);
    if (m_layer)
        return boost::get<Point3f>(value);
    const auto anchor = boost::get<Point2f>(value);
    return {anchor.x, anchor.y, 0.0f};
}

float LayoutObject::StaticDepth() const
{
    return m_layer ? boost::get<Point3f>(m_layer->Properties()->StaticValue("position")).z : 0.0f;
}

Point3f LayoutObject::IntoPositionSpace(const Point3f& worldPoint) const
{
    return m_layer ? IntoParentSpace(*m_layer, m_time, m_project, worldPoint) : worldPoint;
}

ledra::PropertyValue LayoutObject::PositionValue(const Point3f& point) const
{
    if (m_layer)
        return ledra::PropertyValue(point);
    return ledra::PropertyValue(Point2f{point.x, point.y});
}

Point3f LayoutObject::PositionFor(const Point3f& target, const Matrix4& local, const ledra::Scale3D& scale,
                                  const Point3f& ownCentre) const
{
    const Point3f anchor = Anchor();
    // Scale is in percent: at 50 with the anchor at x = 40 and the centre at 0, the term is 20, so
    // a target x of 100 gives position 120 when `local` has no turn. The sign of the scale is
    // dropped, so mirroring has to come from the axes in `local`. Depth is not scaled.
    Vector3f term{static_cast<float>(std::fabs(scale.x / 100.0)) * (anchor.x - ownCentre.x),
                  static_cast<float>(std::fabs(scale.y / 100.0)) * (anchor.y - ownCentre.y), anchor.z - ownCentre.z};
    if (term.x == 0.0f && term.y == 0.0f && term.z == 0.0f)
        return target;
    // The scale is already in the term, so `local` is expected to bring in the axes alone.
    local.RotateVector(term);
    return {target.x + term.x, target.y + term.y, target.z + term.z};
}

} // namespace kesp::ui::common
