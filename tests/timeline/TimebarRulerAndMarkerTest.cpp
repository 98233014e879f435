// The timebar's ruler steps, its playhead handle and its in/out marker dragged with the mouse in
// a shown window, on a real composite shot's model with its command processor.

#include "common/CommandProcessor.h"
#include "common/FieldChangeMsg.h"
#include "common/ModelObserverAdaptor.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "support/ShotModelFixture.h"
#include "timeline/TimebarGraphicsView.h"
#include "timeline/TimebarItems.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <vector>

using namespace kesp::ui::common;

// Steps are measured in content units, 40 to a frame, so a step's width on screen is step times
// scale. Five frames are 200 units: at scale 0.5 that is 100 pixels and is taken, at 0.4 it is 80
// and the next step, one second or 25 * 40 = 1000 units, is taken.
TEST(TimebarRulerTest, TheTickStepIsTheFirstWiderThanNinetyPixels)
{
    struct Row {
        double scale;
        double rate;
        int step;
        int minors;
    };
    for (const Row& row : {
             // The rows at scale 0.1 all land on the one-second step, whose size follows the
             // rounded rate: 24 * 40 = 960 units is 96 pixels, just over the limit. At scale 0.01
             // one second is only 10 pixels, while 15 * 1000 units give 150.
             Row{0.5, 25.0, 200, 5}, // 5 frames: 100 pixels
             Row{0.4, 25.0, 1000, 5}, // 5 frames would be 80 pixels: one second
             Row{0.1, 24.0, 960, 6}, // 24 mod 5 = 4
             Row{0.1, 30.0, 1200, 5}, // 30 mod 5 = 0
             Row{0.1, 23.976, 960, 6}, // counted as 24
             Row{0.1, 26.0, 1040, 4}, // 26 mod 5 = 1
             Row{0.01, 25.0, 15000, 5}, // 15 seconds
             Row{0.0001, 25.0, 3600000, 5}, // none wide enough: the last
             Row{0.01, 0.3, 200, 5}, // a rate below 0.5: the 5-frame step alone
         }) {
        // The step is fed back into the minor tick count, so both calls must be given the same
        // rate; a wrong step would usually show up as a wrong count too.
        const int step = TimebarRulerItem::TickStep(row.scale, row.rate);
        EXPECT_EQ(step, row.step) << row.scale << " @ " << row.rate;
        EXPECT_EQ(TimebarRulerItem::MinorTickCount(step, row.rate), row.minors) << row.scale << " @ " << row.rate;
    }
    EXPECT_EQ(TimebarRulerItem::Label(0, 1000, 25.0), QStringLiteral("0"));
    EXPECT_EQ(TimebarRulerItem::Label(50, 1001, 25.0), QStringLiteral("50"));
    // A format that is neither 1000 nor 1001 gives an empty label. Qt compares null and empty
    // strings as equal, so this does not tell the two apart.
    EXPECT_EQ(TimebarRulerItem::Label(50, 7, 25.0), QString());
}

