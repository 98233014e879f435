#include "timeline/Snapping.h"

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AbstractLayer.h"

#include <QtGlobal>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace kesp::ui::common::Snapping {

int LayerSnap(int* flags, const std::shared_ptr<ledra::CompositionAsset>& compositeShot, double unitsPerPixel,
              int frame, int* snappedFrame, QList<std::shared_ptr<ledra::AbstractLayer>>* layersAtSnap,
              const QList<qvtl::QvID>& excluded)
{
    if (flags)
        *flags = 0;
    if (!compositeShot)
        return 0;
    const int radius = std::clamp(qRound(static_cast<int>(unitsPerPixel * 10) / 40.0), 1, 500);
    int best = INT_MAX;
    int bestFrame = frame;
    int found = 0;
    const auto consider = [&](int candidate, int flag) {
        const int distance = std::abs(candidate - frame);
        if (distance >= radius)
            return;
        if (distance < best) {
            best = distance;
            bestFrame = candidate;
            found = flag;
        } else if (distance == best && candidate == bestFrame) {
            found |= flag;
        }
    };
    consider(0, 1);
    consider(compositeShot->Settings().FrameCount(), 2);
    // The nearest edge among the layers that reach into the radius.
    int edge = INT_MAX;
    for (const auto& layer : compositeShot->Layers()) {
        if (!layer || excluded.contains(layer->ID()))
            continue;
        if (layer->EndFrame() < frame - radius || layer->StartFrame() > frame + radius)
            continue;
        for (const int candidate : {layer->StartFrame(), layer->EndFrame()}) {
            if (std::abs(candidate - frame) < radius
                && (edge == INT_MAX || std::abs(candidate - frame) < std::abs(edge - frame)))
                edge = candidate;
        }
    }
    if (edge != INT_MAX)
        consider(edge, 8);
    consider(compositeShot->InPoint(), 32);
    consider(compositeShot->OutPoint(), 64);
    consider(compositeShot->CurrentFrame(), 16);
    if (!found)
        return 0;
    if (snappedFrame)
        *snappedFrame = bestFrame;
    if ((found & 8) && layersAtSnap) {
        for (const auto& layer : compositeShot->Layers()) {
            if (layer && !excluded.contains(layer->ID())
                && (layer->StartFrame() == bestFrame || layer->EndFrame() == bestFrame))
                layersAtSnap->push_back(layer);
        }
    }
    if (flags)
        *flags = found;
    return found;
}

} // namespace kesp::ui::common::Snapping
