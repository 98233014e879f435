// The value graphs over the clips and audio tracks of the real sequence panel: which curves
// exist and where, when they show, a curve dragged with the mouse, key frames inserted with
// Ctrl, and the key-frame items kept through a drag.

#include "../SequenceModelFixture.h"
#include "../SequenceWidgetSupport.h"
#include "TimelineZoom.h"

#include "common/CommandProcessor.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/PropertyReference.h"
#include "common/RemoveMsg.h"
#include "common/rows/TimelineSelection.h"
#include "common/rows/TreeItem.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "sequence/EditorSequenceWidget.h"
#include "sequence/timeline/ClipGraphMapping.h"
#include "sequence/timeline/SequenceObjectGpxItem.h"
#include "sequence/timeline/SequenceTimelineGpxView.h"
#include "sequence/timeline/SequenceTrackGpxItem.h"
#include "support/SentMouse.h"
#include "timeline/graph/ValueGraphCurveGraphicsItem.h"
#include "timeline/graph/ValueGraphKeyFrameEditor.h"
#include "timeline/graph/ValueGraphKeyFrameGraphicsItem.h"

#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QUndoStack>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

using namespace kesp;
using kesp::ui::common::ValueGraphCurveGraphicsItem;
using kesp::ui::common::ValueGraphKeyFrameGraphicsItem;
using kesp::ui::sequence::EditorSequenceWidget;
using kesp::ui::sequence::SequenceTimelineGpxView;

using zdtest::ZoomTo;

namespace {

class ClipValueGraph : public zdtest::SequenceModelFixture {
protected:
    void SetUp() override
    {
        zdtest::SequenceModelFixture::SetUp();
        project->Assets().All().PushBack(plane);
        const auto sequence = project->Sequence();
        sequence->Settings().SetFrameCount(1000);
        while (!sequence->VideoTracks().empty())
            sequence->RemoveTrack(sequence->VideoTracks().front()->ID());
        while (!sequence->AudioTracks().empty())
            sequence->RemoveTrack(sequence->AudioTracks().front()->ID());
        sequence->InsertVideoTrack(0, ledra::VideoTrack::Create(L"V1"));
        for (int i = 0; i < 2; ++i)
            sequence->InsertAudioTrack(i, ledra::AudioTrack::Create(L"A" + std::to_wstring(i + 1)));
        sequence->SetSequenceVideoTrackPreviewSize(1002);
        sequence->SetSequenceAudioTrackPreviewSize(1002);
        clip = Add(Video(0), 10, 60);
        sound = Add<ledra::AssetAudioObject>(Audio(0), 10, 60);
    }
    void TearDown() override { widget.reset(); }
    void Open()
    {
        zdtest::ShowSequenceWidget(widget, model, 1400);
        QApplication::processEvents();
    }
    SequenceTimelineGpxView* VideoView() const { return widget->VideoTimeline(); }
    SequenceTimelineGpxView* AudioView() const { return widget->AudioTimeline(); }
    QUndoStack& Stack() const { return *document->CommandProcessor().UndoStack(); }
    /// The field change the panel posts for a sequence or track setting.
    void Announce(int type, const qvtl::QvID& id, const boost::any& object, int field)
    {
        ui::common::FieldChangeMsg message;
        message.type = type;
        message.id = id;
        message.object = object;
        message.field = field;
        message.broadcast = true;
        model->Notify(message);
    }
    void SetAudioSize(int size)
    {
        project->Sequence()->SetSequenceAudioTrackPreviewSize(size);
        Announce(1200, project->Sequence()->ID(), project->Sequence(), 1215);
    }
    void SetGraphMode(const std::shared_ptr<ledra::AudioTrack>& track, int mode)
    {
        track->SetGraphMode(mode);
        Announce(1202, track->ID(), std::shared_ptr<ledra::AbstractSequenceTrack>(track), 2003);
    }
    static float Level(const ClipPtr& object, const char* key)
    {
        return boost::get<float>(object->Properties()->StaticValue(key));
    }
    /// The viewport point of the curve's line at `frame`, for a static value.
    static QPoint CurvePoint(SequenceTimelineGpxView* view, const qvtl::QvID& id, int frame)
    {
        ValueGraphCurveGraphicsItem* curve = view->CurveItem(id);
        const auto mapping = view->GraphMapping(id);
        const double y = mapping->ComponentValue(curve->Reference().StaticValue(), 0);
        return view->mapFromScene(curve->mapToScene(QPointF(frame * 40.0, y)));
    }
    ui::common::PropertyReference Reference(const ClipPtr& object, const char* key) const
    {
        return ui::common::PropertyReference(project,
                                             object->ObjectKind() == ledra::AbstractSequenceObject::Audio
                                                 ? ui::common::TypeAudioClip
                                                 : ui::common::TypeVisualClip,
                                             object, key);
    }

    /// A key frame of the clip's opacity at 800 ms holding 50, in the model.
    std::shared_ptr<ledra::KeyFrame> InsertOpacityKeyFrame()
    {
        const auto reference = Reference(clip, "opacity");
        const auto keyFrame =
            ledra::KeyFrame::Create(800, ledra::PropertyValue(50.0f), reference.KeyFrames().DefaultTemporalType());
        reference.InsertKeyFrame(keyFrame, *model);
        return keyFrame;
    }
    /// Opacity key frames at 800 ms (50), 1200 ms (80) and 1600 ms (20).
    std::array<std::shared_ptr<ledra::KeyFrame>, 3> InsertThreeOpacityKeyFrames()
    {
        const auto reference = Reference(clip, "opacity");
        const auto first = InsertOpacityKeyFrame();
        const auto second =
            ledra::KeyFrame::Create(1200, ledra::PropertyValue(80.0f), reference.KeyFrames().DefaultTemporalType());
        reference.InsertKeyFrame(second, *model);
        const auto third =
            ledra::KeyFrame::Create(1600, ledra::PropertyValue(20.0f), reference.KeyFrames().DefaultTemporalType());
        reference.InsertKeyFrame(third, *model);
        return {first, second, third};
    }

