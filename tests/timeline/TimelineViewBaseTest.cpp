// The geometry every timeline shares (40 content units a frame), the zoom law driven by the
// slider's power, scrolling in step, the mouse and wheel rules and the painted overlays, on a
// plain timeline view in a shown window.

#include "common/TimelineTime.h"
#include "timeline/AbstractTimelineGpxView.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace kesp::ui::common;
using kesp::ui::timeline::FrameAtScenePosition;

namespace {

/// The least concrete timeline: a content item and nothing else.
class PlainView : public AbstractTimelineGpxView {
public:
    // The options go straight to the base class, so a test can switch on one behaviour, such as
    // EdgeMargins, and leave the others off.
    explicit PlainView(int options = 0)
        : AbstractTimelineGpxView(options, nullptr)
    {
        // QGraphicsView would otherwise centre content smaller than the viewport, and pixel
        // positions worked out from the left edge would shift.
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        SetContentItem();
        // Gives the height that the mouse and paint tests use. The width comes later from
        // SetFrameCount, 40 units a frame.
        ContentItem()->setRect(0, 0, 0, 100);
    }
    using AbstractTimelineGpxView::wheelEvent;
};

/// Counts the mouse releases a scene receives.
class SceneReleaseCounter : public QObject {
public:
    // The view turns a mouse release into a GraphicsSceneMouseRelease event for its scene. A
    // filter on the scene sees that event before any item does.
    explicit SceneReleaseCounter(QGraphicsScene* scene) { scene->installEventFilter(this); }
    int releases = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::GraphicsSceneMouseRelease)
            ++releases;
        // Returning false lets the event go on to the scene, so counting does not change how the
        // scene behaves.
        return false;
    }
};

/// Records the presses and releases that reach it.
class ReleaseCounter : public QGraphicsRectItem {
public:
    using QGraphicsRectItem::QGraphicsRectItem;
    int releases = 0;
    int presses = 0;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override
    {
        ++presses;
        // The base handler still runs, so the item reacts to a press like a plain rectangle item.
        QGraphicsRectItem::mousePressEvent(event);
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override
    {
        ++releases;
        QGraphicsRectItem::mouseReleaseEvent(event);
    }
};

/// A view of `frames` frames at 25 fps whose viewport is `width` pixels wide, shown.
void Prepare(PlainView& view, int frames, int width, int height = 100)
{
    // With the bars hidden they take no room from the viewport. They still hold the scroll range
    // and value, which the tests read and set.
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.resize(width, height);
    view.SetFrameRate(25.0);
    view.SetFrameCount(frames);
}

void Show(QWidget& view)
{
    view.show();
    // Waits until the window is really on the screen, because the zoom is first applied on show
    // and the mouse and paint tests need a visible viewport. ASSERT_TRUE can only be used in a
    // function that returns void.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
}

} // namespace

// The x is cut to a whole number, divided by 40 and rounded with halves going up: 59.9 becomes 59,
// which is 1.475 and frame 1; 60 is 1.5 and frame 2. Below zero, -60 is -1.5 and goes up to -1,
// -20 is -0.5 and goes up to 0, and -21 is -0.525 and goes to -1.
TEST(TimelineGeometryTest, ContentXToFrameTruncatesThenRoundsHalfUp)
{
    QGraphicsScene scene;
    auto* item = scene.addRect(0, 0, 10, 10);
    struct Row {
        double x;
        int frame;
    };
    for (const Row& row :
         {Row{59.9, 1}, Row{60, 2}, Row{-60, -1}, Row{-20, 0}, Row{-21, -1}, Row{0, 0}, Row{19.9, 0}, Row{20, 1}})
        EXPECT_EQ(FrameAtScenePosition(QPointF(row.x, 3), item), row.frame) << row.x;
    // Scene x 100 is now x 60 in the item, 1.5 frames, which gives 2. Taken as scene coordinates
    // it would be 2.5 frames and give 3.
    item->setPos(40, 0);
    EXPECT_EQ(FrameAtScenePosition(QPointF(100, 0), item), 2) << "the point is taken in the item's coordinates";
}

