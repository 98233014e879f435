// The editing-sequence panel widget: its form and texts, the time bar's menu, one zoom and one
// horizontal position for the time bar and both timelines, vertical scrolling in pairs with
// the mirrored areas, the deferred film-strip refresh, the band that selects over both
// timelines, a stored zoom that opens clamped, the cache marks of the time bar, and the
// requests of other panels (menu effects, the effect menus' question).

#include "sequence/SequenceModelFixture.h"
#include "sequence/SequenceWidgetSupport.h"

#include "sequence/SequenceFootage.h"

#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/KespSignals.h"
#include "common/MimeFormat.h"
#include "common/SignalSlotController.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/ledra/testing/TestPlugin.h"
#include "engines/ledra/testing/TestPluginManager.h"
#include "render/RenderCache.h"
#include "render/RenderManager.h"
#include "sequence/EditorSequenceWidget.h"
#include "sequence/SequenceActions.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceModelPrivate.h"
#include "sequence/timeline/SequenceTimelineGpxView.h"
#include "sequence/timeline/headers/AudioTrackListGpxView.h"
#include "sequence/timeline/headers/VideoTrackListGpxView.h"
#include "support/SentMouse.h"
#include "timeline/ScaleControlWidget.h"
#include "timeline/SnappingOverlayWidget.h"
#include "timeline/TimebarGraphicsView.h"
#include "timeline/TimelineDurationSpinBox.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QRubberBand>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

using kesp::ui::sequence::EditorSequenceWidget;
using kesp::ui::sequence::SequenceActions;
using kesp::ui::sequence::SequenceCommon::MaxFrameCount;
namespace common = kesp::ui::common;
namespace ledra = kesp::ledra;

namespace {

// Holds one panel over the fixture's model. The panel is not built in SetUp, because several tests
// must change the project first, and some build their own panel in place of calling Open.
class EditorSequenceWidgetTest : public zdtest::SequenceModelFixture {
protected:
    /// Ten tracks of each kind, a clip on the first of each; the widget shown at 900 x 800.
    void Open()
    {
        const auto sequence = project->Sequence();
        // Tops the sequence up to ten, counting the tracks the project already has. New tracks go
        // in at the end, so the tracks already there keep their indexes.
        while (sequence->VideoTracks().size() < 10)
            sequence->InsertVideoTrack(sequence->VideoTracks().size(), ledra::VideoTrack::Create(L"Video"));
        while (sequence->AudioTracks().size() < 10)
            sequence->InsertAudioTrack(sequence->AudioTracks().size(), ledra::AudioTrack::Create(L"Audio"));
        // Both clips cover the same frames, 10 to 30. The tests rely on the empty frames before
        // 10, on the free space after 30 and on the two clips lying one above the other across the
        // timelines.
        videoClip = Add(Video(0), 10, 30);
        audioClip = Add<ledra::AssetAudioObject>(Audio(0), 10, 30);
        zdtest::ShowSequenceWidget(widget, model, 900);
        Record();
    }
    // Runs before any member of the fixtures is destroyed, so the panel goes while the model, the
    // document and a derived fixture's plugins still exist.
    void TearDown() override { widget.reset(); }

    std::unique_ptr<EditorSequenceWidget> widget;
    // Null until Open has run, so a test that builds its own panel cannot use these two.
    ClipPtr videoClip;
    ClipPtr audioClip;
};

} // namespace

// The object names matter beyond this test: other checks reach buttons through them, so a renamed
// widget in the form breaks those lookups too.
TEST_F(EditorSequenceWidgetTest, TheFormHoldsItsViewsAndTexts)
{
    Open();
    struct Row {
        const char* name;
        const char* className;
    };
    const Row rows[] = {
        {"splitter", "QSplitter"},
        {"widgetTopSplitter", "QWidget"},
        {"widgetBottomSplitter", "QWidget"},
        {"spinBoxCurrentTime", "kesp::ui::common::TimelineDurationSpinBox"},
        {"graphicsViewTimebar", "kesp::ui::common::TimebarGraphicsView"},
        {"graphicsViewVideoTracks", "kesp::ui::sequence::VideoTrackListGpxView"},
        {"graphicsViewAudioTracks", "kesp::ui::sequence::AudioTrackListGpxView"},
        {"graphicsViewVideoTimeline", "kesp::ui::sequence::VideoTimelineGpxView"},
        {"graphicsViewAudioTimeline", "kesp::ui::sequence::AudioTimelineGpxView"},
        {"widgetScaleControl", "kesp::ui::common::ScaleControlWidget"},
        {"toolButtonTrackOptions", "kesp::ui::sequence::TrackOptionsButton"},
        {"toolButtonNewObject", "kesp::ui::common::ElidedToolButton"},
        {"toolButtonMakeCompositeShot", "kesp::ui::common::ElidedToolButton"},
        {"toolButtonTimelineRenderCache", "QToolButton"},
        {"toolButtonExport", "QToolButton"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* child = widget->findChild<QWidget*>(QString::fromLatin1(row.name));
        ASSERT_TRUE(child);
        // The meta-object gives the full class name with its namespaces. A class without its own
        // Q_OBJECT would report its base's name, so this also catches a view promoted to the wrong
        // class.
        EXPECT_STREQ(child->metaObject()->className(), row.className);
    }
    EXPECT_EQ(widget->Splitter()->orientation(), Qt::Vertical);
    EXPECT_EQ(widget->Timebar()->height(), 30);
    EXPECT_EQ(widget->VideoTrackList()->width(), 200);
    for (QWidget* view :
         std::initializer_list<QWidget*>{widget->Timebar(), widget->VideoTrackList(), widget->AudioTrackList(),
                                         widget->VideoTimeline(), widget->AudioTimeline()})
        EXPECT_EQ(view->focusPolicy(), Qt::NoFocus);

    SequenceActions* actions = widget->Actions();
    QToolButton* makeShot = widget->Button("toolButtonMakeCompositeShot");
    EXPECT_EQ(makeShot->text(), actions->MakeCompositeShotAction()->text());
    EXPECT_EQ(makeShot->toolTip(), actions->MakeCompositeShotAction()->toolTip());
    EXPECT_EQ(widget->Button("toolButtonExport")->text(), "Export");
    EXPECT_TRUE(widget->Button("toolButtonExport")->menu());
    EXPECT_EQ(widget->Button("toolButtonNewObject")->text(), "New Clip");
    EXPECT_EQ(widget->Button("toolButtonNewObject")->toolTip(), "Create a New Clip.");
    EXPECT_EQ(widget->Button("toolButtonTrackOptions")->toolTip(), "Track Options");
    EXPECT_EQ(widget->findChild<QLabel*>("label")->text(), "Tracks");
    // The button must carry the very action object, not a copy with the same text, so that its
    // enabled state and its trigger are shared with the time bar's menu.
    EXPECT_EQ(widget->Button("toolButtonTimelineRenderCache")->defaultAction(), actions->CreateTimelineCacheAction());

    // The views show the sequence's tracks and clips, at 40 units a frame.
    EXPECT_EQ(widget->VideoTimeline()->TrackRows().size(), 10u);
    EXPECT_EQ(widget->AudioTimeline()->TrackRows().size(), 11u) << "the audio tracks and the master track";
    EXPECT_EQ(widget->VideoTrackList()->HeaderRows().size(), 10u);
    auto* item = widget->VideoTimeline()->ClipItem(videoClip->ID());
    ASSERT_TRUE(item);
    EXPECT_EQ(item->type(), QGraphicsItem::UserType + 1203);
    // The clip starts at frame 10 and lasts 20 frames: 10 * 40 = 400 for the left edge and 20 * 40
    // = 800 for the width.
    EXPECT_EQ(item->rect().left(), 400.0);
    EXPECT_EQ(item->rect().width(), 800.0);
    ASSERT_TRUE(widget->AudioTimeline()->ClipItem(audioClip->ID()));
    EXPECT_EQ(widget->AudioTimeline()->ClipItem(audioClip->ID())->type(), QGraphicsItem::UserType + 1204);
    // Takes a clip to its rectangle and a point of that rectangle back to the clip, so the two
    // lookups must agree on scene coordinates.
    const QRectF shown = widget->VideoTimeline()->ClipSceneRect(videoClip->ID());
    ASSERT_TRUE(widget->VideoTimeline()->ClipAtScenePoint(shown.center()));
    EXPECT_EQ(widget->VideoTimeline()->ClipAtScenePoint(shown.center())->ID(), videoClip->ID());
    // The end edge's handle counts as the clip.
    ASSERT_TRUE(widget->VideoTimeline()->ClipAtScenePoint(QPointF(shown.right() - 1, shown.center().y())));
    EXPECT_EQ(widget->VideoTimeline()->ClipAtScenePoint(QPointF(shown.right() - 1, shown.center().y()))->ID(),
              videoClip->ID());
    // The centre is at frame 20. One clip width further is frame 40, ten frames past the end,
    // where the track is empty.
    EXPECT_TRUE(widget->VideoTimeline()->ClipAtScenePoint(shown.center() + QPointF(shown.width(), 0)) == nullptr);
}

TEST_F(EditorSequenceWidgetTest, TheTimebarMenuHasSevenEntriesWithTheSeparatorFourth)
{
    Open();
    SequenceActions* actions = widget->Actions();
    // With the actions policy Qt builds the context menu from the widget's own action list, so the
    // order of this list is the order the user sees.
    const QList<QAction*> entries = widget->Timebar()->actions();
    EXPECT_EQ(widget->Timebar()->contextMenuPolicy(), Qt::ActionsContextMenu);
    ASSERT_EQ(entries.size(), 7);
    // Null stands for the separator, which is checked by its kind; the other entries are compared
    // by identity.
    const QAction* expected[] = {actions->ScrollToPlayheadAction(),    actions->SetToContentsAction(),
                                 actions->SetToViewAction(),           nullptr,
                                 actions->CreateTimelineCacheAction(), actions->CreateInOutTimelineCacheAction(),
                                 actions->ClearTimelineCacheAction()};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        if (expected[i])
            EXPECT_EQ(entries[i], expected[i]);
        else
            EXPECT_TRUE(entries[i]->isSeparator());
    }
}

