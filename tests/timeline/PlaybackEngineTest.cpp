// Timed playback, stopping, scrubbing and the playback library's link of the timeline engines.

#include "timeline/PlaybackEngine.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "timeline/CompositionPlaybackEngine.h"
#include "timeline/SequencePlaybackEngine.h"
#include "timeline/TovelPlaybackEngineDelegate.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace kesp::ledra;
using kesp::ui::timeline::CompositionPlaybackEngine;
using kesp::ui::timeline::PlaybackEngine;
using kesp::ui::timeline::SequencePlaybackEngine;
using kesp::ui::timeline::TovelPlaybackEngineDelegate;

namespace {

constexpr int WaitMs = 10000;

/// A project with one composite shot of 100 frames at 25 fps and its editing sequence; the
/// engine's clock is `now`, in milliseconds, moved by the test.
class PlaybackEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(100);
        project = Project::Create(settings);
        shot = CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(shot);
        delegate = std::make_shared<TovelPlaybackEngineDelegate>(project, nullptr);
        engine = std::make_unique<CompositionPlaybackEngine>(delegate, shot);
        engine->SetClock([this] { return now; });
    }

    /// Waits until the engine shows `frame` (the clock stands still, so the frame is final).
    ::testing::AssertionResult ReachesFrame(int frame)
    {
        for (int waited = 0; waited < WaitMs; waited += 5) {
            if (engine->CurrentFrame() == frame)
                return ::testing::AssertionSuccess();
            QTest::qWait(5);
        }
        return ::testing::AssertionFailure() << "frame " << engine->CurrentFrame() << " instead of " << frame;
    }

    qint64 now = 1000;
    std::shared_ptr<Project> project;
    std::shared_ptr<CompositionAsset> shot;
    std::shared_ptr<TovelPlaybackEngineDelegate> delegate;
    std::unique_ptr<CompositionPlaybackEngine> engine;
};

struct TimedCase {
    const char* name;
    bool loop;
    int start, in, out, direction, speed;
    qint64 elapsedMs;
    int expected;
};

} // namespace

// At 25 fps one frame lasts 40 ms at speed 1.
TEST_F(PlaybackEngineTest, AdvancesAtTheRateTimesTheSpeedAndLoopsWithinTheRange)
{
    const TimedCase cases[] = {
        {"forward 1x", false, 10, 0, 0, 0, 1, 400, 20},
        {"forward 3x", false, 10, 0, 0, 0, 3, 400, 40},
        {"speed above 4 plays at 4x", false, 10, 0, 0, 0, 7, 400, 50},
        {"speed below 1 plays at 1x", false, 10, 0, 0, 0, 0, 400, 20},
        {"backward 2x", false, 50, 0, 0, 1, 2, 200, 40},
        {"loop wraps from out to in", true, 15, 10, 20, 0, 1, 400, 15},
        {"loop wraps part way", true, 15, 10, 20, 0, 1, 320, 13},
        {"loop from before the in point", true, 5, 10, 20, 0, 1, 400, 15},
        {"loop from after the out point", true, 30, 10, 20, 0, 1, 40, 10},
        {"loop backward wraps from in to out", true, 12, 10, 20, 1, 1, 200, 17},
        {"loop with an empty range loops the timeline", true, 95, 20, 20, 0, 1, 400, 5},
        {"long stall in a loop", true, 10, 10, 20, 0, 1, 40 * 1003, 13},
    };
    for (const TimedCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(engine->Play(c.loop, c.start, c.in, c.out, c.direction, c.speed));
        EXPECT_TRUE(engine->IsPlaying());
        EXPECT_EQ(engine->CurrentSpeed(), std::clamp(c.speed, 1, 4));
        EXPECT_EQ(engine->CurrentDirection(), c.direction);
        now += c.elapsedMs;
        EXPECT_TRUE(ReachesFrame(c.expected));
        engine->Stop();
        EXPECT_FALSE(engine->IsPlaying());
    }
}

TEST_F(PlaybackEngineTest, FramesGoOutOnlyWhenTheFrameChanges)
{
    QSignalSpy frames(engine.get(), &PlaybackEngine::FrameReady);
    ASSERT_TRUE(engine->Play(false, 10, 0, 0, 0, 1));
    now += 39;
    QTest::qWait(60);
    EXPECT_EQ(frames.count(), 0);
    now += 1;
    ASSERT_TRUE(frames.wait(WaitMs));
    EXPECT_EQ(frames.takeFirst().at(0).toInt(), 11);
    engine->Stop();
}

