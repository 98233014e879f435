// The playback bar in a real viewer panel: render-quality profiles at start and stop, the
// "disabled by quality profile" label and the render-progress line, with the real render manager.

#include "../ViewFixture.h"

#include "common/FieldChangeMsg.h"
#include "common/KespSignals.h"
#include "common/ModelObserverAdaptor.h"
#include "common/TovelPlaybackData.h"
#include "common/settings/KespUserPref.h"
#include "common/settings/RenderQualityProfile.h"
#include "engines/tovel/Tovel.h"
#include "engines/tovel/TovelPlayback.h"
#include "render/RenderExceptionReporter.h"
#include "timeline/PlaybackEngine.h"
#include "viewer/actions/ViewerActionRecords.h"
#include "viewer/actions/ViewerActions.h"
#include "viewer/playback/PlaybackWidget.h"
#include "viewer/view/RenderViewOverlayWidget.h"

#include <QAction>
#include <QLabel>
#include <QProgressBar>

#include <vector>

using namespace kesp::ui;

namespace {

/// Records the viewer fields posted on the model.
class FieldRecorder : public common::ModelObserverAdaptor<common::TimelineModel> {
public:
    // Checks the type first, because the casts to FieldChangeMsg hold only for that kind of
    // message. Fields other than the three below are ignored.
    void OnMessage(const common::Message& message) override
    {
        if (message.Type() != common::MsgFieldChange)
            return;
        const int field = static_cast<const common::FieldChangeMsg&>(message).field;
        if (field == 1708 || field == 1711)
            fields.push_back(field);
        if (field == 5560) {
            fields.push_back(field);
            // Copies the state at once: the data object is shared and changes later, so keeping
            // the pointer would show the last state for every entry.
            states.push_back(boost::any_cast<std::shared_ptr<timeline::TovelPlaybackData>>(
                                 static_cast<const common::FieldChangeMsg&>(message).object)
                                 ->state);
        }
    }
    std::vector<int> fields;
    std::vector<int> states;
};

class PlaybackProfileTest : public zdtest::ViewFixture {
protected:
    // The preferences are written before the panel is shown, so that whatever is read on start-up
    // already has these values. The bar comes last, as it needs the model, the actions and the
    // panel.
    void SetUp() override
    {
        ViewFixture::SetUp();
        const QString group = QStringLiteral("Options/Profiles");
        common::RenderQualityProfile playback = common::RenderQualityProfile::Fastest();
        playback.twoDDazezov = false;
        playback.shadows = false;
        common::KespUserPref::SetRenderProfileSettings(playback);
        // The profile is stored first and then chosen by its key; playback looks it up through
        // this preference.
        common::KespUserPref::SetValue(group, QStringLiteral("PlaybackQualityProfile"), playback.key);
        // These are stored modes, not divisors. The tests show mode 0 giving downsample 4 during
        // playback, and modes 1, 2 and 3 giving 2, 1 and 1 when paused.
        common::KespUserPref::SetValue(group, QStringLiteral("PlaybackDownsampleMode"), 0);
        common::KespUserPref::SetValue(group, QStringLiteral("PausedDownsampleMode"), 2);
        ShowPanel(480, 270);
        // The playback library on the null output, whose clock runs in real time.
        auto library = kesp::tovel::Tovel::Create();
        library->SetAudioOutput(std::make_shared<kesp::tovel::NullAudioOutput>());
        document->SetTovel(library);
        actions = viewer::ViewerActions::Create(nullptr, &owner, qvtl::QvID::Generate());
        bar = std::make_unique<viewer::PlaybackWidget>();
        bar->SetModel(model);
        bar->SetActions(actions);
        bar->SetPanel(panel);
    }

    // Stops playback while model and panel still exist, then destroys the bar before the base
    // fixture takes them down. The checks cover a SetUp that ended early.
    void TearDown() override
    {
        if (bar && bar->Engine())
            bar->Engine()->Stop();
        bar.reset();
        ViewFixture::TearDown();
    }

    // Null when the view has no overlay, so the test asserts it before asking whether the label is
    // hidden.
    QLabel* DisabledLabel() const { return view->Overlay() ? view->Overlay()->DazezovDisabledLabel() : nullptr; }
    // The divisor in the proxy's active view state: 4 is quarter size, 1 full size.
    int Downsample() const { return proxy->ActiveViewStateConst().renderOptions.downsample; }

    QWidget owner;
    std::shared_ptr<viewer::ViewerActions> actions;
    std::unique_ptr<viewer::PlaybackWidget> bar;
};

} // namespace