TEST_F(EditorSequenceWidgetTest, TheVideoTimelineOpensAtItsBottomAndTheAudioAtItsTop)
{
    Open();
    QScrollBar* video = widget->VideoTimeline()->verticalScrollBar();
    // With nothing to scroll, the maximum and the value would both be 0 and the next check would
    // pass without proving anything.
    ASSERT_GT(video->maximum(), 0) << "ten video tracks must not fit";
    EXPECT_EQ(video->value(), video->maximum());
    EXPECT_EQ(widget->AudioTimeline()->verticalScrollBar()->value(), 0);
}

TEST_F(EditorSequenceWidgetTest, APanelOpenedAgainKeepsTheModelsRowsAndStartsCleared)
{
    Open();
    // The selection and the tool are both moved away from their opening state, so that the checks
    // after the second opening can tell a cleared state from one that was never touched.
    Select({videoClip});
    model->SetTimelineTool(1001);
    widget.reset();
    // Kept to compare by identity later: a model that rebuilt its rows would give another item for
    // the same clip.
    const auto clipRow = model->ItemForObject(videoClip->ID());
    ASSERT_TRUE(clipRow);
    // Emptied after the old panel is gone, so what its destruction may have sent is not counted as
    // part of the opening.
    messages.texts.clear();

    zdtest::ShowSequenceWidget(widget, model, 900);
    // The model was current: its rows stay, and no track or clip is announced again.
    EXPECT_EQ(model->ItemForObject(videoClip->ID()), clipRow);
    EXPECT_TRUE(messages.Only("I").empty());
    // What the opening tells the views besides: no selection, the selection tool (field 4500),
    // the sequence's fields.
    EXPECT_TRUE(model->Selection().isEmpty());
    EXPECT_EQ(model->TimelineTool(), 1000);
    std::vector<std::string> fields{"F1200:4500"};
    for (const int field : kesp::ui::sequence::SequenceModel::ResetFields)
        fields.push_back("F1200:" + std::to_string(field));
    // Whole lists are compared, so the tool's field has to come first, the reset fields must
    // follow in their own order, and a field announced twice would fail.
    EXPECT_EQ(messages.Only("F1200:"), fields);
    // Every view shows the tracks and clips.
    QTest::qWait(0);
    EXPECT_EQ(widget->VideoTrackList()->HeaderRows().size(), 10u);
    EXPECT_EQ(widget->AudioTrackList()->HeaderRows().size(), 11u) << "the ten tracks and the master";
    EXPECT_TRUE(widget->VideoTimeline()->ClipItem(videoClip->ID()));
    EXPECT_TRUE(widget->AudioTimeline()->ClipItem(audioClip->ID()));
    // The model's selection was checked above; this checks that the new item does not show the old
    // selection either.
    EXPECT_FALSE(widget->VideoTimeline()->ClipItem(videoClip->ID())->isSelected());
}

// Uses header views of its own, outside any panel, so that giving and taking the model can be
// tested apart from the panel's wiring.
TEST_F(EditorSequenceWidgetTest, AHeaderColumnShowsTheTracksOfTheCurrentModelItIsGivenAndNoneOfTheLast)
{
    Open();
    kesp::ui::sequence::VideoTrackListGpxView video;
    kesp::ui::sequence::AudioTrackListGpxView audio;
    video.SetModel(model);
    audio.SetModel(model);
    // Laying out is called directly, so the counts below do not depend on queued events being
    // delivered first.
    video.LayoutRows();
    audio.LayoutRows();
    EXPECT_EQ(video.HeaderRows().size(), 10u);
    EXPECT_EQ(audio.HeaderRows().size(), 11u);
    EXPECT_TRUE(video.HeaderWidget(Video(3)));

    // A reset announcing the same tracks again keeps one row each.
    model->Reset();
    video.LayoutRows();
    audio.LayoutRows();
    EXPECT_EQ(video.HeaderRows().size(), 10u);
    EXPECT_EQ(audio.HeaderRows().size(), 11u);
    // The row list could be right while widgets of dropped rows stayed behind in the scene, so the
    // scene itself is counted. Only direct children of the content item count, which leaves out
    // other widgets the scene may hold.
    int proxies = 0;
    for (QGraphicsItem* item : video.scene()->items())
        proxies += item->isWidget() && item->parentItem() == video.ContentItem() ? 1 : 0;
    EXPECT_EQ(proxies, 10);

    // Taking the model away must drop the rows at once, without a layout call, and a track known
    // before must no longer lead to a header.
    video.SetModel(nullptr);
    EXPECT_TRUE(video.HeaderRows().empty());
    EXPECT_FALSE(video.HeaderWidget(Video(3)));
}

