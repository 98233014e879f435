#pragma once

#include "qvtl/matl/QvMatrix.h"
#include "qvtl/matl/QvPoint.h"

namespace kesp::ui::composition {

/// Where `point` lands in a width x height viewport through the clip matrix `clip`: x and y in
/// viewport pixels from the lower left, z the depth from 0 (near) to 1 (far). A point behind the
/// eye (w < 0) is thrown far out of the viewport.
qvtl::matl::QvPoint<3, float> ProjectToViewport(unsigned width, unsigned height,
                                                const qvtl::matl::QvMatrix<4, 4, float>& clip,
                                                const qvtl::matl::QvPoint<3, float>& point);

} // namespace kesp::ui::composition
