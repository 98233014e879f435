/*
 * Runs the tracker on a clip of a moving square and checks the reported positions, the refused
 * starts and the reason each run ends. The callbacks arrive on the run's thread, so a Recorder
 * collects them under a mutex and the test waits for the finish before it reads the lists. Start
 * answers a refusal through its return value alone, and an accepted run ends with exactly one
 * finish reason. The start frame itself is not reported, so the first step is the neighbouring
 * frame.
 */
#include "engines/ledra/tracking/TrackingActiveObject.h"

#include "tests/support/MovingSquareShot.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

using namespace kesp::ledra;
using zdtest::MovingSquareShot;
using Point2 = qvtl::matl::QvPoint2_32f;

namespace {

/// Records the callbacks of a run, from whichever thread they come.
struct Recorder {
    struct Step {
        int frame;
        Point2 primary;
        Point2 secondary;
    };

    // Guards steps and finished. afterStep is read without it and has to be set before the run
    // starts.
    std::mutex mutex;
    std::condition_variable finishedChanged;
    std::vector<Step> steps;
    std::vector<TrackingActiveObject::FinishReason> finished;
    /// Called on the run's thread after each recorded step.
    std::function<void(int)> afterStep;

    // The callbacks keep a pointer to the recorder, so it must outlive the engine. The tests
    // declare it first, which destroys it last.
    TrackingActiveObject MakeEngine()
    {
        return TrackingActiveObject(
            [this](int frame, const Point2& primary, const Point2& secondary) {
                {
                    // Held only while the step is stored. afterStep runs without it, so a hook may
                    // stop the run, and a finish callback can take the mutex meanwhile.
                    std::lock_guard<std::mutex> lock(mutex);
                    steps.push_back({frame, primary, secondary});
                }
                if (afterStep)
                    afterStep(frame);
            },
            [this](TrackingActiveObject::FinishReason reason) {
                std::lock_guard<std::mutex> lock(mutex);
                finished.push_back(reason);
                // Notified with the lock still held, so the waiting test cannot go on and destroy
                // the recorder before this call is done.
                finishedChanged.notify_all();
            });
    }

    bool WaitFinished()
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The condition is tested before waiting, so a run that ended earlier is not missed and a
        // false wake-up does not count. After 60 seconds this returns false and a stuck run fails
        // the test.
        return finishedChanged.wait_for(lock, std::chrono::seconds(60), [this] { return !finished.empty(); });
    }
};

// One combination to run: measure is passed on as the comparison method, and tolerance is the
// largest error allowed on each axis.
struct MethodCase {
    Tracker::TrackerMethod method;
    int measure;
    float tolerance; ///< pixels
};

class TrackingRunTest : public ::testing::TestWithParam<MethodCase> { };

} // namespace

// Every method and measure follows the square through the whole clip, forward and back.
TEST_P(TrackingRunTest, FollowsTheSquareThroughTheClip)
{
    MovingSquareShot scene;
    scene.tracker->SetMethod(GetParam().method);
    TrackingOptions options;
    options.comparisonMethod = GetParam().measure;
    Recorder recorder;
    auto engine = recorder.MakeEngine();
    ASSERT_EQ(TrackingActiveObject::Started,
              engine.Start(TrackingActiveObject::Forward, TrackingActiveObject::Continuous, scene.project, scene.layer,
                           0, scene.tracker, options));
    ASSERT_TRUE(recorder.WaitFinished());
    // Comparing the whole list also catches a second finish callback.
    ASSERT_EQ(std::vector<TrackingActiveObject::FinishReason>{TrackingActiveObject::Completed}, recorder.finished);
    // One step fewer than there are frames, because the run begins on frame 0 and first reports
    // frame 1.
    ASSERT_EQ(MovingSquareShot::kFrames - 1, static_cast<int>(recorder.steps.size()));
    for (std::size_t i = 0; i < recorder.steps.size(); ++i) {
        const auto& step = recorder.steps[i];
        // Steps come in order without gaps: entry 0 is frame 1, entry 1 is frame 2.
        EXPECT_EQ(static_cast<int>(i) + 1, step.frame);
        const Point2 expected = MovingSquareShot::Centre(step.frame);
        EXPECT_NEAR(expected.x, step.primary.x, GetParam().tolerance) << "frame " << step.frame;
        EXPECT_NEAR(expected.y, step.primary.y, GetParam().tolerance) << "frame " << step.frame;
    }

    // Back from the last frame, starting on the square there.
    scene.tracker->PrimaryTrackingPoint()->Properties()->SetStaticValue(
        "featurePosition", PropertyValue(MovingSquareShot::Centre(MovingSquareShot::kFrames - 1)));
    Recorder back;
    auto backEngine = back.MakeEngine();
    ASSERT_EQ(TrackingActiveObject::Started,
              backEngine.Start(TrackingActiveObject::Backward, TrackingActiveObject::Continuous, scene.project,
                               scene.layer, MovingSquareShot::kFrames - 1, scene.tracker, options));
    ASSERT_TRUE(back.WaitFinished());
    ASSERT_EQ(MovingSquareShot::kFrames - 1, static_cast<int>(back.steps.size()));
    // The backward run goes all the way to frame 0, where the square must be back at its first
    // position.
    EXPECT_EQ(0, back.steps.back().frame);
    EXPECT_NEAR(MovingSquareShot::Centre(0).x, back.steps.back().primary.x, GetParam().tolerance);
    EXPECT_NEAR(MovingSquareShot::Centre(0).y, back.steps.back().primary.y, GetParam().tolerance);
}

