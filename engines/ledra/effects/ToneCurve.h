#pragma once

#include <utility>
#include <vector>

namespace kesp::ledra {

class MotionPath;

/// The tone curve through the points of a curves effect's channel: a natural cubic spline,
/// flat outside its end points and clamped into the unit square. The curve editor draws it and
/// the Curves effect's lookup table is made from it.
namespace ToneCurve {

using Point = std::pair<double, double>;

/// The points the curve passes through, from positions in path order: those with x < 0 or a
/// non-finite coordinate are left out; a point closer than 0.005 in x to one already taken
/// lowers that one's y to the smaller of the two instead of being taken; sorted by x.
std::vector<Point> DisplayPoints(const std::vector<Point>& positions);
/// The positions of the path's points at `time`, in path order.
std::vector<Point> Positions(const MotionPath& path, int time);

/// The spline's second derivatives at the display points (zero at both ends).
std::vector<double> SecondDerivatives(const std::vector<Point>& points);
/// The spline's value at u between points[segment] and points[segment + 1].
double SplineValue(const std::vector<Point>& points, const std::vector<double>& second, std::size_t segment, double u);

/// The curve sampled `samplesPerUnit` times per unit of x: (0, y0) when the first point is right
/// of 0, every display point, the spline's values between them (u and y clamped into 0..1), and
/// (1, y_last) when the last point is left of 1. Empty with fewer than two display points.
std::vector<Point> Sample(const std::vector<Point>& displayPoints, int samplesPerUnit);

/// `size` output tones for the inputs i / (size - 1): the sampled curve (`size - 1` samples per
/// unit) read by linear interpolation; the identity when the curve has fewer than two points.
std::vector<float> Table(const std::vector<Point>& displayPoints, int size);

} // namespace ToneCurve

} // namespace kesp::ledra
