#include "engines/glarn/render/MaskRasterizer.h"

#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kesp::glarn {

namespace {

/// Masks are drawn over at most this many pixels a side; larger planes are sampled coarser.
constexpr int kMaxMaskSide = 4096;

using Point2 = qvtl::matl::QvPoint<2, float>;
using Vector2 = qvtl::matl::QvVector<2, float>;

template <typename T>
T ValueOr(const ledra::PropertyManager& p, const char* key, ledra::RelativeTime time, T fallback)
{
    const ledra::PropertyValue value = p.ValueAtTime(key, time);
    if (const T* v = boost::get<T>(&value))
        return *v;
    return fallback;
}

/// Blurs `values` (w x h) by a Gaussian of `sigma` pixels, rows then columns, edges clamped.
void Blur(std::vector<float>& values, int w, int h, double sigma)
{
    const int radius = std::max(1, static_cast<int>(std::ceil(sigma * 3)));
    std::vector<float> kernel(static_cast<std::size_t>(2 * radius + 1));
    double sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[static_cast<std::size_t>(i + radius)] =
            static_cast<float>(std::exp(-0.5 * i * i / (sigma * sigma)));
    for (float& k : kernel)
        k = static_cast<float>(k / sum);
    std::vector<float> pass(values.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float v = 0;
            for (int i = -radius; i <= radius; ++i)
                v += kernel[static_cast<std::size_t>(i + radius)]
                    * values[static_cast<std::size_t>(y * w + std::clamp(x + i, 0, w - 1))];
            pass[static_cast<std::size_t>(y * w + x)] = v;
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float v = 0;
            for (int i = -radius; i <= radius; ++i)
                v += kernel[static_cast<std::size_t>(i + radius)]
                    * pass[static_cast<std::size_t>(std::clamp(y + i, 0, h - 1) * w + x)];
            values[static_cast<std::size_t>(y * w + x)] = v;
        }
}

/// The squared distance transform of one line (f: 0 on the set, a large value elsewhere), the
/// lower envelope of parabolas; `v` and `z` are scratch of n and n + 1 entries.
void DistanceLine(const float* f, float* d, int n, int* v, float* z)
{
    constexpr float kFar = 1e20f;
    const auto meet = [f](int q, int p) {
        return ((f[q] + float(q) * q) - (f[p] + float(p) * p)) / (2.0f * float(q - p));
    };
    int k = 0;
    v[0] = 0;
    z[0] = -kFar;
    z[1] = kFar;
    for (int q = 1; q < n; ++q) {
        float s = meet(q, v[k]);
        while (s <= z[k]) {
            --k;
            s = meet(q, v[k]);
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = kFar;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < float(q))
            ++k;
        const float t = float(q - v[k]);
        d[q] = t * t + f[v[k]];
    }
}

/// The distance (pixels) of every pixel to the nearest pixel of `inSet`, rows then columns.
std::vector<float> DistanceTo(const std::vector<bool>& inSet, int w, int h)
{
    constexpr float kFar = 1e20f;
    const int n = std::max(w, h);
    std::vector<float> grid(inSet.size());
    for (std::size_t i = 0; i < inSet.size(); ++i)
        grid[i] = inSet[i] ? 0.0f : kFar;
    std::vector<float> f(static_cast<std::size_t>(n)), d(static_cast<std::size_t>(n)),
        z(static_cast<std::size_t>(n) + 1);
    std::vector<int> v(static_cast<std::size_t>(n));
    for (int y = 0; y < h; ++y) {
        DistanceLine(&grid[static_cast<std::size_t>(y) * w], d.data(), w, v.data(), z.data());
        std::copy(d.begin(), d.begin() + w, grid.begin() + static_cast<std::ptrdiff_t>(y) * w);
    }
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y)
            f[static_cast<std::size_t>(y)] = grid[static_cast<std::size_t>(y) * w + x];
        DistanceLine(f.data(), d.data(), h, v.data(), z.data());
        for (int y = 0; y < h; ++y)
            grid[static_cast<std::size_t>(y) * w + x] = std::sqrt(d[static_cast<std::size_t>(y)]);
    }
    return grid;
}