TEST_F(PlaybackEngineTest, StopsAfterTheLastFrameWithoutLooping)
{
    struct Case {
        int start, direction;
        int last;
    } cases[] = {{97, 0, 99}, {2, 1, 0}};
    for (const Case& c : cases) {
        QStringList order;
        const auto a = QObject::connect(engine.get(), &PlaybackEngine::FrameReady,
                                        [&](int frame) { order << QStringLiteral("frame %1").arg(frame); });
        const auto b = QObject::connect(engine.get(), &PlaybackEngine::Success, [&] { order << "success"; });
        const auto d = QObject::connect(engine.get(), &PlaybackEngine::Stopped, [&] { order << "stopped"; });
        QSignalSpy stopped(engine.get(), &PlaybackEngine::Stopped);
        ASSERT_TRUE(engine->Play(false, c.start, 0, 0, c.direction, 1));
        now += 40 * 10;
        ASSERT_TRUE(stopped.wait(WaitMs));
        EXPECT_FALSE(engine->IsPlaying());
        EXPECT_EQ(engine->CurrentFrame(), c.last);
        EXPECT_EQ(order, (QStringList{QStringLiteral("frame %1").arg(c.last), "success", "stopped"}));
        QObject::disconnect(a);
        QObject::disconnect(b);
        QObject::disconnect(d);
    }
}

TEST_F(PlaybackEngineTest, StartAndStopSignalsComeInOrderAndAnIdleStopIsSilent)
{
    QStringList order;
    QObject::connect(engine.get(), &PlaybackEngine::Starting, [&] { order << "starting"; });
    QObject::connect(engine.get(), &PlaybackEngine::Started,
                     [&] { order << (engine->IsPlaying() ? "started playing" : "started idle"); });
    QObject::connect(engine.get(), &PlaybackEngine::Success, [&] { order << "success"; });
    QObject::connect(engine.get(), &PlaybackEngine::Stopped,
                     [&] { order << (engine->IsPlaying() ? "stopped playing" : "stopped idle"); });
    engine->Stop();
    EXPECT_TRUE(order.isEmpty());
    ASSERT_TRUE(engine->Play(true, 0, 0, 0, 0, 1));
    EXPECT_EQ(delegate->PreparedTimeline(), shot->ID());
    engine->Stop();
    engine->Stop();
    EXPECT_EQ(order, (QStringList{"starting", "started playing", "success", "stopped idle"}));
    EXPECT_TRUE(delegate->PreparedTimeline().IsNull());
}

TEST_F(PlaybackEngineTest, PlayIsRefusedWhilePlayingAndWhenTheTimelineCannotPlay)
{
    ASSERT_TRUE(engine->Play(false, 0, 0, 0, 0, 2));
    QSignalSpy starting(engine.get(), &PlaybackEngine::Starting);
    EXPECT_FALSE(engine->Play(false, 50, 0, 0, 1, 3));
    EXPECT_EQ(starting.count(), 0);
    EXPECT_EQ(engine->CurrentSpeed(), 2);
    EXPECT_EQ(engine->CurrentDirection(), 0);
    engine->Stop();

    // A shot that left the project.
    QSignalSpy errors(engine.get(), &PlaybackEngine::Error);
    project->Assets().All().Clear();
    EXPECT_FALSE(engine->Play(false, 0, 0, 0, 0, 1));
    EXPECT_FALSE(engine->IsPlaying());
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("The timeline to play is not in the project."));

    // The project itself has gone.
    project.reset();
    EXPECT_FALSE(engine->Play(false, 0, 0, 0, 0, 1));
    ASSERT_EQ(errors.count(), 2);
    EXPECT_EQ(errors.at(1).at(0).toString(), QStringLiteral("The project is no longer open."));
    EXPECT_EQ(starting.count(), 0);
}

TEST_F(PlaybackEngineTest, ScrubbedFramesAreRefusedWhilePlayingAndThinnedTo100Ms)
{
    QSignalSpy errors(engine.get(), &PlaybackEngine::Error);
    EXPECT_TRUE(engine->PlayFrame(5));
    now += 99;
    EXPECT_FALSE(engine->PlayFrame(6));
    now += 1;
    EXPECT_TRUE(engine->PlayFrame(7));
    now += 50;
    EXPECT_FALSE(engine->PlayFrame(8));
    now += 50;
    EXPECT_TRUE(engine->PlayFrame(9));
    EXPECT_EQ(errors.count(), 0);

    ASSERT_TRUE(engine->Play(false, 0, 0, 0, 0, 1));
    now += 1000;
    EXPECT_FALSE(engine->PlayFrame(10));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("Playback is already in progress."));
    engine->Stop();

    const QList<QPair<qvtl::QvID, FrameNumber>> expected{{shot->ID(), 5}, {shot->ID(), 7}, {shot->ID(), 9}};
    EXPECT_EQ(delegate->PlayedFrames(), expected);
}

