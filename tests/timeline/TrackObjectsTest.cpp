// Bars with start, body and end handles dragged through the view's auto-scroll proxy in a shown
// window: handle rectangles, drag limits, commits, selection and the drag tool tip.

#include "timeline/TrackObjects.h"
#include "timeline/AbstractTimelineGpxView.h"

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace kesp::ui::common;

namespace {

class PlainView : public AbstractTimelineGpxView {
public:
    PlainView()
        : AbstractTimelineGpxView(MiddleButtonPan | RubberBandSelection, nullptr)
    {
        // A QGraphicsView centres a scene smaller than its viewport by default. Aligning it to the
        // top left keeps pixel positions independent of spare room, and with the scroll bars off
        // the viewport keeps its full size.
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // SetContentItem() has to come before ContentItem() is used. The rectangle is 40 high, the
        // same as the handles that the fixture puts on the bar.
        SetContentItem();
        ContentItem()->setRect(0, 0, 0, 40);
    }
};

/// A bar that records the hooks called on it.
class Bar : public AbstractTrackObject {
public:
    Bar(AbstractTimelineGpxView* view, QGraphicsItem* parent)
        : AbstractTrackObject(view, Editable, parent)
    {
        // Without this flag setSelected() has no effect on a QGraphicsItem, and the selection
        // checks could not pass.
        setFlag(ItemIsSelectable);
    }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override { }
    void StartChanged() override { calls.push_back("StartChanged"); }
    void StartCommitted() override { calls.push_back("StartCommitted"); }
    void EndChanged() override { calls.push_back("EndChanged"); }
    void EndCommitted() override { calls.push_back("EndCommitted"); }
    void Moved() override
    {
        // The frames are written down at the moment of the call, so a test can see which range the
        // bar already held when the hook ran.
        calls.push_back("Moved " + std::to_string(StartFrame()) + "-" + std::to_string(EndFrame()));
    }
    void MoveCommitted() override { calls.push_back("MoveCommitted"); }
    // Unlike the other hooks here, this one passes on to the base class after recording, so the
    // base's own end-of-edit work still runs.
    void EndEdit(int kind) override
    {
        calls.push_back("EndEdit");
        AbstractTrackObject::EndEdit(kind);
    }
    // Hook names in the order they were called. Tests compare the whole list, search it or look at
    // its last entry.
    std::vector<std::string> calls;
};

// Shows one bar from frame 20 to 50 in a 100-frame view at 8 pixels a frame, with handles 8 pixels
// wide, so that a handle is exactly one frame wide.
class TrackObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.resize(820, 60);
        view.SetFrameRate(25.0);
        view.SetTimeFormat(1001);
        view.SetFrameCount(100);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        // The fitted scale depends on the viewport's width, so it is set after the resize, the
        // frame count and the wait for the window.
        view.SetScalePower(0, false); // (820 - 20) / 4000: 0.2 pixels a unit, 8 pixels a frame
        // The content item, as parent, owns the bar and deletes it, so the fixture keeps only a
        // plain pointer.
        bar = new Bar(&view, view.ContentItem());
        // Storing frames calls none of the recorded hooks: `calls` is still empty when a test
        // begins its first drag.
        bar->StoreStartFrame(20);
        bar->StoreEndFrame(50);
        bar->CreateHandles();
        bar->UpdateGeometry();
        for (TrackObjectHandleItem* handle : {bar->StartHandle(), bar->BodyHandle(), bar->EndHandle()}) {
            handle->SetSize(8, 40);
            handle->SetOptions(TrackObjectHandleItem::DragToolTip);
        }
        // With these anchors both edge handles lie inside the bar: the start handle covers the 8
        // pixels after frame 20, the end handle the 8 pixels before frame 50.
        bar->StartHandle()->SetAnchor(TrackObjectHandleItem::AnchorRight);
        bar->EndHandle()->SetAnchor(TrackObjectHandleItem::AnchorLeft);
        // The body handle spans the whole bar, so the edge handles must be above it to receive
        // presses near the ends.
        bar->StartHandle()->setZValue(10);
        bar->EndHandle()->setZValue(10);
        QApplication::processEvents();
    }

    int X(int frame) const { return static_cast<int>(view.ViewXOfFrame(frame)); }

    // Presses, moves in four equal steps and releases. The last step lands exactly on toX: a drag
    // of 80 pixels goes 20, 40, 60, 80.
    void Drag(int fromX, int toX)
    {
        QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(fromX, 20));
        for (int i = 1; i <= 4; ++i) {
            const QPoint at(fromX + (toX - fromX) * i / 4, 20);
            // The event is built by hand to state that the left button is held during the move.
            // The first button argument is NoButton because a move changes no button.
            QMouseEvent move(QEvent::MouseMove, at, view.viewport()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(view.viewport(), &move);
        }
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(toX, 20));
    }

    PlainView view;
    Bar* bar = nullptr;
};

} // namespace

