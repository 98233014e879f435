#pragma once

#include <memory>
#include <utility>

namespace kesp::ledra {
class Mask;
}

namespace kesp::ui::composition {

class CompositionModel;

/// The offset of a nudge action's data, in the shot's units with y up: 0-3 move left, right, up
/// and down by 1, 4-7 the same by 10; any other value moves nothing.
std::pair<float, float> NudgeOffset(int data);

/// Moves the selected mask path points by the nudge's offset; without selected points, the
/// selected layers ("position" x and y; z is kept). Each value goes through the property-editing
/// service at the object's playhead-relative time, so an unchanged value pushes nothing. Before
/// points of an animated mask shape move, the whole shape is keyed there (`KeyMaskPathAtFrame`).
void NudgePosition(const std::shared_ptr<CompositionModel>& model, int data);

/// Keys every point of the mask's path ("position", then both handles) and the mask's
/// "motionPath" at `frame` where they have no key frame yet, so moving some points does not
/// bend the animation of the others.
void KeyMaskPathAtFrame(const std::shared_ptr<CompositionModel>& model, const std::shared_ptr<ledra::Mask>& mask,
                        int frame);

} // namespace kesp::ui::composition
