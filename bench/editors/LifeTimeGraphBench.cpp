// The over-life curve graph painting a curve of 2, 20 and 200 keyframes with five background
// curves of as many keyframes, rendered into an image, beside a bare QPainter drawing the same
// frame, paths and squares into a QImage of the same size in the same run.
// Goal: at most 1.5 times the bare drawing.
// Dragging a keyframe of a 20-keyframe curve (five background curves) through 20, 200 and 2000
// moves and releasing, the graph repainted after every move, beside a bare drawing of the same
// paths as often. Goal: at most 2 times the bare drawing.

#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "editors/LifeTimeGraph.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/pyxa/objects/ParticleSystem.h"

#include "bench/support/GrowthTable.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace kesp::ledra;

namespace {

// Builds one particle system with six generated curves, then times the graph widget and a
// hand-written QPainter routine on that same data. Scene supplies the keyframes, BareDrawing
// paints them without any widget code, and each benchmark fills the measured and bare side of a
// row before the table is printed. The graph is never shown: render() paints it straight into an
// image, and mouse events are delivered by direct calls. Both sides read the same live keyframe
// lists, so a change to the scene reaches both.
const std::vector<int> kSizes = {2, 20, 200};
// The position in this array carries meaning: entry 0 is the curve being edited, with fill and
// squares, and entries 1 to 5 are the overlays. The loops in Scene and BareDrawing count to 6 by
// hand, so a change in length must be made there too.
const char* const kKeys[] = {"scaleOverlife", "speedOverlife",         "angleOverlife",
                             "spinOverlife",  "accelerationOverlifeX", "accelerationOverlifeY"};

// Owns everything the graph is pointed at. Declare it before the graph, so that the graph is
// destroyed first.
struct Scene {
    explicit Scene(int keyFrames)
    {
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(100);
        project = Project::Create(settings);
        shot = CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(shot);
        document->SetProject(project);
        model = kesp::ui::composition::CompositionModel::Create(document, shot);
        model->Reset();
        system = kesp::pyxa::ParticleSystem::Create(L"System");
        for (int k = 0; k < 6; ++k)
            for (int i = 0; i < keyFrames; ++i) {
                // Spreads the keys evenly over 0 to 1000 with integer division: 20 keys give 0,
                // 52, 105 and so on up to 1000. At 200 keys the step is still above 5, so no two
                // keys share a time. The test for one key avoids a division by zero.
                const int time = keyFrames == 1 ? 0 : i * 1000 / (keyFrames - 1);
                // The sine keeps values within -8 to 8, inside the -10 to 10 that BareDrawing maps
                // to the full height. Adding k shifts the phase, so the six curves do not
                // coincide.
                const float value = float(std::sin(i * 0.7 + k)) * 8.0f;
                system->Properties()->KeyFrames(kKeys[k]).Add(KeyFrame::Create(time, PropertyValue(value), 1));
            }
    }
    // Created by its initializer before the constructor body runs; the other pointers stay null
    // until the body assigns them.
    std::shared_ptr<kesp::ui::common::KespDocument> document = std::make_shared<kesp::ui::common::KespDocument>();
    std::shared_ptr<Project> project;
    std::shared_ptr<CompositionAsset> shot;
    std::shared_ptr<kesp::ui::composition::CompositionModel> model;
    std::shared_ptr<kesp::pyxa::ParticleSystem> system;
};

/// The same picture drawn straight: frame, filled and stroked curve, squares, five dashed curves.
void BareDrawing(QImage& image, const Scene& scene, int w, int h)
{
    // Seven pixels of each dimension go to the margins, so the 407 x 207 image leaves a 400 x 200
    // plot starting at (3, 3).
    const int gh = h - 7;
    const int gw = w - 7;
    // Maps time 0 to 1000 across the plot and value -10 to 10 upwards, flipping y because image
    // rows grow downwards. In the 400 x 200 plot, time 500 with value 0 gives f = 0.5 and the
    // point (203, 103).
    const auto point = [&](const KeyFrame& key) {
        const float f = (boost::get<float>(key.Value()) + 10.0f) / 20.0f;
        return QPointF(qRound(key.Time() / 1000.0 * gw) + 3, qRound((1.0 - f) * gh) + 3);
    };
    QPainter painter(&image);
    painter.setPen(QColor(27, 27, 27));
    painter.drawLine(3, 3, 3, h - 1);
    painter.drawLine(3, 3, gw + 3, 3);
    painter.drawLine(gw + 3, 3, gw + 3, h - 1);
    painter.drawLine(3, h - 4, gw + 3, h - 4);
    for (int k = 0; k < 6; ++k) {
        const KeyFrameList& list = scene.system->Properties()->KeyFrames(kKeys[k]);
        QPainterPath path;
        bool first = true;
        for (const int location : list.Locations()) {
            const QPointF p = point(*list.At(location));
            if (first)
                path.moveTo(p);
            else
                path.cubicTo(path.currentPosition(), p, p);
            first = false;
        }
        if (k == 0) {
            QPainterPath area = path;
            // Runs down to the bottom edge and back to the left, turning the open curve into an
            // area; fillPath closes the last side itself. The copy keeps these edges out of the
            // stroked path.
            area.lineTo(gw + 3, h - 4);
            area.lineTo(4, h - 4);
            painter.fillPath(area, QColor(86, 104, 115));
            painter.setRenderHint(QPainter::Antialiasing, true);
            // Pen width 0 is Qt's cosmetic pen, one pixel wide under any transform. Smoothing is
            // on only for strokes, so the fill and squares keep hard edges.
            painter.strokePath(path, QPen(QColor(18, 176, 255), 0));
            painter.setRenderHint(QPainter::Antialiasing, false);
            for (const int location : list.Locations())
                painter.fillRect(QRectF(point(*list.At(location)) - QPointF(3, 3), QSizeF(6, 6)),
                                 QColor(204, 204, 204));
        } else {
            QPen dashed(QColor(255, 213, 0), 0);
            dashed.setDashPattern({6, 6});
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setOpacity(0.75);
            painter.strokePath(path, dashed);
            painter.setOpacity(1.0);
            painter.setRenderHint(QPainter::Antialiasing, false);
        }
    }
}

void BM_GraphPaintGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes(kSizes, [](zdbench::GrowthRow& row) {
            // A new scene and graph for each size, built outside the timed code, so that only
            // clearing the image and painting are measured.
            Scene scene(row.size);
            kesp::ui::composition::LifeTimeGraph graph(nullptr);
            graph.resize(407, 207);
            graph.SetModel(scene.model);
            graph.SetObject(kesp::ui::composition::OverlifeTarget(scene.system));
            graph.SetProperty(kKeys[0]);
            graph.SetOverlayCurves({kKeys[1], kKeys[2], kKeys[3], kKeys[4], kKeys[5]},
                                   {Qt::red, Qt::green, Qt::yellow, Qt::cyan, Qt::magenta});
            QImage image(graph.size(), QImage::Format_ARGB32_Premultiplied);
            // Both sides clear the image inside the timing, so that cost is shared.
            row.measured = zdbench::MedianMs(101, [&] {
                image.fill(Qt::black);
                graph.render(&image);
            });
            row.bare = zdbench::MedianMs(101, [&] {
                image.fill(Qt::black);
                BareDrawing(image, scene, 407, 207);
            });
        });
        zdbench::PrintGrowth("Over-life graph paint against a bare QPainter drawing (keyframes per curve)", rows, 1.5);
    }
}
// One iteration is enough because MedianMs does its own repeats; more would run the whole series
// again and print another table.
BENCHMARK(BM_GraphPaintGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

void SendMouse(QWidget& widget, QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // Qt separates the button that caused the event from those held afterwards: a move has no
    // causing button but left held, a release has left as the cause and none held.
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, buttons, Qt::NoModifier);
    // sendEvent returns only after the widget has handled the event, so the event can live on the
    // stack and the following render sees its effect.
    QApplication::sendEvent(&widget, &event);
}

