#pragma once

#include "engines/ledra/core/LedraTypes.h"
#include "engines/ledra/core/Scale3D.h"
#include "engines/ledra/layers/TransformMath.h"
#include "qvtl/QvID.h"
#include "qvtl/matl/QvPoint.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace kesp::ledra {
class AbstractLayer;
class AbstractSequenceObject;
class AssetList;
class Project;
class VisualObject;
} // namespace kesp::ledra

namespace kesp::ui::common {

class TimelineModel;

using Point3f = qvtl::matl::QvPoint<3, float>;

/// One object of the layout editors' selection, a layer of a composite shot or a visual clip of
/// the editing sequence, held weakly so that a panel never keeps a deleted object alive.
struct SelectionEntry {
    std::weak_ptr<ledra::AbstractLayer> layer;
    std::weak_ptr<ledra::VisualObject> clip;
};

/// An axis-aligned box; `valid` tells whether it holds any point.
struct SelectionBounds {
    float minX = 0, minY = 0, minZ = 0;
    float maxX = 0, maxY = 0, maxZ = 0;
    bool valid = false;

    /// Sets both corners to the first point, then widens each axis to take every later one in.
    void Extend(const Point3f& point);
    Point3f Centre() const;
    float Width() const { return maxX - minX; }
    float Height() const { return maxY - minY; }
};

/// How one object was placed when the selection was measured.
struct ObjectTransformRecord {
    /// The object's centre: in world space when several objects are measured, in the object's
    /// un-turned frame when it is measured alone.
    Point3f centre;
    ledra::Scale3D scale;
    /// The world transformation moved to the object's centre (and un-turned when alone).
    ledra::Matrix4 placement;
    /// Identity for several objects; the turn about z that removes a lone object's own turn.
    ledra::Matrix4 unturn;
    /// A text object's text box centre in its own coordinates; zero for other objects.
    Point3f textCentre;
};

using TransformRecords = std::unordered_map<qvtl::QvID, ObjectTransformRecord>;

/// The picture of a layer in its own coordinates: where its centre lies and its half size.
/// Asset and grade layers are drawn centred on their origin, text layers (their own width and
/// height) at (MinX + w / 2, MinY + h / 2) of their text box (laid out about the origin); other
/// layers have no size and are centred at their origin.
struct LayerContent {
    Point3f centre;
    float halfWidth = 0;
    float halfHeight = 0;
    bool sized = false;
    bool text = false;
};
LayerContent ContentOfLayer(const ledra::AbstractLayer& layer, const ledra::AssetList& assets);
/// The same for a visual clip: asset and grade clips centred on their origin, text clips at
/// their text box's centre.
LayerContent ContentOfClip(const ledra::VisualObject& clip, const ledra::AssetList& assets);

/// A clip's time relative to its start at the editing sequence's playhead.
ledra::RelativeTime ClipPlayheadTime(const ledra::VisualObject& clip, const ledra::Project& project);

/// What the selection measures: the four shown numbers (frame pixels from the top left, y
/// down), the box, the reference offset from the box centre (world units, y up) and a record
/// per object.
struct SelectionMeasurement {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    SelectionBounds bounds;
    Point3f offset;
    TransformRecords records;
};

/// The unit offset (dx, dy) from a box centre, y up, of a reference point code 0-8 (0 top left,
/// 1 centre, then clockwise from the top); (0, 0) for any other code.
std::pair<float, float> DirectionOffset(int direction);

/// A copy of `matrix` without translation and perspective, each axis column normalised; an
/// axis that is zero within 1e-5 becomes the matching unit axis.
ledra::Matrix4 RotationOnly(const ledra::Matrix4& matrix);

/// The layers that take part in the layout edits, in the given order: flat layers that are
/// points, or asset, grade and text layers that show a picture.
std::vector<SelectionEntry> EligibleLayers(const ledra::Project& project,
                                           const std::vector<std::shared_ptr<ledra::AbstractLayer>>& layers);

/// The visual clips that take part in the layout edits, in the given order: text and grade
/// clips, and asset clips whose asset shows a picture.
std::vector<SelectionEntry> EligibleClips(const ledra::Project& project,
                                          const std::vector<std::shared_ptr<ledra::AbstractSequenceObject>>& clips);

/// Measures the entries at their playhead-relative times. One object is measured in its own
/// un-turned frame, so its Width and Height are its own size; several give the world box that
/// covers them all. Entries whose layer is gone are left out.
SelectionMeasurement MeasureSelection(const TimelineModel& model, const std::vector<SelectionEntry>& entries,
                                      int direction);

/// A world point (origin at the frame centre, y up) as frame pixels from the top left, and back.
Point3f WorldToFrame(const Point3f& world, int frameWidth, int frameHeight);
Point3f FrameToWorld(double x, double y, int frameWidth, int frameHeight);

} // namespace kesp::ui::common
