/*
 * Folds the layers' start and end frames into one min/max pair, or takes the whole composition
 * when it has no layers, then clamps and widens it.
 */
#include "commands/CompositionContentsRange.h"

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AbstractLayer.h"

#include <algorithm>
#include <climits>

namespace kesp::ui::common {

bool CompositionContentsRange(const ledra::CompositionAsset& composition, int& first, int& last)
{
    const int count = static_cast<int>(composition.Settings().FrameCount());
    const bool hasLayers = !composition.Layers().IsEmpty();
    if (hasLayers) {
        first = INT_MAX;
        last = INT_MIN;
        for (const ledra::LayerPtr& layer : composition.Layers()) {
            for (const int frame : {static_cast<int>(layer->StartFrame()), static_cast<int>(layer->EndFrame())}) {
                first = std::min(first, frame);
                last = std::max(last, frame);
            }
        }
    } else {
        first = 0;
        last = count;
    }
    // The inner max keeps the upper bound from falling below 0, since std::clamp is undefined when
    // its bounds are reversed.
    first = std::clamp(first, 0, std::max(0, count));
    last = std::clamp(last, 0, std::max(0, count));
    // Clamping can make the ends meet: with 100 frames, layers at 120..140 become 100..100, then
    // 99..100.
    if (first == last) {
        if (first + 1 >= count) {
            last = first;
            first = first - 1;
        } else {
            last = first + 1;
        }
    }
    return hasLayers;
}

} // namespace kesp::ui::common
