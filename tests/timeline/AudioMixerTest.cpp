// The sequence's audio mixer: a strip per audio track and the master's, kept in track order as
// tracks come and go, hidden with the editing sequence; each strip's edits as undo commands,
// made at once while stopped, and while playing inside the engine's mixer change under the
// library's mixer lock (level moves 100 ms after the last). With real sound on the null output:
// a sequence's audio clip is heard at its place through its track's level and balance, and a
// mute clicked while playing silences the next block.

#include "sequence/SequenceModelFixture.h"
#include "support/ScriptedPlaybackDelegate.h"

#include "commands/ClipCommands.h"
#include "commands/RemoveObjectCmd.h"
#include "commands/TrackCommands.h"
#include "common/AssetUtilities.h"
#include "common/CommandProcessor.h"
#include "common/PropertyChangeMsg.h"
#include "engines/kivo/InLineEdit.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/tovel/Tovel.h"
#include "engines/tovel/TovelPlayback.h"
#include "inspector/editors/AudioBalanceEditorWidget.h"
#include "inspector/editors/AudioLevelEditorWidget.h"
#include "inspector/editors/AudioLevelSlider.h"
#include "timeline/AudioMetersWidget.h"
#include "timeline/AudioMixerPanelWidget.h"
#include "timeline/SequencePlaybackEngine.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <boost/variant/get.hpp>

#include <cmath>
#include <mutex>
#include <thread>

using namespace kesp::ui;
using namespace kesp::ui::common;
using kesp::ledra::AudioTrack;

namespace {

/// Notes whether the library's mixer lock was held while the model reported each change.
class LockWatcher : public CommonModel::Observer {
public:
    using CommonModel::Observer::SetObservedModel;
    void OnMessage(const Message&) override
    {
        if (!library)
            return;
        std::mutex& mutex = library->Mixer()->Mutex();
        if (mutex.try_lock()) {
            mutex.unlock();
            held.push_back(false);
        } else {
            held.push_back(true);
        }
    }
    std::shared_ptr<kesp::tovel::Tovel> library;
    std::vector<bool> held;
};

/// The null output, keeping the samples of every block written to it.
class SampleRecordingOutput : public kesp::tovel::NullAudioOutput {
public:
    struct Written {
        kesp::tovel::OutputBlock block;
        std::vector<float> samples;
    };
    void Write(const kesp::tovel::OutputBlock& block, const std::vector<float>& samples) override
    {
        {
            std::lock_guard<std::mutex> lock(m_writtenMutex);
            m_blocks.push_back({block, samples});
        }
        NullAudioOutput::Write(block, samples);
    }
    std::vector<Written> Blocks() const
    {
        std::lock_guard<std::mutex> lock(m_writtenMutex);
        return m_blocks;
    }
    std::size_t Count() const
    {
        std::lock_guard<std::mutex> lock(m_writtenMutex);
        return m_blocks.size();
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_writtenMutex);
        m_blocks.clear();
    }

private:
    mutable std::mutex m_writtenMutex;
    std::vector<Written> m_blocks;
};

class AudioMixerTest : public zdtest::SequenceModelFixture {
protected:
    void SetUp() override
    {
        SequenceModelFixture::SetUp();
        const auto& sequence = project->Sequence();
        while (!sequence->AudioTracks().empty())
            sequence->RemoveTrack(sequence->AudioTracks().front()->ID());
        for (const wchar_t* name : {L"A1", L"A2", L"A3"})
            sequence->InsertAudioTrack(int(sequence->AudioTracks().size()), AudioTrack::Create(name));
        project->Metadata().SetIntegerValue(project->ID(), 11000, 1200);
        library = kesp::tovel::Tovel::Create();
        output = std::make_shared<SampleRecordingOutput>();
        library->SetAudioOutput(output);
        document->SetTovel(library);
        model->Reset(); // as when the project opens: the model reports from now on
        panel = std::make_unique<AudioMixerPanelWidget>(nullptr);
        panel->SetModel(model);
        panel->resize(900, 400);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }

