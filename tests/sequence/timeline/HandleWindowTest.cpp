// The clips' handles of a long timeline: only those near what the view shows stand on their
// rows; wherever the view scrolls or zooms, every clip it shows can be taken by its edges and
// overlapping handles stack as if every handle had always stood on its row.

#include "../SequenceModelFixture.h"
#include "../SequenceWidgetSupport.h"
#include "TimelineZoom.h"

#include "commands/ClipCommands.h"
#include "common/CommandProcessor.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "sequence/EditorSequenceWidget.h"
#include "sequence/SequenceActions.h"
#include "sequence/SequenceCommon.h"
#include "sequence/timeline/SequenceObjectGpxItem.h"
#include "sequence/timeline/SequenceTimelineGpxView.h"
#include "sequence/timeline/SequenceTrackGpxItem.h"
#include "timeline/TrackObjects.h"

#include <QAction>
#include <QApplication>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QUndoStack>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace kesp;
using kesp::ui::common::TrackObjectHandleItem;
using kesp::ui::sequence::EditorSequenceWidget;
using kesp::ui::sequence::SequenceObjectGpxItem;
using kesp::ui::sequence::SequenceTimelineGpxView;

namespace {

constexpr int kFrames = 2400;

class HandleWindow : public zdtest::SequenceModelFixture {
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

    /// The clips of one row with standing handles inside the viewport, from the scene's own
    /// look-up of the items there.
    std::set<const ledra::AbstractSequenceObject*> ClipsWithHandlesInView() const
    {
        std::set<const ledra::AbstractSequenceObject*> clips;
        for (QGraphicsItem* item : View()->items(View()->viewport()->rect())) {
            if (item->type() != TrackObjectHandleItem::Type)
                continue;
            if (const auto* owner =
                    dynamic_cast<const SequenceObjectGpxItem*>(static_cast<TrackObjectHandleItem*>(item)->Owner()))
                clips.insert(owner->Clip().get());
        }
        return clips;
    }
    /// Expects every clip of `clips` wholly inside the viewport to have standing handles; gives
    /// how many were inside.
    int ExpectHandlesOfClipsInView(const std::vector<ClipPtr>& clips) const
    {
        const std::set<const ledra::AbstractSequenceObject*> handled = ClipsWithHandlesInView();
        const int width = View()->viewport()->width();
        int shown = 0;
        for (const ClipPtr& clip : clips) {
            if (XOf(clip->StartFrame()) >= 0 && XOf(clip->EndFrame()) < width) {
                ++shown;
                EXPECT_TRUE(handled.count(clip.get())) << clip->StartFrame();
            }
        }
        return shown;
    }
    /// The viewport's x of a frame.
    double XOf(int frame) const
    {
        auto* row = View()->TrackRowItem(Video(0)->ID());
        return View()->mapFromScene(row->mapToScene(frame * 40.0, 0)).x();
    }
    int RowCentre(const std::shared_ptr<ledra::AbstractSequenceTrack>& track) const
    {
        auto* row = View()->TrackRowItem(track->ID());
        return View()->mapFromScene(row->sceneBoundingRect().center()).y();
    }

    std::unique_ptr<EditorSequenceWidget> widget;
};

} // namespace

