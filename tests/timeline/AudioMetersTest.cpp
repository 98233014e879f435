// The master meters draw the levels the playback library's mixer reports while metering.

#include "support/ScriptedPlaybackDelegate.h"

#include "app/KespDocument.h"
#include "engines/tovel/Tovel.h"
#include "engines/tovel/TovelPlayback.h"
#include "timeline/AudioMetersWidget.h"
#include "timeline/CompositionPlaybackEngine.h"

#include <QAction>
#include <QImage>

#include <gtest/gtest.h>

#include <vector>

using namespace kesp::ui;

namespace {

std::vector<float> Block(float left, float right)
{
    std::vector<float> samples;
    for (int i = 0; i < 64; ++i) {
        samples.push_back(i % 2 ? -left : left);
        samples.push_back(right);
    }
    return samples;
}

TEST(AudioMeters, TheMasterMetersShowTheMixersLevelsWhileMetering)
{
    auto document = std::make_shared<common::KespDocument>();
    auto library = kesp::tovel::Tovel::Create();
    document->SetTovel(library);
    auto engine = std::make_shared<common::CompositionPlaybackEngine>(
        std::make_unique<zdtest::ScriptedPlaybackDelegate>(std::make_shared<zdtest::PlaybackScript>()), nullptr);
    document->SetPlaybackEngine(engine);
    common::AudioMetersWidget meters(nullptr);
    meters.resize(20, 100);
    meters.SetDocument(document);
    meters.SetTrack(true);
    auto samples = Block(0.5f, 0.25f);
    library->Mixer()->Process(samples, 2);
    EXPECT_EQ(meters.Level(0), 0.0f); // not metering yet

    meters.StartMetering();
    library->Mixer()->Process(samples, 2);
    EXPECT_NEAR(meters.Level(0), 0.5f, 1e-6);
    EXPECT_NEAR(meters.Level(1), 0.25f, 1e-6);
    const QImage image = meters.grab().toImage();
    // The left bar is lit at a quarter of the height from the bottom, not near the top.
    EXPECT_EQ(image.pixelColor(4, 75), QColor(60, 200, 80));
    EXPECT_NE(image.pixelColor(4, 20), QColor(60, 200, 80));

    // Falling levels follow, unless the peaks are held.
    auto quiet = Block(0.1f, 0.1f);
    library->Mixer()->Process(quiet, 2);
    EXPECT_NEAR(meters.Level(0), 0.1f, 1e-6);
    meters.HoldPeaksAction()->setChecked(true);
    library->Mixer()->Process(samples, 2);
    library->Mixer()->Process(quiet, 2);
    EXPECT_NEAR(meters.Level(0), 0.5f, 1e-6);

    meters.StopMetering();
    EXPECT_EQ(meters.Level(0), 0.0f);
    library->Mixer()->Process(samples, 2);
    EXPECT_EQ(meters.Level(0), 0.0f);
}

} // namespace
