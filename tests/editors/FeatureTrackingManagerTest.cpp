/*
 * Drives real tracking runs against a shot whose expected centre is known for each frame, and
 * checks what a run leaves in the tracking point's key frames, the undo stack, the playhead and
 * the document's progress flag. Start answers at once with a result code, while the run itself
 * advances through the event loop, so a test has to pump events until the ended signal arrives
 * before it reads the outcome. During a run certain input events are swallowed and stop it, which
 * a small receiver object observes. A refused start must leave none of these traces.
 */
#include "editors/FeatureTrackingManager.h"

#include "common/CommandProcessor.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/tracking/TrackingPoint.h"
#include "tests/support/MovingSquareShot.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QUndoStack>
#include <gtest/gtest.h>

#include <vector>

using namespace kesp::ledra;
using kesp::ui::composition::CompositionModel;
using kesp::ui::composition::FeatureTrackingManager;
using zdtest::MovingSquareShot;
using Point2 = qvtl::matl::QvPoint2_32f;

namespace {

/// Counts the events that reach it.
class Receiver : public QObject {
public:
    bool event(QEvent* e) override
    {
        // Application-wide event filters run before the receiver's own event(), so a type that is
        // absent from this list was consumed on the way. Returning true marks the event as
        // handled.
        received.push_back(e->type());
        return true;
    }
    std::vector<QEvent::Type> received;
};

class FeatureTrackingManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        document->SetProject(scene.project);
        model = CompositionModel::Create(document, scene.shot);
        model->SetDispatchMode(kesp::ui::common::CommonModel::DispatchBroadcast);
        model->Reset();
        scene.tracker->SetMethod(Tracker::TemplateMatch);
    }

    /// Waits for the end of the run the spy listens to.
    static bool WaitEnded(QSignalSpy& ended)
    {
        // Pumps the event loop in slices of at most 20 ms, because the run cannot advance while
        // the test holds the thread. It gives up after 60 seconds and returns false, so callers
        // assert on the result before they read ended.at(0), which would not exist after a
        // timeout.
        QElapsedTimer timer;
        timer.start();
        while (ended.isEmpty() && timer.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return !ended.isEmpty();
    }

    QUndoStack& Undo() const { return *document->CommandProcessor().UndoStack(); }
    const KeyFrameList& Keys(const TrackingPointPtr& point, const char* key) const
    {
        // Hands back a reference to the live list, not a snapshot, so a reference that is kept
        // also shows later edits and undos.
        return point->Properties()->KeyFrames(key);
    }
    // Key frames are stored at times relative to the layer, not at global frame numbers, so frame
    // numbers go through here before they are compared with key locations.
    int TimeOf(int frame) const { return scene.layer->GlobalFrameToRelativeTime(frame, scene.project->Assets()); }

    // Members are destroyed in reverse order, so the manager goes first, while the model, the
    // document and the scene it worked on still exist. Keep it declared last.
    MovingSquareShot scene;
    std::shared_ptr<kesp::ui::common::KespDocument> document = std::make_shared<kesp::ui::common::KespDocument>();
    std::shared_ptr<CompositionModel> model;
    FeatureTrackingManager manager;
};

} // namespace

TEST_F(FeatureTrackingManagerTest, ContinuousRunWritesEveryFrameAsOneUndoEntryWhileThePlayheadFollows)
{
    // Both spies are connected before Start, since the started signal is already expected when
    // Start returns and a later spy would not see it.
    QSignalSpy started(&manager, &FeatureTrackingManager::SignalTrackingStarted);
    QSignalSpy ended(&manager, &FeatureTrackingManager::SignalTrackingEnded);
    const int undoBefore = Undo().count();
    ASSERT_EQ(TrackingActiveObject::Started,
              manager.Start(model, scene.tracker, TrackingOptions(), TrackingActiveObject::Forward,
                            TrackingActiveObject::Continuous));
    // No events have been processed since Start, so the signal and both progress flags have to be
    // set inside the call itself.
    EXPECT_EQ(1, started.count());
    EXPECT_TRUE(manager.IsTracking());
    EXPECT_TRUE(document->TrackingInProgress());
    ASSERT_TRUE(WaitEnded(ended));
    EXPECT_EQ(TrackingActiveObject::Completed, ended.at(0).at(0).value<TrackingActiveObject::FinishReason>());
    EXPECT_FALSE(manager.IsTracking());
    EXPECT_FALSE(document->TrackingInProgress());
    EXPECT_EQ(MovingSquareShot::kFrames - 1, model->PlayheadFrame());

    const auto& primary = scene.tracker->PrimaryTrackingPoint();
    const KeyFrameList& positions = Keys(primary, "featurePosition");
    // The frame the run starts from gets no key: starting at frame 0, the keys lie at frames 1 to
    // kFrames - 1, which makes kFrames - 1 of them.
    ASSERT_EQ(MovingSquareShot::kFrames - 1, positions.Count());
    for (int n = 1; n < MovingSquareShot::kFrames; ++n) {
        const auto value = boost::get<Point2>(primary->Properties()->ValueAtTime("featurePosition", false, TimeOf(n)));
        EXPECT_NEAR(MovingSquareShot::Centre(n).x, value.x, 1.0f) << "frame " << n;
        EXPECT_NEAR(MovingSquareShot::Centre(n).y, value.y, 1.0f) << "frame " << n;
    }
    // The offset is pinned once, constant, at the first tracked frame.
    const KeyFrameList& offsets = Keys(primary, "featureOffset");
    ASSERT_EQ(1, offsets.Count());
    EXPECT_EQ(std::vector<int>{TimeOf(1)}, offsets.Locations());
    EXPECT_EQ(KeyFrame::TemporalConstant, offsets.KeyFrames().front()->TemporalType());
    // The hidden second point gets nothing.
    EXPECT_TRUE(Keys(scene.tracker->SecondaryTrackingPoint(), "featurePosition").IsEmpty());
    EXPECT_TRUE(Keys(scene.tracker->SecondaryTrackingPoint(), "featureOffset").IsEmpty());

    // Positions and the offset share one entry, so a single undo has to empty both lists.
    ASSERT_EQ(undoBefore + 1, Undo().count());
    EXPECT_EQ("Set Tracking Point Position", Undo().text(Undo().count() - 1).toStdString());
    Undo().undo();
    EXPECT_TRUE(Keys(primary, "featurePosition").IsEmpty());
    EXPECT_TRUE(Keys(primary, "featureOffset").IsEmpty());
}

