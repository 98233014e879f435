/*
 * Tests the indicator that marks where a timeline item would land, and the button that starts a
 * drag. The indicator tests read its geometry and colours directly, then grab one painted view to
 * confirm that the outline reaches the screen. The button test replays mouse events in a shown
 * window and counts the StartDrag signals.
 */
#include "widgets/DragButton.h"
#include "widgets/IndicatorGpxItem.h"

#include "ShownWindow.h"
#include "WindowInput.h"
#include "common/DataType.h"
#include "common/TimelineItem.h"

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace kesp::ui::common;

namespace {

std::shared_ptr<TimelineItem> Item(int kind, int objectKind, int length)
{
    return std::make_shared<TimelineItem>(kind, objectKind, qvtl::QvID(), QVariant(), length, 0, 0, 101);
}

TEST(Indicator, GeometryFollowsTheItemAndTheZoom)
{
    QGraphicsScene scene;
    // The scene owns the track, and the track owns the indicators given it as parent, so none of
    // them is deleted here.
    auto* track = new QGraphicsRectItem(0, 0, 4000, 57.6);
    scene.addItem(track);
    auto* clip = new IndicatorGpxItem(Item(1001, TypeVisualClip, 10), track);
    auto* transition = new IndicatorGpxItem(Item(1002, TypeTransition, 10), track);
    EXPECT_EQ(clip->type(), 66836);
    EXPECT_EQ(clip->zValue(), 100000);
    // Ten frames at 40 units each make 400. The height comes from the track, with 57.6 becoming
    // 58, whereas a transition keeps its own 24.
    EXPECT_EQ(clip->boundingRect(), QRectF(0, 0, 400, 58));
    EXPECT_EQ(transition->boundingRect().height(), 24);

    // The width follows the track's horizontal scale: 10 * 40 * 0.5 = 200.
    track->setTransform(QTransform::fromScale(0.5, 1));
    EXPECT_DOUBLE_EQ(clip->boundingRect().width(), 200);

    // Without a parent there is no track to measure, so the rectangle is empty despite the length
    // of 10.
    IndicatorGpxItem orphan(Item(1001, TypeVisualClip, 10));
    EXPECT_EQ(orphan.boundingRect(), QRectF(0, 0, 0, 0));
}

TEST(Indicator, StartFrameAndAudioOffset)
{
    IndicatorGpxItem video(Item(1001, TypeVisualClip, 10));
    video.setY(5);
    video.SetStartFrame(3);
    // 3 * 40 = 120, and the y set beforehand is kept. An audio clip is moved up by 1 as well.
    EXPECT_EQ(video.pos(), QPointF(120, 5));
    IndicatorGpxItem audio(Item(1001, TypeAudioClip, 10));
    audio.SetStartFrame(2);
    EXPECT_EQ(audio.pos(), QPointF(80, -1));
}

TEST(Indicator, OutlineByKindAndRedWhenInvalid)
{
    const struct {
        int kind;
        QColor pen;
        QColor brush;
    } rows[] = {
        {1001, QColor(112, 159, 255, 255), QColor(62, 124, 248, 64)},
        {1004, QColor(29, 206, 29, 255), QColor(29, 206, 29, 20)},
    };
    for (const auto& row : rows) {
        auto item = Item(row.kind, TypeVisualClip, 5);
        IndicatorGpxItem indicator(item);
        EXPECT_EQ(indicator.CurrentPen().color(), row.pen);
        EXPECT_TRUE(indicator.CurrentPen().isCosmetic());
        EXPECT_EQ(indicator.Brush().color(), row.brush);
        // The indicator shares this item and reads its flags when asked, so clearing the bit shows
        // at once, without a notification.
        item->SetFlags(item->Flags() & ~2);
        EXPECT_EQ(indicator.CurrentPen().color(), QColor(Qt::red));
        EXPECT_EQ(indicator.Brush().color(), row.brush) << "the fill stays";
    }
    IndicatorGpxItem other(Item(2000, TypeVisualClip, 5));
    EXPECT_EQ(other.Brush().style(), Qt::NoBrush);
}

TEST(Indicator, PaintsItsOutlineInAView)
{
    QGraphicsScene scene(0, 0, 400, 60);
    auto* track = new QGraphicsRectItem(0, 0, 400, 40);
    // Without a pen the track draws no border that could be taken for the indicator's outline.
    track->setPen(Qt::NoPen);
    scene.addItem(track);
    auto item = Item(1001, TypeVisualClip, 5);
    item->SetFlags(item->Flags() & ~2);
    auto* indicator = new IndicatorGpxItem(item, track);
    indicator->SetStartFrame(1);
    auto* view = new QGraphicsView(&scene);
    view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view->setBackgroundBrush(Qt::white);
    zdtest::ShownWindow shown(view, QSize(420, 80));
    ASSERT_TRUE(shown.Exposed());
    const QImage image = view->viewport()->grab().toImage();
    // Frame 1 starts at x = 40, so this probes the left outline halfway down the 40-high track.
    // The grabbed image is in device pixels, hence the scaling below.
    const QPoint outline = view->mapFromScene(QPointF(40 + 1, 20));
    EXPECT_EQ(image.pixelColor(outline * image.devicePixelRatio()), QColor(Qt::red));
}

TEST(DragButtonTest, EmitsStartDragOncePerPress)
{
    auto* button = new DragButton;
    zdtest::ShownWindow shown(button, QSize(60, 30));
    ASSERT_TRUE(shown.Exposed());
    QSignalSpy drag(button, &DragButton::StartDrag);
    const int distance = QApplication::startDragDistance();
    const QPoint start(10, 10);

    zdtest::Press(button, start);
    zdtest::Move(button, start + QPoint(distance, 0));
    EXPECT_EQ(drag.count(), 0) << "the drag distance itself is not beyond it";
    zdtest::Move(button, start + QPoint(distance, 1));
    EXPECT_EQ(drag.count(), 1);
    // Further movement under the same press stays silent; only a new press arms the button again.
    zdtest::Move(button, start + QPoint(distance + 40, 20));
    EXPECT_EQ(drag.count(), 1);
    zdtest::Release(button, start + QPoint(distance + 40, 20));

    // QPoint(0, 0) counts as null in Qt, so a press there must not be mistaken for no press at
    // all.
    zdtest::Press(button, QPoint(0, 0));
    zdtest::Move(button, QPoint(distance + 5, 0));
    EXPECT_EQ(drag.count(), 2) << "a press at the corner counts too";
    zdtest::Release(button, QPoint(distance + 5, 0));
}

} // namespace