TEST(EditorSequenceMirroredOffset, ScalesBetweenRowHeightsHalvesAwayFromZero)
{
    struct Row {
        int offset, from, to, expected;
    };
    // The offset is scaled by to / from and rounded: 121 * 30 / 60 = 60.5 becomes 61, and -121
    // gives -60.5 and so -61. 1 * 1 / 2 = 0.5 becomes 1. With a height of 0 to scale from there is
    // nothing to divide by, and the offset of 5 comes back unchanged.
    const Row rows[] = {
        {121, 60, 30, 61}, {-121, 60, 30, -61}, {120, 60, 30, 60}, {37, 48, 48, 37},
        {0, 60, 30, 0},    {61, 30, 60, 122},   {1, 2, 1, 1},      {5, 0, 30, 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.offset << " " << row.from << "->" << row.to);
        EXPECT_EQ(EditorSequenceWidget::MirroredOffset(row.offset, row.from, row.to), row.expected);
    }
}

TEST_F(EditorSequenceWidgetTest, SynchronisedScrollingMirrorsTheAreas)
{
    Open();
    auto* video = widget->VideoTimeline();
    auto* audio = widget->AudioTimeline();
    // The steps below go up to 9 from an end. A shorter range would clamp them, and the expected
    // values would be wrong for a reason that has nothing to do with mirroring.
    ASSERT_GT(video->verticalScrollBar()->maximum(), 10);
    ASSERT_GT(audio->verticalScrollBar()->maximum(), 10);

    // Off: the other area stays; the scrolled area's track list follows.
    project->Sequence()->SetTimelineScrollSyncMode(false);
    // The audio area is parked at 5 before the video area moves to 7 above its bottom. Mirroring
    // would carry the audio area to 7, so a value still at 5 shows that the areas are independent.
    audio->verticalScrollBar()->setValue(5);
    video->verticalScrollBar()->setValue(video->verticalScrollBar()->maximum() - 7);
    EXPECT_EQ(audio->verticalScrollBar()->value(), 5);
    EXPECT_EQ(widget->VideoTrackList()->verticalScrollBar()->value(), video->verticalScrollBar()->value());

    // On: the video area at its bottom puts the audio area at its top; up by d, down by d.
    widget->Actions()->SyncScrollingAction()->trigger();
    // The action has to change the sequence's own flag, not just its check mark, since the mode
    // belongs to the sequence.
    ASSERT_TRUE(project->Sequence()->TimelineScrollSyncMode());
    video->verticalScrollBar()->setValue(video->verticalScrollBar()->maximum());
    EXPECT_EQ(audio->verticalScrollBar()->value(), 0);
    EXPECT_EQ(widget->AudioTrackList()->verticalScrollBar()->value(), 0);
    video->verticalScrollBar()->setValue(video->verticalScrollBar()->maximum() - 9);
    EXPECT_EQ(audio->verticalScrollBar()->value(), 9);
    EXPECT_EQ(widget->AudioTrackList()->verticalScrollBar()->value(), 9);
    // And back from the audio area.
    audio->verticalScrollBar()->setValue(4);
    // Measured against the track list's maximum, so this also needs the list's scroll range to end
    // where the timeline's does.
    EXPECT_EQ(video->verticalScrollBar()->value(), widget->VideoTrackList()->verticalScrollBar()->maximum() - 4);
}