// Optical flow may be off by 0.2 pixels; template matching must stay within 0.01 with each measure
// from 0 to 5.
INSTANTIATE_TEST_SUITE_P(
    Methods, TrackingRunTest,
    ::testing::Values(MethodCase{Tracker::OpticalFlow, 5, 0.2f}, MethodCase{Tracker::TemplateMatch, 0, 0.01f},
                      MethodCase{Tracker::TemplateMatch, 1, 0.01f}, MethodCase{Tracker::TemplateMatch, 2, 0.01f},
                      MethodCase{Tracker::TemplateMatch, 3, 0.01f}, MethodCase{Tracker::TemplateMatch, 4, 0.01f},
                      MethodCase{Tracker::TemplateMatch, 5, 0.01f}));

TEST(TrackingActiveObjectTest, OneFrameRunTracksOneFrameAndAVisibleSecondPointToo)
{
    MovingSquareShot scene;
    scene.tracker->SetMethod(Tracker::TemplateMatch);
    const auto& second = scene.tracker->SecondaryTrackingPoint();
    second->SetVisible(true);
    // The square's lower right quarter.
    const Point2 quarter{MovingSquareShot::Centre(10).x + 12.0f, MovingSquareShot::Centre(10).y - 12.0f};
    second->Properties()->SetStaticValue("featurePosition", PropertyValue(quarter));
    second->Properties()->SetStaticValue("featureDimensions", PropertyValue(Point2{24.0f, 24.0f}));
    // The run starts at frame 10, so the first point is put on the square as it stands there.
    scene.tracker->PrimaryTrackingPoint()->Properties()->SetStaticValue("featurePosition",
                                                                        PropertyValue(MovingSquareShot::Centre(10)));
    Recorder recorder;
    auto engine = recorder.MakeEngine();
    ASSERT_EQ(TrackingActiveObject::Started,
              engine.Start(TrackingActiveObject::Backward, TrackingActiveObject::OneFrame, scene.project, scene.layer,
                           10, scene.tracker, TrackingOptions()));
    ASSERT_TRUE(recorder.WaitFinished());
    // A one-frame run backwards from frame 10 reports frame 9 and then counts as completed.
    ASSERT_EQ(1u, recorder.steps.size());
    EXPECT_EQ(9, recorder.steps[0].frame);
    EXPECT_FLOAT_EQ(MovingSquareShot::Centre(9).x, recorder.steps[0].primary.x);
    EXPECT_FLOAT_EQ(MovingSquareShot::Centre(9).y, recorder.steps[0].primary.y);
    // Going back one frame shifts the square by -4 and +2, and the second point must follow by the
    // same amount. The shift is in whole pixels, so nearly exact equality can be asked for.
    EXPECT_FLOAT_EQ(quarter.x - 4.0f, recorder.steps[0].secondary.x);
    EXPECT_FLOAT_EQ(quarter.y + 2.0f, recorder.steps[0].secondary.y);
    EXPECT_EQ(std::vector<TrackingActiveObject::FinishReason>{TrackingActiveObject::Completed}, recorder.finished);
}

