// What a composite shot's model costs (layers each with a four-point mask, an opacity key frame
// and an effect): a full Reset shown in a tree view against building a plain
// item model of the same rows, removing and re-inserting a layer, and an object look-up against
// a bare hash-map find of the same identifiers; a rename and a row-switching property change on
// small and large shots shown expanded, against a bare setText in a large expanded view; the
// rows of 100 layers of every type built by the row factories and shown in a property tree,
// against the same labels in a plain item model and view; and opening a large shot's panel
// against a bare tree view of its rows built and painted.

#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/PropertyChangeMsg.h"
#include "common/RemoveMsg.h"
#include "common/application/KespDocument.h"
#include "common/rows/EditorDescriptors.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/PropertyTreeItemModel.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "composition/groups/CompositionFactory.h"
#include "composition/panel/CompositionPanelWidget.h"
#include "engines/kivo/DoubleEditorWidget.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/effects/Abstract3DEffect.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/layers/GradeLayer.h"
#include "engines/ledra/layers/LightLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/layers/PointLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/effects/EffectTypes.h"
#include "inspector/PropertyTree.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/TimelinePropertyTree.h"

#include "bench/composition/MaskedLayerShot.h"
#include "bench/support/GrowthTable.h"

#include <QApplication>
#include <QSlider>
#include <QStandardItemModel>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using namespace kesp::ledra;
using namespace kesp::ui::common;
using kesp::ui::common::CompositionFactory;
using kesp::ui::composition::CompositionModel;

struct Shot {
    explicit Shot(int layers)
    {
        zdbench::MakeMaskedLayerShot(layers, project, composition, [&](AssetLayer& layer) {
            auto effect = EffectInstance::Create(qvtl::QvID::Null(), EffectInstance::VisualEffect, 1, L"Blur");
            effect->SetParent(layer.ID(), composition->ID(), 0);
            layer.Dazezov().PushBack(effect);
        });
        document->SetProject(project);
        model = CompositionModel::Create(document, composition);
    }

    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<Project> project;
    std::shared_ptr<CompositionAsset> composition;
    std::shared_ptr<CompositionModel> model;
};

/// Items of the labels of the rows below `row`, nested the same way, appended to `into`.
void CopyRows(const std::shared_ptr<TreeItem>& row, QStandardItem* into)
{
    for (const auto& child : row->Children()) {
        auto* item = new QStandardItem(child->Label());
        CopyRows(child, item);
        into->appendRow(item);
    }
}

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
        CopyRows(root, plain.invisibleRootItem());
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

// 100 layers, the eight types in turn, each with two masks and an effect of 20 parameters.
struct FactoryLayers {
    FactoryLayers()
    {
        for (int i = 0; i < 100; ++i) {
            LayerPtr layer;
            switch (i % 8) {
            case 0: layer = AssetLayer::Create(qvtl::QvID::Null(), L"Clip", 0, 250, true, true); break;
            case 1:
                layer = Effect3DLayer::Create(
                    L"Smoke", kesp::pyxa::EffectTypes::Create(kesp::pyxa::EffectGUID::Smoke3DEffect, L"Smoke"), 640,
                    360, 0, 250);
                break;
            case 2: layer = CameraLayer::Create(L"Camera", 0, 250); break;
            case 3: layer = LightLayer::Create(L"Light", LightType_Spot, 0, 250); break;
            case 4: layer = GradeLayer::Create(L"Grade", 640, 360, 0, 250); break;
            case 5: layer = PointLayer::Create(L"Point", 0, 250); break;
            case 6: layer = TextLayer::Create(L"Title", 100.0f, 20.0f, 0, 250); break;
            default: layer = Model3DLayer::Create(L"Model", 640, 360, 0, 250); break;
            }
            layers.push_back(layer);
            masks.push_back({Mask::Create(layer->ID(), L"Mask 1"), Mask::Create(layer->ID(), L"Mask 2")});
            auto effect = EffectInstance::Create(qvtl::QvID::Null(), EffectInstance::VisualEffect, 1, L"Blur");
            for (int p = 0; p < 20; ++p)
                effect->Properties()->CreateProperty("parameter" + std::to_string(p), PropertyValue(0.5f));
            effects.push_back(effect);
        }
    }