    AudioMixingTrackWidget* Strip(std::size_t index) const { return panel->Strips().at(index); }
    QUndoStack* Undo() const { return document->CommandProcessor().UndoStack(); }
    float Level(const std::shared_ptr<AudioTrack>& track, int time = 0) const
    {
        // The track keeps its level as a linear gain; the mixer shows and edits decibels.
        const auto value = track->Properties()->ValueAtTime("volume", false, time);
        return float(20.0 * std::log10(double(*boost::get<float>(&value))));
    }

    /// A half-scale 1 kHz tone of `seconds` at 48 kHz as a media asset of the project, and a
    /// clip of it on the track from `start` to `end` that begins `in` frames into the sound.
    std::shared_ptr<kesp::ledra::AssetAudioObject> AddTone(const std::shared_ptr<AudioTrack>& track, int seconds,
                                                           int start, int end, int in)
    {
        const QString wav = folder.filePath(QString("tone%1.wav").arg(++tones));
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg",
                     {"-v", "error", "-y", "-f", "lavfi", "-i",
                      QString("aevalsrc=0.5*sin(2*PI*1000*t):s=48000:d=%1").arg(seconds), wav});
        EXPECT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
        auto sound = kesp::ledra::MediaAsset::Create(wav.toStdWString());
        sound->SetMediaInfo(false, true, 0, 0, 25.0, seconds * 25);
        project->Assets().All().PushBack(sound);
        auto clip = kesp::ledra::AssetAudioObject::Create(sound);
        clip->SetFrames(start, end);
        clip->SetInstanceStart(in);
        track->InsertObject(clip);
        AssetUtilities::AddAssetInstance(project->Assets(), clip->AssetInstance());
        return clip;
    }
    /// The sequence played through the library (on the recording output) from its start.
    std::shared_ptr<SequencePlaybackEngine> PlaySequence()
    {
        auto engine = std::make_shared<SequencePlaybackEngine>(project, library, project->Sequence());
        document->SetPlaybackEngine(engine);
        EXPECT_TRUE(engine->Play(false, 0, 0, 0, PlaybackEngine::Forward, 1));
        return engine;
    }
    static float Peak(const SampleRecordingOutput::Written& written)
    {
        float peak = 0.0f;
        for (const float value : written.samples)
            peak = std::max(peak, std::abs(value));
        return peak;
    }

    std::shared_ptr<kesp::tovel::Tovel> library;
    std::shared_ptr<SampleRecordingOutput> output;
    std::unique_ptr<AudioMixerPanelWidget> panel;
    QTemporaryDir folder;
    int tones = 0;
};

