#pragma once

// A small shot for the engine's export paths: 64 x 48 at 25 frames a second and 10 frames, one
// red plane of 32 x 24 at 50 % opacity, in the shot's centre or at `position`, and an engine
// over the project on the shared test context.

#include "support/GLTestContext.h"

#include "engines/glarn/Glarn.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"

#include <memory>
#include <optional>

namespace zdtest {

struct HalfRedPlaneShot {
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    std::shared_ptr<kesp::ledra::Project> project;
    std::shared_ptr<kesp::ledra::CompositionAsset> composition;
    std::shared_ptr<kesp::glarn::Glarn> engine;

    explicit HalfRedPlaneShot(std::optional<qvtl::matl::QvPoint<3, float>> position = std::nullopt)
    {
        using namespace kesp::ledra;
        SharedGLContext();
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetWidth(kWidth);
        settings.SetHeight(kHeight);
        settings.SetFrameCount(10);
        project = Project::Create(settings);
        composition = CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(composition);
        engine = kesp::glarn::Glarn::Create({}, nullptr, "test", "test", false, false, false);
        engine->SetProject(project);
        auto solid = SolidAsset::Create(L"Plane", KespColor(1, 0, 0, 1, false), 32, 24, 1.0);
        project->Assets().All().PushBack(solid);
        auto layer = AssetLayer::Create(solid->ID(), L"Layer", 0, 100, true, false);
        layer->Properties()->SetStaticValue("opacity", PropertyValue(50.0f));
        if (position)
            layer->Properties()->SetStaticValue("position", PropertyValue(*position));
        layer->SetParentCompositionID(composition->ID());
        composition->Layers().Insert(0, layer);
    }
};

} // namespace zdtest
