// The viewer's play button plays a composite shot and the editing sequence with their sound: the
// samples the playback library hands to its (null) output are the tone of the layer or clip,
// placed and scaled as the timeline says.

#include "common/AssetUtilities.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/tovel/Tovel.h"
#include "engines/tovel/TovelPlayback.h"
#include "sequence/SequenceModel.h"
#include "support/ShotModelFixture.h"
#include "timeline/PlaybackEngine.h"
#include "viewer/actions/ViewerActionRecords.h"
#include "viewer/actions/ViewerActions.h"
#include "viewer/playback/PlaybackWidget.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace kesp::ui;

namespace {

constexpr int kRate = 48000;

class PlayButtonSoundTest : public zdtest::ShotModelFixture {
protected:
    /// A half-scale 1 kHz tone of 4 s as a media asset of the project.
    std::shared_ptr<kesp::ledra::MediaAsset> Tone()
    {
        const QString wav = folder.filePath(QStringLiteral("tone.wav"));
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg",
                     {"-v", "error", "-y", "-f", "lavfi", "-i",
                      QStringLiteral("aevalsrc=0.5*sin(2*PI*1000*t):s=48000:d=4"), wav});
        EXPECT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
        auto sound = kesp::ledra::MediaAsset::Create(wav.toStdWString());
        sound->SetMediaInfo(false, true, 0, 0, 25.0, 100);
        project->Assets().All().PushBack(sound);
        return sound;
    }

    /// Shows the playback bar over `timeline`, presses its play button from frame 80 and waits
    /// for the run to end at the timeline's last frame.
    void PressPlay(const std::shared_ptr<common::TimelineModel>& timeline)
    {
        output = std::make_shared<kesp::tovel::NullAudioOutput>();
        output->SetKeepSamples(true);
        library = kesp::tovel::Tovel::Create();
        library->SetAudioOutput(output);
        document->SetTovel(library);
        actions = viewer::ViewerActions::Create(nullptr, &owner, qvtl::QvID::Generate());
        bar = std::make_unique<viewer::PlaybackWidget>();
        bar->SetModel(timeline);
        bar->SetActions(actions);
        bar->SetPanel(&owner);
        bar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
        timeline->SetPlayheadFrame(80, false);
        auto* play = bar->findChild<QToolButton*>(QStringLiteral("toolButtonPlay"));
        ASSERT_TRUE(play);
        QSignalSpy stopped(bar->Engine().get(), &common::PlaybackEngine::Stopped);
        output->ClearRecord(); // a scrub of the playhead's move, if the preference asks for it
        QTest::mouseClick(play, Qt::LeftButton);
        ASSERT_TRUE(bar->Engine()->IsPlaying());
        ASSERT_TRUE(stopped.count() > 0 || stopped.wait(60000));
    }

    /// Every block the output got is one frame from 80 to 99 in turn, and every sample is the
    /// tone from 0.4 s before (the layer or clip starts at frame 10) times `gain`.
    void ExpectTheTone(float gain)
    {
        const auto record = output->Record();
        ASSERT_EQ(record.size(), 20u);
        for (std::size_t b = 0; b < record.size(); ++b) {
            SCOPED_TRACE(b);
            EXPECT_EQ(record[b].frame, 80 + int(b));
            const std::vector<float> samples = output->RecordedSamples(b);
            ASSERT_EQ(samples.size(), std::size_t(record[b].sampleFrames) * 2);
            const std::int64_t first = std::int64_t(record[b].frame) * kRate / 25;
            for (int i = 0; i < record[b].sampleFrames; ++i) {
                const double seconds = double(first + i) / kRate;
                const double tone = gain * 0.5 * std::sin(2.0 * M_PI * 1000.0 * (seconds - 0.4));
                ASSERT_NEAR(samples[std::size_t(i) * 2], tone, 2e-3) << "sample " << i;
                ASSERT_NEAR(samples[std::size_t(i) * 2 + 1], tone, 2e-3) << "sample " << i;
            }
        }
    }

    void TearDown() override
    {
        if (bar && bar->Engine())
            bar->Engine()->Stop();
    }

    QTemporaryDir folder;
    QWidget owner;
    std::shared_ptr<kesp::tovel::NullAudioOutput> output;
    std::shared_ptr<kesp::tovel::Tovel> library;
    std::shared_ptr<viewer::ViewerActions> actions;
    std::unique_ptr<viewer::PlaybackWidget> bar;
};

} // namespace

TEST_F(PlayButtonSoundTest, TheShotPlaysItsLayersToneAtTheLayersLevel)
{
    BuildShot(0, 100);
    const auto sound = Tone();
    auto toneLayer = kesp::ledra::AssetLayer::Create(sound->ID(), L"Tone", 10, 100, false, true);
    toneLayer->Properties()->CreateProperty("audioLevel", kesp::ledra::PropertyValue(-6.0f));
    AddLayer(toneLayer);
    PressPlay(model);
    ExpectTheTone(std::pow(10.0f, -6.0f / 20.0f));
}

TEST_F(PlayButtonSoundTest, TheSequencePlaysItsClipsToneThroughItsTrack)
{
    BuildShot(0, 100);
    const auto sound = Tone();
    const auto& sequence = project->Sequence();
    sequence->InsertAudioTrack(int(sequence->AudioTracks().size()), kesp::ledra::AudioTrack::Create(L"A1"));
    const auto track = sequence->AudioTracks().back();
    auto clip = kesp::ledra::AssetAudioObject::Create(sound);
    clip->SetFrames(10, 100);
    clip->SetInstanceStart(0);
    track->InsertObject(clip);
    common::AssetUtilities::AddAssetInstance(project->Assets(), clip->AssetInstance());
    track->Properties()->SetStaticValue("volume", kesp::ledra::PropertyValue(0.5f));
    auto sequenceModel = sequence::SequenceModel::Create(document);
    sequenceModel->Reset();
    PressPlay(sequenceModel);
    ExpectTheTone(0.5f);
}
