// The playback engine against a scripted library: the frame range, loop restarts, the end of a
// run, scrubbing, mixer changes and the signal order; then its engines on the real library with
// the null output, whose clock runs in real time.

#include "ToneShot.h"
#include "support/ScriptedPlaybackDelegate.h"
#include "support/TempFolder.h"

#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/tovel/Tovel.h"
#include "engines/tovel/TovelPlayback.h"
#include "timeline/CompositionPlaybackEngine.h"
#include "timeline/MediaPlaybackEngine.h"
#include "timeline/PlaybackEngine.h"
#include "timeline/SequencePlaybackEngine.h"

#include <QAction>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>

using namespace kesp::ledra;
using kesp::ui::common::CompositionPlaybackEngine;
using kesp::ui::common::MediaPlaybackEngine;
using kesp::ui::common::PlaybackEngine;
using kesp::ui::common::SequencePlaybackEngine;
using zdtest::PlaybackScript;
using zdtest::ScriptedPlaybackDelegate;

namespace {

// The upper limit for each polling loop. The loops leave as soon as their condition holds, so the
// full time passes only when a test is failing.
constexpr int WaitMs = 20000;
constexpr auto Forward = PlaybackEngine::Forward;
constexpr auto Backward = PlaybackEngine::Backward;

/// Writes every signal of `engine` to the script's log, beside the library calls.
void LogSignals(PlaybackEngine& engine, PlaybackScript& script)
{
    // The lambdas keep a reference to this list and have no context object, so the script has to
    // outlive the engine.
    QStringList& log = script.log;
    // The arguments are start, end, direction, speed and the restart flag. The flag is false for
    // the first start even of a looping run and true only when the loop begins again; the
    // direction prints as 0 forward and 1 backward.
    QObject::connect(&engine, &PlaybackEngine::Starting,
                     [&log](int s, int e, PlaybackEngine::Direction d, int sp, bool l) {
                         log << QStringLiteral("Starting(%1, %2, %3, %4, %5)")
                                    .arg(s)
                                    .arg(e)
                                    .arg(int(d))
                                    .arg(sp)
                                    .arg(l ? "true" : "false");
                     });
    QObject::connect(&engine, &PlaybackEngine::Started, [&log] { log << QStringLiteral("Started"); });
    QObject::connect(&engine, &PlaybackEngine::Stopped, [&log] { log << QStringLiteral("Stopped"); });
    QObject::connect(&engine, &PlaybackEngine::Success, [&log] { log << QStringLiteral("Success"); });
    QObject::connect(&engine, &PlaybackEngine::Error, [&log](const QString& text) { log << "Error(" + text + ")"; });
    QObject::connect(&engine, &PlaybackEngine::FrameReady,
                     [&log](FrameNumber frame) { log << QStringLiteral("FrameReady(%1)").arg(frame); });
}

/// A project with one composite shot of 100 frames at 25 fps, played by a shot engine whose
/// library is a script.
class PlaybackEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        // Valid frames are therefore 0 to 99, and 99 is the end that the expected logs below run
        // to.
        settings.SetFrameCount(100);
        project = Project::Create(settings);
        shot = CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(shot);
        // Shared between the test and the delegate: the test sets the clock and the replies, the
        // delegate writes down the calls it gets. The engine owns the delegate, so the test needs
        // this handle of its own.
        script = std::make_shared<PlaybackScript>();
        engine = std::make_unique<CompositionPlaybackEngine>(std::make_unique<ScriptedPlaybackDelegate>(script), shot);
        LogSignals(*engine, *script);
    }

    void TearDown() override
    {
        // A test may leave a run going, also when an assertion ends it early, and it has to stop
        // while the script and the shot still exist.
        if (engine->IsPlaying())
            engine->Stop();
    }

    /// Lets the engine read the library's clock at least twice more.
    void Tick()
    {
        // Connected after the engine's own tick, so each count follows one read of the clock.
        int ticks = 0;
        const auto counter = QObject::connect(&engine->Timer(), &QTimer::timeout, [&ticks] { ++ticks; });
        QElapsedTimer waited;
        waited.start();
        // One tick might come from a read of the clock made before the test changed it; the second
        // cannot. The loop also ends when the run does, since an idle engine gives no more ticks.
        while (ticks < 2 && engine->IsPlaying() && waited.elapsed() < WaitMs)
            QTest::qWait(2);
        // The counter refers to a local variable, so it must be disconnected before this function
        // returns.
        QObject::disconnect(counter);
    }

    /// Waits until `entry` is in the log.
    ::testing::AssertionResult Logged(const QString& entry)
    {
        // Compares whole entries and accepts old ones too, so the log has to be cleared first when
        // an earlier run may have written the same text.
        QElapsedTimer waited;
        waited.start();
        // Waiting with qWait keeps the event loop running. The timer's ticks and the queued end of
        // a run are handled in it, and a plain sleep would hold them up.
        while (!script->log.contains(entry) && waited.elapsed() < WaitMs)
            QTest::qWait(2);
        if (script->log.contains(entry))
            return ::testing::AssertionSuccess();
        // The whole log goes into the message, because the entries that did come usually tell why
        // the awaited one did not.
        return ::testing::AssertionFailure() << qPrintable(entry) << " not in " << qPrintable(script->log.join(", "));
    }

    // Members are destroyed in reverse order, so the engine goes first, while the shot it plays
    // and the log its signals write to are still there.
    std::shared_ptr<Project> project;
    std::shared_ptr<CompositionAsset> shot;
    std::shared_ptr<PlaybackScript> script;
    std::unique_ptr<CompositionPlaybackEngine> engine;
};

