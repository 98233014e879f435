// Clip drags driven with the mouse on the handles of the editing-sequence panel's timeline: the
// current tool and the pressed zone choose the edit, the release makes one undo step.

#include "../SequenceFootage.h"
#include "../SequenceModelFixture.h"

#include "commands/TransitionCommands.h"
#include "common/AssetUtilities.h"
#include "common/CommandProcessor.h"
#include "common/application/KespApplication.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "engines/ledra/sequence/Transition.h"
#include "sequence/EditorSequenceWidget.h"
#include "sequence/SequenceActions.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceModelPrivate.h"
#include "sequence/drag/SequenceObjectManager.h"
#include "sequence/drag/TransitionManager.h"
#include "sequence/timeline/SequenceObjectGpxItem.h"
#include "sequence/timeline/SequenceTimelineGpxView.h"
#include "sequence/timeline/TransitionGpxItem.h"
#include "timeline/TrackObjects.h"
#include "widgets/IndicatorGpxItem.h"

#include "common/RemoveMsg.h"

#include "support/ModalDialogAnswer.h"
#include "support/QtTestEnvironment.h"
#include "support/SentMouse.h"

#include <QAction>
#include <QMessageBox>
#include <QSplitter>
#include <QTest>
#include <QToolTip>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

namespace common = kesp::ui::common;
namespace ledra = kesp::ledra;
using kesp::ui::sequence::EditorSequenceWidget;
using kesp::ui::sequence::SequenceTimelineGpxView;
namespace Common = kesp::ui::sequence::SequenceCommon;

/// A, B, C touching on V1 (A of footage starting 20 frames into it), D on V2, the sound of A on
/// A1; the panel shown at 1200 x 700 with a frame about 6 pixels wide.
class SequenceClipDragPanelTest : public zdtest::SequenceModelFixture {
protected:
    // The tracks, clips and link are all in place before the model is reset, and the panel is made
    // last, over the finished model.
    void SetUp() override
    {
        SequenceModelFixture::SetUp();
        project->Sequence()->Settings().SetFrameCount(300);
        project->Assets().All().PushBack(plane);
        project->Assets().All().PushBack(footage);
        project->Sequence()->InsertVideoTrack(0, ledra::VideoTrack::Create(L"V1"));
        project->Sequence()->InsertVideoTrack(1, ledra::VideoTrack::Create(L"V2"));
        project->Sequence()->InsertAudioTrack(0, ledra::AudioTrack::Create(L"A1"));
        // Switched on before the panel is made; later tests check the messages that hand the
        // editing view over and back.
        common::KespUserPref::SetValue(QStringLiteral("Options"), QStringLiteral("EditingViewerActivated"), true);
        auto media = ledra::AssetVisualObject::Create(footage);
        media->SetFrames(20, 50);
        // A start other than 0 leaves source frames on both sides and makes trims visible: the
        // start edge 5 frames later gives 25, a slip of -4 gives 24.
        media->AssetInstance()->SetInstanceStart(20);
        Video(0)->InsertObject(media);
        kesp::ui::common::AssetUtilities::AddAssetInstance(project->Assets(), media->AssetInstance());
        a = media;
        b = Add(Video(0), 50, 80);
        c = Add(Video(0), 80, 110);
        d = Add(Video(1), 30, 60);
        sound = Add<ledra::AssetAudioObject>(Audio(0), 20, 50);
        Link(a, sound);
        model->Reset();
        ShowPanel();
    }
    // The panel goes while the fixture still holds the model that it was made over.
    void TearDown() override { widget.reset(); }
    /// A panel of the model, shown at 1200 x 700.
    void ShowPanel()
    {
        widget = std::make_unique<EditorSequenceWidget>(model, nullptr);
        widget->resize(1200, 700);
        widget->Splitter()->setSizes({350, 350});
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
        // Runs the event loop a little longer, so that layout and updates still queued after the
        // exposure are done before positions are measured.
        QTest::qWait(50);
    }

    SequenceTimelineGpxView* View() const { return widget->VideoTimeline(); }
    /// The viewport's x of a frame on the clip's row.
    int XOf(const ClipPtr& clip, int frame) const
    {
        // Frames are 40 scene units wide, counted from the start of the sequence and not of the
        // clip. Mapping through the row's item and the view takes in zoom and scrolling. The clip
        // only picks the row, so a frame outside it is fine, but its handles item must exist.
        auto* handles = View()->HandlesItem(clip->ID());
        const QPointF scene = handles->parentItem()->mapToScene(frame * 40.0, 0);
        return View()->mapFromScene(scene).x();
    }
    int YOf(const ClipPtr& clip) const { return View()->mapFromScene(View()->ClipSceneRect(clip->ID()).center()).y(); }
    /// Where a press lands on the zone of the clip.
    QPoint PointOf(const ClipPtr& clip, int zone) const
    {
        // The edge zones are hit 3 pixels inside the clip. On touching clips this matters: the end
        // of A and the start of B share frame 50, and a press on the other side would grab the
        // neighbour. The body is pressed halfway, about 90 pixels from each edge of a 30-frame
        // clip.
        switch (zone) {
        case Common::StartEdgeZone: return {XOf(clip, clip->StartFrame()) + 3, YOf(clip)};
        case Common::EndEdgeZone: return {XOf(clip, clip->EndFrame()) - 3, YOf(clip)};
        default: return {(XOf(clip, clip->StartFrame()) + XOf(clip, clip->EndFrame())) / 2, YOf(clip)};
        }
    }
    // Goes through the tool's action, as a click on its button would, so the panel's own handling
    // of a tool change takes part.
    void UseTool(int tool) { widget->Actions()->ToolAction(tool)->trigger(); }
    QUndoStack& Stack() const { return *document->CommandProcessor().UndoStack(); }