TEST_F(TrackObjectTest, HandleRectanglesByKindAndAnchorShrinkOnNarrowBars)
{
    struct Row {
        int kind;
        int anchor;
        int frames; // bar length at 8 pixels a frame
        QRectF rect;
    };
    // At 3 frames the bar is 24 pixels wide, and 7 for each edge handle leaves 10 of body to grab.
    // At 1 frame, 8 pixels, the start handle shrinks to nothing. A body handle covers the bar
    // whatever its anchor: 30 x 8 = 240.
    for (const Row& row : {
             Row{TrackObjectHandleItem::StartHandle, TrackObjectHandleItem::AnchorRight, 30, QRectF(0, 0, 8, 40)},
             Row{TrackObjectHandleItem::StartHandle, TrackObjectHandleItem::AnchorRight, 3, QRectF(0, 0, 7, 40)},
             Row{TrackObjectHandleItem::StartHandle, TrackObjectHandleItem::AnchorRight, 1, QRectF(0, 0, 0, 40)},
             Row{TrackObjectHandleItem::EndHandle, TrackObjectHandleItem::AnchorLeft, 30, QRectF(-8, 0, 8, 40)},
             Row{TrackObjectHandleItem::EndHandle, TrackObjectHandleItem::AnchorLeft, 3, QRectF(-7, 0, 7, 40)},
             Row{TrackObjectHandleItem::StartHandle, TrackObjectHandleItem::AnchorCentre, 30, QRectF(-4, 0, 8, 40)},
             Row{TrackObjectHandleItem::PointHandle, TrackObjectHandleItem::AnchorCentre, 30, QRectF(-4, 0, 8, 40)},
             Row{TrackObjectHandleItem::BodyHandle, TrackObjectHandleItem::AnchorCentre, 30, QRectF(0, 0, 240, 40)},
         }) {
        bar->StoreEndFrame(20 + row.frames);
        bar->UpdateGeometry();
        // The handle is a local, so it leaves the content item at the end of each round and the
        // rows do not affect each other.
        TrackObjectHandleItem handle(&view, row.kind, bar, view.ContentItem());
        handle.SetOptions(0);
        handle.SetSize(8, 40);
        handle.SetAnchor(row.anchor);
        const QRectF r = handle.boundingRect();
        for (const auto& [got, want] : {std::pair{r.x(), row.rect.x()}, std::pair{r.width(), row.rect.width()},
                                        std::pair{r.y(), row.rect.y()}, std::pair{r.height(), row.rect.height()}})
            EXPECT_NEAR(got, want, 1e-9) << row.kind << " " << row.anchor << " " << row.frames;
    }
    // Outside the bar when it is narrow and the handles are centred.
    bar->StoreEndFrame(21);
    // No anchor is set, so this uses the default, which is centred. On a bar of 8 pixels the
    // handle moves wholly past the end, from 0 to 8, instead of straddling it.
    TrackObjectHandleItem outside(&view, TrackObjectHandleItem::EndHandle, bar, view.ContentItem());
    outside.SetOptions(TrackObjectHandleItem::OutsideWhenNarrow);
    outside.SetSize(8, 40);
    EXPECT_EQ(outside.boundingRect(), QRectF(0, 0, 8, 40));
    EXPECT_EQ(outside.type(), QGraphicsItem::UserType + 1301);
}

TEST_F(TrackObjectTest, TheIdleProxyIsHiddenAndTwentyPixelsSquare)
{
    AutoScrollItem* proxy = view.AutoScroll();
    ASSERT_NE(proxy, nullptr);
    EXPECT_FALSE(proxy->isVisible());
    EXPECT_EQ(proxy->boundingRect(), QRectF(0, 0, 20, 20));
    EXPECT_EQ(proxy->type(), QGraphicsItem::UserType + 1302);
}

TEST_F(TrackObjectTest, AnEndHandleStopsOneFrameAfterTheStart)
{
    // Two pixels before frame 50 is inside the end handle. The drag asks for frame 0, but the end
    // stops at 20 + 1 = 21: a bar keeps at least one frame, and the start is not pushed along.
    Drag(X(50) - 2, X(0));
    EXPECT_EQ(bar->EndFrame(), 21);
    EXPECT_EQ(bar->StartFrame(), 20);
    EXPECT_NE(std::find(bar->calls.begin(), bar->calls.end(), "EndCommitted"), bar->calls.end());
}

