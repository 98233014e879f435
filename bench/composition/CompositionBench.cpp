// What a composite shot's model costs (layers each with a four-point mask, an opacity key frame
// and an effect): a full Reset shown in a tree view against building a plain
// item model of the same rows, removing and re-inserting a layer, and an object look-up against
// a bare hash-map find of the same identifiers; a rename and a row-switching property change on
// small and large shots shown expanded, against a bare setText in a large expanded view; opening
// a large shot's panel against a bare tree view of its rows built and painted.

#include "app/KespDocument.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/PropertyChangeMsg.h"
#include "common/RemoveMsg.h"
#include "composition/CompositionModel.h"
#include "composition/panel/CompositionPanelWidget.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/LightLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "inspector/TimelinePropertyTreeItemModel.h"
#include "inspector/TreeItem.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

using namespace kesp::ledra;
using namespace kesp::ui::common;
using kesp::ui::composition::CompositionModel;

struct Shot {
    explicit Shot(int layers)
    {
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(250);
        project = Project::Create(settings);
        composition = CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(composition);
        for (int i = 0; i < layers; ++i) {
            auto layer = AssetLayer::Create(qvtl::QvID::Null(), L"Layer", 0, 250, true, true);
            auto mask = Mask::Create(layer->ID(), L"Mask");
            for (const auto& at : {qvtl::matl::QvPoint<2, float>{0, 0}, qvtl::matl::QvPoint<2, float>{10, 0},
                                   qvtl::matl::QvPoint<2, float>{10, 10}, qvtl::matl::QvPoint<2, float>{0, 10}})
                mask->Path()->Points().PushBack(PathPoint::Create(mask->Path()->ID(), at));
            layer->Masks().PushBack(mask);
            layer->Properties()->KeyFrames("opacity").Add(KeyFrame::Create(0, PropertyValue(100.0f), 0));
            auto effect = EffectInstance::Create(qvtl::QvID::Null(), EffectInstance::VisualEffect, 1, L"Blur");
            effect->SetParent(layer->ID(), composition->ID(), 0);
            layer->Dazezov().PushBack(effect);
            layer->SetParentComposition(composition->ID(), std::static_pointer_cast<LayerContainer>(composition));
            composition->Layers().PushBack(layer);
        }
        document->SetProject(project);
        model = CompositionModel::Create(document, composition);
    }

    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<Project> project;
    std::shared_ptr<CompositionAsset> composition;
    std::shared_ptr<CompositionModel> model;
};

int CountRows(const std::shared_ptr<TreeItem>& row)
{
    int count = 1;
    for (const auto& child : row->Children())
        count += CountRows(child);
    return count;
}

void BM_ResetShownInTreeView(benchmark::State& state)
{
    Shot shot(int(state.range(0)));
    QTreeView view;
    view.setModel(&shot.model->PropertyTreeModel());
    for (auto _ : state)
        shot.model->Reset();
    state.counters["rows"] = CountRows(shot.model->PropertyTreeModel().RootItem()) - 1;
}
BENCHMARK(BM_ResetShownInTreeView)->Arg(1000)->Unit(benchmark::kMillisecond);

// The same number of rows, nested the same way, in a plain item model shown in a view.
void BM_StandardItemModelOfSameRows(benchmark::State& state)
{
    Shot shot(int(state.range(0)));
    shot.model->Reset();
    const auto root = shot.model->PropertyTreeModel().RootItem();
    for (auto _ : state) {
        QStandardItemModel plain;
        QTreeView view;
        view.setModel(&plain);
        std::function<void(const std::shared_ptr<TreeItem>&, QStandardItem*)> copy =
            [&](const std::shared_ptr<TreeItem>& row, QStandardItem* into) {
                for (const auto& child : row->Children()) {
                    auto* item = new QStandardItem(child->Label());
                    copy(child, item);
                    into->appendRow(item);
                }
            };
        copy(root, plain.invisibleRootItem());
        benchmark::DoNotOptimize(plain.rowCount());
    }
}
BENCHMARK(BM_StandardItemModelOfSameRows)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_RemoveAndReinsertMiddleLayer(benchmark::State& state)
{
    Shot shot(int(state.range(0)));
    QTreeView view;
    view.setModel(&shot.model->PropertyTreeModel());
    shot.model->Reset();
    const std::size_t middle = shot.composition->Layers().Count() / 2;
    const LayerPtr layer = *std::next(shot.composition->Layers().begin(), long(middle));
    for (auto _ : state) {
        RemoveMsg remove(TypeAssetLayer, layer, shot.composition->ID(), middle, 0);
        shot.model->Notify(remove);
        InsertMsg insert(TypeAssetLayer, layer, shot.composition->ID(), middle);
        shot.model->Notify(insert);
    }
}
BENCHMARK(BM_RemoveAndReinsertMiddleLayer)->Arg(10)->Unit(benchmark::kMicrosecond);