TEST(TimelineGeometryTest, FrameUnderAViewXRoundsTheExactValueHalfAwayFromZero)
{
    PlainView view;
    Prepare(view, 100, 420);
    Show(view);
    // The view keeps its zoom in the content item's transform. Clearing it makes one content unit
    // one pixel, so contentX can be added to a view x directly.
    view.ContentItem()->setTransform(QTransform());
    view.ContentItem()->setPos(0, 0);
    // The scene starts at -400, so that places left of frame 0 can be scrolled into view; the
    // other 4000 units are the 100 frames.
    view.scene()->setSceneRect(-400, 0, 4400, 100);
    view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->minimum());
    // With the bar at its minimum the view begins at scene x -400, so frame 0 has to be looked up
    // in view pixels first.
    const double originX = view.mapFromScene(QPointF(0, 0)).x();
    struct Row {
        double contentX;
        int frame;
    };
    // Half away from zero: -60 is -1.5 frames and gives -2, where the item rule gives -1.
    for (const Row& row : {Row{-60, -2}, Row{60, 2}, Row{59, 1}, Row{-59, -1}, Row{100, 3}})
        EXPECT_EQ(view.FrameAtViewX(originX + row.contentX), row.frame) << row.contentX;
}

TEST(TimelineGeometryTest, EdgeMarginsWidenTheSceneAndPutFrameZeroTenUnitsIn)
{
    PlainView margins(AutoScrollingGpxView::EdgeMargins);
    PlainView plain(0);
    for (PlainView* view : {&margins, &plain}) {
        Prepare(*view, 100, 420);
        Show(*view);
    }
    // The scene width of the content depends on the zoom, so it is measured. The margins are not
    // scaled: 10 units on each side make 20 at any width.
    const double content = margins.ContentItem()->sceneBoundingRect().width();
    EXPECT_DOUBLE_EQ(margins.sceneRect().width(), content + 20);
    EXPECT_DOUBLE_EQ(margins.ContentItem()->x(), 10);
    EXPECT_DOUBLE_EQ(margins.ContentItem()->mapToScene(QPointF(0, 0)).x(), 10) << "frame 0 at scene x 10";
    EXPECT_DOUBLE_EQ(plain.sceneRect().width(), plain.ContentItem()->sceneBoundingRect().width());
    EXPECT_DOUBLE_EQ(plain.ContentItem()->x(), 0);
    // The zoom sits in the item's transform, so the rect keeps 100 x 40 = 4000 units while the
    // scene width changes.
    EXPECT_DOUBLE_EQ(margins.ContentItem()->rect().width(), 100 * 40) << "40 units a frame at every zoom";
    EXPECT_EQ(margins.ContentItem()->zValue(), 1000);
    EXPECT_FALSE(margins.ContentItem()->collidesWithPath(margins.ContentItem()->shape()))
        << "the content item is never found by shape hit tests";

    // The two track-edge lines stand at the margins, in the edge colour.
    margins.SetTrackEdgeColor(QColor(255, 0, 0));
    margins.setBackgroundBrush(Qt::black);
    // Power 0 fits the whole timeline: 400 pixels of frames and two margins of 10 fill the 420
    // pixels, so both edge lines are in the picture.
    margins.SetScalePower(0, false);
    QApplication::processEvents();
    const QImage image = margins.viewport()->grab().toImage();
    const int left = margins.mapFromScene(QPointF(10, 0)).x();
    const int right = margins.mapFromScene(QPointF(margins.sceneRect().right() - 10, 0)).x();
    EXPECT_EQ(image.pixelColor(left, 50), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(right, 50), QColor(255, 0, 0));
    // The black middle shows that the edge colour is drawn as lines and not as a fill between
    // them.
    EXPECT_EQ(image.pixelColor((left + right) / 2, 50), QColor(0, 0, 0));
}

