#pragma once

// A saved project whose shot shows a white picture through the OpenFX box blur of the test
// bundle "ZDTestEffects" (support/OfxTestBundles.h), for the tests of opening a project while
// the effect runtime is still describing its bundles.

#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/zelk/ofx/OfxPluginFactory.h"
#include "projectio/ProjectIO.h"

#include <QImage>
#include <QString>
#include <gtest/gtest.h>

namespace zdtest {

/// Writes the picture and the project into `folder`; the project's path. `currentScreen` is the
/// screen the project file names as the one shown.
inline QString WriteOfxBlurProject(const QString& folder, int currentScreen = 0)
{
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    EXPECT_TRUE(picture.save(folder + "/white.png"));
    using namespace kesp::ledra;
    auto project = Project::Create(AudioVideoSettings());
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(25);
    auto shot = CompositionAsset::Create(L"Shot", settings);
    auto image = ImageAsset::Create((folder + "/white.png").toStdWString());
    project->Assets().All().PushBack(image);
    project->Assets().All().PushBack(shot);
    project->Bin()->AppendAsset(image);
    project->Bin()->AppendAsset(shot);
    auto layer = AssetLayer::Create(image->ID(), L"White", 0, 25, true, true);
    layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    shot->Layers().PushBack(layer);
    auto blur = EffectInstance::Create(kesp::zelk::ofx::OfxPluginFactory::IdOf("org.zdtest.BoxBlur"),
                                       EffectInstance::VisualEffect, 0, L"Box Blur");
    blur->SetParent(layer->ID(), shot->ID(), 0);
    layer->Dazezov().PushBack(blur);
    const QString path = folder + "/blur.zavpx";
    EXPECT_TRUE(
        kesp::ui::common::ProjectIO::SaveProject(5000, path, project, currentScreen, QString(), QString(), false));
    return path;
}

} // namespace zdtest
