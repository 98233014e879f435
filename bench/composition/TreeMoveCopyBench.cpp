// What moving and copying layer rows of the composite-shot tree and pasting layers cost with the
// panel shown and the tree collapsed: the bottom 10, 100 and 1,000 layers of a shot that holds
// 1,000 more are moved to the top, copied to the top and pasted, against a bare item model in a
// shown tree view moving or inserting as many rows one by one, and against the layer copies
// inserted directly.

#include "commands/InsertLayerCmd.h"
#include "common/CommandProcessor.h"
#include "common/CommandTransaction.h"
#include "common/DataType.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "composition/dragdrop/PasteUtilities.h"
#include "composition/dragdrop/TreeDropDelegate.h"
#include "composition/panel/CompositionPanelWidget.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/KespColor.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "inspector/TimelinePropertyTree.h"

#include "bench/composition/ShotFixtures.h"
#include "bench/support/GrowthTable.h"

#include <QApplication>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTreeView>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace kesp::ledra;
using namespace kesp::ui::common;
using kesp::ui::composition::CompositionModel;

constexpr int kOthers = 1000;

struct LayerShot : zdbench::PlaneShotPanel {
    explicit LayerShot(int layers)
        : PlaneShotPanel(layers)
    {
        tree->collapseAll();
        drop = std::make_unique<kesp::ui::composition::TreeDropDelegate>(tree);
        zdbench::SettleEvents();
    }

    /// The identifiers of the bottom `count` layers, top first.
    QList<qvtl::QvID> Bottom(int count) const
    {
        QList<qvtl::QvID> ids;
        const auto& layers = composition->Layers();
        for (std::size_t i = layers.Count() - static_cast<std::size_t>(count); i < layers.Count(); ++i)
            ids.append(layers[i]->ID());
        return ids;
    }
    QList<std::shared_ptr<AbstractLayer>> BottomLayers(int count) const
    {
        QList<std::shared_ptr<AbstractLayer>> bottom;
        const auto& layers = composition->Layers();
        for (std::size_t i = layers.Count() - static_cast<std::size_t>(count); i < layers.Count(); ++i)
            bottom.append(layers[i]);
        return bottom;
    }
    void UndoAll()
    {
        QUndoStack* undo = document->CommandProcessor().UndoStack();
        while (undo->canUndo())
            undo->undo();
        zdbench::SettleEvents();
    }
    /// The median wall time of `runs` calls of `work`, each undone afterwards outside the timing.
    /// The undo selects what it puts back and scrolls to it; each run starts again from the
    /// selection and the scroll position the first started from, as a drag that drops in view does.
    double MedianOfUndone(int runs, const std::function<void()>& work)
    {
        const QHash<int, QList<qvtl::QvID>> selection = model->Selection();
        const int scroll = tree->verticalScrollBar()->value();
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) {
            const auto start = std::chrono::steady_clock::now();
            work();
            times.push_back(zdbench::ElapsedMs(start));
            UndoAll();
            if (model->Selection() != selection) {
                SelectionChangedMsg message(selection, TypeNone, qvtl::QvID::Null(), 0, 0);
                model->Notify(message);
            }
            tree->verticalScrollBar()->setValue(scroll);
            zdbench::SettleEvents();
        }
        return zdbench::Median(std::move(times));
    }

    std::unique_ptr<kesp::ui::composition::TreeDropDelegate> drop;
};

/// A bare item model of `rows` rows of `children` children each, shown in a tree view.
struct BareTree {
    BareTree(int rows, int children)
    {
        for (int i = 0; i < rows; ++i) {
            auto* row = new QStandardItem(QStringLiteral("Layer"));
            for (int c = 0; c < children; ++c)
                row->appendRow(new QStandardItem(QStringLiteral("Property")));
            items.appendRow(row);
        }
        view.setModel(&items);
        view.resize(1100, 600);
        view.show();
        zdbench::SettleEvents();
    }
    QStandardItemModel items;
    QTreeView view;
};