TEST(TimelineZoomLawTest, ThePowerMapsToAScaleBetweenTheWholeTimelineAndFortyPixelsAFrame)
{
    struct Row {
        int frames;
        double power;
        double scale;
        bool enableScaling;
    };
    // 420 pixels leave 400 for the frames: fit = 400 / (frames x 40).
    const double k05 = (std::pow(10000.0, 0.5) - 1) / 9999;
    // The weight k grows from 0 at power 0 to 1 at power 1, and the scale is fit x (1 - k) + k. At
    // power 0.5, 10000 to the 0.5 is 100, so k = 99 / 9999 = 0.0099.
    const double k099 = (std::pow(10000.0, 0.99) - 1) / 9999;
    // 100 frames fit at 400 / 4000 = 0.1. Five frames fit at 400 / 200 = 2, already more than 40
    // pixels a frame, so the scale stays at 2 for the three powers and the signal reports scaling
    // as not enabled.
    for (const Row& row : {Row{100, 0.0, 0.1, true}, Row{100, 0.5, 0.1 * (1 - k05) + k05, true},
                           Row{100, 0.99, 0.1 * (1 - k099) + k099, true}, Row{5, 0.0, 2.0, false},
                           Row{5, 0.7, 2.0, false}, Row{5, 1.0, 2.0, false}}) {
        PlainView view;
        Prepare(view, row.frames, 420);
        Show(view);
        // Made after Show, because the first show applies the power too and would add a signal to
        // the count.
        QSignalSpy scaled(&view, &AbstractTimelineGpxView::ScaleValueDidChange);
        view.SetScalePower(row.power, false);
        ASSERT_EQ(scaled.count(), 1);
        EXPECT_NEAR(scaled.at(0).at(0).toDouble(), row.scale, 1e-12) << row.frames << " @ " << row.power;
        EXPECT_EQ(scaled.at(0).at(1).toBool(), row.enableScaling);
        EXPECT_NEAR(view.HorizontalScale(), row.scale, 1e-12);
    }
    // Ties the test's own formula to plain figures: 0.1 x 0.9901 + 0.0099 is about 0.1089, and at
    // power 0.99 the scale is close to 0.92.
    EXPECT_NEAR(0.1 * (1 - k05) + k05, 0.1089, 1e-4);
    EXPECT_NEAR(0.1 * (1 - k099) + k099, 0.92, 5e-3);
}

TEST(TimelineZoomLawTest, ThePowerWaitsForACountARateAndTheFirstShow)
{
    PlainView view;
    view.resize(420, 100);
    QSignalSpy scaled(&view, &AbstractTimelineGpxView::ScaleValueDidChange);
    // The power comes before the rate, the count and the show on purpose: it has to be stored and
    // applied later.
    view.SetScalePower(0.3, false);
    view.SetFrameRate(25.0);
    view.SetFrameCount(100);
    EXPECT_EQ(scaled.count(), 0) << "not shown yet";
    EXPECT_DOUBLE_EQ(view.ScalePower(), 0.3) << "the power is remembered";
    EXPECT_DOUBLE_EQ(view.HorizontalScale(), 1.0);
    Show(view);
    ASSERT_GE(scaled.count(), 1) << "the first show applies the remembered power";
    const double k = (std::pow(10000.0, 0.3) - 1) / 9999;
    // Prepare is not used here, so the viewport may be narrower than 420 and the expected scale is
    // worked out from its real width. At 420 it would be 0.1 x 0.9985 + 0.0015, about 0.1013.
    EXPECT_NEAR(view.HorizontalScale(),
                view.viewport()->width() > 0 ? (view.viewport()->width() - 20.0) / 4000 * (1 - k) + k : 0, 1e-12);
    // Drops the signals of the first show, so that the count after hiding and showing again starts
    // from 0.
    scaled.clear();
    view.hide();
    view.show();
    QApplication::processEvents();
    EXPECT_EQ(scaled.count(), 0) << "a second show does not apply it again";

    // A count that is unset, or 0 as a damaged project has it, leaves the zoom alone.
    for (const int count : {-1, 0}) {
        PlainView other;
        Prepare(other, count, 420);
        Show(other);
        QSignalSpy otherScaled(&other, &AbstractTimelineGpxView::ScaleValueDidChange);
        other.SetScalePower(0.5, false);
        EXPECT_EQ(otherScaled.count(), 0) << count;
        // A count of 0 would make the fit 400 / 0, an infinite scale, if it went into the formula.
        EXPECT_TRUE(std::isfinite(other.HorizontalScale()));
    }
    PlainView noRate;
    // Set up by hand, because Prepare would also set a frame rate, the very thing this view must
    // lack.
    noRate.resize(420, 100);
    noRate.SetFrameCount(100);
    Show(noRate);
    QSignalSpy noRateScaled(&noRate, &AbstractTimelineGpxView::ScaleValueDidChange);
    noRate.SetScalePower(0.5, false);
    EXPECT_EQ(noRateScaled.count(), 0) << "no rate yet";
}

