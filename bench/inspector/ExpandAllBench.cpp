// Expanding every row of a particle effect in the composite-shot panel, whose rows open a value
// editor each, against the same labels in a plain item model shown in a bare tree view doing
// the same expansions (no editors: the floor of any tree). The effect's one layer holds 1, 10 and
// 100 root emitters, each with 3 particle systems and 2 mobile emitters of 2 systems (about 600
// rows an emitter):
// - one click on the layer's row whose rows are all marked expanded, which shows all of them;
// - every row expanded one click at a time, top down, the event loop run after each (1 and 10
//   emitters; "all" as the first argument adds 100, which takes minutes).
// Each size prints the median of 5 runs taken in turn with the baseline's, and the growth from
// the previous size: linear is about 10x per 10x. Needs a display: run under xvfb-run.

#include "bench/support/GrowthTable.h"
#include "bench/support/ParticleShot.h"

#include "common/rows/PropertyIndex.h"
#include "common/rows/TreeItem.h"
#include "composition/panel/CompositionPanelWidget.h"
#include "inspector/TimelinePropertyTree.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTreeView>

#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

using kesp::ui::common::TimelinePropertyTree;
using kesp::ui::common::TreeItem;
using kesp::ui::composition::CompositionPanelWidget;

/// The labels of the rows under `top`, as plain items in the same shape.
void CopyRows(const std::shared_ptr<TreeItem>& top, QStandardItem* into)
{
    std::vector<std::pair<const TreeItem*, QStandardItem*>> pending{{top.get(), into}};
    while (!pending.empty()) {
        const auto [item, parent] = pending.back();
        pending.pop_back();
        for (const auto& child : item->Children()) {
            auto* copy = new QStandardItem(child->Label());
            parent->appendRow({copy, new QStandardItem()});
            pending.emplace_back(child.get(), copy);
        }
    }
}

/// Marks every row under the layer's row expanded in the panel's tree, the layer's row itself
/// collapsed.
void MarkExpandedBelow(const std::shared_ptr<TreeItem>& layerRow)
{
    std::vector<std::shared_ptr<TreeItem>> pending{layerRow};
    while (!pending.empty()) {
        const std::shared_ptr<TreeItem> row = pending.back();
        pending.pop_back();
        if (!row->Children().empty())
            row->SetStateFlags(TreeItem::StateExpanded, row != layerRow);
        for (const auto& child : row->Children())
            pending.push_back(child);
    }
}

/// Expands the rows of the view one at a time, top down, running the event loop after each.
void ExpandOneByOne(QTreeView& view)
{
    for (QModelIndex at = view.model()->index(0, 0, view.rootIndex()); at.isValid(); at = view.indexBelow(at)) {
        if (!view.model()->hasChildren(at) || view.isExpanded(at))
            continue;
        view.expand(at);
        QApplication::processEvents();
    }
}

int ShownRows(QTreeView& view)
{
    int rows = 0;
    for (QModelIndex at = view.model()->index(0, 0, view.rootIndex()); at.isValid(); at = view.indexBelow(at))
        ++rows;
    return rows;
}

/// One run on the panel: made and shown untimed, `expand` timed until the event loop is idle.
double PanelRun(zdbench::ParticleShot& shot, bool restore, int* rows)
{
    // The panel builds the model's rows afresh as it is made: every run starts collapsed.
    CompositionPanelWidget panel(shot.model, nullptr);
    panel.resize(1100, 600);
    panel.show();
    QApplication::processEvents();
    if (restore)
        MarkExpandedBelow(shot.model->Rows().FindByID(shot.layer->ID()));
    auto* tree = panel.findChild<TimelinePropertyTree*>(QStringLiteral("treeViewProperties"));
    const double ms = zdbench::TimeMs([&] {
        if (restore)
            tree->expand(tree->model()->index(0, 0, tree->rootIndex()));
        else
            ExpandOneByOne(*tree);
        QApplication::processEvents();
    });
    *rows = ShownRows(*tree);
    return ms;
}

double BareRun(const std::shared_ptr<TreeItem>& layerRow, bool restore)
{
    QStandardItemModel model;
    auto* top = new QStandardItem(layerRow->Label());
    model.invisibleRootItem()->appendRow({top, new QStandardItem()});
    CopyRows(layerRow, top);
    QTreeView view;
    view.setModel(&model);
    view.resize(1100, 600);
    view.show();
    QApplication::processEvents();
    return zdbench::TimeMs([&] {
        if (restore)
            view.expandAll();
        else
            ExpandOneByOne(view);
        QApplication::processEvents();
    });
}

zdbench::GrowthRow Measure(int emitters, bool restore)
{
    zdbench::GrowthRow row;
    row.size = emitters;
    zdbench::ParticleShot shot(emitters);
    std::vector<double> measured, bare;
    int rows = 0;
    for (int round = 0; round < 5; ++round) {
        // The order swapped every round, so that a busy machine weighs on both alike.
        if (round % 2 == 0)
            measured.push_back(PanelRun(shot, restore, &rows));
        bare.push_back(BareRun(shot.model->Rows().FindByID(shot.layer->ID()), restore));
        if (round % 2 == 1)
            measured.push_back(PanelRun(shot, restore, &rows));
    }
    row.measured = zdbench::Median(measured);
    row.bare = zdbench::Median(bare);
    std::printf("  %d emitters: %d rows shown\n", emitters, rows);
    std::fflush(stdout);
    return row;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const bool all = argc > 1 && std::strcmp(argv[1], "all") == 0;
    zdbench::PrintLoad();
    bool met = true;
    std::vector<zdbench::GrowthRow> restored;
    for (int emitters : {1, 10, 100})
        restored.push_back(Measure(emitters, true));
    met = zdbench::PrintSizeGrowth("One click showing every row of the effect (size: root emitters)", restored, 1.5)
        && met;
    std::vector<zdbench::GrowthRow> clicked;
    for (int emitters : {1, 10, 100})
        if (emitters < 100 || all)
            clicked.push_back(Measure(emitters, false));
    met = zdbench::PrintSizeGrowth("Every row expanded one click at a time (size: root emitters)", clicked, 1.5) && met;
    zdbench::PrintLoad();
    return met ? 0 : 1;
}
