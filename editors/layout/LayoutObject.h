#pragma once

#include "editors/layout/SelectionMeasurement.h"
#include "engines/ledra/properties/PropertyValue.h"
#include "inspector/PropertyEditing.h"

#include <memory>
#include <optional>
#include <unordered_set>

namespace kesp::ui::common {

/// One object of the layout editors, a layer of a composite shot or a visual clip of the editing
/// sequence, as their edits read and write it. A clip has no parent and keeps its position and
/// anchor point as 2D points in the sequence's frame; a layer keeps 3D points in its parent's
/// space. Every read is at the object's own playhead-relative time, taken when it was resolved.
class LayoutObject {
public:
    /// The live object of `entry`, or nothing when it is gone.
    static std::optional<LayoutObject> Resolve(const SelectionEntry& entry,
                                               const std::shared_ptr<ledra::Project>& project);

    bool IsLayer() const { return m_layer != nullptr; }
    const std::shared_ptr<ledra::AbstractLayer>& Layer() const { return m_layer; }
    const qvtl::QvID& ID() const { return m_id; }
    ledra::RelativeTime Time() const { return m_time; }
    const LayerContent& Content() const { return m_content; }
    PropertyEditing::PropertyOwner Owner() const;

    /// The placement in the timeline's world space.
    ledra::Matrix4 World() const;
    /// The object's own placement; `flag` is the layer query's (clips have none).
    ledra::Matrix4 Local(bool flag) const;
    /// The number of selected-first parents above it (0 for clips).
    int ParentDepth() const;
    /// Whether its direct parent layer is one of `ids` (never for clips).
    bool ParentSelected(const std::unordered_set<qvtl::QvID>& ids) const;

    ledra::Scale3D Scale() const;
    float Rotation() const;
    /// The anchor point in its own coordinates; a clip's has z = 0.
    Point3f Anchor() const;
    /// The static depth of "position" (0 for clips).
    float StaticDepth() const;

    /// `worldPoint` in the space "position" is kept in: the parent's for a layer with an
    /// invertible parent, else world space.
    Point3f IntoPositionSpace(const Point3f& worldPoint) const;
    /// The "position" value of the point: 3D for a layer, (x, y) for a clip.
    ledra::PropertyValue PositionValue(const Point3f& point) const;
    /// The "position" that puts the own point `ownCentre` at `target` (in position space),
    /// with the local axes `local` and the scale `scale`:
    /// placement = T(position) R S T(-anchor), so position = target + R S (anchor - c).
    Point3f PositionFor(const Point3f& target, const ledra::Matrix4& local, const ledra::Scale3D& scale,
                        const Point3f& ownCentre) const;

private:
    std::shared_ptr<ledra::Project> m_project;
    std::shared_ptr<ledra::AbstractLayer> m_layer;
    std::shared_ptr<ledra::VisualObject> m_clip;
    qvtl::QvID m_id;
    ledra::RelativeTime m_time = 0;
    LayerContent m_content;
};

} // namespace kesp::ui::common
