// The context menu of a layer row in shots of 10, 100 and 1,000 layers, prepared for the
// selection and shown and closed, against a bare QMenu of the same shown entries and sub-menus
// (the Parent menu holding one entry a layer), kept between showings as the panel keeps its
// menu, its Parent entries checked against the layers before each showing, shown and closed. Goal: at most twice the
// bare menu. The action states after selecting 10, 100 and 1,000 layers, against one bare query of the selection (the
// selected identifiers looked up in a map into a set). Goal: at most 30 times it.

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
#include <QApplication>
#include <QHash>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <set>
#include <unordered_map>

namespace {

using namespace kesp::ledra;
using namespace kesp::ui::common;
using kesp::ui::composition::CompositionActions;
using kesp::ui::composition::CompositionModel;

/// Closes the popup menu as soon as it runs.
void CloseWhenShown()
{
    QTimer::singleShot(0, [] {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
}

void BM_LayerContextMenuGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({10, 100, 1000}, [&](zdbench::GrowthRow& row) {
            std::shared_ptr<Project> project;
            std::shared_ptr<CompositionAsset> composition;
            zdbench::MakeMaskedLayerShot(row.size, project, composition, [](AssetLayer&) {});
            const auto document = std::make_shared<KespDocument>();
            document->SetProject(project);
            const auto model = CompositionModel::Create(document, composition);
            model->Reset();
            QWidget panel;
            panel.resize(400, 300);
            panel.show();
            const auto actions = CompositionActions::Create(model, &panel, composition->ID());
            const auto& first = composition->Layers()[0];
            SelectionChangedMsg select(TypeAssetLayer, first->ID(), first->ID());
            model->Notify(select);
            const QPoint at = panel.mapToGlobal(QPoint(20, 20));
            QStringList shown;
            row.measured = zdbench::MedianMs(5, [&] {
                CloseWhenShown();
                actions->BuildContextMenu(TypeAssetLayer, nullptr, at);
                QApplication::processEvents();
            });
            // The entries the panel's menu shows, read while it is open.
            CloseWhenShown();
            QTimer::singleShot(0, [&] {
                for (QAction* action : actions->ContextMenu()->actions()) {
                    if (!action->isSeparator() && action->isVisible())
                        shown.append(action->text());
                }
            });
            actions->BuildContextMenu(TypeAssetLayer, nullptr, at);
            // The bare menu is kept between showings, as the panel keeps its own: made once with
            // the same entries and a Parent entry per layer. Each showing passes over the layers
            // as the panel's Parent fill does, writing again only an entry whose layer's name
            // changed (none here), then shows and closes the menu.
            QMenu menu(&panel);
            QMenu* parents = nullptr;
            std::vector<std::pair<QAction*, std::wstring>> entries;
            for (const QString& text : shown) {
                if (text != QStringLiteral("Parent")) {
                    menu.addAction(text);
                    continue;
                }
                parents = menu.addMenu(text);
                parents->addAction(QStringLiteral("None"));
                // The selected layer is no parent of itself: the panel's menu leaves it out.
                for (std::size_t i = 1; i < composition->Layers().size(); ++i) {
                    const std::wstring& name = composition->Layers()[i]->Name();
                    entries.emplace_back(
                        parents->addAction(QStringLiteral("%1. %2").arg(i + 1).arg(QString::fromStdWString(name))),
                        name);
                }
            }
            row.bare = zdbench::MedianMs(5, [&] {
                for (std::size_t i = 0; i < entries.size(); ++i) {
                    const std::wstring& name = composition->Layers()[i + 1]->Name();
                    if (entries[i].second != name) {
                        entries[i].first->setText(
                            QStringLiteral("%1. %2").arg(i + 2).arg(QString::fromStdWString(name)));
                        entries[i].second = name;
                    }
                }
                CloseWhenShown();
                menu.exec(at);
                QApplication::processEvents();
            });
        });
        zdbench::PrintGrowth(
            "A layer row's context menu, prepared, shown and closed, against a bare menu of its entries", rows, 2.0);
    }
}
BENCHMARK(BM_LayerContextMenuGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_UpdateActionsGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({10, 100, 1000}, [&](zdbench::GrowthRow& row) {
            std::shared_ptr<Project> project;
            std::shared_ptr<CompositionAsset> composition;
            zdbench::MakeMaskedLayerShot(row.size, project, composition, [](AssetLayer&) {});
            const auto document = std::make_shared<KespDocument>();
            document->SetProject(project);
            const auto model = CompositionModel::Create(document, composition);
            model->Reset();
            QWidget panel;
            const auto actions = CompositionActions::Create(model, &panel, composition->ID());
            QHash<int, QList<qvtl::QvID>> selection;
            for (std::size_t i = 0; i < composition->Layers().size(); ++i)
                selection[TypeAssetLayer].append(composition->Layers()[i]->ID());
            SelectionChangedMsg select(selection, 1000, qvtl::QvID::Null(), 0, 2);
            model->Notify(select);
            row.measured = zdbench::MedianMs(5, [&] { actions->UpdateActions(); });
            // The bare query: every selected identifier looked up in a map of the layers, the
            // layers found gathered in a set.
            std::unordered_map<qvtl::QvID, std::shared_ptr<AbstractLayer>> byId;
            for (std::size_t i = 0; i < composition->Layers().size(); ++i)
                byId.emplace(composition->Layers()[i]->ID(), composition->Layers()[i]);
            std::size_t found = 0;
            row.bare = zdbench::MedianMs(5, [&] {
                std::set<std::shared_ptr<AbstractLayer>> layers;
                for (const qvtl::QvID& id : model->Selection().value(TypeAssetLayer)) {
                    const auto it = byId.find(id);
                    if (it != byId.end())
                        layers.insert(it->second);
                }
                found += layers.size();
            });
            benchmark::DoNotOptimize(found);
        });
        zdbench::PrintGrowth("The action states after a selection of layers, against one bare query of it", rows, 30.0);
    }
}
BENCHMARK(BM_UpdateActionsGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
