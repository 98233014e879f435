#pragma once

#include "qvtl/matl/QvMatrix.h"

namespace qvtl::gl {

/// Sets the viewport to (0, 0, viewportWidth, viewportHeight) and returns the orthographic
/// projection of a width x height canvas, squeezed horizontally about its centre by the pixel
/// aspect ratio (a ratio within 1e-5 of 1 counts as 1).
matl::QvMatrix4_32f ViewportMatrix(int width, int height, int viewportWidth, int viewportHeight,
                                   float pixelAspectRatio);

/// The projection part of `ViewportMatrix`, without touching the GL state.
matl::QvMatrix4_32f CanvasProjection(int width, int height, float pixelAspectRatio);

/// Draws the bound buffer of four interleaved vertices (2 floats position, 2 floats texture
/// coordinate) as a triangle strip through attributes 0 and 8.
void DrawTexturedQuad();

} // namespace qvtl::gl