namespace {

// Drives a real bar with synthetic mouse events and reads the results back from the shot's model.
// The view is a member of this derived class, so it is destroyed before the fixture's model and
// document.
class TimebarDragTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        // The shot has to exist first, because the view attaches to its model a few lines below.
        BuildShot(0, 100);
        view = std::make_unique<TimebarGraphicsView>();
        view->resize(420, 30);
        view->SetModel(model);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // The drags press at X(0) and at X(100), so both ends of the 100 frames have to be in view
        // at this scale.
        view->SetScalePower(0, false);
        // The playhead handle lies over the edges it stands on: it starts away from them.
        model->SetPlayheadFrame(70, false);
        // The out point may equal the frame count, 100, whereas the playhead stops at 99.
        model->SetOutPoint(100);
        QApplication::processEvents();
    }

    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }

    // Holds only for the current scale and scroll position, so tests work it out right before each
    // drag. The cast drops the fraction of a pixel.
    int X(int frame) const { return static_cast<int>(view->ViewXOfFrame(frame)); }

    /// A drag with the left button from frame to frame (view x), with modifiers held throughout.
    void Drag(int fromX, int toX, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Height 15 is the middle of the 30 pixel high view. What lies under fromX at this moment
        // decides what is dragged: the playhead handle, an edge, the work area or the bare bar.
        QTest::mousePress(view->viewport(), Qt::LeftButton, modifiers, QPoint(fromX, 15));
        const int steps = 4;
        for (int i = 1; i <= steps; ++i) {
            // Multiplying before dividing keeps the integer steps even and makes the last one land
            // exactly on toX: from 10 to 90 the moves go to 30, 50, 70 and 90.
            const QPoint at(fromX + (toX - fromX) * i / steps, 15);
            // The move event is built by hand so that it reports the left button as held;
            // sendEvent delivers it before returning, so the model can be checked straight after
            // the drag.
            QMouseEvent move(QEvent::MouseMove, at, view->viewport()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             modifiers);
            QApplication::sendEvent(view->viewport(), &move);
        }
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, modifiers, QPoint(toX, 15));
    }

    std::unique_ptr<TimebarGraphicsView> view;
};

/// The field changes a model posts, in order.
class FieldRecorder : public ModelObserverAdaptor<TimelineModel> {
public:
    void OnMessage(const Message& message) override
    {
        // The type is checked before the cast, since the observer also receives messages that are
        // not field changes.
        if (message.Type() == MsgFieldChange)
            fields.push_back(static_cast<const FieldChangeMsg&>(message).field);
    }
    std::vector<int> fields;
};

} // namespace

TEST_F(TimebarDragTest, AClickPastTheEndPutsThePlayheadOnTheLastFrame)
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(X(60), 15));
    EXPECT_EQ(model->PlayheadFrame(), 60);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(view->viewport()->width() - 1, 15));
    EXPECT_EQ(model->PlayheadFrame(), 99);
    EXPECT_EQ(view->Playhead(), 99);
    // This goes to the view directly, so it checks the view's own limit rather than the one
    // applied to a click.
    view->SetPlayhead(120);
    EXPECT_EQ(view->Playhead(), 99) << "clamped";
}

TEST_F(TimebarDragTest, DraggingThePlayheadStopsAtTheLastFrameAndReportsEachStep)
{
    model->SetPlayheadFrame(50, false);
    // The spy is created after the playhead was placed at 50, so it counts signals from the drag
    // alone.
    QSignalSpy frames(view->PlayheadHandle(), &TimebarPlayheadHandle::FrameWasChanged);
    Drag(X(50), view->viewport()->width() + 50);
    EXPECT_EQ(model->PlayheadFrame(), 99);
    // Drag sends four moves, and each must report even when the playhead already stands at its
    // limit. The lower bound leaves room for reports from the press or release.
    EXPECT_GE(frames.count(), 4) << "every step";
    for (const QList<QVariant>& each : frames)
        EXPECT_LE(each.at(0).toInt(), 99);
}

TEST_F(TimebarDragTest, TheInEdgeIsWrittenLiveAndItsReleaseIsOneUndoStep)
{
    ASSERT_EQ(model->InPoint(), 0);
    ASSERT_EQ(model->OutPoint(), 100);
    auto recorder = std::make_unique<FieldRecorder>();
    recorder->SetModel(model);
    // Counted here, after the setup's own changes, so that only what the drag adds is compared.
    const int before = Stack().count();
    Drag(X(0) + 2, X(20));
    EXPECT_EQ(model->InPoint(), 20);
    EXPECT_EQ(model->OutPoint(), 100);
    EXPECT_EQ(Stack().count(), before + 1);
    EXPECT_EQ(Stack().undoText(), QStringLiteral("Set In/Out Points"));
    // Searched before the undo below, so a 2607 found here can only come from the drag.
    EXPECT_NE(std::find(recorder->fields.begin(), recorder->fields.end(), 2607), recorder->fields.end())
        << "the steps write the in point live";
    Stack().undo();
    // Undo goes back to the value before the press, not to one of the steps in between, and the
    // view follows the model.
    EXPECT_EQ(model->InPoint(), 0);
    EXPECT_EQ(view->InPoint(), 0);
    Stack().redo();
    EXPECT_EQ(model->InPoint(), 20);
    recorder->SetModel(nullptr);
}

