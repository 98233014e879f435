#pragma once

#include "engines/ledra/core/LedraTypes.h"

#include <QImage>

#include "engines/ledra/masks/Mask.h"

#include <memory>
#include <vector>

namespace kesp::glarn {

/// The combined masks of a layer or clip as coverage over the layer's own pixels: each visible mask's
/// closed path (straight and Bézier segments, in the mask's transform) filled, feathered by a
/// Gaussian, inverted, scaled by its opacity, and combined with what came before it in list
/// order by its mode (0 add, 1 subtract, 2 intersect, 3 difference).
class MaskRasterizer {
public:
    /// Coverage (Grayscale8, row 0 at the top) of a width x height area of the masked plane (origin
    /// at the layer's origin, +y up) centred on (centreX, centreY); a null image when the layer
    /// has no visible mask.
    static QImage Rasterize(const std::vector<ledra::MaskPtr>& masks, ledra::RelativeTime time, int width, int height,
                            double centreX = 0.0, double centreY = 0.0);
    /// The masks of a layer's or clip's list, in order.
    template <typename List>
    static std::vector<ledra::MaskPtr> MasksOf(const List& list)
    {
        std::vector<ledra::MaskPtr> masks;
        for (std::size_t i = 0; i < list.Count(); ++i)
            masks.push_back(list.At(i));
        return masks;
    }
};

} // namespace kesp::glarn
