// The controls of one selected closed mask of N curved points (N = 20, 200, 2000) over a 1080p
// view, each size against a bare baseline in the same run, with the growth printed:
//   painting every curve segment and every point picture (with a clear of the image) - goal for
//   200 points: at most 1.5x a bare QPainter pass stroking the same N cubics as one path twice
//   plus N 16-pixel pixmaps (with the same clear);
//   a hover pass asking every segment about one cursor position on the curve - goal for 200
//   points: at most 2x a bare 33-step sampling of each cubic.
// Each pass runs inside a geometry pass, as the control manager's painting and hit tests do.
#include "ViewerBench.h"

#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "engines/glarn/view/GlarnCanvas.h"
#include "engines/glarn/view/GlarnView.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "render/TimelineProxies.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/GeometryPass.h"
#include "viewer/controls/ShadowedLineBatch.h"
#include "viewer/masks/MaskBezierControl.h"
#include "viewer/masks/MaskPointControl.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <tuple>
#include <utility>
#include <vector>

using namespace kesp::ui::viewer;
using Point2 = qvtl::matl::QvPoint<2, float>;
using Vector2 = qvtl::matl::QvVector<2, float>;

namespace {

struct MaskScene : BenchLayerScene {
    explicit MaskScene(int points)
    {
        using namespace kesp::ledra;
        mask = Mask::Create(layer->ID(), L"Mask");
        // A wavy ring over most of the picture, every point a curve point.
        for (int i = 0; i < points; ++i) {
            const float angle = 6.2831853f * i / points;
            const float radius = 400.0f + 40.0f * std::sin(angle * 7.0f);
            auto point = PathPoint::Create(mask->Path()->ID(), {radius * std::cos(angle), radius * std::sin(angle)});
            const float h = 2.5f * radius / points + 5.0f;
            point->SetLinear(false);
            point->Properties()->SetStaticValue("leftHandle",
                                                PropertyValue(Vector2{h * std::sin(angle), -h * std::cos(angle)}));
            point->Properties()->SetStaticValue("rightHandle",
                                                PropertyValue(Vector2{-h * std::sin(angle), h * std::cos(angle)}));
            mask->Path()->Points().PushBack(point);
        }
        mask->Path()->SetClosed(true);
        layer->Masks().PushBack(mask);
        Show();
        auto object =
            std::make_shared<TimelineObject>(TimelineObject::Object(std::static_pointer_cast<AbstractLayer>(layer)));
        const auto& list = mask->Path()->Points();
        for (std::size_t i = 0; i < list.size(); ++i) {
            segments.push_back(
                std::make_shared<MaskBezierControl>(object, manager, list[i], list[(i + 1) % list.size()], mask));
            auto point = std::make_shared<MaskPointControl>(object, manager, mask, list[i]);
            point->Control::setSelected(true);
            pointControls.push_back(point);
        }
    }

