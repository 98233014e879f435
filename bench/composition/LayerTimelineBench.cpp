// What one step of a layer-bar body drag costs with the shot's panel shown, in shots of 10, 100
// and 1,000 layers with every tenth layer selected: the layer manager moving the selected layers
// (their bars follow the field changes) against setting the same layers' frames directly and
// moving as many plain rectangles in a shown graphics view.

#include "app/KespDocument.h"
#include "common/DataType.h"
#include "common/SelectionChangedMsg.h"
#include "composition/CompositionModel.h"
#include "composition/layertimeline/LayerManager.h"
#include "composition/panel/CompositionPanelWidget.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"

#include "bench/support/GrowthTable.h"

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace kesp::ledra;
using namespace kesp::ui::common;
using kesp::ui::composition::CompositionModel;

struct DragShot {
    explicit DragShot(int layers)
    {
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(1000);
        project = Project::Create(settings);
        composition = CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(composition);
        for (int i = 0; i < layers; ++i) {
            auto layer = AssetLayer::Create(qvtl::QvID::Null(), L"Layer", 100, 300, true, true);
            layer->SetParentComposition(composition->ID(), std::static_pointer_cast<LayerContainer>(composition));
            composition->Layers().PushBack(layer);
        }
        document->SetProject(project);
        model = CompositionModel::Create(document, composition);
        model->SetDispatchMode(CommonModel::DispatchBroadcast);
        model->Reset();
    }

    /// Selects every tenth layer.
    void Select()
    {
        selected.clear();
        QHash<int, QList<qvtl::QvID>> selection;
        for (std::size_t i = 0; i < composition->Layers().size(); i += 10) {
            selected.push_back(composition->Layers().At(i));
            selection[TypeAssetLayer].append(selected.back()->ID());
        }
        SelectionChangedMsg message(selection, TypeNone, qvtl::QvID::Null(), 0, 0);
        model->Notify(message);
    }

    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<Project> project;
    std::shared_ptr<CompositionAsset> composition;
    std::shared_ptr<CompositionModel> model;
    std::vector<LayerPtr> selected;
};

// Goal: a step at most 3 times the bare one.
void BM_LayerBodyDragStepGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({10, 100, 1000}, [&](zdbench::GrowthRow& row) {
            DragShot shot(row.size);
            auto* panel = new kesp::ui::composition::CompositionPanelWidget(shot.model, nullptr);
            panel->resize(1100, 600);
            panel->show();
            QApplication::processEvents();
            shot.Select();
            auto& edits = shot.model->LayerEdits();
            edits.BeginEdit(shot.selected.front(), kesp::ui::composition::LayerEditMove);
            int step = 0;
            row.measured = zdbench::MedianMs(21, [&] {
                ++step;
                edits.UpdateEdit(100 + step, 300 + step);
                QApplication::processEvents();
            });
            if (shot.selected.front()->StartFrame() == 100)
                std::fprintf(stderr, "the drag moved nothing\n");
            edits.CancelEdit();
            delete panel;

            QGraphicsScene scene;
            std::vector<QGraphicsRectItem*> rects;
            for (std::size_t i = 0; i < shot.selected.size(); ++i)
                rects.push_back(scene.addRect(0, 0, 200, 23));
            QGraphicsView view(&scene);
            view.resize(1100, 600);
            view.show();
            QApplication::processEvents();
            row.bare = zdbench::MedianMs(21, [&] {
                ++step;
                for (std::size_t i = 0; i < shot.selected.size(); ++i) {
                    shot.selected[i]->SetStartFrame(100 + step);
                    shot.selected[i]->SetEndFrame(300 + step);
                    rects[i]->setPos((100 + step) * 4.0, double(i) * 23);
                }
                QApplication::processEvents();
            });
        });
        zdbench::PrintGrowth("A body-drag step of a tenth of the layers against setting frames and moving rectangles",
                             rows, 3.0);
    }
}
BENCHMARK(BM_LayerBodyDragStepGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