TEST_F(AudioMixerTest, StripsFollowTheTracksWithTheMasterLastAndEachMeterOnItsTrack)
{
    ASSERT_EQ(panel->Strips().size(), 4u);
    QHBoxLayout* layout = panel->StripLayout();
    ASSERT_EQ(layout->count(), 5);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(layout->itemAt(i)->widget(), Strip(std::size_t(i))) << i;
    EXPECT_NE(layout->itemAt(4)->spacerItem(), nullptr);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Strip(i)->Track(), Audio(i));
        EXPECT_FALSE(Strip(i)->Meters()->UseMaster());
        EXPECT_EQ(Strip(i)->Meters()->TrackIndex(), int(i));
        EXPECT_TRUE(Strip(i)->MuteButton()->isVisible());
        EXPECT_EQ(Strip(i)->NameEdit()->text(), QString::fromStdWString(Audio(i)->Name()));
    }
    AudioMixingTrackWidget* master = Strip(3);
    EXPECT_TRUE(master->Track()->IsMaster());
    EXPECT_TRUE(master->Meters()->UseMaster());
    EXPECT_FALSE(master->MuteButton()->isVisible());
    EXPECT_FALSE(master->SoloButton()->isVisible());
    EXPECT_FALSE(master->BalanceEditor()->isVisible());
    EXPECT_TRUE(master->AnimationButton()->isVisible());

    // A track inserted at 1: its strip at 1, every meter on its track's new position.
    auto inserted = AudioTrack::Create(L"New");
    TrackCommands::InsertTrack(inserted, project->Sequence(), 1, model);
    ASSERT_EQ(panel->Strips().size(), 5u);
    EXPECT_EQ(layout->itemAt(1)->widget(), panel->Strips()[1]);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(panel->Strips()[i]->Track(), Audio(i)) << i;
        EXPECT_EQ(panel->Strips()[i]->Meters()->TrackIndex(), int(i)) << i;
    }
    // Removed again: its strip goes, the others follow.
    TrackCommands::RemoveTrack(Audio(0), project->Sequence(), 0, model);
    ASSERT_EQ(panel->Strips().size(), 4u);
    EXPECT_EQ(panel->Strips()[0]->Track(), inserted);
    EXPECT_EQ(panel->Strips()[0]->Meters()->TrackIndex(), 0);
    EXPECT_EQ(layout->itemAt(0)->widget(), panel->Strips()[0]);
    // Moved from 2 to 0: strip and meter follow.
    const auto moved = Audio(2);
    TrackCommands::MoveTrack(moved, project->Sequence(), 2, project->Sequence(), 0, model);
    ASSERT_EQ(Audio(0), moved);
    EXPECT_EQ(layout->itemAt(0)->widget()->property("objectName"), "AudioMixingTrackWidget");
    for (std::size_t i = 0; i < 3; ++i) {
        auto* strip = static_cast<AudioMixingTrackWidget*>(layout->itemAt(int(i))->widget());
        EXPECT_EQ(strip->Track(), Audio(i)) << i;
        EXPECT_EQ(strip->Meters()->TrackIndex(), int(i)) << i;
    }
}

TEST_F(AudioMixerTest, AnotherTimelineHidesTheMixerAndItsMetersHearNothing)
{
    ASSERT_EQ(library->Playback()->Initialize(project, project->Sequence()), kesp::tovel::Err_None);
    QTest::qWait(320); // new meters take single frames from 300 ms on
    const auto notifyKind = [&](int kind) {
        project->Metadata().SetIntegerValue(project->ID(), 11000, kind);
        FieldChangeMsg notice;
        notice.type = 1150;
        notice.id = project->ID();
        notice.field = 11000;
        notice.object = project;
        notice.broadcast = true;
        model->Notify(notice);
    };
    notifyKind(1404);
    EXPECT_FALSE(panel->isVisible());
    ASSERT_EQ(library->Playback()->PlayFrame(3), kesp::tovel::Err_None);
    QCoreApplication::sendPostedEvents();
    for (AudioMixingTrackWidget* strip : panel->Strips())
        EXPECT_EQ(strip->Meters()->CurrentRecord().status, 0);
    notifyKind(1200);
    EXPECT_TRUE(panel->isVisible());
    ASSERT_EQ(library->Playback()->PlayFrame(3), kesp::tovel::Err_None);
    QCoreApplication::sendPostedEvents();
    for (AudioMixingTrackWidget* strip : panel->Strips())
        EXPECT_EQ(strip->Meters()->CurrentRecord().status, 1);
}

TEST_F(AudioMixerTest, EditsWhileStoppedAreCommandsMadeAtOnce)
{
    AudioMixingTrackWidget* strip = Strip(1);
    AudioLevelSlider* slider = strip->LevelEditor()->Slider();
    slider->setFocus();
    const int before = Undo()->count();
    QTest::keyClick(slider, Qt::Key_Up);
    const float first = Level(Audio(1));
    EXPECT_FLOAT_EQ(first, float(strip->LevelEditor()->Value()));
    EXPECT_NE(first, 0.0f);
    QTest::keyClick(slider, Qt::Key_Up);
    EXPECT_FLOAT_EQ(Level(Audio(1)), float(strip->LevelEditor()->Value()));
    EXPECT_NE(Level(Audio(1)), first);
    // One command for each value, at once.
    EXPECT_EQ(Undo()->count(), before + 2);
    EXPECT_EQ(Undo()->text(Undo()->count() - 1), "Set Audio Track Level");

    QTest::mouseClick(strip->MuteButton(), Qt::LeftButton);
    EXPECT_TRUE(Audio(1)->IsMuted());
    EXPECT_EQ(Undo()->text(Undo()->count() - 1), "Set Audio Track Muted");
    QTest::mouseClick(strip->SoloButton(), Qt::LeftButton);
    EXPECT_TRUE(Audio(1)->IsSolo());
    EXPECT_EQ(Undo()->text(Undo()->count() - 1), "Set Audio Track Solo");
    Undo()->undo();
    Undo()->undo();
    EXPECT_FALSE(Audio(1)->IsMuted());
    EXPECT_FALSE(strip->MuteButton()->isChecked()) << "the undo's message refreshes the strip";
    Undo()->redo();
    EXPECT_TRUE(strip->MuteButton()->isChecked());
}

