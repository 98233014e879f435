#pragma once

#include "editors/layout/SelectionMeasurement.h"

#include <memory>
#include <vector>

namespace kesp::ui::common {

class TimelineModel;

/// One object of the alignment panel's list.
struct AlignmentItem {
    std::weak_ptr<ledra::AbstractLayer> layer;
    /// The object's box in world space, recomputed by every operation.
    SelectionBounds bounds;
    /// A text object's text box centre in its own space; zero for other objects.
    Point3f textOffset;
    /// The rank in the distribute order.
    int order = 0;
    /// A visual clip of the editing sequence, when the item is not a layer.
    std::weak_ptr<ledra::VisualObject> clip;
};

/// The reference an alignment takes.
enum AlignTo : int { AlignToSelection = 0, AlignToTimeline = 1 };

enum DistributeMode : int {
    DistributeLeft = 0,
    DistributeHorizontally = 1,
    DistributeRight = 2,
    DistributeTop = 3,
    DistributeVertically = 4,
    DistributeBottom = 5,
};

/// Fills every item's world box from its corners at its playhead-relative time (a layer
/// without size gives its origin) and its text offset.
void ComputeItemBounds(const std::shared_ptr<ledra::Project>& project, std::vector<AlignmentItem>& items);

/// Writes the "position" that puts the item's content centre at the world point `centre`.
void PlaceItemCentre(const std::shared_ptr<TimelineModel>& model, const AlignmentItem& item, Point3f centre);

/// Moves every item so that one edge or centre (`alignment`, one Qt::AlignmentFlag) meets the
/// selection's box or the frame's:
///   | A    |          | A  |
///   |   B  |   left   | B  |
void AlignObjects(const std::shared_ptr<TimelineModel>& model, const std::vector<AlignmentItem>& items, int alignment,
                  int alignTo);

/// Spaces three or more items evenly by one edge or their centres; the two outermost keep theirs.
///   | A B    C |   left   | A   B   C |
void DistributeObjects(const std::shared_ptr<TimelineModel>& model, const std::vector<AlignmentItem>& items, int mode);

} // namespace kesp::ui::common