TEST_F(FeatureTrackingManagerTest, InputStopsTheRunAndIsConsumedWhileOtherEventsPass)
{
    const QEvent::Type stopping[] = {QEvent::MouseButtonPress, QEvent::MouseButtonDblClick,
                                     QEvent::KeyPress,         QEvent::ContextMenu,
                                     QEvent::Shortcut,         QEvent::ApplicationStateChange};
    const QEvent::Type passing[] = {QEvent::MouseButtonRelease, QEvent::MouseMove, QEvent::KeyRelease, QEvent::Wheel,
                                    QEvent::User};
    for (const QEvent::Type type : stopping) {
        // One manager and one scene serve each event type in turn. Positions left by the previous
        // pass would distort the key count checked at the end, and the playhead has to return to 0
        // because the previous run moved it.
        scene.tracker->PrimaryTrackingPoint()->Properties()->KeyFrames("featurePosition").Clear();
        model->SetPlayheadFrame(0, false);
        // A fresh spy for each pass makes ended.at(0) belong to this run and not to an earlier
        // one.
        QSignalSpy ended(&manager, &FeatureTrackingManager::SignalTrackingEnded);
        ASSERT_EQ(TrackingActiveObject::Started,
                  manager.Start(model, scene.tracker, TrackingOptions(), TrackingActiveObject::Forward,
                                TrackingActiveObject::Continuous));
        Receiver receiver;
        for (const QEvent::Type pass : passing) {
            // These are plain QEvent objects with nothing but a type, so whatever inspects them
            // can rely on type() alone and must not cast to a mouse or key event.
            QEvent event(pass);
            QCoreApplication::sendEvent(&receiver, &event);
        }
        EXPECT_EQ(std::vector<QEvent::Type>(std::begin(passing), std::end(passing)), receiver.received);
        receiver.received.clear();
        QEvent stop(type);
        QCoreApplication::sendEvent(&receiver, &stop);
        EXPECT_TRUE(receiver.received.empty()) << "event type " << type;
        ASSERT_TRUE(WaitEnded(ended));
        EXPECT_EQ(TrackingActiveObject::Stopped, ended.at(0).at(0).value<TrackingActiveObject::FinishReason>())
            << "event type " << type;
        // What was written before the stop stays; the filter is gone.
        EXPECT_LT(Keys(scene.tracker->PrimaryTrackingPoint(), "featurePosition").Count(),
                  MovingSquareShot::kFrames - 1);
        // The list was cleared before the stopping event, which never arrived, so exactly one
        // entry now means that the same type passes again once the run is over.
        QEvent after(type);
        QCoreApplication::sendEvent(&receiver, &after);
        EXPECT_EQ(std::vector<QEvent::Type>{type}, receiver.received);
    }
}

