#pragma once

#include "common/CommonModel.h"
#include "common/DataUtilities.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/GradeLayer.h"
#include "engines/ledra/layers/LightLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/layers/PointLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/testing/SampleProject.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zdtest {

/// The sample project with one more composite shot, "Edit", holding a layer of every kind that
/// the shared action groups read, and that shot's model. Layers are named; `Select` sets the
/// model's selection to the named layers, each under its own kind.
class SampleSelection {
public:
    SampleSelection()
    {
        using namespace kesp::ledra;
        project = testkit::SampleProject::Create();
        for (const auto& asset : project->Assets().All()) {
            if (asset->Type() == AssetType_Media)
                media = asset;
            if (asset->Type() == AssetType_Composition)
                nested = asset;
        }
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(100);
        shot = CompositionAsset::Create(L"Edit", settings);
        project->Assets().All().PushBack(shot);

        Add("media", AssetLayer::Create(media->ID(), L"media", 0, 100, true, true));
        Add("nested", AssetLayer::Create(nested->ID(), L"nested", 0, 100, true, true));
        Add("sound", AssetLayer::Create(media->ID(), L"sound", 0, 100, false, true));
        Add("silent", AssetLayer::Create(media->ID(), L"silent", 0, 100, false, false));
        Add("text", TextLayer::Create(L"text", 400, 100, 0, 100));
        Add("text2", TextLayer::Create(L"text2", 400, 100, 0, 100));
        Add("grade", GradeLayer::Create(L"grade", 1920, 1080, 0, 100));
        Add("camera", CameraLayer::Create(L"camera", 0, 100));
        Add("spot", LightLayer::Create(L"spot", LightType_Spot, 0, 100));
        Add("sun", LightLayer::Create(L"sun", LightType_Directional, 0, 100));
        Add("point", PointLayer::Create(L"point", 0, 100));
        Add("model", Model3DLayer::Create(L"model", 1920, 1080, 0, 100));

        document->SetProject(project);
        model = kesp::ui::composition::CompositionModel::Create(document, shot);
        model->SetDispatchMode(kesp::ui::common::CommonModel::DispatchLocal);
        model->Reset();
    }

    /// Selects the named layers (unknown names select a fresh identifier nobody knows).
    void Select(const std::vector<const char*>& names)
    {
        QHash<int, QList<qvtl::QvID>> selection;
        for (const char* name : names) {
            const auto it = layers.find(name);
            if (it == layers.end()) {
                selection[kesp::ui::common::TypeAssetLayer].append(qvtl::QvID::Generate());
                continue;
            }
            selection[kesp::ui::common::DataUtilities::LayerDataType(it->second->Type())].append(it->second->ID());
        }
        kesp::ui::common::SelectionChangedMsg message(selection, 1000, qvtl::QvID::Null(), 0, 2);
        model->Notify(message);
    }

    const kesp::ledra::LayerPtr& Layer(const char* name) const { return layers.at(name); }

    std::shared_ptr<kesp::ui::common::KespDocument> document = std::make_shared<kesp::ui::common::KespDocument>();
    std::shared_ptr<kesp::ledra::Project> project;
    std::shared_ptr<kesp::ledra::AbstractAsset> media;
    std::shared_ptr<kesp::ledra::AbstractAsset> nested;
    std::shared_ptr<kesp::ledra::CompositionAsset> shot;
    std::map<std::string, kesp::ledra::LayerPtr> layers;
    std::shared_ptr<kesp::ui::composition::CompositionModel> model;

private:
    void Add(const char* name, const kesp::ledra::LayerPtr& layer)
    {
        layer->SetParentComposition(shot->ID(), std::static_pointer_cast<kesp::ledra::LayerContainer>(shot));
        shot->Layers().PushBack(layer);
        layers.emplace(name, layer);
    }
};

} // namespace zdtest
