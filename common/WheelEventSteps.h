#pragma once

class QWheelEvent;

namespace kesp::ui::common {

/// The wheel steps of one event: -1, 0 or 1. A pixel delta counts in steps of 2 pixels, an angle
/// delta (rounded to whole degrees, halves away from zero) in steps of 15 degrees; the part of a step left over is kept
/// in `remainder` (held by the caller between events). With Alt held the horizontal component counts, else the vertical
/// one.
int WheelEventSteps(int& remainder, const QWheelEvent& event);
/// The same for callers that hold pointers; 0 (and nothing kept) when either is null.
int WheelEventSteps(int* remainder, const QWheelEvent* event);

} // namespace kesp::ui::common