TEST_F(TimebarDragTest, EdgesStopAtTheTimelineAndOneFrameApart)
{
    // The out edge to the right stops at the count.
    Drag(X(100) - 2, view->viewport()->width() + 80);
    EXPECT_EQ(model->OutPoint(), 100);
    // The in edge to the left stops at 0, past the out edge one frame before it.
    model->SetOutPoint(50);
    // With the out point at 50 the in edge stops at 49, so the marker keeps at least one frame.
    Drag(X(0) + 2, X(80));
    EXPECT_EQ(model->InPoint(), 49);
    // The two edges are now one frame apart; pressing two pixels to the left of the in edge picks
    // that one and not the out edge.
    Drag(X(49) - 2, -60);
    EXPECT_EQ(model->InPoint(), 0);
}

TEST_F(TimebarDragTest, TheWorkAreaMovesOnlyWithAltKeepingItsLength)
{
    model->SetInPoint(20);
    model->SetOutPoint(40);
    // The playhead is moved off frame 30 before the press, and again before each later drag,
    // because its handle would take the press instead of the area.
    model->SetPlayheadFrame(5, false);
    Drag(X(30), X(60));
    EXPECT_EQ(model->InPoint(), 20) << "without Alt a press on the area scrubs";
    EXPECT_EQ(model->OutPoint(), 40);
    EXPECT_EQ(model->PlayheadFrame(), 60);
    model->SetPlayheadFrame(5, false);
    // From frame 30 to 50 is a shift of 20 frames, so 20/40 becomes 40/60.
    Drag(X(30), X(50), Qt::AltModifier);
    EXPECT_EQ(model->InPoint(), 40);
    EXPECT_EQ(model->OutPoint(), 60);
    model->SetPlayheadFrame(5, false);
    Drag(X(50), X(100) + 40, Qt::AltModifier);
    // Where the area comes to rest depends on where the four moves fall, so only its length and
    // its upper bound are checked.
    EXPECT_EQ(model->OutPoint() - model->InPoint(), 20) << "pushed past the end it does not move";
    EXPECT_LE(model->OutPoint(), 100);
}

TEST_F(TimebarDragTest, CacheMarksAreOnlyForTheOwnTimeline)
{
    const kesp::ledra::FrameBlockList blocks{kesp::ledra::FrameBlock(0, 20)};
    view->OnCacheFramesFound(qvtl::QvID::Generate(), blocks);
    EXPECT_TRUE(view->CachedFrames().IsEmpty());
    // The same blocks are accepted once they arrive under the model's own id.
    view->OnCacheFramesFound(model->ID(), blocks);
    EXPECT_EQ(view->CachedFrames(), blocks);
}

TEST_F(TimebarDragTest, TheControlsPanelBarKeepsItsMarkerWhenTheInPointChanges)
{
    ControlPanelTimebarGraphicsView bar;
    bar.resize(420, 30);
    bar.SetModel(model);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    // Read after attaching, so the check compares against whatever the bar loaded. Both bars
    // observe one model, and the ordinary one must move to 30 from the same change.
    const int start = bar.InOutMarker()->StartFrame();
    model->SetInPoint(30);
    EXPECT_EQ(bar.InOutMarker()->StartFrame(), start);
    EXPECT_EQ(view->InOutMarker()->StartFrame(), 30);
}
