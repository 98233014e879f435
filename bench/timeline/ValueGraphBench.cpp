// The value graph's curves of a three-component position with key frames of mixed types across
// 1,920 pixels: rebuilding the paths against calling the data model's ValueAtTime at every
// column for each of the three components; and a full repaint (grid, curves, points) against
// that sampling plus a bare QPainter drawing three antialiased 1,920-point polylines with their
// shadows. Three sizes ten times apart (key frames: 10, 100, 1,000); the growth is printed.

#include "common/PropertyReference.h"
#include "common/application/KespDocument.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrameHelper.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "timeline/GraphEditor.h"
#include "timeline/ValueGraphGraphicsView.h"
#include "timeline/graph/ValueGraphCurveGraphicsItem.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

using namespace kesp::ledra;
using namespace kesp::ui;

constexpr int Columns = 1920;
constexpr int Frames = 2000;

/// A 3D layer whose position has `keys` key frames of all six temporal types spread over the
/// shot's 2,000 frames, shown in a value graph 1,920 pixels wide.
struct Graph {
    explicit Graph(int keys)
    {
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(Frames);
        project = Project::Create(settings);
        shot = CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(shot);
        layer = AssetLayer::Create(qvtl::QvID::Null(), L"Layer", 0, Frames, true, true);
        layer->SetDimension(LayerDimensions_3DPlane);
        layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
        KeyFrameList& list = layer->Properties()->KeyFrames("position");
        const int span = Frames * 40 / keys;
        for (int k = 0; k < keys; ++k) {
            const float v = static_cast<float>(k % 7) * 10.0f;
            list.Add(
                KeyFrame::Create(k * span, PropertyValue(qvtl::matl::QvPoint<3, float>{v, 60 - v, v / 2}), 1 + k % 6));
        }
        for (const KeyFramePtr& key : list) {
            const auto points = KeyFrameHelper::CalculateTemporalControlPoints(key, list);
            key->SetTemporalIncomingControlPoint(points.first);
            key->SetTemporalOutgoingControlPoint(points.second);
        }
        shot->Layers().PushBack(layer);
        document->SetProject(project);
        model = composition::CompositionModel::Create(document, shot);
        model->Reset();
        view.resize(Columns + 40, 600);
        view.SetModel(model);
        view.show();
        QApplication::processEvents();
        view.SetScalePower(0.0, false);
        view.ShowProperty(model->ItemForKey(common::TreeItem::MakePropertyKey(layer->ID(), "position")));
        QApplication::processEvents();
    }
    double HorizontalScale() const { return double(Columns) / (Frames * 40); }

    std::shared_ptr<common::KespDocument> document = std::make_shared<common::KespDocument>();
    std::shared_ptr<Project> project;
    std::shared_ptr<CompositionAsset> shot;
    std::shared_ptr<AssetLayer> layer;
    std::shared_ptr<composition::CompositionModel> model;
    common::ValueGraphGraphicsView view;
};

void BM_RebuildPaths(benchmark::State& state)
{
    Graph graph(static_cast<int>(state.range(0)));
    common::ValueGraphCurveGraphicsItem* curve = graph.view.Curve();
    const QRectF visible(0, -50, Frames * 40, 200);
    for (auto _ : state)
        curve->RebuildPaths(visible, graph.HorizontalScale(), 3.0);
    int vertices = 0;
    for (const QPainterPath& path : curve->Paths())
        vertices += path.elementCount();
    state.counters["vertices"] = vertices;
}
BENCHMARK(BM_RebuildPaths)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

/// The baseline: the data model's value at every column, read once per component.
void BM_SampleEveryColumn(benchmark::State& state)
{
    Graph graph(static_cast<int>(state.range(0)));
    const common::PropertyReference& reference = graph.view.Curve()->Reference();
    const auto editor = graph.view.Editor();
    for (auto _ : state) {
        double sum = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            for (int column = 0; column < Columns; ++column)
                sum += editor->ComponentValue(reference.ValueAtTime(column * Frames * 40 / Columns), c);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_SampleEveryColumn)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_FullRepaint(benchmark::State& state)
{
    Graph graph(static_cast<int>(state.range(0)));
    QImage image(graph.view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        graph.view.UpdateGraph(); // the paths are rebuilt on each paint
        QPainter painter(&image);
        graph.view.render(&painter, QRectF(), graph.view.viewport()->rect());
    }
    state.counters["points"] = static_cast<double>(state.range(0)) * 3;
}
BENCHMARK(BM_FullRepaint)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

/// The baseline: the sampling above plus three antialiased 1,920-point polylines and their shadows.
void BM_SampleAndBareDrawing(benchmark::State& state)
{
    Graph graph(static_cast<int>(state.range(0)));
    const common::PropertyReference& reference = graph.view.Curve()->Reference();
    const auto editor = graph.view.Editor();
    QImage image(graph.view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<QPolygonF> lines(3, QPolygonF(Columns));
    for (auto _ : state) {
        for (std::size_t c = 0; c < 3; ++c) {
            for (int column = 0; column < Columns; ++column)
                lines[c][column] = QPointF(
                    column, 300 - 3 * editor->ComponentValue(reference.ValueAtTime(column * Frames * 40 / Columns), c));
        }
        QPainter painter(&image);
        painter.fillRect(image.rect(), QColor(30, 30, 30));
        painter.setRenderHint(QPainter::Antialiasing);
        for (const QPolygonF& line : lines) {
            painter.setPen(QPen(Qt::red, 0));
            painter.drawPolyline(line);
            painter.setPen(QPen(QColor(0, 0, 0, 128), 0));
            painter.drawPolyline(line.translated(0, 1));
        }
    }
}
BENCHMARK(BM_SampleAndBareDrawing)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
