// The sequence's audio mixer: a strip per audio track and the master's, kept in track order as
// tracks come and go, hidden with the editing sequence; each strip's edits as undo commands,
// made at once while stopped, and while playing inside the engine's mixer change under the
// library's mixer lock (level moves 100 ms after the last).

#include "sequence/SequenceModelFixture.h"
#include "support/ScriptedPlaybackDelegate.h"

#include "commands/TrackCommands.h"
#include "common/CommandProcessor.h"
#include "common/PropertyChangeMsg.h"
#include "engines/kivo/InLineEdit.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/PropertyManager.h"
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
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <boost/variant/get.hpp>

#include <cmath>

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
        library->SetAudioOutput(std::make_shared<kesp::tovel::NullAudioOutput>());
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

    std::shared_ptr<kesp::tovel::Tovel> library;
    std::unique_ptr<AudioMixerPanelWidget> panel;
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

} // namespace