    std::shared_ptr<kesp::ledra::Mask> mask;
    std::vector<std::shared_ptr<MaskBezierControl>> segments;
    std::vector<std::shared_ptr<MaskPointControl>> pointControls;
};

double MedianMicroseconds(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

/// The medians of two pieces of work run in turns, so that a change of the machine's load
/// falls on both alike.
std::pair<double, double> MedianMicrosecondsInTurns(int runs, const std::function<void()>& first,
                                                    const std::function<void()>& second)
{
    std::vector<double> a, b;
    for (int i = 0; i < runs; ++i) {
        a.push_back(MedianMicroseconds(1, first));
        b.push_back(MedianMicroseconds(1, second));
    }
    std::nth_element(a.begin(), a.begin() + a.size() / 2, a.end());
    std::nth_element(b.begin(), b.begin() + b.size() / 2, b.end());
    return {a[a.size() / 2], b[b.size() / 2]};
}

struct Figures {
    double paint = 0, barePaint = 0, hover = 0, bareHover = 0;
};

Figures Measure(int points)
{
    MaskScene scene(points);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    // The screen cubics of the segments as the controls draw them, for the baselines.
    std::vector<std::array<QPointF, 4>> cubics;
    std::vector<QPoint> probes;
    {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        for (const auto& s : scene.segments) {
            s->paintOverlay(painter, nullptr, Control::Matrix4d());
            const QPainterPath& drawn = s->PaintedPath();
            const int n = drawn.elementCount();
            if (n < 2)
                continue;
            const QPointF a = drawn.elementAt(0), d = drawn.elementAt(n - 1);
            const QPointF b = drawn.elementAt(n / 3), c = drawn.elementAt(2 * n / 3);
            cubics.push_back({a, b, c, d});
            const QPointF mid = drawn.elementAt(n / 2);
            probes.push_back(QPoint(int(mid.x()), int(mid.y())));
        }
    }
    const QPixmap icon = MaskPointImage(":/images/images/mask-point-handle-checked.png", 1.0);
    Figures f;
    const auto paint = [&] {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // The view's overlay hands the controls an antialiased painter.
        painter.setRenderHint(QPainter::Antialiasing, true);
        const GeometryPass pass;
        {
            // As the control manager's overlay pass: the segments are stroked together, before
            // the points are drawn over them.
            ShadowedLineBatch lines;
            for (const auto& s : scene.segments)
                s->paintOverlay(painter, nullptr, Control::Matrix4d());
        }
        for (const auto& p : scene.pointControls)
            p->paintOverlay(painter, nullptr, Control::Matrix4d());
    };
    const auto barePaint = [&] {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        QPainterPath path;
        for (const auto& c : cubics) {
            path.moveTo(c[0]);
            path.cubicTo(c[1], c[2], c[3]);
        }
        painter.setPen(QColor(0, 0, 0, 128));
        painter.translate(1, 1);
        painter.drawPath(path);
        painter.translate(-1, -1);
        painter.setPen(Qt::red);
        painter.drawPath(path);
        for (const auto& c : cubics)
            painter.drawPixmap(QPointF(c[0].x() - 8, c[0].y() - 8), icon);
    };
    std::tie(f.paint, f.barePaint) = MedianMicrosecondsInTurns(41, paint, barePaint);
    // One hover: the cursor on the first segment, asked of every segment as the view does.
    const QPoint cursor = probes.empty() ? QPoint(960, 540) : probes.front();
    const auto hover = [&] {
        int hits = 0;
        const GeometryPass pass;
        for (const auto& s : scene.segments)
            hits += s->hitTest(cursor.x(), cursor.y());
        benchmark::DoNotOptimize(hits);
    };
    const auto bareHover = [&] {
        double sum = 0;
        for (std::size_t i = 0; i < scene.segments.size(); ++i) {
            const auto s =
                BezierSegment::Between(*scene.segments[i]->FirstPoint(), *scene.segments[i]->SecondPoint(), 0);
            for (int k = 0; k <= 32; ++k) {
                const float t = k / 32.0f, u = 1 - t;
                sum += u * u * u * s.p0.x + 3 * u * u * t * s.p1.x + 3 * u * t * t * s.p2.x + t * t * t * s.p3.x;
            }
        }
        benchmark::DoNotOptimize(sum);
    };
    std::tie(f.hover, f.bareHover) = MedianMicrosecondsInTurns(41, hover, bareHover);
    return f;
}

void BM_MaskControlGoals(benchmark::State& state)
{
    for (auto _ : state) {
        Figures previous;
        for (const int points : {20, 200, 2000}) {
            const Figures f = Measure(points);
            std::printf("Mask of %d curved points: paint %.0f us against bare %.0f us (ratio %.2f), hover %.1f us "
                        "against bare 33-step sampling %.1f us (ratio %.2f)",
                        points, f.paint, f.barePaint, f.paint / f.barePaint, f.hover, f.bareHover,
                        f.hover / f.bareHover);
            if (previous.paint > 0)
                std::printf("; growth x%.1f paint, x%.1f hover", f.paint / previous.paint, f.hover / previous.hover);
            if (points == 200)
                std::printf("; goals paint <= 1.5: %s, hover <= 2: %s",
                            f.paint / f.barePaint <= 1.5 ? "met" : "NOT met",
                            f.hover / f.bareHover <= 2.0 ? "met" : "NOT met");
            std::printf("\n");
            state.counters["paint_ratio_" + std::to_string(points)] = f.paint / f.barePaint;
            state.counters["hover_ratio_" + std::to_string(points)] = f.hover / f.bareHover;
            previous = f;
        }
    }
}
BENCHMARK(BM_MaskControlGoals)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