TEST_F(AudioMixerTest, AHeldLevelKeyIsOneUndoStepAndTheNextPressAnother)
{
    AudioMixingTrackWidget* strip = Strip(1);
    AudioLevelSlider* slider = strip->LevelEditor()->Slider();
    slider->setFocus();
    const int before = Undo()->count();
    const float start = Level(Audio(1));
    const auto send = [slider](QEvent::Type type, bool autoRepeat) {
        QKeyEvent event(type, Qt::Key_Up, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(slider, &event);
    };
    // A held key: the first press, the repeats with their repeated releases, the last release.
    send(QEvent::KeyPress, false);
    for (int i = 0; i < 4; ++i) {
        send(QEvent::KeyRelease, true);
        send(QEvent::KeyPress, true);
    }
    send(QEvent::KeyRelease, false);
    EXPECT_EQ(Undo()->count(), before + 1) << "one held key, one step";
    const float held = Level(Audio(1));
    EXPECT_FLOAT_EQ(held, float(strip->LevelEditor()->Value()));
    EXPECT_GT(held, start);

    QTest::keyClick(slider, Qt::Key_Up);
    EXPECT_EQ(Undo()->count(), before + 2) << "a new press is a new step";
    Undo()->undo();
    EXPECT_FLOAT_EQ(Level(Audio(1)), held);
    Undo()->undo();
    EXPECT_FLOAT_EQ(Level(Audio(1)), start) << "the held key's whole move is undone at once";
}

TEST_F(AudioMixerTest, UncheckingAnimationRemovesTheKeyframesAndKeepsTheLevelAtThePlayhead)
{
    const auto track = Audio(0);
    auto& keys = track->Properties()->KeyFrames("volume");
    keys.Add(kesp::ledra::KeyFrame::Create(0, 0.1f, 1));
    keys.Add(kesp::ledra::KeyFrame::Create(2000, 1.0f, 1));
    model->SetPlayheadFrame(25, false); // 1000 ms: a gain of 0.55
    PropertyChangeMsg own;
    own.id = track->ID();
    own.property = "volume";
    model->Notify(own);
    const double decibels = 20.0 * std::log10(0.55);
    AudioMixingTrackWidget* strip = Strip(0);
    ASSERT_TRUE(strip->AnimationButton()->isChecked());
    EXPECT_NEAR(strip->LevelEditor()->Value(), decibels, 0.01);
    QTest::mouseClick(strip->AnimationButton(), Qt::LeftButton);
    EXPECT_TRUE(track->Properties()->IsStatic("volume"));
    EXPECT_NEAR(Level(track, 0), decibels, 0.01);
    EXPECT_NEAR(Level(track, 2000), decibels, 0.01);
    EXPECT_EQ(Undo()->text(Undo()->count() - 1), "Remove All Keyframes");
    EXPECT_FALSE(strip->AnimationButton()->isChecked());
    // Checking it again sets a keyframe at the playhead.
    QTest::mouseClick(strip->AnimationButton(), Qt::LeftButton);
    EXPECT_FALSE(track->Properties()->IsStatic("volume"));
    EXPECT_TRUE(strip->AnimationButton()->isChecked());
}

TEST_F(AudioMixerTest, AnotherTracksPropertyChangeRefreshesNothing)
{
    AudioMixingTrackWidget* strip = Strip(0);
    Audio(0)->Properties()->SetStaticValue("volume", 0.5f);
    PropertyChangeMsg other;
    other.id = Audio(1)->ID();
    other.property = "volume";
    model->Notify(other);
    EXPECT_DOUBLE_EQ(strip->LevelEditor()->Value(), 0.0);
    PropertyChangeMsg own = other;
    own.id = Audio(0)->ID();
    model->Notify(own);
    EXPECT_NEAR(strip->LevelEditor()->Value(), 20.0 * std::log10(0.5), 0.01);
}

TEST_F(AudioMixerTest, EditsWhilePlayingRunUnderTheMixersLockAndLevelMovesWaitForAPause)
{
    auto script = std::make_shared<zdtest::PlaybackScript>();
    script->library = library;
    auto engine = std::make_shared<SequencePlaybackEngine>(std::make_unique<zdtest::ScriptedPlaybackDelegate>(script),
                                                           project->Sequence());
    document->SetPlaybackEngine(engine);
    ASSERT_TRUE(engine->Play(false, 0, 0, 99, PlaybackEngine::Forward, 1));
    ASSERT_TRUE(engine->IsPlaying());
    LockWatcher watcher;
    watcher.library = library;
    watcher.SetObservedModel(model);
    script->log.clear();

    AudioMixingTrackWidget* strip = Strip(2);
    AudioLevelSlider* slider = strip->LevelEditor()->Slider();
    slider->setFocus();
    const float before = Level(Audio(2));
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(slider, Qt::Key_Up);
    EXPECT_FLOAT_EQ(Level(Audio(2)), before) << "not while the slider moves";
    QTRY_COMPARE_WITH_TIMEOUT(Level(Audio(2)), float(strip->LevelEditor()->Value()), 1000);
    EXPECT_EQ(script->log.count("Flush"), 1);

    QTest::mouseClick(strip->MuteButton(), Qt::LeftButton);
    EXPECT_TRUE(Audio(2)->IsMuted());
    EXPECT_EQ(script->log.count("Flush"), 2);
    EXPECT_EQ(Undo()->text(Undo()->count() - 1), "Set Audio Track Muted");
    ASSERT_FALSE(watcher.held.empty());
    for (const bool held : watcher.held)
        EXPECT_TRUE(held);
    engine->Stop();
    document->SetPlaybackEngine(nullptr);
}

TEST_F(AudioMixerTest, WithoutASequenceEngineEditsAreMadeDirectly)
{
    document->SetPlaybackEngine(nullptr);
    QTest::mouseClick(Strip(0)->MuteButton(), Qt::LeftButton);
    EXPECT_TRUE(Audio(0)->IsMuted());
}

TEST_F(AudioMixerTest, ASequenceClipIsHeardAtItsPlaceThroughItsTrackLevelAndBalance)
{
    // The clip plays frames 10 .. 25 of a 30-frame sequence, from 5 frames into its sound: at
    // sequence time t the tone is at t - 0.2 s (at speed s, at (t - 0.2 s) x s: its frames and
    // its in point go through the speed together). Gains: the clip's level (dB) times the track's
    // linear volume; the balance keeps one side whole and lowers the other.
    struct Case {
        float volume;
        float pan;
        float clipDecibels;
        double speed;
        float left;
        float right;
    };
    const Case cases[] = {
        {1.0f, 0.0f, 0.0f, 1.0, 1.0f, 1.0f},
        {0.5f, 0.0f, 0.0f, 1.0, 0.5f, 0.5f},
        {1.0f, 0.5f, -6.0f, 1.0, 0.5f * std::pow(10.0f, -6.0f / 20.0f), std::pow(10.0f, -6.0f / 20.0f)},
        {1.0f, 0.0f, 0.0f, 2.0, 1.0f, 1.0f},
    };
    project->Sequence()->Settings().SetFrameCount(30);
    const auto clip = AddTone(Audio(1), 2, 10, 25, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan << " clip " << c.clipDecibels
                                        << " speed " << c.speed);
        Audio(1)->Properties()->SetStaticValue("volume", kesp::ledra::PropertyValue(c.volume));
        Audio(1)->Properties()->SetStaticValue("pan", kesp::ledra::PropertyValue(c.pan));
        clip->Properties()->SetStaticValue("audioLevel", kesp::ledra::PropertyValue(c.clipDecibels));
        clip->Properties()->SetStaticValue("speed", kesp::ledra::PropertyValue(c.speed));
        output->Clear();
        const auto engine = PlaySequence();
        QTRY_VERIFY_WITH_TIMEOUT(!engine->IsPlaying(), 60000);
        const int rate = library->Playback()->SampleRate();
        ASSERT_GT(rate, 0);
        const auto blocks = output->Blocks();
        ASSERT_EQ(blocks.size(), 30u);
        int heard = 0;
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            const auto& written = blocks[b];
            EXPECT_EQ(written.block.frame, int(b));
            ASSERT_EQ(written.samples.size(), std::size_t(written.block.sampleFrames) * 2);
            for (int i = 0; i < written.block.sampleFrames; ++i) {
                const std::int64_t at = written.block.position + i;
                const double seconds = double(at) / rate;
                const int frame = int(std::floor(seconds * 25.0 + 1e-9));
                double tone = 0.0;
                if (frame >= 10 && frame < 25)
                    tone = 0.5 * std::sin(2.0 * M_PI * 1000.0 * (seconds - 0.2) * c.speed);
                ASSERT_NEAR(written.samples[std::size_t(i) * 2], tone * c.left, 2e-3) << "sample " << at;
                ASSERT_NEAR(written.samples[std::size_t(i) * 2 + 1], tone * c.right, 2e-3) << "sample " << at;
                heard += tone != 0.0;
            }
        }
        EXPECT_GT(heard, rate / 2);
        document->SetPlaybackEngine(nullptr);
    }
}

