// Key-frame marks: icons by interpolation, places and opacity by time, and drags of one mark,
// of groups and of stretched selections, on a shown timeline view at 25 frames per second.

#include "support/SentMouse.h"

#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "timeline/AbstractTimelineGpxView.h"
#include "timeline/TimelineKeyFrameEditor.h"
#include "timeline/TimelineKeyFrameGraphicsItem.h"

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

// Drives a TimelineKeyFrameEditor on a bare timeline view and checks where its marks stand, how
// they look and which times a drag reports. Mark adds a key frame with its graphics item, and Drag
// moves that item between BeginDrag and EndDrag. The times the editor reports are written back to
// the key frames, so a test reads the outcome from keys. A frame is 40 ms and 40 content units, so
// while the layer starts at frame 0 a mark's x equals its time in milliseconds.
class PlainView : public AbstractTimelineGpxView {
public:
    PlainView()
        : AbstractTimelineGpxView(0, nullptr)
    {
        // QGraphicsView centres a scene smaller than its viewport by default; this alignment keeps
        // the content's left edge at the view's.
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        SetContentItem();
        ContentItem()->setRect(0, 0, 0, 100);
    }
};

class KeyFrameMarks : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.SetFrameRate(25.0);
        view.SetFrameCount(100);
        // The row is a child of the content item, which owns it. It is 23 high, which is why marks
        // are centred on y 11.5, and without a pen its bounds are exactly this rectangle.
        row = new QGraphicsRectItem(0, 0, 100 * 40, 23, view.ContentItem());
        row->setPen(Qt::NoPen);
        editor = TimelineKeyFrameEditor::Create(&view);
        // The view's part: each reported time becomes the key frame's time.
        QObject::connect(editor.get(), &TimelineKeyFrameEditor::KeyFrameTimeWasChanged,
                         [this](const KeyFramePtr& key, int ms) {
                             reported[key.get()] = ms;
                             list.Move(key->ID(), ms);
                         });
    }

    // Adds the new key to list, where reported times are applied, and to keys, so that keys.back()
    // is the newest one. Set the layer's start frame before calling, because the mark is placed
    // here.
    TimelineKeyFrameGraphicsItem* Mark(int ms, int temporalType = KeyFrame::TemporalLinear)
    {
        const KeyFramePtr key = KeyFrame::Create(ms, PropertyValue(1.0f), temporalType);
        list.Add(key);
        keys.push_back(key);
        TimelineKeyFrameGraphicsItem* mark = editor->CreateKeyFrameItem(std::weak_ptr<AbstractLayer>(layer), key, row);
        editor->UpdateItemPosition(mark);
        return mark;
    }
    static double Frame(const TimelineKeyFrameGraphicsItem* mark) { return mark->x() / 40.0; }
    /// Drags `primary` (with `others` selected) to a content x, as Qt's item dragging would.
    void Drag(TimelineKeyFrameGraphicsItem* primary, std::set<TimelineKeyFrameGraphicsItem*> others, double x,
              bool stretch = false)
    {
        // BeginDrag takes the whole selection with the pressed mark in it, so callers may leave
        // that mark out of others.
        others.insert(primary);
        editor->BeginDrag(primary, others, stretch);
        primary->setPos(x, primary->y());
        editor->EndDrag();
    }

    // Declared before the editor that is created on it, so it is destroyed after the fixture has
    // let go of the editor.
    PlainView view;
    QGraphicsRectItem* row = nullptr;
    std::shared_ptr<AssetLayer> layer = AssetLayer::Create(qvtl::QvID::Null(), L"Layer", 0, 100, true, true);
    std::shared_ptr<TimelineKeyFrameEditor> editor;
    KeyFrameList list;
    std::vector<KeyFramePtr> keys;
    std::map<const KeyFrame*, int> reported;
};

// QImage equality also compares the format, so both sides are brought to one format first.
QImage Image(const QPixmap& pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied); }

} // namespace