/// One step of a run: the library's clock shows `frame`, or (frame -1) the library reaches the
/// end of the timeline.
struct Step {
    int frame;
};

struct RunCase {
    const char* name;
    bool loop;
    // Frame numbers, all inclusive. `in` and `out` bound a run only when it loops and starts
    // inside them; otherwise the run goes to the end of the timeline.
    int start, in, out;
    PlaybackEngine::Direction direction;
    int speed;
    std::vector<Step> steps;
    // The complete log of the run, library calls and signals in one sequence, so a wrong order
    // fails just as a missing entry does.
    QStringList expected;
};

} // namespace

TEST_F(PlaybackEngineTest, RunsFollowTheLibrarysClockWithinTheirRange)
{
    // A loop restarts in two ways. With 20 to 40 and a start at 30, the clock at 41 is past the
    // end and the engine calls SkipToFrame(20) in the running library. With a start at 10, outside
    // the range, the run goes on to 99, the library itself ends, and the engine starts it anew
    // with PlayFromFrame(0). Clock values past the end are clamped: 150 shows 99, and 151 then
    // shows nothing, as 99 was already shown.
    const std::vector<RunCase> cases{
        {"loop with the start outside the range plays the whole timeline and restarts at its end",
         true,
         10,
         20,
         40,
         Forward,
         1,
         {{12}, {-1}},
         {"Initialize(shot)", "Starting(10, 99, 0, 1, false)", "PlayFromFrame(10, 0, 1)", "Success", "Started",
          "FrameReady(12)", "Success", "Success", "Stopped", "Starting(0, 99, 0, 1, true)", "PlayFromFrame(0, 0, 1)",
          "Success", "Started"}},
        {"loop with in = out plays the whole timeline",
         true,
         20,
         20,
         20,
         Forward,
         2,
         {},
         {"Initialize(shot)", "Starting(20, 99, 0, 2, false)", "PlayFromFrame(20, 0, 2)", "Success", "Started"}},
        {"loop inside the range skips back to its first frame past its end",
         true,
         30,
         20,
         40,
         Forward,
         3,
         {{35}, {41}},
         {"Initialize(shot)", "Starting(30, 40, 0, 3, false)", "PlayFromFrame(30, 0, 3)", "Success", "Started",
          "FrameReady(35)", "Success", "Stopped", "Starting(20, 40, 0, 3, true)", "SkipToFrame(20)", "Success",
          "Started", "FrameReady(20)"}},
        {"backward loop inside the range skips to its last frame before its start",
         true,
         30,
         20,
         40,
         Backward,
         1,
         {{19}},
         {"Initialize(shot)", "Starting(30, 20, 1, 1, false)", "PlayFromFrame(30, 1, 1)", "Success", "Started",
          "Success", "Stopped", "Starting(40, 20, 1, 1, true)", "SkipToFrame(40)", "Success", "Started",
          "FrameReady(40)"}},
        {"forward from the last frame starts at the first",
         false,
         99,
         0,
         99,
         Forward,
         1,
         {},
         {"Initialize(shot)", "Starting(0, 99, 0, 1, false)", "PlayFromFrame(0, 0, 1)", "Success", "Started"}},
        {"forward from the range's end starts at its first frame",
         true,
         40,
         20,
         40,
         Forward,
         1,
         {},
         {"Initialize(shot)", "Starting(20, 40, 0, 1, false)", "PlayFromFrame(20, 0, 1)", "Success", "Started"}},
        {"backward from the first frame starts at the last",
         false,
         0,
         0,
         99,
         Backward,
         1,
         {},
         {"Initialize(shot)", "Starting(99, 0, 1, 1, false)", "PlayFromFrame(99, 1, 1)", "Success", "Started"}},
        {"the end shows the last frame once more, then stops",
         false,
         90,
         0,
         99,
         Forward,
         1,
         {{97}, {-1}},
         {"Initialize(shot)", "Starting(90, 99, 0, 1, false)", "PlayFromFrame(90, 0, 1)", "Success", "Started",
          "FrameReady(97)", "Success", "FrameReady(99)", "Success", "Stopped"}},
        {"backward, the end shows the first frame once more",
         false,
         5,
         0,
         99,
         Backward,
         1,
         {{2}, {-1}},
         {"Initialize(shot)", "Starting(5, 0, 1, 1, false)", "PlayFromFrame(5, 1, 1)", "Success", "Started",
          "FrameReady(2)", "Success", "FrameReady(0)", "Success", "Stopped"}},
        {"an end after the last frame was shown shows nothing more",
         false,
         90,
         0,
         99,
         Forward,
         1,
         {{150}, {151}, {-1}},
         {"Initialize(shot)", "Starting(90, 99, 0, 1, false)", "PlayFromFrame(90, 0, 1)", "Success", "Started",
          "FrameReady(99)", "Success", "Success", "Stopped"}},
        {"frames below the range's first show nothing",
         true,
         30,
         20,
         40,
         Forward,
         1,
         {{10}, {25}},
         {"Initialize(shot)", "Starting(30, 40, 0, 1, false)", "PlayFromFrame(30, 0, 1)", "Success", "Started",
          "FrameReady(25)"}},
    };
    // The same engine plays all cases in turn, so each one also checks that the run before it left
    // nothing behind.
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        script->log.clear();
        ASSERT_TRUE(engine->Play(c.loop, c.start, c.in, c.out, c.direction, c.speed));
        for (const Step& step : c.steps) {
            if (step.frame >= 0) {
                // Set before events run again, so the engine does not see the clock value of the
                // previous step. Tick() allows at least two reads, yet the expected logs hold one
                // FrameReady per value: an unchanged frame is not shown twice.
                script->frame = step.frame;
                Tick();
            } else {
                // Counted before the end is reported, so that a "Stopped" already in the log is
                // not taken for the one awaited.
                const int stops = int(script->log.count(QStringLiteral("Stopped")));
                script->Finish();
                QElapsedTimer waited;
                waited.start();
                // Handled queued: either the run ends or it restarts (a second "Started").
                while (script->log.count(QStringLiteral("Stopped")) == stops && waited.elapsed() < WaitMs)
                    QTest::qWait(2);
            }
        }
        // A copy, taken before the Stop() below adds its own entries to the log.
        QStringList seen = script->log;
        // A looping run that restarted plays on: what its clock shows after the restart's "Started"
        // (frames and their successes, however many the clock's ticks gave) is the next run's.
        if (c.loop && seen.size() > c.expected.size() && seen.mid(0, c.expected.size()) == c.expected) {
            // After a restart at 0 the scripted clock still shows 12, so a tick may add
            // FrameReady(12) or not, depending on timing. Only such frame entries are cut off;
            // another "Starting" or an "Error" stays and fails the comparison.
            const QStringList after = seen.mid(c.expected.size());
            const bool onlyFrames = std::all_of(after.cbegin(), after.cend(), [](const QString& entry) {
                return entry == QLatin1String("Success") || entry.startsWith(QLatin1String("FrameReady("));
            });
            if (onlyFrames)
                seen = seen.mid(0, c.expected.size());
        }
        EXPECT_EQ(seen, c.expected) << qPrintable(script->log.join("\n"));
        EXPECT_EQ(engine->CurrentDirection(), c.direction);
        EXPECT_EQ(engine->CurrentSpeed(), c.speed);
        engine->Stop();
        // Direction and speed stay readable after the run.
        EXPECT_EQ(engine->CurrentDirection(), c.direction);
        EXPECT_EQ(engine->CurrentSpeed(), c.speed);
        // Unlike direction and speed, the frame and the looping flag are reset with the run; -1
        // means that no frame is current.
        EXPECT_EQ(engine->CurrentFrame(), -1);
        EXPECT_FALSE(engine->IsLooping());
    }
}