    /// The rows of every layer below a new root, masks and effects in their groups where the
    /// layer has them.
    std::shared_ptr<TreeItem> Build() const
    {
        auto root = TreeItem::CreateRoot();
        for (std::size_t i = 0; i < layers.size(); ++i) {
            auto row = CompositionFactory::LayerItem(layers[i]);
            const std::string id = layers[i]->ID().ToStdString();
            for (const auto& group : row->Children()) {
                if (group->Key() == id + "masks")
                    for (const auto& mask : masks[i])
                        group->AppendChild(CompositionFactory::MaskItem(mask));
                else if (group->Key() == id + "dazezov")
                    group->AppendChild(CompositionFactory::EffectItem(effects[i]));
            }
            root->AppendChild(row);
        }
        return root;
    }

    std::vector<LayerPtr> layers;
    std::vector<std::vector<MaskPtr>> masks;
    std::vector<EffectInstancePtr> effects;
};

void BM_FactoryRowsShownInPropertyTree(benchmark::State& state)
{
    const FactoryLayers layers;
    PropertyTreeItemModel model;
    PropertyTree view;
    view.SetSourceModel(&model);
    view.show();
    QApplication::processEvents();
    int rows = 0;
    for (auto _ : state) {
        const auto root = layers.Build();
        model.SetRootItem(root);
        QApplication::processEvents();
        rows = CountRows(root) - 1;
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_FactoryRowsShownInPropertyTree)->Unit(benchmark::kMillisecond);

// The floor: the same labels, nested the same way, in a plain item model shown in a view.
void BM_StandardItemModelOfFactoryLabels(benchmark::State& state)
{
    const FactoryLayers layers;
    const auto built = layers.Build();
    QTreeView view;
    view.show();
    for (auto _ : state) {
        QStandardItemModel plain;
        std::function<void(const std::shared_ptr<TreeItem>&, QStandardItem*)> copy =
            [&](const std::shared_ptr<TreeItem>& row, QStandardItem* into) {
                for (const auto& child : row->Children()) {
                    auto* item = new QStandardItem(child->Label());
                    copy(child, item);
                    into->appendRow(item);
                }
            };
        copy(built, plain.invisibleRootItem());
        view.setModel(&plain);
        QApplication::processEvents();
        view.setModel(nullptr);
    }
}
BENCHMARK(BM_StandardItemModelOfFactoryLabels)->Unit(benchmark::kMillisecond);

/// The shot's panel built, shown and painted; the caller deletes it.
kesp::ui::composition::CompositionPanelWidget* OpenPanel(const Shot& shot)
{
    auto* panel = new kesp::ui::composition::CompositionPanelWidget(shot.model, nullptr);
    panel->resize(1100, 600);
    panel->show();
    QApplication::processEvents();
    panel->repaint();
    return panel;
}

/// A plain item model of the rows below `root`, nested the same way, shown and painted in a
/// bare tree view; the caller deletes both.
std::pair<QTreeView*, QStandardItemModel*> OpenBareTreeView(const std::shared_ptr<TreeItem>& root)
{
    auto* plain = new QStandardItemModel;
    auto* view = new QTreeView;
    CopyRows(root, plain->invisibleRootItem());
    view->setModel(plain);
    view->resize(1100, 600);
    view->show();
    QApplication::processEvents();
    view->repaint();
    return {view, plain};
}

// Opening a 1,000-layer shot's panel (construction, the model's reset, the first paint) against
// building and painting a plain item model of the same rows in a bare tree view.
void BM_OpenPanel(benchmark::State& state)
{
    Shot shot(int(state.range(0)));
    shot.model->SetDispatchMode(CommonModel::DispatchBroadcast);
    for (auto _ : state) {
        auto* panel = OpenPanel(shot);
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
        const auto [view, plain] = OpenBareTreeView(root);
        state.PauseTiming();
        delete view;
        delete plain;
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenTreeViewOfSameRows)->Arg(1000)->Unit(benchmark::kMillisecond);

// Opening the panel of shots of 10, 100 and 1,000 layers against the bare tree view of the same
// rows, medians of five in one run, the two taken in turn. Goal: at most three times the bare
// view at every size.
void BM_OpenPanelGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({10, 100, 1000}, [&](zdbench::GrowthRow& row) {
            Shot shot(row.size);
            shot.model->SetDispatchMode(CommonModel::DispatchBroadcast);
            shot.model->Reset();
            zdbench::MeasureInterleaved(
                row, 5,
                [&] {
                    delete OpenPanel(shot);
                    QApplication::processEvents();
                },
                [&] {
                    // The rows the last open built; the next open drops them as it resets.
                    const auto [view, plain] = OpenBareTreeView(shot.model->PropertyTreeModel().RootItem());
                    delete view;
                    delete plain;
                    QApplication::processEvents();
                });
        });
        zdbench::PrintGrowth("Opening a composite-shot panel (build, reset, paint, close) against a bare tree view",
                             rows, 3.0);
    }
}
BENCHMARK(BM_OpenPanelGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

// One slider edit of the first layer's opacity in a shown timeline tree, from the slider to the
// repainted row (the edit's command, its messages, the events it posts and the row's paint),
// against setting the same value, showing it in the editor and repainting the row by hand, in
// shots of 10, 100 and 1,000 layers. Goal: at most 1.5 times the bare set-and-repaint.
void BM_OpacitySliderEditGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        bool failed = false;
        const auto rows = zdbench::MeasureSizes({10, 100, 1000}, [&](zdbench::GrowthRow& row) {
            if (failed)
                return;
            Shot shot(row.size);
            shot.model->Reset();
            const auto layer = shot.composition->Layers()[0];
            const auto opacity = shot.model->ItemForKey(TreeItem::MakePropertyKey(layer->ID(), "opacity"));
            if (!opacity) {
                state.SkipWithError("no opacity row");
                failed = true;
                return;
            }
            opacity->SetEditor(FloatEditor(0.f, 100.f, 0.f, 100.f, 1, QString(), QStringLiteral("%"), true), nullptr);
            for (auto row = opacity; row && row->RowKindOf() != TreeItem::RowRoot; row = row->Parent())
                row->SetItemFlags(row->ItemFlags() | TreeItem::ItemInTree | TreeItem::ItemInTimeline);
            TimelinePropertyTree tree;
            tree.SetOptions(PropertyTree::OptionPersistentEditors);
            tree.SetTimelineModel(shot.model);
            tree.resize(700, 900);
            tree.show();
            QApplication::processEvents();
            const QModelIndex source = shot.model->PropertyTreeModel().IndexFromItem(opacity);
            QModelIndex shown = tree.FilterProxyModel()->mapFromSource(source.sibling(source.row(), 1));
            for (QModelIndex up = shown.parent(); up.isValid(); up = up.parent())
                tree.expand(up);
            tree.OpenRowEditors(shown.sibling(shown.row(), 0));
            QApplication::processEvents();
            auto* editor = qobject_cast<kesp::ui::kivo::DoubleEditorWidget*>(tree.indexWidget(shown));
            if (!editor) {
                state.SkipWithError("the opacity row has no slider editor");
                failed = true;
                return;
            }
            QSlider* slider = editor->Slider();
            const QRect rowRect = tree.visualRect(shown.sibling(shown.row(), 0)).united(tree.visualRect(shown));
            int step = 0;
            row.measured = zdbench::MedianMs(21, [&] {
                slider->setValue(100 + (++step % 2) * 10);
                tree.viewport()->repaint(rowRect);
                QApplication::processEvents();
            });
            row.bare = zdbench::MedianMs(21, [&] {
                const float value = float(100 + (++step % 2) * 10) / 10.f;
                layer->Properties()->SetStaticValue("opacity", PropertyValue(value));
                editor->SetValue(value);
                tree.viewport()->repaint(rowRect);
                QApplication::processEvents();
            });
        });
        if (failed)
            return;
        zdbench::PrintGrowth("One opacity slider edit to the repainted row against the bare set-and-repaint", rows,
                             1.5);
    }
}
BENCHMARK(BM_OpacitySliderEditGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

// Registering a tree of property rows in the row index, finding each row by key and by
// identifier and unregistering the tree, against the same work on plain maps holding a copy of
// each key and hashing identifiers with their own hash (as the index once did). Goal: at most
// the plain maps' time.
void BM_RowIndexGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({1000, 10000, 100000}, [](zdbench::GrowthRow& row) {
            const auto root = TreeItem::CreateRoot();
            std::vector<std::shared_ptr<TreeItem>> properties;
            for (int object = 0; object < row.size / 10; ++object) {
                const qvtl::QvID id = qvtl::QvID::Generate();
                const auto objectRow = TreeItem::CreateObjectItem(id, "Layer", TypeAssetLayer, 0);
                root->AppendChild(objectRow);
                for (int i = 0; i < 9; ++i) {
                    const std::string name = "property" + std::to_string(i);
                    properties.push_back(
                        TreeItem::CreatePropertyItem(id, QString::fromStdString(name), name, boost::any(), 0));
                    objectRow->AppendChild(properties.back());
                }
            }
            std::size_t found = 0;
            row.measured = zdbench::MedianMs(5, [&] {
                PluginHost::PropertyIndex index;
                index.Add(root);
                for (const auto& each : properties)
                    found += (index.FindByKey(each->Key()) == each) + (index.FindByID(each->ID()) == each);
                index.Remove(root);
            });
            row.bare = zdbench::MedianMs(5, [&] {
                std::unordered_map<qvtl::QvID, std::shared_ptr<TreeItem>> byID;
                std::unordered_map<std::string, std::weak_ptr<TreeItem>> byKey;
                std::vector<const std::shared_ptr<TreeItem>*> pending{&root};
                while (!pending.empty()) {
                    const std::shared_ptr<TreeItem>& each = *pending.back();
                    pending.pop_back();
                    byID.insert_or_assign(each->ID(), each);
                    if (!each->Key().empty())
                        byKey.insert_or_assign(each->Key(), each);
                    for (const auto& child : each->Children())
                        pending.push_back(&child);
                }
                for (const auto& each : properties) {
                    const auto keyed = byKey.find(each->Key());
                    const auto identified = byID.find(each->ID());
                    found += (keyed != byKey.end() && keyed->second.lock() == each)
                        + (identified != byID.end() && identified->second == each);
                }
                pending.push_back(&root);
                while (!pending.empty()) {
                    const std::shared_ptr<TreeItem>& each = *pending.back();
                    pending.pop_back();
                    const auto it = byID.find(each->ID());
                    if (it != byID.end() && it->second == each)
                        byID.erase(it);
                    const auto keyed = byKey.find(each->Key());
                    if (keyed != byKey.end() && !keyed->second.owner_before(each) && !each.owner_before(keyed->second))
                        byKey.erase(keyed);
                    for (const auto& child : each->Children())
                        pending.push_back(&child);
                }
            });
            benchmark::DoNotOptimize(found);
        });
        zdbench::PrintGrowth("Registering, finding and unregistering rows against plain maps", rows, 1.0);
    }
}
BENCHMARK(BM_RowIndexGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