TEST_F(TrackObjectTest, ABodyDragKeepsTheLength)
{
    // Frame 35 is clear of both edge handles, so the body takes the press. Ten frames to the right
    // turn 20-50 into 30-60.
    Drag(X(35), X(45));
    EXPECT_EQ(bar->StartFrame(), 30);
    EXPECT_EQ(bar->EndFrame(), 60);
    // The moves on the way may record ranges of their own, so the final one is searched for.
    // EndEdit must be the last hook, after any commit.
    EXPECT_NE(std::find(bar->calls.begin(), bar->calls.end(), "Moved 30-60"), bar->calls.end());
    EXPECT_EQ(bar->calls.back(), "EndEdit");
}

TEST_F(TrackObjectTest, AReleaseOnTheStartingFrameCommitsNothingAndSelectsOnlyTheOwner)
{
    auto* other = new Bar(&view, view.ContentItem());
    other->setSelected(true);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(X(35), 20));
    // Press and release on one frame still end the edit, but call neither Moved nor MoveCommitted,
    // so a plain click changes no frames.
    EXPECT_EQ(bar->calls, (std::vector<std::string>{"EndEdit"}));
    EXPECT_TRUE(bar->isSelected());
    EXPECT_FALSE(other->isSelected()) << "a plain click selects only its owner";
    EXPECT_EQ(bar->StartFrame(), 20);
}

TEST_F(TrackObjectTest, TheStartDragToolTipShowsTheChangeAndTheNewDuration)
{
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(X(20) + 2, 20));
    TrackObjectHandleItem* start = bar->StartHandle();
    // The press alone starts the drag; no movement is needed before the label can be asked for.
    ASSERT_TRUE(start->IsDragging());
    EXPECT_EQ(start->DragStartFrame(), 20);
    // For a start at frame 8 the change is 8 - 20 = -12 and the duration 50 - 8 = 42, as the end
    // stays at 50.
    EXPECT_EQ(start->DragLabel(8), QStringLiteral("-12 New Duration: 42"));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(X(20) + 2, 20));
    EXPECT_FALSE(start->IsDragging());
}

TEST_F(TrackObjectTest, AHandlesRectangleFollowsTheZoomTheBarsLengthAndTheRowsHeight)
{
    auto* row = new QGraphicsRectItem(0, 0, 0, 40, view.ContentItem());
    // The default pen would make the row's bounding rectangle half a pixel larger on each side.
    row->setPen(Qt::NoPen);
    auto* owner = new Bar(&view, row);
    owner->StoreStartFrame(20);
    owner->StoreEndFrame(50);
    owner->UpdateGeometry();
    TrackObjectHandleItem edge(&view, TrackObjectHandleItem::EndHandle, owner, row);
    edge.SetOptions(TrackObjectHandleItem::ScaleWidthWithZoom | TrackObjectHandleItem::OutsideWhenNarrow);
    edge.SetSize(20, 40);
    TrackObjectHandleItem body(&view, TrackObjectHandleItem::BodyHandle, owner, row);
    body.SetOptions(0);
    body.SetSize(20, 40);
    // The width is max(10, 20 x scale); a centred edge on a bar under twice that lies outside it.
    const auto expectEdge = [&](const char* what, double scale, int frames) {
        SCOPED_TRACE(what);
        // At scale 0.2 the width is max(10, 4) = 10, and a 240-pixel bar has the edge centred at
        // -5. At scale 1 a one-frame bar is 40 pixels, exactly twice the width of 20, so it still
        // counts as wide enough. Back at 0.2 that bar is 8 pixels, under 20, and the edge goes
        // outside.
        const double w = std::max(10.0, 20 * scale);
        const double bar = frames * 40 * scale;
        const QRectF want = bar < 2 * w ? QRectF(0, 0, w, 40) : QRectF(-w / 2, 0, w, 40);
        const QRectF got = edge.boundingRect();
        EXPECT_NEAR(got.x(), want.x(), 1e-9);
        EXPECT_NEAR(got.width(), want.width(), 1e-9);
        EXPECT_NEAR(body.boundingRect().width(), bar, 1e-9);
    };
    expectEdge("8 pixels a frame", 0.2, 30);
    // Nothing is called on the two handles after a zoom, so their rectangles have to follow the
    // view's scale by themselves.
    view.SetScalePower(1, false);
    ASSERT_NEAR(view.HorizontalScale(), 1.0, 1e-9);
    expectEdge("zoomed in to 40 pixels a frame", 1.0, 30);
    owner->StoreEndFrame(21);
    owner->UpdateGeometry();
    expectEdge("the bar one frame long", 1.0, 1);
    view.SetScalePower(0, false);
    expectEdge("zoomed out again", 0.2, 1);
    // The body takes the row's height as the row grows.
    row->setRect(0, 0, 0, 64);
    // The row's height wins over the 40 given to SetSize().
    EXPECT_EQ(body.boundingRect().height(), 64);
}