TEST_F(PlaybackEngineTest, RefusalsAndFailuresSayWhyAndLeaveTheEngineIdle)
{
    struct Case {
        const char* name;
        // Changes the replies of a freshly reset script, so each case departs from a working
        // library in one point only.
        std::function<void(PlaybackScript&)> arrange;
        QStringList expected;
    };
    // The step that fails decides how far the log gets. The first two are refused before
    // "Starting"; the third has already announced "Starting" when the library declines, so that
    // signal does not promise a "Started".
    const std::vector<Case> cases{
        {"the library refuses the shot",
         [](PlaybackScript& s) { s.initializes = false; },
         {"Initialize(shot)", "Error(Could not initialize the playback engine for the composite shot)"}},
        {"the library holds no timeline",
         [](PlaybackScript& s) { s.initialized = false; },
         {"Initialize(shot)", "Error(The playback engine has not been initialized.)"}},
        {"the library does not start",
         [](PlaybackScript& s) { s.playFromFrame = false; },
         {"Initialize(shot)", "Starting(0, 99, 0, 1, false)", "PlayFromFrame(0, 0, 1)",
          "Error(Could not start playback.)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script->Reset();
        c.arrange(*script);
        // Failure is reported twice, by the return value and by an Error signal, and no "Stopped"
        // follows because no run had begun.
        EXPECT_FALSE(engine->Play(false, 0, 0, 99, Forward, 1));
        EXPECT_EQ(script->log, c.expected);
        EXPECT_FALSE(engine->IsPlaying());
    }

    // Playing twice: the second is refused and changes nothing.
    script->Reset();
    ASSERT_TRUE(engine->Play(true, 30, 20, 40, Forward, 1));
    script->log.clear();
    // Differs from the running playback in looping, direction and speed, so a refused call that
    // still stored its arguments would show in the checks below.
    EXPECT_FALSE(engine->Play(false, 0, 0, 99, Backward, 3));
    EXPECT_EQ(script->log, QStringList{"Error(Playback is already in progress.)"});
    EXPECT_TRUE(engine->IsPlaying());
    EXPECT_EQ(engine->CurrentDirection(), Forward);
    EXPECT_TRUE(engine->IsLooping());

    // A failed skip stops the run.
    script->skip = false;
    script->playFromFrame = false;
    // The run loops over 20 to 40, so 45 is past its end and makes the engine restart the loop;
    // the replies just set let neither a skip nor a new start succeed.
    script->frame = 45;
    script->log.clear();
    ASSERT_TRUE(Logged("Stopped"));
    ASSERT_TRUE(Logged("Error(Could not skip to frame.)"));
    EXPECT_FALSE(engine->IsPlaying());

    // A library that stops by itself ends the run; a library that cannot stop still ends it.
    script->Reset();
    ASSERT_TRUE(engine->Play(false, 0, 0, 99, Forward, 1));
    script->log.clear();
    // Only the reported state changes here, with no completion call, so the engine has to notice
    // it while reading the library on its timer.
    script->playing = false;
    ASSERT_TRUE(Logged("Stopped"));
    // No "Stop" appears: the engine does not ask a library that has already stopped to stop again.
    EXPECT_EQ(script->log, (QStringList{"Success", "Stopped"}));
    ASSERT_TRUE(engine->Play(false, 0, 0, 99, Forward, 1));
    script->stop = false;
    script->log.clear();
    engine->Stop();
    // Stop() finishes before it returns, so the log can be read without waiting. The library's
    // failure is reported, but the engine still ends the run and does not stay in a playing state.
    EXPECT_EQ(script->log, (QStringList{"Stop", "Error(Could not stop playback.)", "Success", "Stopped"}));
}

TEST_F(PlaybackEngineTest, TheCompletionFromTheLibrarysThreadIsHandledOnTheGuiThread)
{
    ASSERT_TRUE(engine->Play(false, 0, 0, 99, Forward, 1));
    // Frame 50 is shown before the end comes, so the last frame is still outstanding and has to
    // appear as FrameReady(99) when the completion is handled.
    script->frame = 50;
    Tick();
    Qt::HANDLE handled = nullptr;
    // Without a context object the lambda runs in whichever thread emits the signal, so it records
    // where the engine really handles the end.
    QObject::connect(engine.get(), &PlaybackEngine::Stopped, [&handled] { handled = QThread::currentThreadId(); });
    std::thread library([this] { script->Finish(); });
    // The join blocks this thread without running its events. Finish() must therefore return
    // without waiting for the handling, which comes only when Logged() runs the event loop.
    library.join();
    ASSERT_TRUE(Logged("Stopped"));
    EXPECT_EQ(handled, QThread::currentThreadId());
    EXPECT_TRUE(script->log.contains("FrameReady(99)"));
    EXPECT_FALSE(engine->IsPlaying());
}

TEST_F(PlaybackEngineTest, ScrubbedFramesAreThrottledAndChecked)
{
    // Started before the first frame, so it measures at least the time between the two calls. If
    // it is still below the interval, the second call surely came too early.
    QElapsedTimer between;
    between.start();
    EXPECT_TRUE(engine->PlayFrame(5));
    // Stored first and judged later, since whether it should be false is known only after the time
    // has been read.
    const bool second = engine->PlayFrame(6);
    if (between.elapsed() < PlaybackEngine::ScrubInterval) { // else the machine stalled for 100 ms
        EXPECT_FALSE(second) << "a second frame within 100 ms";
        // Frame 6 never reaches the library and no error is reported: throttling drops a frame
        // silently, unlike the refusals below.
        EXPECT_EQ(script->log, (QStringList{"Initialize(shot)", "PlayFrame(5)"}));
    }

    struct Case {
        const char* name;
        std::function<void(PlaybackScript&)> arrange;
        int frame;
        bool played;
        // Only the last entry is compared, which leaves open whether the library is initialized
        // again before it.
        QString last;
    };
    const std::vector<Case> cases{
        {"the last frame", [](PlaybackScript&) {}, 99, true, "PlayFrame(99)"},
        {"one past the last", [](PlaybackScript&) {}, 100, false, "Error(Frame to play is out of range.)"},
        {"before the first", [](PlaybackScript&) {}, -1, false, "Error(Frame to play is out of range.)"},
        {"while the library plays", [](PlaybackScript& s) { s.playing = true; }, 5, false,
         "Error(Playback is already in progress.)"},
        {"not initialized", [](PlaybackScript& s) { s.initialized = false; }, 5, false,
         "Error(The playback engine has not been initialized.)"},
        {"the library fails", [](PlaybackScript& s) { s.playFrame = false; }, 5, false, "Error(Could not play frame.)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Waits 120 ms at the 100 ms interval. Without it a case could be dropped by the throttle
        // and its own reason would not show.
        QTest::qWait(int(PlaybackEngine::ScrubInterval) + 20); // past the throttle
        script->Reset();
        c.arrange(*script);
        EXPECT_EQ(engine->PlayFrame(c.frame), c.played);
        // Must stop the test here, because back() on an empty list is undefined.
        ASSERT_FALSE(script->log.isEmpty());
        EXPECT_EQ(script->log.back(), c.last);
        // Scrubbing is not a run: even a frame that was played brings neither Success nor
        // FrameReady.
        EXPECT_FALSE(script->log.contains("Success"));
        EXPECT_FALSE(script->log.filter("FrameReady").size());
    }
}

TEST_F(PlaybackEngineTest, MixerChangesWhilePlayingHoldTheMixersLockAndFlushAfter)
{
    // A real library object is needed for its mixer and mutex; playback itself remains scripted.
    script->library = kesp::tovel::Tovel::Create();
    auto& mutex = script->library->Mixer()->Mutex();
    // Whether another thread could take the mixer's lock now.
    const auto lockIsFree = [&mutex] {
        bool free = false;
        // The attempt has to come from another thread. For the thread that holds it, try_lock is
        // undefined on a plain mutex and would succeed on a recursive one, so neither would tell
        // whether others are kept out.
        std::thread other([&] {
            free = mutex.try_lock();
            if (free)
                mutex.unlock();
        });
        // Joining first makes the result safe to read and ensures that the probe has given the
        // lock back.
        other.join();
        return free;
    };

    // Both start out opposite to what is expected, so a change that is never called fails the
    // test. After the idle call they are again opposite to what the playing call should give.
    bool free = false;
    bool blocked = true;
    // The engine is idle here: the change runs at once, without lock, signal blocking or flush.
    engine->ModifyMixer([&] {
        free = lockIsFree();
        blocked = engine->signalsBlocked();
        script->log << "change";
    });
    EXPECT_TRUE(free);
    EXPECT_FALSE(blocked);
    EXPECT_EQ(script->log, QStringList{"change"});

    ASSERT_TRUE(engine->Play(false, 0, 0, 99, Forward, 1));
    script->log.clear();
    // While playing, the change runs under the mixer's lock with the engine's signals blocked.
    // Both are released when the call returns, and the library is flushed once after the change.
    engine->ModifyMixer([&] {
        free = lockIsFree();
        blocked = engine->signalsBlocked();
        script->log << "change";
    });
    EXPECT_FALSE(free);
    EXPECT_TRUE(blocked);
    EXPECT_FALSE(engine->signalsBlocked());
    EXPECT_TRUE(lockIsFree());
    EXPECT_EQ(script->log, (QStringList{"change", "Flush"}));

    // A change that throws releases the lock and the blocking.
    EXPECT_THROW(engine->ModifyMixer([] { throw std::runtime_error("bad change"); }), std::runtime_error);
    // The exception passes through to the caller, yet the lock and the blocking are undone on the
    // way out; a lock left behind would stall whoever next asks for the mixer.
    EXPECT_TRUE(lockIsFree());
    EXPECT_FALSE(engine->signalsBlocked());
}

TEST_F(PlaybackEngineTest, TheEnginesPlayWhatTheyHold)
{
    EXPECT_EQ(engine->AssetID(), shot->ID());
    EXPECT_EQ(engine->FrameCount(), 100);
    std::vector<std::pair<std::shared_ptr<CompositionAsset>, FrameNumber>> shown;
    QObject::connect(engine.get(), &CompositionPlaybackEngine::DisplayFrame,
                     [&shown](const std::shared_ptr<CompositionAsset>& c, FrameNumber f) { shown.emplace_back(c, f); });
    ASSERT_TRUE(engine->Play(false, 0, 0, 99, Forward, 1));
    script->frame = 7;
    Tick();
    // One entry although the clock was read at least twice, because frame 7 did not change in
    // between.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, shot);
    EXPECT_EQ(shown[0].second, 7);
    engine->Stop();

    // A script of its own keeps the calls of this engine out of the shot engine's log.
    auto sequenceScript = std::make_shared<PlaybackScript>();
    project->Sequence()->Settings().SetFrameCount(20);
    SequencePlaybackEngine sequence(std::make_unique<ScriptedPlaybackDelegate>(sequenceScript), project->Sequence());
    EXPECT_EQ(sequence.AssetID(), project->Sequence()->ID());
    EXPECT_EQ(sequence.FrameCount(), 20);
    sequenceScript->initializes = false;
    QSignalSpy errors(&sequence, &PlaybackEngine::Error);
    EXPECT_FALSE(sequence.Play(false, 0, 0, 19, Forward, 1));
    ASSERT_EQ(errors.count(), 1);
    // The wording names the sequence where the shot engine names the composite shot, so each kind
    // of engine supplies its own text.
    EXPECT_EQ(errors.at(0).at(0).toString(), "Could not initialize the playback engine for the sequence.");

    // The media engine: nothing set, an asset with neither sound nor pictures, one the library
    // refuses, one with sound.
    auto mediaScript = std::make_shared<PlaybackScript>();
    MediaPlaybackEngine media(std::make_unique<ScriptedPlaybackDelegate>(mediaScript));
    EXPECT_TRUE(media.AssetID().IsNull());
    EXPECT_EQ(media.FrameCount(), 0);
    QSignalSpy mediaErrors(&media, &PlaybackEngine::Error);
    auto empty = MediaAsset::Create(L"/nowhere/empty.mov");
    // The media information is set by hand with neither sound nor pictures, so the result does not
    // depend on a file at that path.
    empty->SetMediaInfo(false, false, 0, 0, 25.0, 0);
    media.SetMediaAsset(empty);
    EXPECT_EQ(media.AssetID(), empty->ID());
    EXPECT_FALSE(media.Play(false, 0, 0, 0, Forward, 1));
    ASSERT_EQ(mediaErrors.count(), 1);
    EXPECT_EQ(mediaErrors.at(0).at(0).toString(), "The media file has no audio samples or video frames.");
    auto sound = MediaAsset::Create(L"/nowhere/tone.wav");
    // The last number, 30, is what FrameCount() returns below. With sound present the asset gets
    // past the check for empty media, and the next refusal comes from the library.
    sound->SetMediaInfo(false, true, 0, 0, 25.0, 30);
    media.SetMediaAsset(sound);
    mediaScript->initializes = false;
    EXPECT_FALSE(media.Play(false, 0, 0, 29, Forward, 1));
    // The spy keeps all errors since it was made, so this is the second one; the first belongs to
    // the empty asset.
    EXPECT_EQ(mediaErrors.at(1).at(0).toString(),
              "Could not initialize the playback engine.\nEnsure you have a working audio device or speakers.");
    mediaScript->initializes = true;
    std::vector<FrameNumber> mediaShown;
    QObject::connect(&media, &MediaPlaybackEngine::DisplayFrame,
                     [&mediaShown](const std::shared_ptr<MediaAsset>&, FrameNumber f) { mediaShown.push_back(f); });
    ASSERT_TRUE(media.Play(false, 0, 0, 29, Forward, 1));
    mediaScript->frame = 3;
    QElapsedTimer waited;
    waited.start();
    // Polls by hand because Tick() watches the timer of the fixture's engine and not this one.
    while (mediaShown.empty() && waited.elapsed() < WaitMs)
        QTest::qWait(2);
    ASSERT_EQ(mediaShown, std::vector<FrameNumber>{3});
    EXPECT_EQ(media.FrameCount(), 30);
    // TearDown() stops only the fixture's engine, so this local one has to be stopped here.
    media.Stop();
}

TEST_F(PlaybackEngineTest, PlaybackActionsAccumulateAndDeletedOnesDrop)
{
    QAction play(QStringLiteral("Play/Pause"));
    // On the heap because the test deletes it while the engine still lists it.
    auto* shuttle = new QAction(QStringLiteral("Shuttle Left"));
    QAction stop(QStringLiteral("Shuttle Stop"));
    engine->AddPlaybackActions({&play, shuttle});
    engine->AddPlaybackActions({&stop});
    EXPECT_EQ(engine->PlaybackActions(), (QList<QAction*>{&play, shuttle, &stop}));
    delete shuttle;
    // The engine has to notice the deletion itself, as no call removes the action. The others keep
    // their order, and no dangling pointer is returned.
    EXPECT_EQ(engine->PlaybackActions(), (QList<QAction*>{&play, &stop}));
}

namespace {

/// A shot of 25 frames at 25 fps whose one layer is a WAV of a 1 kHz tone, on the real library
/// with the null output.
class RealPlaybackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zdtest::ToneShot tone;
        tone.Make(folder.Path(QStringLiteral("tone.wav")), 1, 25, 0, 25);
        // A failed assertion inside Make() returns only from Make(), so it has to be checked here.
        // GoogleTest then skips the test body, which would otherwise use a null engine.
        if (HasFatalFailure())
            return;
        project = tone.project;
        shot = tone.shot;
        // The library and the test share the output: the library writes its blocks to it, the test
        // reads back what was written and how much has been played.
        output = std::make_shared<kesp::tovel::NullAudioOutput>();
        library = kesp::tovel::Tovel::Create();
        library->SetAudioOutput(output);
        engine = std::make_unique<CompositionPlaybackEngine>(project, library, shot);
    }

    /// The frame of the block the output is playing now.
    int HeardFrame() const
    {
        const std::int64_t heard = output->PlayedSampleFrames();
        int frame = -1;
        // Relies on blocks being recorded in order of position, so the last match is the latest
        // one begun. With blocks of 1920 and 1920 samples played, the last sample heard is 1919
        // and the first block counts; at 1921 the second does. Before any sound is played the
        // first block is taken, and -1 means that nothing was written.
        for (const auto& block : output->Record())
            if (block.position <= std::max<std::int64_t>(heard - 1, 0))
                frame = block.frame;
        return frame;
    }

    // Declared first and so destroyed last, after the engine and the library that play the WAV
    // file in it.
    zdtest::TempFolder folder;
    std::shared_ptr<Project> project;
    std::shared_ptr<CompositionAsset> shot;
    std::shared_ptr<kesp::tovel::NullAudioOutput> output;
    std::shared_ptr<kesp::tovel::Tovel> library;
    std::unique_ptr<CompositionPlaybackEngine> engine;
};

} // namespace

TEST_F(RealPlaybackTest, ShownFramesFollowTheSoundHeard)
{
    // Each shown frame lies between the frames heard just before and just after the engine read
    // the clock: connected before `Play`, this runs ahead of the engine's own tick.
    int heardBefore = -1;
    QObject::connect(&engine->Timer(), &QTimer::timeout, [&] { heardBefore = HeardFrame(); });
    struct Shown {
        int before, frame, after;
    };
    std::vector<Shown> shown;
    QObject::connect(engine.get(), &PlaybackEngine::FrameReady, [&](FrameNumber frame) {
        // Brackets the engine's own reading: one value from just before its tick, one from now.
        // The real clock runs on in between, so an exact frame cannot be expected.
        shown.push_back({heardBefore, frame, HeardFrame()});
    });
    // Set up before Play(), so that the end of the run cannot be missed.
    QSignalSpy stopped(engine.get(), &PlaybackEngine::Stopped);
    QElapsedTimer wall;
    wall.start();
    ASSERT_TRUE(engine->Play(false, 0, 0, 24, Forward, 1));
    ASSERT_TRUE(stopped.wait(WaitMs));
    // A second of sound cannot be heard in less than a second.
    EXPECT_GE(wall.elapsed(), 1000 - 40);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().frame, 24);
    for (std::size_t i = 0; i + 1 < shown.size(); ++i) { // the last comes from the end, not a tick
        if (i > 0) {
            // Frames may be left out on a slow machine, but none may be repeated or go back.
            EXPECT_GT(shown[i].frame, shown[i - 1].frame);
        }
        // One frame of slack on either side: heard at 7 before and 8 after, the shown frame may be
        // anything from 6 to 9.
        EXPECT_GE(shown[i].frame, shown[i].before - 1) << "frame " << shown[i].frame;
        EXPECT_LE(shown[i].frame, shown[i].after + 1) << "frame " << shown[i].frame;
    }
    EXPECT_FALSE(library->Playback()->IsPlaying());
    const auto record = output->Record();
    // One block per frame, so no frame was left out of the sound or written twice, even if the
    // display skipped some.
    ASSERT_EQ(record.size(), 25u);
    for (const auto& block : record) {
        EXPECT_EQ(block.sampleFrames, 1920); // 48000 / 25
        EXPECT_NEAR(block.peak, 0.5f, 0.02f);
    }
}