TEST_F(EditorSequenceWidgetTest, OneZoomForTheTimebarAndBothTimelines)
{
    Open();
    common::ScaleControlWidget* scale = widget->ScaleControl();
    auto* video = widget->VideoTimeline();
    auto* audio = widget->AudioTimeline();
    // Taken before the slider moves, because the panel may already have asked for strips while it
    // opened. The checks below count from here.
    const int before = video->PreviewRequests();
    scale->Slider()->setValue(80);
    // The slider counts in hundredths: 80 is a zoom of 0.8, stored in the sequence and passed on
    // to the three views.
    EXPECT_DOUBLE_EQ(project->Sequence()->TimelineZoom(), 0.8);
    for (common::AbstractTimelineGpxView* view :
         std::initializer_list<common::AbstractTimelineGpxView*>{widget->Timebar(), video, audio})
        EXPECT_DOUBLE_EQ(view->ScalePower(), 0.8);
    // The time bar's viewport is narrower by the filler above the video scroll bar.
    EXPECT_NEAR(widget->Timebar()->HorizontalScale(), video->HorizontalScale(), 0.01 * video->HorizontalScale());
    EXPECT_DOUBLE_EQ(audio->HorizontalScale(), video->HorizontalScale());
    // The strips wait for the zoom to rest, then are asked for afresh.
    EXPECT_TRUE(video->IsZooming());
    // No events have been processed since the slider moved, so a request counted here would have
    // been made directly by the change of zoom.
    EXPECT_EQ(video->PreviewRequests(), before);
    // Waits with events running, up to five seconds, for the delayed request. One change of the
    // slider must lead to one request.
    QTRY_COMPARE_WITH_TIMEOUT(video->PreviewRequests(), before + 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(audio->IsZooming(), false, 5000);
    // 0 means that the old strips were not kept: they were made for another scale. After the
    // scroll further down the value is 1, as the scale is then the same.
    EXPECT_EQ(video->LastPreviewKeep(), 0);
    EXPECT_FALSE(video->IsZooming());

    // A scroll keeps the old strips while new ones are asked for; every view follows it.
    video->horizontalScrollBar()->setValue(video->horizontalScrollBar()->maximum() / 2);
    const int x = video->horizontalScrollBar()->value();
    // At 0 the views would agree without having followed anything.
    ASSERT_GT(x, 0);
    EXPECT_EQ(audio->horizontalScrollBar()->value(), x);
    EXPECT_EQ(widget->Timebar()->horizontalScrollBar()->value(), x);
    // The starting count was read from the video timeline, so this expects the audio timeline to
    // have made as many requests: one more for the zoom and one more for the scroll.
    QTRY_COMPARE_WITH_TIMEOUT(audio->PreviewRequests(), before + 2, 5000);
    EXPECT_EQ(audio->LastPreviewKeep(), 1);
}

TEST_F(EditorSequenceWidgetTest, CtrlWheelZoomsTimelinesOnly)
{
    Open();
    QSlider* slider = widget->ScaleControl()->Slider();
    slider->setValue(50);
    ASSERT_TRUE(widget->ScaleControl()->isEnabled());
    // Builds one notch of a wheel turned away from the user, 120 units, with Ctrl held. It is sent
    // to the viewport, which is the widget that receives the wheel in a scroll area.
    const auto wheel = [](QWidget* viewport) {
        QWheelEvent event(QPointF(20, 20), QPointF(viewport->mapToGlobal(QPoint(20, 20))), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    };
    wheel(widget->VideoTrackList()->viewport());
    wheel(widget->AudioTrackList()->viewport());
    EXPECT_EQ(slider->value(), 50);
    wheel(widget->VideoTimeline()->viewport());
    // One notch moves the slider by 5, from 50 to 55, and the notch over the audio timeline takes
    // it on to 60. Starting from the middle keeps both steps clear of the ends of the range.
    EXPECT_EQ(slider->value(), 55);
    wheel(widget->AudioTimeline()->viewport());
    EXPECT_EQ(slider->value(), 60);
}

TEST_F(EditorSequenceWidgetTest, ABandOverBothTimelinesSelectsTheirClips)
{
    Open();
    auto* video = widget->VideoTimeline();
    auto* audio = widget->AudioTimeline();
    // The first video track lies at the bottom of its area and the first audio track at the top of
    // its own, so this brings both clips into view with little but the splitter between them.
    video->verticalScrollBar()->setValue(video->verticalScrollBar()->maximum());
    audio->verticalScrollBar()->setValue(0);
    const QRectF videoRect = video->ClipSceneRect(videoClip->ID());
    const QRectF audioRect = audio->ClipSceneRect(audioClip->ID());
    const QPoint videoCentre = video->mapFromScene(videoRect.center());
    const QPoint audioCentre = audio->mapFromScene(audioRect.center());
    ASSERT_TRUE(video->viewport()->rect().contains(videoCentre));
    ASSERT_TRUE(audio->viewport()->rect().contains(audioCentre));

    // A press on a clip starts no band.
    QTest::mousePress(video->viewport(), Qt::LeftButton, Qt::NoModifier, videoCentre);
    // The band must exist as a child of the overlay even though none has been started, so its
    // visibility is what tells whether a selection is running.
    QRubberBand* band = widget->BandOverlay()->findChild<QRubberBand*>();
    ASSERT_TRUE(band);
    EXPECT_FALSE(band->isVisible());
    QTest::mouseRelease(video->viewport(), Qt::LeftButton, Qt::NoModifier, videoCentre);

    // Alt leaves the view's own band.
    const QPoint empty = video->mapFromScene(QPointF(videoRect.right() + 400, videoRect.center().y()));
    ASSERT_TRUE(video->viewport()->rect().contains(empty))
        << empty.x() << "," << empty.y() << " in " << video->viewport()->width() << "x" << video->viewport()->height()
        << " clip " << videoCentre.x() << "," << videoCentre.y();
    QTest::mousePress(video->viewport(), Qt::LeftButton, Qt::AltModifier, empty);
    EXPECT_FALSE(band->isVisible());
    // With Alt held the view keeps its own rubber band, which selects within one timeline.
    EXPECT_TRUE(video->Options() & common::AutoScrollingGpxView::RubberBandSelection);
    QTest::mouseRelease(video->viewport(), Qt::LeftButton, Qt::AltModifier, empty);

    // From empty space right of the video clip down and left over the audio clip.
    messages.texts.clear();
    QTest::mousePress(video->viewport(), Qt::LeftButton, Qt::NoModifier, empty);
    EXPECT_TRUE(band->isVisible());
    // The view's own band is switched off while the shared one is out; otherwise two bands would
    // select at once.
    EXPECT_FALSE(video->Options() & common::AutoScrollingGpxView::RubberBandSelection);
    // The pointer ends over the audio area, yet the position is given in the video viewport's
    // coordinates, because Qt keeps sending moves to the widget that was pressed. It stops 20
    // pixels left of the audio clip's centre, so the band reaches well into both clips.
    const QPoint end = video->viewport()->mapFromGlobal(audio->viewport()->mapToGlobal(audioCentre - QPoint(20, 0)));
    // A move has no button of its own: the held left button is passed as state, and that is how
    // the view can tell a drag from a hover.
    QMouseEvent move(QEvent::MouseMove, QPointF(end), QPointF(video->viewport()->mapToGlobal(end)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(video->viewport(), &move);
    // One message has to carry both kinds of clip. A message for each timeline would make the
    // second selection replace the first, or show half a selection in between.
    ASSERT_EQ(messages.Only("S").size(), 1u);
    EXPECT_EQ(messages.lastSelection.value(common::TypeVisualClip), QList<qvtl::QvID>{videoClip->ID()});
    EXPECT_EQ(messages.lastSelection.value(common::TypeAudioClip), QList<qvtl::QvID>{audioClip->ID()});
    // The same cover posts nothing again.
    QApplication::sendEvent(video->viewport(), &move);
    EXPECT_EQ(messages.Only("S").size(), 1u);
    QTest::mouseRelease(video->viewport(), Qt::LeftButton, Qt::NoModifier, end);
    EXPECT_FALSE(band->isVisible());
}

TEST_F(EditorSequenceWidgetTest, AStoredZoomOpensClamped)
{
    struct Row {
        double stored;
        int slider;
    };
    // Values are clamped to 0 to 1 and then counted in hundredths: 1.7 becomes 1.0 and 100, -3.0
    // becomes 0. Not-a-number falls back to the middle, 50, while a stored 0.0 is a real zoom and
    // stays 0.
    const Row rows[] = {
        {0.37, 37}, {1.7, 100}, {-3.0, 0}, {std::numeric_limits<double>::quiet_NaN(), 50}, {0.0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        // The zoom has to be stored before the panel is built, since this test is about what the
        // panel takes over on opening. That is also why each row gets a new panel.
        project->Sequence()->SetTimelineZoom(row.stored);
        EditorSequenceWidget shown(model, nullptr);
        shown.resize(900, 500);
        shown.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
        // The slider's own range caps it at 99.
        EXPECT_EQ(shown.ScaleControl()->Slider()->value(),
                  std::min(row.slider, shown.ScaleControl()->Slider()->maximum()));
        // Meant above all for the not-a-number row: comparisons with that value are false, so it
        // can slip through a plain clamp and spoil every scale worked out from it.
        EXPECT_TRUE(std::isfinite(shown.VideoTimeline()->ScalePower()));
    }
}

namespace {

// Adds one visual and one audio effect and a way to make the sequence the viewer's timeline. SetUp
// does not do the latter, so that a test can first show a request being ignored.
class EditorSequenceRequestsTest : public EditorSequenceWidgetTest {
protected:
    void SetUp() override
    {
        // The base comes first because the plugin manager is handed to the document further down.
        EditorSequenceWidgetTest::SetUp();
        plugins->AddPlugin(blur);
        plugins->AddPlugin(echo);
        document->SetPluginManager(plugins);
    }
    // The viewer's timeline is described by two metadata fields of the project: what kind of
    // object it is, and which one. Both are written here so that they always name the same
    // sequence.
    void MakeActive()
    {
        project->Metadata().SetIntegerValue(project->ID(), 11000, common::TypeSequence);
        project->Metadata().SetQvIDValue(project->ID(), 11001, project->Sequence()->ID());
    }
    QUndoStack& Stack() const { return *document->CommandProcessor().UndoStack(); }

    std::shared_ptr<ledra::testkit::TestPluginManager> plugins = std::make_shared<ledra::testkit::TestPluginManager>();
    std::shared_ptr<ledra::testkit::TestPlugin> blur = std::make_shared<ledra::testkit::TestPlugin>(
        qvtl::QvID::Generate(), L"Blur", ledra::AbstractPlugin::VisualEffect, 1);
    std::shared_ptr<ledra::testkit::TestPlugin> echo = std::make_shared<ledra::testkit::TestPlugin>(
        qvtl::QvID::Generate(), L"Echo", ledra::AbstractPlugin::AudioEffect, 1);
};

} // namespace

TEST_F(EditorSequenceRequestsTest, AnEffectLandsOnTheSupportingSelectedClipsAsOneStep)
{
    Open();
    const ClipPtr second = Add(Video(1), 40, 60);
    // The second clip went into the track directly, without a command, so the model is reset to
    // pick it up before it is selected.
    model->Reset();
    const auto& hub = document->Signals();
    Select({videoClip, second, audioClip});
    const int before = Stack().count();

    // Not the viewer's timeline, or addressed to another one: nothing.
    emit hub->InsertEffectOnTimeline(blur, qvtl::QvID::Null());
    // From here on the sequence is the viewer's timeline. The request above failed on that
    // condition; the one below meets it but names another timeline.
    MakeActive();
    emit hub->InsertEffectOnTimeline(blur, qvtl::QvID::Generate());
    EXPECT_EQ(Stack().count(), before);
    EXPECT_TRUE(videoClip->Dazezov().IsEmpty());

    messages.texts.clear();
    emit hub->InsertEffectOnTimeline(blur, qvtl::QvID::Null());
    // Asserted because the new step is then read at index "before", the place right after the
    // older steps.
    ASSERT_EQ(Stack().count(), before + 1);
    EXPECT_EQ(Stack().text(before), "Insert Effect(s)");
    const QUndoCommand* step = Stack().command(before);
    // One child for each of the two plane clips. The audio clip is selected as well but does not
    // support a visual effect, so it is left out without stopping the others.
    ASSERT_EQ(step->childCount(), 2);
    EXPECT_EQ(step->child(0)->text(), "Add Effect");
    EXPECT_EQ(step->child(1)->text(), "Add Effect");
    EXPECT_EQ(messages.Only("S").size(), 2u);
    EXPECT_EQ(videoClip->Dazezov().Count(), 1u);
    EXPECT_EQ(second->Dazezov().Count(), 1u);
    EXPECT_TRUE(audioClip->Dazezov().IsEmpty());

    // Addressed to this sequence by its identifier; no selected clip supports it: no step.
    Select({videoClip});
    // The audio effect meets a selection with just the plane clip. With no clip to change, nothing
    // may be pushed, as an empty step would make the user's next undo appear to do nothing.
    emit hub->InsertEffectOnTimeline(echo, project->Sequence()->ID());
    EXPECT_EQ(Stack().count(), before + 1);
    EXPECT_TRUE(audioClip->Dazezov().IsEmpty());
}

TEST_F(EditorSequenceRequestsTest, MethodIsValidAsksTheSelectedClips)
{
    Open();
    const auto text = [](const qvtl::QvID& id) { return QString::fromStdString(id.ToStdString()); };
    struct Row {
        const char* method;
        QString actionID;
        QList<ClipPtr> selected;
        bool expected;
    };
    // One supporting clip in the selection is enough, as the mixed row shows. No selection, an
    // unknown plugin and text that is no identifier all answer false. So does another method name,
    // even with an effect and a clip that would fit.
    const Row rows[] = {
        {"insertEffect", text(blur->ID()), {videoClip}, true},
        {"insertEffect", text(blur->ID()), {videoClip, audioClip}, true},
        {"insertEffect", text(blur->ID()), {audioClip}, false},
        {"insertEffect", text(echo->ID()), {audioClip}, true},
        {"insertEffect", text(blur->ID()), {}, false},
        {"insertEffect", text(qvtl::QvID::Generate()), {videoClip}, false},
        {"insertEffect", QStringLiteral("not an identifier"), {videoClip}, false},
        {"removeEffect", text(blur->ID()), {videoClip}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.method << " " << row.actionID.toStdString() << " "
                                        << row.selected.size());
        Select(row.selected);
        // Starts as the opposite of what is expected, so a call that leaves the answer unwritten
        // fails the row.
        bool answer = !row.expected;
        // The method is called by name, as a string, so renaming it or changing its parameter
        // types would not be noticed by the compiler; this assertion would fail instead. The
        // connection is direct because a queued call cannot return a value.
        ASSERT_TRUE(QMetaObject::invokeMethod(widget.get(), "MethodIsValid", Qt::DirectConnection,
                                              Q_RETURN_ARG(bool, answer), Q_ARG(QString, row.method),
                                              Q_ARG(QString, row.actionID)));
        EXPECT_EQ(answer, row.expected);
    }
    const int before = Stack().count();
    // The call without arguments must exist and succeed, but with no effect named it changes
    // nothing.
    EXPECT_TRUE(QMetaObject::invokeMethod(widget.get(), "insertEffect", Qt::DirectConnection));
    EXPECT_EQ(Stack().count(), before);
}

namespace {

/// A render manager without a render thread whose frame store holds frames 10 to 19 of every
/// timeline.
class TenFramesManager : public kesp::ui::viewer::RenderManager {
public:
    explicit TenFramesManager(bool cacheAvailable)
        : kesp::ui::viewer::RenderManager(nullptr, cacheAvailable)
    {
    }
    // The answer is cut to the frames asked for. The block starts at 10 and is 10 long, so a
    // question about frames 0 to 14 would get 10 to 14.
    ledra::FrameBlockList CachedFrames(const qvtl::QvID&, const ledra::FrameBlockList& frames,
                                       const kesp::ui::viewer::FrameQuality&) const override
    {
        return frames.Intersection(ledra::FrameBlockList{ledra::FrameBlock(10, 10)});
    }
};

} // namespace

TEST_F(EditorSequenceWidgetTest, TheTimeBarShowsTheCachedFramesAndTheClearEmptiesThem)
{
    struct Row {
        const char* what;
        bool available;
        bool viewer;
        bool shown;
    };
    for (const Row& row :
         {Row{"viewer's sequence, cache available", true, true, true},
          Row{"not the viewer's timeline", true, false, false}, Row{"cache not available", false, true, false}}) {
        SCOPED_TRACE(row.what);
        // The panel of the last round goes first, before the document and model it was showing are
        // replaced.
        widget.reset();
        // A document holds one render manager for its life: each case has its own.
        document = std::make_shared<common::KespDocument>();
        document->SetProject(project);
        // Made after the project has been set, since the model is created from the document.
        model = kesp::ui::sequence::SequenceModel::Create(document);
        const auto manager = std::make_shared<TenFramesManager>(row.available);
        document->SetRenderManager(manager);
        // The project is shared by the rounds and keeps its metadata, so both fields are written
        // again each time. A random identifier stands for a viewer that shows some other timeline.
        project->Metadata().SetIntegerValue(project->ID(), 11000, common::TypeSequence);
        project->Metadata().SetQvIDValue(project->ID(), 11001,
                                         row.viewer ? project->Sequence()->ID() : qvtl::QvID::Generate());
        widget = std::make_unique<EditorSequenceWidget>(model, nullptr);
        common::TimebarGraphicsView* timebar = widget->Timebar();
        // Set up before Activated is called, as that call is expected to start the search for
        // cached frames. The panel is never shown here, so showing it cannot have started one.
        QSignalSpy found(&manager->Cache(), &kesp::ui::viewer::RenderCache::CacheFramesFound);
        widget->Activated();
        EXPECT_EQ(found.count(), row.shown ? 1 : 0);
        // Compares two truth values, so the rows that expect no marks fail if the ten frames do
        // appear.
        EXPECT_EQ(timebar->CachedFrames() == (ledra::FrameBlockList{ledra::FrameBlock(10, 10)}), row.shown);
        if (!row.shown)
            continue;
        emit manager->Cache().RefreshCacheFrames();
        // Counted from the start of the round: one search for the activation and one for the
        // refresh.
        EXPECT_EQ(found.count(), 2);
        QSignalSpy render(document->Signals().get(), &common::KespSignals::RequestRender);
        widget->Actions()->ClearTimelineCacheAction()->trigger();
        // The marks must be gone as soon as the action returns, without waiting for another
        // search. The test manager would still report the ten frames, so a fresh search would
        // bring them back.
        EXPECT_TRUE(timebar->CachedFrames().IsEmpty());
        EXPECT_EQ(render.count(), 1);
    }
}

// Two clips are double-clicked in turn, a plane that has no footage behind it and a clip made from
// media, and just the second may open a panel.
TEST_F(EditorSequenceRequestsTest, ADoubleClickedMediaClipOpensTheTrimmer)
{
    document->SetSignalSlotController(std::make_shared<common::SignalSlotController>());
    const auto media = zdtest::Footage(L"/footage/take.mov", 64, 36, 25.0, 0, 399);
    project->Assets().All().PushBack(media);
    Open();
    const auto clip = ledra::AssetVisualObject::Create(media);
    // Placed well after the plane clip, which ends at 30, so that the two share the first track
    // without touching.
    clip->SetFrames(50, 70);
    Video(0)->InsertObject(clip);
    common::AssetUtilities::AddAssetInstance(project->Assets(), clip->AssetInstance());
    model->Reset();
    // The clip was inserted without a command and the model reset by hand. Its item may appear
    // after events have run, and the click below needs it.
    QTRY_VERIFY_WITH_TIMEOUT(widget->VideoTimeline()->ClipItem(clip->ID()), 5000);
    QSignalSpy opened(document->SignalSlotController().get(), &common::SignalSlotController::SignalOpenPanelFromType);
    messages.texts.clear();

    // The plane clip is no media: nothing.
    auto* video = widget->VideoTimeline();
    zdtest::DoubleClick(video->viewport(), Qt::LeftButton, Qt::NoModifier,
                        video->mapFromScene(video->ClipSceneRect(videoClip->ID()).center()));
    EXPECT_EQ(opened.count(), 0);
    const QPoint centre = video->mapFromScene(video->ClipSceneRect(clip->ID()).center());
    // A centre scrolled out of view would send the double click to a point outside the viewport,
    // and the test would then fail for the wrong reason.
    ASSERT_TRUE(video->viewport()->rect().contains(centre));
    zdtest::DoubleClick(video->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toInt(), 2050);
    // The messages were cleared before both double clicks, so this also shows that the one on the
    // plane clip announced nothing.
    EXPECT_EQ(messages.Only("F1206:2258"), std::vector<std::string>{"F1206:2258"});
}

TEST_F(EditorSequenceRequestsTest, AVoiceOverLandsOnANewLastAudioTrack)
{
    const auto media = zdtest::Footage(L"/footage/voice.wav", 64, 36, 25.0, 0, 399);
    project->Assets().All().PushBack(media);
    Open();
    const auto& hub = document->Signals();
    const std::size_t tracks = project->Sequence()->AudioTracks().size();
    const int before = Stack().count();
    emit hub->OverlayAudioRecording(media, 20);
    EXPECT_EQ(Stack().count(), before) << "not the viewer's timeline";
    MakeActive();
    emit hub->OverlayAudioRecording(media, 20);
    // Asserted because the track is then taken from the back of the list: the new track has to be
    // the last one, after the existing ones.
    ASSERT_EQ(project->Sequence()->AudioTracks().size(), tracks + 1);
    const auto& voice = project->Sequence()->AudioTracks().back();
    EXPECT_EQ(voice->Name(), L"Voiceover");
    // Inserting the track is the first new step and at least one more follows it. The exact number
    // is left open.
    ASSERT_GE(Stack().count(), before + 2);
    EXPECT_EQ(Stack().text(before), "Insert Track");
    ASSERT_FALSE(voice->Objects().IsEmpty());
    // The recording starts at the frame given with the request, 20, not at the start of the new
    // track.
    EXPECT_EQ((*voice->Objects().begin())->StartFrame(), 20);
}

TEST_F(EditorSequenceWidgetTest, SnapsShowTheirLineCaretAndPlayheadHighlight)
{
    Open();
    model->SetInPoint(10);
    auto* video = widget->VideoTimeline();
    common::SnappingOverlayWidget* overlay = widget->SnappingOverlay();
    ASSERT_TRUE(overlay);
    struct Row {
        int flags;
        bool line;
        QColor colour;
        int carets;
        bool playhead;
    };
    // The in point and the starts of both clips all lie at frame 10, the frame used for every row,
    // so the differences come from the flags alone. 4 | 16 shows the line and the playhead
    // highlight together, while 16 alone shows the highlight without a line.
    const Row rows[] = {
        {32, true, QColor(0, 0, 255), 1, false},
        {4, true, QColor(255, 0, 0), 0, false},
        {4 | 16, true, QColor(255, 0, 0), 0, true},
        {16, false, QColor(), 0, true},
        {0, false, QColor(), 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.flags);
        // The rows share one overlay, so each call also has to clear what the row before it left.
        // The last row, with no flags, must leave nothing.
        video->ShowObjectStartSnap(row.flags, 10);
        EXPECT_EQ(overlay->startFlags, row.flags);
        // A null point means that no line is drawn, which is why the colour is checked just for
        // the rows with a line.
        EXPECT_EQ(!overlay->startPoint.isNull(), row.line);
        if (row.line) {
            EXPECT_EQ(overlay->startColor, row.colour);
        }
        ASSERT_EQ(overlay->startMarkers.size(), row.carets);
        if (row.carets) {
            EXPECT_EQ(overlay->startMarkers.front()->kind, 1);
            EXPECT_EQ(overlay->startMarkers.front()->y, 0);
        }
        // The snap was shown through the video timeline, but the playhead runs through the time
        // bar and the audio timeline too, so they have to be highlighted and cleared with it.
        EXPECT_EQ(widget->Timebar()->IsPlayheadSnapped(), row.playhead);
        EXPECT_EQ(widget->AudioTimeline()->IsPlayheadSnapped(), row.playhead);
    }
    // The end slot is its own.
    video->ShowObjectEndSnap(64, 20);
    // The last row left the start slot empty. Filling the end slot must not fill the start slot
    // with it.
    EXPECT_FALSE(overlay->endPoint.isNull());
    EXPECT_TRUE(overlay->startPoint.isNull());
}

TEST_F(EditorSequenceWidgetTest, RightClicksOnTheTimelineShowTheFittingEntriesAndPasteWhereClicked)
{
    project->Assets().All().PushBack(plane);
    Open();
    auto* video = widget->VideoTimeline();
    video->verticalScrollBar()->setValue(video->verticalScrollBar()->maximum());
    video->horizontalScrollBar()->setValue(0);
    const QRectF clipRect = video->ClipSceneRect(videoClip->ID());
    const QPoint onClip = video->mapFromScene(clipRect.center());
    ASSERT_TRUE(video->viewport()->rect().contains(onClip));
    model->Reset();
    Select({videoClip});
    // Emptied so that the format found after choosing Copy can only come from that choice.
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);

    // Answers the menu the right click opens: the visible entries, then the chosen one.
    const auto rightClick = [&](const QPoint& at, const QString& choice) {
        QStringList shown;
        // Queued before the event is sent, so it fires whether the menu holds up the call with an
        // event loop of its own or the call returns at once and the wait below runs the events.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QAction* chosen = nullptr;
            // Without an open menu the list is empty, so nothing is chosen and the caller's checks
            // on the entries fail, with no null pointer followed.
            for (QAction* entry : menu ? menu->actions() : QList<QAction*>()) {
                if (entry->isVisible() && !entry->isSeparator())
                    shown << entry->text();
                if (entry->isVisible() && entry->isEnabled() && entry->text() == choice)
                    chosen = entry;
            }
            // The menu is closed first, so the chosen entry runs with no popup open. A choice that
            // is hidden or disabled runs nothing.
            if (menu)
                menu->close();
            if (chosen)
                chosen->trigger();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, video->viewport()->mapToGlobal(at));
        QApplication::sendEvent(video->viewport(), &event);
        QTest::qWait(30);
        return shown;
    };
    const QStringList onClipEntries = rightClick(onClip, "Copy");
    EXPECT_TRUE(onClipEntries.contains("Slice") && onClipEntries.contains("Speed/Duration..."));
    EXPECT_TRUE(onClipEntries.contains("Blend") && onClipEntries.contains("Cut"));
    EXPECT_FALSE(onClipEntries.contains("Rename") || onClipEntries.contains("Duplicate"));
    ASSERT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(common::MimeFormat::SequenceObject()));

    // Frame 60 is well past the clip's end at 30, so the pasted copy of 20 frames has room and the
    // first clip stays as it was.
    const QPoint empty(int(video->ViewXOfFrame(60)), onClip.y());
    ASSERT_TRUE(video->viewport()->rect().contains(empty));
    // Read back from the pixel, because cutting the position to a whole number may land in the
    // frame before 60. The paste has to follow the place clicked, so this is the frame to expect.
    const int frame = video->FrameAtViewX(empty.x());
    QUndoStack& stack = *document->CommandProcessor().UndoStack();
    const int steps = stack.index();
    const QStringList emptyEntries = rightClick(empty, "Paste Here");
    EXPECT_TRUE(emptyEntries.contains("Paste Here") && emptyEntries.contains("Ripple Delete Gap"));
    EXPECT_EQ(stack.index(), steps + 1);
    ASSERT_EQ(Video(0)->Objects().Count(), 2u);
    EXPECT_EQ(Video(0)->Objects().LastByTime()->StartFrame(), frame);
    stack.undo();
    EXPECT_EQ(Video(0)->Objects().Count(), 1u);
}

TEST_F(EditorSequenceWidgetTest, ARightClickBeforeTheStartOrPastTheLimitNeverPastesOrClosesAGapThere)
{
    project->Assets().All().PushBack(plane);
    Open();
    auto* video = widget->VideoTimeline();
    // The clicks go to the native window, not straight to a widget, so Qt itself finds the widget
    // under the pointer and makes the context menu event.
    QWindow* window = widget->windowHandle();
    ASSERT_TRUE(window);
    video->verticalScrollBar()->setValue(video->verticalScrollBar()->maximum());
    video->horizontalScrollBar()->setValue(0);
    model->Reset();
    Select({videoClip});
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    widget->Actions()->CopyAction()->trigger();
    // With a clip on the clipboard, a Paste Here that is disabled later on can only be so because
    // of where the click was.
    ASSERT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(common::MimeFormat::SequenceObject()));
    QUndoStack& stack = *document->CommandProcessor().UndoStack();

    // A real right click through the window; the menu that opens is read and answered.
    struct Shown {
        QStringList enabled;
        QStringList disabled;
    };
    const auto rightClick = [&](const QPoint& inView, const QString& choice) {
        Shown shown;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QAction* chosen = nullptr;
            for (QAction* entry : menu ? menu->actions() : QList<QAction*>()) {
                if (!entry->isVisible() || entry->isSeparator())
                    continue;
                (entry->isEnabled() ? shown.enabled : shown.disabled) << entry->text();
                if (entry->isEnabled() && entry->text() == choice)
                    chosen = entry;
            }
            if (menu)
                menu->close();
            if (chosen)
                chosen->trigger();
        });
        // The window expects positions relative to the panel, which is the top-level widget here,
        // so the point in the timeline's viewport is converted first.
        const QPoint at = video->viewport()->mapTo(widget.get(), inView);
        QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, at);
        QTest::qWait(30);
        return shown;
    };
    const int rowY = int(video->mapFromScene(video->ClipSceneRect(videoClip->ID()).center()).y());
    // Video tracks are stacked upwards, so one clip height and two pixels above the centre of the
    // first track should be the second track. The assertion below makes sure of it.
    const int rowAboveY = rowY - int(video->ClipSceneRect(videoClip->ID()).height()) - 2;
    ASSERT_EQ(video->TrackAtScenePoint(video->mapToScene(QPoint(0, rowAboveY)))->ID(), Video(1)->ID());

    // Left of frame 0 on the first track, whose clip starts at 10: the gap before the clip
    // is not under the pointer, so it is not closed.
    ASSERT_LT(video->FrameAtViewPoint(QPoint(0, rowY)), 0);
    // The stack's index is used, not its count: an undo lowers the index but keeps the undone step
    // in the count.
    int steps = stack.index();
    Shown left = rightClick(QPoint(0, rowY), "Ripple Delete Gap");
    EXPECT_TRUE(left.disabled.contains("Ripple Delete Gap")) << left.enabled.join(", ").toStdString();
    EXPECT_EQ(stack.index(), steps);
    EXPECT_EQ(videoClip->StartFrame(), 10);
    // Inside the gap it is offered and closes it.
    const QPoint inGap(int(video->ViewXOfFrame(5)), rowY);
    Shown gap = rightClick(inGap, "Ripple Delete Gap");
    EXPECT_TRUE(gap.enabled.contains("Ripple Delete Gap"));
    EXPECT_EQ(stack.index(), steps + 1);
    EXPECT_EQ(videoClip->StartFrame(), 0);
    stack.undo();
    ASSERT_EQ(videoClip->StartFrame(), 10);

    // Left of frame 0 on the empty second track: pasted at the start.
    steps = stack.index();
    left = rightClick(QPoint(0, rowAboveY), "Paste Here");
    EXPECT_TRUE(left.enabled.contains("Paste Here"));
    EXPECT_EQ(stack.index(), steps + 1);
    ASSERT_EQ(Video(1)->Objects().Count(), 1u);
    // The pointer was at a negative frame, and the paste is brought up to 0 so that no clip starts
    // before the sequence does.
    EXPECT_EQ(Video(1)->Objects().LastByTime()->StartFrame(), 0);
    stack.undo();
    EXPECT_EQ(Video(1)->Objects().Count(), 0u);

    // Past the sequence's last frame: nowhere to paste and no gap.
    const int limit = MaxFrameCount(*model);
    // The view is stretched 200 frames past the limit, as the pointer could not otherwise reach a
    // frame beyond it. The short wait lets the scroll range grow before its maximum is used.
    video->SetFrameCount(limit + 200);
    QTest::qWait(20);
    video->horizontalScrollBar()->setValue(video->horizontalScrollBar()->maximum());
    const QPoint farRight(video->viewport()->width() - 2, rowAboveY);
    // Frames count from 0, so the limit itself is already the first frame past the last one.
    ASSERT_GE(video->FrameAtViewPoint(farRight), limit);
    steps = stack.index();
    const Shown right = rightClick(farRight, "Paste Here");
    EXPECT_TRUE(right.disabled.contains("Paste Here")) << right.enabled.join(", ").toStdString();
    // Asked in this form because the entry may be hidden or greyed out; either will do as long as
    // it cannot be chosen.
    EXPECT_FALSE(right.enabled.contains("Ripple Delete Gap"));
    EXPECT_EQ(stack.index(), steps);
    EXPECT_EQ(Video(1)->Objects().Count(), 0u);
    // Even when run with the menu's frame past the limit, the commands change nothing.
    widget->Actions()->PasteHereAction()->setEnabled(true);
    // A disabled action ignores being triggered, so both are enabled by hand to get past the
    // menu's own barrier. What is tested is that each command checks the frame again for itself.
    widget->Actions()->PasteHereAction()->trigger();
    widget->Actions()->RippleDeleteGapAction()->setEnabled(true);
    widget->Actions()->RippleDeleteGapAction()->trigger();
    EXPECT_EQ(stack.index(), steps);
}

