#pragma once

#include "qvtl/matl/QvPoint.h"

#include <vector>

namespace kesp::ui::viewer {

/// A quadrilateral of four corners with the margin it was last inflated by and its rotation.
/// Built from a centre and a size, the corners run (-,-), (+,-), (+,+), (-,+) about the centre.
/// An empty rectangle (no corners) is what a pointless mask path bounds. Copied by value.
struct RotatedRect {
    std::vector<qvtl::matl::QvPoint2_32f> corners;
    /// The margin of the last Inflate, kept by the owner to shrink the rectangle back.
    float margin = 0.0f;
    /// Radians.
    float angle = 0.0f;

    /// Moves the corners outward by `margin` along the view's x and y axes (inward when
    /// negative); the direction of each corner comes from the rectangle's rotated frame.
    /// Nothing for a rectangle without its four corners.
    void Inflate(float margin);
    bool IsEmpty() const { return corners.size() < 4; }
};

/// The rectangle centre +- (width / 2, height / 2), margin 0 and angle 0. The sizes are whole
/// numbers: callers holding float sizes truncate them toward zero first.
RotatedRect MakeRotatedRect(const qvtl::matl::QvPoint2_32f& centre, int width, int height);

} // namespace kesp::ui::viewer