// The same in a plain item model shown in a view: the middle layer's rows taken out and a copy
// of them put back.
void BM_StandardItemModelRemoveAndReinsertMiddleLayer(benchmark::State& state)
{
    Shot shot(int(state.range(0)));
    shot.model->Reset();
    QStandardItemModel plain;
    QTreeView view;
    view.setModel(&plain);
    std::function<void(const std::shared_ptr<TreeItem>&, QStandardItem*)> copy =
        [&](const std::shared_ptr<TreeItem>& row, QStandardItem* into) {
            for (const auto& child : row->Children()) {
                auto* item = new QStandardItem(child->Label());
                copy(child, item);
                into->appendRow(item);
            }
        };
    const auto root = shot.model->PropertyTreeModel().RootItem();
    copy(root, plain.invisibleRootItem());
    const int middle = int(shot.composition->Layers().Count() / 2);
    const std::shared_ptr<TreeItem> layerRow = root->Children().at(std::size_t(middle));
    for (auto _ : state) {
        plain.removeRow(middle);
        auto* item = new QStandardItem(layerRow->Label());
        copy(layerRow, item);
        plain.insertRow(middle, item);
    }
}
BENCHMARK(BM_StandardItemModelRemoveAndReinsertMiddleLayer)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_ObjectLookUp(benchmark::State& state)
{
    Shot shot(1000);
    shot.model->Reset();
    std::vector<qvtl::QvID> ids;
    for (const LayerPtr& layer : shot.composition->Layers())
        ids.push_back(layer->Masks().begin()->get()->ID());
    for (auto _ : state)
        for (const qvtl::QvID& id : ids)
            benchmark::DoNotOptimize(shot.model->Object(id, TypeMask));
}
BENCHMARK(BM_ObjectLookUp)->Unit(benchmark::kMicrosecond);

void BM_BareMapFind(benchmark::State& state)
{
    Shot shot(1000);
    std::unordered_map<qvtl::QvID, std::shared_ptr<Mask>> map;
    std::vector<qvtl::QvID> ids;
    for (const LayerPtr& layer : shot.composition->Layers()) {
        const MaskPtr mask = *layer->Masks().begin();
        map.emplace(mask->ID(), mask);
        ids.push_back(mask->ID());
    }
    for (auto _ : state)
        for (const qvtl::QvID& id : ids)
            benchmark::DoNotOptimize(boost::any(map.find(id)->second));
}
BENCHMARK(BM_BareMapFind)->Unit(benchmark::kMicrosecond);