TEST_F(RealPlaybackTest, ALoopSkipsBackAndStopEndsTheSound)
{
    std::vector<int> shown;
    QObject::connect(engine.get(), &PlaybackEngine::FrameReady, [&](FrameNumber frame) { shown.push_back(frame); });
    QSignalSpy restarts(engine.get(), &PlaybackEngine::Starting);
    ASSERT_TRUE(engine->Play(true, 5, 5, 10, Forward, 1));
    QElapsedTimer waited;
    waited.start();
    // One pass over frames 5 to 10 lasts 240 ms at 25 fps, far longer than a polling step, so the
    // count is read before a fourth start can normally come.
    while (restarts.count() < 3 && waited.elapsed() < WaitMs)
        QTest::qWait(5);
    ASSERT_EQ(restarts.count(), 3) << "a start and two loop restarts";
    // Entry 0 is the first start; entry 1 is the first loop restart, with the flag as argument 4
    // and the range as arguments 0 and 1.
    EXPECT_TRUE(restarts.at(1).at(4).toBool());
    EXPECT_EQ(restarts.at(1).at(0).value<FrameNumber>(), 5);
    EXPECT_EQ(restarts.at(1).at(1).value<FrameNumber>(), 10);
    engine->Stop();
    EXPECT_FALSE(library->Playback()->IsPlaying());
    // Covers all passes, so a frame past 10 that is read just before the skip back must not be
    // shown either.
    for (const int frame : shown) {
        EXPECT_GE(frame, 5);
        EXPECT_LE(frame, 10);
    }
    // Nothing more is written once stopped.
    const std::size_t written = output->Record().size();
    // 100 ms is time for two more frames at 25 fps, enough for a writer that was still running to
    // add to the record.
    QTest::qWait(100);
    EXPECT_EQ(output->Record().size(), written);
}