TEST_F(PlaybackProfileTest, StartTakesThePlaybackProfileAndStopThePausedOne)
{
    FieldRecorder recorder;
    // Attached before Play, so that the first 5560, which comes ahead of the two profile fields,
    // is caught too.
    recorder.SetModel(model);
    ASSERT_TRUE(DisabledLabel());
    bar->Play(0, 1);
    ASSERT_TRUE(bar->Engine()->IsPlaying());
    EXPECT_TRUE(renderManager->IsPlaying());
    EXPECT_EQ(Downsample(), 4) << "quarter size while playing";
    EXPECT_FALSE(proxy->ActiveViewStateConst().renderOptions.shadows);
    EXPECT_FALSE(proxy->ActiveViewStateConst().renderOptions.lights) << "Fastest lights nothing";
    EXPECT_FALSE(proxy->ActiveViewStateConst().renderOptions.twoDEffects);
    EXPECT_FALSE(DisabledLabel()->isHidden());
    // Order matters here: a state message, the two profile fields, then the second state message.
    // Stopping posts the profile fields first and one state message after them.
    EXPECT_EQ(recorder.fields, (std::vector<int>{5560, 1708, 1711, 5560}));

    // Clears the fields but keeps the states, so the later check sees the whole run: 0 and 1 from
    // the start, 2 from the stop.
    recorder.fields.clear();
    bar->Engine()->Stop();
    EXPECT_FALSE(renderManager->IsPlaying());
    EXPECT_EQ(Downsample(), 1) << "full size when paused";
    EXPECT_TRUE(proxy->ActiveViewStateConst().renderOptions.shadows);
    EXPECT_TRUE(proxy->ActiveViewStateConst().renderOptions.lights);
    EXPECT_TRUE(proxy->ActiveViewStateConst().renderOptions.twoDEffects);
    EXPECT_TRUE(DisabledLabel()->isHidden());
    EXPECT_EQ(recorder.fields, (std::vector<int>{1708, 1711, 5560}));
    EXPECT_EQ(recorder.states, (std::vector<int>{0, 1, 2}));

    // A second stop (the shuttle's stop while idle) posts nothing.
    recorder.fields.clear();
    // Playback is already stopped, so the action must not repeat the profile switch or the state
    // message.
    actions->Members().playbackActions.shuttleStopAction->trigger();
    EXPECT_TRUE(recorder.fields.empty());
}

TEST_F(PlaybackProfileTest, APausedProfileChangeDuringPlaybackWaitsForTheStop)
{
    bar->Play(0, 1);
    ASSERT_TRUE(bar->Engine()->IsPlaying());
    common::KespUserPref::SetValue(QStringLiteral("Options/Profiles"), QStringLiteral("PausedDownsampleMode"), 1);
    // Sent by hand because the test writes the preference directly. During playback the size stays
    // 4; the new mode 1 shows as 2 only after the stop.
    emit document->Signals()->DownsampleResolutionChanged(common::ProfileTypePaused);
    EXPECT_EQ(Downsample(), 4);
    bar->Engine()->Stop();
    EXPECT_EQ(Downsample(), 2) << "half size";
    // While paused, a paused change applies at once and a playback change does not.
    common::KespUserPref::SetValue(QStringLiteral("Options/Profiles"), QStringLiteral("PausedDownsampleMode"), 3);
    // Mode 3 is already stored, yet the size stays 2 because this signal names the playback
    // profile. The same signal for the paused profile then brings it to 1.
    emit document->Signals()->DownsampleResolutionChanged(common::ProfileTypePlayback);
    EXPECT_EQ(Downsample(), 2);
    emit document->Signals()->DownsampleResolutionChanged(common::ProfileTypePaused);
    EXPECT_EQ(Downsample(), 1) << "antialiased full size";
}

TEST_F(PlaybackProfileTest, OnlyLongRendersShowTheBusyLine)
{
    auto* line = bar->findChild<QProgressBar*>(QStringLiteral("renderProgressBar"));
    ASSERT_TRUE(line);
    emit renderManager->RenderProgressStarted();
    emit renderManager->RenderProgressStopped();
    // Start and stop came back to back; the wait gives a delayed busy display time to appear. A
    // maximum still at 100 shows that the stop cancelled it.
    QTest::qWait(2500);
    EXPECT_EQ(line->maximum(), 100);

    emit renderManager->RenderProgressStarted();
    // A QProgressBar whose minimum and maximum are both 0 shows a busy indicator. Polled, since
    // the change comes only after the render has run for a while.
    QTRY_COMPARE_WITH_TIMEOUT(line->maximum(), 0, 10000);
    EXPECT_EQ(line->minimum(), 0);
    emit renderManager->RenderProgressStopped();
    // The stop takes effect at once: the range is back and the value 0 without any waiting.
    EXPECT_EQ(line->maximum(), 100);
    EXPECT_EQ(line->value(), 0);
}

TEST_F(PlaybackProfileTest, ARenderErrorMessageStopsPlayback)
{
    renderManager->SetExceptionReporter(std::make_shared<viewer::RenderExceptionReporter>(document));
    bar->Engine()->Stop();
    // The bar from SetUp was bound before the reporter existed. A new one is bound after it is
    // installed, so that it can connect to the reporter's signal.
    bar = std::make_unique<viewer::PlaybackWidget>();
    bar->SetModel(model);
    bar->SetActions(actions);
    bar->SetPanel(panel);
    ASSERT_TRUE(renderManager->ExceptionReporter());
    bar->Play(0, 1);
    ASSERT_TRUE(bar->Engine()->IsPlaying());
    // Emits only the announcement of a message, with no real render error behind it; playback must
    // be stopped by the time the emit returns.
    emit renderManager->ExceptionReporter()->WillShowMessage();
    EXPECT_FALSE(bar->Engine()->IsPlaying());
    // 2 is the state that an ordinary stop posts as well.
    EXPECT_EQ(model->PlaybackData()->state, 2);
}