/// The signed distance (pixels, positive inside) of every pixel centre to the edge of a coverage
/// picture: the edge lies where the coverage crosses one half; next to it the coverage itself
/// gives the sub-pixel position.
std::vector<float> SignedDistance(const std::vector<float>& coverage, int w, int h)
{
    std::vector<bool> inside(coverage.size()), outside(coverage.size());
    for (std::size_t i = 0; i < coverage.size(); ++i) {
        inside[i] = coverage[i] >= 0.5f;
        outside[i] = !inside[i];
    }
    const std::vector<float> toOutside = DistanceTo(outside, w, h);
    const std::vector<float> toInside = DistanceTo(inside, w, h);
    std::vector<float> distance(coverage.size());
    for (std::size_t i = 0; i < coverage.size(); ++i) {
        const float d = inside[i] ? toOutside[i] - 0.5f : 0.5f - toInside[i];
        distance[i] = std::abs(d) <= 0.5f ? coverage[i] - 0.5f : d;
    }
    return distance;
}

/// The coverage of the shape whose edge lies `offset` pixels outside that of `distance`.
std::vector<float> Offset(const std::vector<float>& distance, float offset)
{
    std::vector<float> coverage(distance.size());
    for (std::size_t i = 0; i < distance.size(); ++i)
        coverage[i] = std::clamp(distance[i] + offset + 0.5f, 0.0f, 1.0f);
    return coverage;
}

/// How a mask's shape settings change its coverage, in sample pixels: "expansion" moves the edge
/// out (positive) or in (negative) by its pixels; "roundness" rounds the outline's corners, outer
/// and inner, to its radius (an opening, then a closing); "featherMode" places the feather's
/// fall-off inside the path (In), outside it (Out) or across it (Both, centred on the path). A
/// Gaussian of sigma feather / 2 has fallen to 2 % two sigmas from its edge, so In and Out move the
/// edge by the feather before blurring.
struct ShapeSettings {
    float shift = 0.0f;
    float radius = 0.0f;

    ShapeSettings(double scale, float expansion, float roundness, int featherMode, float feather)
    {
        shift = static_cast<float>(expansion * scale);
        radius = static_cast<float>(std::max(0.0f, roundness) * scale);
        if (feather > 0.0f && featherMode == ledra::Mask::FeatherIn)
            shift -= static_cast<float>(feather * scale);
        else if (feather > 0.0f && featherMode == ledra::Mask::FeatherOut)
            shift += static_cast<float>(feather * scale);
    }
    bool Changes() const { return shift != 0.0f || radius > 0.0f; }
    /// The border drawn around the plane, so that a grown or rounded edge near the plane's side is
    /// worked out from the path there rather than from the plane's edge.
    int Margin() const
    {
        return Changes() ? std::min(kMaxMaskSide, static_cast<int>(std::ceil(std::abs(shift) + 2.0f * radius)) + 2) : 0;
    }
    void Apply(std::vector<float>& coverage, int w, int h) const
    {
        if (radius > 0.0f) {
            coverage = Offset(SignedDistance(coverage, w, h), -radius);
            coverage = Offset(SignedDistance(coverage, w, h), 2.0f * radius);
            coverage = Offset(SignedDistance(coverage, w, h), -radius);
        }
        if (shift != 0.0f)
            coverage = Offset(SignedDistance(coverage, w, h), shift);
    }
};

} // namespace

