#pragma once

// The shots the composite-shot benchmarks open: a shot of masked layers with its model registered
// in the document's model manager, and a shot of plane layers shown in its panel.

#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/ModelManager.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "composition/panel/CompositionPanelWidget.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/KespColor.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "inspector/TimelinePropertyTree.h"

#include "bench/composition/MaskedLayerShot.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QHash>
#include <QList>
#include <QUndoStack>

#include <memory>

namespace zdbench {

/// Runs the event loop's turns until one finds nothing to do (at most `turns`). One turn is not
/// enough to show a change: a view lays out a changed model on its loop's next turn and only then
/// asks for the paint, which waits for the turn after. Both sides of a benchmark settle alike, so
/// that each times its change up to the screen, and neither starts with a paint left from a run
/// before.
inline void SettleEvents(int turns = 20)
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    for (int turn = 0; turn < turns && dispatcher->processEvents(QEventLoop::AllEvents); ++turn) { }
}

/// A shot of `layers` masked layers (see MakeMaskedLayerShot) with its model, reset and known to
/// the document's model manager, as the panels find it.
struct MaskedShotModel {
    explicit MaskedShotModel(int layers)
    {
        using namespace kesp::ui::common;
        MakeMaskedLayerShot(layers, project, composition);
        document->SetProject(project);
        model = kesp::ui::composition::CompositionModel::Create(document, composition);
        model->SetDispatchMode(CommonModel::DispatchBroadcast);
        document->SetModelManager(
            std::make_shared<ModelManager>(document, &kesp::ui::composition::CompositionModel::Create));
        document->ModelManager()->Remove(composition->ID());
        document->ModelManager()->Add(model);
        model->Reset();
    }

    void Select(const QHash<int, QList<qvtl::QvID>>& selection) const
    {
        kesp::ui::common::SelectionChangedMsg message(selection, kesp::ui::common::TypeNone, qvtl::QvID::Null(), 0, 0);
        model->Notify(message);
    }

    QUndoStack& Stack() const { return *document->CommandProcessor().UndoStack(); }

    std::shared_ptr<kesp::ui::common::KespDocument> document = std::make_shared<kesp::ui::common::KespDocument>();
    std::shared_ptr<kesp::ledra::Project> project;
    std::shared_ptr<kesp::ledra::CompositionAsset> composition;
    std::shared_ptr<kesp::ui::composition::CompositionModel> model;
};

/// A shot of `layers` layers of one red plane, 1,000 frames at 25 fps, shown in its panel.
struct PlaneShotPanel {
    explicit PlaneShotPanel(int layers)
    {
        using namespace kesp::ledra;
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(1000);
        project = Project::Create(settings);
        composition = CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(composition);
        plane = SolidAsset::Create(L"Plane", KespColor(1, 0, 0, 1, false), 64, 48, 1.0);
        project->Assets().All().PushBack(plane);
        for (int i = 0; i < layers; ++i) {
            auto layer = AssetLayer::Create(plane->ID(), L"Layer", 0, 1000, true, false);
            layer->SetParentComposition(composition->ID(), std::static_pointer_cast<LayerContainer>(composition));
            composition->Layers().PushBack(layer);
        }
        document->SetProject(project);
        model = kesp::ui::composition::CompositionModel::Create(document, composition);
        model->SetDispatchMode(kesp::ui::common::CommonModel::DispatchBroadcast);
        model->Reset();
        panel = std::make_unique<kesp::ui::composition::CompositionPanelWidget>(model, nullptr);
        panel->resize(1100, 600);
        panel->show();
        QApplication::processEvents();
        tree = panel->findChild<kesp::ui::common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties"));
    }

    std::shared_ptr<kesp::ui::common::KespDocument> document = std::make_shared<kesp::ui::common::KespDocument>();
    std::shared_ptr<kesp::ledra::Project> project;
    std::shared_ptr<kesp::ledra::CompositionAsset> composition;
    std::shared_ptr<kesp::ledra::SolidAsset> plane;
    std::shared_ptr<kesp::ui::composition::CompositionModel> model;
    std::unique_ptr<kesp::ui::composition::CompositionPanelWidget> panel;
    kesp::ui::common::TimelinePropertyTree* tree = nullptr;
};

} // namespace zdbench
