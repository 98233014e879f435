// The bars of a long timeline: a repaint and a look for items under a point or in a rectangle
// ask nothing of the bars far from what the view shows, and whatever the edits, every bar in
// view is found where its clip lies and none where no clip lies; the curves in view take their
// strength from each zoom step wherever the view goes.

#include "../SequenceModelFixture.h"
#include "../SequenceWidgetSupport.h"
#include "TimelineZoom.h"

#include "commands/ClipCommands.h"
#include "common/CommandProcessor.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "sequence/EditorSequenceWidget.h"
#include "sequence/timeline/SequenceTimelineGpxView.h"
#include "sequence/timeline/SequenceTrackGpxItem.h"
#include "timeline/graph/ValueGraphCurveGraphicsItem.h"

#include <QApplication>
#include <QGraphicsRectItem>
#include <QScrollBar>
#include <QTest>
#include <QUndoStack>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace kesp;
using kesp::ui::sequence::EditorSequenceWidget;
using kesp::ui::sequence::SequenceTimelineGpxView;

namespace {

constexpr int kFrames = 6000;

/// A rectangle inside a bar that counts how often the scene asks for its bounds: the scene asks
/// each item it walks.
class Probe : public QGraphicsRectItem {
public:
    using QGraphicsRectItem::QGraphicsRectItem;
    QRectF boundingRect() const override
    {
        ++asked;
        return QGraphicsRectItem::boundingRect();
    }
    mutable int asked = 0;
};

class ClipParts : public zdtest::SequenceModelFixture {
protected:
    void SetUp() override
    {
        zdtest::SequenceModelFixture::SetUp();
        project->Assets().All().PushBack(plane);
        const auto sequence = project->Sequence();
        sequence->Settings().SetFrameCount(kFrames);
        while (sequence->VideoTracks().size() < 2)
            sequence->InsertVideoTrack(sequence->VideoTracks().size(), ledra::VideoTrack::Create(L"V"));
    }
    void TearDown() override { widget.reset(); }
    void Open() { zdtest::ShowSequenceWidget(widget, model, 1400); }
    SequenceTimelineGpxView* View() const { return widget->VideoTimeline(); }
    void Push(ui::common::AbstractCommand* command) { document->CommandProcessor().Push(command); }

    /// The viewport's point of a frame on a track's row, halfway down the row.
    QPoint At(const std::shared_ptr<ledra::AbstractSequenceTrack>& track, double frame) const
    {
        auto* row = View()->TrackRowItem(track->ID());
        return View()->mapFromScene(row->mapToScene(frame * 40.0, row->rect().height() / 2));
    }
    bool InView(const QPoint& point) const { return View()->viewport()->rect().contains(point); }

    /// The topmost bar under a viewport point, from the scene's own look for items there.
    const QGraphicsItem* BarAt(const QPoint& point) const
    {
        for (const QGraphicsItem* item :
             View()->scene()->items(View()->mapToScene(point), Qt::IntersectsItemShape, Qt::DescendingOrder)) {
            if (item->type() == QGraphicsItem::UserType + 1203)
                return item;
        }
        return nullptr;
    }

    /// Every clip of the tracks whose middle lies in view has its bar there, on its track's row;
    /// every gap of four frames or more in view shows no bar, and its row is its track's. Gives
    /// how many clips were in view.
    int ExpectBarsWhereTheirClipsLie() const
    {
        int shown = 0;
        for (std::size_t t = 0; t < 2; ++t) {
            const auto& track = Video(t);
            const auto* row = View()->TrackRowItem(track->ID());
            int end = 0;
            for (const auto& clip : track->Objects()) {
                const QPoint middle = At(track, (clip->StartFrame() + clip->EndFrame()) / 2.0);
                const auto* item = View()->ClipItem(clip->ID());
                if (InView(middle)) {
                    ++shown;
                    EXPECT_TRUE(item && BarAt(middle) == item) << clip->StartFrame();
                    EXPECT_TRUE(item && item->Row() == row) << clip->StartFrame();
                    EXPECT_TRUE(item && item->rect().left() == clip->StartFrame() * 40.0) << clip->StartFrame();
                }
                const QPoint gap = At(track, (end + clip->StartFrame()) / 2.0);
                if (clip->StartFrame() - end >= 4 && InView(gap)) {
                    EXPECT_FALSE(BarAt(gap)) << "gap before " << clip->StartFrame();
                    EXPECT_EQ(View()->TrackAtScenePoint(View()->mapToScene(gap)), track)
                        << "gap before " << clip->StartFrame();
                }
                end = clip->EndFrame();
            }
        }
        return shown;
    }