TEST(TimelineZoomLawTest, ScaleWillChangeComesFirstAndScrollToPlayheadOnlyWhenAsked)
{
    PlainView view;
    Prepare(view, 100, 420);
    Show(view);
    // One list takes the names of all three signals, since separate spies would count them but not
    // show their order.
    std::vector<std::string> order;
    QObject::connect(&view, &AutoScrollingGpxView::ScaleWillChange, [&] { order.push_back("will"); });
    QObject::connect(&view, &AbstractTimelineGpxView::ScaleValueDidChange, [&] { order.push_back("did"); });
    QObject::connect(&view, &AbstractTimelineGpxView::ScrollToPlayhead, [&] { order.push_back("playhead"); });
    view.SetScalePower(0.2, false);
    EXPECT_EQ(order, (std::vector<std::string>{"will", "did"}));
    order.clear();
    view.SetScalePower(0.4, true);
    EXPECT_EQ(order, (std::vector<std::string>{"will", "did", "playhead"}));
    order.clear();
    // With scaling disabled the call is dropped as a whole: no signal, no scroll to the playhead,
    // and the power stays at the 0.4 set before.
    view.SetScalingEnabled(false);
    view.SetScalePower(0.9, true);
    EXPECT_TRUE(order.empty()) << "scaling disabled";
    EXPECT_DOUBLE_EQ(view.ScalePower(), 0.4);
}

TEST(TimelineScrollTest, AFrameCountReportsTheScrollFromTheEventLoopAndToldPositionsAreNotEchoed)
{
    PlainView view;
    Prepare(view, 100, 420);
    Show(view);
    // Power 0.9 gives a scale of about 0.46, so the content is over 1800 pixels wide in a 420
    // pixel view and the bar has room for the positions below.
    view.SetScalePower(0.9, false);
    QSignalSpy scrolled(&view, &AbstractTimelineGpxView::SignalScrolledX);
    view.SetFrameCount(200);
    EXPECT_EQ(scrolled.count(), 0) << "not at once";
    // Runs the event loop until the signal arrives. The limit is generous, since wait returns as
    // soon as the signal comes.
    ASSERT_TRUE(scrolled.wait(20000));
    EXPECT_EQ(scrolled.at(0).at(0).toInt(), view.horizontalScrollBar()->value());
    scrolled.clear();

    view.SetScrollPosition(300);
    EXPECT_EQ(view.horizontalScrollBar()->value(), 300);
    EXPECT_EQ(scrolled.count(), 0) << "a told position is not reported";

    // Inside its own scrolling the view takes no position told back to it.
    int echoed = 0;
    QObject::connect(&view, &AbstractTimelineGpxView::SignalScrolledX, [&](int32_t) {
        ++echoed;
        // Plays a second view that sends the position straight back. If the view took the 5, the
        // bar would leave 500 in the middle of its own scroll, and views kept in step would pull
        // at each other.
        view.SetScrollPosition(5);
    });
    view.horizontalScrollBar()->setValue(500);
    EXPECT_EQ(echoed, 1);
    EXPECT_EQ(view.horizontalScrollBar()->value(), 500);
}