    ClipPtr clip;
    ClipPtr sound;
    std::unique_ptr<EditorSequenceWidget> widget;
};

TEST_F(ClipValueGraph, EachClipAndEachAudioTrackWithALevelCarriesItsCurveBelowTheTitleBand)
{
    // The second audio track carries its level in decibels; the first one its linear volume.
    const ledra::PropertyValueRange range(ledra::PropertyValue(-96.0f), ledra::PropertyValue(12.0f));
    Audio(1)->Properties()->CreateProperty("audioLevel", ledra::PropertyValue(0.0f),
                                           ledra::PropertyManager::Flag_CanAnimate, &range);
    Open();
    ValueGraphCurveGraphicsItem* opacity = VideoView()->CurveItem(clip->ID());
    ValueGraphCurveGraphicsItem* level = AudioView()->CurveItem(sound->ID());
    ASSERT_TRUE(opacity);
    ASSERT_TRUE(level);
    EXPECT_EQ(opacity->Reference().property, "opacity");
    EXPECT_EQ(level->Reference().property, "audioLevel");
    EXPECT_FALSE(VideoView()->CurveItem(Video(0)->ID()));
    // A track's curve draws the level it carries: the linear volume, or the decibels.
    ASSERT_TRUE(AudioView()->CurveItem(Audio(0)->ID()));
    EXPECT_EQ(AudioView()->CurveItem(Audio(0)->ID())->Reference().property, "volume");
    ASSERT_TRUE(AudioView()->CurveItem(Audio(1)->ID()));
    EXPECT_EQ(AudioView()->CurveItem(Audio(1)->ID())->Reference().property, "audioLevel");
    EXPECT_EQ(AudioView()->CurveItem(Audio(1)->ID())->parentItem(), AudioView()->TrackRowItem(Audio(1)->ID()));
    EXPECT_FALSE(AudioView()->CurveItem(sound->ID()) == AudioView()->CurveItem(Audio(1)->ID()));

    for (auto [view, curve, track] : {std::make_tuple(VideoView(), opacity, qvtl::QvID(Video(0)->ID())),
                                      std::make_tuple(AudioView(), level, qvtl::QvID(Audio(0)->ID()))}) {
        SCOPED_TRACE(view == VideoView() ? "video" : "audio");
        auto* row = view->TrackRowItem(track);
        ASSERT_EQ(curve->parentItem(), row);
        EXPECT_EQ(curve->zValue(), 20001.0);
        EXPECT_EQ(curve->pos(), QPointF(0, 24));
        EXPECT_EQ(row->rect().height(), 80.0);
        EXPECT_EQ(curve->boundingRect().height(), 80.0 - 24.0);
        EXPECT_EQ(curve->StartFrame(), 10);
        EXPECT_EQ(curve->EndFrame(), 60);
        // Values grow upwards: the range's top lies one pixel under the band, its bottom one
        // pixel above the row's bottom.
        const auto mapping = view->GraphMapping(curve == opacity ? clip->ID() : sound->ID());
        const auto bounds = curve->Reference().Range();
        const double top = mapping->ComponentValue(bounds.maximum, 0);
        const double bottom = mapping->ComponentValue(bounds.minimum, 0);
        EXPECT_NEAR(row->mapFromItem(curve, QPointF(0, top)).y(), 24.0 + 1.0, 1e-9);
        EXPECT_NEAR(row->mapFromItem(curve, QPointF(0, bottom)).y(), 80.0 - 1.0, 1e-9);
    }

    // The clip's curve goes with its clip.
    project->Sequence()->SetSequenceVideoTrackPreviewSize(1002);
    Video(0)->RemoveObject(clip);
    ui::common::RemoveMsg removed(ui::common::TypeVisualClip, clip->ID(), clip);
    model->Notify(removed);
    EXPECT_FALSE(VideoView()->CurveItem(clip->ID()));
}

TEST_F(ClipValueGraph, AOneFrameClipsCurveIsTransparentAtAQuarterScaleAndShownAboveIt)
{
    const ClipPtr single = Add(Video(0), 100, 101);
    Open();
    ValueGraphCurveGraphicsItem* curve = VideoView()->CurveItem(single->ID());
    ASSERT_TRUE(curve);
    // The zoom itself tells the curves; its law gives 0.25 only up to rounding, so the exact
    // edge is handed to the view as the scale signal would.
    ZoomTo(VideoView(), 0.2);
    EXPECT_EQ(curve->opacity(), 0.0);
    EXPECT_EQ(VideoView()->CurveItem(clip->ID())->opacity(), 1.0);
    ZoomTo(VideoView(), 0.3);
    EXPECT_EQ(curve->opacity(), 1.0);
    VideoView()->OnScaleChanged(0.25); // 1 frame x 40 x 0.25 = 10 pixels: too narrow
    EXPECT_EQ(curve->opacity(), 0.0);
    VideoView()->OnScaleChanged(0.2501);
    EXPECT_EQ(curve->opacity(), 1.0);
}

namespace {

/// The curves standing in the scene on the row, from the scene itself (asking the view for a
/// curve puts it on its row).
std::vector<ValueGraphCurveGraphicsItem*> CurvesOnRow(SequenceTimelineGpxView* view, const QGraphicsItem* row)
{
    std::vector<ValueGraphCurveGraphicsItem*> curves;
    for (QGraphicsItem* item : view->scene()->items()) {
        if (item->type() == ValueGraphCurveGraphicsItem::Type && item->parentItem() == row)
            curves.push_back(static_cast<ValueGraphCurveGraphicsItem*>(item));
    }
    return curves;
}

bool CurveOnRowSpans(SequenceTimelineGpxView* view, const QGraphicsItem* row, int start, int end)
{
    const auto curves = CurvesOnRow(view, row);
    return std::any_of(curves.begin(), curves.end(), [start, end](const ValueGraphCurveGraphicsItem* curve) {
        return curve->StartFrame() == start && curve->EndFrame() == end;
    });
}

} // namespace

TEST_F(ClipValueGraph, ACurveThatCannotBeSeenLeavesTheSceneAndStandsOnItsRowAgainOnceItShows)
{
    const ClipPtr single = Add(Video(0), 70, 71);
    // Half way down its band, where the mouse takes the line.
    single->Properties()->SetStaticValue("opacity", ledra::PropertyValue(50.0f));
    const ClipPtr keyed = Add(Video(0), 200, 240);
    const auto reference = Reference(keyed, "opacity");
    const auto keyFrame =
        ledra::KeyFrame::Create(8000, ledra::PropertyValue(50.0f), reference.KeyFrames().DefaultTemporalType());
    reference.InsertKeyFrame(keyFrame, *model);
    Open();
    SequenceTimelineGpxView* view = VideoView();
    const QGraphicsItem* row = view->TrackRowItem(Video(0)->ID());
    ASSERT_TRUE(row);
    ASSERT_EQ(view->CurveItemCount(), 3);

    // Too narrow to show: the one-frame clip's curve is neither painted nor hit.
    ZoomTo(view, 0.2);
    EXPECT_FALSE(CurveOnRowSpans(view, row, 70, 71));
    EXPECT_TRUE(CurveOnRowSpans(view, row, 10, 60));
    const QPoint onSingle = view->mapFromScene(row->mapToScene(QPointF(70.5 * 40.0, 30.0)));
    for (QGraphicsItem* item : view->items(onSingle))
        EXPECT_NE(item->type(), ValueGraphCurveGraphicsItem::Type);

    // Wide enough: back on its row, above the bars, opaque, enabled under the selection tool,
    // and the mouse reaches it.
    ZoomTo(view, 0.3);
    ASSERT_TRUE(CurveOnRowSpans(view, row, 70, 71));
    for (ValueGraphCurveGraphicsItem* curve : CurvesOnRow(view, row)) {
        if (curve->StartFrame() != 70)
            continue;
        EXPECT_EQ(curve->zValue(), 20001.0);
        EXPECT_EQ(curve->opacity(), 1.0);
        EXPECT_TRUE(curve->isVisible());
        EXPECT_TRUE(curve->isEnabled());
        EXPECT_EQ(curve->pos(), QPointF(0, 24));
        EXPECT_EQ(curve->boundingRect().height(), 80.0 - 24.0);
        view->viewport()->repaint();
        const QList<QGraphicsItem*> hit = view->items(CurvePoint(view, single->ID(), 70) + QPoint(5, 0));
        EXPECT_TRUE(hit.contains(curve));
    }

    // Hidden with the small rows under another tool: only the curve holding a key frame stays,
    // hidden, with its key frame's item; shown again, each comes back disabled as the tool says.
    model->SetTimelineTool(1002);
    project->Sequence()->SetSequenceVideoTrackPreviewSize(1000);
    Announce(1200, project->Sequence()->ID(), project->Sequence(), 1214);
    const auto hidden = CurvesOnRow(view, row);
    ASSERT_EQ(hidden.size(), 1u);
    EXPECT_EQ(hidden.front()->StartFrame(), 200);
    EXPECT_FALSE(hidden.front()->isVisible());
    ASSERT_EQ(view->KeyFrameItemsOf(keyFrame).size(), 1u);
    EXPECT_EQ(view->KeyFrameItemsOf(keyFrame).front()->scene(), view->scene());
    project->Sequence()->SetSequenceVideoTrackPreviewSize(1002);
    Announce(1200, project->Sequence()->ID(), project->Sequence(), 1214);
    const auto shown = CurvesOnRow(view, row);
    EXPECT_EQ(shown.size(), 3u);
    for (const ValueGraphCurveGraphicsItem* curve : shown) {
        EXPECT_TRUE(curve->isVisible());
        EXPECT_FALSE(curve->isEnabled());
    }
    EXPECT_EQ(view->CurveItemCount(), 3);
}

TEST_F(ClipValueGraph, OnlyCurvesOfClipsNearWhatTheViewShowsStandOnTheirRowAndWaitingOnesKeepTheirState)
{
    project->Sequence()->Settings().SetFrameCount(3000);
    // Two clips far from the start and one near it, each line half way down its band.
    const ClipPtr nearStart = Add(Video(0), 70, 90);
    const ClipPtr middle = Add(Video(0), 1500, 1520);
    const ClipPtr last = Add(Video(0), 2800, 2820);
    for (const ClipPtr& each : {clip, nearStart, middle, last})
        each->Properties()->SetStaticValue("opacity", ledra::PropertyValue(50.0f));
    Open();
    SequenceTimelineGpxView* view = VideoView();
    const QGraphicsItem* row = view->TrackRowItem(Video(0)->ID());
    ASSERT_TRUE(row);
    ASSERT_EQ(view->CurveItemCount(), 4);
    struct Expected {
        const ClipPtr* clip;
        bool onRow;
    };
    // Where each curve is, read from the scene alone (asking the view for a curve keeps it on its
    // row); a curve on its row is hit at its line, and every curve waiting off its row still
    // says it is visible, as none was hidden.
    const auto check = [&](std::initializer_list<Expected> expected) {
        view->viewport()->repaint();
        for (const Expected& e : expected) {
            const ClipPtr& c = *e.clip;
            SCOPED_TRACE(testing::Message() << "clip at " << c->StartFrame());
            ASSERT_EQ(CurveOnRowSpans(view, row, c->StartFrame(), c->EndFrame()), e.onRow);
            if (!e.onRow)
                continue;
            for (ValueGraphCurveGraphicsItem* curve : CurvesOnRow(view, row)) {
                if (curve->StartFrame() != c->StartFrame())
                    continue;
                EXPECT_EQ(curve->opacity(), 1.0);
                const auto mapping = view->GraphMapping(c->ID());
                const double y = mapping->ComponentValue(curve->Reference().StaticValue(), 0);
                const QPoint point = view->mapFromScene(curve->mapToScene(QPointF((c->StartFrame() + 5) * 40.0, y)));
                ASSERT_TRUE(view->viewport()->rect().contains(point));
                EXPECT_TRUE(view->items(point).contains(curve));
            }
        }
        for (QGraphicsItem* item : view->scene()->items()) {
            if (item->type() == ValueGraphCurveGraphicsItem::Type && item->parentItem() != row) {
                EXPECT_TRUE(item->isVisible());
            }
        }
    };
    const auto showFrame = [&](int frame) {
        QScrollBar* bar = view->horizontalScrollBar();
        const QPointF scenePoint = row->mapToScene(QPointF(frame * 40.0, 0));
        bar->setValue(bar->value() + view->mapFromScene(scenePoint).x() - 100);
        QApplication::processEvents();
    };

    // About 115 frames show: the two far clips' curves wait off the row.
    ZoomTo(view, 0.3);
    check({{&clip, true}, {&nearStart, true}, {&middle, false}, {&last, false}});
    // Scrolled to the middle clip: its curve stands on the row, those left behind wait.
    showFrame(1495);
    check({{&clip, false}, {&nearStart, false}, {&middle, true}, {&last, false}});
    showFrame(2795);
    check({{&clip, false}, {&nearStart, false}, {&middle, false}, {&last, true}});
    // Zoomed out, twenty frames are too narrow to show wherever they are; fifty still show. A
    // curve near the view that turned transparent leaves its row once the zoom has settled.
    ZoomTo(view, 0.012);
    QTest::qWait(600);
    check({{&clip, true}, {&nearStart, false}, {&middle, false}, {&last, false}});
    ZoomTo(view, 0.3);
    check({{&clip, true}, {&nearStart, true}, {&middle, false}, {&last, false}});
    // A curve asked for stays on its row wherever the view goes, as it can be looked at.
    ASSERT_TRUE(view->CurveItem(middle->ID()));
    showFrame(2795);
    check({{&clip, false}, {&last, true}});
    EXPECT_TRUE(CurveOnRowSpans(view, row, 1500, 1520));
    ZoomTo(view, 0.3);
    check({{&clip, true}, {&nearStart, true}, {&last, false}});
    EXPECT_TRUE(CurveOnRowSpans(view, row, 1500, 1520));
    EXPECT_EQ(view->CurveItemCount(), 4);
}

TEST_F(ClipValueGraph, AFarClipsCurveIsMadeWhenItFirstShowsAndEditsBeforeThatFindNothingToUpdate)
{
    project->Sequence()->Settings().SetFrameCount(3000);
    const ClipPtr middle = Add(Video(0), 1500, 1520);
    const ClipPtr late = Add(Video(0), 2200, 2220);
    const ClipPtr last = Add(Video(0), 2800, 2820);
    const ClipPtr gone = Add(Video(0), 2500, 2520);
    // A far clip whose curve holds a key frame: made at once, with the key frame's item.
    const ClipPtr keyed = Add(Video(0), 2600, 2640);
    const auto keyedReference = Reference(keyed, "opacity");
    const auto held =
        ledra::KeyFrame::Create(8000, ledra::PropertyValue(50.0f), keyedReference.KeyFrames().DefaultTemporalType());
    keyedReference.InsertKeyFrame(held, *model);
    for (const ClipPtr& each : {clip, middle, late, last, gone, keyed})
        each->Properties()->SetStaticValue("opacity", ledra::PropertyValue(50.0f));
    // Opened zoomed in: about 200 of the 3,000 frames show.
    project->Sequence()->SetTimelineZoom(0.8);
    Open();
    SequenceTimelineGpxView* view = VideoView();
    const QGraphicsItem* row = view->TrackRowItem(Video(0)->ID());
    ASSERT_TRUE(row);
    ZoomTo(view, 0.3);
    // Every clip has its curve; only those near what the view shows, and the keyed one, are made.
    EXPECT_EQ(view->CurveItemCount(), 6);
    EXPECT_EQ(view->MadeCurveCount(), 2);
    ASSERT_EQ(view->KeyFrameItemsOf(held).size(), 1u);

    // Edits of clips whose curves are not made yet find nothing to update and make none.
    Reference(late, "opacity").SetStaticValue(ledra::PropertyValue(80.0f), *model);
    project->Sequence()->SetSequenceVideoTrackPreviewSize(1000);
    Announce(1200, project->Sequence()->ID(), project->Sequence(), 1214);
    project->Sequence()->SetSequenceVideoTrackPreviewSize(1002);
    Announce(1200, project->Sequence()->ID(), project->Sequence(), 1214);
    Video(0)->RemoveObject(gone);
    ui::common::RemoveMsg removed(ui::common::TypeVisualClip, gone->ID(), gone);
    model->Notify(removed);
    EXPECT_EQ(view->CurveItemCount(), 5);
    EXPECT_EQ(view->MadeCurveCount(), 2);
    EXPECT_FALSE(view->CurveItem(gone->ID()));

    // A key frame given to a curve not made yet makes it, with the key frame's item.
    const auto lateReference = Reference(late, "opacity");
    const auto first =
        ledra::KeyFrame::Create(200, ledra::PropertyValue(20.0f), lateReference.KeyFrames().DefaultTemporalType());
    lateReference.InsertKeyFrame(first, *model);
    EXPECT_EQ(view->MadeCurveCount(), 3);
    const auto items = view->KeyFrameItemsOf(first);
    ASSERT_EQ(items.size(), 1u);
    ASSERT_TRUE(items.front()->parentItem());
    EXPECT_EQ(items.front()->parentItem()->parentItem(), row);

    // Scrolled to, the middle clip's curve is made, stands on its row at the value it holds and
    // takes the mouse at its line.
    QScrollBar* bar = view->horizontalScrollBar();
    bar->setValue(bar->value() + view->mapFromScene(row->mapToScene(QPointF(1495 * 40.0, 0))).x() - 100);
    QApplication::processEvents();
    EXPECT_EQ(view->MadeCurveCount(), 4);
    ASSERT_TRUE(CurveOnRowSpans(view, row, 1500, 1520));
    view->viewport()->repaint();
    for (ValueGraphCurveGraphicsItem* curve : CurvesOnRow(view, row)) {
        if (curve->StartFrame() != 1500)
            continue;
        EXPECT_TRUE(curve->isVisible());
        EXPECT_EQ(curve->opacity(), 1.0);
        EXPECT_EQ(curve->pos(), QPointF(0, 24));
        const QPoint point = CurvePoint(view, middle->ID(), 1505);
        ASSERT_TRUE(view->viewport()->rect().contains(point));
        EXPECT_TRUE(view->items(point).contains(curve));
    }
    // Asked for, the last clip's curve is made wherever the view is.
    ValueGraphCurveGraphicsItem* asked = view->CurveItem(last->ID());
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->Reference().property, "opacity");
    EXPECT_EQ(asked->StartFrame(), 2800);
    EXPECT_EQ(asked->parentItem(), row);
    EXPECT_EQ(view->MadeCurveCount(), 5);
    EXPECT_EQ(view->CurveItemCount(), 5);
}