TEST_F(EditorSequenceWidgetTest, TheSliceToolShowsARedLineOnlyStrictlyInsideTheClipUnderThePointer)
{
    Open();
    auto* video = widget->VideoTimeline();
    video->verticalScrollBar()->setValue(video->verticalScrollBar()->maximum());
    video->horizontalScrollBar()->setValue(0);
    // Below a few pixels a frame, rounding the pointer's position could turn an edge frame into
    // its neighbour inside the clip, and the rows below would mean nothing.
    ASSERT_GE(video->ViewXOfFrame(1) - video->ViewXOfFrame(0), 4.0) << "frames must be told apart";
    common::SnappingOverlayWidget* overlay = widget->SnappingOverlay();
    const int y = video->mapFromScene(video->ClipSceneRect(videoClip->ID()).center()).y();
    // Rounds to the nearest pixel so that the pointer lands on the wanted frame, and returns the
    // point for comparison with the line. No button is held: the line has to follow a plain hover.
    const auto moveTo = [&](int frame) {
        const QPoint at(static_cast<int>(std::lround(video->ViewXOfFrame(frame))), y);
        zdtest::SendMouse(video->viewport(), QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        return at;
    };
    widget->Actions()->ToolAction(kesp::ui::sequence::SequenceCommon::SliceTool)->trigger();
    // A cut at 10 or at 30 would leave an empty piece on one side, so the edges count as outside.
    // The rows without a line follow one with a line, so an old line has to be taken away, and the
    // last row checks that it comes back.
    struct Row {
        int frame;
        bool line;
    };
    // The clip covers 10 .. 30; its edges and the space after it show no line.
    for (const Row row : {Row{20, true}, Row{10, false}, Row{30, false}, Row{45, false}, Row{16, true}}) {
        SCOPED_TRACE(row.frame);
        const QPoint at = moveTo(row.frame);
        ASSERT_EQ(!overlay->startPoint.isNull(), row.line);
        if (row.line) {
            EXPECT_EQ(overlay->startColor, QColor(Qt::red));
            // The overlay and the viewport have different origins, so the two points are compared
            // through global coordinates. One pixel is allowed for rounding.
            const QPoint expected = overlay->mapFromGlobal(video->viewport()->mapToGlobal(at));
            EXPECT_NEAR(overlay->startPoint.x(), expected.x(), 1);
        }
    }
    // Brings the line back first, because the last check would prove nothing if no line had been
    // showing before the pointer left.
    moveTo(20);
    ASSERT_FALSE(overlay->startPoint.isNull());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(video->viewport(), &leave);
    EXPECT_TRUE(overlay->startPoint.isNull()) << "leaving the timeline takes the line away";
    // Other tools show no slice line.
    widget->Actions()->ToolAction(kesp::ui::sequence::SequenceCommon::SelectionTool)->trigger();
    // The same frame showed a line under the slice tool, so the tool is the one thing that
    // differs.
    moveTo(20);
    EXPECT_TRUE(overlay->startPoint.isNull());
}

TEST_F(EditorSequenceWidgetTest, AClipEdgeSnapPutsCaretsAtThatClipsTopAndBottom)
{
    Open();
    auto* video = widget->VideoTimeline();
    video->verticalScrollBar()->setValue(video->verticalScrollBar()->maximum());
    video->horizontalScrollBar()->setValue(0);
    common::SnappingOverlayWidget* overlay = widget->SnappingOverlay();
    // An empty size would put the top and bottom carets in places worked out from zero, and the
    // positions below would not test the drawing.
    ASSERT_FALSE(overlay->caretSize.isEmpty());
    // Another clip's start dragged onto the end of the clip (frame 30) snaps to it.
    int snapped = -1;
    // The dragged clip covers 40 to 60 and is tried at 30. The result starts at -1, so that
    // finding 30 in it shows the call reported a snap.
    video->SnapObjectStart(30, 40, 60, &snapped, true);
    ASSERT_EQ(snapped, 30);
    ASSERT_TRUE(overlay->startFlags & 4);
    const int w = overlay->caretSize.width();
    const int h = overlay->caretSize.height();
    // Both clips end at 30: each gets a caret at its top (a video clip's one pixel lower) and
    // one at its bottom, at its right edge.
    std::vector<std::tuple<int, int, int>> expected;
    // Both views are cast to their common base because the entries of the list must have one type.
    // The last number is the extra pixel at the top, given to the video clip alone.
    for (const auto& [clip, timeline, below] :
         {std::tuple(videoClip, static_cast<kesp::ui::sequence::SequenceTimelineGpxView*>(video), 1),
          std::tuple(audioClip, static_cast<kesp::ui::sequence::SequenceTimelineGpxView*>(widget->AudioTimeline()),
                     0)}) {
        const QRect box = timeline->mapFromScene(timeline->ClipSceneRect(clip->ID())).boundingRect();
        const QPoint topLeft = overlay->mapFromGlobal(timeline->viewport()->mapToGlobal(box.topLeft()));
        const QPoint bottomRight = overlay->mapFromGlobal(timeline->viewport()->mapToGlobal(box.bottomRight()));
        // The right side of a QRect is its last pixel, so 1 is added to reach the edge itself.
        // Half the caret's width centres it there, and one more pixel shifts it right. With the
        // last pixel at 99 and a width of 9 that is 99 + 1 - 4 + 1 = 97.
        const int x = bottomRight.x() + 1 - w / 2 + 1;
        expected.emplace_back(0, x, topLeft.y() + below);
        // The lower caret ends on the clip's last row of pixels: with the bottom at 49 and a
        // height of 5 it starts at 45 and covers 45 to 49.
        expected.emplace_back(1, x, bottomRight.y() + 1 - h);
    }
    std::vector<std::tuple<int, int, int>> shown;
    for (const auto& marker : overlay->startMarkers)
        shown.emplace_back(marker->kind, marker->x, marker->y);
    // The order of the markers does not matter, but their number does. After sorting, a missing,
    // extra or doubled caret still makes the lists differ.
    std::sort(expected.begin(), expected.end());
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(overlay->startColor, QColor(255, 0, 0));
}
