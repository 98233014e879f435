// The panel's layer menus in shots of 10, 100 and 1,000 layers: the first fill of the Parent menu
// against a bare QMenu of the same number of checkable entries with the same elided labels (goal:
// at most 1.5 times the bare menu), the same menu filled again with its entries kept, and a new camera from the
// "Camera" action (Ctrl+Alt+C) with the panel shown, undone after each run, against the 10-layer shot (goal: at
// most 1.5 times it).

#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "composition/actions/CompositionActions.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"

#include "bench/composition/MaskedLayerShot.h"
#include "bench/support/GrowthTable.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QUndoStack>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

using namespace kesp::ledra;
using namespace kesp::ui::common;
using kesp::ui::composition::CompositionActions;
using kesp::ui::composition::CompositionModel;

// A shot from the shared fixture, with its model and the actions under test. The panel is a bare
// QWidget that stands in as the actions' parent, so no layer tree or timeline adds to the times.
struct ShotInPanel {
    explicit ShotInPanel(int layers)
    {
        // Project and composition are null until this call fills them, so it has to come before
        // SetProject and the model.
        zdbench::MakeMaskedLayerShot(layers, project, composition, [](AssetLayer&) {});
        document->SetProject(project);
        model = CompositionModel::Create(document, composition);
        model->Reset();
        panel.resize(400, 300);
        panel.show();
        actions = CompositionActions::Create(model, &panel, composition->ID());
    }
    // The actions were created with the model and a pointer to the panel, so they go while both
    // still exist.
    ~ShotInPanel() { actions.reset(); }

    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<Project> project;
    std::shared_ptr<CompositionAsset> composition;
    std::shared_ptr<CompositionModel> model;
    QWidget panel;
    std::shared_ptr<CompositionActions> actions;
};

void BM_FillParentMenuGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<zdbench::GrowthRow> refills;
        const auto rows = zdbench::MeasureSizes({10, 100, 1000}, [&](zdbench::GrowthRow& row) {
            ShotInPanel shot(row.size);
            const auto& second = shot.composition->Layers()[1];
            SelectionChangedMsg select(TypeAssetLayer, second->ID(), second->ID());
            shot.model->Notify(select);
            // The first fill of a menu: a fresh set of actions each run, made outside the timing.
            std::vector<double> fills;
            for (int run = 0; run < 9; ++run) {
                // Replacing the set also drops the previous run's set. Both happen before the
                // clock starts, so the fill alone is counted.
                shot.actions = CompositionActions::Create(shot.model, &shot.panel, shot.composition->ID());
                const auto start = std::chrono::steady_clock::now();
                shot.actions->FillParentMenu();
                fills.push_back(zdbench::ElapsedMs(start));
            }
            row.measured = zdbench::Median(fills);
            // The last of the nine sets has had its menu filled once, so these runs refill an
            // existing menu. The 0.0 is a placeholder until the bare time is known.
            refills.push_back({row.size, zdbench::MedianMs(9, [&] { shot.actions->FillParentMenu(); }), 0.0});
            QMenu* parentMenu = shot.actions->LayerMenu(CompositionActions::ParentMenu);
            // Ten layers give 11 entries, one for None and one per layer. The menu is a local, so
            // its construction and destruction are timed along with the entries.
            row.bare = zdbench::MedianMs(9, [&] {
                QMenu menu(&shot.panel);
                const QFontMetrics metrics(menu.font());
                menu.addAction(QStringLiteral("None"))->setCheckable(true);
                for (std::size_t i = 0; i < shot.composition->Layers().size(); ++i) {
                    const QString name = metrics.elidedText(
                        QString::fromStdWString(shot.composition->Layers()[i]->Name()), Qt::ElideRight, 250);
                    menu.addAction(QStringLiteral("%1. %2").arg(i + 1).arg(name))->setCheckable(true);
                }
            });
            benchmark::DoNotOptimize(parentMenu->actions().size());
        });
        zdbench::PrintGrowth("Filling the Parent menu, against a bare menu of as many checkable entries", rows, 1.5);
        // Both tables share one bare time per size. Pairing by index works because each size adds
        // one refill row, in the same order as rows.
        for (std::size_t i = 0; i < refills.size(); ++i)
            refills[i].bare = rows[i].bare;
        zdbench::PrintGrowth("Filling the same Parent menu again (entries kept), against the bare menu", refills, 1.5);
    }
}
BENCHMARK(BM_FillParentMenuGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_NewCameraGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        // Kept outside the callback so that the 10-layer time carries over to the larger shots.
        // Size 10 must stay first, as a row measured before it would get a bare time of 0. With 4
        // ms for 10 layers, 1,000 layers may take up to 6 ms.
        double tenLayers = 0.0;
        const auto rows = zdbench::MeasureSizes({10, 100, 1000}, [&](zdbench::GrowthRow& row) {
            ShotInPanel shot(row.size);
            QAction* camera = nullptr;
            for (QAction* action : shot.actions->NewLayerGroup()->actions()) {
                // The action is found by its data, not by its text or position. The group has to
                // hold one with the value 2, since the trigger below goes through this pointer.
                if (action->data().toInt() == 2)
                    camera = action;
            }
            QUndoStack& stack = *shot.document->CommandProcessor().UndoStack();
            row.measured = zdbench::MedianMs(9, [&] {
                camera->trigger();
                QApplication::processEvents();
            });
            // New cameras pile up over the timed runs and are taken back together here, outside
            // the timing.
            while (stack.canUndo())
                stack.undo();
            if (row.size == 10)
                tenLayers = row.measured;
            row.bare = tenLayers;
        });
        zdbench::PrintGrowth("A new camera layer from the panel, against the 10-layer shot", rows, 1.5);
    }
}
BENCHMARK(BM_NewCameraGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