TEST_F(ClipValueGraph, AudioCurvesFollowTheTracksGraphModeAndTheAudioRowSize)
{
    const ledra::PropertyValueRange range(ledra::PropertyValue(-96.0f), ledra::PropertyValue(12.0f));
    Audio(0)->Properties()->CreateProperty("audioLevel", ledra::PropertyValue(0.0f),
                                           ledra::PropertyManager::Flag_CanAnimate, &range);
    Open();
    struct Case {
        int size;
        int mode;
        bool clipCurve;
        bool trackCurve;
    };
    const Case cases[] = {
        {1002, 1, true, false},  {1002, 2, false, true},  {1001, 2, false, true}, {1001, 1, true, false},
        {1000, 1, false, false}, {1000, 2, false, false}, {1003, 2, false, true}, {1003, 1, true, false},
    };
    ValueGraphCurveGraphicsItem* clipCurve = AudioView()->CurveItem(sound->ID());
    ValueGraphCurveGraphicsItem* trackCurve = AudioView()->CurveItem(Audio(0)->ID());
    ASSERT_TRUE(clipCurve);
    ASSERT_TRUE(trackCurve);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " mode " << c.mode);
        SetAudioSize(c.size);
        SetGraphMode(Audio(0), c.mode);
        EXPECT_EQ(clipCurve->isVisible(), c.clipCurve);
        EXPECT_EQ(trackCurve->isVisible(), c.trackCurve);
        const double height = AudioView()->TrackRowItem(Audio(0)->ID())->rect().height();
        if (c.size != 1000) {
            EXPECT_EQ(clipCurve->boundingRect().height(), height - 24.0);
        }
    }
    // The video curves hide only with the video rows.
    EXPECT_TRUE(VideoView()->CurveItem(clip->ID())->isVisible());
}

