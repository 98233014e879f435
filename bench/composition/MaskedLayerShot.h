#pragma once

// The shot the composite-shot benchmarks grow: layers of 250 frames at 25 fps, each with a
// four-point mask and one opacity keyframe.

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/KeyFrame.h"

#include <functional>
#include <memory>

namespace zdbench {

/// A project holding one shot of `layers` masked layers; `dress` adds to each layer before it
/// joins the shot.
inline void MakeMaskedLayerShot(int layers, std::shared_ptr<kesp::ledra::Project>& project,
                                std::shared_ptr<kesp::ledra::CompositionAsset>& shot,
                                const std::function<void(kesp::ledra::AssetLayer&)>& dress = {})
{
    using namespace kesp::ledra;
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(250);
    project = Project::Create(settings);
    shot = CompositionAsset::Create(L"Shot", settings);
    project->Assets().All().PushBack(shot);
    for (int i = 0; i < layers; ++i) {
        auto layer = AssetLayer::Create(qvtl::QvID::Null(), L"Layer", 0, 250, true, true);
        auto mask = Mask::Create(layer->ID(), L"Mask");
        for (const auto& at : {qvtl::matl::QvPoint<2, float>{0, 0}, qvtl::matl::QvPoint<2, float>{10, 0},
                               qvtl::matl::QvPoint<2, float>{10, 10}, qvtl::matl::QvPoint<2, float>{0, 10}})
            mask->Path()->Points().PushBack(PathPoint::Create(mask->Path()->ID(), at));
        layer->Masks().PushBack(mask);
        layer->Properties()->KeyFrames("opacity").Add(KeyFrame::Create(0, PropertyValue(100.0f), 0));
        if (dress)
            dress(*layer);
        layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
        shot->Layers().PushBack(layer);
    }
}

} // namespace zdbench