TEST_F(AudioMixerTest, MutingATrackWhilePlayingSilencesTheNextBlockAndUndoingBringsItBack)
{
    project->Sequence()->Settings().SetFrameCount(1500);
    AddTone(Audio(1), 60, 0, 1500, 0);
    const auto engine = PlaySequence();
    ASSERT_TRUE(engine->IsPlaying());
    // Sound comes, and the track's meter shows it while the others show none.
    QTRY_VERIFY_WITH_TIMEOUT(output->Count() > 0 && Peak(output->Blocks().back()) > 0.45f, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(Strip(1)->Meters()->CurrentRecord().left > 0.45f, 60000);
    EXPECT_NEAR(Strip(1)->Meters()->CurrentRecord().left, 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(Strip(0)->Meters()->CurrentRecord().left, 0.0f);
    EXPECT_NEAR(Strip(3)->Meters()->CurrentRecord().left, 0.5f, 0.01f) << "the master";

    QTest::mouseClick(Strip(1)->MuteButton(), Qt::LeftButton);
    ASSERT_TRUE(Audio(1)->IsMuted());
    ASSERT_EQ(Undo()->text(Undo()->count() - 1), "Set Audio Track Muted");
    const std::size_t muted = output->Count();
    QTRY_VERIFY_WITH_TIMEOUT(output->Count() >= muted + 3, 60000);
    ASSERT_TRUE(engine->IsPlaying());
    auto blocks = output->Blocks();
    for (std::size_t b = muted; b < blocks.size(); ++b)
        EXPECT_EQ(Peak(blocks[b]), 0.0f) << "block " << b << " of frame " << blocks[b].block.frame;

    Undo()->undo();
    EXPECT_FALSE(Audio(1)->IsMuted());
    const std::size_t undone = output->Count();
    QTRY_VERIFY_WITH_TIMEOUT(output->Count() > undone && Peak(output->Blocks().back()) > 0.45f, 60000);
    ASSERT_TRUE(engine->IsPlaying());

    // The level lowered on the strip's slider: once it is applied, every block is scaled by it.
    AudioLevelSlider* slider = Strip(1)->LevelEditor()->Slider();
    slider->setFocus();
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(slider, Qt::Key_Down);
    const float lowered = float(Strip(1)->LevelEditor()->Value());
    ASSERT_LT(lowered, -1.0f);
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(Level(Audio(1)) - lowered) < 0.01f, 60000);
    const std::size_t scaled = output->Count();
    QTRY_VERIFY_WITH_TIMEOUT(output->Count() >= scaled + 3, 60000);
    ASSERT_TRUE(engine->IsPlaying());
    blocks = output->Blocks();
    const float gain = std::pow(10.0f, lowered / 20.0f);
    for (std::size_t b = scaled; b < blocks.size(); ++b)
        EXPECT_NEAR(Peak(blocks[b]), 0.5f * gain, 0.005f) << "block " << b;
    engine->Stop();
    document->SetPlaybackEngine(nullptr);
}

} // namespace