TEST_F(ClipValueGraph, ASequenceLengthChangeWidensEveryCurveWithItsRowAndAClipAddedLaterStacksItsCurveOnTop)
{
    Open();
    const auto sequence = project->Sequence();
    // A clip that arrives after the panel opened: its bar, its handles and its curve under the
    // row, stacked as those of the clips there from the start.
    const ClipPtr later = Add(Video(0), 100, 160);
    ui::common::InsertMsg inserted(ui::common::TypeVisualClip, later, Video(0)->ID(), 1);
    model->Notify(inserted);
    QApplication::processEvents();
    ValueGraphCurveGraphicsItem* added = VideoView()->CurveItem(later->ID());
    ASSERT_TRUE(added);
    auto* videoRow = VideoView()->TrackRowItem(Video(0)->ID());
    EXPECT_EQ(added->parentItem(), videoRow);
    EXPECT_EQ(added->zValue(), 20001.0);
    EXPECT_TRUE(added->isVisible());
    EXPECT_EQ(added->pos(), QPointF(0, 24));
    EXPECT_EQ(VideoView()->ClipItem(later->ID())->Row(), videoRow);
    // The bar, its three handles above it and its curve above all, each in the row's scene.
    const auto* bar = VideoView()->ClipItem(later->ID());
    const auto* handles = VideoView()->HandlesItem(later->ID());
    ASSERT_TRUE(handles);
    EXPECT_EQ(bar->scene(), VideoView()->scene());
    EXPECT_EQ(added->scene(), VideoView()->scene());
    EXPECT_EQ(bar->zValue(), 3000.0);
    const std::pair<const QGraphicsItem*, double> stacked[] = {
        {handles->BodyHandle(), 3500.0}, {handles->StartHandle(), 4000.0}, {handles->EndHandle(), 5000.0}};
    for (const auto& [handle, z] : stacked) {
        ASSERT_TRUE(handle);
        EXPECT_EQ(handle->parentItem(), videoRow);
        EXPECT_EQ(handle->scene(), VideoView()->scene());
        EXPECT_EQ(handle->zValue(), z);
        EXPECT_TRUE(handle->flags() & QGraphicsItem::ItemIgnoresTransformations);
    }

    const ValueGraphCurveGraphicsItem* level = AudioView()->CurveItem(sound->ID());
    const ValueGraphCurveGraphicsItem* trackLevel = AudioView()->CurveItem(Audio(0)->ID());
    ASSERT_TRUE(level);
    ASSERT_TRUE(trackLevel);
    for (const int frames : {3000, 3000, 400}) {
        SCOPED_TRACE(testing::Message() << frames << " frames");
        sequence->Settings().SetFrameCount(frames);
        Announce(1200, sequence->ID(), sequence, 1205);
        for (auto [view, curve, track] :
             {std::make_tuple(VideoView(), static_cast<const ValueGraphCurveGraphicsItem*>(added),
                              qvtl::QvID(Video(0)->ID())),
              std::make_tuple(AudioView(), level, qvtl::QvID(Audio(0)->ID())),
              std::make_tuple(AudioView(), trackLevel, qvtl::QvID(Audio(0)->ID()))}) {
            const auto* row = view->TrackRowItem(track);
            EXPECT_EQ(row->rect().width(), frames * 40.0);
            EXPECT_EQ(curve->boundingRect().width(), row->rect().width());
            EXPECT_EQ(curve->boundingRect().height(), row->rect().height() - 24.0);
        }
    }
}