    std::shared_ptr<ledra::MediaAsset> footage = zdtest::Footage(L"/media/panel.mov", 64, 36, 25.0, 0, 399);
    std::unique_ptr<EditorSequenceWidget> widget;
    ClipPtr a, b, c, d, sound;
};

TEST_F(SequenceClipDragPanelTest, EachToolsDragOnTheHandlesIsOneUndoStep)
{
    // The mouse moves in whole pixels. With less than two to a frame, rounding could put a drag on
    // the neighbouring frame and make the exact deltas below meaningless.
    const double pixelsPerFrame = XOf(a, 1) - XOf(a, 0);
    ASSERT_GE(pixelsPerFrame, 2.0) << "the frames must be told apart by the mouse";
    struct Row {
        const char* name;
        int tool;
        QList<ClipPtr> selected;
        ClipPtr grabbed;
        int zone;
        // The signed distance of the drag in frames; the pixel distance is worked out from it in
        // the loop.
        int frames;
        QString text;
        // Only the clips listed here are compared after the release; after the undo A, B, C and D
        // all are.
        std::vector<std::pair<ClipPtr, std::pair<int, int>>> expected;
        int instanceStartOfA;
    };
    // The resize takes B's end from 80 to 74 and leaves C alone. The roll moves the shared cut
    // from 50 to 54, changing A and B together. The slip keeps A at 20..50, and dragging left by 4
    // brings up later source, 20 + 4 = 24. The slide carries B by 3, with A's end and C's start
    // following to 53 and 83. The rate stretch gives D's 30 source frames 60 frames of room.
    const Row rows[] = {
        {"resize end of B, Selection Tool",
         Common::SelectionTool,
         {b},
         b,
         Common::EndEdgeZone,
         -6,
         "Resize Clips",
         {{b, {50, 74}}},
         20},
        {"resize start of A",
         Common::SelectionTool,
         {a},
         a,
         Common::StartEdgeZone,
         5,
         "Resize Clips",
         {{a, {25, 50}}},
         25},
        {"roll at the end of A",
         Common::RollEditTool,
         {a},
         a,
         Common::EndEdgeZone,
         4,
         "Rolling Edit Clips",
         {{a, {20, 54}}, {b, {54, 80}}},
         20},
        {"slip of A", Common::SlipTool, {a}, a, Common::BodyZone, -4, "Slip Clips", {{a, {20, 50}}}, 24},
        {"slide of B",
         Common::SlideTool,
         {b},
         b,
         Common::BodyZone,
         3,
         "Slide Clips",
         {{a, {20, 53}}, {b, {53, 83}}, {c, {83, 110}}},
         20},
        {"ripple at the end of C",
         Common::RippleEditTool,
         {c},
         c,
         Common::EndEdgeZone,
         10,
         "Ripple Edit Clips",
         {{c, {80, 120}}},
         20},
        {"rate stretch at the end of D",
         Common::RateStretchTool,
         {d},
         d,
         Common::EndEdgeZone,
         30,
         "Rate Stretch Clips",
         {{d, {30, 90}}},
         20},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UseTool(row.tool);
        ASSERT_EQ(model->TimelineTool(), row.tool);
        Select(row.selected);
        // Index and not count: each row ends with an undo, which lowers the index but leaves the
        // undone step in the count until the next push discards it. The index therefore rises by
        // exactly one for each new step.
        const int steps = Stack().index();
        std::vector<std::pair<ClipPtr, std::pair<int, int>>> before;
        for (const ClipPtr& clip : {a, b, c, d})
            before.emplace_back(clip, std::make_pair(clip->StartFrame(), clip->EndFrame()));
        const QPoint from = PointOf(row.grabbed, row.zone);
        const int edge = row.zone == Common::EndEdgeZone ? row.grabbed->EndFrame() : row.grabbed->StartFrame();
        // The distance is the difference of two mapped frames, so it carries the view's own
        // rounding, and adding it to the press point keeps the 3-pixel offset inside the clip. A
        // body drag is measured from the clip's start frame.
        const QPoint to(from.x() + XOf(row.grabbed, edge + row.frames) - XOf(row.grabbed, edge), from.y());
        zdtest::SendMouse(View()->viewport(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        // Four moves, the last exactly on `to`: a drag of 24 pixels passes 6, 12, 18 and 24. A
        // move event names no button of its own, while the left one is reported as held.
        for (int i = 1; i <= 4; ++i)
            zdtest::SendMouse(View()->viewport(), QEvent::MouseMove, from + (to - from) * i / 4, Qt::NoButton,
                              Qt::LeftButton);
        // A slip changes the source under the clip and not its place, so no outline is demanded
        // for it.
        if (row.tool != Common::SlipTool) {
            EXPECT_GE(View()->IndicatorCount(), 1) << "the dragged clips are outlined";
        }
        // Read while the button is still down, since the release ends the drag and clears its
        // state.
        EXPECT_EQ(model->ObjectManager().Delta(), row.frames);
        zdtest::SendMouse(View()->viewport(), QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        ASSERT_EQ(Stack().index(), steps + 1);
        EXPECT_EQ(Stack().text(steps), row.text);
        for (const auto& [clip, frames] : row.expected)
            EXPECT_EQ(std::make_pair(clip->StartFrame(), clip->EndFrame()), frames);
        EXPECT_EQ(a->AssetInstance()->InstanceStart(), row.instanceStartOfA);
        // The 30 frames now fill 30..90, so the speed is 30 / 60 = 0.5.
        if (row.tool == Common::RateStretchTool) {
            EXPECT_DOUBLE_EQ(d->Speed(), 0.5);
        }
        EXPECT_EQ(View()->IndicatorCount(), 0);
        // Nothing of the drag may outlive the release: a leftover item or operation would flow
        // into the next row's drag.
        EXPECT_EQ(model->Internal().timelineItems.size(), 0u);
        EXPECT_EQ(model->ObjectManager().Operation(), 10);
        // Also puts back the layout that the next row's numbers start from.
        Stack().undo();
        for (const auto& [clip, frames] : before)
            EXPECT_EQ(std::make_pair(clip->StartFrame(), clip->EndFrame()), frames);
        EXPECT_EQ(a->AssetInstance()->InstanceStart(), 20);
        EXPECT_DOUBLE_EQ(d->Speed(), 1.0);
        // Lets queued updates of the timeline run before the handles are compared with the
        // restored clip.
        QTest::qWait(20);
        EXPECT_EQ(View()->HandlesItem(row.grabbed->ID())->StartFrame(), row.grabbed->StartFrame())
            << "the handles follow the clip again";
    }
}

TEST_F(SequenceClipDragPanelTest, TheDragTipShowsTheOffsetAloneForRollsAndRipplesOfManyClips)
{
    // Set before any drag, because the expected tips are written as plain frame counts.
    model->SetTimeDisplayFormat(1001);
    struct Row {
        const char* name;
        int tool;
        QList<ClipPtr> selected;
        ClipPtr grabbed;
        int zone;
        int frames;
        const char* tip;
    };
    // The duration is the grabbed clip's length after the drag: 30 - 5 = 25 for a start moved
    // later, 30 - 4 = 26 for an end moved earlier, 30 + 3 = 33 for the lone ripple. A roll changes
    // two clips and the ripple of C and D has two selected, so there the offset stands alone.
    const Row rows[] = {
        {"resize the start of A (30 frames) 5 later",
         Common::SelectionTool,
         {a},
         a,
         Common::StartEdgeZone,
         5,
         "+5 New Duration: 25"},
        {"resize the end of D (30 frames) 4 earlier",
         Common::SelectionTool,
         {d},
         d,
         Common::EndEdgeZone,
         -4,
         "-4 New Duration: 26"},
        {"roll at the end of A", Common::RollEditTool, {a}, a, Common::EndEdgeZone, 4, "+4"},
        {"ripple the end of C with C and D selected", Common::RippleEditTool, {c, d}, c, Common::EndEdgeZone, 3, "+3"},
        {"ripple the end of C alone", Common::RippleEditTool, {c}, c, Common::EndEdgeZone, 3, "+3 New Duration: 33"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UseTool(row.tool);
        Select(row.selected);
        const int steps = Stack().index();
        const QPoint from = PointOf(row.grabbed, row.zone);
        const int edge = row.zone == Common::EndEdgeZone ? row.grabbed->EndFrame() : row.grabbed->StartFrame();
        const QPoint to(from.x() + XOf(row.grabbed, edge + row.frames) - XOf(row.grabbed, edge), from.y());
        zdtest::SendMouse(View()->viewport(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= 4; ++i)
            zdtest::SendMouse(View()->viewport(), QEvent::MouseMove, from + (to - from) * i / 4, Qt::NoButton,
                              Qt::LeftButton);
        // Has to be read before the release, while the drag is still showing its tip.
        EXPECT_EQ(QToolTip::text(), QString::fromLatin1(row.tip));
        zdtest::SendMouse(View()->viewport(), QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        ASSERT_EQ(Stack().index(), steps + 1);
        Stack().undo();
        // The tip's text is shared by the whole application; hidden here, it can't be mistaken for
        // the next row's.
        QToolTip::hideText();
        QTest::qWait(20);
    }
}

TEST_F(SequenceClipDragPanelTest, AHandleTheToolDoesNotDragPassesThePressOn)
{
    UseTool(Common::SlipTool);
    Select({b});
    const int steps = Stack().count();
    // The slip tool works from the body of a clip. A press on the end edge followed by 30 pixels
    // of movement, about 5 frames, must neither trim nor slip B.
    zdtest::SendDrag(View()->viewport(), PointOf(b, Common::EndEdgeZone),
                     PointOf(b, Common::EndEdgeZone) + QPoint(30, 0));
    EXPECT_EQ(Stack().count(), steps);
    EXPECT_EQ(std::make_pair(b->StartFrame(), b->EndFrame()), std::make_pair(50, 80));
}

TEST_F(SequenceClipDragPanelTest, AfterAResetTheSlipToolTakesEveryClipByItsBodyAndSlipsIt)
{
    // The reset makes each clip's items again under the selection tool; the slip tool chosen
    // afterwards takes each of the new ones by its body.
    UseTool(Common::SlipTool);
    model->Reset();
    // The reset itself put the tool back, which is why the slip tool has to be chosen a second
    // time.
    ASSERT_EQ(model->TimelineTool(), Common::SelectionTool);
    UseTool(Common::SlipTool);
    for (const ClipPtr& clip : {a, b, c, d}) {
        SCOPED_TRACE(clip->StartFrame());
        // Polled, as the handles may appear only after some events have run. The order of the
        // conditions matters: the item and then its body handle may still be null, and each is
        // tested before it is used.
        QTRY_VERIFY(View()->HandlesItem(clip->ID()) && View()->HandlesItem(clip->ID())->BuiltBodyHandle()
                    && View()->HandlesItem(clip->ID())->BuiltBodyHandle()->isVisible());
        EXPECT_FALSE(View()->HandlesItem(clip->ID())->StartHandle()->isVisible());
    }
    Select({a});
    const int steps = Stack().index();
    const QPoint from = PointOf(a, Common::BodyZone);
    // From frame 20 back to frame 16, which is the delta of -4 checked below and moves the source
    // start from 20 to 24.
    const QPoint to(from.x() + XOf(a, 16) - XOf(a, 20), from.y());
    EXPECT_TRUE(View()->DraggableHandleAt(View()->mapToScene(from)));
    zdtest::SendMouse(View()->viewport(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i)
        zdtest::SendMouse(View()->viewport(), QEvent::MouseMove, from + (to - from) * i / 4, Qt::NoButton,
                          Qt::LeftButton);
    EXPECT_EQ(model->ObjectManager().Delta(), -4);
    zdtest::SendMouse(View()->viewport(), QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(Stack().index(), steps + 1);
    EXPECT_EQ(Stack().text(steps), QStringLiteral("Slip Clips"));
    EXPECT_EQ(std::make_pair(a->StartFrame(), a->EndFrame()), std::make_pair(20, 50));
    EXPECT_EQ(a->AssetInstance()->InstanceStart(), 24);

    // Back under the selection tool the body handles hide and the edges show again.
    UseTool(Common::SelectionTool);
    EXPECT_FALSE(View()->HandlesItem(a->ID())->BuiltBodyHandle()->isVisible());
    EXPECT_TRUE(View()->HandlesItem(a->ID())->StartHandle()->isVisible());
}

TEST_F(SequenceClipDragPanelTest, ADragReleasedWherePressedLeavesNoStep)
{
    UseTool(Common::SelectionTool);
    Select({b});
    const int steps = Stack().count();
    const QPoint at = PointOf(b, Common::StartEdgeZone);
    // The counter-check: 30 pixels from this very point do make a step, so the missing step
    // further down comes from returning to the press point and not from missing the handle.
    zdtest::SendDrag(View()->viewport(), at, at + QPoint(30, 0), Qt::NoModifier, 2);
    ASSERT_EQ(Stack().count(), steps + 1);
    Stack().undo();
    zdtest::SendMouse(View()->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    zdtest::SendMouse(View()->viewport(), QEvent::MouseMove, at + QPoint(30, 0), Qt::NoButton, Qt::LeftButton);
    // Back on the press point before the release, which leaves a delta of zero although the drag
    // did begin.
    zdtest::SendMouse(View()->viewport(), QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
    zdtest::SendMouse(View()->viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Stack().count(), steps + 1) << "the undone step is still there, no new one";
    // The count alone would not prove it: a push discards the undone step and takes its place,
    // leaving the count equal. Only the index would then be one higher.
    EXPECT_EQ(Stack().index(), steps);
    EXPECT_EQ(model->Internal().timelineItems.size(), 0u);
}

TEST_F(SequenceClipDragPanelTest, AltAtTheStartEdgePressDragsTheGrabbedClipAlone)
{
    UseTool(Common::SelectionTool);
    Select({b, d});
    // B's start goes from 50 to 55 in both rows. With Alt the selected D stays at 30..60 and the
    // step's text is in the singular; without it D is trimmed by the same 5 frames to 35..60.
    const struct {
        bool alt;
        QString text;
        std::pair<int, int> d;
    } rows[] = {{true, "Resize Clip", {30, 60}}, {false, "Resize Clips", {35, 60}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        const int steps = Stack().index();
        // The key events go to the native window and not to the viewport, so that Alt counts as
        // held for the application too, besides being passed with the mouse events.
        QWindow* window = widget->window()->windowHandle();
        // Alt as the window system reports it, held over the press.
        if (row.alt)
            QTest::keyPress(window, Qt::Key_Alt, Qt::AltModifier);
        const QPoint at = PointOf(b, Common::StartEdgeZone);
        const QPoint to(at.x() + XOf(b, 55) - XOf(b, 50), at.y());
        zdtest::SendDrag(View()->viewport(), at, to, row.alt ? Qt::AltModifier : Qt::NoModifier);
        if (row.alt)
            QTest::keyRelease(window, Qt::Key_Alt, Qt::NoModifier);
        ASSERT_EQ(Stack().index(), steps + 1);
        EXPECT_EQ(Stack().text(steps), row.text);
        EXPECT_EQ(std::make_pair(b->StartFrame(), b->EndFrame()), std::make_pair(55, 80));
        EXPECT_EQ(std::make_pair(d->StartFrame(), d->EndFrame()), row.d);
        // Gives B and D their old edges back, so the second row starts from the same 50 and 30.
        Stack().undo();
    }
}

// The keyframes of a clip whose start edge the mouse drags move with it while the button is
// down (25 fps: 40 ms a frame), so that they stay on the media, and the release makes that part
// of the drag's one step.
TEST_F(SequenceClipDragPanelTest, AStartEdgeDragCarriesTheClipsKeyFramesLive)
{
    using Point2 = qvtl::matl::QvPoint<2, float>;
    // Held by reference, so `times` reads the clip's present keys at each call, during the drag as
    // well as after the undo. The keys are added directly and make no undo step.
    auto& keys = a->Properties()->KeyFrames("position");
    keys.Add(ledra::KeyFrame::Create(400, Point2{0, 0}, 1));
    keys.Add(ledra::KeyFrame::Create(800, Point2{10, 0}, 1));
    const auto times = [&keys] {
        std::vector<int> out;
        for (const auto& key : keys)
            out.push_back(static_cast<int>(key->Time()));
        return out;
    };
    UseTool(Common::SelectionTool);
    Select({a});
    const int steps = Stack().index();
    const QPoint from = PointOf(a, Common::StartEdgeZone);
    const QPoint to(from.x() + XOf(a, 25) - XOf(a, 20), from.y());
    zdtest::SendMouse(View()->viewport(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i)
        zdtest::SendMouse(View()->viewport(), QEvent::MouseMove, from + (to - from) * i / 4, Qt::NoButton,
                          Qt::LeftButton);
    // Five frames of 40 ms are 200 ms, so the keys at 400 and 800 must now read 200 and 600.
    ASSERT_EQ(model->ObjectManager().Delta(), 5);
    EXPECT_EQ(times(), (std::vector<int>{200, 600})) << "the keys follow while the button is down";
    EXPECT_EQ(a->StartFrame(), 20) << "the clip itself waits for the release";
    EXPECT_EQ(Stack().index(), steps);
    zdtest::SendMouse(View()->viewport(), QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(Stack().index(), steps + 1);
    EXPECT_EQ(Stack().text(steps), QStringLiteral("Resize Clips"));
    // The first key stays on its source frame: 400 ms is 10 frames after source frame 20, and 200
    // ms is 5 frames after source frame 25, both frame 30.
    EXPECT_EQ(std::make_pair(a->StartFrame(), a->AssetInstance()->InstanceStart()), std::make_pair(25, 25));
    EXPECT_EQ(times(), (std::vector<int>{200, 600}));
    Stack().undo();
    EXPECT_EQ(std::make_pair(a->StartFrame(), a->AssetInstance()->InstanceStart()), std::make_pair(20, 20));
    EXPECT_EQ(times(), (std::vector<int>{400, 800}));
}

TEST_F(SequenceClipDragPanelTest, AFailedCommitEndsTheDragAndTellsTheUser)
{
    UseTool(Common::SelectionTool);
    Select({b, c});
    Record();
    const QPoint at = PointOf(b, Common::EndEdgeZone);
    zdtest::SendMouse(View()->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    zdtest::SendMouse(View()->viewport(), QEvent::MouseMove, at + QPoint(-30, 0), Qt::NoButton, Qt::LeftButton);
    // One item for each selected clip, B and C. The commit at the release will look both up again.
    ASSERT_EQ(model->Internal().timelineItems.size(), 2u);
    // Another part of the program takes one of the drag's items away before the release.
    common::RemoveMsg gone(2501, c->ID(), boost::any(model->CachedTimelineItem(c->ID())));
    // Sent while the button is still down: C remains selected and part of the drag, but the
    // model's item for it is gone, so the lookup at the release fails.
    model->Notify(gone);
    // Drops what the press and the move sent, so that the check below sees the messages from the
    // release onwards.
    messages.texts.clear();
    // Set up before the release, since the failure is logged while that event is handled. The
    // quoted text is the standard library's message for a key that an unordered_map does not hold.
    const zdtest::ExpectQtMessage failure("A clip drag failed: invalid unordered_map<K, T> key");
    QString shown;
    // The message box is modal and would hold up the test, so the release is sent from the second
    // function while the first one reads the text and accepts the box.
    const bool answered = zdtest::AnswerModalDialog<QMessageBox>(
        [&](QMessageBox* box) {
            shown = box->text();
            box->accept();
        },
        [&] {
            zdtest::SendMouse(View()->viewport(), QEvent::MouseButtonRelease, at + QPoint(-30, 0), Qt::LeftButton,
                              Qt::NoButton);
            QTest::qWait(300);
        },
        false);
    EXPECT_TRUE(answered);
    EXPECT_EQ(failure.Count(), 1);
    EXPECT_EQ(shown, "invalid unordered_map<K, T> key");
    EXPECT_EQ(model->Internal().timelineItems.size(), 0u) << "the drag's items are withdrawn";
    EXPECT_EQ(model->ObjectManager().Operation(), 10);
    EXPECT_EQ(messages.Only("F2600"), (std::vector<std::string>{"F2600:9100"})) << "the viewer is switched back";
    EXPECT_EQ(View()->IndicatorCount(), 0);
    // The next drag runs as usual.
    const int steps = Stack().index();
    // Uses D, which had no part in the failed drag, to show that no state left behind blocks a new
    // one.
    zdtest::SendDrag(View()->viewport(), PointOf(d, Common::EndEdgeZone),
                     PointOf(d, Common::EndEdgeZone) + QPoint(-30, 0));
    EXPECT_EQ(Stack().index(), steps + 1);
}

/// The same clips with a dissolve of 10 frames across the cut of A and B (45..55) and a fade of
/// 6 frames into D (30..36).
class TransitionEdgeDragPanelTest : public SequenceClipDragPanelTest {
protected:
    // The base class has already shown a panel. It is taken down before the tracks change, then
    // the transitions are added, the model is reset and a new panel is made that has items for
    // them.
    void SetUp() override
    {
        SequenceClipDragPanelTest::SetUp();
        widget.reset();
        dissolve = ledra::Transition::Create(qvtl::QvID::Generate(), ledra::Transition::VideoTransition, 10, -5);
        Video(0)->AddTransition(dissolve, a, b);
        fade = ledra::Transition::Create(qvtl::QvID::Generate(), ledra::Transition::VideoTransition, 6, 0);
        Video(1)->AddTransition(fade, nullptr, d);
        model->Reset();
        // An ASSERT inside ShowPanel leaves only that function; the wrapper makes its failure end
        // this set-up too, before a tool is used on a panel that is not shown.
        ASSERT_NO_FATAL_FAILURE(ShowPanel());
        UseTool(Common::SelectionTool);
    }
    // Looked up afresh at each use and null when the view has no item for the transition. An item
    // should not be kept across a removal or an undo, as either can replace it.
    kesp::ui::sequence::TransitionGpxItem* Item(const std::shared_ptr<ledra::Transition>& transition) const
    {
        return View()->TransitionItem(transition->ID());
    }
    /// Where a press lands just inside the transition box's edge at the frame.
    QPoint EdgePoint(const std::shared_ptr<ledra::Transition>& transition, bool start) const
    {
        // Measured from the box as it is now, so the point has to be asked for again after a
        // resize. The 3 pixels go inwards, to the right of a start edge and to the left of an end
        // edge.
        auto* item = Item(transition);
        const QRectF box = item->rect();
        const QPointF scene = item->mapToScene(start ? box.left() : box.right(), box.center().y());
        return View()->mapFromScene(scene) + QPoint(start ? 3 : -3, 0);
    }
    // Measured on A's row from frame 20. Negative frames give a negative distance, so the result
    // can be added to a point in either direction.
    int Pixels(int frames) const { return XOf(a, 20 + frames) - XOf(a, 20); }

    std::shared_ptr<ledra::Transition> dissolve;
    std::shared_ptr<ledra::Transition> fade;
};

TEST_F(TransitionEdgeDragPanelTest, AnEdgeDragIsOneResizeTransitionStep)
{
    ASSERT_GE(Pixels(1), 2) << "the frames must be told apart by the mouse";
    struct Row {
        const char* name;
        bool dissolveRow;
        bool start;
        int frames;
        // With Shift only the dragged edge moves; without it the other edge of a shared transition
        // mirrors the movement round the cut.
        bool shift;
        int relativeStart;
        int length;
    };
    // The dissolve starts as 45..55 round the cut at 50. Its start 3 later gives 48..55 with Shift
    // and 48..52 without; its end 2 later gives 43..57 without Shift; its end 2 earlier gives
    // 45..53 with it. The fade has no cut to mirror round: 30..36 becomes 30..38.
    const Row rows[] = {
        {"start +3 with Shift: that edge alone", true, true, 3, true, -2, 7},
        {"start +3: the end comes in as far", true, true, 3, false, -2, 4},
        {"end +2: the start goes out as far", true, false, 2, false, -7, 14},
        {"end -2 with Shift", true, false, -2, true, -5, 8},
        {"end of a fade in: the length only", false, false, 2, false, 0, 8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto& transition = row.dissolveRow ? dissolve : fade;
        ASSERT_TRUE(Item(transition));
        const int steps = Stack().index();
        // Kept for the comparison after the undo, which must restore both values, since a mirrored
        // drag changes both.
        const int relative = static_cast<int>(transition->RelativeStartFrame());
        const int length = static_cast<int>(transition->Length());
        Record();
        // Emptied for each row, so that the exact pair expected below belongs to this drag alone.
        messages.viewerModes.clear();
        QWindow* window = widget->window()->windowHandle();
        if (row.shift)
            QTest::keyPress(window, Qt::Key_Shift, Qt::ShiftModifier);
        const QPoint at = EdgePoint(transition, row.start);
        zdtest::SendDrag(View()->viewport(), at, at + QPoint(Pixels(row.frames), 0),
                         row.shift ? Qt::ShiftModifier : Qt::NoModifier);
        if (row.shift)
            QTest::keyRelease(window, Qt::Key_Shift, Qt::NoModifier);
        ASSERT_EQ(Stack().index(), steps + 1);
        EXPECT_EQ(Stack().text(steps), QStringLiteral("Resize Transition"));
        EXPECT_EQ(transition->RelativeStartFrame(), row.relativeStart);
        EXPECT_EQ(transition->Length(), row.length);
        // The editing view showed the drag and is given back at the release.
        EXPECT_EQ(messages.viewerModes, (std::vector<int>{1001, 1000}));
        // The drag state kept in the model is back at rest, so the next row's press begins a new
        // drag.
        EXPECT_EQ(model->Transitions().operation, 10);
        EXPECT_EQ(model->Transitions().start, -1);
        EXPECT_EQ(Item(transition)->rect().width(), row.length * 40.0) << "the box follows the new length";
        Stack().undo();
        EXPECT_EQ(transition->RelativeStartFrame(), relative);
        EXPECT_EQ(transition->Length(), length);
    }
}

TEST_F(TransitionEdgeDragPanelTest, AnEdgeReleasedWherePressedLeavesNoStepAndGivesTheViewerBack)
{
    const int steps = Stack().count();
    Record();
    const QPoint at = EdgePoint(dissolve, true);
    zdtest::SendMouse(View()->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    zdtest::SendMouse(View()->viewport(), QEvent::MouseMove, at + QPoint(Pixels(3), 0), Qt::NoButton, Qt::LeftButton);
    // The preview alone changes here: 10 - 2 x 3 = 4 frames of 40 units. The transition itself
    // still has its 10 frames, which is why nothing has to be undone when the edge returns.
    EXPECT_EQ(Item(dissolve)->rect().width(), 4 * 40.0) << "both edges came in by 3 frames";
    zdtest::SendMouse(View()->viewport(), QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
    zdtest::SendMouse(View()->viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Stack().count(), steps);
    EXPECT_EQ(dissolve->Length(), 10);
    EXPECT_EQ(dissolve->RelativeStartFrame(), -5);
    // The same pair as for a drag that does change something: giving the view back must not depend
    // on a step being made.
    EXPECT_EQ(messages.viewerModes, (std::vector<int>{1001, 1000}));
    EXPECT_EQ(Item(dissolve)->rect().width(), 10 * 40.0);
}

TEST_F(TransitionEdgeDragPanelTest, OtherToolsAndLockedTracksLeaveTheEdgesAlone)
{
    const int steps = Stack().count();
    UseTool(Common::SlipTool);
    // Two pixels' worth of frames would be a valid resize under the selection tool, as the row
    // test shows; here the tool is the only difference.
    QPoint at = EdgePoint(dissolve, false);
    zdtest::SendDrag(View()->viewport(), at, at + QPoint(Pixels(2), 0));
    EXPECT_EQ(dissolve->Length(), 10);
    UseTool(Common::SelectionTool);
    // Only D's track is locked, so the fade on it is the one to try, this time with the right
    // tool.
    Video(1)->SetLocked(true);
    at = EdgePoint(fade, false);
    zdtest::SendDrag(View()->viewport(), at, at + QPoint(Pixels(2), 0));
    EXPECT_EQ(fade->Length(), 6);
    EXPECT_EQ(Stack().count(), steps);
}

TEST_F(TransitionEdgeDragPanelTest, AFadeKeepsTheEdgeOnItsClipsEndAndEdgesMeetingANeighbourStepInside)
{
    using Handle = common::TrackObjectHandleItem;
    // A fade in has only its end edge; the dissolve both.
    ASSERT_TRUE(Item(fade) && Item(dissolve));
    // A fade-in begins where its clip begins, and that edge can't be dragged apart from the clip,
    // so there is no handle for it.
    EXPECT_FALSE(Item(fade)->Edges()->StartHandle());
    ASSERT_TRUE(Item(fade)->Edges()->EndHandle());
    ASSERT_TRUE(Item(dissolve)->Edges()->StartHandle());
    ASSERT_TRUE(Item(dissolve)->Edges()->EndHandle());
    for (Handle* handle : {Item(dissolve)->Edges()->StartHandle(), Item(dissolve)->Edges()->EndHandle(),
                           Item(fade)->Edges()->EndHandle()}) {
        EXPECT_TRUE(handle->isVisible());
        EXPECT_EQ(handle->HandleAnchor(), Handle::AnchorCentre);
        EXPECT_EQ(handle->Options(), Handle::ScaleWidthWithZoom | Handle::HoverCursor | Handle::DragToolTip);
        EXPECT_EQ(handle->boundingRect().height(), 24.0);
        EXPECT_GE(handle->boundingRect().width(), 10.0);
    }

    // A fade out of D (54..60) has only its start edge.
    auto fadeOut = ledra::Transition::Create(qvtl::QvID::Generate(), ledra::Transition::VideoTransition, 6, 0);
    // Pushed as a command instead of being added to the track directly: the shown panel then makes
    // the item itself, with no reset of the model.
    document->CommandProcessor().Push(new common::InsertTransitionCmd(model, fadeOut, d, nullptr));
    ASSERT_TRUE(Item(fadeOut));
    EXPECT_EQ(Item(fadeOut)->PlacementKind(), kesp::ui::sequence::TransitionGpxItem::AtEnd);
    ASSERT_TRUE(Item(fadeOut)->Edges()->StartHandle());
    EXPECT_FALSE(Item(fadeOut)->Edges()->EndHandle());

    // Its start dragged far earlier stops on the fade in's end (36): the two edges meet, and
    // both handles step inside their own transition.
    const QPoint at = EdgePoint(fadeOut, true);
    // Asks for 30 frames, but the fade-out can grow only from 54 back to 36, where the fade-in
    // ends. It stops 18 frames earlier with a length of 60 - 36 = 24.
    zdtest::SendDrag(View()->viewport(), at, at - QPoint(Pixels(30), 0));
    ASSERT_EQ(Stack().text(Stack().index() - 1), QStringLiteral("Resize Transition"));
    ASSERT_EQ(fadeOut->Length(), 24);
    // Both edges now lie on frame 36. Centred handles would cover each other there, so the start
    // handle lies to the right of the edge and the end handle to the left, and each can still be
    // grabbed.
    EXPECT_EQ(Item(fadeOut)->Edges()->StartHandle()->HandleAnchor(), Handle::AnchorRight);
    EXPECT_EQ(Item(fade)->Edges()->EndHandle()->HandleAnchor(), Handle::AnchorLeft);
    EXPECT_TRUE(Item(fade)->Edges()->EndHandle()->isVisible());
    // Undone, they part again.
    Stack().undo();
    // The edges are at 54 and 36 again, 18 frames apart, so both handles can return to the centre
    // of their edge.
    ASSERT_EQ(fadeOut->Length(), 6);
    EXPECT_EQ(Item(fadeOut)->Edges()->StartHandle()->HandleAnchor(), Handle::AnchorCentre);
    EXPECT_EQ(Item(fade)->Edges()->EndHandle()->HandleAnchor(), Handle::AnchorCentre);
}

TEST_F(TransitionEdgeDragPanelTest, TheDragTipShowsTheOffsetAndTheLengthTheDragLeaves)
{
    model->SetTimeDisplayFormat(1001);
    struct Row {
        const char* name;
        bool dissolveRow;
        bool start;
        int frames;
        const char* tip;
    };
    // The length counts both moving edges of the dissolve: 10 + 2 x 6 = 22 and 10 - 2 x 2 = 6. The
    // offset is that of the dragged edge alone. For the fade one edge moves, 6 + 3 = 9.
    const Row rows[] = {
        // Both edges of the dissolve move, mirrored round the cut.
        {"dissolve start 6 earlier", true, true, -6, "-6 New Duration: 22"},
        {"dissolve end 2 earlier", true, false, -2, "-2 New Duration: 6"},
        {"fade in end 3 later", false, false, 3, "+3 New Duration: 9"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto& transition = row.dissolveRow ? dissolve : fade;
        const int steps = Stack().index();
        const QPoint at = EdgePoint(transition, row.start);
        const QPoint to = at + QPoint(Pixels(row.frames), 0);
        zdtest::SendMouse(View()->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        zdtest::SendMouse(View()->viewport(), QEvent::MouseMove, (at + to) / 2, Qt::NoButton, Qt::LeftButton);
        zdtest::SendMouse(View()->viewport(), QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(QToolTip::text(), QString::fromLatin1(row.tip));
        zdtest::SendMouse(View()->viewport(), QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        ASSERT_EQ(Stack().index(), steps + 1);
        Stack().undo();
        QToolTip::hideText();
    }
}

namespace {

/// Whether the application's override cursor is the picture at `path` with its hot spot at
/// its centre.
bool ShowsCursor(const char* path)
{
    // Null when no override cursor is set, which the result below tests before it reads anything
    // from it.
    const QCursor* shown = QApplication::overrideCursor();
    const QPixmap expected = kesp::ui::common::KespApplication::LoadPixmap(QString::fromLatin1(path), 1.0);
    // The null test on the expected picture keeps a picture that failed to load from passing as a
    // match. Both images are brought to one pixel format first, because images in different
    // formats can compare as different although they look the same.
    return shown && !expected.isNull() && shown->shape() == Qt::BitmapCursor
        && shown->hotSpot() == QPoint(expected.width() / 2, expected.height() / 2)
        && shown->pixmap().toImage().convertToFormat(QImage::Format_ARGB32)
        == expected.toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST_F(TransitionEdgeDragPanelTest, HoveringAnEdgeShowsTheResizeCursorOnlyUnderTheSelectionTool)
{
    // Frame 150 lies past C's end at 110, so this point of the row has neither a clip nor a
    // transition under it.
    const QPoint away(XOf(a, 150), YOf(a));
    // Moves the pointer with no button down and tells whether any override cursor is set
    // afterwards; which picture it is has to be asked separately with ShowsCursor.
    const auto hover = [&](const QPoint& at) {
        zdtest::SendMouse(View()->viewport(), QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        return QApplication::overrideCursor() != nullptr;
    };
    struct Row {
        int tool;
        const char* start;
        const char* end;
    };
    // A null picture means that the tool must show no override cursor on that edge.
    const Row rows[] = {
        {Common::SelectionTool, ":/images/images/cursor-resize-left.png", ":/images/images/cursor-resize-right.png"},
        {Common::SlipTool, nullptr, nullptr},
        {Common::SlideTool, nullptr, nullptr},
        {Common::RippleEditTool, nullptr, nullptr},
        {Common::RollEditTool, nullptr, nullptr},
        {Common::RateStretchTool, nullptr, nullptr},
        {Common::SliceTool, nullptr, nullptr},
        {Common::TrackSelectTool, nullptr, nullptr},
    };
    for (const Row& row : rows) {
        UseTool(row.tool);
        for (const bool start : {true, false}) {
            SCOPED_TRACE(std::to_string(row.tool) + (start ? " start" : " end"));
            // Run before each hover, so that a cursor left over from the previous edge or tool
            // can't count as the new result.
            ASSERT_FALSE(hover(away)) << "leaving an edge gives the cursor back";
            const bool shown = hover(EdgePoint(dissolve, start));
            const char* image = start ? row.start : row.end;
            EXPECT_EQ(shown, image != nullptr);
            if (image) {
                EXPECT_TRUE(ShowsCursor(image));
            }
        }
    }
    UseTool(Common::SelectionTool);
    ASSERT_FALSE(hover(away));
    // The fade in's end edge too.
    EXPECT_TRUE(hover(EdgePoint(fade, false)));
    EXPECT_TRUE(ShowsCursor(":/images/images/cursor-resize-right.png"));
    EXPECT_FALSE(hover(away));
    // No cursor in a view that is not interactive (the hand tool).
    UseTool(Common::DragTool);
    EXPECT_FALSE(hover(EdgePoint(dissolve, true)));
    // Takes the pointer off the edge before the tool changes, so that the next hover enters the
    // handle anew.
    hover(away);
    UseTool(Common::SelectionTool);

    // The transition removed with the pointer on its edge: its handle gives the cursor back.
    ASSERT_TRUE(hover(EdgePoint(dissolve, false)));
    // The pointer does not move here, so no leave event can be counted on. The override cursor
    // belongs to the whole application and would stay after its handle is gone, unless the handle
    // takes it back as it is removed.
    document->CommandProcessor().Push(new common::RemoveTransitionCmd(model, dissolve, a, b));
    ASSERT_FALSE(Item(dissolve));
    EXPECT_FALSE(QApplication::overrideCursor());
    Stack().undo();
    // The undo brings an item back under the resting pointer; moving away must leave no cursor
    // behind.
    ASSERT_TRUE(Item(dissolve));
    EXPECT_FALSE(hover(away));
    // The panel closed with the pointer on an edge.
    ASSERT_TRUE(hover(EdgePoint(dissolve, true)));
    // Destroys the view and its items with the cursor still set, the last way in which a handle
    // can disappear under the pointer.
    widget.reset();
    EXPECT_FALSE(QApplication::overrideCursor());
}

} // namespace
