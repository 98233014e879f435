// What the rows of a large particle effect cost: a shot whose one particle layer holds 1, 10 and
// 100 root emitters, each with 3 particle systems and 2 mobile emitters of 2 systems, its rows
// built (the model reset, once, by the panel as it is made) and shown in the shot's panel, against a plain item model
// of the same labels in the same tree shape shown in a bare tree view. Goal: at most 3 times the
// bare work (10 root emitters is the size that matters). Both trees open collapsed: expanding
// every row of the panel opens a value editor per property row, which is the inspector's own cost.

#include "common/rows/PropertyIndex.h"
#include "common/rows/TreeItem.h"
#include "composition/panel/CompositionPanelWidget.h"

#include "bench/support/GrowthTable.h"
#include "bench/support/ParticleShot.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace kesp::ledra;
using namespace kesp::pyxa;
using kesp::ui::composition::CompositionModel;
using kesp::ui::composition::CompositionPanelWidget;

using zdbench::ParticleShot;

/// The labels of a row and every row under it, as plain items in the same shape; the number of
/// rows copied.
int CopyRows(const std::shared_ptr<kesp::ui::common::TreeItem>& top, QStandardItem* into)
{
    int rows = 0;
    std::vector<std::pair<const kesp::ui::common::TreeItem*, QStandardItem*>> pending{{top.get(), into}};
    while (!pending.empty()) {
        const auto [item, parent] = pending.back();
        pending.pop_back();
        for (const auto& child : item->Children()) {
            auto* copy = new QStandardItem(child->Label());
            parent->appendRow(copy);
            ++rows;
            pending.emplace_back(child.get(), copy);
        }
    }
    return rows;
}

void BM_ParticleRowsGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({1, 10, 100}, [&](zdbench::GrowthRow& row) {
            ParticleShot shot(row.size);
            row.measured = zdbench::MedianMs(3, [&] {
                // The panel rebuilds the model's rows from the shot as it is made.
                CompositionPanelWidget panel(shot.model, nullptr);
                panel.resize(1100, 600);
                panel.show();
                QApplication::processEvents();
            });
            shot.model->Reset();
            QStandardItemModel plain;
            const int copied = CopyRows(shot.model->Rows().FindByID(shot.layer->ID()), plain.invisibleRootItem());
            if (copied < row.size * 7)
                state.SkipWithError("the particle rows were not built");
            row.bare = zdbench::MedianMs(3, [&] {
                QStandardItemModel model;
                CopyRows(shot.model->Rows().FindByID(shot.layer->ID()), model.invisibleRootItem());
                QTreeView view;
                view.setModel(&model);
                view.resize(1100, 600);
                view.show();
                QApplication::processEvents();
            });
        });
        zdbench::PrintGrowth("Building and showing a particle effect's rows against a plain model of the same labels",
                             rows, 3.0);
    }
}
BENCHMARK(BM_ParticleRowsGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