QImage MaskRasterizer::Rasterize(const std::vector<ledra::MaskPtr>& masks, ledra::RelativeTime time, int width,
                                 int height, double centreX, double centreY)
{
    if (width <= 0 || height <= 0)
        return {};
    bool any = false;
    for (const ledra::MaskPtr& mask : masks)
        any = any || (mask && mask->IsVisible());
    if (!any)
        return {};
    const double sample = std::min(1.0, double(kMaxMaskSide) / std::max(width, height));
    const int w = std::max(1, static_cast<int>(std::lround(width * sample)));
    const int h = std::max(1, static_cast<int>(std::lround(height * sample)));
    std::vector<float> total(static_cast<std::size_t>(w) * h, 0.0f);
    bool first = true;
    for (const ledra::MaskPtr& mask : masks) {
        if (!mask || !mask->IsVisible())
            continue;
        const ledra::PropertyManager& p = *mask->Properties();
        const int mode = ValueOr<int>(p, "blendMode", time, 0);
        if (first && (mode == 1 || mode == 2))
            std::fill(total.begin(), total.end(), 1.0f);
        first = false;

        // The path in the plane's pixels (row 0 at the top).
        const ledra::Matrix4 transform = mask->TransformationAtTime(time, true);
        const auto toImage = [&](float x, float y) {
            const qvtl::matl::QvPoint<3, float> q = transform.TransformPoint(qvtl::matl::QvPoint<3, float>{x, y, 0});
            return QPointF((q.x - centreX + width * 0.5) * sample, (height * 0.5 - (q.y - centreY)) * sample);
        };
        const auto& points = mask->Path()->Points();
        QPainterPath path;
        const std::size_t count = points.Count();
        for (std::size_t i = 0; i <= count && count >= 2; ++i) {
            const auto& point = points.At(i % count);
            const ledra::PropertyManager& pp = *point->Properties();
            const Point2 at = ValueOr<Point2>(pp, "position", time, Point2());
            if (i == 0) {
                path.moveTo(toImage(at.x, at.y));
                continue;
            }
            const auto& previous = points.At(i - 1);
            const Point2 from = ValueOr<Point2>(*previous->Properties(), "position", time, Point2());
            const Vector2 out = ValueOr<Vector2>(*previous->Properties(), "rightHandle", time, Vector2());
            const Vector2 in = ValueOr<Vector2>(pp, "leftHandle", time, Vector2());
            if (previous->IsLinear() && point->IsLinear())
                path.lineTo(toImage(at.x, at.y));
            else
                path.cubicTo(toImage(from.x + out.x, from.y + out.y), toImage(at.x + in.x, at.y + in.y),
                             toImage(at.x, at.y));
        }
        path.closeSubpath();
        const float feather = ValueOr<float>(p, "feather", time, 0.0f);
        const ShapeSettings settings(
            sample, ValueOr<float>(p, "expansion", time, 0.0f), ValueOr<float>(p, "roundness", time, 0.0f),
            ValueOr<int>(p, "featherMode", time, static_cast<int>(ledra::Mask::FeatherBoth)), feather);
        const int margin = settings.Margin();
        const int pw = w + 2 * margin;
        const int ph = h + 2 * margin;
        QImage shape(pw, ph, QImage::Format_Grayscale8);
        shape.fill(0);
        {
            QPainter painter(&shape);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(margin, margin);
            painter.fillPath(path, Qt::white);
        }
        std::vector<float> padded(static_cast<std::size_t>(pw) * ph);
        for (int y = 0; y < ph; ++y) {
            const uchar* row = shape.constScanLine(y);
            for (int x = 0; x < pw; ++x)
                padded[static_cast<std::size_t>(y) * pw + x] = row[x] / 255.0f;
        }
        settings.Apply(padded, pw, ph);
        std::vector<float> coverage(total.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                coverage[static_cast<std::size_t>(y * w + x)] =
                    padded[static_cast<std::size_t>(y + margin) * pw + (x + margin)];
        if (feather > 0.0f)
            Blur(coverage, w, h, feather * sample / 2.0);
        const bool inverted = ValueOr<bool>(p, "inverted", time, false);
        const float opacity = std::clamp(ValueOr<float>(p, "opacity", time, 100.0f) / 100.0f, 0.0f, 1.0f);
        for (std::size_t i = 0; i < total.size(); ++i) {
            const float c = (inverted ? 1.0f - coverage[i] : coverage[i]) * opacity;
            float& t = total[i];
            switch (mode) {
            case 1: t = t * (1.0f - c); break;
            case 2: t = t * c; break;
            case 3: t = t + c - 2.0f * t * c; break;
            default: t = t + c - t * c;
            }
        }
    }
    QImage result(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y) {
        uchar* row = result.scanLine(y);
        for (int x = 0; x < w; ++x)
            row[x] = static_cast<uchar>(
                std::lround(std::clamp(total[static_cast<std::size_t>(y * w + x)], 0.0f, 1.0f) * 255.0f));
    }
    return result;
}

} // namespace kesp::glarn
