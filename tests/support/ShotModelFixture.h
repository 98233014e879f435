#pragma once

#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/InsertMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace zdtest {

/// A document with a project at 25 frames per second (100 frames) holding one composite shot
/// with one asset layer, and the shot's composition model (reset, broadcasting its messages).
class ShotModelFixture : public ::testing::Test {
protected:
    /// Builds the shot with its layer from `startFrame` to `endFrame`; `dressLayer`, when given,
    /// runs on `layer` before the layer enters the shot.
    void BuildShot(int startFrame, int endFrame, const std::function<void()>& dressLayer = {})
    {
        using namespace kesp::ledra;
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(100);
        project = Project::Create(settings);
        shot = CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(shot);
        layer = AssetLayer::Create(qvtl::QvID::Null(), L"Layer", startFrame, endFrame, true, true);
        layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
        if (dressLayer)
            dressLayer();
        shot->Layers().PushBack(layer);
        document->SetProject(project);
        model = kesp::ui::composition::CompositionModel::Create(document, shot);
        model->SetDispatchMode(kesp::ui::common::CommonModel::DispatchBroadcast);
        model->Reset();
    }

    /// Adds the layer on top of the shot and tells the model, as an insert command would.
    std::shared_ptr<kesp::ledra::AbstractLayer> AddLayer(const std::shared_ptr<kesp::ledra::AbstractLayer>& added)
    {
        using namespace kesp::ledra;
        added->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
        shot->Layers().PushBack(added);
        kesp::ui::common::InsertMsg insert(kesp::ui::common::DataUtilities::LayerDataType(added->Type()), added,
                                           shot->ID(), shot->Layers().size() - 1);
        model->Notify(insert);
        return added;
    }

    /// Makes exactly these layers the model's selection, each under its layer kind.
    void SelectLayers(const QList<std::shared_ptr<kesp::ledra::AbstractLayer>>& layers)
    {
        QHash<int, QList<qvtl::QvID>> selection;
        for (const auto& each : layers)
            selection[kesp::ui::common::DataUtilities::LayerDataType(each->Type())].append(each->ID());
        kesp::ui::common::SelectionChangedMsg message(selection, kesp::ui::common::TypeNone, qvtl::QvID::Null(), 0, 0);
        model->Notify(message);
    }

    std::shared_ptr<kesp::ui::common::KespDocument> document = std::make_shared<kesp::ui::common::KespDocument>();
    std::shared_ptr<kesp::ledra::Project> project;
    std::shared_ptr<kesp::ledra::CompositionAsset> shot;
    std::shared_ptr<kesp::ledra::AssetLayer> layer;
    std::shared_ptr<kesp::ui::composition::CompositionModel> model;
};

} // namespace zdtest