void BM_GraphDragGrowth(benchmark::State& state)
{
    const std::vector<int> moves = {20, 200, 2000};
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes(moves, [](zdbench::GrowthRow& row) {
            Scene scene(20);
            kesp::ui::composition::LifeTimeGraph graph(nullptr);
            graph.resize(407, 207);
            graph.SetModel(scene.model);
            graph.SetObject(kesp::ui::composition::OverlifeTarget(scene.system));
            graph.SetProperty(kKeys[0]);
            graph.SetOverlayCurves({kKeys[1], kKeys[2], kKeys[3], kKeys[4], kKeys[5]},
                                   {Qt::red, Qt::green, Qt::yellow, Qt::cyan, Qt::magenta});
            QImage image(graph.size(), QImage::Format_ARGB32_Premultiplied);
            const KeyFrameList& list = scene.system->Properties()->KeyFrames(kKeys[0]);
            // AtIndex counts keys by position, unlike At, which takes a location from Locations().
            // Index 10 of 20 was created at time 526, well away from both ends.
            const auto key = list.AtIndex(10);
            // The added (3, 3) equals the margin BareDrawing puts before its plot. The point is
            // computed once, so every run presses at the same place.
            const QPoint start = graph.ToPixel(key->Time(), boost::get<float>(key->Value())) + QPoint(3, 3);
            row.measured = zdbench::MedianMs(5, [&] {
                SendMouse(graph, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
                for (int i = 1; i <= row.size; ++i) {
                    // Keeps the pointer within 20 pixels sideways and 15 up or down of the start:
                    // move 1 is at (-19, -14), move 20 at (0, 5). The pattern repeats after 120
                    // moves, so longer drags do not travel further.
                    const QPoint at = start + QPoint((i % 40) - 20, (i % 30) - 15);
                    SendMouse(graph, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
                    graph.render(&image);
                }
                // Released where it was pressed, so each of the five runs starts and ends with the
                // pointer at the same point.
                SendMouse(graph, QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
            });
            // Runs after the drags and reads the keyframes afresh on each drawing, so it paints
            // the curve as the drags left it.
            row.bare = zdbench::MedianMs(5, [&] {
                for (int i = 1; i <= row.size; ++i) {
                    image.fill(Qt::black);
                    BareDrawing(image, scene, 407, 207);
                }
            });
        });
        zdbench::PrintGrowth("Over-life keyframe drag against a bare QPainter drawing per move (moves)", rows, 2.0);
    }
}
BENCHMARK(BM_GraphDragGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