TEST(TrackingActiveObjectTest, RefusedStartsCallNothingBack)
{
    MovingSquareShot scene;
    // No such file is made in the folder, so the asset has no video to track.
    auto offline = MediaAsset::Create(scene.folder.Path("gone.mp4").toStdWString());
    offline->Open(std::make_shared<tso::media::QvMediaBackend>());
    scene.project->Assets().All().PushBack(offline);
    auto offlineLayer = AssetLayer::Create(offline->ID(), L"Gone", 0, 40, true, false);
    // The layer is given its parent but is not added to the shot; the run receives it directly.
    offlineLayer->SetParentComposition(scene.shot->ID(), std::static_pointer_cast<LayerContainer>(scene.shot));

    struct Case {
        std::shared_ptr<AssetLayer> layer;
        int frame;
        TrackingActiveObject::Direction direction;
        TrackingActiveObject::StartResult result;
    };
    // Frames 40 and -1 lie just outside the clip. Frames 39 and 0 are inside it but have no
    // neighbour in the direction asked for, which is a refusal of its own.
    const Case cases[] = {
        {offlineLayer, 0, TrackingActiveObject::Forward, TrackingActiveObject::NoVideo},
        {scene.layer, 40, TrackingActiveObject::Forward, TrackingActiveObject::InvalidStartFrame},
        {scene.layer, -1, TrackingActiveObject::Backward, TrackingActiveObject::InvalidStartFrame},
        {scene.layer, 39, TrackingActiveObject::Forward, TrackingActiveObject::InvalidDirection},
        {scene.layer, 0, TrackingActiveObject::Backward, TrackingActiveObject::InvalidDirection},
    };
    for (const auto& c : cases) {
        Recorder recorder;
        auto engine = recorder.MakeEngine();
        EXPECT_EQ(c.result,
                  engine.Start(c.direction, TrackingActiveObject::Continuous, scene.project, c.layer, c.frame,
                               scene.tracker, TrackingOptions()))
            << "frame " << c.frame;
        // Checked without waiting: a refused start must leave the engine idle, with no finish
        // callback to wait for.
        EXPECT_FALSE(engine.IsRunning());
        EXPECT_TRUE(recorder.finished.empty());
        EXPECT_TRUE(recorder.steps.empty());
    }
}

TEST(TrackingActiveObjectTest, StopEndsTheRunOnceKeepingWhatWasReported)
{
    MovingSquareShot scene;
    Recorder recorder;
    // The hook is set before the engine exists, so it goes through this pointer, which is filled
    // in before Start.
    TrackingActiveObject* running = nullptr;
    recorder.afterStep = [&running](int frame) {
        if (frame == 5)
            running->Stop();
    };
    auto engine = recorder.MakeEngine();
    running = &engine;
    ASSERT_EQ(TrackingActiveObject::Started,
              engine.Start(TrackingActiveObject::Forward, TrackingActiveObject::Continuous, scene.project, scene.layer,
                           0, scene.tracker, TrackingOptions()));
    ASSERT_TRUE(recorder.WaitFinished());
    // Frames 1 to 5 are kept. Frame 5 was stored before its hook asked for the stop, and no
    // further step follows.
    EXPECT_EQ(5u, recorder.steps.size());
    EXPECT_EQ(std::vector<TrackingActiveObject::FinishReason>{TrackingActiveObject::Stopped}, recorder.finished);
}

TEST(TrackingActiveObjectTest, UnreadableFrameFailsTheRunAndLosingTheFeatureEndsIt)
{
    {
        // The media is built with 8, and the run reports frames 1 to 7 before it fails. Those
        // seven steps stay recorded.
        MovingSquareShot scene(std::make_shared<zdtest::FailingFramesMedia>(8));
        Recorder recorder;
        auto engine = recorder.MakeEngine();
        ASSERT_EQ(TrackingActiveObject::Started,
                  engine.Start(TrackingActiveObject::Forward, TrackingActiveObject::Continuous, scene.project,
                               scene.layer, 0, scene.tracker, TrackingOptions()));
        ASSERT_TRUE(recorder.WaitFinished());
        EXPECT_EQ(7u, recorder.steps.size());
        EXPECT_EQ(std::vector<TrackingActiveObject::FinishReason>{TrackingActiveObject::Failed}, recorder.finished);
    }
    {
        // A feature on the flat ground: nothing there to correlate with.
        MovingSquareShot scene;
        scene.tracker->SetMethod(Tracker::TemplateMatch);
        // Far enough from the square that the 16 by 16 feature holds only even ground.
        scene.tracker->PrimaryTrackingPoint()->Properties()->SetStaticValue("featurePosition",
                                                                            PropertyValue(Point2{120.0f, -80.0f}));
        scene.tracker->PrimaryTrackingPoint()->Properties()->SetStaticValue("featureDimensions",
                                                                            PropertyValue(Point2{16.0f, 16.0f}));
        Recorder recorder;
        auto engine = recorder.MakeEngine();
        ASSERT_EQ(TrackingActiveObject::Started,
                  engine.Start(TrackingActiveObject::Forward, TrackingActiveObject::Continuous, scene.project,
                               scene.layer, 0, scene.tracker, TrackingOptions()));
        ASSERT_TRUE(recorder.WaitFinished());
        // The feature is lost on the very first frame, so no step is reported, and the reason is
        // FeatureLost, distinct from the Failed of an unreadable frame.
        EXPECT_TRUE(recorder.steps.empty());
        EXPECT_EQ(std::vector<TrackingActiveObject::FinishReason>{TrackingActiveObject::FeatureLost},
                  recorder.finished);
    }
}
