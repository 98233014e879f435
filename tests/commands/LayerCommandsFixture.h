#pragma once

#include "CommandFixture.h"

#include "common/ModelManager.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/tracking/Tracker.h"
#include "support/NewModelManager.h"

namespace zdtest {

/// The command fixture with a solid asset, a second (empty) composite shot, and the document's
/// model registry holding the fixture's composition model.
class LayerCommandsFixture : public CommandFixture {
protected:
    using Matrix4 = kesp::ledra::Matrix4;

    void SetUp() override
    {
        using namespace kesp::ledra;
        CommandFixture::SetUp();
        solid = SolidAsset::Create(L"Solid", KespColor(1, 0, 0, 1, false), 640, 360, 1.0);
        project->Assets().All().PushBack(solid);
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(250);
        other = CompositionAsset::Create(L"Other", settings);
        project->Assets().All().PushBack(other);
        auto manager = zdtest::NewModelManager(document);
        document->SetModelManager(manager);
        manager->Remove(composition->ID());
        manager->Add(model);
    }

    std::shared_ptr<kesp::ledra::AssetLayer> SolidLayer(const std::wstring& name) const
    {
        return kesp::ledra::AssetLayer::Create(solid->ID(), name, 0, 250, true, false);
    }
    /// Adds a layer to the composite shot as a loaded project has it: in the list and linked.
    void AddLinked(const std::shared_ptr<kesp::ledra::AbstractLayer>& added)
    {
        added->SetParentComposition(composition->ID(),
                                    std::static_pointer_cast<kesp::ledra::LayerContainer>(composition));
        composition->Layers().PushBack(added);
        if (added->Type() == kesp::ledra::LayerType_Asset)
            solid->Instances().Append(static_cast<kesp::ledra::AssetLayer&>(*added).AssetInstance());
        // The model caches only what it was told of: rebuild it from the shot.
        if (model && model->DispatchMode() != kesp::ui::common::CommonModel::DispatchSilent)
            model->Reset();
    }
    std::size_t SolidInstances() const { return solid->Instances().Count(); }

    /// Both composite shots' layers, in order, with their composite shot.
    QString Snapshot() const
    {
        kesp::ledra::XmlDocument xml;
        kesp::ledra::XmlNode root = xml.AppendRootElementNode(QStringLiteral("Root"));
        for (const auto& shot : {composition, other}) {
            for (const auto& each : shot->Layers())
                each->Serialize(root);
        }
        return xml.ToXmlString() + QString::number(SolidInstances());
    }

    Matrix4 World(const std::shared_ptr<kesp::ledra::AbstractLayer>& of) const
    {
        return of->WorldTransformationAtTime(of->PlayheadRelativeTime(project->Assets()), project, true);
    }

    std::shared_ptr<kesp::ledra::SolidAsset> solid;
    std::shared_ptr<kesp::ledra::CompositionAsset> other;
};

} // namespace zdtest