TEST_F(KeyFrameMarks, IconsFollowTheInterpolationAndAreDecodedOnce)
{
    const std::vector<std::pair<int, const char*>> rows = {
        {KeyFrame::TemporalLinear, "key-frame"},
        {KeyFrame::TemporalConstant, "key-frame-hold"},
        {KeyFrame::TemporalSmooth, "key-frame-easy-ease"},
        {KeyFrame::TemporalSmoothIn, "key-frame-ease-in"},
        {KeyFrame::TemporalSmoothOut, "key-frame-ease-out"},
        {KeyFrame::TemporalManualBezier, "key-frame-manual-bezier"},
    };
    for (const auto& [type, file] : rows) {
        SCOPED_TRACE(file);
        const TimelineKeyFrameGraphicsItem* mark = Mark(0, type);
        const QString base = QStringLiteral(":/images/images/%1").arg(QLatin1String(file));
        EXPECT_EQ(Image(mark->NormalPixmap()), Image(QPixmap(base + ".png")));
        EXPECT_EQ(Image(mark->HoverPixmap()), Image(QPixmap(base + "-hover.png")));
        EXPECT_EQ(Image(mark->SelectedPixmap()), Image(QPixmap(base + "-checked.png")));
    }
    // Equal cache keys mean that two pixmaps share one image; decoding the file twice would give
    // equal pixels but different keys.
    EXPECT_EQ(TimelineKeyFrameGraphicsItem::KeyFrameIcon(1004, 1.0).cacheKey(),
              TimelineKeyFrameGraphicsItem::KeyFrameIcon(1004, 1.0).cacheKey())
        << "one decoded image, shared";
    EXPECT_EQ(TimelineKeyFrameGraphicsItem::KeyFrameIcon(1003, 1.0).cacheKey(),
              TimelineKeyFrameGraphicsItem::KeyFrameIcon(1002, 1.0).cacheKey());
    const QPixmap sharp = TimelineKeyFrameGraphicsItem::KeyFrameIcon(1000, 2.0);
    EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
    EXPECT_EQ(Image(sharp), Image(QPixmap(":/images/images/key-frame@2x.png")));
    EXPECT_TRUE(TimelineKeyFrameGraphicsItem::KeyFrameIcon(999, 1.0).isNull());
    EXPECT_TRUE(TimelineKeyFrameGraphicsItem::KeyFrameIcon(1024, 1.0).isNull());

    // A new interpolation switches the icons at once.
    TimelineKeyFrameGraphicsItem* mark = Mark(40);
    keys.back()->SetTemporalType(KeyFrame::TemporalConstant);
    mark->UpdateIcons();
    EXPECT_EQ(mark->NormalPixmap().cacheKey(), TimelineKeyFrameGraphicsItem::KeyFrameIcon(1004, 1.0).cacheKey());
    // Pixels divided by the device pixel ratio give the logical size. The bounds centre the icon
    // on x 0, the mark's time, and on the middle of the row: a 10 by 10 icon would have (-5, 6.5,
    // 10, 10).
    const QSizeF size = QSizeF(mark->NormalPixmap().size()) / mark->NormalPixmap().devicePixelRatio();
    EXPECT_EQ(mark->boundingRect(), QRectF(-size.width() / 2, 11.5 - size.height() / 2, size.width(), size.height()));
    EXPECT_EQ(mark->type(), QGraphicsItem::UserType + 2300);
}

TEST_F(KeyFrameMarks, AMarkStandsAtItsTimeAndIsHalfTransparentOffWholeFrames)
{
    struct Row {
        int ms;
        int start;
        double x;
        double opacity;
    };
    // The place is the layer's start frame plus the key's time: 40 ms is frame 1, which from start
    // 10 stands at 11 x 40 = 440. 50 ms is frame 1.25, so x is 50 and the mark is half
    // transparent.
    for (const Row& r : {Row{40, 0, 40, 1.0}, Row{50, 0, 50, 0.5}, Row{40, 10, 440, 1.0}, Row{0, 3, 120, 1.0}}) {
        layer->SetStartFrame(r.start);
        const TimelineKeyFrameGraphicsItem* mark = Mark(r.ms);
        EXPECT_DOUBLE_EQ(mark->x(), r.x) << r.ms << " from " << r.start;
        EXPECT_DOUBLE_EQ(mark->opacity(), r.opacity) << r.ms;
    }
    EXPECT_EQ(TimelineKeyFrameEditor::NearestWholeFrameTime(59, 25.0), 40);
    EXPECT_EQ(TimelineKeyFrameEditor::NearestWholeFrameTime(60, 25.0), 80) << "halves away from zero";
}