    std::unique_ptr<EditorSequenceWidget> widget;
};

} // namespace

TEST_F(ClipParts, ARepaintAndALookForItemsAskNothingOfTheBarsFarFromTheView)
{
    // Clips of ten frames with gaps of five over the whole of two tracks.
    std::vector<ClipPtr> clips;
    for (std::size_t t = 0; t < 2; ++t) {
        for (int start = 0; start + 10 <= kFrames; start += 15)
            clips.push_back(Add(Video(t), start, start + 10));
    }
    Open();
    zdtest::ZoomTo(View(), 0.1);
    View()->SetScrollPosition(View()->horizontalScrollBar()->maximum() / 2);
    QApplication::processEvents();

    // One probe inside a bar in the middle of the view, one inside a bar at each far end.
    const double middle = View()->FrameAtViewPoint(View()->viewport()->rect().center());
    const auto barAt = [&](double frame) {
        for (const ClipPtr& clip : clips) {
            if (clip->ParentTrackID() == Video(0)->ID() && clip->StartFrame() <= frame && frame < clip->EndFrame() + 5)
                return View()->ClipItem(clip->ID());
        }
        return static_cast<kesp::ui::sequence::SequenceClipGpxItem*>(nullptr);
    };
    struct Placed {
        const char* name;
        double frame;
        bool near;
        Probe* probe = nullptr;
    };
    Placed placed[] = {{"in view", middle, true}, {"far left", 30, false}, {"far right", kFrames - 30, false}};
    for (Placed& one : placed) {
        auto* bar = barAt(one.frame);
        ASSERT_TRUE(bar) << one.name;
        one.probe = new Probe(bar->rect().adjusted(40, 4, -40, -4), bar);
        one.probe->setPen(Qt::NoPen);
        EXPECT_EQ(InView(View()->mapFromScene(one.probe->sceneBoundingRect().center())), one.near) << one.name;
    }
    QApplication::processEvents();

    // The points looked at lie on the bar in view.
    const QPointF onBar = placed[0].probe->sceneBoundingRect().center();
    const std::pair<const char*, std::function<void()>> walks[] = {
        {"a repaint of the whole view", [&] { View()->viewport()->repaint(); }},
        {"items under a point in view", [&] { (void)View()->items(View()->mapFromScene(onBar)); }},
        {"items in the view's rectangle", [&] { (void)View()->items(View()->viewport()->rect()); }},
        {"the clip under a point in view", [&] { (void)View()->ClipAtScenePoint(onBar); }},
    };
    for (const auto& [name, walk] : walks) {
        SCOPED_TRACE(name);
        for (Placed& one : placed)
            one.probe->asked = 0;
        walk();
        for (const Placed& one : placed) {
            if (one.near)
                EXPECT_GT(one.probe->asked, 0) << one.name << ": the walk meets the bar in view";
            else
                EXPECT_EQ(one.probe->asked, 0) << one.name;
        }
    }
    for (Placed& one : placed)
        delete one.probe;
}

