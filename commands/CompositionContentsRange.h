#pragma once

namespace kesp::ledra {
class CompositionAsset;
}

namespace kesp::ui::common {

/// The frames the composite shot's layers cover: `first` the smallest and `last` the largest of
/// their start and end frames (0 and the frame count without layers), each clamped to 0..frame
/// count and widened to one frame when they meet. Returns whether the shot has layers.
bool CompositionContentsRange(const ledra::CompositionAsset& composition, int& first, int& last);

} // namespace kesp::ui::common
