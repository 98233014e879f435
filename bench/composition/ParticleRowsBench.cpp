// What the rows of a large particle effect cost: a shot whose one particle layer holds 1, 10 and
// 100 root emitters, each with 3 particle systems and 2 mobile emitters of 2 systems, its rows
// built (the model reset, once, by the panel as it is made) and shown in the shot's panel, against a plain item model
// of the same labels in the same tree shape shown in a bare tree view. Goal: at most 3 times the
// bare work (10 root emitters is the size that matters). Both trees open collapsed: expanding
// every row of the panel opens a value editor per property row, which is the inspector's own cost.

#include "app/KespDocument.h"
#include "common/CommonModel.h"
#include "composition/CompositionModel.h"
#include "composition/panel/CompositionPanelWidget.h"
#include "dazezov/PropertyIndex.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/pyxa/Pyxa.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"
#include "inspector/TreeItem.h"

#include "bench/support/GrowthTable.h"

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

struct ParticleShot {
    explicit ParticleShot(int rootEmitters)
    {
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(250);
        project = Project::Create(settings);
        composition = CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(composition);
        layer = Pyxa::CreateEffect3DLayer(EffectGUID::Particle3DEffect, nullptr, 1920, 1080);
        layer->SetParentComposition(composition->ID(), std::static_pointer_cast<LayerContainer>(composition));
        auto& effect = static_cast<Particle3DEffect&>(*layer->Effect());
        // Only the emitters made here, not the new layer's own.
        effect.RootEmitterSystems().Clear();
        for (int e = 0; e < rootEmitters; ++e) {
            auto root = RootEmitterSystem::Create(L"Emitter");
            root->SetParentID(effect.ID());
            for (int s = 0; s < 3; ++s) {
                auto system = ParticleSystem::Create(L"System");
                system->SetParentID(root->ID());
                root->ParticleSystems().PushBack(system);
            }
            for (int m = 0; m < 2; ++m) {
                auto mobile = FreeEmitterSystem::Create(L"Mobile Emitter");
                mobile->SetParentID(root->ID());
                for (int s = 0; s < 2; ++s) {
                    auto system = ParticleSystem::Create(L"System");
                    system->SetParentID(mobile->ID());
                    mobile->ParticleSystems().PushBack(system);
                }
                root->FreeEmitterSystems().PushBack(mobile);
            }
            effect.RootEmitterSystems().PushBack(root);
        }
        composition->Layers().PushBack(layer);
        document->SetProject(project);
        model = CompositionModel::Create(document, composition);
        model->SetDispatchMode(kesp::ui::common::CommonModel::DispatchBroadcast);
    }

    std::shared_ptr<kesp::ui::common::KespDocument> document = std::make_shared<kesp::ui::common::KespDocument>();
    std::shared_ptr<Project> project;
    std::shared_ptr<CompositionAsset> composition;
    std::shared_ptr<Effect3DLayer> layer;
    std::shared_ptr<CompositionModel> model;
};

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
