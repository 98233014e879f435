// The viewer's playback bar over a real composite-shot model, its viewer actions and engines.

#include "viewer/playback/PlaybackWidget.h"
#include "common/FieldChangeMsg.h"
#include "common/KespSignals.h"
#include "common/ModelObserverAdaptor.h"
#include "common/TovelPlaybackData.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/tovel/Tovel.h"
#include "engines/tovel/TovelPlayback.h"
#include "support/ShotModelFixture.h"
#include "timeline/AudioMetersWidget.h"
#include "timeline/PlaybackEngine.h"
#include "timeline/SequencePlaybackEngine.h"
#include "viewer/actions/ViewerActionRecords.h"
#include "viewer/actions/ViewerActions.h"
#include "widgets/DurationSpinBox.h"
#include "widgets/TrimmerSlider.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using namespace kesp::ui;
using kesp::ui::timeline::TovelPlaybackData;
using kesp::ui::viewer::PlaybackWidget;
using kesp::ui::viewer::ViewerActions;

namespace {

/// Records the playback state carried by each playback-data message of the model.
class StateRecorder : public common::ModelObserverAdaptor<common::TimelineModel> {
public:
    // Handles one kind of message and drops the rest, so a test reads `states` as the ordered list
    // of announced states.
    void OnMessage(const common::Message& message) override
    {
        // The cast below is a static_cast with no run-time check, so the message type has to be
        // tested before it.
        if (message.Type() != common::MsgFieldChange)
            return;
        const auto& change = static_cast<const common::FieldChangeMsg&>(message);
        // Other fields carry other objects, and boost::any_cast by value throws when the held type
        // is not exactly the one asked for.
        if (change.field != 5560)
            return;
        EXPECT_EQ(change.type, 2900);
        const auto data = boost::any_cast<std::shared_ptr<TovelPlaybackData>>(change.object);
        // The number is copied at the time of the message. The data object is shared, so a kept
        // pointer would show later states instead of the announced one.
        states.push_back(data->state);
    }
    std::vector<int> states;
};

/// A timeline of any model kind with a plain playhead and range.
class KindModel : public common::TimelineModel {
public:
    // The kind passed to the base is the only thing that sets two of these models apart, which
    // lets a test change the kind alone.
    KindModel(int kind, const std::shared_ptr<common::KespDocument>& document)
        : TimelineModel(kind, document)
    {
    }
    kesp::ledra::AudioVideoSettings Settings() const override { return {}; }
    int PlayheadFrame() const override { return 0; }
    // The setters drop their argument, so playhead and range stay at 0 whatever a bar writes to
    // them.
    void SetPlayheadFrame(int, bool) override { }
    int InPoint() const override { return 0; }
    void SetInPoint(int) override { }
    int OutPoint() const override { return 0; }
    void SetOutPoint(int) override { }
    // Returning the given frame means there is no edit point to jump to in either direction.
    int PreviousEditPoint(int frame) const override { return frame; }
    int NextEditPoint(int frame) const override { return frame; }
    int TimeDisplayFormat() const override { return 1000; }
    void SetTimeDisplayFormat(int) override { }
    int ObjectPlayheadTime(const qvtl::QvID&) const override { return 0; }
    ObjectTimes ObjectTimeRange(const qvtl::QvID&) const override { return {}; }
};

// Fixture for the bar. Apart from `owner`, its members are null until Bind() runs; a test that
// needs no actions or library can call BuildShot() and make a bar itself.
class PlaybackWidgetTest : public zdtest::ShotModelFixture {
protected:
    // Builds a shot whose layer runs from layerStart to layerEnd, then wires library, actions and
    // bar. The document gets its playback library before the bar gets the model, because the bar
    // has its engine once SetModel() returns.
    void Bind(int layerStart = 0, int layerEnd = 100)
    {
        BuildShot(layerStart, layerEnd);
        // The playback library plays on the null output, whose clock runs in real time.
        output = std::make_shared<kesp::tovel::NullAudioOutput>();
        library = kesp::tovel::Tovel::Create();
        library->SetAudioOutput(output);
        document->SetTovel(library);
        actions = ViewerActions::Create(nullptr, &owner, qvtl::QvID::Generate());
        bar = std::make_unique<PlaybackWidget>();
        bar->SetModel(model);
        bar->SetActions(actions);
        bar->SetPanel(&owner);
    }