TEST_F(KeyFrameMarks, ThePressedMarkIsLimitedAndLandsOnWholeFramesAloneWhileAGroupKeepsFractions)
{
    struct Row {
        const char* what;
        int ms;
        double x;
        int time;
        double opacity;
    };
    // x 123 is 3.075 frames, so the key lands on frame 3, 120 ms. x 5000 lies past the count of
    // 100 frames: a key that began on a whole frame stops at 100 x 40 = 4000, one that began at
    // frame 1.25 stops at 99 x 40 = 3960.
    const std::vector<Row> rows = {
        {"alone an off-frame key lands on a frame", 50, 123, 120, 1.0},
        {"left of 0 stops at 0", 400, -200, 0, 1.0},
        {"a whole-frame key stops at the count", 400, 5000, 4000, 1.0},
        {"an off-frame key one frame before", 50, 5000, 3960, 1.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TimelineKeyFrameGraphicsItem* mark = Mark(r.ms);
        Drag(mark, {}, r.x);
        EXPECT_EQ(keys.back()->Time(), r.time);
        EXPECT_DOUBLE_EQ(mark->opacity(), r.opacity);
        EXPECT_FALSE(mark->flags() & QGraphicsItem::ItemIsMovable) << "movable only during the drag";
    }

    // A group: the off-frame key keeps its quarter frame, both as the follower and as the pressed one.
    TimelineKeyFrameGraphicsItem* off = Mark(50);
    // Kept aside, because keys.back() changes with the next Mark.
    const KeyFramePtr offKey = keys.back();
    TimelineKeyFrameGraphicsItem* whole = Mark(400);
    const KeyFramePtr wholeKey = keys.back();
    // The pressed mark goes from frame 10 to 20, so the follower moves by the same 10 frames, from
    // 1.25 to 11.25.
    Drag(whole, {off}, 20 * 40);
    EXPECT_EQ(wholeKey->Time(), 800);
    EXPECT_EQ(offKey->Time(), 450) << "1.25 + 10 frames";
    EXPECT_DOUBLE_EQ(off->x(), 11.25 * 40);
    EXPECT_DOUBLE_EQ(off->opacity(), 0.5);
    // x 200 is frame 5, and the pressed key's own quarter is added: 5.25 x 40 = 210 ms. That is 6
    // frames back from 11.25, so the follower goes from 20 to 14, 560 ms.
    Drag(off, {whole}, 5 * 40);
    EXPECT_EQ(offKey->Time(), 210) << "frame 5 and its quarter";
    EXPECT_EQ(wholeKey->Time(), 560) << "the follower keeps its offset, on a whole frame";
}

TEST_F(KeyFrameMarks, AltStretchesAboutTheFarEndOnlyFromAnEndOfMoreThanTwoMarks)
{
    TimelineKeyFrameGraphicsItem* a = Mark(400);
    TimelineKeyFrameGraphicsItem* b = Mark(800);
    TimelineKeyFrameGraphicsItem* c = Mark(1600);
    // Pressed in the middle, or with two marks only: rigid.
    editor->BeginDrag(b, {a, b, c}, true);
    EXPECT_FALSE(editor->IsStretching());
    // No position was set during this drag, so the times stay as they were, and the numbers
    // further down rely on that.
    editor->EndDrag();
    editor->BeginDrag(c, {a, c}, true);
    EXPECT_FALSE(editor->IsStretching());
    editor->EndDrag();

    // The anchor is a, at frame 10. Moving c from 40 to 70 takes its distance from 30 to 60
    // frames, a factor of 2, so b goes from 10 frames away to 20 and lands on 30.
    Drag(c, {a, b}, 70 * 40, true);
    EXPECT_EQ(keys[0]->Time(), 400) << "the anchor stays";
    EXPECT_EQ(keys[1]->Time(), 1200) << "20 -> 30";
    EXPECT_EQ(keys[2]->Time(), 2800);
    EXPECT_EQ(reported.count(keys[0].get()), 0u);

    // The pressed mark never passes the anchor.
    editor->BeginDrag(c, {a, b, c}, true);
    EXPECT_TRUE(editor->IsStretching());
    // Frame 5 lies beyond the anchor at frame 10, and the limit acts inside setPos, before
    // EndDrag. The distances shrink to 0, which brings b to frame 10 as well.
    c->setPos(5 * 40, c->y());
    EXPECT_DOUBLE_EQ(Frame(c), 10);
    editor->EndDrag();

    // All three now stand at frame 10: nothing to stretch about, so the drag is rigid.
    editor->BeginDrag(c, {a, b, c}, true);
    EXPECT_FALSE(editor->IsStretching());
    // From 10 to 12 is a shift of 2 frames, and a, the anchor of the earlier stretches, now takes
    // part: 12 x 40 = 480 ms.
    c->setPos(12 * 40, c->y());
    editor->EndDrag();
    EXPECT_EQ(keys[0]->Time(), 480) << "moved rigidly with the pressed mark";
}

TEST_F(KeyFrameMarks, MovesWithinTwoPixelsOfThePressChangeNothing)
{
    view.resize(600, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Power 1 gives a scale of 1, so one pixel of mouse movement is one content unit and one
    // millisecond.
    view.SetScalePower(1.0, false);
    QApplication::processEvents();
    TimelineKeyFrameGraphicsItem* mark = Mark(400);
    const QPoint at = view.mapFromScene(mark->mapToScene(QPointF(0, 11.5)));
    using zdtest::SendMouse;
    SendMouse(view.viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(view.scene()->mouseGrabberItem(), mark) << "the press reaches the mark";
    // The press has made the mark the scene's mouse grabber; the drag itself is opened here by
    // hand, before the first move.
    editor->BeginDrag(mark, {mark}, false);
    SendMouse(view.viewport(), QEvent::MouseMove, at + QPoint(2, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(reported.empty());
    EXPECT_DOUBLE_EQ(mark->x(), 400);
    SendMouse(view.viewport(), QEvent::MouseMove, at + QPoint(40, 0), Qt::NoButton, Qt::LeftButton);
    SendMouse(view.viewport(), QEvent::MouseButtonRelease, at + QPoint(40, 0), Qt::LeftButton, Qt::NoButton);
    editor->EndDrag();
    EXPECT_EQ(keys.back()->Time(), 440) << "a frame is 40 pixels at full zoom";
}