TEST(TimelineMouseTest, AMiddleDragPansAnnouncesItTwiceAndItsReleaseNeverReachesTheScene)
{
    // Rubber bands are switched on as well, so the test also shows that the middle button pans and
    // does not start a band.
    PlainView view(AutoScrollingGpxView::MiddleButtonPan | AutoScrollingGpxView::RubberBandSelection);
    Prepare(view, 100, 420);
    Show(view);
    view.SetScalePower(0.9, false);
    SceneReleaseCounter sceneReleases(view.scene());
    std::vector<int> modes;
    QObject::connect(&view, &AutoScrollingGpxView::DragModeChanged,
                     [&modes](QGraphicsView::DragMode mode) { modes.push_back(mode); });
    // Starts away from the left end, so that the bar could move either way.
    view.horizontalScrollBar()->setValue(400);
    QTest::mousePress(view.viewport(), Qt::MiddleButton, Qt::NoModifier, QPoint(200, 50));
    EXPECT_EQ(view.dragMode(), QGraphicsView::ScrollHandDrag);
    // Built by hand so that the middle button counts as held during the move; NoButton is the
    // button of the event itself, as for mouse moves in general.
    QMouseEvent move(QEvent::MouseMove, QPointF(100, 50), Qt::NoButton, Qt::MiddleButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    // The content follows the hand: the pointer goes from x 200 to 100, so the bar goes up by 100,
    // from 400 to 500.
    EXPECT_EQ(view.horizontalScrollBar()->value(), 500) << "dragged 100 pixels left";
    QTest::mouseRelease(view.viewport(), Qt::MiddleButton, Qt::NoModifier, QPoint(100, 50));
    EXPECT_EQ(sceneReleases.releases, 0) << "the middle release stays in the view";
    EXPECT_EQ(modes, (std::vector<int>{QGraphicsView::ScrollHandDrag, QGraphicsView::NoDrag}));
    EXPECT_EQ(view.dragMode(), QGraphicsView::NoDrag);
}

TEST(TimelineMouseTest, RubberBandsStartOnlyOffInteractiveItemsAndNeverWithControlOrTheRightButton)
{
    struct Row {
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        bool onItem;
        bool rubberBand;
    };
    for (const Row& row :
         {Row{Qt::LeftButton, Qt::NoModifier, false, true}, Row{Qt::LeftButton, Qt::NoModifier, true, false},
          Row{Qt::LeftButton, Qt::ControlModifier, false, false}, Row{Qt::RightButton, Qt::NoModifier, false, false}}) {
        PlainView view(AutoScrollingGpxView::RubberBandSelection);
        Prepare(view, 100, 420);
        Show(view);
        view.SetScalePower(0, false);
        // The content item owns the item through the parent argument, so it is not deleted by
        // hand.
        auto* item = new ReleaseCounter(0, 0, 4000, 20, view.ContentItem());
        // At power 0 the item is 400 pixels wide and lies along the top 20 pixels, so (50, 10) is
        // on it. (50, 60) is on the bare content item, which does not stop a rubber band.
        const QPoint at = row.onItem ? QPoint(50, 10) : QPoint(50, 60);
        QTest::mousePress(view.viewport(), row.button, row.modifiers, at);
        EXPECT_EQ(view.dragMode() == QGraphicsView::RubberBandDrag, row.rubberBand)
            << int(row.button) << " " << int(row.modifiers) << " " << row.onItem;
        // A press on the item must still be delivered to it; keeping the rubber band off must not
        // swallow the press.
        EXPECT_EQ(item->presses, row.onItem ? 1 : 0);
        QTest::mouseRelease(view.viewport(), row.button, row.modifiers, at);
        EXPECT_EQ(view.dragMode(), QGraphicsView::NoDrag) << "switched back on release";
    }
}

TEST(TimelineMouseTest, CtrlWheelZoomsOnlyWithExactlyControlAndNoButton)
{
    struct Row {
        Qt::KeyboardModifiers modifiers;
        Qt::MouseButtons buttons;
        int delta;
        int increments;
        int decrements;
    };
    // The modifiers must be exactly Control: adding Shift or holding the left button stops the
    // zoom, and a turn of 0 counts as neither direction.
    for (const Row& row :
         {Row{Qt::ControlModifier, Qt::NoButton, 120, 1, 0}, Row{Qt::ControlModifier, Qt::NoButton, -120, 0, 1},
          Row{Qt::ControlModifier, Qt::NoButton, 0, 0, 0},
          Row{Qt::ControlModifier | Qt::ShiftModifier, Qt::NoButton, 120, 0, 0},
          Row{Qt::ControlModifier, Qt::LeftButton, 120, 0, 0}, Row{Qt::NoModifier, Qt::NoButton, 120, 0, 0}}) {
        // A new view for each row lets both spies start at 0.
        PlainView view;
        Prepare(view, 100, 420);
        Show(view);
        QSignalSpy up(&view, &AbstractTimelineGpxView::IncrementScale);
        QSignalSpy down(&view, &AbstractTimelineGpxView::DecrementScale);
        QWheelEvent wheel(QPointF(50, 50), QPointF(view.viewport()->mapToGlobal(QPoint(50, 50))), QPoint(),
                          QPoint(0, row.delta), row.buttons, row.modifiers, Qt::NoScrollPhase, false);
        // Sent to the viewport, because a scroll area gets its mouse and wheel events through that
        // widget.
        QApplication::sendEvent(view.viewport(), &wheel);
        EXPECT_EQ(up.count(), row.increments) << int(row.modifiers) << " " << int(row.buttons) << " " << row.delta;
        EXPECT_EQ(down.count(), row.decrements);
    }
}

TEST(TimelinePaintTest, InOutAreaPlayheadAndDropLinesStandWhereTheGeometrySays)
{
    PlainView view;
    Prepare(view, 100, 420);
    // A style sheet writes the :: of a C++ name as --. The type selector also matches classes
    // derived from the named one, so PlainView takes these values.
    view.setStyleSheet(QStringLiteral("kesp--ui--common--AbstractTimelineGpxView {"
                                      " qproperty-playheadColor: rgb(250, 0, 0);"
                                      " qproperty-playheadSnapColor: rgb(0, 250, 0);"
                                      " qproperty-inOutColor: rgb(0, 0, 250);"
                                      " qproperty-workAreaColor: rgb(250, 250, 0);"
                                      " qproperty-dropIndicatorColor: rgb(0, 250, 250); }"));
    view.setBackgroundBrush(Qt::black);
    Show(view);
    // At power 0 the scale is 0.1, so a frame is 4 pixels wide and frames 20, 40 and 60 stand at x
    // 80, 160 and 240.
    view.SetScalePower(0, false);
    view.SetInOutPoints(20, 60);
    view.SetPlayhead(40);
    QApplication::processEvents();
    EXPECT_EQ(view.PlayheadColor(), QColor(250, 0, 0)) << "the style sheet reaches the properties";

    // Goes from content units through the scene to viewport pixels, so the tested columns follow
    // the view's own geometry.
    const auto xOf = [&view](int frame) {
        return static_cast<int>(view.mapFromScene(view.ContentItem()->mapToScene(QPointF(frame * 40, 0))).x());
    };
    QImage image = view.viewport()->grab().toImage();
    // The work area takes in the column of the in point and ends just before that of the out
    // point, here x 80 to 239; the columns on either side are tested to pin both ends.
    const int xi = xOf(20), xo = xOf(60), xp = xOf(40);
    EXPECT_EQ(image.pixelColor(xi - 1, 50), QColor(0, 0, 250)) << "before the in point";
    EXPECT_EQ(image.pixelColor(xi, 50), QColor(250, 250, 0)) << "the work area";
    EXPECT_EQ(image.pixelColor(xo - 1, 50), QColor(250, 250, 0));
    EXPECT_EQ(image.pixelColor(xo, 50), QColor(0, 0, 250)) << "the out point is outside";
    EXPECT_EQ(image.pixelColor(xp, 50), QColor(250, 0, 0)) << "the playhead";

    view.SetPlayheadSnapped(true);
    // Drop indicators are given in viewport pixels, not in frames. 300 is right of the out point,
    // away from the work area and the playhead.
    view.ShowVerticalDropIndicator(300);
    view.ShowHorizontalDropIndicator(70);
    QApplication::processEvents();
    image = view.viewport()->grab().toImage();
    EXPECT_EQ(image.pixelColor(xp, 30), QColor(0, 250, 0)) << "the snapped playhead";
    for (const int x : {300, 301, 302})
        EXPECT_EQ(image.pixelColor(x, 20), QColor(0, 250, 250)) << "3 pixels wide at " << x;
    EXPECT_NE(image.pixelColor(303, 20), QColor(0, 250, 250));
    for (const int y : {70, 71, 72})
        EXPECT_EQ(image.pixelColor(10, y), QColor(0, 250, 250)) << "3 pixels high at " << y;
    EXPECT_NE(image.pixelColor(10, 73), QColor(0, 250, 250));

    view.HideDropIndicators();
    EXPECT_FALSE(view.IsVerticalDropIndicatorShown());
    EXPECT_FALSE(view.IsHorizontalDropIndicatorShown());
    // -1 means unset for the in and out points and for the playhead. The same columns as before
    // are read again, and the black background must show through.
    view.SetInOutPoints(-1, -1);
    view.SetPlayhead(-1);
    QApplication::processEvents();
    image = view.viewport()->grab().toImage();
    EXPECT_EQ(image.pixelColor(xi - 1, 50), QColor(0, 0, 0)) << "unset in and out draw nothing";
    EXPECT_EQ(image.pixelColor(xp, 50), QColor(0, 0, 0)) << "an unset playhead draws nothing";
}

TEST(TimelinePaintTest, TheDropLineLeavesNoTraceWhereItStoodWhenItMovesOrTheViewScrolls)
{
    PlainView view;
    Prepare(view, 100, 420, 200);
    view.setStyleSheet(QStringLiteral("kesp--ui--common--AbstractTimelineGpxView {"
                                      " qproperty-dropIndicatorColor: rgb(0, 250, 250); }"));
    view.setBackgroundBrush(Qt::black);
    // 2000 units of height in a view 200 pixels high give the vertical bar something to scroll.
    view.ContentItem()->setRect(0, 0, 4000, 2000);
    Show(view);
    view.SetScalePower(0, false);
    // What the X server shows of the viewport, after the view has painted what it was asked to.
    const auto shown = [&view] {
        // Gives pending paints time to reach the screen. The picture is taken from the screen
        // because viewport()->grab() would paint the viewport afresh and could not show pixels
        // left over from an earlier paint.
        QTest::qWait(50);
        QApplication::processEvents();
        // The viewport may not start at the window's corner, so the grab is offset by its place in
        // the view.
        const QPoint at = view.viewport()->mapTo(&view, QPoint(0, 0));
        return view.screen()
            ->grabWindow(view.winId(), at.x(), at.y(), view.viewport()->width(), view.viewport()->height())
            .toImage();
    };
    const QColor line(0, 250, 250);
    const QColor black(0, 0, 0);
    view.ShowHorizontalDropIndicator(70);
    QImage image = shown();
    EXPECT_EQ(image.pixelColor(10, 70), line);
    EXPECT_EQ(image.pixelColor(10, 72), line);

    // Moving the line must also repaint the rows it leaves, 70 to 72, not just the new ones.
    view.ShowHorizontalDropIndicator(120);
    image = shown();
    for (const int y : {70, 71, 72})
        EXPECT_EQ(image.pixelColor(10, y), black) << "the old line is gone at " << y;
    EXPECT_EQ(image.pixelColor(10, 120), line);

    view.ShowHorizontalDropIndicator(120);
    image = shown();
    EXPECT_EQ(image.pixelColor(10, 120), line) << "the same place keeps the line";

    // Without enough range setValue(40) would be cut short and the scroll checks below would test
    // nothing.
    ASSERT_GT(view.verticalScrollBar()->maximum(), 40);
    view.verticalScrollBar()->setValue(40);
    image = shown();
    EXPECT_EQ(image.pixelColor(10, 120), line) << "the line stays at its viewport row";
    // Scrolling by 40 moves the viewport's picture up, so a copied line from 120 would turn up at
    // 120 - 40 = 80 and the two rows below it.
    for (const int y : {80, 81, 82})
        EXPECT_EQ(image.pixelColor(10, y), black) << "no scrolled copy of the line at " << y;

    view.HideDropIndicators();
    image = shown();
    EXPECT_EQ(image.pixelColor(10, 120), black);
}

TEST(TimelineSnapTest, AnEmptySnapClearsTheRecordAndStillReportsThePoint)
{
    PlainView view;
    Prepare(view, 100, 420);
    Show(view);
    view.StartSnap().frame = 12;
    // Any shared pointer will do as a snapped object here; what is tested is that the list gets
    // emptied.
    view.StartSnap().objects.push_back(std::make_shared<int>(1));
    QSignalSpy start(&view, &AbstractTimelineGpxView::SignalObjectStartSnap);
    QSignalSpy end(&view, &AbstractTimelineGpxView::SignalObjectEndSnap);
    view.ShowObjectStartSnap(16, 12);
    EXPECT_EQ(view.StartSnap().flags, 16);
    EXPECT_EQ(view.StartSnap().frame, 12);
    // Flags of 0 mean no snap: the record is reset to frame 0 with no objects, although 12 is
    // passed. The frame passed in still decides the reported point.
    view.ShowObjectStartSnap(0, 12);
    EXPECT_EQ(view.StartSnap().flags, 0);
    EXPECT_EQ(view.StartSnap().frame, 0);
    EXPECT_TRUE(view.StartSnap().objects.empty());
    ASSERT_EQ(start.count(), 2);
    // Frame 12 is content x 480, carried through the scene and the view to global screen
    // coordinates, which is what the signal reports.
    const QPoint expected =
        view.viewport()->mapToGlobal(view.mapFromScene(view.ContentItem()->mapToScene(QPointF(12 * 40, 0))));
    // Index 1 is the second signal, the one sent by the call that cleared the record.
    EXPECT_EQ(start.at(1).at(0).toPoint(), expected);
    view.ShowObjectEndSnap(64, 30);
    EXPECT_EQ(view.EndSnap().flags, 64);
    EXPECT_EQ(end.count(), 1);
}

TEST(TimelineRowsTest, TheRowsItemStandsWhereTheContentItemStandsAtEveryZoomAndItsRowsAreHitAboveIt)
{
    PlainView view(AutoScrollingGpxView::EdgeMargins);
    Prepare(view, 100, 420, 200);
    Show(view);
    QGraphicsRectItem* content = view.ContentItem();
    QGraphicsItem* rows = view.RowsItem();
    ASSERT_TRUE(rows);
    EXPECT_NE(rows, content) << "the rows are not below the item whose height follows them";
    EXPECT_EQ(view.RowsItem(), rows) << "made once";
    auto* top = new QGraphicsRectItem(0, 0, 100 * 40, 20, rows);
    auto* second = new QGraphicsRectItem(0, 0, 100 * 40, 30, rows);
    for (QGraphicsRectItem* row : {top, second}) {
        // A pen would widen the bounds beyond the rectangle; without one a row's height is exactly
        // 20 or 30.
        row->setPen(Qt::NoPen);
        row->setBrush(Qt::gray);
    }
    // Stacks the rows in list order: the first at 0, the second below it at 20, which adds up to
    // 20 + 30 = 50 for the content's height.
    view.LayoutRows({top, second});
    EXPECT_DOUBLE_EQ(content->rect().height(), 50) << "the content's height follows the rows still";
    EXPECT_DOUBLE_EQ(view.sceneRect().height(), 50);
    EXPECT_DOUBLE_EQ(second->y(), 20);

    for (const double power : {0.0, 0.5, 1.0}) {
        view.SetScalePower(power, false);
        // Rows and content are separate items, so each zoom must give both the same transform.
        // Otherwise the frames of a row would drift away from those of the content.
        EXPECT_EQ(rows->sceneTransform(), content->sceneTransform()) << power;
        EXPECT_DOUBLE_EQ(second->mapToScene(QPointF(25 * 40, 0)).x(), content->mapToScene(QPointF(25 * 40, 0)).x())
            << "frame 25 of a row stands at frame 25 of the content, power " << power;
    }
    EXPECT_DOUBLE_EQ(rows->x(), 10) << "the edge margin";

    // Bottom up, the content one unit down: the rows follow.
    view.LayoutRowsReversed({top, second});
    EXPECT_DOUBLE_EQ(content->y(), 1);
    EXPECT_DOUBLE_EQ(rows->y(), 1);
    // The order is turned round: the last row of the list is now on top at 0 and the first stands
    // below it at 30, the height of the other.
    EXPECT_DOUBLE_EQ(second->y(), 0);
    EXPECT_DOUBLE_EQ(top->y(), 30);

    // A point on a row finds the row first, and by bounds the content item after it.
    view.SetScalePower(0.0, false);
    QApplication::processEvents();
    // Frame 50 in the middle of the upper edge's row item; at power 0 it is 50 x 4 pixels right of
    // the margin, well inside the view.
    const QPointF onTop = top->mapToScene(QPointF(50 * 40, 10));
    EXPECT_EQ(view.itemAt(view.mapFromScene(onTop)), top);
    // Searching by bounding rectangle also finds the content item, which a search by shape leaves
    // out. Descending order puts the topmost item first, so the row must have the lower index.
    const QList<QGraphicsItem*> under =
        view.scene()->items(onTop, Qt::IntersectsItemBoundingRect, Qt::DescendingOrder, view.viewportTransform());
    ASSERT_TRUE(under.contains(content));
    EXPECT_LT(under.indexOf(top), under.indexOf(content));
}
