// The timeline views beside a shot's tree, the zoom control and the time counter, on a real
// composite shot's model in a real window.

#include "common/TimelineTime.h"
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

// Each test gets a freshly built shot of 100 frames, so its valid frames are 0 to 99. The widths,
// limits and clamped values expected below all follow from that length.
class TimelineViewsTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override { BuildShot(0, 100); }
};

} // namespace

TEST_F(TimelineViewsTest, TheScaleControlStepsOnlyWhileEnabledAndReportsHundredths)
{
    ScaleControlWidget scale;
    scale.show();
    EXPECT_EQ(scale.objectName(), QStringLiteral("TimelineScaleWidget"));
    struct Part {
        const char* name;
        const char* image;
        const char* text;
    };
    for (const Part& part : {Part{"toolButtonDecrement", "zoom-min", "Decrement Scale"},
                             Part{"toolButtonIncrement", "zoom-max", "Increment Scale"}}) {
        // The children are looked up by object name, so renaming a button in the widget fails
        // here. The ASSERT that follows ends the test before a null pointer could be used.
        auto* button = scale.findChild<QToolButton*>(part.name);
        ASSERT_NE(button, nullptr) << part.name;
        EXPECT_EQ(button->property("icon-image").toString(), QString::fromLatin1(part.image));
        EXPECT_EQ(button->toolTip(), QString::fromLatin1(part.text));
        EXPECT_EQ(button->text(), QString::fromLatin1(part.text));
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
        // property() gives an invalid QVariant for a name that was never set, and toBool() turns
        // that into false, so a missing flag fails just like one set to false.
        for (const char* flag : {"icon-only", "no-background", "icon-only-no-padding"})
            EXPECT_TRUE(button->property(flag).toBool()) << part.name << " " << flag;
    }
    auto* slider = scale.findChild<QSlider*>("horizontalSlider");
    ASSERT_EQ(slider, scale.Slider());
    EXPECT_EQ(slider->toolTip(), QStringLiteral("Timeline Scale"));
    EXPECT_TRUE(slider->property("short").toBool());
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_EQ(slider->maximum(), 99);

    QSignalSpy changed(&scale, &ScaleControlWidget::ScaleWasChanged);
    // A slider emits nothing when it is set to the value it already has. Going to 99 first makes
    // the step to 0 a real change, so two signals are expected.
    slider->setValue(99);
    slider->setValue(0);
    ASSERT_EQ(changed.count(), 2);
    // The reported scale is the slider value over 100: 99 gives 0.99, so the slider alone never
    // reports a full 1.0.
    EXPECT_DOUBLE_EQ(changed.at(0).at(0).toDouble(), 0.99);
    EXPECT_DOUBLE_EQ(changed.at(1).at(0).toDouble(), 0.0);
    // One click down takes 99 to 94, a step of 5. From 97 the click up would pass the maximum, so
    // it ends at 99 and still reports the clamped value.
    slider->setValue(97);
    QTest::mouseClick(scale.findChild<QToolButton*>("toolButtonIncrement"), Qt::LeftButton);
    EXPECT_EQ(slider->value(), 99) << "clamped";
    EXPECT_DOUBLE_EQ(changed.last().at(0).toDouble(), 0.99);
    QTest::mouseClick(scale.findChild<QToolButton*>("toolButtonDecrement"), Qt::LeftButton);
    EXPECT_EQ(slider->value(), 94);
    scale.setEnabled(false);
    // The methods are called directly because a disabled button would swallow a click by itself.
    // This shows that the methods check the enabled state too.
    scale.IncrementScale();
    scale.DecrementScale();
    EXPECT_EQ(slider->value(), 94) << "nothing while disabled";
}

