#pragma once

#include "engines/ledra/core/LedraTypes.h"

#include <QImage>

#include <memory>

namespace kesp::ledra {
class AbstractLayer;
}

namespace kesp::glarn {

/// The combined masks of a layer as coverage over the layer's own pixels: each visible mask's
/// closed path (straight and Bézier segments, in the mask's transform) filled, feathered by a
/// Gaussian, inverted, scaled by its opacity, and combined with what came before it in list
/// order by its mode (0 add, 1 subtract, 2 intersect, 3 difference).
class MaskRasterizer {
public:
    /// Coverage (Grayscale8, row 0 at the top) of a width x height content plane whose origin is
    /// its centre and +y up; a null image when the layer has no visible mask.
    static QImage Rasterize(const ledra::AbstractLayer& layer, ledra::RelativeTime time, int width, int height);
};

} // namespace kesp::glarn
