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

} // namespace

QImage MaskRasterizer::Rasterize(const std::vector<ledra::MaskPtr>& masks, ledra::RelativeTime time, int width,
                                 int height)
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
            return QPointF((q.x + width * 0.5) * sample, (height * 0.5 - q.y) * sample);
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
        QImage shape(w, h, QImage::Format_Grayscale8);
        shape.fill(0);
        {
            QPainter painter(&shape);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(path, Qt::white);
        }
        std::vector<float> coverage(total.size());
        for (int y = 0; y < h; ++y) {
            const uchar* row = shape.constScanLine(y);
            for (int x = 0; x < w; ++x)
                coverage[static_cast<std::size_t>(y * w + x)] = row[x] / 255.0f;
        }
        const float feather = ValueOr<float>(p, "feather", time, 0.0f);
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