    // Returns a reference into `actions`, so it may be used only after Bind() and while `actions`
    // lives.
    const viewer::PlaybackActions& Transport() const { return actions->Members().playbackActions; }

    // A failed ASSERT leaves the test body at once, perhaps in the middle of playback, so the
    // engine is stopped here before the members are destroyed.
    void TearDown() override
    {
        // Both checks are needed: the bar is null when a test ends before making one, and a bar
        // may have no engine.
        if (bar && bar->Engine())
            bar->Engine()->Stop();
    }

    // Declared first and therefore destroyed last: the actions and the bar were both given its
    // address and go before it.
    QWidget owner;
    std::shared_ptr<kesp::tovel::NullAudioOutput> output;
    std::shared_ptr<kesp::tovel::Tovel> library;
    std::shared_ptr<ViewerActions> actions;
    std::unique_ptr<PlaybackWidget> bar;
};

} // namespace

TEST_F(PlaybackWidgetTest, ShuttleSpeedsUpToFourThenSlowsAndReverses)
{
    Bind();
    ASSERT_TRUE(bar->Engine());
    // Each row is a press and the {direction, speed} expected after it. The rows form one run, so
    // their order matters: the fifth right press stays at 4, left presses then step down 3, 2, 1,
    // and the next one flips the direction to 1 at speed 1 without a pause between.
    const std::pair<QAction*, std::pair<int, int>> presses[] = {
        {Transport().shuttleRightAction, {0, 1}}, {Transport().shuttleRightAction, {0, 2}},
        {Transport().shuttleRightAction, {0, 3}}, {Transport().shuttleRightAction, {0, 4}},
        {Transport().shuttleRightAction, {0, 4}}, {Transport().shuttleLeftAction, {0, 3}},
        {Transport().shuttleLeftAction, {0, 2}},  {Transport().shuttleLeftAction, {0, 1}},
        {Transport().shuttleLeftAction, {1, 1}},  {Transport().shuttleLeftAction, {1, 2}},
    };
    int press = 0;
    for (const auto& [action, expected] : presses) {
        // Names the failing press by its index, since several rows use the same action.
        SCOPED_TRACE(press++);
        ASSERT_TRUE(action);
        action->trigger();
        EXPECT_TRUE(bar->Engine()->IsPlaying());
        EXPECT_EQ(bar->Engine()->CurrentDirection(), expected.first);
        EXPECT_EQ(bar->Engine()->CurrentSpeed(), expected.second);
    }
    Transport().shuttleStopAction->trigger();
    EXPECT_FALSE(bar->Engine()->IsPlaying());
}

TEST_F(PlaybackWidgetTest, LoopModeFollowsThePlayheadAgainstTheInOutRange)
{
    Bind();
    model->SetInPoint(20);
    model->SetOutPoint(60);
    // With the range 20 to 60, looping gives mode 1 when the playhead is inside, both ends
    // included (20, 40, 60), and mode 2 when it is outside (10, 61). With looping off the mode is
    // 0, even at 10.
    struct Case {
        bool loop;
        int playhead;
        int loopMode;
    } cases[] = {{true, 10, 2}, {true, 60, 1}, {true, 20, 1}, {true, 40, 1}, {true, 61, 2}, {false, 10, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playhead);
        Transport().loopPlaybackAction->setChecked(c.loop);
        // The playhead is placed before Play() because the expected mode depends on where playback
        // starts.
        model->SetPlayheadFrame(c.playhead, false);
        bar->Play(0, 1);
        EXPECT_EQ(model->PlaybackData()->loopMode, c.loopMode);
        // Looping is reported for modes 1 and 2 alike, so this check cannot tell them apart; the
        // one above does.
        EXPECT_EQ(bar->Engine()->IsLooping(), c.loop);
        // Each case must start from a stopped engine, or playback would move the playhead set by
        // the next one.
        bar->Engine()->Stop();
    }
}

TEST_F(PlaybackWidgetTest, WithoutAViewOnlyThePlayRequestIsAnnounced)
{
    // The bar's panel here has no views: the state still runs 0, 1, 2, but only the request is
    // posted (the started and stopped announcements go with the views' profile switch).
    Bind();
    // Attached after Bind(), so messages sent while the model and bar are set up are not recorded.
    StateRecorder recorder;
    recorder.SetModel(model);
    Transport().playPauseAction->trigger();
    EXPECT_TRUE(bar->Engine()->IsPlaying());
    EXPECT_EQ(model->PlaybackData()->state, 1);
    Transport().playPauseAction->trigger();
    EXPECT_FALSE(bar->Engine()->IsPlaying());
    EXPECT_EQ(model->PlaybackData()->state, 2);
    EXPECT_EQ(recorder.states, (std::vector<int>{0}));
}

