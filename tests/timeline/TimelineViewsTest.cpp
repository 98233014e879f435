// The timeline views beside a shot's tree, the zoom control and the time counter, on a real
// composite shot's model in a real window.

#include "composition/CompositionModel.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "support/ShotModelFixture.h"
#include "timeline/ScaleControlWidget.h"
#include "timeline/TimebarGraphicsView.h"
#include "timeline/TimelineDurationSpinBox.h"
#include "timeline/ValueGraphGraphicsView.h"

#include <QGraphicsLineItem>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

using namespace kesp::ui::common;
using kesp::ledra::FrameBlock;
using kesp::ledra::FrameBlockList;

namespace {

class TimelineViewsTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override { BuildShot(0, 100); }
};

} // namespace

TEST_F(TimelineViewsTest, TheScaleControlStepsOnlyWhileEnabledAndReportsHundredths)
{
    ScaleControlWidget scale;
    scale.show();
    QSignalSpy changed(&scale, &ScaleControlWidget::ScaleWasChanged);
    EXPECT_EQ(scale.Slider()->minimum(), 0);
    EXPECT_EQ(scale.Slider()->maximum(), 99);
    scale.Slider()->setValue(40);
    scale.IncrementScale();
    EXPECT_EQ(scale.Slider()->value(), 45);
    QTest::mouseClick(scale.findChild<QToolButton*>("toolButtonZoomOut"), Qt::LeftButton);
    EXPECT_EQ(scale.Slider()->value(), 40);
    ASSERT_EQ(changed.count(), 3);
    EXPECT_DOUBLE_EQ(changed.at(1).at(0).toDouble(), 0.45);
    scale.setEnabled(false);
    scale.IncrementScale();
    scale.DecrementScale();
    EXPECT_EQ(scale.Slider()->value(), 40);
}

TEST_F(TimelineViewsTest, ZoomPlayheadAndFrameMappingFollowTheModel)
{
    TimebarGraphicsView view;
    view.resize(400, 30);
    view.SetModel(model);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QSignalSpy scaled(&view, &AbstractTimelineGpxView::ScaleValueDidChange);
    view.SetScalePower(0.5, false);
    ASSERT_EQ(scaled.count(), 1);
    EXPECT_TRUE(scaled.at(0).at(1).toBool()) << "a shot with frames can be zoomed";
    EXPECT_DOUBLE_EQ(view.PixelsPerFrame(), AbstractTimelineGpxView::PixelsPerFrameAt(0.5));
    EXPECT_DOUBLE_EQ(view.sceneRect().width(), 100 * view.PixelsPerFrame());
    view.SetScalePower(std::nan(""), false);
    EXPECT_DOUBLE_EQ(view.ScalePower(), 0.5) << "a power that is no number is ignored";
    view.SetScalePower(7.0, false);
    EXPECT_DOUBLE_EQ(view.ScalePower(), 1.0);

    // The playhead follows the model and a press on the bar moves it.
    model->SetPlayheadFrame(30, false);
    EXPECT_DOUBLE_EQ(view.PlayheadItem()->line().x1(), view.FrameToX(30));
    view.SetScalePower(0.5, false);
    ASSERT_LT(view.sceneRect().width(), view.viewport()->width()) << "the whole shot in view";
    const int x = static_cast<int>(view.FrameToX(60) + view.PixelsPerFrame() / 2) - view.horizontalScrollBar()->value();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, 10));
    EXPECT_EQ(model->PlayheadFrame(), 60);
    EXPECT_EQ(view.XToFrame(-50), 0);
    EXPECT_EQ(view.XToFrame(1e9), 99);
}

TEST_F(TimelineViewsTest, PositionsToldToAViewAreNotReportedBack)
{
    ValueGraphGraphicsView view;
    view.resize(300, 200);
    view.SetModel(model);
    view.SetScalePower(1.0, false);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QSignalSpy scrolled(&view, &AbstractTimelineGpxView::SignalScrolledX);
    view.SetScrollPosition(200);
    EXPECT_EQ(view.horizontalScrollBar()->value(), 200);
    EXPECT_EQ(scrolled.count(), 0);
    view.horizontalScrollBar()->setValue(300);
    ASSERT_EQ(scrolled.count(), 1);
    EXPECT_EQ(scrolled.at(0).at(0).toInt(), 300);
    const auto [first, last] = view.VisibleFrameRange();
    EXPECT_EQ(first, view.XToFrame(300));
    EXPECT_GT(last, first);

    // Auto zoom: the vertical scroll bar and edge scrolling are off exactly while it is on.
    EXPECT_TRUE(view.AutoZoom());
    EXPECT_FALSE(view.verticalScrollBar()->isEnabled());
    EXPECT_FALSE(view.ScrollOptions() & AbstractTimelineGpxView::ScrollVerticalAuto);
    view.SetAutoZoom(false);
    EXPECT_TRUE(view.verticalScrollBar()->isEnabled());
    EXPECT_TRUE(view.ScrollOptions() & AbstractTimelineGpxView::ScrollVerticalAuto);

    // Repaints can be suspended; throttled ones are one for many calls.
    QTRY_VERIFY(!view.IsUpdatePending());
    view.SetRepaintEnabled(false);
    view.ThrottledUpdate();
    EXPECT_FALSE(view.IsUpdatePending());
    view.SetRepaintEnabled(true);
    view.ThrottledUpdate();
    view.ThrottledUpdate();
    EXPECT_TRUE(view.IsUpdatePending());
    view.ShowDropIndicator(40);
    EXPECT_TRUE(view.IsDropIndicatorShown());
    view.FlushPendingUpdates();
    EXPECT_FALSE(view.IsDropIndicatorShown());
}

TEST_F(TimelineViewsTest, TheTimeBarKeepsTheCachedFramesOfItsOwnTimeline)
{
    TimebarGraphicsView view;
    view.SetModel(model);
    const qvtl::QvID other = qvtl::QvID::Generate();
    view.OnCacheFramesFound(shot->ID(), FrameBlockList{FrameBlock(0, 20)});
    view.OnCacheFramesFound(other, FrameBlockList{FrameBlock(50, 5)});
    EXPECT_EQ(view.CachedFrames(), (FrameBlockList{FrameBlock(0, 20)}));
    view.OnCacheFrameInserted(shot->ID(), 20);
    EXPECT_TRUE(view.CachedFrames().Contains(20));
    view.OnCacheFramesRemoved(shot->ID(), FrameBlockList{FrameBlock(0, 10)});
    EXPECT_FALSE(view.CachedFrames().Contains(5));
    EXPECT_TRUE(view.CachedFrames().Contains(15));
    view.OnCacheFramesCleared(other);
    EXPECT_FALSE(view.CachedFrames().IsEmpty());
    const int repaints = view.CacheStripRepaints();
    view.OnCacheFramesCleared(shot->ID());
    EXPECT_TRUE(view.CachedFrames().IsEmpty());
    EXPECT_EQ(view.CacheStripRepaints(), repaints + 1);
}

TEST_F(TimelineViewsTest, TheTimeCounterShowsAndSetsThePlayhead)
{
    TimelineDurationSpinBox counter(nullptr);
    counter.SetTimeFormat(1001);
    counter.SetModel(model);
    model->SetPlayheadFrame(42, false);
    EXPECT_EQ(counter.value(), 42);
    counter.show();
    counter.setFocus();
    counter.selectAll();
    QTest::keyClicks(&counter, "7");
    QTest::keyClick(&counter, Qt::Key_Return);
    EXPECT_EQ(model->PlayheadFrame(), 7);
}
