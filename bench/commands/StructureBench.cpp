// Structure commands whose work grows with what refers to the object:
// - removing a layer that N other layers hang on (parent links kept in the world) and whose 100
//   properties are published: build, redo and undo, for N = 100 and N = 1,000;
// - publishing a row whose control links N rows in a chain (each published as a child): build,
//   redo and undo, for N = 10, 100 and 1,000.
// Goal: ten times the references (or linked rows) cost at most twelve times the time.

#include "commands/PublishPropertyCmd.h"
#include "commands/RemoveLayerCmd.h"
#include "common/CommandProcessor.h"
#include "common/ModelManager.h"
#include "common/application/KespDocument.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "engines/kivo/Scale3DLinkedEditor.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/plugin/PluginUITreeNode.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"

#include "BenchApplication.h"

#include <QCoreApplication>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

using zdbench::Application;

/// A document with one composite shot, its model in the document's registry.
struct Shot {
    Shot()
    {
        Application();
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(250);
        project = Project::Create(settings);
        composition = CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(composition);
        document->SetProject(project);
        model = kesp::ui::composition::CompositionModel::Create(document, composition);
        auto manager = std::make_shared<ModelManager>(document, &kesp::ui::composition::CompositionModel::Create);
        document->SetModelManager(manager);
        manager->Remove(composition->ID());
        manager->Add(model);
    }
    std::shared_ptr<AssetLayer> AddLayer(const std::wstring& name)
    {
        auto layer = AssetLayer::Create(qvtl::QvID::Null(), name, 0, 250, true, true);
        layer->SetParentComposition(composition->ID(), std::static_pointer_cast<LayerContainer>(composition));
        composition->Layers().PushBack(layer);
        return layer;
    }
    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }

    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<Project> project;
    std::shared_ptr<CompositionAsset> composition;
    std::shared_ptr<kesp::ui::composition::CompositionModel> model;
};

void BM_RemoveReferencedLayer(benchmark::State& state)
{
    Shot shot;
    const auto target = shot.AddLayer(L"Target");
    target->Properties()->SetStaticValue("position", PropertyValue(qvtl::matl::QvPoint<3, float>{100, 50, 0}));
    for (int i = 0; i < 100; ++i) {
        const std::string key = "published" + std::to_string(i);
        target->Properties()->CreateProperty(key, PropertyValue(float(i)));
        shot.composition->Template().PublishProperty(
            CompositionTemplateProperty::ForLayer(*target, key),
            std::make_shared<PluginUICheckBox>(nullptr, L"Published", L"published", 0));
    }
    for (int i = 0; i < state.range(0); ++i)
        shot.AddLayer(L"Child")->SetParentLayerID(target->ID());
    shot.model->Reset();
    for (auto _ : state) {
        CommonModel::Push(shot.model, new RemoveLayerCmd(shot.model, target, shot.composition, {}, nullptr));
        shot.Stack().undo();
        state.PauseTiming();
        shot.Stack().clear();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RemoveReferencedLayer)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_PublishLinkedRows(benchmark::State& state)
{
    Shot shot;
    const auto layer = shot.AddLayer(L"Layer");
    const int count = int(state.range(0));
    for (int i = 0; i <= count; ++i)
        layer->Properties()->CreateProperty("link" + std::to_string(i), PropertyValue(1.0f));
    shot.model->Reset();
    // The row factories build rows only for the properties a layer of its type has: the rows of
    // the added properties are made here, like the layer's opacity row, under the layer's row.
    const auto layerRow = shot.model->Rows().FindByID(layer->ID());
    const auto opacity = shot.model->ItemForKey(TreeItem::MakePropertyKey(layer->ID(), "opacity"));
    if (!layerRow || !opacity) {
        state.SkipWithError("the layer has no row or no opacity row");
        return;
    }
    // Row i links row i + 1; the last links nothing.
    for (int i = 0; i <= count; ++i) {
        const std::string key = "link" + std::to_string(i);
        const auto row = TreeItem::CreatePropertyItem(
            layer->ID(), QString::fromStdString(key), key,
            kesp::ui::kivo::Scale3DLinkedEditor(i < count ? "link" + std::to_string(i + 1) : "", 0),
            opacity->ItemFlags());
        layerRow->AppendChild(row);
        shot.model->Rows().Add(row);
    }
    const auto first = shot.model->ItemForKey(TreeItem::MakePropertyKey(layer->ID(), "link0"));
    for (auto _ : state) {
        CommonModel::Push(shot.model, new PublishPropertyCmd(shot.model, shot.composition, first, nullptr));
        shot.Stack().undo();
        state.PauseTiming();
        shot.Stack().clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PublishLinkedRows)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
