#pragma once

#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"

#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace zdtest {

/// A 25 fps shot of `frames` frames whose one sound layer, "Tone", plays a half-scale 1 kHz tone
/// of `seconds` (a WAV that FFmpeg writes at `wav`, known to the project as `seconds` × 25
/// frames long) from frame `start` to `end`.
struct ToneShot {
    std::shared_ptr<kesp::ledra::Project> project;
    std::shared_ptr<kesp::ledra::CompositionAsset> shot;

    void Make(const QString& wav, int seconds, int frames, int start, int end)
    {
        using namespace kesp::ledra;
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg",
                     {"-v", "error", "-y", "-f", "lavfi", "-i",
                      QString("aevalsrc=0.5*sin(2*PI*1000*t):s=48000:d=%1").arg(seconds), wav});
        ASSERT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(frames);
        project = Project::Create(settings);
        shot = CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(shot);
        auto sound = MediaAsset::Create(wav.toStdWString());
        sound->SetMediaInfo(false, true, 0, 0, 25.0, seconds * 25);
        project->Assets().All().PushBack(sound);
        auto layer = AssetLayer::Create(sound->ID(), L"Tone", start, end, false, true);
        layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
        shot->Layers().PushBack(layer);
    }
};

} // namespace zdtest