TEST_F(PlaybackWidgetTest, AnEmptyTimelineLeavesTheCountersAndSliderAtZero)
{
    BuildShot(0, 10);
    shot->Settings().SetFrameCount(0);
    // The frame count is changed in the shot's settings behind the model, so the model is reset
    // before the new bar reads it.
    model->Reset();
    bar = std::make_unique<PlaybackWidget>();
    bar->SetModel(model);
    auto* current = bar->findChild<common::DurationSpinBox*>(QStringLiteral("spinBoxCurrentTime"));
    auto* count = bar->findChild<common::DurationSpinBox*>(QStringLiteral("spinBoxFrameCount"));
    auto* slider = bar->findChild<common::TrimmerSlider*>(QStringLiteral("sliderCurrentFrame"));
    // findChild returns null when no child has both this name and this type; the checks below
    // dereference all three.
    ASSERT_TRUE(current && count && slider);
    EXPECT_EQ(current->minimum(), 0);
    // A last frame worked out as 0 - 1 would be -1, so the maximum has to be held at 0.
    EXPECT_EQ(current->maximum(), 0);
    EXPECT_EQ(current->value(), 0);
    EXPECT_EQ(slider->maximum(), 0);
    EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(count->value(), 0);
}

TEST_F(PlaybackWidgetTest, ViewersOfOneShotShareTheEngineAndAnotherShotReplacesIt)
{
    Bind();
    // This bar gets neither actions nor a panel: a model is enough for it to have an engine.
    PlaybackWidget second;
    second.SetModel(model);
    EXPECT_EQ(second.Engine(), bar->Engine());
    EXPECT_EQ(document->PlaybackEngine(), bar->Engine());
    EXPECT_EQ(bar->Engine()->AssetID(), shot->ID());

    // The other shot takes the same settings, so a new engine can only be due to the different
    // asset.
    auto other = kesp::ledra::CompositionAsset::Create(L"Other", shot->Settings());
    project->Assets().All().PushBack(other);
    auto otherModel = composition::CompositionModel::Create(document, other);
    otherModel->Reset();
    PlaybackWidget third;
    third.SetModel(otherModel);
    ASSERT_TRUE(third.Engine());
    // The document moves on to the third bar's engine, while the first bar still answers with a
    // different one.
    EXPECT_NE(third.Engine(), bar->Engine());
    EXPECT_EQ(document->PlaybackEngine(), third.Engine());
    EXPECT_EQ(third.Engine()->AssetID(), other->ID());
}

TEST_F(PlaybackWidgetTest, ALayerViewerShowsTheLayersOwnRange)
{
    Bind(10, 50);
    // The playhead is in shot frames. Frame 10 is the layer's first, so the bar shows it as 0.
    model->SetPlayheadFrame(10, false);
    bar->SetLayer(layer);
    auto* current = bar->findChild<common::DurationSpinBox*>(QStringLiteral("spinBoxCurrentTime"));
    auto* count = bar->findChild<common::DurationSpinBox*>(QStringLiteral("spinBoxFrameCount"));
    auto* slider = bar->findChild<common::TrimmerSlider*>(QStringLiteral("sliderCurrentFrame"));
    ASSERT_TRUE(current && count && slider);
    // The layer's length: 50 - 10 = 40.
    EXPECT_EQ(count->value(), 40);
    EXPECT_EQ(current->value(), 0);
    EXPECT_EQ(slider->InPoint(), 0);
    EXPECT_EQ(slider->OutPoint(), 40);
    bar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    slider->setValue(5);
    // The slider counts from the layer's start, the model from the shot's: 5 + 10 = 15.
    EXPECT_EQ(model->PlayheadFrame(), 15);
    EXPECT_EQ(current->value(), 5);

    // Clearing the layer empties the bar; it does not fall back to the shot's whole range.
    bar->SetLayer(nullptr);
    EXPECT_EQ(count->value(), 0);
    EXPECT_EQ(slider->maximum(), 0);
}

