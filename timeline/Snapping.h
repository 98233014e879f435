#pragma once

#include "qvtl/QvID.h"

#include <QList>

#include <memory>

namespace kesp::ledra {
class AbstractLayer;
class CompositionAsset;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// Where frames dragged on a timeline are drawn to.
namespace Snapping {

/// The candidate of a composite shot nearest to `frame` within about ten pixels (`unitsPerPixel`
/// content units per pixel, 40 units a frame; 1 to 500 frames): frame 0 (flag 1), the shot's
/// frame count (2), the nearest edge of a layer not in `excluded` that overlaps the radius around
/// the frame (8; the layers with an edge there are appended to `layersAtSnap`), the in point
/// (32), the out point (64) and the playhead (16). The nearest frame is written to
/// `snappedFrame` and the flags of every candidate at that distance are combined, returned and
/// written to `flags`; with no candidate the answer is 0 and `snappedFrame` is left alone.
int LayerSnap(int* flags, const std::shared_ptr<ledra::CompositionAsset>& compositeShot, double unitsPerPixel,
              int frame, int* snappedFrame, QList<std::shared_ptr<ledra::AbstractLayer>>* layersAtSnap,
              const QList<qvtl::QvID>& excluded);

} // namespace Snapping

} // namespace kesp::ui::common