TEST_F(ClipParts, EveryBarInViewLiesWhereItsClipLiesAfterEachEdit)
{
    std::vector<ClipPtr> clips;
    for (int start = 0; start + 10 <= kFrames; start += 40)
        clips.push_back(Add(Video(0), start, start + 10));
    Open();
    zdtest::ZoomTo(View(), 0.05);
    auto* row = View()->TrackRowItem(Video(0)->ID());
    const int partsAtOpen = row->ClipPartCount();
    EXPECT_GT(partsAtOpen, 1) << "a long row holds its bars in parts";

    const auto scrollTo = [&](int frame) {
        View()->SetScrollPosition(0);
        QApplication::processEvents();
        View()->SetScrollPosition(std::max(0, At(Video(0), frame).x() - 100));
        QApplication::processEvents();
    };
    std::vector<ClipPtr> inserted;
    const std::pair<const char*, std::function<void()>> edits[] = {
        {"as opened", [] {}},
        {"a clip from the far end moved into view",
         [&] { Push(new ui::common::MoveObjectCmd(model, clips.back(), Video(0), Video(0), 15)); }},
        {"a clip in view moved to the far end",
         [&] { Push(new ui::common::MoveObjectCmd(model, clips[2], Video(0), Video(0), kFrames - 25)); }},
        {"a clip in view moved to the other track",
         [&] { Push(new ui::common::MoveObjectCmd(model, clips[3], Video(0), Video(1), 1800)); }},
        {"three hundred one-frame clips put into the gaps of one stretch",
         [&] {
             for (int i = 0; i < 300; ++i) {
                 const int start = 2000 + (i / 14) * 40 + 12 + 2 * (i % 14);
                 inserted.push_back(ledra::AssetVisualObject::Create(plane));
                 Push(new ui::common::InsertObjectCmd(model, inserted.back(), Video(0), start, start + 1));
             }
         }},
        {"three hundred one-frame clips put before the first clip of the other track",
         [&] {
             for (int i = 0; i < 300; ++i) {
                 inserted.push_back(ledra::AssetVisualObject::Create(plane));
                 Push(new ui::common::InsertObjectCmd(model, inserted.back(), Video(1), 2 * i, 2 * i + 1));
             }
             EXPECT_GT(View()->TrackRowItem(Video(1)->ID())->ClipPartCount(), 1);
         }},
        {"undone as far as the undo stack goes",
         [&] {
             while (document->CommandProcessor().UndoStack()->canUndo())
                 document->CommandProcessor().UndoStack()->undo();
         }},
    };
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        edit();
        QApplication::processEvents();
        for (const int frame : {0, 2000, kFrames - 600}) {
            SCOPED_TRACE(frame);
            scrollTo(frame);
            EXPECT_GT(ExpectBarsWhereTheirClipsLie(), 10);
        }
    }
    EXPECT_GT(row->ClipPartCount(), partsAtOpen) << "a part grown too big hands half its bars on";
}

TEST_F(ClipParts, TheCurvesInViewFollowEachZoomStepWhereverTheViewGoes)
{
    // Clips of 3 and 30 frames by turns over the whole track: at 0.05 pixels a unit a 3-frame
    // curve is 6 pixels wide and transparent, at 0.2 it is 24 and shows.
    for (int start = 0, i = 0; start + 30 <= kFrames; start += 40, ++i)
        Add(Video(0), start, start + (i % 2 ? 30 : 3));
    Open();
    // The curves the scene finds in view, each as strong as its width asks; and every clip in view
    // wide enough has its curve among them (a transparent one is found by no look for items).
    const auto expectCurvesInView = [&](double scale) {
        std::set<int> found;
        for (const QGraphicsItem* item : View()->items(View()->viewport()->rect())) {
            const auto* curve = dynamic_cast<const ui::common::ValueGraphCurveGraphicsItem*>(item);
            if (!curve)
                continue;
            found.insert(curve->StartFrame());
            const double width = (curve->EndFrame() - curve->StartFrame()) * 40.0 * scale;
            EXPECT_EQ(curve->opacity(), width > 10.0 ? 1.0 : 0.0) << curve->StartFrame() << " at " << scale;
        }
        int wide = 0;
        for (const auto& clip : Video(0)->Objects()) {
            const QPoint start = At(Video(0), clip->StartFrame());
            const QPoint end = At(Video(0), clip->EndFrame());
            if (InView(start) && InView(end) && clip->Length() * 40.0 * scale > 10.0) {
                ++wide;
                EXPECT_TRUE(found.count(clip->StartFrame())) << clip->StartFrame() << " at " << scale;
            }
        }
        return wide;
    };
    // Zoom steps at the start of the track, the view staying there; then scrolls at the last.
    for (const double scale : {0.05, 0.2, 0.05, 0.1, 0.2, 0.05}) {
        SCOPED_TRACE(scale);
        zdtest::ZoomTo(View(), scale);
        EXPECT_GT(expectCurvesInView(scale), 2);
    }
    for (const int position :
         {View()->horizontalScrollBar()->maximum() / 2, View()->horizontalScrollBar()->maximum(), 0}) {
        SCOPED_TRACE(position);
        View()->SetScrollPosition(position);
        QApplication::processEvents();
        EXPECT_GT(expectCurvesInView(0.05), 2);
    }
}