TEST_F(PlaybackWidgetTest, PlayedFramesMoveTheSliderAndThePlayhead)
{
    Bind();
    bar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    model->SetPlayheadFrame(90, false);
    // The spy is connected before Play(), so the stop cannot be missed.
    QSignalSpy stopped(bar->Engine().get(), &common::PlaybackEngine::Stopped);
    bar->Play(0, 4);
    // Nothing calls Stop() here: playback must end by itself. The wait runs the event loop and
    // gives up after ten seconds.
    ASSERT_TRUE(stopped.wait(10000));
    auto* slider = bar->findChild<common::TrimmerSlider*>(QStringLiteral("sliderCurrentFrame"));
    // 99 is 9 frames on from 90, which is not a multiple of speed 4, yet slider and playhead both
    // end exactly on it.
    EXPECT_EQ(slider->value(), 99);
    EXPECT_EQ(model->PlayheadFrame(), 99);
    EXPECT_EQ(model->PlaybackData()->state, 2);
}

TEST_F(PlaybackWidgetTest, OnlyAVisibleViewerFollowsVoiceOverRecording)
{
    Bind();
    // The bar has not been shown yet, so this signal must leave the engine alone; the same signal
    // starts it once the bar is exposed.
    emit document->Signals()->AudioRecordingStateChanged(true, false);
    EXPECT_FALSE(bar->Engine()->IsPlaying());
    bar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    emit document->Signals()->AudioRecordingStateChanged(true, false);
    EXPECT_TRUE(bar->Engine()->IsPlaying());
    emit document->Signals()->AudioRecordingStateChanged(false, false);
    EXPECT_FALSE(bar->Engine()->IsPlaying());
}

TEST_F(PlaybackWidgetTest, DraggingTheSliderScrubsAudioOnlyWhenAllowedAndNotPlaying)
{
    Bind();
    bar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    auto* slider = bar->findChild<common::TrimmerSlider*>(QStringLiteral("sliderCurrentFrame"));
    ASSERT_TRUE(slider);

    // Without the slider held, moving it scrubs nothing.
    slider->setValue(20);
    EXPECT_TRUE(output->Record().empty());

    common::KespUserPref::SetPlayAudioDuringScrub(false);
    // Marks the slider as held without a mouse, so the following setValue() calls count as a drag.
    // It stays held until the end of the test.
    slider->setSliderDown(true);
    slider->setValue(25);
    EXPECT_TRUE(output->Record().empty());
    // The preference silences the audio only; the playhead still follows the drag.
    EXPECT_EQ(model->PlayheadFrame(), 25);

    common::KespUserPref::SetPlayAudioDuringScrub(true);
    slider->setValue(30);
    ASSERT_EQ(output->Record().size(), 1u);
    EXPECT_EQ(output->Record().front().frame, 30);
    // Cleared so that the loop below sees only blocks written from here on.
    output->ClearRecord();

    // While playing, the held slider scrubs no audio and raises no error.
    QSignalSpy errors(bar->Engine().get(), &common::PlaybackEngine::Error);
    bar->Play(0, 1);
    // The null output runs in real time, so playback needs a moment to get going before the slider
    // is moved.
    QTest::qWait(150);
    ASSERT_TRUE(bar->Engine()->IsPlaying());
    slider->setValue(60);
    // Playback writes blocks of its own, so the record need not be empty. Only a block for frame
    // 60 at position 0 would count as a scrub.
    for (const auto& block : output->Record())
        EXPECT_NE(block.position == 0 && block.frame == 60, true) << "a scrubbed frame while playing";
    EXPECT_EQ(errors.count(), 0);
    slider->setSliderDown(false);
}

TEST_F(PlaybackWidgetTest, TheModelKindChoosesTheEngine)
{
    Bind();
    // Kept to show at the end that the refused model did not change the bar's engine.
    const auto shotEngine = bar->Engine();

    auto sequenceModel = std::make_shared<KindModel>(common::CommonModel::ModelEditingSequence, document);
    PlaybackWidget sequenceBar;
    sequenceBar.SetModel(sequenceModel);
    // The cast gives null for any other engine class, so the assertion below checks the kind as
    // well as the presence.
    auto sequenceEngine = std::dynamic_pointer_cast<common::SequencePlaybackEngine>(sequenceBar.Engine());
    ASSERT_TRUE(sequenceEngine);
    EXPECT_EQ(sequenceEngine->AssetID(), project->Sequence()->ID());
    EXPECT_EQ(document->PlaybackEngine(), sequenceEngine);

    auto binModel = std::make_shared<KindModel>(common::CommonModel::ModelMediaBin, document);
    // Caught by hand so that the message can be compared too; the failure line is reached only if
    // nothing was thrown.
    try {
        bar->SetModel(binModel);
        ADD_FAILURE() << "a media-bin model was taken";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "unsupported model type");
    }
    EXPECT_EQ(bar->Engine(), shotEngine);
}

