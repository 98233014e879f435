#pragma once

#include "qvtl/QvID.h"

#include <QList>

#include <memory>

namespace kesp::ledra {
class AbstractLayer;
class AbstractSequenceObject;
class CompositionAsset;
class EditorSequence;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// Where a frame dragged across a timeline is pulled to: the nearest notable frame strictly
/// within a radius of about ten screen pixels. Free functions without state.
namespace Snapping {

/// Snap flags: which candidate the frame snapped to (0 = none).
enum SnapFlag {
    SnapTimelineStart = 1,
    SnapTimelineEnd = 2,
    SnapClipEdge = 4,
    SnapLayerEdge = 8,
    SnapPlayhead = 16,
    SnapInPoint = 32,
    SnapOutPoint = 64
};

/// The radius in frames for `scale` (1 / the horizontal scale of the timeline's content, which
/// counts 40 units a frame): about 10 pixels, 1 to 500 frames.
int Radius(double scale);

/// The sequence rule: candidates are frame 0, the frame count, the nearest clip edge, the in
/// point, the out point and the playhead. Returns the flags of every candidate at the smallest
/// distance and writes the frame of the one of them added last to `snappedFrame`; with no
/// candidate returns 0 and leaves `snappedFrame` as the caller preset it. `clips` (may be null)
/// receives the clips whose edge is nearest, whether or not that edge wins.
int SequenceSnap(const std::shared_ptr<ledra::EditorSequence>& sequence, double scale, int frame, int* snappedFrame,
                 QList<std::shared_ptr<ledra::AbstractSequenceObject>>* clips);
/// The same for a composite shot with its layers' edges; the layers in `excludedLayers` (the
/// dragged ones) are no candidates.
int LayerSnap(const std::shared_ptr<ledra::CompositionAsset>& compositeShot, double scale, int frame, int* snappedFrame,
              QList<std::shared_ptr<ledra::AbstractLayer>>* layers, const QList<qvtl::QvID>& excludedLayers);

/// The nearest clip edge to `frame` within first .. last (video tracks, then audio tracks); -1
/// when none. The clips at that distance are appended to `clips`, the last found first.
int NearestClipEdge(const ledra::EditorSequence& sequence, int first, int frame, int last,
                    QList<std::shared_ptr<ledra::AbstractSequenceObject>>* clips);
/// The same over the layers of a composite shot, without the excluded ones.
int NearestLayerEdge(const ledra::CompositionAsset& compositeShot, int first, int frame, int last,
                     QList<std::shared_ptr<ledra::AbstractLayer>>* layers, const QList<qvtl::QvID>& excludedLayers);

} // namespace Snapping

} // namespace kesp::ui::common
