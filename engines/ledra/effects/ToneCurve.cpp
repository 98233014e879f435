/*
 * Turns the raw points of a curve channel into a polyline or a lookup table. Positions reads the
 * points from a path, DisplayPoints drops, merges and sorts them, and SecondDerivatives solves the
 * spline that SplineValue evaluates; Sample and Table build on these. Everything after
 * DisplayPoints relies on its result: x must rise strictly, because the spline divides by the
 * distance between neighbours. No state is kept between calls.
 */
#include "engines/ledra/effects/ToneCurve.h"

#include "engines/ledra/masks/MotionPath.h"

#include <algorithm>
#include <cmath>

namespace kesp::ledra::ToneCurve {

std::vector<Point> DisplayPoints(const std::vector<Point>& positions)
{
    std::vector<Point> points;
    for (const Point& position : positions) {
        if (!std::isfinite(position.first) || !std::isfinite(position.second) || position.first < 0.0)
            continue;
        // Merging keeps the x of the point taken first: (0.500, 0.8) followed by (0.503, 0.3)
        // leaves (0.500, 0.3). It also keeps the taken points at least 0.005 apart, so no segment
        // has zero width.
        const auto near = std::find_if(points.begin(), points.end(), [&](const Point& taken) {
            return std::abs(taken.first - position.first) < 0.005;
        });
        if (near != points.end())
            near->second = std::min(near->second, position.second);
        else
            points.push_back(position);
    }
    std::stable_sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.first < b.first; });
    return points;
}

std::vector<Point> Positions(const MotionPath& path, int time)
{
    std::vector<Point> positions;
    positions.reserve(path.Points().Count());
    for (const PathPointPtr& point : path.Points()) {
        const auto value =
            boost::get<qvtl::matl::QvPoint<2, float>>(point->Properties()->ValueAtTime("position", false, time));
        positions.emplace_back(value.x, value.y);
    }
    return positions;
}

std::vector<double> SecondDerivatives(const std::vector<Point>& points)
{
    const std::size_t n = points.size();
    std::vector<double> sub(n, 0.0), diag(n, 1.0), super(n, 0.0), rhs(n, 0.0);
    // Rows 0 and n - 1 stay identity rows with a zero right side, which gives the zero end
    // derivatives. For (0, 0), (0.5, 1), (1, 1) the middle row has diag 1/3 and rhs 0 - 2, so its
    // second derivative is -6.
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double left = points[i].first - points[i - 1].first;
        const double right = points[i + 1].first - points[i].first;
        sub[i] = left / 6.0;
        diag[i] = (points[i + 1].first - points[i - 1].first) / 3.0;
        super[i] = right / 6.0;
        rhs[i] = (points[i + 1].second - points[i].second) / right - (points[i].second - points[i - 1].second) / left;
    }
    // Forward elimination, then back substitution, of the tridiagonal system.
    for (std::size_t i = 1; i < n; ++i) {
        // No row exchange is needed: with rising x each inner diagonal starts as twice the sum of
        // the two entries beside it.
        const double factor = sub[i] / diag[i - 1];
        diag[i] -= factor * super[i - 1];
        rhs[i] -= factor * rhs[i - 1];
    }
    for (std::size_t i = n >= 2 ? n - 1 : 0; i-- > 0;) {
        const double factor = super[i] / diag[i + 1];
        rhs[i] -= factor * rhs[i + 1];
    }
    std::vector<double> second(n, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        second[i] = rhs[i] / diag[i];
    return second;
}

double SplineValue(const std::vector<Point>& points, const std::vector<double>& second, std::size_t segment, double u)
{
    // With the derivatives 0, -6, 0 of the points (0, 0), (0.5, 1), (1, 1), u = 0.25 in segment 0
    // gives 0.5 from the chord plus 0.09375 from the cubic term.
    const double h = points[segment + 1].first - points[segment].first;
    const double b = (u - points[segment].first) / h;
    const double a = 1.0 - b;
    return a * points[segment].second + b * points[segment + 1].second
        + h * h / 6.0 * ((a * a * a - a) * second[segment] + (b * b * b - b) * second[segment + 1]);
}

std::vector<Point> Sample(const std::vector<Point>& points, int samplesPerUnit)
{
    std::vector<Point> samples;
    const std::size_t n = points.size();
    if (n < 2 || samplesPerUnit <= 0)
        return samples;
    const std::vector<double> second = SecondDerivatives(points);
    if (points.front().first > 0.0)
        samples.emplace_back(0.0, points.front().second);
    const double perUnit = samplesPerUnit;
    for (std::size_t c = 0; c + 1 < n; ++c) {
        samples.push_back(points[c]);
        // The first step lies right of the display point, which is already in the list: from x =
        // 0.1 to 0.5 at 10 samples per unit, i runs through 2, 3 and 4.
        for (int i = int(points[c].first * perUnit + 1); i < int(points[c + 1].first * perUnit); ++i) {
            const double u = i / perUnit;
            const double y = SplineValue(points, second, c, u);
            samples.emplace_back(std::clamp(u, 0.0, 1.0), std::clamp(y, 0.0, 1.0));
        }
    }
    samples.push_back(points.back());
    if (points.back().first < 1.0)
        samples.emplace_back(1.0, points.back().second);
    return samples;
}

std::vector<float> Table(const std::vector<Point>& points, int size)
{
    // At least two entries, since x below is divided by table.size() - 1.
    std::vector<float> table(std::size_t(std::max(size, 2)));
    const std::vector<Point> samples = Sample(points, int(table.size()) - 1);
    std::size_t next = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const double x = double(i) / double(table.size() - 1);
        if (samples.empty()) {
            table[i] = float(x);
            continue;
        }
        // x only grows with i, so next never has to move back and the samples are passed once for
        // the whole table.
        while (next < samples.size() && samples[next].first < x)
            ++next;
        double y;
        if (next == 0)
            y = samples.front().second;
        else if (next == samples.size())
            y = samples.back().second;
        else {
            const Point& a = samples[next - 1];
            const Point& b = samples[next];
            y = b.first > a.first ? a.second + (b.second - a.second) * (x - a.first) / (b.first - a.first) : b.second;
        }
        table[i] = float(std::clamp(y, 0.0, 1.0));
    }
    return table;
}

} // namespace kesp::ledra::ToneCurve