TEST_F(PlaybackWidgetTest, TheMeterShowsTheMasterMixWithoutScaleOrHoldPeaks)
{
    Bind();
    auto* meter = bar->findChild<common::AudioMetersWidget*>(QStringLiteral("audioMeterIcon"));
    ASSERT_TRUE(meter);
    EXPECT_TRUE(meter->UseMaster());
    EXPECT_EQ(meter->TrackIndex(), -1);
    EXPECT_FALSE(meter->ShowLabels());
    ASSERT_TRUE(meter->HoldPeaksAction());
    EXPECT_EQ(meter->HoldPeaksAction()->text(), QStringLiteral("Hold Peaks"));
    // The action exists but is hidden, so it has to be looked up through the meter and tested
    // apart from its text.
    EXPECT_FALSE(meter->HoldPeaksAction()->isVisible());
    EXPECT_EQ(meter->Document(), document);
}

TEST_F(PlaybackWidgetTest, TheFormCarriesItsNamesTextsAndLooks)
{
    Bind();
    EXPECT_EQ(bar->objectName(), QStringLiteral("ViewerPlaybackWidget"));
    auto* current = bar->findChild<common::DurationSpinBox*>(QStringLiteral("spinBoxCurrentTime"));
    auto* count = bar->findChild<common::DurationSpinBox*>(QStringLiteral("spinBoxFrameCount"));
    ASSERT_TRUE(current && count);
    EXPECT_EQ(current->toolTip(), QStringLiteral("Playhead Position"));
    EXPECT_EQ(count->toolTip(), QStringLiteral("Timeline Duration"));
    EXPECT_FALSE(count->isEnabled());
    EXPECT_TRUE(current->isReadOnly());
    const std::pair<const char*, const char*> buttons[] = {
        {"toolButtonExportFrame", "screenshot"}, {"toolButtonLoop", "loop"},
        {"toolButtonInFrame", "frame-in"},       {"toolButtonOutFrame", "frame-out"},
        {"toolButtonFirstFrame", "frame-first"}, {"toolButtonPreviousFrame", "frame-previous"},
        {"toolButtonNextFrame", "frame-next"},   {"toolButtonPlay", "play"},
    };
    // The trace names the button in question; a missing one ends the test, since the lines after
    // it dereference the pointer.
    for (const auto& [name, icon] : buttons) {
        SCOPED_TRACE(name);
        auto* button = bar->findChild<QToolButton*>(QLatin1String(name));
        ASSERT_TRUE(button);
        EXPECT_EQ(button->property("icon-image").toString(), QLatin1String(icon));
        EXPECT_TRUE(button->property("icon-only").toBool());
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
        EXPECT_TRUE(button->defaultAction());
    }
    EXPECT_EQ(bar->findChild<QToolButton*>(QStringLiteral("toolButtonPlay"))->defaultAction(),
              Transport().playPauseAction.data());
    EXPECT_EQ(bar->findChild<QToolButton*>(QStringLiteral("toolButtonView"))->text(), QStringLiteral("View"));
    EXPECT_EQ(bar->findChild<QToolButton*>(QStringLiteral("toolButtonOption"))->text(), QStringLiteral("Options"));

    // The play button shows "pause" while playing.
    auto* play = bar->findChild<QToolButton*>(QStringLiteral("toolButtonPlay"));
    bar->Play(0, 1);
    // Checked without running the event loop, so the icon must already have changed when Play()
    // returns, and likewise after Stop().
    EXPECT_EQ(play->property("icon-image").toString(), QStringLiteral("pause"));
    bar->Engine()->Stop();
    EXPECT_EQ(play->property("icon-image").toString(), QStringLiteral("play"));

    // A button follows its action's visibility.
    Transport().loopPlaybackAction->setVisible(false);
    // isHidden() is used because the bar is never shown here: isVisible() would be false for its
    // buttons in both cases.
    EXPECT_TRUE(bar->findChild<QToolButton*>(QStringLiteral("toolButtonLoop"))->isHidden());
    Transport().loopPlaybackAction->setVisible(true);
    EXPECT_FALSE(bar->findChild<QToolButton*>(QStringLiteral("toolButtonLoop"))->isHidden());
}