TEST_F(HandleWindow, EveryClipInViewHasItsHandlesAndOverlappingOnesStackInTheOrderTheirClipsCameWherever)
{
    // One-frame clips two frames apart: at 3 pixels a frame every free edge's 10-pixel handle
    // overlaps its neighbours'. The first half is there when the panel opens, so its items are
    // made in time order; the second half is inserted afterwards from the right, so there the
    // later-made clip is the one to the left.
    std::map<const ledra::AbstractSequenceObject*, int> madeAt;
    std::vector<ClipPtr> clips;
    for (int start = 0; start < kFrames / 2; start += 2) {
        clips.push_back(Add(Video(0), start, start + 1));
        madeAt[clips.back().get()] = static_cast<int>(madeAt.size());
    }
    Open();
    for (int start = kFrames - 2; start >= kFrames / 2; start -= 2) {
        auto made = ledra::AssetVisualObject::Create(plane);
        Push(new ui::common::InsertObjectCmd(model, made, Video(0), start, start + 1));
        clips.push_back(made);
        madeAt[made.get()] = static_cast<int>(madeAt.size());
    }
    zdtest::ZoomTo(View(), 0.075);
    const int y = RowCentre(Video(0));
    const int width = View()->viewport()->width();
    const int maximum = View()->horizontalScrollBar()->maximum();
    ASSERT_GT(maximum, 3 * width) << "the view shows a small part of the row";

    // Scrolled right a page at a time to the end, back to the middle and to the start, jumping
    // to the far end and back.
    std::vector<int> positions;
    for (int x = 0; x < maximum; x += width)
        positions.push_back(x);
    positions.push_back(maximum);
    positions.push_back(maximum / 2);
    positions.push_back(maximum / 2 - width / 3);
    positions.push_back(0);
    positions.push_back(maximum);
    positions.push_back(width / 2);
    for (const int position : positions) {
        SCOPED_TRACE(position);
        View()->SetScrollPosition(position);
        QApplication::processEvents();
        // Every clip fully in view can be taken by both edges.
        EXPECT_GT(ExpectHandlesOfClipsInView(clips), 100);
        // Under each pixel the handle on top is the end edge before the start edge, and of the
        // same kind the one of the clip made last, as the scene stacks its items.
        int overlaps = 0;
        for (int x = 0; x < width; ++x) {
            const TrackObjectHandleItem* top = nullptr;
            const TrackObjectHandleItem* expected = nullptr;
            int kinds[2] = {0, 0};
            for (QGraphicsItem* item : View()->items(QPoint(x, y))) {
                if (item->type() != TrackObjectHandleItem::Type)
                    continue;
                const auto* handle = static_cast<const TrackObjectHandleItem*>(item);
                const auto* owner = dynamic_cast<const SequenceObjectGpxItem*>(handle->Owner());
                ASSERT_TRUE(owner);
                if (!top)
                    top = handle;
                const bool end = handle->Kind() == TrackObjectHandleItem::EndHandle;
                ++kinds[end ? 1 : 0];
                const auto rank = [&](const TrackObjectHandleItem* h) {
                    const auto* o = static_cast<const SequenceObjectGpxItem*>(h->Owner());
                    return std::pair(h->Kind() == TrackObjectHandleItem::EndHandle ? 1 : 0, madeAt.at(o->Clip().get()));
                };
                if (!expected || rank(handle) > rank(expected))
                    expected = handle;
            }
            if (kinds[0] > 1 || kinds[1] > 1)
                ++overlaps;
            EXPECT_EQ(top, expected) << "at x " << x;
        }
        EXPECT_GT(overlaps, 100) << "handles of one kind overlap";
    }

    // Zoomed out to a third and in again: the clips in view still have their handles.
    for (const double scale : {0.025, 0.2, 0.075}) {
        SCOPED_TRACE(scale);
        zdtest::ZoomTo(View(), scale);
        View()->SetScrollPosition(View()->horizontalScrollBar()->maximum() / 2);
        QApplication::processEvents();
        EXPECT_GT(ExpectHandlesOfClipsInView(clips), 10);
    }
}