TEST_F(TimelineViewsTest, ZoomPlayheadAndFrameMappingFollowTheModel)
{
    TimebarGraphicsView view;
    view.resize(420, 30);
    view.SetModel(model);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The expected scales are worked out from a viewport of exactly 420 pixels, so another width
    // stops the test here instead of giving misleading numbers further down.
    ASSERT_EQ(view.viewport()->width(), 420);
    QSignalSpy scaled(&view, &AbstractTimelineGpxView::ScaleValueDidChange);
    view.SetScalePower(0.5, false);
    ASSERT_EQ(scaled.count(), 1);
    EXPECT_TRUE(scaled.at(0).at(1).toBool()) << "a shot with frames can be zoomed";
    // 100 frames in 420 pixels: fit 400 / 4000, and k of the power 0.5.
    const double k = (std::pow(10000.0, 0.5) - 1) / 9999;
    EXPECT_NEAR(view.HorizontalScale(), 0.1 * (1 - k) + k, 1e-12);
    // The content item keeps unscaled units, 40 a frame, whatever the zoom. Only the scene
    // rectangle takes the scale, plus 20 pixels that do not grow with it: about 4000 x 0.1089 + 20
    // = 456.
    EXPECT_DOUBLE_EQ(view.ContentItem()->rect().width(), 100 * 40.0);
    EXPECT_DOUBLE_EQ(view.sceneRect().width(), 100 * 40.0 * view.HorizontalScale() + 20);
    view.SetScalePower(std::nan(""), false);
    EXPECT_DOUBLE_EQ(view.ScalePower(), 0.5) << "a power that is no number is ignored";

    // The playhead follows the model and a press on the bar moves it.
    model->SetPlayheadFrame(30, false);
    EXPECT_EQ(view.Playhead(), 30);
    // At power 0 the scene is 4000 x 0.1 + 20 = 420 pixels, just the viewport's width. Nothing is
    // scrolled out of sight, so the x computed for frame 60 can be clicked.
    view.SetScalePower(0, false);
    ASSERT_LE(view.sceneRect().width(), view.viewport()->width()) << "the whole shot in view";
    const int x = static_cast<int>(view.ViewXOfFrame(60));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, 10));
    EXPECT_EQ(model->PlayheadFrame(), 60);
    EXPECT_EQ(view.Playhead(), 60);
    // The scene is 20 pixels wider than its frames, so x = 2 and x = 418 fall beside them. Such
    // presses are clamped to the first or last frame, not ignored.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 10));
    EXPECT_EQ(model->PlayheadFrame(), 0) << "left of frame 0: frame 0";
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(418, 10));
    EXPECT_EQ(model->PlayheadFrame(), 99) << "past the end: the last frame";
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
    // A position set through SetScrollPosition moves the scroll bar silently, while a change made
    // on the bar itself is reported once. If both were reported, a position would come back to the
    // one who set it.
    view.SetScrollPosition(200);
    EXPECT_EQ(view.horizontalScrollBar()->value(), 200);
    EXPECT_EQ(scrolled.count(), 0);
    view.horizontalScrollBar()->setValue(300);
    ASSERT_EQ(scrolled.count(), 1);
    EXPECT_EQ(scrolled.at(0).at(0).toInt(), 300);
    const auto [first, last] = view.VisibleFrameRange();
    // At scroll value 300 the left edge of the viewport shows scene x = 300, so the first visible
    // frame is the one at that point.
    EXPECT_EQ(first, kesp::ui::timeline::FrameAtScenePosition(QPointF(300, 0), view.ContentItem()));
    EXPECT_GT(last, first);

    // Auto zoom: the vertical scroll bar and edge scrolling are off exactly while it is on.
    EXPECT_TRUE(view.AutoZoom());
    EXPECT_FALSE(view.verticalScrollBar()->isEnabled());
    EXPECT_FALSE(view.Options() & AbstractTimelineGpxView::VerticalAutoScroll);
    view.SetAutoZoom(false);
    EXPECT_TRUE(view.verticalScrollBar()->isEnabled());
    EXPECT_TRUE(view.Options() & AbstractTimelineGpxView::VerticalAutoScroll);

    // Repaints can be suspended; throttled ones are one for many calls.
    QTRY_VERIFY(!view.IsUpdatePending());
    view.SetRepaintEnabled(false);
    // While repaints are disabled, the request is dropped and leaves nothing pending.
    view.ThrottledUpdate();
    EXPECT_FALSE(view.IsUpdatePending());
    view.SetRepaintEnabled(true);
    view.ThrottledUpdate();
    view.ThrottledUpdate();
    EXPECT_TRUE(view.IsUpdatePending());
    view.ShowHorizontalDropIndicator(40);
    EXPECT_TRUE(view.IsHorizontalDropIndicatorShown());
    EXPECT_EQ(view.HorizontalDropIndicatorY(), 40);
    view.HideDropIndicators();
    EXPECT_FALSE(view.IsHorizontalDropIndicatorShown());
}