namespace {

/// Notes, for each message the model reports from inside a command, whether another thread could
/// take the library's mixer lock at that moment.
class OtherThreadLockWatcher : public CommonModel::Observer {
public:
    using CommonModel::Observer::SetObservedModel;
    void OnMessage(const Message&) override
    {
        if (!processor->CurrentCommand())
            return;
        std::mutex& mutex = library->Mixer()->Mutex();
        bool free = false;
        std::thread other([&] {
            free = mutex.try_lock();
            if (free)
                mutex.unlock();
        });
        other.join();
        held.push_back(!free);
    }
    std::shared_ptr<kesp::tovel::Tovel> library;
    const CommandProcessor* processor = nullptr;
    std::vector<bool> held;
};

} // namespace

// Clip edits made by commands (not through the mixer) while the sequence plays hold the mix lock
// while they change the clip lists, and what is heard follows them.
TEST_F(AudioMixerTest, ClipEditsWhilePlayingHoldTheMixLockAndTheSoundFollowsThem)
{
    project->Sequence()->Settings().SetFrameCount(3000);
    const auto clip = AddTone(Audio(1), 120, 0, 3000, 0);
    model->Reset(); // the model knows the clip, as in an opened project
    const auto engine = PlaySequence();
    ASSERT_TRUE(engine->IsPlaying());
    OtherThreadLockWatcher watcher;
    watcher.library = library;
    watcher.processor = &document->CommandProcessor();
    watcher.SetObservedModel(model);
    const auto waitForBlocks = [this](std::size_t more) {
        const std::size_t target = output->Count() + more;
        QTRY_VERIFY_WITH_TIMEOUT(output->Count() >= target, 60000);
    };
    waitForBlocks(2);
    // Moves, removals and insertions, each undone, in quick turns while the mix thread mixes.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        CommonModel::Push(model, new MoveObjectCmd(model, clip, Audio(1), Audio(round % 2 ? 2 : 1), 1 + round % 3));
        QCoreApplication::processEvents();
        Undo()->undo();
        CommonModel::Push(model, new RemoveObjectCmd(model, clip, Audio(1)));
        QCoreApplication::processEvents();
        Undo()->undo();
        ASSERT_TRUE(engine->IsPlaying());
        waitForBlocks(1);
    }
    ASSERT_FALSE(watcher.held.empty());
    EXPECT_EQ(std::count(watcher.held.begin(), watcher.held.end(), false), 0)
        << "of " << watcher.held.size() << " messages";

    // The tone is heard while the clip is in place, and not once it is removed (the block being
    // written while the removal ran may still carry it).
    waitForBlocks(2);
    EXPECT_NEAR(Peak(output->Blocks().back()), 0.5f, 0.02f);
    CommonModel::Push(model, new RemoveObjectCmd(model, clip, Audio(1)));
    const std::size_t removedAt = output->Count();
    waitForBlocks(6);
    const auto blocks = output->Blocks();
    for (std::size_t b = removedAt + 1; b < blocks.size(); ++b)
        EXPECT_EQ(Peak(blocks[b]), 0.0f) << "block " << b << " of frame " << blocks[b].block.frame;
    engine->Stop();
    document->SetPlaybackEngine(nullptr);
}