TEST_F(ClipValueGraph, DraggingALevelCurveUpIsOneEditGraphCurveStepThatUndoReverts)
{
    Open();
    SequenceTimelineGpxView* view = AudioView();
    view->viewport()->repaint();
    ASSERT_EQ(Level(sound, "audioLevel"), 0.0f);
    const int before = Stack().count();
    const QPoint from = CurvePoint(view, sound->ID(), 35);
    zdtest::SendDrag(view->viewport(), from, from - QPoint(0, 5), Qt::NoModifier, 5);
    ASSERT_EQ(Stack().count(), before + 1);
    EXPECT_TRUE(Stack().text(Stack().index() - 1).endsWith("Edit Graph Curve"))
        << Stack().text(Stack().index() - 1).toStdString();
    // 5 pixels up on a band of 80 - 24 - 2 pixels for -96 .. 12 dB.
    const double expected = 5.0 * 108.0 / (80.0 - 24.0 - 2.0);
    EXPECT_NEAR(Level(sound, "audioLevel"), expected, 0.5);
    EXPECT_EQ(Stack().count(), before + 1);
    Stack().undo();
    EXPECT_EQ(Level(sound, "audioLevel"), 0.0f);
    // The curve follows the undone value.
    EXPECT_EQ(CurvePoint(view, sound->ID(), 35), from);
}

/// What the view's window holds of its viewport, as painted (a grab of the widget would paint it
/// all again and hide a part that was never repainted; a grab of the screen may show another
/// window over it), once it shows what `holds` looks for, or after two seconds: a busy machine
/// may paint the view's last repaint a while after it.
QImage ShownOnce(SequenceTimelineGpxView* view, const std::function<bool(const QImage&)>& holds)
{
    QWidget* window = view->window();
    const QRect viewport(view->viewport()->mapTo(window, QPoint(0, 0)), view->viewport()->size());
    QImage image;
    for (int attempt = 0; attempt < 100; ++attempt) {
        QTest::qWait(20);
        QApplication::processEvents();
        const auto* painted =
            window->backingStore() ? dynamic_cast<QImage*>(window->backingStore()->paintDevice()) : nullptr;
        if (!painted)
            return QImage();
        image = painted->copy(viewport);
        if (holds(image))
            break;
    }
    return image;
}

/// Whether a pixel of the line's colour lies within two pixel rows of `point`.
bool LineNear(const QImage& image, QPoint point, const QColor& line)
{
    for (int y = point.y() - 2; y <= point.y() + 2; ++y) {
        if (image.valid(point.x(), y) && QColor(image.pixel(point.x(), y)) == line)
            return true;
    }
    return false;
}

TEST_F(ClipValueGraph, EachLevelLineIsDrawnOverItsClipOnlyAndWhereItsValueMovesIt)
{
    Open();
    for (auto [view, object] : {std::make_pair(VideoView(), clip), std::make_pair(AudioView(), sound)}) {
        SCOPED_TRACE(view == VideoView() ? "video" : "audio");
        ValueGraphCurveGraphicsItem* curve = view->CurveItem(object->ID());
        ASSERT_TRUE(curve);
        // A static value is one line in the colour of its one component.
        const QColor line = view->GraphMapping(object->ID())->ComponentColor(0);
        const QImage image = ShownOnce(
            view, [&](const QImage& shown) { return LineNear(shown, CurvePoint(view, object->ID(), 35), line); });
        ASSERT_FALSE(image.isNull()) << "the window's backing store holds no image";
        // The clip spans frames 10 to 60; its line is drawn over it and nowhere beside it.
        for (int frame : {12, 35, 58})
            EXPECT_TRUE(LineNear(image, CurvePoint(view, object->ID(), frame), line)) << frame;
        for (int frame : {5, 65})
            EXPECT_FALSE(LineNear(image, CurvePoint(view, object->ID(), frame), line)) << frame;
    }

    // A value dragged up moves the line on the screen, and its undo moves it back: the old place
    // is repainted each time.
    SequenceTimelineGpxView* view = AudioView();
    const QColor line = view->GraphMapping(sound->ID())->ComponentColor(0);
    const QPoint from = CurvePoint(view, sound->ID(), 35);
    zdtest::SendDrag(view->viewport(), from, from - QPoint(0, 8), Qt::NoModifier, 5);
    ASSERT_NE(Level(sound, "audioLevel"), 0.0f);
    const QPoint to = CurvePoint(view, sound->ID(), 35);
    ASSERT_LE(to.y(), from.y() - 6);
    QImage image = ShownOnce(view, [&](const QImage& shown) { return LineNear(shown, to, line); });
    EXPECT_TRUE(LineNear(image, to, line));
    EXPECT_FALSE(LineNear(image, from, line));
    Stack().undo();
    image = ShownOnce(view, [&](const QImage& shown) { return LineNear(shown, from, line); });
    EXPECT_TRUE(LineNear(image, from, line));
    EXPECT_FALSE(LineNear(image, to, line));
}

TEST_F(ClipValueGraph, ATracksVolumeCurveDraggedUpInTrackModeIsOneStepThatUndoReverts)
{
    Open();
    SetGraphMode(Audio(0), ledra::AudioTrack::TrackGraph);
    SequenceTimelineGpxView* view = AudioView();
    view->viewport()->repaint();
    ValueGraphCurveGraphicsItem* curve = view->CurveItem(Audio(0)->ID());
    ASSERT_TRUE(curve);
    ASSERT_TRUE(curve->isVisible());
    EXPECT_FALSE(view->CurveItem(sound->ID())->isVisible());
    const auto volume = [this] { return boost::get<float>(Audio(0)->Properties()->StaticValue("volume")); };
    ASSERT_EQ(volume(), 1.0f);
    const int before = Stack().count();
    // Past the clip, where only the track's curve lies.
    const QPoint from = CurvePoint(view, Audio(0)->ID(), 200);
    zdtest::SendDrag(view->viewport(), from, from - QPoint(0, 5), Qt::NoModifier, 5);
    ASSERT_EQ(Stack().count(), before + 1);
    EXPECT_TRUE(Stack().text(Stack().index() - 1).endsWith("Edit Graph Curve"))
        << Stack().text(Stack().index() - 1).toStdString();
    // 5 pixels up on a band of 80 - 24 - 2 pixels for a gain of 0 .. 4; the line of 1 lies
    // between two pixels, so the pointer's pixel is within half a pixel of it.
    EXPECT_NEAR(volume(), 1.0 + 5.0 * 4.0 / (80.0 - 24.0 - 2.0), 0.5 * 4.0 / (80.0 - 24.0 - 2.0) + 1e-3);
    Stack().undo();
    EXPECT_EQ(volume(), 1.0f);
    EXPECT_EQ(CurvePoint(view, Audio(0)->ID(), 200), from);
}