// A layer rename with the tree shown and expanded, on shots of 10 and 1000 layers: the label
// follows before the observers, so the cost should not grow with the shot.
void BM_RenameShownExpanded(benchmark::State& state)
{
    Shot shot(int(state.range(0)));
    QTreeView view;
    view.setModel(&shot.model->PropertyTreeModel());
    view.show();
    shot.model->Reset();
    view.expandAll();
    QApplication::processEvents();
    const LayerPtr layer = *std::next(shot.composition->Layers().begin(), long(shot.composition->Layers().Count() / 2));
    bool flip = false;
    for (auto _ : state) {
        layer->SetName(flip ? L"Layer A" : L"Layer B");
        flip = !flip;
        FieldChangeMsg change;
        change.type = TypeAssetLayer;
        change.id = layer->ID();
        change.object = layer;
        change.field = 3000;
        shot.model->Notify(change);
    }
}
BENCHMARK(BM_RenameShownExpanded)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A point light's "falloff" switches its rows; the same shots with a light among the layers.
void BM_FalloffShownExpanded(benchmark::State& state)
{
    Shot shot(int(state.range(0)));
    auto light = LightLayer::Create(L"Light", LightType_Point, 0, 250);
    light->SetParentComposition(shot.composition->ID(), std::static_pointer_cast<LayerContainer>(shot.composition));
    shot.composition->Layers().PushBack(light);
    QTreeView view;
    view.setModel(&shot.model->PropertyTreeModel());
    view.show();
    shot.model->Reset();
    view.expandAll();
    QApplication::processEvents();
    int falloff = 1;
    for (auto _ : state) {
        falloff = falloff == 1 ? 2 : 1;
        light->Properties()->SetStaticValue("falloff", falloff);
        PropertyChangeMsg change;
        change.type = TypeLightLayer;
        change.id = light->ID();
        change.object = std::static_pointer_cast<AbstractLayer>(light);
        change.property = "falloff";
        shot.model->Notify(change);
    }
}
BENCHMARK(BM_FalloffShownExpanded)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The floor for a rename: a bare setText in an expanded view of about 67,000 rows.
void BM_BareSetTextExpanded(benchmark::State& state)
{
    QStandardItemModel plain;
    for (int i = 0; i < 1000; ++i) {
        auto* top = new QStandardItem(QStringLiteral("Layer"));
        for (int j = 0; j < 66; ++j)
            top->appendRow(new QStandardItem(QStringLiteral("Row")));
        plain.appendRow(top);
    }
    QTreeView view;
    view.setModel(&plain);
    view.show();
    view.expandAll();
    QApplication::processEvents();
    QStandardItem* item = plain.item(500);
    bool flip = false;
    for (auto _ : state) {
        item->setText(flip ? QStringLiteral("Layer A") : QStringLiteral("Layer B"));
        flip = !flip;
    }
}
BENCHMARK(BM_BareSetTextExpanded)->Unit(benchmark::kMicrosecond);

// Opening a 1,000-layer shot's panel (construction, the model's reset, the first paint) against
// building and painting a plain item model of the same rows in a bare tree view.
void BM_OpenPanel(benchmark::State& state)
{
    Shot shot(int(state.range(0)));
    shot.model->SetDispatchMode(CommonModel::DispatchBroadcast);
    for (auto _ : state) {
        auto* panel = new kesp::ui::composition::CompositionPanelWidget(shot.model, nullptr);
        panel->resize(1100, 600);
        panel->show();
        QApplication::processEvents();
        panel->repaint();
        state.PauseTiming();
        delete panel;
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = CountRows(shot.model->PropertyTreeModel().RootItem()) - 1;
}
BENCHMARK(BM_OpenPanel)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_OpenTreeViewOfSameRows(benchmark::State& state)
{
    Shot shot(int(state.range(0)));
    shot.model->Reset();
    const auto root = shot.model->PropertyTreeModel().RootItem();
    for (auto _ : state) {
        auto* plain = new QStandardItemModel;
        auto* view = new QTreeView;
        std::function<void(const std::shared_ptr<TreeItem>&, QStandardItem*)> copy =
            [&](const std::shared_ptr<TreeItem>& row, QStandardItem* into) {
                for (const auto& child : row->Children()) {
                    auto* item = new QStandardItem(child->Label());
                    copy(child, item);
                    into->appendRow(item);
                }
            };
        copy(root, plain->invisibleRootItem());
        view->setModel(plain);
        view->resize(1100, 600);
        view->show();
        QApplication::processEvents();
        view->repaint();
        state.PauseTiming();
        delete view;
        delete plain;
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenTreeViewOfSameRows)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