TEST_F(HandleWindow, AClipMovedIntoViewFromFarAwayAndOneAskedForFarAwayHaveTheirHandlesOnTheirRow)
{
    const ClipPtr near = Add(Video(1), 10, 20);
    const ClipPtr far = Add(Video(1), kFrames - 20, kFrames - 10);
    const ClipPtr asked = Add(Video(1), kFrames - 60, kFrames - 50);
    Open();
    zdtest::ZoomTo(View(), 0.1);
    ASSERT_GT(XOf(kFrames - 60), 3.0 * View()->viewport()->width()) << "the far clips lie far from the view";
    EXPECT_TRUE(ClipsWithHandlesInView().count(near.get()));

    // Moved along its own track into the view: its edges take a press at once.
    Push(new ui::common::MoveObjectCmd(model, far, Video(1), Video(1), 40));
    ASSERT_EQ(far->StartFrame(), 40);
    EXPECT_TRUE(ClipsWithHandlesInView().count(far.get()));
    const QPoint edge(static_cast<int>(XOf(far->EndFrame())) + 2, RowCentre(Video(1)));
    EXPECT_TRUE(View()->DraggableHandleAt(View()->mapToScene(edge)));

    // Asked for while far away: the handles stand on the clip's row, as every caller sees them.
    SequenceObjectGpxItem* handles = View()->HandlesItem(asked->ID());
    ASSERT_TRUE(handles);
    EXPECT_EQ(handles->parentItem(), View()->TrackRowItem(Video(1)->ID()));
    for (const TrackObjectHandleItem* handle : {handles->StartHandle(), handles->EndHandle()}) {
        ASSERT_TRUE(handle);
        EXPECT_EQ(handle->parentItem(), View()->TrackRowItem(Video(1)->ID()));
        EXPECT_TRUE(handle->isVisible());
        EXPECT_TRUE(handle->isEnabled());
    }
    // And they stay there when the view moves on.
    View()->SetScrollPosition(View()->horizontalScrollBar()->maximum() / 3);
    QApplication::processEvents();
    EXPECT_EQ(handles->parentItem(), View()->TrackRowItem(Video(1)->ID()));

    // The row goes with its waiting handles, and comes back whole.
    const int steps = document->CommandProcessor().UndoStack()->index();
    model->Reset();
    QApplication::processEvents();
    EXPECT_EQ(document->CommandProcessor().UndoStack()->index(), steps);
    View()->SetScrollPosition(View()->horizontalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_TRUE(View()->ClipItem(asked->ID()));
    EXPECT_TRUE(ClipsWithHandlesInView().count(asked.get()));
}

TEST_F(HandleWindow, FarClipsReachedUnderEachToolShowThatToolsHandlesWhereTheirClipsAre)
{
    namespace Common = ui::sequence::SequenceCommon;
    // The clips come into the zoomed-in view one by one, most of them far from what it shows.
    Open();
    zdtest::ZoomTo(View(), 0.075);
    std::vector<ClipPtr> clips;
    for (int start = 0; start < kFrames; start += 40) {
        clips.push_back(ledra::AssetVisualObject::Create(plane));
        Push(new ui::common::InsertObjectCmd(model, clips.back(), Video(0), start, start + 29));
    }
    const int width = View()->viewport()->width();
    const int y = RowCentre(Video(0));
    ASSERT_GT(View()->horizontalScrollBar()->maximum(), 3 * width) << "the view shows a small part of the row";
    // Each tool chosen while the view shows the start; the clips at the far end are then shown.
    for (const int tool : {Common::SlipTool, Common::SelectionTool, Common::SlideTool, Common::RippleEditTool}) {
        SCOPED_TRACE(tool);
        const bool body = tool == Common::SlipTool || tool == Common::SlideTool;
        View()->SetScrollPosition(0);
        QApplication::processEvents();
        widget->Actions()->ToolAction(tool)->trigger();
        ASSERT_EQ(View()->CurrentTool(), tool);
        View()->SetScrollPosition(View()->horizontalScrollBar()->maximum());
        QApplication::processEvents();
        int shown = 0;
        for (const ClipPtr& clip : clips) {
            const double left = XOf(clip->StartFrame());
            const double right = XOf(clip->EndFrame());
            if (left < 0 || right >= width)
                continue;
            ++shown;
            SCOPED_TRACE(clip->StartFrame());
            // What lies under the clip's edges and middle is the handle the tool takes it by.
            const auto topHandleAt = [&](double x) -> const TrackObjectHandleItem* {
                for (QGraphicsItem* item : View()->items(QPoint(static_cast<int>(x), y)))
                    if (item->type() == TrackObjectHandleItem::Type)
                        return static_cast<const TrackObjectHandleItem*>(item);
                return nullptr;
            };
            const TrackObjectHandleItem* start = topHandleAt(left + 2);
            const TrackObjectHandleItem* middle = topHandleAt((left + right) / 2);
            const TrackObjectHandleItem* end = topHandleAt(right - 2);
            if (body) {
                ASSERT_TRUE(middle);
                EXPECT_EQ(middle->Kind(), TrackObjectHandleItem::BodyHandle);
                EXPECT_EQ(static_cast<const SequenceObjectGpxItem*>(middle->Owner())->Clip(), clip);
                for (const TrackObjectHandleItem* edge : {start, end})
                    EXPECT_TRUE(!edge || edge->Kind() == TrackObjectHandleItem::BodyHandle);
            } else {
                EXPECT_FALSE(middle);
                ASSERT_TRUE(start);
                ASSERT_TRUE(end);
                EXPECT_EQ(start->Kind(), TrackObjectHandleItem::StartHandle);
                EXPECT_EQ(end->Kind(), TrackObjectHandleItem::EndHandle);
                for (const TrackObjectHandleItem* edge : {start, end})
                    EXPECT_EQ(static_cast<const SequenceObjectGpxItem*>(edge->Owner())->Clip(), clip);
            }
        }
        EXPECT_GT(shown, 5);
    }
}