TEST_F(ClipValueGraph, CtrlClickInsertsOneKeyFrameAndSelectsAndExpandsItAndItsRow)
{
    Open();
    SequenceTimelineGpxView* view = VideoView();
    view->viewport()->repaint();
    ValueGraphCurveGraphicsItem* curve = view->CurveItem(clip->ID());
    QTest::keyPress(view->viewport(), Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(curve->GetMode(), ValueGraphCurveGraphicsItem::InsertMode);
    EXPECT_EQ(curve->cursor().shape(), Qt::CrossCursor);
    const QPoint at = CurvePoint(view, clip->ID(), 30) + QPoint(0, 10);
    zdtest::SendMouse(view->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton,
                      Qt::ControlModifier);
    zdtest::SendMouse(view->viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton,
                      Qt::ControlModifier);
    QTest::keyRelease(view->viewport(), Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(curve->GetMode(), ValueGraphCurveGraphicsItem::ValueMode);
    EXPECT_EQ(curve->cursor().shape(), Qt::SizeVerCursor);

    const auto keyFrames = Reference(clip, "opacity").KeyFrameVector();
    ASSERT_EQ(keyFrames.size(), 1u);
    const auto selected = ui::common::TimelineSelection::KeyFrames(*model);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(*selected.begin(), keyFrames.front());
    const auto items = view->KeyFrameItemsOf(keyFrames.front());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(items.front()->isSelected());
    // The property row is selected with it and shown: its ancestors are expanded.
    const auto row = model->FindKeyFrameEntry(keyFrames.front());
    ASSERT_TRUE(row);
    EXPECT_EQ(model->Selection().value(ui::common::TypePropertyRow), QList<qvtl::QvID>{row->ID()});
    EXPECT_EQ(model->Selection().value(ui::common::TypeKeyFrame), QList<qvtl::QvID>{keyFrames.front()->ID()});
    const uint32_t expanded = ui::common::TreeItem::StateExpanded | ui::common::TreeItem::StateExpandedInTimeline;
    ASSERT_TRUE(row->Parent());
    EXPECT_EQ(row->Parent()->State() & expanded, expanded);
    EXPECT_EQ(Stack().text(Stack().index() - 1).isEmpty(), false);
    Stack().undo();
    EXPECT_TRUE(Reference(clip, "opacity").KeyFrameVector().empty());
    EXPECT_TRUE(view->KeyFrameItemsOf(keyFrames.front()).empty());
}

TEST_F(ClipValueGraph, AKeyFrameTakenOutAndPutBackDuringItsOwnDragKeepsItsItem)
{
    const auto reference = Reference(clip, "opacity");
    const auto keyFrame = InsertOpacityKeyFrame();
    Open();
    SequenceTimelineGpxView* view = VideoView();
    const auto items = view->KeyFrameItemsOf(keyFrame);
    ASSERT_EQ(items.size(), 1u);
    ValueGraphKeyFrameGraphicsItem* item = items.front();
    const QPoint at = view->mapFromScene(item->scenePos());
    zdtest::SendMouse(view->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(view->KeyFrameEditor()->IsEditing());
    reference.RemoveKeyFrame(keyFrame, *model);
    EXPECT_TRUE(view->KeyFrameItemsOf(keyFrame).empty());
    EXPECT_EQ(view->DraggedKeyFrameItemCount(), 1);
    EXPECT_EQ(item->opacity(), 0.0);
    reference.InsertKeyFrame(keyFrame, *model);
    ASSERT_EQ(view->KeyFrameItemsOf(keyFrame).size(), 1u);
    EXPECT_EQ(view->KeyFrameItemsOf(keyFrame).front(), item);
    EXPECT_EQ(item->opacity(), 1.0);
    EXPECT_EQ(view->DraggedKeyFrameItemCount(), 0);
    zdtest::SendMouse(view->viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(view->KeyFrameEditor()->IsEditing());
    EXPECT_EQ(view->KeyFrameItemsOf(keyFrame).front(), item);

    // Not back by the release: the item goes.
    zdtest::SendMouse(view->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(view->KeyFrameEditor()->IsEditing());
    reference.RemoveKeyFrame(keyFrame, *model);
    EXPECT_EQ(view->DraggedKeyFrameItemCount(), 1);
    zdtest::SendMouse(view->viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(view->DraggedKeyFrameItemCount(), 0);
    EXPECT_TRUE(view->KeyFrameItemsOf(keyFrame).empty());
}

TEST_F(ClipValueGraph, ACtrlDragOfAKeyFrameInTimeLeavesExactlyOneCopyAtItsStart)
{
    const auto reference = Reference(clip, "opacity");
    const auto keyFrame = InsertOpacityKeyFrame();
    Open();
    SequenceTimelineGpxView* view = VideoView();
    ZoomTo(view, 0.5); // 20 pixels a frame
    ValueGraphKeyFrameGraphicsItem* item = view->KeyFrameItemsOf(keyFrame).front();
    const QPoint at = view->mapFromScene(item->scenePos());
    const int before = Stack().index();
    // Ctrl is down at the press: the application's modifiers say so.
    QTest::keyPress(view->viewport(), Qt::Key_Control, Qt::ControlModifier);
    zdtest::SendMouse(view->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton,
                      Qt::ControlModifier);
    ASSERT_TRUE(view->KeyFrameEditor()->IsEditing());
    for (int step = 1; step <= 6; ++step)
        zdtest::SendMouse(view->viewport(), QEvent::MouseMove, at + QPoint(step * 10, 0), Qt::NoButton, Qt::LeftButton,
                          Qt::ControlModifier);
    zdtest::SendMouse(view->viewport(), QEvent::MouseButtonRelease, at + QPoint(60, 0), Qt::LeftButton, Qt::NoButton,
                      Qt::ControlModifier);
    QTest::keyRelease(view->viewport(), Qt::Key_Control, Qt::NoModifier);

    const auto keyFrames = reference.KeyFrameVector();
    ASSERT_EQ(keyFrames.size(), 2u);
    std::vector<int> times;
    for (const auto& each : keyFrames)
        times.push_back(each->Time());
    std::sort(times.begin(), times.end());
    EXPECT_EQ(times.front(), 800); // the copy, where the drag began
    EXPECT_EQ(times.back(), 800 + 3 * 40); // three frames on at 25 frames a second
    EXPECT_EQ(keyFrame->Time(), times.back()); // the dragged key frame itself moved
    EXPECT_GT(Stack().index(), before);
    // Every key frame has its item, the copy too, and nothing is left over from the drag.
    for (const auto& each : keyFrames)
        EXPECT_EQ(view->KeyFrameItemsOf(each).size(), 1u);
    EXPECT_EQ(view->DraggedKeyFrameItemCount(), 0);
    while (Stack().index() > before)
        Stack().undo();
    ASSERT_EQ(reference.KeyFrameVector().size(), 1u);
    EXPECT_EQ(reference.KeyFrameVector().front()->Time(), 800);
}

TEST_F(ClipValueGraph, ADoubleClickOnAKeyFrameMovesThePlayheadOntoItAndOpensNoClip)
{
    const auto keyFrame = InsertOpacityKeyFrame();
    const auto reference = Reference(clip, "opacity");
    const auto later =
        ledra::KeyFrame::Create(1200, ledra::PropertyValue(80.0f), reference.KeyFrames().DefaultTemporalType());
    reference.InsertKeyFrame(later, *model);
    Open();
    SequenceTimelineGpxView* view = VideoView();
    ZoomTo(view, 0.5);
    QSignalSpy opened(view, &SequenceTimelineGpxView::SignalObjectDoubleClicked);
    const auto doubleClick = [view](const QPoint& at) {
        zdtest::SendMouse(view->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        zdtest::SendMouse(view->viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        zdtest::SendMouse(view->viewport(), QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        zdtest::SendMouse(view->viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    };
    model->SetPlayheadFrame(0, false);
    ASSERT_EQ(view->KeyFrameItemsOf(keyFrame).size(), 1u);
    const QPoint point = view->mapFromScene(view->KeyFrameItemsOf(keyFrame).front()->scenePos());
    doubleClick(point);
    // 800 ms is frame 20 of the clip at 25 frames a second; the clip starts at 10.
    EXPECT_EQ(model->PlayheadFrame(), 30);
    EXPECT_EQ(opened.count(), 0);

    // The later one, 1200 ms: frame 30 of the clip.
    ASSERT_EQ(view->KeyFrameItemsOf(later).size(), 1u);
    doubleClick(view->mapFromScene(view->KeyFrameItemsOf(later).front()->scenePos()));
    EXPECT_EQ(model->PlayheadFrame(), 40);
    EXPECT_EQ(opened.count(), 0);

    // The clip's title band, away from its curve, opens the clip instead and leaves the playhead.
    model->SetPlayheadFrame(5, false);
    const QRectF bar = view->ClipSceneRect(clip->ID());
    doubleClick(view->mapFromScene(QPointF(bar.center().x(), bar.top() + 6)));
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.front().front().value<qvtl::QvID>(), clip->ID());
    EXPECT_EQ(model->PlayheadFrame(), 5);
}

TEST_F(ClipValueGraph, APressOnOneOfTwoSelectedKeyFramesDragsBothInTimeAndUndoPutsThemBack)
{
    const auto reference = Reference(clip, "opacity");
    const auto keyFrames = InsertThreeOpacityKeyFrames();
    const auto& [first, second, third] = keyFrames;
    Open();
    SequenceTimelineGpxView* view = VideoView();
    ZoomTo(view, 0.5); // 20 pixels a frame
    ASSERT_EQ(view->KeyFrameItemsOf(first).size(), 1u);
    ASSERT_EQ(view->KeyFrameItemsOf(second).size(), 1u);
    ValueGraphKeyFrameGraphicsItem* pressed = view->KeyFrameItemsOf(first).front();
    // The first two selected in the scene, as a band or Ctrl clicks leave them; the third not.
    pressed->setSelected(true);
    view->KeyFrameItemsOf(second).front()->setSelected(true);
    ASSERT_EQ(ui::common::TimelineSelection::KeyFrames(*model).size(), 2u);
    const int before = Stack().index();
    const QPoint at = view->mapFromScene(pressed->scenePos());
    zdtest::SendMouse(view->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(view->KeyFrameEditor()->IsEditing());
    for (int step = 1; step <= 4; ++step)
        zdtest::SendMouse(view->viewport(), QEvent::MouseMove, at + QPoint(step * 10, 0), Qt::NoButton, Qt::LeftButton);
    zdtest::SendMouse(view->viewport(), QEvent::MouseButtonRelease, at + QPoint(40, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(view->KeyFrameEditor()->IsEditing());
    // Two frames on at 25 frames a second: 80 ms each; no copy is left behind without Ctrl.
    ASSERT_EQ(reference.KeyFrameVector().size(), 3u);
    EXPECT_EQ(first->Time(), 880);
    EXPECT_EQ(second->Time(), 1280);
    EXPECT_EQ(third->Time(), 1600) << "an unselected key frame stays";
    EXPECT_GT(Stack().index(), before);
    while (Stack().index() > before)
        Stack().undo();
    EXPECT_EQ(first->Time(), 800);
    EXPECT_EQ(second->Time(), 1200);
    EXPECT_EQ(third->Time(), 1600);
}

TEST_F(ClipValueGraph, AnAltDragOfTheLastOfThreeSelectedKeyFramesScalesThemFromTheFirstAndUndoPutsThemBack)
{
    const auto reference = Reference(clip, "opacity");
    const auto keyFrames = InsertThreeOpacityKeyFrames();
    const auto& [first, second, third] = keyFrames;
    Open();
    SequenceTimelineGpxView* view = VideoView();
    ZoomTo(view, 0.5); // 20 pixels a frame
    for (const auto& keyFrame : {first, second, third}) {
        ASSERT_EQ(view->KeyFrameItemsOf(keyFrame).size(), 1u);
        view->KeyFrameItemsOf(keyFrame).front()->setSelected(true);
    }
    ValueGraphKeyFrameGraphicsItem* pressed = view->KeyFrameItemsOf(third).front();
    const int before = Stack().index();
    const QPoint at = view->mapFromScene(pressed->scenePos());
    // Alt is down at the press: the application's modifiers say so.
    QTest::keyPress(view->viewport(), Qt::Key_Alt, Qt::AltModifier);
    zdtest::SendMouse(view->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::AltModifier);
    ASSERT_TRUE(view->KeyFrameEditor()->IsEditing());
    EXPECT_TRUE(view->KeyFrameEditor()->IsScaling());
    // Six frames to the right; the pointer wanders up as well, which a scale ignores.
    for (int step = 1; step <= 6; ++step)
        zdtest::SendMouse(view->viewport(), QEvent::MouseMove, at + QPoint(step * 20, -step * 4), Qt::NoButton,
                          Qt::LeftButton, Qt::AltModifier);
    zdtest::SendMouse(view->viewport(), QEvent::MouseButtonRelease, at + QPoint(120, -24), Qt::LeftButton, Qt::NoButton,
                      Qt::AltModifier);
    QTest::keyRelease(view->viewport(), Qt::Key_Alt, Qt::NoModifier);
    EXPECT_FALSE(view->KeyFrameEditor()->IsEditing());

    // At 25 frames a second the span from the first (clip frame 20) to the pressed one (40)
    // grows to 26 frames: the pressed one lands on 46 (1840 ms), the middle one halfway, on 33
    // (1320 ms); the first is the anchor. No value changes.
    ASSERT_EQ(reference.KeyFrameVector().size(), 3u);
    EXPECT_EQ(first->Time(), 800);
    EXPECT_EQ(second->Time(), 1320);
    EXPECT_EQ(third->Time(), 1840);
    EXPECT_EQ(boost::get<float>(first->Value()), 50.0f);
    EXPECT_EQ(boost::get<float>(second->Value()), 80.0f);
    EXPECT_EQ(boost::get<float>(third->Value()), 20.0f);
    // The items stand where their key frames are now.
    const auto itemFrame = [view](const std::shared_ptr<ledra::KeyFrame>& keyFrame) {
        return view->KeyFrameItemsOf(keyFrame).front()->x() / 40.0;
    };
    EXPECT_DOUBLE_EQ(itemFrame(second) - itemFrame(first), 13.0);
    EXPECT_DOUBLE_EQ(itemFrame(third) - itemFrame(first), 26.0);
    EXPECT_GT(Stack().index(), before);
    while (Stack().index() > before)
        Stack().undo();
    EXPECT_EQ(first->Time(), 800);
    EXPECT_EQ(second->Time(), 1200);
    EXPECT_EQ(third->Time(), 1600);
}

TEST_F(ClipValueGraph, HandlesShowOnlyForSetControlPointsOfTheSelectedKeyFrameAndItsNeighboursFacingSides)
{
    const auto reference = Reference(clip, "opacity");
    const auto type = reference.KeyFrames().DefaultTemporalType();
    const auto first = ledra::KeyFrame::Create(400, ledra::PropertyValue(20.0f), type);
    const auto middle = ledra::KeyFrame::Create(800, ledra::PropertyValue(50.0f), type);
    const auto last = ledra::KeyFrame::Create(1200, ledra::PropertyValue(80.0f), type);
    for (const auto& keyFrame : {first, middle, last})
        reference.InsertKeyFrame(keyFrame, *model);
    middle->SetTemporalIncomingControlPoint({-100.0f, 0.0f}); // sign ignored, one component enough
    last->SetTemporalIncomingControlPoint({-100.0f, 5.0f});
    first->SetTemporalIncomingControlPoint({-100.0f, 5.0f}); // not the facing side
    Open();
    SequenceTimelineGpxView* view = VideoView();
    const auto handles = [view](const ledra::KeyFramePtr& keyFrame) {
        ValueGraphKeyFrameGraphicsItem* item = view->KeyFrameItemsOf(keyFrame).front();
        return std::make_pair(item->IncomingHandle()->isVisible(), item->OutgoingHandle()->isVisible());
    };
    SelectIds({{ui::common::TypeKeyFrame, {middle->ID()}}});
    EXPECT_TRUE(view->KeyFrameItemsOf(middle).front()->isSelected());
    EXPECT_EQ(handles(middle), std::make_pair(true, false));
    EXPECT_EQ(handles(first), std::make_pair(false, false));
    EXPECT_EQ(handles(last), std::make_pair(true, false));

    // The predecessor's outgoing handle once its control point is set; none without a selection.
    first->SetTemporalOutgoingControlPoint({100.0f, 0.0f});
    view->UpdateKeyFrameHandles();
    EXPECT_EQ(handles(first), std::make_pair(false, true));
    SelectIds({});
    for (const auto& keyFrame : {first, middle, last})
        EXPECT_EQ(handles(keyFrame), std::make_pair(false, false));
}

TEST_F(ClipValueGraph, DraggingAHandleIsOneControlPointStepThatUndoReverts)
{
    const auto reference = Reference(clip, "opacity");
    const auto type = reference.KeyFrames().DefaultTemporalType();
    const auto first = ledra::KeyFrame::Create(400, ledra::PropertyValue(20.0f), type);
    const auto middle = ledra::KeyFrame::Create(800, ledra::PropertyValue(50.0f), type);
    for (const auto& keyFrame : {first, middle})
        reference.InsertKeyFrame(keyFrame, *model);
    const qvtl::matl::QvVector2_32f before{-200.0f, 0.0f};
    middle->SetTemporalIncomingControlPoint(before);
    Open();
    SequenceTimelineGpxView* view = VideoView();
    ZoomTo(view, 2.0);
    SelectIds({{ui::common::TypeKeyFrame, {middle->ID()}}});
    QGraphicsItem* handle = view->KeyFrameItemsOf(middle).front()->IncomingHandle();
    ASSERT_TRUE(handle->isVisible());
    view->viewport()->repaint();
    const QPoint from = view->mapFromScene(handle->sceneBoundingRect().center());
    const int count = Stack().count();
    // Further out and upwards.
    zdtest::SendDrag(view->viewport(), from, from + QPoint(-20, -10), Qt::NoModifier, 5);
    ASSERT_EQ(Stack().count(), count + 1);
    EXPECT_EQ(Stack().text(Stack().index() - 1), "Set Keyframe Control Point(s)");
    const auto after = middle->TemporalIncomingControlPoint();
    EXPECT_LT(after.x, before.x) << "the handle reaches further back in time";
    EXPECT_GT(after.y, before.y) << "and above the key frame's value";
    Stack().undo();
    EXPECT_EQ(middle->TemporalIncomingControlPoint(), before);
}

TEST_F(ClipValueGraph, AnyToolButSelectionDisablesCurvesAndKeyFrames)
{
    const auto keyFrame = InsertOpacityKeyFrame();
    Open();
    ValueGraphCurveGraphicsItem* curve = VideoView()->CurveItem(clip->ID());
    ValueGraphKeyFrameGraphicsItem* item = VideoView()->KeyFrameItemsOf(keyFrame).front();
    for (int tool : {1002, 1003, 1005, 1000, 1008, 1000}) {
        SCOPED_TRACE(tool);
        model->SetTimelineTool(tool);
        EXPECT_EQ(curve->isEnabled(), tool == 1000);
        EXPECT_EQ(item->isEnabled(), tool == 1000);
        EXPECT_EQ(AudioView()->CurveItem(sound->ID())->isEnabled(), tool == 1000);
    }
    // A curve made under another tool starts disabled.
    model->SetTimelineTool(1002);
    const ClipPtr later = Add(Video(0), 100, 140);
    ui::common::InsertMsg inserted(ui::common::TypeVisualClip, later, Video(0)->ID(), 1);
    model->Notify(inserted);
    ASSERT_TRUE(VideoView()->CurveItem(later->ID()));
    EXPECT_FALSE(VideoView()->CurveItem(later->ID())->isEnabled());
}

TEST_F(ClipValueGraph, TheTipNamesTheOwnerAndPropertyWithTheFrameAndTwoDecimals)
{
    clip->SetName(std::wstring(200, L'x'));
    Open();
    SequenceTimelineGpxView* view = VideoView();
    view->SetTimeFormat(1001);
    const QString text = view->GraphToolTipText(clip->ID(), "opacity", 30, ledra::PropertyValue(42.5f));
    const QStringList lines = text.split('\n');
    ASSERT_EQ(lines.size(), 3);
    const QString owner = lines[0].section(" > ", 0, 0);
    EXPECT_TRUE(owner.contains(QChar(0x2026))) << owner.toStdString(); // elided in the middle
    EXPECT_LE(view->fontMetrics().horizontalAdvance(owner), 250);
    EXPECT_FALSE(lines[0].section(" > ", 1).isEmpty());
    EXPECT_EQ(lines[1], "Frame: 30");
    EXPECT_EQ(lines[2], "42.50 ");
    view->SetTimeFormat(1000);
    const QString timed = view->GraphToolTipText(clip->ID(), "opacity", 30, ledra::PropertyValue(42.5f));
    EXPECT_EQ(timed.split('\n').value(1), "00:00:01:05");
}

} // namespace

TEST_F(ClipValueGraph, KeyFramesSelectedInTheSceneSelectTheirPropertyRowsOnceEach)
{
    const auto reference = Reference(clip, "opacity");
    const auto keyFrames = InsertThreeOpacityKeyFrames();
    const auto& [first, second, third] = keyFrames;
    const ClipPtr later = Add(Video(0), 100, 150);
    const auto laterReference = Reference(later, "opacity");
    const auto laterKey =
        ledra::KeyFrame::Create(800, ledra::PropertyValue(30.0f), laterReference.KeyFrames().DefaultTemporalType());
    laterReference.InsertKeyFrame(laterKey, *model);
    Open();
    SequenceTimelineGpxView* view = VideoView();
    for (const auto& key : {first, second, third, laterKey})
        ASSERT_EQ(view->KeyFrameItemsOf(key).size(), 1u);
    const auto rowOf = [&](const std::shared_ptr<ledra::KeyFrame>& key) {
        const auto row = model->FindKeyFrameEntry(key);
        return row ? row->ID() : qvtl::QvID::Null();
    };
    const qvtl::QvID opacityRow = rowOf(first);
    const qvtl::QvID laterRow = rowOf(laterKey);
    ASSERT_FALSE(opacityRow.IsNull());
    ASSERT_FALSE(laterRow.IsNull());
    ASSERT_NE(opacityRow, laterRow);
    const auto ids = [](QList<qvtl::QvID> list) {
        std::sort(list.begin(), list.end(),
                  [](const qvtl::QvID& a, const qvtl::QvID& b) { return a.ToStdString() < b.ToStdString(); });
        return list;
    };

    struct Case {
        const char* what;
        std::vector<std::shared_ptr<ledra::KeyFrame>> selected;
        bool withClip;
        QList<qvtl::QvID> rows;
    };
    const std::vector<Case> cases = {
        {"one key frame", {first}, false, {opacityRow}},
        {"two of one curve", {first, third}, false, {opacityRow}},
        {"one on each clip", {second, laterKey}, false, {opacityRow, laterRow}},
        {"with the clip bar", {first, laterKey}, true, {opacityRow, laterRow}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->scene()->clearSelection();
        for (const auto& key : c.selected)
            view->KeyFrameItemsOf(key).front()->setSelected(true);
        if (c.withClip)
            view->ClipItem(clip->ID())->setSelected(true);
        QList<qvtl::QvID> keys;
        for (const auto& key : c.selected)
            keys.append(key->ID());
        const auto selection = model->Selection();
        EXPECT_EQ(ids(selection.value(ui::common::TypeKeyFrame)), ids(keys));
        EXPECT_EQ(ids(selection.value(ui::common::TypePropertyRow)), ids(c.rows));
        EXPECT_EQ(selection.value(ui::common::TypeVisualClip),
                  c.withClip ? QList<qvtl::QvID>{clip->ID()} : QList<qvtl::QvID>{});
    }
    view->scene()->clearSelection();
    EXPECT_TRUE(model->Selection().value(ui::common::TypePropertyRow).isEmpty());
    EXPECT_TRUE(model->Selection().value(ui::common::TypeKeyFrame).isEmpty());
}
