// The Layout panel with 50, 500 and 5,000 selected layers of one composite shot:
// - a selection change (collect and refresh of the transform editor) beside a bare loop making
//   the same data-model calls per layer (world matrix, five points, the "scale" read);
//   goal: at most 2 times the bare loop; the bare calls for a fixed 50 layers, timed in each
//   shot, show how much of the growth is the shot's data spread over more memory;
// - "Align Vertical Top" beside pushing the same merged position commands directly;
//   goal: at most 1.5 times the direct pushes.
// Both goals are guesses.

#include "commands/MergePropertyCmd.h"
#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "editors/layout/AlignOperations.h"
#include "editors/layout/TransformWidget.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/KespColor.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/TransformMath.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"

#include "bench/support/GrowthTable.h"

#include <QApplication>
#include <QMouseEvent>
#include <QUndoStack>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <boost/variant/get.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace kesp::ui::common;
using namespace kesp::ledra;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

const std::vector<int> kSizes = {50, 500, 5000};

/// A 1920 x 1080 shot of `count` layers showing 100 x 100 solids on a staircase.
struct Scene {
    explicit Scene(int count)
    {
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(100);
        project = Project::Create(settings);
        shot = CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(shot);
        const auto solid = SolidAsset::Create(L"Solid", KespColor(), 100, 100, 1.0);
        project->Assets().All().PushBack(solid);
        for (int i = 0; i < count; ++i) {
            auto layer = AssetLayer::Create(solid->ID(), L"Layer", 0, 100, true, false);
            layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
            layer->Properties()->SetStaticValue("position", Point3{float(i % 50) * 20.0f, float(i % 37) * 10.0f, 0});
            shot->Layers().PushBack(layer);
            layers.push_back(layer);
        }
        document->SetProject(project);
        model = kesp::ui::composition::CompositionModel::Create(document, shot);
        model->SetDispatchMode(CommonModel::DispatchBroadcast);
        model->Reset();
        for (const auto& layer : layers)
            selection[DataUtilities::LayerDataType(layer->Type())].append(layer->ID());
    }

    void Select(const QHash<int, QList<qvtl::QvID>>& rows)
    {
        SelectionChangedMsg message(rows, TypeNone, qvtl::QvID::Null(), 0, 0);
        model->Notify(message);
    }

    /// The data-model calls a measurement makes, without the panel.
    double BareMeasure() const
    {
        double sum = 0;
        for (const auto& layer : layers) {
            const RelativeTime t = layer->PlayheadRelativeTime(project->Assets());
            Matrix4 m = layer->WorldTransformationAtTime(t, project, true, true, qvtl::QvID::Null(), true);
            m *= TransformMath::Translation(50, 50, 0);
            for (const auto& [x, y] : {std::pair<float, float>{0, 0}, {-50, 50}, {50, 50}, {50, -50}, {-50, -50}})
                sum += m.TransformPoint(Point3{x, y, 0}).x;
            sum += boost::get<Scale3D>(layer->Properties()->ValueAtTime("scale", false, t)).x;
        }
        return sum;
    }

    void EndGesture()
    {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&gestureWidget, &release);
    }
    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }

    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<Project> project;
    std::shared_ptr<CompositionAsset> shot;
    std::vector<std::shared_ptr<AssetLayer>> layers;
    std::shared_ptr<kesp::ui::composition::CompositionModel> model;
    QHash<int, QList<qvtl::QvID>> selection;
    QWidget gestureWidget;
};

void BM_SelectionChangeGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes(kSizes, [](zdbench::GrowthRow& row) {
            Scene scene(row.size);
            TransformWidget panel(nullptr);
            panel.SetModel(scene.model);
            bool flip = false;
            row.measured = zdbench::MedianMs(21, [&] {
                // Alternate with an empty selection so that every run collects anew.
                scene.Select(flip ? QHash<int, QList<qvtl::QvID>>() : scene.selection);
                flip = !flip;
            });
            double sink = 0;
            row.bare = zdbench::MedianMs(21, [&] { sink += scene.BareMeasure(); });
            // The same bare calls over the first 50 layers only: what one layer costs when
            // its shot holds more of them, with the work held fixed.
            const auto all = scene.layers;
            scene.layers.resize(std::min<size_t>(50, all.size()));
            const double fixedWork = zdbench::MedianMs(21, [&] { sink += scene.BareMeasure(); });
            scene.layers = all;
            std::printf("  %5d layers: the bare calls for 50 of them take %.4f ms\n", row.size, fixedWork);
            benchmark::DoNotOptimize(sink);
        });
        zdbench::PrintGrowth("Selection change of the transform editor against the bare data-model calls", rows, 2.0);
    }
}
BENCHMARK(BM_SelectionChangeGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_AlignTopGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes(kSizes, [](zdbench::GrowthRow& row) {
            Scene scene(row.size);
            std::vector<AlignmentItem> items;
            for (const auto& layer : scene.layers)
                items.push_back({layer, {}, {}, 0, {}});
            row.measured = zdbench::MedianMs(21, [&] {
                AlignObjects(scene.model, items, Qt::AlignTop, AlignToSelection);
                scene.EndGesture();
                scene.Stack().undo();
            });
            // The same number of merged position commands, pushed directly.
            row.bare = zdbench::MedianMs(21, [&] {
                for (const auto& layer : scene.layers) {
                    const Point3 at = boost::get<Point3>(layer->Properties()->StaticValue("position"));
                    CommonModel::Push(scene.model,
                                      new MergePropertyCmd(scene.model, TypeAssetLayer,
                                                           boost::any(std::shared_ptr<AbstractLayer>(layer)),
                                                           "position", QStringLiteral("Position"), 0,
                                                           PropertyValue(Point3{at.x, at.y + 1, at.z})));
                }
                scene.EndGesture();
                scene.Stack().undo();
            });
        });
        zdbench::PrintGrowth("Align Vertical Top against pushing the same position commands", rows, 1.5);
    }
}
BENCHMARK(BM_AlignTopGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