// Goal: a move at most 3 times the bare row moves.
void BM_TreeDropMoveGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({10, 100, 1000}, [&](zdbench::GrowthRow& row) {
            LayerShot shot(kOthers + row.size);
            kesp::ui::common::DropManager::DropData data;
            data.dropIndex = 0;
            const auto ids = shot.Bottom(row.size);
            row.measured = shot.MedianOfUndone(3, [&] {
                shot.drop->DropMove({{DataType(TypeAnyLayer), ids}}, data);
                zdbench::SettleEvents();
            });
            BareTree bare(kOthers + row.size, 15);
            row.bare = zdbench::MedianMs(3, [&] {
                for (int i = 0; i < row.size; ++i)
                    bare.items.insertRow(i, bare.items.takeRow(bare.items.rowCount() - 1));
                zdbench::SettleEvents();
            });
        });
        zdbench::PrintGrowth("Layer rows moved to the top of the tree against a bare model moving as many rows", rows,
                             3.0);
    }
}
BENCHMARK(BM_TreeDropMoveGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

// Goal: a copy at most 3 times the bare inserts of rows of 15 children.
void BM_TreeDropCopyGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({10, 100, 1000}, [&](zdbench::GrowthRow& row) {
            LayerShot shot(kOthers + row.size);
            kesp::ui::common::DropManager::DropData data;
            data.dropIndex = 0;
            const auto ids = shot.Bottom(row.size);
            row.measured = shot.MedianOfUndone(3, [&] {
                shot.drop->DropCopy({{DataType(TypeAnyLayer), ids}}, data);
                zdbench::SettleEvents();
            });
            BareTree bare(kOthers + row.size, 15);
            // The copies are taken out again after each run outside the timing, as the product's
            // undo is.
            std::vector<double> times;
            for (int run = 0; run < 3; ++run) {
                const auto start = std::chrono::steady_clock::now();
                for (int i = 0; i < row.size; ++i) {
                    auto* added = new QStandardItem(QStringLiteral("Layer"));
                    for (int c = 0; c < 15; ++c)
                        added->appendRow(new QStandardItem(QStringLiteral("Property")));
                    bare.items.insertRow(i, added);
                }
                zdbench::SettleEvents();
                times.push_back(zdbench::ElapsedMs(start));
                bare.items.removeRows(0, row.size);
                zdbench::SettleEvents();
            }
            row.bare = zdbench::Median(std::move(times));
        });
        zdbench::PrintGrowth("Layer rows copied to the top of the tree against bare inserts of as many rows", rows,
                             3.0);
    }
}
BENCHMARK(BM_TreeDropCopyGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

// Goal (a guess): a paste at most 1.5 times copying the layers and pushing their inserts.
void BM_PasteLayersGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({10, 100, 1000}, [&](zdbench::GrowthRow& row) {
            LayerShot shot(kOthers + row.size);
            const auto layers = shot.BottomLayers(row.size);
            row.measured = shot.MedianOfUndone(3, [&] {
                QHash<int, QList<qvtl::QvID>> pasted;
                kesp::ui::composition::PasteUtilities::PasteLayers(shot.model, layers, pasted);
                zdbench::SettleEvents();
            });
            row.bare = shot.MedianOfUndone(3, [&] {
                {
                    CommandTransaction transaction(shot.model, QStringLiteral("Paste Layer(s)"));
                    std::size_t index = 0;
                    for (const auto& layer : layers)
                        CommonModel::Push(
                            shot.model,
                            new InsertLayerCmd(shot.model, AbstractLayer::Copy(*layer, 0), shot.composition, index++));
                }
                zdbench::SettleEvents();
            });
        });
        zdbench::PrintGrowth("Layers pasted against their copies inserted directly", rows, 1.5);
    }
}
BENCHMARK(BM_PasteLayersGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