TEST_F(TimelineViewsTest, TheTimeBarKeepsTheCachedFramesOfItsOwnTimeline)
{
    TimebarGraphicsView view;
    view.SetModel(model);
    const qvtl::QvID other = qvtl::QvID::Generate();
    // The second number of a FrameBlock is a count: (0, 20) covers frames 0 to 19. Inserting frame
    // 20 below therefore adds a new frame, and removing (0, 10) takes 0 to 9 and leaves 10 to 20.
    view.OnCacheFramesFound(shot->ID(), FrameBlockList{FrameBlock(0, 20)});
    view.OnCacheFramesFound(other, FrameBlockList{FrameBlock(50, 5)});
    EXPECT_EQ(view.CachedFrames(), (FrameBlockList{FrameBlock(0, 20)}));
    view.OnCacheFrameInserted(shot->ID(), 20);
    EXPECT_TRUE(view.CachedFrames().Contains(20));
    view.OnCacheFramesRemoved(shot->ID(), FrameBlockList{FrameBlock(0, 10)});
    EXPECT_FALSE(view.CachedFrames().Contains(5));
    EXPECT_TRUE(view.CachedFrames().Contains(15));
    // Clearing another timeline's cache must leave these frames alone, since each cache call names
    // the timeline it is about.
    view.OnCacheFramesCleared(other);
    EXPECT_FALSE(view.CachedFrames().IsEmpty());
    // The count is read just before the clear, so repaints caused by the earlier calls do not
    // matter. The clear itself adds exactly one.
    const int repaints = view.CacheStripRepaints();
    view.OnCacheFramesCleared(shot->ID());
    EXPECT_TRUE(view.CachedFrames().IsEmpty());
    EXPECT_EQ(view.CacheStripRepaints(), repaints + 1);
}

TEST_F(TimelineViewsTest, TheTimeCounterShowsAndSetsThePlayhead)
{
    TimelineDurationSpinBox counter(nullptr);
    counter.SetModel(model);
    EXPECT_EQ(counter.maximum(), 99) << "the last frame";
    // With format 1001 the counter puts "Frame " before the number; with 1000, set at the end,
    // prefix and suffix are both empty.
    counter.SetTimeFormat(1001);
    EXPECT_EQ(counter.prefix(), QStringLiteral("Frame "));
    EXPECT_EQ(counter.suffix(), QString());
    // The link works both ways: a playhead moved in the model changes the counter's value, and
    // setValue() on the counter moves the model's playhead without waiting for an editing-finished
    // step.
    model->SetPlayheadFrame(42, false);
    EXPECT_EQ(counter.value(), 42);
    EXPECT_TRUE(counter.text().startsWith(QStringLiteral("Frame 42")));
    counter.setValue(7);
    EXPECT_EQ(model->PlayheadFrame(), 7) << "the value moves the playhead at once";
    // The spin box cuts 500 to its maximum, 99, so a value past the end cannot be held.
    counter.setValue(500);
    EXPECT_EQ(counter.value(), 99);
    counter.SetTimeFormat(1000);
    EXPECT_EQ(counter.prefix(), QString());
    EXPECT_EQ(counter.suffix(), QString());
}