TEST_F(FeatureTrackingManagerTest, RefusedStartLeavesNoFilterFlagOrSignal)
{
    // Valid frames run from 0 to kFrames - 1. A playhead at kFrames is therefore no frame at all,
    // while kFrames - 1 going forward and 0 going backward are valid frames with no neighbour to
    // track to, hence the different result codes.
    struct Case {
        int playhead;
        TrackingActiveObject::Direction direction;
        TrackingActiveObject::StartResult result;
    };
    const Case cases[] = {
        {MovingSquareShot::kFrames, TrackingActiveObject::Forward, TrackingActiveObject::InvalidStartFrame},
        {MovingSquareShot::kFrames - 1, TrackingActiveObject::Forward, TrackingActiveObject::InvalidDirection},
        {0, TrackingActiveObject::Backward, TrackingActiveObject::InvalidDirection}};
    QSignalSpy started(&manager, &FeatureTrackingManager::SignalTrackingStarted);
    for (const auto& c : cases) {
        model->SetPlayheadFrame(c.playhead, false);
        EXPECT_EQ(
            c.result,
            manager.Start(model, scene.tracker, TrackingOptions(), c.direction, TrackingActiveObject::Continuous));
        EXPECT_FALSE(manager.IsTracking());
        EXPECT_FALSE(document->TrackingInProgress());
        Receiver receiver;
        // A key press would be swallowed during a run, so its arrival shows that the refused start
        // left no event filter installed.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        QCoreApplication::sendEvent(&receiver, &key);
        EXPECT_EQ(std::vector<QEvent::Type>{QEvent::KeyPress}, receiver.received);
    }
    EXPECT_EQ(0, started.count());

    // No video: the asset is offline.
    MovingSquareShot offline(std::make_shared<zdtest::FailingFramesMedia>(0));
    auto gone = MediaAsset::Create(offline.folder.Path("gone.mp4").toStdWString());
    gone->Open(std::make_shared<tso::media::QvMediaBackend>());
    // The asset joins the project's list before the layer refers to it by ID, so that the ID can
    // be resolved there.
    scene.project->Assets().All().PushBack(gone);
    scene.layer->SetAssetID(gone->ID());
    model->SetPlayheadFrame(0, false);
    EXPECT_EQ(TrackingActiveObject::NoVideo,
              manager.Start(model, scene.tracker, TrackingOptions(), TrackingActiveObject::Forward,
                            TrackingActiveObject::Continuous));
    EXPECT_FALSE(manager.IsTracking());
    // The spy has been listening since before the first case, so this zero covers the three
    // refused frames as well as the offline asset.
    EXPECT_EQ(0, started.count());
}

TEST_F(FeatureTrackingManagerTest, TrackingOntoAKeyframeChangesItAndKeepsExistingOffsets)
{
    const auto& primary = scene.tracker->PrimaryTrackingPoint();
    auto& positions = primary->Properties()->KeyFrames("featurePosition");
    positions.Add(KeyFrame::Create(TimeOf(0), PropertyValue(MovingSquareShot::Centre(0)), KeyFrame::TemporalLinear));
    // This key sits on the very frame the run will write, with a value the tracked position has to
    // replace.
    positions.Add(KeyFrame::Create(TimeOf(1), PropertyValue(Point2{5.0f, 5.0f}), KeyFrame::TemporalLinear));
    auto& offsets = primary->Properties()->KeyFrames("featureOffset");
    // The offset key is at frame 0, not at the tracked frame 1. A count that stays at 1 therefore
    // shows that an existing offset anywhere in the list keeps the run from pinning another one.
    offsets.Add(KeyFrame::Create(TimeOf(0), PropertyValue(Point2{1.0f, 2.0f}), KeyFrame::TemporalLinear));
    model->SetPlayheadFrame(0, false);
    QSignalSpy ended(&manager, &FeatureTrackingManager::SignalTrackingEnded);
    ASSERT_EQ(TrackingActiveObject::Started,
              manager.Start(model, scene.tracker, TrackingOptions(), TrackingActiveObject::Forward,
                            TrackingActiveObject::OneFrame));
    ASSERT_TRUE(WaitEnded(ended));
    // Still two keys: the one at frame 1 was changed in place and no second one was put beside it.
    EXPECT_EQ(2, positions.Count());
    const auto value = boost::get<Point2>(primary->Properties()->ValueAtTime("featurePosition", false, TimeOf(1)));
    EXPECT_FLOAT_EQ(MovingSquareShot::Centre(1).x, value.x);
    EXPECT_FLOAT_EQ(MovingSquareShot::Centre(1).y, value.y);
    EXPECT_EQ(1, offsets.Count());
    EXPECT_EQ(1, model->PlayheadFrame());
}

TEST_F(FeatureTrackingManagerTest, AFrameFailingMidRunEndsWithReasonFourKeepingPositions)
{
    MovingSquareShot failing(std::make_shared<zdtest::FailingFramesMedia>(6));
    failing.tracker->SetMethod(Tracker::TemplateMatch);
    // The failing scene gets its own document and model. The manager can be shared because it
    // receives the model with each Start.
    auto failingDocument = std::make_shared<kesp::ui::common::KespDocument>();
    failingDocument->SetProject(failing.project);
    auto failingModel = CompositionModel::Create(failingDocument, failing.shot);
    failingModel->Reset();
    QSignalSpy ended(&manager, &FeatureTrackingManager::SignalTrackingEnded);
    ASSERT_EQ(TrackingActiveObject::Started,
              manager.Start(failingModel, failing.tracker, TrackingOptions(), TrackingActiveObject::Forward,
                            TrackingActiveObject::Continuous));
    ASSERT_TRUE(WaitEnded(ended));
    EXPECT_EQ(TrackingActiveObject::Failed, ended.at(0).at(0).value<TrackingActiveObject::FinishReason>());
    // Frame 0 is the start and has no key, so the five positions belong to frames 1 to 5. They
    // stay although the run ended in failure.
    EXPECT_EQ(5, failing.tracker->PrimaryTrackingPoint()->Properties()->KeyFrames("featurePosition").Count());
}