TEST_F(PlaybackEngineTest, RegisteredActionsAccumulateAndDeletedOnesDrop)
{
    QAction play(QStringLiteral("Play/Pause"));
    auto* shuttle = new QAction(QStringLiteral("Shuttle Left"));
    QAction stop(QStringLiteral("Shuttle Stop"));
    engine->RegisterPlaybackActions({&play, nullptr, shuttle});
    engine->RegisterPlaybackActions({&stop});
    EXPECT_EQ(engine->PlaybackActions(), (QList<QAction*>{&play, shuttle, &stop}));
    delete shuttle;
    EXPECT_EQ(engine->PlaybackActions(), (QList<QAction*>{&play, &stop}));
}

TEST_F(PlaybackEngineTest, TheEnginesPlayTheirTimelineAndNothingOnceItHasGone)
{
    EXPECT_EQ(engine->AssetID(), shot->ID());
    EXPECT_EQ(engine->Composition(), shot);

    AudioVideoSettings settings;
    settings.SetFrameRate(50.0);
    settings.SetFrameCount(20);
    project->Sequence()->Settings() = settings;
    SequencePlaybackEngine sequence(delegate, project->Sequence());
    sequence.SetClock([this] { return now; });
    EXPECT_EQ(sequence.AssetID(), project->Sequence()->ID());
    QSignalSpy stopped(&sequence, &PlaybackEngine::Stopped);
    ASSERT_TRUE(sequence.Play(false, 15, 0, 0, 0, 1));
    now += 20 * 10; // ten frames at 50 fps: the sequence ends at 19
    ASSERT_TRUE(stopped.wait(WaitMs));
    EXPECT_EQ(sequence.CurrentFrame(), 19);

    // A timeline without frames starts and stops at the first tick.
    project->Sequence()->Settings().SetFrameCount(0);
    ASSERT_TRUE(sequence.Play(false, 0, 0, 0, 0, 1));
    now += 40;
    ASSERT_TRUE(stopped.wait(WaitMs));
    EXPECT_EQ(sequence.CurrentFrame(), 0);

    // The shot itself has gone: no rate, no playback.
    shot.reset();
    project->Assets().All().Clear();
    EXPECT_EQ(engine->Composition(), nullptr);
    EXPECT_FALSE(engine->Play(false, 0, 0, 0, 0, 1));
    EXPECT_FALSE(engine->IsPlaying());
}

TEST_F(PlaybackEngineTest, PlaysOnTheRealClock)
{
    engine->SetClock({});
    QSignalSpy stopped(engine.get(), &PlaybackEngine::Stopped);
    QSignalSpy frames(engine.get(), &PlaybackEngine::FrameReady);
    ASSERT_TRUE(engine->Play(false, 95, 0, 0, 0, 4));
    ASSERT_TRUE(stopped.wait(WaitMs));
    EXPECT_EQ(engine->CurrentFrame(), 99);
    ASSERT_FALSE(frames.isEmpty());
    EXPECT_EQ(frames.last().at(0).toInt(), 99);
}

// A duration or rate change during playback: the shot goes on from its frame at the new rate and
// within the new length.
TEST_F(PlaybackEngineTest, RefreshPlaysOnAtTheNewRateWithinTheNewLength)
{
    ASSERT_TRUE(engine->Play(true, 10, 0, 0, 0, 1));
    now += 400; // 10 frames at 25 fps
    ASSERT_TRUE(ReachesFrame(20));

    auto settings = shot->Settings();
    settings.SetFrameRate(50.0);
    settings.SetFrameCount(30);
    shot->SetSettings(settings);
    engine->Refresh();
    EXPECT_TRUE(engine->IsPlaying());
    now += 100; // 5 frames at 50 fps: 20 .. 24
    EXPECT_TRUE(ReachesFrame(25));
    now += 200; // 10 more frames loop over the new 30-frame length: 25 .. 29, 0 .. 4
    EXPECT_TRUE(ReachesFrame(5));

    // Shortened below the current frame: it goes on from the last frame.
    settings.SetFrameCount(3);
    shot->SetSettings(settings);
    engine->Refresh();
    EXPECT_LE(engine->CurrentFrame(), 2);
    engine->Stop();

    QSignalSpy errors(engine.get(), &PlaybackEngine::Error);
    // Not playing: nothing.
    engine->Refresh();
    EXPECT_EQ(errors.count(), 0);
    EXPECT_FALSE(engine->IsPlaying());
}
