// The sequence timelines of the real panel: the stacking of the rows with the master and proxy
// rows, clips that follow inserts, removals and moves through the model, the deferred refresh,
// track locking, and the painted clip bars under the application's style sheet.

#include "../SequenceFootage.h"
#include "../SequenceModelFixture.h"
#include "../SequenceWidgetSupport.h"
#include "TimelineZoom.h"

#include "commands/AssetEditCommands.h"
#include "commands/ClipCommands.h"
#include "commands/InsertEffectInstanceCmd.h"
#include "commands/LockTracksCmd.h"
#include "commands/RemoveObjectCmd.h"
#include "commands/RemoveTrackCmd.h"
#include "commands/ResizeObjectCmd.h"
#include "common/AssetInfo.h"
#include "common/AssetUtilities.h"
#include "common/ColorLabel.h"
#include "common/ColorLabelManager.h"
#include "common/CommandProcessor.h"
#include "common/DataField.h"
#include "common/ExpandMsg.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/KeyFrameFieldChangeMsg.h"
#include "common/TimelineItem.h"
#include "common/application/KespApplication.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/plugin/AbstractPlugin.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/testing/TestPluginManager.h"
#include "engines/zelk/BuiltInEffects.h"
#include "sequence/EditorSequenceWidget.h"
#include "sequence/SequenceActions.h"
#include "sequence/SequenceCommon.h"
#include "sequence/timeline/SequenceObjectGpxItem.h"
#include "sequence/timeline/SequenceTimelineGpxView.h"
#include "sequence/timeline/SequenceTrackGpxItem.h"
#include "sequence/timeline/TransitionGpxItem.h"
#include "sequence/timeline/headers/AudioTrackListGpxView.h"
#include "support/QtTestEnvironment.h"
#include "support/SentMouse.h"
#include "timeline/Snapping.h"
#include "widgets/IndicatorGpxItem.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsScene>
#include <QPaintEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QSplitter>
#include <QStyleOptionGraphicsItem>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

using namespace kesp;
using kesp::ui::sequence::EditorSequenceWidget;
using kesp::ui::sequence::SequenceClipGpxItem;
using kesp::ui::sequence::SequenceTimelineGpxView;

namespace {

void ZoomIn(SequenceTimelineGpxView* view);

class SequenceTimelineView : public zdtest::SequenceModelFixture {
protected:
    void SetUp() override
    {
        zdtest::SequenceModelFixture::SetUp();
        project->Assets().All().PushBack(plane);
        const auto sequence = project->Sequence();
        while (!sequence->VideoTracks().empty())
            sequence->RemoveTrack(sequence->VideoTracks().front()->ID());
        while (!sequence->AudioTracks().empty())
            sequence->RemoveTrack(sequence->AudioTracks().front()->ID());
        for (int i = 0; i < 3; ++i)
            sequence->InsertVideoTrack(i, ledra::VideoTrack::Create(L"V" + std::to_wstring(i + 1)));
        for (int i = 0; i < 2; ++i)
            sequence->InsertAudioTrack(i, ledra::AudioTrack::Create(L"A" + std::to_wstring(i + 1)));
        clip = Add(Video(0), 10, 40);
        sound = Add<ledra::AssetAudioObject>(Audio(0), 10, 40);
    }
    void TearDown() override
    {
        widget.reset();
        qApp->setStyleSheet(QString());
    }
    void Open() { zdtest::ShowSequenceWidget(widget, model, 1400); }
    SequenceTimelineGpxView* VideoView() const { return widget->VideoTimeline(); }
    /// The video view of a 1,000-frame sequence, zoomed in, with the clip selected: where the
    /// hover cases move the pointer.
    SequenceTimelineGpxView* OpenForHover()
    {
        project->Sequence()->Settings().SetFrameCount(1000);
        Open();
        auto* view = VideoView();
        ZoomIn(view);
        Select({clip});
        QTest::qWait(50);
        return view;
    }
    /// The point of `view` at `frame`, `dx` pixels on, in the middle of the clip's row.
    QPoint OnClipRow(SequenceTimelineGpxView* view, int frame, int dx = 0) const
    {
        auto* row = view->TrackRowItem(Video(0)->ID());
        const int y = view->mapFromScene(view->ClipSceneRect(clip->ID()).center()).y();
        return QPoint(view->mapFromScene(row->mapToScene(frame * 40.0, 0)).x() + dx, y);
    }
    /// Moves the pointer to `at` on `view`; the override cursor shown then, if any.
    static std::optional<QCursor> HoverAt(SequenceTimelineGpxView* view, const QPoint& at)
    {
        zdtest::SendMouse(view->viewport(), QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        const QCursor* shown = QApplication::overrideCursor();
        return shown ? std::optional<QCursor>(*shown) : std::nullopt;
    }
    SequenceTimelineGpxView* AudioView() const { return widget->AudioTimeline(); }
    /// The y of a track's row in its view's content.
    static double RowY(SequenceTimelineGpxView* view, const std::shared_ptr<ledra::AbstractSequenceTrack>& track)
    {
        auto* row = view->TrackRowItem(track->ID());
        return row ? row->y() : -1.0;
    }
    QUndoStack& Stack() const { return *document->CommandProcessor().UndoStack(); }
    void Push(ui::common::AbstractCommand* command) { document->CommandProcessor().Push(command); }

    ClipPtr clip;
    ClipPtr sound;
    std::unique_ptr<EditorSequenceWidget> widget;
};

} // namespace

TEST_F(SequenceTimelineView, RowsStackByKindWithTheMasterAndProxyRows)
{
    struct Row {
        int size;
        int height;
    };
    const Row rows[] = {{ledra::EditorSequence::PreviewSize_Small, 24},
                        {ledra::EditorSequence::PreviewSize_Medium, 48},
                        {ledra::EditorSequence::PreviewSize_Large, 80},
                        {ledra::EditorSequence::PreviewSize_ExtraLarge, 145}};
    Open();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.height);
        project->Sequence()->SetSequenceVideoTrackPreviewSize(row.size);
        project->Sequence()->SetSequenceAudioTrackPreviewSize(row.size);
        model->Reset();
        VideoView()->RebuildTrackItems();
        AudioView()->RebuildTrackItems();
        const double h = row.height;
        // Video: V1 at the bottom, the proxy row (hidden) takes no space; content one pixel down.
        EXPECT_EQ(RowY(VideoView(), Video(2)), 0.0);
        EXPECT_EQ(RowY(VideoView(), Video(1)), h);
        EXPECT_EQ(RowY(VideoView(), Video(0)), 2 * h);
        EXPECT_EQ(VideoView()->ContentItem()->y(), 1.0);
        EXPECT_EQ(VideoView()->ContentItem()->rect().height(), 3 * h);
        EXPECT_EQ(VideoView()->TrackRowItem(Video(0)->ID())->rect().height(), h);
        EXPECT_EQ(VideoView()->ClipItem(clip->ID())->rect().height(), h - 2);
        // Audio: A1, A2, the master track, then the proxy row.
        EXPECT_EQ(RowY(AudioView(), Audio(0)), 0.0);
        EXPECT_EQ(RowY(AudioView(), Audio(1)), h);
        EXPECT_EQ(RowY(AudioView(), project->Sequence()->AudioMasterTrack()), 2 * h);
        EXPECT_EQ(AudioView()->ContentItem()->rect().height(), 3 * h);

        // The proxy row shown: on top of the video rows, after the master on the audio view.
        QSignalSpy shown(VideoView(), &SequenceTimelineGpxView::ProxyTrackVisibilityChanged);
        VideoView()->SetProxyTrackVisible(true);
        AudioView()->SetProxyTrackVisible(true);
        VideoView()->RebuildTrackItems();
        AudioView()->RebuildTrackItems();
        ASSERT_EQ(shown.count(), 1);
        EXPECT_TRUE(shown.at(0).at(0).toBool());
        EXPECT_EQ(VideoView()->ProxyTrackItem()->y(), 0.0);
        EXPECT_EQ(RowY(VideoView(), Video(2)), h);
        EXPECT_EQ(RowY(VideoView(), Video(0)), 3 * h);
        EXPECT_EQ(AudioView()->ProxyTrackItem()->y(), 3 * h);
        EXPECT_EQ(AudioView()->ContentItem()->rect().height(), 4 * h);
        VideoView()->SetProxyTrackVisible(false);
        AudioView()->SetProxyTrackVisible(false);
        ASSERT_EQ(shown.count(), 2);
        EXPECT_FALSE(shown.at(1).at(0).toBool());
    }
}

TEST_F(SequenceTimelineView, ALocalDispatchLaysNothingOut)
{
    Open();
    const double before = RowY(VideoView(), Video(0));
    project->Sequence()->SetSequenceVideoTrackPreviewSize(ledra::EditorSequence::PreviewSize_ExtraLarge);
    model->SetDispatchMode(ui::common::CommonModel::DispatchLocal);
    VideoView()->RebuildTrackItems();
    EXPECT_EQ(RowY(VideoView(), Video(0)), before);
    model->SetDispatchMode(ui::common::CommonModel::DispatchBroadcast);
    VideoView()->RebuildTrackItems();
    EXPECT_EQ(RowY(VideoView(), Video(0)), 2 * 145.0);
}

TEST_F(SequenceTimelineView, ClipItemsFollowInsertsRemovalsAndMovesOfTheModel)
{
    Open();
    auto* video = VideoView();
    ASSERT_TRUE(video->ClipItem(clip->ID()));
    EXPECT_FALSE(video->ClipItem(sound->ID())) << "audio clips only on the audio view";
    EXPECT_TRUE(AudioView()->ClipItem(sound->ID()));
    EXPECT_FALSE(AudioView()->ClipItem(clip->ID()));
    auto* item = video->ClipItem(clip->ID());
    EXPECT_EQ(item->zValue(), 3000.0);
    EXPECT_EQ(item->data(100).value<qvtl::QvID>(), clip->ID());
    EXPECT_EQ(item->Row(), video->TrackRowItem(Video(0)->ID()));

    // Insert: the item appears at once on the row of its track, with its handles.
    auto added = ledra::AssetVisualObject::Create(plane);
    added->SetFrames(0, 1);
    Push(new ui::common::InsertObjectCmd(model, added, Video(1), 50, 70));
    auto* inserted = video->ClipItem(added->ID());
    ASSERT_TRUE(inserted);
    EXPECT_EQ(inserted->Row(), video->TrackRowItem(Video(1)->ID()));
    EXPECT_EQ(inserted->rect().left(), 50 * 40.0);
    EXPECT_EQ(inserted->rect().width(), 20 * 40.0);
    ASSERT_TRUE(video->HandlesItem(added->ID()));
    EXPECT_EQ(video->HandlesItem(added->ID())->parentItem(), inserted->Row());

    // Move to another track and frame: the same item changes row and place.
    Push(new ui::common::MoveObjectCmd(model, added, Video(1), Video(2), 80));
    ASSERT_TRUE(video->ClipItem(added->ID()));
    EXPECT_EQ(video->ClipItem(added->ID())->Row(), video->TrackRowItem(Video(2)->ID()));
    EXPECT_EQ(video->ClipItem(added->ID())->rect().left(), 80 * 40.0);
    EXPECT_EQ(video->HandlesItem(added->ID())->parentItem(), video->TrackRowItem(Video(2)->ID()));
    Stack().undo();
    EXPECT_EQ(video->ClipItem(added->ID())->Row(), video->TrackRowItem(Video(1)->ID()));
    EXPECT_EQ(video->ClipItem(added->ID())->rect().left(), 50 * 40.0);

    // Remove: item and handles go; undo brings them back.
    Push(new ui::common::RemoveObjectCmd(model, added, Video(1)));
    EXPECT_FALSE(video->ClipItem(added->ID()));
    EXPECT_FALSE(video->HandlesItem(added->ID()));
    Stack().undo();
    EXPECT_TRUE(video->ClipItem(added->ID()));
    EXPECT_TRUE(video->HandlesItem(added->ID()));
    EXPECT_EQ(video->ClipItemCount(), 2);
}

TEST_F(SequenceTimelineView, ATrackRemovedTakesExactlyItsClipsItemsAndUndoBringsThemBack)
{
    // Enough clips on each track that the view's tables hold their entries in long runs: taking
    // one track's clips out must leave every other clip findable.
    std::vector<decltype(clip)> clips[3];
    clips[0].push_back(clip);
    for (int t = 0; t < 3; ++t)
        for (int i = 0; i < 60; ++i)
            if (t != 0 || i != 0)
                clips[t].push_back(Add(Video(t), 100 + i * 20, 100 + i * 20 + 9));
    Open();
    auto* video = VideoView();
    ASSERT_EQ(video->ClipItemCount(), 180);
    const auto findable = [&](int track) {
        int found = 0;
        for (const auto& each : clips[track]) {
            auto* item = video->ClipItem(each->ID());
            auto* handles = video->HandlesItem(each->ID());
            if (item && handles && item->Clip() == each)
                ++found;
        }
        return found;
    };
    const auto middle = Video(1);
    Push(new ui::common::RemoveTrackCmd(model, middle, project->Sequence()));
    EXPECT_EQ(video->ClipItemCount(), 120);
    EXPECT_EQ(findable(0), 60);
    EXPECT_EQ(findable(2), 60);
    for (const auto& each : clips[1]) {
        EXPECT_FALSE(video->ClipItem(each->ID()));
        EXPECT_FALSE(video->HandlesItem(each->ID()));
    }
    Stack().undo();
    EXPECT_EQ(video->ClipItemCount(), 180);
    for (int t = 0; t < 3; ++t)
        EXPECT_EQ(findable(t), 60) << "track " << t;
    // One clip of the middle track removed on its own: the others stay where they were found.
    Push(new ui::common::RemoveObjectCmd(model, clips[1][30], Video(1)));
    EXPECT_EQ(video->ClipItemCount(), 179);
    EXPECT_FALSE(video->ClipItem(clips[1][30]->ID()));
    EXPECT_FALSE(video->HandlesItem(clips[1][30]->ID()));
    EXPECT_EQ(findable(1), 59);
    EXPECT_EQ(findable(0) + findable(2), 120);
}

TEST_F(SequenceTimelineView, AClipOfAnotherSequenceGetsNoItemAndItsFieldsAreIgnored)
{
    Open();
    auto stranger = ledra::AssetVisualObject::Create(plane);
    stranger->SetFrames(0, 10);
    stranger->SetParentTrackID(Video(0)->ID());
    stranger->SetParentSequenceID(qvtl::QvID::Generate());
    ui::common::InsertMsg insert(ui::common::TypeVisualClip, ClipPtr(stranger), Video(0)->ID(), 0);
    model->Notify(insert);
    EXPECT_FALSE(VideoView()->ClipItem(stranger->ID()));
    EXPECT_EQ(VideoView()->ClipItemCount(), 1);
}

TEST_F(SequenceTimelineView, ABurstOfClipChangesRefreshesOnce)
{
    Open();
    QTest::qWait(20);
    const int before = VideoView()->ClipRefreshCount();
    for (int i = 0; i < 200; ++i) {
        ui::common::FieldChangeMsg change;
        change.type = ui::common::TypeVisualClip;
        change.id = clip->ID();
        change.object = clip;
        change.field = ui::common::FieldClipEnd;
        model->Notify(change);
    }
    QTest::qWait(20);
    EXPECT_EQ(VideoView()->ClipRefreshCount(), before + 1);
}

TEST_F(SequenceTimelineView, AFaultyPayloadLeavesTheItemsAndRaisesNothing)
{
    Open();
    // A clip insert whose payload is not a clip, as the dispatch hands it on: the view warns and
    // keeps what it shows. The same fault warns once however often it comes.
    zdtest::ExpectQtMessage warnings(QStringLiteral("bad_any_cast"));
    ui::common::InsertMsg insert(ui::common::TypeVisualClip, clip, Video(0)->ID(), 0);
    insert.object = boost::any(42);
    EXPECT_NO_THROW(VideoView()->OnMessage(insert));
    ui::common::InsertMsg track(ui::common::TypeVideoTrack,
                                std::static_pointer_cast<ledra::AbstractSequenceTrack>(Video(0)),
                                project->Sequence()->ID(), 0);
    track.object = boost::any(42);
    EXPECT_NO_THROW(VideoView()->OnMessage(track));
    EXPECT_NO_THROW(VideoView()->OnMessage(insert));
    EXPECT_LE(warnings.Count(), 1);
    EXPECT_EQ(VideoView()->ClipItemCount(), 1);
    EXPECT_TRUE(VideoView()->ClipItem(clip->ID()));
}

namespace {

/// White at alpha 128 over a colour, as the hatch lines of a locked row are drawn.
QColor Hatched(const QColor& under)
{
    const auto blend = [](int c) { return c + ((255 - c) * 128 + 127) / 255; };
    return QColor(blend(under.red()), blend(under.green()), blend(under.blue()));
}

bool Near(QRgb pixel, const QColor& expected, int tolerance = 3)
{
    return std::abs(qRed(pixel) - expected.red()) <= tolerance
        && std::abs(qGreen(pixel) - expected.green()) <= tolerance
        && std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}

} // namespace

TEST_F(SequenceTimelineView, TheStyledBarShowsItsColourBorderAndTitleAndALockedRowIsHatched)
{
    qApp->setStyleSheet(ui::common::KespApplication::StyleSheet(QString(), false));
    clip->SetName(L"Interview take one");
    Open();
    auto* view = VideoView();
    EXPECT_EQ(view->VideoObjectItemBrush().color(), QColor(43, 63, 97));
    EXPECT_EQ(view->AudioObjectItemBrush().color(), QColor(0, 66, 52));
    EXPECT_EQ(view->ObjectItemSelectedBrush().color(), QColor(86, 104, 115));
    EXPECT_EQ(view->ObjectItemBorderColor(), QColor(27, 27, 27));
    EXPECT_EQ(view->TextColor(), QColor(204, 204, 204));
    EXPECT_EQ(view->SelectedTextColor(), QColor(223, 223, 223));
    EXPECT_EQ(view->font().pixelSize(), 11);

    const QColor body(43, 63, 97);
    const QColor border(27, 27, 27);
    const auto bar = [&] { return view->mapFromScene(view->ClipItem(clip->ID())->sceneBoundingRect()).boundingRect(); };
    const auto shown = [&] { return view->viewport()->grab().toImage(); };
    const QRect r = bar();
    ASSERT_GT(r.width(), 60);
    QImage image = shown();
    // Right of the name the bar is its plain colour (below the title row the plane's colour
    // fills it); its left edge is the border line.
    const QPoint plain(r.right() - 8, r.top() + 4);
    EXPECT_TRUE(Near(image.pixel(plain), body)) << std::hex << image.pixel(plain);
    EXPECT_TRUE(Near(image.pixel(r.left(), r.bottom() - 4), border, 6));
    // The title row holds light text pixels; the bar's remainder none.
    int light = 0;
    for (int x = r.left() + 5; x < std::min(r.right(), r.left() + 120); ++x)
        for (int y = r.top(); y < r.top() + 24; ++y)
            light += qGreen(image.pixel(x, y)) > 150 ? 1 : 0;
    EXPECT_GT(light, 10) << "the clip's name is drawn in the title row";

    // A selection paints the selected colour.
    Select({clip});
    QTRY_VERIFY(Near(shown().pixel(plain), QColor(86, 104, 115)));
    Select({});

    // Locking V1: the row and the clip are hatched, the other rows not.
    Push(new ui::common::LockTracksCmd(model, {Video(0)}, true));
    EXPECT_FALSE(view->TrackRowItem(Video(0)->ID())->isEnabled());
    EXPECT_FALSE(view->ClipItem(clip->ID())->isEnabled());
    QTest::qWait(50);
    image = shown();
    int hatched = 0;
    int unhatched = 0;
    for (int x = r.right() - 42; x < r.right() - 2; ++x) {
        for (int y = r.top() + 4; y < r.top() + 12; ++y) {
            const QRgb pixel = image.pixel(x, y);
            hatched += Near(pixel, Hatched(body), 8) ? 1 : 0;
            unhatched += Near(pixel, body) ? 1 : 0;
        }
    }
    // One pixel in eight of the back-diagonal pattern is a line.
    EXPECT_GT(hatched, 20) << "hatch lines cross the locked clip";
    EXPECT_GT(unhatched, 160) << "between the lines the bar keeps its colour";
    Stack().undo();
    EXPECT_TRUE(view->TrackRowItem(Video(0)->ID())->isEnabled());
    EXPECT_TRUE(view->ClipItem(clip->ID())->isEnabled());
}

TEST_F(SequenceTimelineView, ADragPastTheLastTrackShowsItsIndicatorOnTheProxyRow)
{
    Open();
    using ui::common::TimelineItem;
    auto* video = VideoView();
    QSignalSpy proxy(video, &SequenceTimelineGpxView::ProxyTrackVisibilityChanged);
    const auto Insert = [&](const std::shared_ptr<TimelineItem>& item) {
        ui::common::InsertMsg insert(ui::common::TypeTimelineItem, item, qvtl::QvID::Null(), 0);
        model->Notify(insert);
    };
    // A dragged asset at the index past the three video tracks: the proxy row shows it.
    auto dragged =
        std::make_shared<TimelineItem>(TimelineItem::DraggedAssetItem, ui::common::TypeVisualClip,
                                       qvtl::QvID::Generate(), QVariant(), 20, 10, 3, TimelineItem::VideoLane);
    Insert(dragged);
    ASSERT_TRUE(video->Indicator(dragged->ID()));
    EXPECT_EQ(video->Indicator(dragged->ID())->parentItem(), video->ProxyTrackItem());
    EXPECT_TRUE(video->ProxyTrackItem()->isVisible());
    ASSERT_EQ(proxy.count(), 1);
    EXPECT_TRUE(proxy.at(0).at(0).toBool());
    EXPECT_EQ(video->ProxyTrackItem()->y(), 0.0) << "the proxy row is on top of the video rows";
    EXPECT_FALSE(AudioView()->Indicator(dragged->ID())) << "a video-lane item is not the audio view's";

    // Hidden (field 5652): the last visible indicator of the proxy row goes, and so does the row.
    dragged->SetFlags(dragged->Flags() & ~TimelineItem::Visible);
    ui::common::FieldChangeMsg hidden;
    hidden.type = ui::common::TypeTimelineItem;
    hidden.id = dragged->ID();
    hidden.object = dragged;
    hidden.field = 5652;
    model->Notify(hidden);
    EXPECT_FALSE(video->ProxyTrackItem()->isVisible());
    ASSERT_EQ(proxy.count(), 2);
    EXPECT_FALSE(proxy.at(1).at(0).toBool());

    // An existing audio clip's item: none on the video view, one on the audio view's row.
    auto existing = TimelineItem::CreateForClip(sound, 0);
    Insert(existing);
    EXPECT_FALSE(video->Indicator(existing->ID()));
    ASSERT_TRUE(AudioView()->Indicator(existing->ID()));
    EXPECT_EQ(AudioView()->Indicator(existing->ID())->parentItem(), AudioView()->TrackRowItem(Audio(0)->ID()));
}

TEST_F(SequenceTimelineView, TransitionsArePlacedFromTheirClips)
{
    using ui::sequence::TransitionGpxItem;
    const ClipPtr a = Add(Video(1), 0, 20);
    const ClipPtr b = Add(Video(1), 20, 40);
    const auto transition = [](int type, int length, int relativeStart) {
        return ledra::Transition::Create(qvtl::QvID::Generate(), type, length, relativeStart);
    };
    const auto cross = transition(ledra::Transition::VideoTransition, 12, -6);
    Video(1)->AddTransition(cross, a, b);
    const auto fadeOut = transition(ledra::Transition::VideoTransition, 8, 0);
    Video(1)->AddTransition(fadeOut, b, nullptr);
    const auto fadeIn = transition(ledra::Transition::VideoTransition, 5, 0);
    Video(0)->AddTransition(fadeIn, nullptr, clip);
    const ClipPtr s2 = Add<ledra::AssetAudioObject>(Audio(0), 40, 60);
    const auto audioFade = transition(ledra::Transition::AudioTransition, 6, 0);
    Audio(0)->AddTransition(audioFade, s2, nullptr);
    Open();
    auto* video = VideoView();
    struct Row {
        const char* name;
        std::shared_ptr<ledra::Transition> transition;
        int placement;
        int start;
        QGraphicsItem* row;
    };
    const Row rows[] = {
        {"both clips: across the cut", cross, TransitionGpxItem::AcrossCut, 20 - 6,
         video->TrackRowItem(Video(1)->ID())},
        {"from only: at the end of the from clip", fadeOut, TransitionGpxItem::AtEnd, 40 - 8,
         video->TrackRowItem(Video(1)->ID())},
        {"to only: at the start of the to clip", fadeIn, TransitionGpxItem::AtStart, 10,
         video->TrackRowItem(Video(0)->ID())},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TransitionGpxItem* item = video->TransitionItem(row.transition->ID());
        ASSERT_TRUE(item);
        EXPECT_EQ(item->type(), QGraphicsItem::UserType + 1205);
        EXPECT_EQ(item->zValue(), 20000.0);
        EXPECT_EQ(item->PlacementKind(), row.placement);
        EXPECT_EQ(item->StartFrame(), row.start);
        EXPECT_EQ(item->parentItem(), row.row);
        EXPECT_EQ(item->rect(), QRectF(row.start * 40.0, 0, row.transition->Length() * 40.0, 24));
        EXPECT_EQ(item->Title(), "<No Title>");
        // The edge on a fade's own clip end stays put: it has no handle.
        ASSERT_TRUE(item->Edges());
        EXPECT_EQ(item->Edges()->StartHandle() != nullptr, row.placement != TransitionGpxItem::AtStart);
        EXPECT_EQ(item->Edges()->EndHandle() != nullptr, row.placement != TransitionGpxItem::AtEnd);
    }
    EXPECT_FALSE(video->TransitionItem(audioFade->ID())) << "an audio transition is not the video view's";
    ASSERT_TRUE(AudioView()->TransitionItem(audioFade->ID()));
    EXPECT_EQ(AudioView()->TransitionItem(audioFade->ID())->PlacementKind(), TransitionGpxItem::AtEnd);

    // Neither clip: an insert shows nothing.
    const auto loose = transition(ledra::Transition::VideoTransition, 4, 0);
    ui::common::InsertMsg insert(ui::common::TypeTransition, loose, qvtl::QvID::Null(), 0);
    model->Notify(insert);
    EXPECT_FALSE(video->TransitionItem(loose->ID()));

    // The clip moves: its transition follows with the deferred refresh, once for the burst.
    const int refreshes = video->ClipRefreshCount();
    Push(new ui::common::MoveObjectCmd(model, b, Video(1), Video(1), 30));
    EXPECT_EQ(video->TransitionItem(fadeOut->ID())->StartFrame(), 40 - 8) << "not before the refresh";
    QTRY_COMPARE(video->TransitionItem(fadeOut->ID())->StartFrame(), 50 - 8);
    EXPECT_EQ(video->ClipRefreshCount(), refreshes + 1);
    EXPECT_EQ(video->TransitionItem(fadeOut->ID())->rect().left(), (50 - 8) * 40.0);

    // A field change once the clips are gone: at the start, frame 0, on no row.
    cross->SetObjects(nullptr, nullptr);
    ui::common::FieldChangeMsg placed;
    placed.type = ui::common::TypeTransition;
    placed.id = cross->ID();
    placed.object = cross;
    placed.field = 2302;
    model->Notify(placed);
    TransitionGpxItem* detached = video->TransitionItem(cross->ID());
    ASSERT_TRUE(detached);
    EXPECT_EQ(detached->PlacementKind(), TransitionGpxItem::AtStart);
    EXPECT_EQ(detached->StartFrame(), 0);
    EXPECT_FALSE(detached->parentItem());
    // Its handles are made anew for the new placement: the end edge only.
    EXPECT_FALSE(detached->Edges()->StartHandle());
    EXPECT_TRUE(detached->Edges()->EndHandle());
}

namespace {

/// Paints one transition of `length` frames at `pixelsPerFrame` into a white image as a view would.
QImage PaintTransition(const std::shared_ptr<ledra::Transition>& transition, double pixelsPerFrame, bool selected)
{
    QGraphicsScene scene;
    auto* item = new ui::sequence::TransitionGpxItem(transition, nullptr);
    scene.addItem(item);
    item->Place(ui::sequence::TransitionGpxItem::AcrossCut, 0);
    item->setSelected(selected);
    QImage image(400, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(10, 8);
    painter.scale(pixelsPerFrame / 40.0, 1.0);
    QStyleOptionGraphicsItem option;
    item->paint(&painter, &option, nullptr);
    return image;
}

} // namespace

TEST_F(SequenceTimelineView, ATransitionShowsNothingUnderFivePixelsThenItsBoxThenItsName)
{
    const auto cross = ledra::Transition::Create(qvtl::QvID::Generate(), ledra::Transition::VideoTransition, 10, -5);
    // The box: (0, 0, 0, 64) over white is 191 grey inside; its edge (22, 22, 22).
    struct Row {
        double pixelsPerFrame;
        bool box;
        bool text;
    };
    const Row rows[] = {{0.45, false, false}, {0.6, true, false}, {2.9, true, false}, {8.0, true, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pixelsPerFrame);
        const QImage image = PaintTransition(cross, row.pixelsPerFrame, false);
        const int width = int(10 * row.pixelsPerFrame);
        const QRgb inside = image.pixel(10 + width / 2, 8 + 20);
        if (!row.box) {
            EXPECT_EQ(inside, qRgb(255, 255, 255));
            continue;
        }
        EXPECT_NEAR(qRed(inside), 191, 2);
        EXPECT_NEAR(qRed(image.pixel(10, 8 + 12)), 22, 2) << "the left edge";
        int dark = 0;
        for (int x = 15; x < 10 + width - 5; ++x)
            for (int y = 9; y < 8 + 23; ++y)
                dark += qRed(image.pixel(x, y)) < 170 ? 1 : 0;
        if (row.text)
            EXPECT_GT(dark, 20) << "the name is drawn in (146, 146, 146)";
        else
            EXPECT_EQ(dark, 0);
    }
    // Selected: the box is the selection blue (40, 91, 191) at 150 over white.
    const QRgb selected = PaintTransition(cross, 8.0, true).pixel(10 + 75, 8 + 20);
    const auto over = [](int c) { return (c * 150 + 255 * 105 + 127) / 255; };
    EXPECT_NEAR(qRed(selected), over(40), 2);
    EXPECT_NEAR(qGreen(selected), over(91), 2);
    EXPECT_NEAR(qBlue(selected), over(191), 2);
}

// The transition mark as the box shows it from 30 pixels on: every opaque pixel of the picture
// at its place, left in the box's text room and centred on the box's middle.
TEST_F(SequenceTimelineView, ATransitionsMarkStandsLeftInItsBoxFromThirtyPixelsAndItsNameAfterIt)
{
    const auto cross = ledra::Transition::Create(qvtl::QvID::Generate(), ledra::Transition::VideoTransition, 10, -5);
    QImage plain(QStringLiteral(":/images/images/file-transition.png"));
    QImage hover(QStringLiteral(":/images/images/file-transition-hover.png"));
    ASSERT_FALSE(plain.isNull());
    ASSERT_FALSE(hover.isNull());
    ASSERT_EQ(plain.size(), hover.size());
    // The box's inside over white, and a picture pixel laid over it.
    const auto over = [](QRgb picture, int under) {
        const int a = qAlpha(picture);
        return (qRed(picture) * a + under * (255 - a) + 127) / 255;
    };
    struct Row {
        double pixelsPerFrame;
        bool selected;
        bool mark;
        bool name;
    };
    // 2.9 px a frame is a 29 pixel box, 3.5 one of 35 (room for the mark, not the name), 8 one of 80.
    const Row rows[] = {
        {2.9, false, false, false}, {3.5, false, true, false}, {8.0, false, true, true}, {8.0, true, true, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.pixelsPerFrame << (row.selected ? " selected" : ""));
        const QImage image = PaintTransition(cross, row.pixelsPerFrame, row.selected);
        const QImage& picture = row.selected ? hover : plain;
        const int inside = row.selected ? (91 * 150 + 255 * 105 + 127) / 255 : 191;
        const int left = 10 + 5;
        const int top = 8 + 12 - picture.height() / 2;
        int matched = 0;
        int opaque = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb p = picture.pixel(x, y);
                if (qAlpha(p) != 255)
                    continue;
                ++opaque;
                const int shown = qGreen(image.pixel(left + x, top + y));
                const int expected = row.mark ? over(p, inside) : inside;
                matched += std::abs(shown - expected) <= 2 ? 1 : 0;
            }
        }
        ASSERT_GT(opaque, 20);
        EXPECT_EQ(matched, opaque);
        // The name's pixels (146 or 201 grey, darker or lighter than the box) only after the mark.
        const int textLeft = left + (row.mark ? picture.width() + 10 : 0);
        int before = 0;
        int after = 0;
        const int width = int(10 * row.pixelsPerFrame);
        for (int y = 9; y < 8 + 23; ++y) {
            for (int x = left; x < 10 + width - 5; ++x) {
                if (row.mark && x < left + picture.width())
                    continue;
                const bool text = std::abs(qGreen(image.pixel(x, y)) - inside) > 12;
                (x < textLeft ? before : after) += text ? 1 : 0;
            }
        }
        EXPECT_EQ(before, 0) << "nothing between the mark and the name";
        if (row.name)
            EXPECT_GT(after, 20) << "the name is drawn after the mark";
        else
            EXPECT_EQ(after, 0);
    }
}

// The box names the plug-in of its transition as the document's plug-in manager knows it; an
// unknown plug-in leaves "<No Title>".
TEST_F(SequenceTimelineView, ATransitionIsTitledByItsPlugInsName)
{
    auto plugins = std::make_shared<ledra::testkit::TestPluginManager>();
    for (const auto& effect : zelk::BuiltInEffects::Create())
        plugins->AddPlugin(effect);
    document->SetPluginManager(plugins);
    const ClipPtr a = Add(Video(1), 0, 20);
    const ClipPtr b = Add(Video(1), 20, 40);
    const ClipPtr c = Add(Video(1), 40, 60);
    const auto cross = ledra::Transition::Create(zelk::BuiltInEffects::CrossDissolveID, 2, 10, -5);
    Video(1)->AddTransition(cross, a, b);
    const auto unknown = ledra::Transition::Create(qvtl::QvID::Generate(), 2, 10, -5);
    Video(1)->AddTransition(unknown, b, c);
    Open();
    ASSERT_TRUE(VideoView()->TransitionItem(cross->ID()));
    ASSERT_TRUE(VideoView()->TransitionItem(unknown->ID()));
    EXPECT_EQ(VideoView()->TransitionItem(cross->ID())->Title(), "Cross Dissolve");
    EXPECT_EQ(VideoView()->TransitionItem(unknown->ID())->Title(), "<No Title>");
}

TEST_F(SequenceTimelineView, TheBarsTitleIsTheClipsNameMarkedOfflineWhileItsMediaIsMissing)
{
    const auto missing = ledra::MediaAsset::Create(L"/nonexistent/zd-missing-timeline.mkv");
    project->Assets().All().PushBack(missing);
    ASSERT_TRUE(missing->IsOffline());
    auto offline = ledra::AssetVisualObject::Create(missing);
    offline->SetFrames(50, 80);
    offline->SetName(L"Lost");
    Video(1)->InsertObject(offline);
    ui::common::AssetUtilities::AddAssetInstance(project->Assets(), offline->AssetInstance());
    clip->SetName(L"Kept");
    Open();
    struct Row {
        ClipPtr clip;
        QString title;
    };
    const Row rows[] = {{clip, "Kept"}, {offline, "Lost [Offline]"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title.toStdString());
        ASSERT_TRUE(VideoView()->ClipItem(row.clip->ID()));
        EXPECT_EQ(VideoView()->ClipItem(row.clip->ID())->DisplayTitle(), row.title);
    }
    clip->SetName(L"");
    EXPECT_EQ(VideoView()->ClipItem(clip->ID())->DisplayTitle(), "<No Title>");
}

TEST_F(SequenceTimelineView, DraggingTheEndEdgeIsOneResizeStepThatTheBarShowsAndUndoTakesBack)
{
    qApp->setStyleSheet(ui::common::KespApplication::StyleSheet(QString(), false));
    Open();
    auto* view = VideoView();
    const QColor body(43, 63, 97);
    auto* row = view->TrackRowItem(Video(0)->ID());
    const auto xOf = [&](int frame) { return view->mapFromScene(row->mapToScene(frame * 40.0, 0)).x(); };
    ASSERT_GE(xOf(1) - xOf(0), 2) << "frames must be told apart by the mouse";
    const int y = view->mapFromScene(view->ClipSceneRect(clip->ID()).center()).y();
    // The last column of the bar's colour on the row, left of `limit`.
    const auto barEnd = [&](int limit) {
        const QImage image = view->viewport()->grab().toImage();
        int end = -1;
        for (int x = xOf(clip->StartFrame()) + 2; x < limit; ++x)
            if (Near(image.pixel(x, y + 8), body))
                end = x;
        return end;
    };
    const int limit = xOf(60);
    ASSERT_NEAR(barEnd(limit), xOf(40), 2);

    Select({clip});
    QTest::qWait(50);
    const int steps = Stack().index();
    zdtest::SendDrag(view->viewport(), QPoint(xOf(40) - 3, y), QPoint(xOf(30) - 3, y));
    ASSERT_EQ(Stack().index(), steps + 1) << "one undo step";
    EXPECT_TRUE(Stack().text(steps).startsWith("Resize Clip")) << Stack().text(steps).toStdString();
    EXPECT_EQ(clip->EndFrame(), 30);
    // Unselected again, the bar shows its own colour up to its new end.
    Select({});
    QTRY_VERIFY(std::abs(barEnd(limit) - xOf(30)) <= 2);

    Stack().undo();
    EXPECT_EQ(clip->EndFrame(), 40);
    QTRY_VERIFY(std::abs(barEnd(limit) - xOf(40)) <= 2);
}

TEST_F(SequenceTimelineView, TheToolDecidesHandlesRubberBandAutoScrollAndPanning)
{
    namespace Common = ui::sequence::SequenceCommon;
    using View = ui::common::AutoScrollingGpxView;
    Open();
    struct Row {
        int tool;
        bool body;
        bool rubberBand;
        bool autoScroll;
        bool interactive;
    };
    const Row rows[] = {
        {Common::SelectionTool, false, true, true, true}, {Common::DragTool, false, false, true, false},
        {Common::SliceTool, false, false, true, true},    {Common::SlipTool, true, false, false, true},
        {Common::SlideTool, true, false, true, true},     {Common::RippleEditTool, false, false, true, true},
    };
    auto* view = VideoView();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tool);
        widget->Actions()->ToolAction(row.tool)->trigger();
        ASSERT_EQ(view->CurrentTool(), row.tool);
        auto* handles = view->HandlesItem(clip->ID());
        ASSERT_TRUE(handles);
        EXPECT_EQ(handles->BodyHandle()->isVisible(), row.body);
        EXPECT_EQ(handles->StartHandle()->isVisible(), !row.body);
        EXPECT_EQ(handles->EndHandle()->isVisible(), !row.body);
        EXPECT_EQ(bool(view->Options() & View::RubberBandSelection), row.rubberBand);
        EXPECT_EQ(bool(view->Options() & View::HorizontalAutoScroll), row.autoScroll);
        EXPECT_EQ(bool(view->Options() & View::VerticalAutoScroll), row.autoScroll);
        EXPECT_EQ(view->isInteractive(), row.interactive);
        EXPECT_EQ(view->dragMode(), row.interactive ? QGraphicsView::NoDrag : QGraphicsView::ScrollHandDrag);
        // A clip made under the tool shows the same handles.
        Push(new ui::common::InsertObjectCmd(model, ledra::AssetVisualObject::Create(plane), Video(2), 60, 70));
        const auto made = Video(2)->Objects().Items().back();
        EXPECT_EQ(view->HandlesItem(made->ID())->BodyHandle()->isVisible(), row.body);
        Stack().undo();
    }
}

namespace {

using zdtest::ZoomTo;

void ZoomIn(SequenceTimelineGpxView* view)
{
    ZoomTo(view, 0.09);
    ASSERT_EQ(ui::common::Snapping::Radius(1.0 / view->HorizontalScale()), 3);
}

bool SameCursor(const QCursor& cursor, const QString& path, const QPoint& hotSpot)
{
    const QPixmap expected = ui::common::KespApplication::LoadPixmap(path, 1.0);
    return !expected.isNull() && cursor.shape() == Qt::BitmapCursor && cursor.hotSpot() == hotSpot
        && cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32)
        == expected.toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST_F(SequenceTimelineView, SnapsFollowTheToggleAndShowTheFarEdgeOfAnAlignedMove)
{
    project->Sequence()->Settings().SetFrameCount(1000);
    Open();
    auto* view = VideoView();
    ZoomIn(view);
    const auto other = Add(Video(1), 60, 90);
    struct Case {
        const char* what;
        bool end;
        int frame;
        bool resizing;
        int flags;
        int snapped;
        int startFlags;
        int startFrame;
        int endFlags;
        int endFrame;
    };
    // The moved clip spans 10 .. 40 (30 frames, as the other one on V2 at 60 .. 90).
    const Case cases[] = {
        {"a start near another clip's start", false, 61, false, 4, 60, 4, 60, 4, 90},
        {"an end meeting a same-length clip's end", true, 89, false, 4, 90, 4, 60, 4, 90},
        {"a resized start onto its own end", false, 39, true, 0, -7, 0, 0, 0, 0},
        {"a resized end onto its own start", true, 11, true, 0, -7, 0, 0, 0, 0},
        {"a resized end near another clip's end", true, 88, true, 4, 90, 0, 0, 4, 90},
        {"nothing within reach", false, 150, false, 0, -7, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int snapped = -7;
        const int flags = c.end ? view->SnapObjectEnd(c.frame, 10, 40, &snapped, c.resizing)
                                : view->SnapObjectStart(c.frame, 10, 40, &snapped, c.resizing);
        EXPECT_EQ(flags, c.flags);
        EXPECT_EQ(snapped, c.snapped);
        EXPECT_EQ(view->StartSnap().flags, c.startFlags);
        EXPECT_EQ(view->EndSnap().flags, c.endFlags);
        if (c.startFlags) {
            EXPECT_EQ(view->StartSnap().frame, c.startFrame);
        }
        if (c.endFlags) {
            EXPECT_EQ(view->EndSnap().frame, c.endFrame);
        }
    }
    // The far edge of an aligned move also names the clip it lines up with.
    int snapped = 0;
    view->SnapObjectEnd(89, 10, 40, &snapped, false);
    ASSERT_EQ(view->StartSnap().objects.size(), 1u);
    EXPECT_EQ(view->StartSnap().objects.front(), std::static_pointer_cast<void>(other));

    // Switched off from the panel's magnet button, nothing snaps and both indicators go.
    QAction* snapping = widget->Actions()->SnappingAction();
    ASSERT_TRUE(snapping && snapping->isCheckable());
    if (snapping->isChecked())
        snapping->trigger();
    ASSERT_EQ(project->Sequence()->TimelineSnapMode(), ledra::SnapMode_Off);
    EXPECT_EQ(view->SnapObjectStart(61, 10, 40, &snapped, false), 0);
    EXPECT_EQ(view->SnapObjectEnd(89, 10, 40, &snapped, false), 0);
    EXPECT_EQ(view->StartSnap().flags, 0);
    EXPECT_EQ(view->EndSnap().flags, 0);
    snapping->trigger();
    ASSERT_EQ(project->Sequence()->TimelineSnapMode(), ledra::SnapMode_On);
}

TEST_F(SequenceTimelineView, ADropFrameStaysInTheSequenceAndSnapsByItsStartOrItsEnd)
{
    project->Sequence()->Settings().SetFrameCount(1000);
    Open();
    auto* view = VideoView();
    ZoomIn(view);
    Add(Video(1), 60, 90);
    const int last = ui::sequence::SequenceCommon::MaxFrameCount(*model) - 1;
    ASSERT_GT(last, 100000);
    struct Case {
        int frame;
        int length;
        int start;
    };
    const Case cases[] = {
        {-5, 10, 0}, // before the sequence: its first frame
        {last + 500, 10, last}, // past ten hours: the last frame
        {150, 10, 150}, // nothing near
        {41, 10, 40}, // the start onto the clip's end
        {49, 10, 50}, // the end (59) onto the other clip's start
        {2, 8, 0}, // the start onto the sequence's start
        {4, 38, 2}, // the end (42) onto the clip's end
    };
    for (const Case& c : cases)
        EXPECT_EQ(view->SnapDropFrame(c.frame, 0, c.length, c.length), c.start) << c.frame << " + " << c.length;
}

TEST_F(SequenceTimelineView, AnEdgeDraggedNearAnotherClipSnapsOntoItUnlessSnappingIsOff)
{
    project->Sequence()->Settings().SetFrameCount(1000);
    Open();
    auto* view = VideoView();
    ZoomIn(view);
    // A clip on V2 starting at 52: the end edge of the clip on V1 dragged to 50 lands on 52.
    Add(Video(1), 52, 80);
    auto* row = view->TrackRowItem(Video(0)->ID());
    const auto xOf = [&](int frame) { return view->mapFromScene(row->mapToScene(frame * 40.0, 0)).x(); };
    const int y = view->mapFromScene(view->ClipSceneRect(clip->ID()).center()).y();
    Select({clip});
    QTest::qWait(50);
    zdtest::SendDrag(view->viewport(), QPoint(xOf(40) - 2, y), QPoint(xOf(50) - 2, y));
    EXPECT_EQ(clip->EndFrame(), 52);
    EXPECT_EQ(view->StartSnap().flags, 0) << "the release hides the indicators";
    EXPECT_EQ(view->EndSnap().flags, 0);
    Stack().undo();
    ASSERT_EQ(clip->EndFrame(), 40);

    widget->Actions()->SnappingAction()->trigger();
    ASSERT_EQ(project->Sequence()->TimelineSnapMode(), ledra::SnapMode_Off);
    Select({clip});
    QTest::qWait(50);
    zdtest::SendDrag(view->viewport(), QPoint(xOf(40) - 2, y), QPoint(xOf(50) - 2, y));
    EXPECT_EQ(clip->EndFrame(), 50);
}

TEST_F(SequenceTimelineView, EachToolShowsItsCursorAndShiftPicksOneTrack)
{
    namespace Common = ui::sequence::SequenceCommon;
    Open();
    auto* view = VideoView();
    struct Row {
        int tool;
        const char* image;
        QPoint hotSpot;
    };
    const Row rows[] = {
        {Common::SliceTool, ":/images/images/cursor-slice.png", {-1, -1}},
        {Common::SlipTool, ":/images/images/cursor-slip-invalid.png", {-1, -1}},
        {Common::SlideTool, ":/images/images/cursor-slide-invalid.png", {-1, -1}},
        {Common::TrackSelectTool, ":/images/images/cursor-all-track-forward.png", {30, 10}},
        {Common::TrackSelectBackTool, ":/images/images/cursor-all-track-backward.png", {1, 10}},
    };
    // No key held: the application forgets what earlier key events left it.
    QTest::keyRelease(widget.get(), Qt::Key_Shift, Qt::NoModifier);
    ASSERT_EQ(QGuiApplication::keyboardModifiers(), Qt::NoModifier);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tool);
        widget->Actions()->ToolAction(row.tool)->trigger();
        ASSERT_TRUE(view->viewport()->testAttribute(Qt::WA_SetCursor));
        const QCursor cursor = view->viewport()->cursor();
        QPoint hotSpot = row.hotSpot;
        if (hotSpot.x() < 0) {
            const QPixmap picture = ui::common::KespApplication::LoadPixmap(row.image, 1.0);
            hotSpot = QPoint(picture.width() / 2, picture.height() / 2);
        }
        EXPECT_TRUE(SameCursor(cursor, row.image, hotSpot)) << row.image;
    }
    // The selection tool and the edit tools leave the viewport's own cursor.
    for (int tool : {Common::SelectionTool, Common::RippleEditTool, Common::RollEditTool, Common::RateStretchTool}) {
        widget->Actions()->ToolAction(tool)->trigger();
        EXPECT_FALSE(view->viewport()->testAttribute(Qt::WA_SetCursor)) << tool;
    }

    // Shift held over a track-select tool: the one-track picture, and back on release.
    for (const Row& row : {rows[3], rows[4]}) {
        SCOPED_TRACE(row.tool);
        widget->Actions()->ToolAction(row.tool)->trigger();
        const QString single = QString(row.image).replace("all-track", "single-track");
        QTest::keyPress(widget.get(), Qt::Key_Shift, Qt::ShiftModifier);
        EXPECT_TRUE(SameCursor(view->viewport()->cursor(), single, row.hotSpot));
        QTest::keyRelease(widget.get(), Qt::Key_Shift, Qt::NoModifier);
        EXPECT_TRUE(SameCursor(view->viewport()->cursor(), row.image, row.hotSpot));
    }
    EXPECT_EQ(SequenceTimelineGpxView::ToolCursor(Common::SelectionTool, 1.0, Qt::ShiftModifier).shape(),
              Qt::ArrowCursor);
}

TEST_F(SequenceTimelineView, AMiddleButtonDragPansWithTheHandAndGivesTheToolBack)
{
    namespace Common = ui::sequence::SequenceCommon;
    Open();
    auto* view = VideoView();
    widget->Actions()->ToolAction(Common::SliceTool)->trigger();
    const QPoint at(200, view->viewport()->height() / 2);
    zdtest::SendMouse(view->viewport(), QEvent::MouseButtonPress, at, Qt::MiddleButton, Qt::MiddleButton);
    EXPECT_EQ(model->TimelineTool(), Common::DragTool);
    EXPECT_EQ(view->CurrentTool(), Common::DragTool);
    zdtest::SendMouse(view->viewport(), QEvent::MouseMove, at + QPoint(-40, 0), Qt::NoButton, Qt::MiddleButton);
    zdtest::SendMouse(view->viewport(), QEvent::MouseButtonRelease, at + QPoint(-40, 0), Qt::MiddleButton,
                      Qt::NoButton);
    EXPECT_EQ(model->TimelineTool(), Common::SliceTool);
    EXPECT_EQ(view->CurrentTool(), Common::SliceTool);
    EXPECT_TRUE(view->isInteractive());
}

TEST_F(SequenceTimelineView, FramesPastTheSourcesEndAreHatchedAndALinkedClipShowsItsMark)
{
    qApp->setStyleSheet(ui::common::KespApplication::StyleSheet(QString(), false));
    project->Sequence()->Settings().SetFrameCount(1000);
    // 400 frames of footage at the sequence's rate under a clip of 600 frames on V2.
    const auto footage = zdtest::Footage(L"/media/walk.mov", 640, 360, 25.0, 0, 399);
    project->Assets().All().PushBack(footage);
    const auto longer = ledra::AssetVisualObject::Create(footage);
    longer->SetFrames(100, 700);
    Video(1)->InsertObject(longer);
    ui::common::AssetUtilities::AddAssetInstance(project->Assets(), longer->AssetInstance());
    Open();
    auto* view = VideoView();
    auto* item = view->ClipItem(longer->ID());
    ASSERT_TRUE(item);
    EXPECT_EQ(item->MediaEndFrame(), 400);
    // A plane never runs out.
    EXPECT_EQ(view->ClipItem(clip->ID())->MediaEndFrame(), -1);

    auto* row = view->TrackRowItem(Video(1)->ID());
    const auto xOf = [&](int frame) { return view->mapFromScene(row->mapToScene(frame * 40.0, 0)).x(); };
    const QRect bar = view->mapFromScene(item->sceneBoundingRect()).boundingRect();
    // Hatch lines inside the bar between two frames of the clip: pixels far darker than the bar's
    // blue (the border's grey, dimmed with the rest while the panel is not the active one). Only
    // the title band is read: the clip's opacity curve is drawn below it.
    const auto lines = [&](int first, int last) {
        const QImage image = view->viewport()->grab().toImage();
        int count = 0;
        for (int x = xOf(first); x < xOf(last); ++x)
            for (int y = bar.top() + 2; y < std::min(bar.bottom() - 2, bar.top() + 22); ++y)
                count += qBlue(image.pixel(x, y)) < 40 ? 1 : 0;
        return count;
    };
    ASSERT_GT(xOf(650) - xOf(520), 40);
    EXPECT_GT(lines(520, 680), 40) << "the frames past the source's end are hatched";
    EXPECT_EQ(lines(120, 480), 0) << "the frames the source covers are not";

    // The in point past the source's end: the whole bar is hatched.
    longer->AssetInstance()->SetInstanceStart(450);
    EXPECT_EQ(item->MediaEndFrame(), 0);
    item->update();
    QTRY_VERIFY(lines(120, 380) > 40);
    longer->AssetInstance()->SetInstanceStart(0);

    // The link mark follows the title; an unlinked clip's title row has none of its pixels.
    const QRect first = view->mapFromScene(view->ClipItem(clip->ID())->sceneBoundingRect()).boundingRect();
    const auto titleRow = [&] {
        return view->viewport()->grab(first.adjusted(0, 0, 0, 24 - first.height())).toImage();
    };
    const QImage unlinked = titleRow();
    Link(clip, sound);
    view->ClipItem(clip->ID())->update();
    QTRY_VERIFY(titleRow() != unlinked);
}

TEST_F(SequenceTimelineView, AClipOfATemplatesCopyShowsItsMarkAfterTheTitleAndAfterTheLinkMark)
{
    qApp->setStyleSheet(ui::common::KespApplication::StyleSheet(QString(), false));
    project->Sequence()->Settings().SetFrameCount(1000);
    // The small rows paint the bar, its title and its marks only.
    project->Sequence()->SetSequenceVideoTrackPreviewSize(ledra::EditorSequence::PreviewSize_Small);
    const auto shot = ledra::CompositionAsset::Create(L"Lower Third", project->Sequence()->Settings());
    project->Assets().All().PushBack(shot);
    const auto played = ledra::AssetVisualObject::Create(shot);
    played->SetFrames(100, 700);
    Video(1)->InsertObject(played);
    ui::common::AssetUtilities::AddAssetInstance(project->Assets(), played->AssetInstance());
    Open();
    auto* view = VideoView();
    auto* item = view->ClipItem(played->ID());
    ASSERT_TRUE(item);
    const QRectF bar = view->mapFromScene(item->sceneBoundingRect()).boundingRect();
    ASSERT_GT(bar.width(), 200);
    const QRect titleRow(int(bar.left()), int(bar.top()), 200, 24);
    const auto grabRow = [&] { return view->viewport()->grab(titleRow).toImage(); };
    // The box of the pixels that differ between two pictures of the row.
    const auto changed = [](const QImage& a, const QImage& b) {
        QRect box;
        for (int y = 0; y < std::min(a.height(), b.height()); ++y)
            for (int x = 0; x < std::min(a.width(), b.width()); ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    const QImage plain = grabRow();
    shot->SetTemplate(true);
    item->update();
    QTRY_VERIFY(grabRow() != plain);
    const QImage marked = grabRow();
    const QRect mark = changed(plain, marked);
    // The mark, 16 pixels square, stands 5 pixels down and 5 past the end of the title's room:
    // the name's width plus 5, from 5 pixels into the bar.
    const int nameEnd = 5 + QFontMetrics(view->viewport()->font()).boundingRect(item->DisplayTitle()).width() + 5;
    const int left = int(bar.left()) - titleRow.left() + nameEnd + 5;
    EXPECT_LE(mark.width(), 16);
    EXPECT_LE(mark.height(), 16);
    EXPECT_GE(mark.top(), 5 - 1);
    EXPECT_LE(mark.bottom(), 5 + 16);
    EXPECT_GE(mark.left(), left - 1);
    EXPECT_LE(mark.right(), left + 16);

    // Linked, the link mark comes first and the template mark moves on by its width.
    Link(played, sound);
    item->update();
    QTRY_VERIFY(grabRow() != marked);
    const QImage linked = grabRow();
    const QRect both = changed(marked, linked);
    EXPECT_EQ(both.right(), mark.right() + 16);
    EXPECT_GE(both.left(), mark.left() - 1);

    // No longer a template: only the link mark is left.
    shot->SetTemplate(false);
    item->update();
    QTRY_VERIFY(grabRow() != linked);
    EXPECT_LT(changed(plain, grabRow()).right(), both.right() - 8);
}

TEST_F(SequenceTimelineView, ALabelledBarIsSoftenedUntilSelected)
{
    qApp->setStyleSheet(ui::common::KespApplication::StyleSheet(QString(), false));
    auto labels = std::make_shared<ui::common::ColorLabelManager>();
    labels->ResetDefaults();
    ASSERT_TRUE(labels->Label(3));
    const QColor dark(120, 20, 20);
    labels->Label(3)->SetColor(dark);
    document->SetColorLabelManager(labels);
    clip->SetLabel(static_cast<ledra::LabelNumber>(3));
    Open();
    auto* view = VideoView();
    ASSERT_EQ(view->ClipItem(clip->ID())->LabelColor(), dark);
    const QRect r = view->mapFromScene(view->ClipItem(clip->ID())->sceneBoundingRect()).boundingRect();
    // In the title row right of the name: below it the plane's colour fills the bar.
    const QPoint probe(r.right() - 8, r.top() + 4);
    const auto shown = [&] { return view->viewport()->grab().toImage().pixel(probe); };
    // Worked out here: the label's hue, half its saturation, lightness 150 for a dark label.
    const QColor softened = QColor::fromHsl(dark.hslHue(), dark.hslSaturation() / 2, 150);
    QTRY_VERIFY(Near(shown(), softened, 4));
    Select({clip});
    QTRY_VERIFY(Near(shown(), dark, 4));
    Select({});
    document->SetColorLabelManager(nullptr);
}

TEST_F(SequenceTimelineView, ALabelChangedBetweenTwoPaintsShowsAtTheSecond)
{
    qApp->setStyleSheet(ui::common::KespApplication::StyleSheet(QString(), false));
    auto labels = std::make_shared<ui::common::ColorLabelManager>();
    labels->ResetDefaults();
    ASSERT_TRUE(labels->Label(3));
    ASSERT_TRUE(labels->Label(5));
    labels->Label(3)->SetColor(QColor(120, 20, 20));
    labels->Label(5)->SetColor(QColor(20, 120, 20));
    document->SetColorLabelManager(labels);
    clip->SetLabel(static_cast<ledra::LabelNumber>(3));
    Open();
    auto* view = VideoView();
    auto* item = view->ClipItem(clip->ID());
    const QRect r = view->mapFromScene(item->sceneBoundingRect()).boundingRect();
    const QPoint probe(r.right() - 8, r.top() + 4);
    const auto shown = [&] { return view->viewport()->grab().toImage().pixel(probe); };
    // Worked out here: an unselected label shows its hue at half saturation, lightness 150
    // when the label is dark and 80 when it is light.
    const auto softened = [](const QColor& label) {
        return QColor::fromHsl(label.hslHue(), label.hslSaturation() / 2, label.lightness() < 128 ? 150 : 80);
    };
    QTRY_VERIFY(Near(shown(), softened(QColor(120, 20, 20)), 4));

    // Each change lands between two paints; the second shows it.
    const std::vector<std::pair<const char*, std::function<QColor()>>> changes = {
        {"the label's own colour",
         [&] {
             labels->Label(3)->SetColor(QColor(20, 20, 160));
             return QColor(20, 20, 160);
         }},
        {"another label on the clip",
         [&] {
             clip->SetLabel(static_cast<ledra::LabelNumber>(5));
             return QColor(20, 120, 20);
         }},
        {"another set of labels for the document",
         [&] {
             auto other = std::make_shared<ui::common::ColorLabelManager>();
             other->ResetDefaults();
             other->Label(5)->SetColor(QColor(230, 200, 40));
             document->SetColorLabelManager(other);
             labels = other;
             return QColor(230, 200, 40);
         }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        const QColor label = change();
        item->update();
        QTRY_VERIFY(Near(shown(), softened(label), 4));
        EXPECT_EQ(item->LabelColor(), label);
    }
    document->SetColorLabelManager(nullptr);
}

TEST_F(SequenceTimelineView, HoveringAClipsEdgesAndBodyShowsTheToolsDragCursor)
{
    namespace Common = ui::sequence::SequenceCommon;
    auto* view = OpenForHover();
    const QPoint away = OnClipRow(view, 200);
    const QPoint startEdge = OnClipRow(view, 10, 2);
    const QPoint body = OnClipRow(view, 25);
    const QPoint endEdge = OnClipRow(view, 40, -2);
    const auto hover = [&](const QPoint& at) { return HoverAt(view, at); };
    struct Row {
        int tool;
        const char* start;
        const char* body;
        const char* end;
    };
    const Row rows[] = {
        {Common::SelectionTool, "resize-left", nullptr, "resize-right"},
        {Common::SlipTool, "slip", "slip", "slip"},
        {Common::SlideTool, "slide", "slide", "slide"},
        {Common::RippleEditTool, "ripple-left", nullptr, "ripple-right"},
        // The roll tool drags no body: its picture shows on the edges only.
        {Common::RollEditTool, "rolling", nullptr, "rolling"},
        {Common::RateStretchTool, "stretch-left", nullptr, "stretch-right"},
        {Common::SliceTool, nullptr, nullptr, nullptr},
        {Common::TrackSelectTool, nullptr, nullptr, nullptr},
    };
    for (const Row& r : rows) {
        widget->Actions()->ToolAction(r.tool)->trigger();
        for (const auto& [at, name, kind] : {std::tuple{startEdge, r.start, "start"}, std::tuple{body, r.body, "body"},
                                             std::tuple{endEdge, r.end, "end"}}) {
            SCOPED_TRACE(std::to_string(r.tool) + " " + kind);
            ASSERT_FALSE(hover(away)) << "leaving a handle gives the cursor back";
            const auto shown = hover(at);
            if (!name) {
                EXPECT_FALSE(shown);
                continue;
            }
            const QString image = QStringLiteral(":/images/images/cursor-%1.png").arg(name);
            const QPixmap picture = ui::common::KespApplication::LoadPixmap(image, 1.0);
            ASSERT_TRUE(shown);
            EXPECT_TRUE(SameCursor(*shown, image, QPoint(picture.width() / 2, picture.height() / 2))) << name;
        }
        hover(away);
    }

    // A locked track's clip cannot be dragged: no cursor on its edges.
    widget->Actions()->ToolAction(Common::SelectionTool)->trigger();
    Video(0)->SetLocked(true);
    model->Reset();
    QTest::qWait(50);
    EXPECT_FALSE(hover(away));
    EXPECT_FALSE(hover(endEdge));
    hover(away);
    // Nor in a view that is not interactive (the hand tool).
    Video(0)->SetLocked(false);
    model->Reset();
    QTest::qWait(50);
    widget->Actions()->ToolAction(Common::DragTool)->trigger();
    EXPECT_FALSE(hover(endEdge));
    hover(away);
}

TEST_F(SequenceTimelineView, AFreeEdgesHandleIsCentredOnItAndATouchingOneStaysInsideItsClip)
{
    using Handle = ui::common::TrackObjectHandleItem;
    const ClipPtr next = Add(Video(0), 40, 70);
    auto* view = OpenForHover();
    const QPoint away = OnClipRow(view, 200);
    // The handles are 10 pixels wide at this zoom: 3 pixels either side of an edge are on it.
    const auto cursorAt = [&](int frame, int dx) -> QString {
        EXPECT_FALSE(HoverAt(view, away));
        const auto shown = HoverAt(view, OnClipRow(view, frame, dx));
        HoverAt(view, away);
        for (const char* name : {"resize-left", "resize-right"}) {
            const QString image = QStringLiteral(":/images/images/cursor-%1.png").arg(name);
            const QPixmap picture = ui::common::KespApplication::LoadPixmap(image, 1.0);
            if (shown && SameCursor(*shown, image, QPoint(picture.width() / 2, picture.height() / 2)))
                return QString::fromLatin1(name);
        }
        return shown ? QStringLiteral("other") : QString();
    };
    struct Probe {
        int frame;
        int dx;
        const char* cursor;
    };
    const auto check = [&](const char* stage, std::initializer_list<Probe> probes) {
        for (const Probe& p : probes) {
            SCOPED_TRACE(std::string(stage) + " at frame " + std::to_string(p.frame) + " " + std::to_string(p.dx));
            EXPECT_EQ(cursorAt(p.frame, p.dx).toStdString(), p.cursor);
        }
    };
    const auto anchors = [&](const ClipPtr& c) {
        auto* handles = view->HandlesItem(c->ID());
        return std::pair{handles->StartHandle()->HandleAnchor(), handles->EndHandle()->HandleAnchor()};
    };

    // The first clip ends where the next starts: each keeps its handle on its own side of the
    // cut; the outer edges have theirs centred, half outside the clip.
    check("touching",
          {{10, -3, "resize-left"},
           {10, 3, "resize-left"},
           {40, -3, "resize-right"},
           {40, 3, "resize-left"},
           {70, -3, "resize-right"},
           {70, 3, "resize-right"}});
    EXPECT_EQ(anchors(clip), std::pair(int(Handle::AnchorCentre), int(Handle::AnchorLeft)));
    EXPECT_EQ(anchors(next), std::pair(int(Handle::AnchorRight), int(Handle::AnchorCentre)));
    auto* handle = view->HandlesItem(clip->ID())->EndHandle();
    EXPECT_EQ(handle->Options(),
              Handle::ScaleWidthWithZoom | Handle::OutsideWhenNarrow | Handle::HoverCursor | Handle::DragToolTip);
    EXPECT_EQ(view->HandlesItem(clip->ID())->BodyHandle()->Options(),
              Handle::ScaleWidthWithZoom | Handle::HoverCursor | Handle::DragToolTip | Handle::ToolTipAtCursor);

    // Dragging the first clip's end off the cut with the mouse frees both edges there.
    const int steps = Stack().index();
    zdtest::SendDrag(view->viewport(), OnClipRow(view, 40, -3), OnClipRow(view, 30, -3));
    ASSERT_EQ(Stack().index(), steps + 1);
    ASSERT_EQ(clip->EndFrame(), 30);
    QTRY_COMPARE(anchors(next).first, int(Handle::AnchorCentre));
    EXPECT_EQ(anchors(clip).second, int(Handle::AnchorCentre));
    check("apart", {{30, 3, "resize-right"}, {30, -3, "resize-right"}, {40, -3, "resize-left"}});

    // Undone, the edges touch again and step back inside their clips at once, before the
    // event loop runs: a press that follows finds each clip's own edge.
    Stack().undo();
    ASSERT_EQ(clip->EndFrame(), 40);
    EXPECT_EQ(anchors(next).first, int(Handle::AnchorRight));
    EXPECT_EQ(anchors(clip).second, int(Handle::AnchorLeft));
    check("touching again", {{40, -3, "resize-right"}, {40, 3, "resize-left"}});
}

TEST_F(SequenceTimelineView, TheClipsAClipLeavesFreeTheirEdgesAndTheRefreshStaysNearIt)
{
    using Handle = ui::common::TrackObjectHandleItem;
    project->Sequence()->Settings().SetFrameCount(3000);
    // 120 clips end to end on the second track, from frame 100 on, ten frames each.
    std::vector<ClipPtr> row;
    for (int i = 0; i < 120; ++i)
        row.push_back(Add(Video(1), 100 + 10 * i, 110 + 10 * i));
    Open();
    auto* view = VideoView();
    QTest::qWait(20);
    const auto anchors = [&](const ClipPtr& c) {
        auto* handles = view->HandlesItem(c->ID());
        EXPECT_TRUE(handles && handles->StartHandle() && handles->EndHandle());
        if (!handles || !handles->StartHandle() || !handles->EndHandle())
            return std::pair{-1, -1};
        return std::pair{handles->StartHandle()->HandleAnchor(), handles->EndHandle()->HandleAnchor()};
    };
    const int touchingStart = Handle::AnchorRight;
    const int touchingEnd = Handle::AnchorLeft;
    const int free = Handle::AnchorCentre;
    const int k = 5;
    ASSERT_EQ(anchors(row[k - 1]).second, touchingEnd);
    ASSERT_EQ(anchors(row[k + 1]).first, touchingStart);

    struct Case {
        const char* what;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"moved to another track", [&] { Push(new ui::common::MoveObjectCmd(model, row[k], Video(1), Video(2), 20)); }},
        {"moved along its track",
         [&] { Push(new ui::common::MoveObjectCmd(model, row[k], Video(1), Video(1), 2000)); }},
        {"removed", [&] { Push(new ui::common::RemoveObjectCmd(model, row[k], Video(1))); }},
        {"trimmed at both ends",
         [&] {
             Push(new ui::common::ResizeObjectCmd(model, row[k], Video(1), 100 + 10 * k + 3, 100 + 10 * k + 7, false));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.leave();
        // The neighbours it leaves free their edges once the event loop runs; the clips past
        // them keep theirs.
        QTRY_COMPARE(anchors(row[k - 1]).second, free);
        EXPECT_EQ(anchors(row[k + 1]).first, free);
        EXPECT_EQ(anchors(row[k - 2]).second, touchingEnd);
        EXPECT_EQ(anchors(row[k + 2]).first, touchingStart);
        // The refresh looked at the clips around the places the change touched, not at all 121.
        EXPECT_LE(view->ClipsLastRefreshed(), 10);
        Stack().undo();
        QTRY_COMPARE(anchors(row[k - 1]).second, touchingEnd);
        EXPECT_EQ(anchors(row[k + 1]).first, touchingStart);
        EXPECT_EQ(anchors(row[k]), std::pair(touchingStart, touchingEnd));
        EXPECT_LE(view->ClipsLastRefreshed(), 10);
    }
}

TEST_F(SequenceTimelineView, AnEdgeThatGoesUnderThePointerGivesItsCursorBack)
{
    auto* view = OpenForHover();
    const QPoint away = OnClipRow(view, 200);
    const QPoint endEdge = OnClipRow(view, 40, -2);
    const auto hover = [&](const QPoint& at) { return HoverAt(view, at).has_value(); };
    // The edge's handle goes while the pointer rests on it: no leave ever reaches it.
    struct Case {
        const char* what;
        std::function<void()> remove;
        std::function<void()> restore;
    };
    const Case cases[] = {
        {"the clip removed", [&] { Push(new ui::common::RemoveObjectCmd(model, clip, Video(0))); },
         [&] { Stack().undo(); }},
        {"the clip moved to another track (its handles made anew)",
         [&] { Push(new ui::common::MoveObjectCmd(model, clip, Video(0), Video(1), 10)); }, [&] { Stack().undo(); }},
        {"its track removed", [&] { Push(new ui::common::RemoveTrackCmd(model, Video(0), project->Sequence())); },
         [&] { Stack().undo(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(hover(away));
        ASSERT_TRUE(hover(endEdge)) << "the end edge shows the resize cursor";
        c.remove();
        EXPECT_FALSE(QGuiApplication::overrideCursor());
        c.restore();
        // The rows are laid out again once the event loop runs.
        QTest::qWait(50);
        ASSERT_TRUE(view->HandlesItem(clip->ID()));
        EXPECT_FALSE(QGuiApplication::overrideCursor());
        // The edge made anew sets and gives back its cursor as before.
        EXPECT_TRUE(hover(endEdge));
        EXPECT_FALSE(hover(away));
    }
    // The panel closed with the pointer on the edge.
    ASSERT_TRUE(hover(endEdge));
    widget.reset();
    EXPECT_FALSE(QGuiApplication::overrideCursor());
}

namespace {

/// The first column of a grabbed title row, from `from` on, that holds a light text pixel; -1
/// when none.
int FirstTextColumn(const QImage& image, int from, int to, int top)
{
    for (int x = std::max(0, from); x < std::min(image.width(), to); ++x)
        for (int y = top + 2; y < top + 22; ++y)
            if (qGreen(image.pixel(x, y)) > 150)
                return x;
    return -1;
}

/// `over` drawn at `alpha` (0 to 1) over `under`.
QColor Over(const QColor& over, double alpha, const QColor& under)
{
    const auto mix = [alpha](int a, int b) { return int(std::lround(alpha * a + (1.0 - alpha) * b)); };
    return QColor(mix(over.red(), under.red()), mix(over.green(), under.green()), mix(over.blue(), under.blue()));
}

} // namespace

TEST_F(SequenceTimelineView, TheTitleStartsPastTheTransitionIntoTheClipAtEveryZoom)
{
    qApp->setStyleSheet(ui::common::KespApplication::StyleSheet(QString(), false));
    project->Sequence()->Settings().SetFrameCount(1000);
    clip->SetName(L"First take");
    const ClipPtr next = Add(Video(0), 40, 70);
    next->SetName(L"Second take");
    // A cross of 20 frames centred on the cut: it ends 10 frames into the second clip.
    const auto cross = ledra::Transition::Create(qvtl::QvID::Generate(), ledra::Transition::VideoTransition, 20, -10);
    Video(0)->AddTransition(cross, clip, next);
    Open();
    auto* view = VideoView();
    ASSERT_TRUE(view->TransitionItem(cross->ID()));
    // The transition's own box covers the start of the row: hidden here, the row shows whole.
    view->TransitionItem(cross->ID())->setVisible(false);
    auto* row = view->TrackRowItem(Video(0)->ID());
    const auto xOf = [&](double frame) { return view->mapFromScene(row->mapToScene(frame * 40.0, 0)).x(); };
    for (const double scale : {0.09, 0.3}) {
        SCOPED_TRACE(scale);
        ZoomTo(view, scale);
        QTest::qWait(20);
        const QImage image = view->viewport()->grab().toImage();
        const int top = view->mapFromScene(view->ClipSceneRect(next->ID()).topLeft()).y();
        // Without a transition the name starts 5 pixels into the bar; after one, 5 pixels past
        // the transition's end.
        const int first = FirstTextColumn(image, xOf(10) + 1, xOf(40), top);
        EXPECT_GE(first, xOf(10) + 5);
        EXPECT_LE(first, xOf(10) + 5 + 2);
        const int second = FirstTextColumn(image, xOf(40) + 1, xOf(70), top);
        EXPECT_GE(second, xOf(40 - 10 + 20) + 5) << "the name is not under the transition";
        EXPECT_LE(second, xOf(40 - 10 + 20) + 5 + 2);
    }
}

TEST_F(SequenceTimelineView, APlanesBarShowsItsColourBelowTheTitleWithSquaresThroughATranslucentOne)
{
    qApp->setStyleSheet(ui::common::KespApplication::StyleSheet(QString(), false));
    Open();
    auto* view = VideoView();
    const QRect r = view->mapFromScene(view->ClipItem(clip->ID())->sceneBoundingRect()).boundingRect();
    ASSERT_GT(r.width(), 100);
    const QColor body(43, 63, 97);
    const QColor red(255, 0, 0);
    const auto shown = [&] { return view->viewport()->grab().toImage(); };
    // The swatch's inside, clear of its edges: (x + 2, y + 24, width - 4, height - 26) of the bar.
    const auto inside = [&](const QImage& image) {
        QList<QRgb> pixels;
        for (int x = r.left() + 4; x < r.right() - 4; ++x)
            for (int y = r.top() + 26; y < r.bottom() - 3; ++y)
                pixels.append(image.pixel(x, y));
        return pixels;
    };
    const auto all = [](const QList<QRgb>& pixels, const QColor& colour) {
        return std::all_of(pixels.begin(), pixels.end(), [&](QRgb pixel) { return Near(pixel, colour); });
    };
    QImage image = shown();
    EXPECT_TRUE(all(inside(image), red)) << "the plane is red";
    // The title row keeps the bar's colour right of the name.
    EXPECT_TRUE(Near(image.pixel(r.right() - 6, r.top() + 3), body));
    EXPECT_TRUE(Near(image.pixel(r.right() - 6, r.top() + 20), body));

    // Half-transparent green through the plane's edit: the squares show through.
    ui::common::SolidAssetInfo info(plane);
    info.color = ledra::KespColor(0, 1, 0, 0.5, false);
    Push(new ui::common::EditSolidAssetCmd(model, plane, info));
    const QColor overLight = Over(QColor(0, 255, 0), 0.5, SequenceClipGpxItem::CheckerLight());
    const QColor overDark = Over(QColor(0, 255, 0), 0.5, SequenceClipGpxItem::CheckerDark());
    QTRY_VERIFY(!all(inside(shown()), red));
    image = shown();
    const QList<QRgb> pixels = inside(image);
    const auto count = [&](const QColor& colour) {
        return std::count_if(pixels.begin(), pixels.end(), [&](QRgb pixel) { return Near(pixel, colour); });
    };
    EXPECT_EQ(count(overLight) + count(overDark), pixels.size()) << "nothing but the colour over the squares";
    EXPECT_GT(count(overLight), pixels.size() / 4);
    EXPECT_GT(count(overDark), pixels.size() / 4);

    Stack().undo();
    QTRY_VERIFY(all(inside(shown()), red));
    // A clip of media has no swatch: its bar keeps its colour below the title.
    Push(new ui::common::RemoveObjectCmd(model, clip, Video(0)));
    const auto footage = zdtest::Footage(L"/media/walk.mov", 640, 360, 25.0, 0, 399);
    project->Assets().All().PushBack(footage);
    const auto media = ledra::AssetVisualObject::Create(footage);
    media->SetFrames(0, 1);
    Push(new ui::common::InsertObjectCmd(model, media, Video(0), 10, 40));
    QTRY_VERIFY(all(inside(shown()), body));
}

TEST_F(SequenceTimelineView, ABarShowsTheAssetItsClipShowsAtEachPaintWhenTheAssetChangesBetweenPaints)
{
    qApp->setStyleSheet(ui::common::KespApplication::StyleSheet(QString(), false));
    // A second bar of the same plane beside the first: one pass paints both.
    const ClipPtr next = Add(Video(0), 45, 75);
    Open();
    auto* view = VideoView();
    const auto barOf = [&](const ClipPtr& of) {
        return view->mapFromScene(view->ClipItem(of->ID())->sceneBoundingRect()).boundingRect();
    };
    ASSERT_GT(barOf(clip).width(), 100);
    ASSERT_GT(barOf(next).width(), 100);
    const QColor red(255, 0, 0);
    const QColor blue(0, 0, 255);
    // Whether the swatch's inside, clear of its edges, is all of the colour.
    const auto showsPlane = [&](const ClipPtr& of, const QColor& colour) {
        const QRect r = barOf(of);
        const QImage image = view->viewport()->grab().toImage();
        for (int x = r.left() + 4; x < r.right() - 4; ++x)
            for (int y = r.top() + 26; y < r.bottom() - 3; ++y)
                if (!Near(image.pixel(x, y), colour))
                    return false;
        return true;
    };
    ASSERT_TRUE(showsPlane(clip, red));
    ASSERT_TRUE(showsPlane(next, red));

    // The first clip shows another plane: its bar turns blue while its neighbour stays red.
    const auto other = ledra::SolidAsset::Create(L"Other", ledra::KespColor(0, 0, 1, 1, false), 20, 10, 1.0);
    project->Assets().All().PushBack(other);
    Push(new ui::common::ReplaceObjectAssetCmd(model, std::static_pointer_cast<ledra::VisualObject>(clip), other));
    QTRY_VERIFY(showsPlane(clip, blue));
    EXPECT_TRUE(showsPlane(next, red));
    Stack().undo();
    QTRY_VERIFY(showsPlane(clip, red));
    EXPECT_TRUE(showsPlane(next, red));

    // The plane leaves the project: both bars keep their own colour below the title; back in
    // the project, it shows again.
    const QColor body(43, 63, 97);
    ASSERT_TRUE(project->Assets().All().Remove(plane));
    view->viewport()->update();
    QTRY_VERIFY(showsPlane(clip, body));
    EXPECT_TRUE(showsPlane(next, body));
    project->Assets().All().PushBack(plane);
    view->viewport()->update();
    QTRY_VERIFY(showsPlane(clip, red));
    EXPECT_TRUE(showsPlane(next, red));
}

TEST_F(SequenceTimelineView, EveryBarHasAOnePixelBorderAroundItsBodyAtEveryZoom)
{
    qApp->setStyleSheet(ui::common::KespApplication::StyleSheet(QString(), false));
    project->Sequence()->Settings().SetFrameCount(1000);
    const ClipPtr next = Add(Video(0), 43, 71);
    Open();
    auto* view = VideoView();
    const QColor border = view->ObjectItemBorderColor();
    const QColor body = view->VideoObjectItemBrush().color();
    const QColor red(255, 0, 0);
    // Zooms that put the bars' edges inside pixels, not on their boundaries.
    for (const double scale : {0.0437, 0.09, 0.137, 0.3}) {
        SCOPED_TRACE(scale);
        ZoomTo(view, scale);
        QTest::qWait(20);
        const QImage image = view->viewport()->grab().toImage();
        for (const ClipPtr& shown : {clip, next}) {
            // The bar in viewport pixels: an edge at x lies in the pixel that covers [x, x + 1).
            const QRectF bar = view->viewportTransform().mapRect(view->ClipItem(shown->ID())->sceneBoundingRect());
            if (bar.width() < 8)
                continue;
            const int left = static_cast<int>(std::floor(bar.left()));
            const int right = static_cast<int>(std::floor(bar.right()));
            const int top = static_cast<int>(std::floor(bar.top()));
            const int bottom = static_cast<int>(std::floor(bar.bottom()));
            ASSERT_GE(left, 1);
            ASSERT_LT(right + 1, image.width());
            int wrong = 0;
            // Down the sides, clear of the edge handles' grips at mid-height.
            for (int y = top; y <= bottom; ++y) {
                if (std::abs(y - (top + bottom) / 2) > 4)
                    wrong += !Near(image.pixel(left, y), border) + !Near(image.pixel(right, y), border);
            }
            for (int x = left; x <= right; ++x)
                wrong += !Near(image.pixel(x, top), border) + !Near(image.pixel(x, bottom), border);
            EXPECT_EQ(wrong, 0) << "the border runs round the bar at " << bar.left() << ".." << bar.right();
            // Just inside the border: the body in the title row, the plane below it; just outside, no border.
            EXPECT_TRUE(Near(image.pixel(left + 1, top + 2), body));
            EXPECT_TRUE(Near(image.pixel(right - 1, top + 2), body));
            EXPECT_TRUE(Near(image.pixel((left + right) / 2, top + 30), red));
            EXPECT_FALSE(Near(image.pixel(left - 1, top + 30), border));
            EXPECT_FALSE(Near(image.pixel(right + 1, top + 30), border));
        }
        // The line above the video row, along its top edge.
        const QRectF row = view->viewportTransform().mapRect(view->TrackRowItem(Video(0)->ID())->sceneBoundingRect());
        const int lineY = static_cast<int>(std::floor(row.top()));
        const QRectF first = view->viewportTransform().mapRect(view->ClipItem(clip->ID())->sceneBoundingRect());
        const QRectF second = view->viewportTransform().mapRect(view->ClipItem(next->ID())->sceneBoundingRect());
        const int gap = static_cast<int>((first.right() + second.left()) / 2);
        for (const double x : {first.center().x(), double(gap), second.center().x()})
            EXPECT_TRUE(Near(image.pixel(static_cast<int>(x), lineY), view->TrackItemBorderColor())) << x;
        // One pixel thick: below it, between the bars, the row's own colour.
        EXPECT_FALSE(Near(image.pixel(gap, lineY + 1), view->TrackItemBorderColor()));
    }
}

TEST_F(SequenceTimelineView, AudioClipsStepBackToHalfUnderTheirTracksOwnGraph)
{
    qApp->setStyleSheet(ui::common::KespApplication::StyleSheet(QString(), false));
    Open();
    auto* view = AudioView();
    auto* row = view->TrackRowItem(Audio(0)->ID());
    const auto xOf = [&](int frame) { return view->mapFromScene(row->mapToScene(frame * 40.0, 0)).x(); };
    const QRect r = view->mapFromScene(view->ClipItem(sound->ID())->sceneBoundingRect()).boundingRect();
    ASSERT_GT(r.width(), 100);
    // Two probes of the bar (its colour in the title row, the plane's below it) and the row's own
    // colour beside the clip at the same heights.
    const QPoint title(r.right() - 6, r.top() + 4);
    const QPoint swatch(r.left() + r.width() / 2, r.top() + 34);
    const int beside = xOf(70);
    const QColor body(0, 66, 52);
    const QColor red(255, 0, 0);
    const auto probes = [&] {
        const QImage image = view->viewport()->grab().toImage();
        return std::array<QColor, 4>{QColor(image.pixel(title)), QColor(image.pixel(swatch)),
                                     QColor(image.pixel(beside, title.y())), QColor(image.pixel(beside, swatch.y()))};
    };
    auto shown = probes();
    EXPECT_TRUE(Near(shown[0].rgb(), body));
    EXPECT_TRUE(Near(shown[1].rgb(), red));

    // The header's envelope switch shows the track's own graph.
    auto* header = widget->AudioTrackList()->HeaderWidget(Audio(0));
    auto* toggle = header ? header->findChild<QToolButton*>(QStringLiteral("toolButtonToggleGraph")) : nullptr;
    ASSERT_TRUE(toggle);
    auto* column = widget->AudioTrackList();
    QTRY_VERIFY(!column->IsLayoutPending());
    const QPoint at = column->mapFromScene(column->RowItem(Audio(0))->mapToScene(QRectF(toggle->geometry()).center()));
    zdtest::SendClick(column->viewport(), at);
    ASSERT_EQ(Audio(0)->GraphMode(), ledra::AudioTrack::TrackGraph);
    const auto half = [&] {
        shown = probes();
        // The whole painting is at half strength: the plane's colour over the bar's, both halved.
        return Near(shown[0].rgb(), Over(body, 0.5, shown[2]), 4)
            && Near(shown[1].rgb(), Over(red, 0.5, Over(body, 0.5, shown[3])), 4);
    };
    QTRY_VERIFY(half());
    // The video clip on V1 is not dimmed.
    const QRect v = VideoView()->mapFromScene(VideoView()->ClipItem(clip->ID())->sceneBoundingRect()).boundingRect();
    EXPECT_TRUE(Near(VideoView()->viewport()->grab().toImage().pixel(v.left() + v.width() / 2, v.top() + 34), red));

    zdtest::SendClick(column->viewport(), at);
    ASSERT_EQ(Audio(0)->GraphMode(), ledra::AudioTrack::ClipGraphs);
    QTRY_VERIFY(Near(probes()[0].rgb(), body) && Near(probes()[1].rgb(), red));
}

TEST_F(SequenceTimelineView, ABarPaintedByACallerThatSavesNoStateLeavesThePainterInItsItemsPlaceAndStrength)
{
    Open();
    auto* view = AudioView();
    auto* bar = view->ClipItem(sound->ID());
    ASSERT_TRUE(bar);
    // Under the track's own graph the bar paints at half strength, which it must not pass on.
    Audio(0)->SetGraphMode(ledra::AudioTrack::TrackGraph);
    QImage image(400, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    const QTransform place = QTransform::fromTranslate(-bar->rect().left() * 0.01 + 30, 20).scale(0.01, 1.0);
    painter.setWorldTransform(place);
    bar->PaintBar(&painter, view->viewport());
    EXPECT_EQ(painter.worldTransform(), place);
    EXPECT_EQ(painter.opacity(), 1.0);
    // What comes next in the same painter lands in the item's own coordinates, at full strength.
    const QRectF next(bar->rect().left() + 100.0 * 100, 0, 20.0 * 100, 10);
    painter.fillRect(next, QColor(255, 0, 255));
    painter.end();
    // x' = 0.01 * (x - left) + 30, y' = y + 20: the rectangle covers [130, 150) x [20, 30).
    int wrong = 0;
    for (int y = 20; y < 30; ++y)
        for (int x = 130; x < 150; ++x)
            wrong += image.pixel(x, y) != qRgb(255, 0, 255) ? 1 : 0;
    EXPECT_EQ(wrong, 0);
    EXPECT_NE(image.pixel(129, 25), qRgb(255, 0, 255));
    EXPECT_NE(image.pixel(150, 25), qRgb(255, 0, 255));
}

namespace {

/// Gathers the regions a widget is asked to paint.
class PaintedRegions : public QObject {
public:
    explicit PaintedRegions(QWidget* widget) { widget->installEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

} // namespace

TEST_F(SequenceTimelineView, ARowPaintsItsBarsWhereAndInTheOrderTheirItemsStandAndRepaintsAChangedOne)
{
    qApp->setStyleSheet(ui::common::KespApplication::StyleSheet(QString(), false));
    project->Sequence()->Settings().SetFrameCount(1000);
    auto labels = std::make_shared<ui::common::ColorLabelManager>();
    labels->ResetDefaults();
    for (int number : {3, 5, 6})
        ASSERT_TRUE(labels->Label(number)) << number;
    labels->Label(3)->SetColor(QColor(120, 20, 20));
    labels->Label(5)->SetColor(QColor(20, 120, 20));
    labels->Label(6)->SetColor(QColor(40, 60, 200));
    document->SetColorLabelManager(labels);
    // Two bars side by side after the first; a fourth, made last, overlaps the second's end and
    // the third's start.
    const ClipPtr second = Add(Video(0), 40, 70);
    const ClipPtr third = Add(Video(0), 70, 95);
    second->SetLabel(static_cast<ledra::LabelNumber>(3));
    third->SetLabel(static_cast<ledra::LabelNumber>(5));
    Open();
    auto* view = VideoView();
    zdtest::ZoomTo(view, 0.2);
    // The title row of the track at a frame.
    auto* row = view->TrackRowItem(Video(0)->ID());
    const auto point = [&](int frame) { return view->mapFromScene(row->mapToScene(frame * 40.0, 5)); };
    QTest::qWait(50);
    PaintedRegions spy(view->viewport());
    auto over = ledra::AssetVisualObject::Create(plane);
    over->SetFrames(0, 1);
    over->SetLabel(static_cast<ledra::LabelNumber>(6));
    Push(new ui::common::InsertObjectCmd(model, over, Video(0), 55, 85));
    ASSERT_TRUE(view->ClipItem(over->ID()));
    QTRY_VERIFY(spy.painted.contains(point(65)) && spy.painted.contains(point(80)));
    const auto at = [&](int frame) { return view->viewport()->grab().toImage().pixel(point(frame)); };
    // Worked out here: unselected, a label shows its hue at half saturation, lightness 150 when
    // the label is dark; selected, the label itself.
    const auto soft = [](const QColor& label) {
        return QColor::fromHsl(label.hslHue(), label.hslSaturation() / 2, label.lightness() < 128 ? 150 : 80);
    };
    const QColor red(120, 20, 20), green(20, 120, 20), blue(40, 60, 200);
    struct Probe {
        int frame;
        QColor expected;
    };
    const auto expect = [&](const char* what, const std::vector<Probe>& probes) {
        SCOPED_TRACE(what);
        for (const Probe& probe : probes) {
            SCOPED_TRACE(probe.frame);
            QTRY_VERIFY_WITH_TIMEOUT(Near(at(probe.frame), probe.expected, 4), 2000);
        }
    };
    expect("as made", {{50, soft(red)}, {65, soft(blue)}, {75, soft(blue)}, {90, soft(green)}});
    spy.painted = QRegion();
    Select({over});
    QTRY_VERIFY(spy.painted.contains(point(65)) && spy.painted.contains(point(80)));
    expect("the top bar selected", {{50, soft(red)}, {65, blue}, {75, blue}, {90, soft(green)}});
    Select({second});
    expect("the bar under it selected", {{50, red}, {65, soft(blue)}, {75, soft(blue)}});

    // A paint of part of two bars keeps the later bar on top.
    const QRect part =
        view->mapFromScene(row->mapToScene(QRectF(78 * 40.0, 0, 10 * 40.0, row->rect().height()))).boundingRect();
    QImage image(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    view->viewport()->render(&image, part.topLeft(), QRegion(part));
    EXPECT_TRUE(Near(image.pixel(point(80)), soft(blue), 4));
    EXPECT_TRUE(Near(image.pixel(point(87)), soft(green), 4));
    EXPECT_EQ(image.pixel(point(75)), qRgb(0, 0, 0)) << "outside the part";

    // A change the model does not announce is painted once the bar's item is updated: its area
    // is repainted.
    QTest::qWait(50);
    spy.painted = QRegion();
    labels->Label(5)->SetColor(QColor(200, 160, 20));
    view->ClipItem(third->ID())->update();
    const QRect bar = view->mapFromScene(view->ClipItem(third->ID())->sceneBoundingRect()).boundingRect();
    QTRY_VERIFY(spy.painted.intersected(bar.adjusted(1, 1, -1, -1)) == QRegion(bar.adjusted(1, 1, -1, -1)));
    expect("the third bar updated", {{90, soft(QColor(200, 160, 20))}, {75, soft(blue)}, {50, red}});

    // A bar moved repaints its old place and its new one; a bar removed shows what lay under it.
    spy.painted = QRegion();
    third->SetFrames(0, 8);
    ui::common::FieldChangeMsg moved;
    moved.type = ui::common::TypeVisualClip;
    moved.id = third->ID();
    moved.object = third;
    moved.field = ui::common::FieldClipStartFrame;
    model->Notify(moved);
    QTRY_VERIFY(spy.painted.contains(point(90)) && spy.painted.contains(point(4)));
    expect("the third bar moved", {{4, soft(QColor(200, 160, 20))}});
    EXPECT_FALSE(Near(at(90), soft(QColor(200, 160, 20)), 30));
    spy.painted = QRegion();
    Push(new ui::common::RemoveObjectCmd(model, over, Video(0)));
    QTRY_VERIFY(spy.painted.contains(point(65)));
    // The second bar shows there as it does past the removed one's start.
    QTRY_VERIFY(Near(at(65), QColor::fromRgb(at(50)), 2));
    document->SetColorLabelManager(nullptr);
}

TEST_F(SequenceTimelineView, ABarsTitleFollowsItsNameItsRoomAndTheFontFromOnePaintToTheNext)
{
    qApp->setStyleSheet(ui::common::KespApplication::StyleSheet(QString(), false));
    Open();
    auto* view = VideoView();
    auto* bar = view->ClipItem(clip->ID());
    ASSERT_TRUE(bar);
    // The bar as painted by its own item, which keeps what it drew, and by an item made afresh
    // for each paint, which keeps nothing: the two must agree.
    const auto paint = [&](const SequenceClipGpxItem& item, double scale, const QFont& font) {
        QImage image(700, 60, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setWorldTransform(QTransform::fromTranslate(10 - item.rect().left() * scale, 5).scale(scale, 1.0));
        item.PaintBar(&painter, view->viewport());
        return image;
    };
    struct Step {
        const wchar_t* name;
        double scale;
        int pointSize;
    };
    const Step steps[] = {{L"A rather long name for a clip of the plane", 0.5, 9},
                          {L"A rather long name for a clip of the plane", 0.25, 9},
                          {L"Short", 0.25, 9},
                          {L"Short", 0.25, 14},
                          {L"Brief", 0.25, 14},
                          {L"Another name, elided at this width", 0.1, 14},
                          {L"A rather long name for a clip of the plane", 1.0, 9},
                          {L"A rather long name for a clip of the plane", 0.1, 9},
                          {L"A rather long name for a clip of the plane", 1.0, 9},
                          {L"A rather long name for a clip of the plane", 1.0, 14}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.scale);
        clip->SetName(step.name);
        QFont font = view->font();
        font.setPointSize(step.pointSize);
        const QImage kept = paint(*bar, step.scale, font);
        SequenceClipGpxItem fresh(clip, 1203, bar->rect().height() + 2, view, nullptr);
        EXPECT_EQ(kept, paint(fresh, step.scale, font));
    }
}

TEST_F(SequenceTimelineView, ZoomedOutEachPixelShowsTheBarUnderItsCentreSelectedAndLabelledOnesIncluded)
{
    qApp->setStyleSheet(ui::common::KespApplication::StyleSheet(QString(), false));
    auto labels = std::make_shared<ui::common::ColorLabelManager>();
    labels->ResetDefaults();
    ASSERT_TRUE(labels->Label(3));
    const QColor label(120, 20, 20);
    labels->Label(3)->SetColor(label);
    document->SetColorLabelManager(labels);
    project->Sequence()->Settings().SetFrameCount(5000);
    // A thousand one-frame clips side by side, a third of a pixel or so each.
    constexpr int kFirst = 100;
    constexpr int kClips = 1000;
    std::vector<ClipPtr> clips;
    for (int i = 0; i < kClips; ++i)
        clips.push_back(Add(Video(0), kFirst + i, kFirst + i + 1));
    Open();
    auto* view = VideoView();
    // The in and out shading left out, so that each pixel is a bar's own colour.
    view->SetInOutColor(Qt::transparent);
    view->SetWorkAreaColor(Qt::transparent);
    const QColor body = view->VideoObjectItemBrush().color();
    const QColor selected = view->ObjectItemSelectedBrush().color();
    // Worked out here: an unselected dark label at half its saturation, lightness 150.
    const QColor softened = QColor::fromHsl(label.hslHue(), label.hslSaturation() / 2, 150);
    auto* row = view->TrackRowItem(Video(0)->ID());
    for (const double scale : {0.0075, 0.0093, 0.0121}) {
        SCOPED_TRACE(scale);
        ZoomTo(view, scale);
        const QTransform toView = row->sceneTransform() * view->viewportTransform();
        const auto x = [&](int frame) { return toView.map(QPointF(frame * 40.0, 0)).x(); };
        // The frame under the centre of pixel column c; -1 where the centre lies on an edge.
        const auto frameAt = [&](int c) {
            const double frame = kFirst + (c + 0.5 - x(kFirst)) / (x(kFirst + 1) - x(kFirst));
            const double inFrame = frame - std::floor(frame);
            return inFrame < 0.05 || inFrame > 0.95 ? -1 : static_cast<int>(std::floor(frame));
        };
        // A selected and a labelled clip under the centres of two columns mid-row, and a
        // labelled clip selected under a third.
        const int c0 = static_cast<int>(x(kFirst + 300));
        std::vector<int> picked;
        for (int c = c0; picked.size() < 3; c += 7) {
            if (frameAt(c) >= 0)
                picked.push_back(frameAt(c));
        }
        const ClipPtr& one = clips[std::size_t(picked[0] - kFirst)];
        const ClipPtr& two = clips[std::size_t(picked[1] - kFirst)];
        const ClipPtr& three = clips[std::size_t(picked[2] - kFirst)];
        two->SetLabel(static_cast<ledra::LabelNumber>(3));
        three->SetLabel(static_cast<ledra::LabelNumber>(3));
        Select({one, three});
        QTest::qWait(30);
        view->viewport()->repaint();
        const QImage image = view->viewport()->grab().toImage();
        const QRectF bar =
            toView.mapRect(view->ClipItem(one->ID())->rect().translated(view->ClipItem(one->ID())->pos()));
        const int y = static_cast<int>(bar.center().y());
        int checked = 0;
        int wrong = 0;
        for (int c = static_cast<int>(x(kFirst)) + 1; c < static_cast<int>(x(kFirst + kClips)) - 1; ++c) {
            const int frame = frameAt(c);
            if (frame < 0)
                continue;
            const ClipPtr& under = clips[std::size_t(frame - kFirst)];
            const QColor expected = under == one ? selected : under == two ? softened : under == three ? label : body;
            ++checked;
            if (!Near(image.pixel(c, y), expected, 4)) {
                ++wrong;
                ADD_FAILURE() << "column " << c << " under frame " << frame << " shows " << std::hex
                              << image.pixel(c, y) << " for " << expected.name().toStdString();
                if (wrong > 5)
                    break;
            }
        }
        EXPECT_GT(checked, 150);
        EXPECT_EQ(wrong, 0);
        Select({});
        two->SetLabel(ledra::LabelNumber_None);
        three->SetLabel(ledra::LabelNumber_None);
    }
    document->SetColorLabelManager(nullptr);
}

namespace {

/// Every item a view's scene shows, in stacking order: its kind, its place on the scene and its
/// height in the stack.
using ShownItem = std::tuple<int, double, double, double, double, double>;

std::vector<ShownItem> SceneOf(const SequenceTimelineGpxView& view)
{
    std::vector<ShownItem> shown;
    for (const QGraphicsItem* item : view.scene()->items(Qt::AscendingOrder)) {
        if (!item->isVisible())
            continue;
        const QRectF r = item->sceneBoundingRect();
        shown.emplace_back(item->type(), r.x(), r.y(), r.width(), r.height(), item->zValue());
    }
    return shown;
}

/// A view on `model` the way the panel shows one: its rows dark, its bars blue, sized, shown, its
/// rows built and laid out.
void ShowOn(kesp::ui::sequence::VideoTimelineGpxView& view,
            const std::shared_ptr<kesp::ui::sequence::SequenceModel>& model)
{
    view.SetTrackItemBrush(QColor(40, 40, 40));
    view.SetVideoObjectItemBrush(QColor(60, 140, 200));
    view.resize(800, 300);
    view.show();
    view.SetModel(model);
    view.RebuildTrackItems();
    QApplication::processEvents();
}

} // namespace

TEST_F(SequenceTimelineView, AViewSwitchedBetweenTwoModelsShowsEachAsAFreshViewDoes)
{
    // A second sequence of two video tracks, its clips where the first sequence has none.
    ledra::AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(100);
    const auto otherProject = ledra::Project::Create(settings);
    const auto otherDocument = std::make_shared<ui::common::KespDocument>();
    otherDocument->SetProject(otherProject);
    const auto otherPlane = ledra::SolidAsset::Create(L"Other", ledra::KespColor(0, 0, 1, 1, false), 20, 10, 1.0);
    otherProject->Assets().All().PushBack(otherPlane);
    const auto otherSequence = otherProject->Sequence();
    while (!otherSequence->VideoTracks().empty())
        otherSequence->RemoveTrack(otherSequence->VideoTracks().front()->ID());
    for (int i = 0; i < 2; ++i)
        otherSequence->InsertVideoTrack(i, ledra::VideoTrack::Create(L"W" + std::to_wstring(i + 1)));
    std::vector<ClipPtr> otherClips;
    for (const auto& [track, start, end] : {std::tuple{0, 50, 70}, std::tuple{1, 5, 25}, std::tuple{1, 60, 90}}) {
        auto placed = ledra::AssetVisualObject::Create(otherPlane);
        placed->SetFrames(start, end);
        otherSequence->VideoTracks().at(std::size_t(track))->InsertObject(placed);
        ui::common::AssetUtilities::AddAssetInstance(otherProject->Assets(), placed->AssetInstance());
        otherClips.push_back(placed);
    }
    const auto otherModel = ui::sequence::SequenceModel::Create(otherDocument);
    model->Reset();
    otherModel->Reset();

    kesp::ui::sequence::VideoTimelineGpxView view;
    ShowOn(view, model);
    const std::vector<ClipPtr> firstClips{clip};
    // The viewport point at the centre of each clip's bar, as the view shows it now.
    const auto centres = [&view](const std::vector<ClipPtr>& clips) {
        std::vector<QPoint> points;
        for (const ClipPtr& shown : clips)
            points.push_back(view.mapFromScene(view.ClipSceneRect(shown->ID()).center()));
        return points;
    };
    std::vector<QPoint> firstCentres = centres(firstClips);
    std::vector<QPoint> otherCentres;

    struct Step {
        const char* name;
        bool other;
    };
    for (const Step& step :
         {Step{"to the other model", true}, Step{"back", false}, Step{"to the other model again", true}}) {
        SCOPED_TRACE(step.name);
        const auto& to = step.other ? otherModel : model;
        view.SetModel(to);
        view.RebuildTrackItems();
        QApplication::processEvents();
        kesp::ui::sequence::VideoTimelineGpxView fresh;
        ShowOn(fresh, to);
        EXPECT_EQ(SceneOf(view), SceneOf(fresh));
        ASSERT_NE(view.ProxyTrackItem(), nullptr);
        EXPECT_FALSE(view.ProxyTrackItem()->isVisible());
        EXPECT_EQ(view.ContentItem()->transform(), fresh.ContentItem()->transform());
        EXPECT_EQ(view.ContentItem()->rect(), fresh.ContentItem()->rect());

        view.viewport()->repaint();
        fresh.viewport()->repaint();
        const QImage switched = view.viewport()->grab().toImage();
        EXPECT_TRUE(switched == fresh.viewport()->grab().toImage());

        const auto& shownClips = step.other ? otherClips : firstClips;
        const auto& goneClips = step.other ? firstClips : otherClips;
        for (const ClipPtr& gone : goneClips)
            EXPECT_EQ(view.ClipItem(gone->ID()), nullptr);
        for (const ClipPtr& shown : shownClips)
            ASSERT_NE(view.ClipItem(shown->ID()), nullptr);
        (step.other ? otherCentres : firstCentres) = centres(shownClips);
        // Near the end of the content, at a given height, no clip stands in either sequence.
        const int emptyX =
            view.mapFromScene(view.ContentItem()->mapToScene(view.ContentItem()->rect().width() * 0.97, 0)).x();
        ASSERT_LT(emptyX, switched.width());
        const auto emptyAt = [&](const QPoint& point) { return switched.pixel(emptyX, point.y()); };
        for (const QPoint& point : step.other ? otherCentres : firstCentres)
            EXPECT_NE(switched.pixel(point), emptyAt(point)) << "a bar at " << point.x() << "," << point.y();
        // Where the previous sequence's bars stood nothing is left of them.
        for (const QPoint& point : step.other ? firstCentres : otherCentres)
            EXPECT_EQ(switched.pixel(point), emptyAt(point)) << "no bar at " << point.x() << "," << point.y();
    }
}

TEST_F(SequenceTimelineView, EachViewTakesItsKindOfTransitionAndEffectFollowsThePlayheadAndLeavesOtherKindsAlone)
{
    const ClipPtr next = Add(Video(0), 40, 60);
    const ClipPtr nextSound = Add<ledra::AssetAudioObject>(Audio(0), 40, 60);
    Open();
    auto* video = VideoView();
    auto* audio = AudioView();
    const auto notify = [&](auto message) {
        message.broadcast = true;
        model->Notify(message);
    };
    const auto transitionBetween = [&](int type, const std::shared_ptr<ledra::AbstractSequenceTrack>& track,
                                       const ClipPtr& from, const ClipPtr& to) {
        const auto made = ledra::Transition::Create(qvtl::QvID::Generate(), type, 6, -3);
        track->AddTransition(made, from, to);
        notify(ui::common::InsertMsg(ui::common::TypeTransition, made, track->ID(), 0));
        return made;
    };
    const auto effectOn = [](int type, const ClipPtr&) {
        return ledra::EffectInstance::Create(qvtl::QvID::Generate(), type, 1, L"Effect");
    };
    const auto barOf = [](SequenceTimelineGpxView* view, const ClipPtr& owner) {
        return view->mapFromScene(view->ClipItem(owner->ID())->sceneBoundingRect()).boundingRect();
    };
    PaintedRegions videoPaints(video->viewport());
    PaintedRegions audioPaints(audio->viewport());
    // Waits until neither view has painted for three waits in a row (a slow machine may still be
    // painting the previous row's change), then forgets what they painted.
    const auto settle = [&] {
        for (int quiet = 0, waits = 0; quiet < 3 && waits < 100; ++waits) {
            videoPaints.painted = QRegion();
            audioPaints.painted = QRegion();
            QTest::qWait(60);
            quiet = videoPaints.painted.isEmpty() && audioPaints.painted.isEmpty() ? quiet + 1 : 0;
        }
        videoPaints.painted = QRegion();
        audioPaints.painted = QRegion();
    };

    struct Row {
        const char* what;
        std::function<void()> post;
        std::function<void()> check;
    };
    std::shared_ptr<ledra::Transition> cross, audioCross;
    const std::vector<Row> rows = {
        {"a visual transition (plug-in type 2) is the video view's",
         [&] { cross = transitionBetween(ledra::Transition::VideoTransition, Video(0), clip, next); },
         [&] {
             EXPECT_TRUE(video->TransitionItem(cross->ID()));
             EXPECT_FALSE(audio->TransitionItem(cross->ID()));
         }},
        {"an audio transition (plug-in type 3) is the audio view's",
         [&] { audioCross = transitionBetween(ledra::Transition::AudioTransition, Audio(0), sound, nextSound); },
         [&] {
             EXPECT_TRUE(audio->TransitionItem(audioCross->ID()));
             EXPECT_FALSE(video->TransitionItem(audioCross->ID()));
         }},
        {"a visual effect (1900) put on a clip repaints its bar on the video view only",
         [&] {
             Push(new ui::common::AppendEffectInstanceCmd(model, effectOn(ledra::AbstractPlugin::VisualEffect, clip),
                                                          clip));
         },
         [&] {
             QTRY_VERIFY(videoPaints.painted.contains(barOf(video, clip).center()));
             QTest::qWait(60);
             EXPECT_FALSE(audioPaints.painted.intersects(barOf(audio, sound)));
         }},
        {"an audio effect (1901) taken off a clip repaints its bar on the audio view only",
         [&] {
             Push(new ui::common::AppendEffectInstanceCmd(model, effectOn(ledra::AbstractPlugin::AudioEffect, sound),
                                                          sound));
             settle();
             Stack().undo();
         },
         [&] {
             QTRY_VERIFY(audioPaints.painted.contains(barOf(audio, sound).center()));
             QTest::qWait(60);
             EXPECT_FALSE(videoPaints.painted.intersects(barOf(video, clip)));
         }},
        {"the sequence's playhead field (1203) moves both playheads",
         [&] {
             project->Sequence()->SetCurrentFrame(33);
             ui::common::FieldChangeMsg moved;
             moved.type = ui::common::TypeSequence;
             moved.id = project->Sequence()->ID();
             moved.object = project->Sequence();
             moved.field = 1203;
             notify(moved);
         },
         [&] {
             EXPECT_EQ(video->Playhead(), 33);
             EXPECT_EQ(audio->Playhead(), 33);
         }},
        {"so does the playhead moved by playback (5550)",
         [&] {
             project->Sequence()->SetCurrentFrame(47);
             ui::common::FieldChangeMsg played;
             played.type = ui::common::TypeSequence;
             played.id = project->Sequence()->ID();
             played.object = project->Sequence();
             played.field = 5550;
             notify(played);
         },
         [&] {
             EXPECT_EQ(video->Playhead(), 47);
             EXPECT_EQ(audio->Playhead(), 47);
         }},
        {"a key frame's field change (kind 9) and an expand (kind 11) change nothing",
         [&] {
             // The scene holds a selection the model does not: only a selection message would
             // replace it.
             const bool blocked = video->scene()->blockSignals(true);
             video->ClipItem(clip->ID())->setSelected(true);
             video->scene()->blockSignals(blocked);
             project->Sequence()->SetCurrentFrame(5);
             ui::common::KeyFrameFieldChangeMsg keyed;
             keyed.type = ui::common::TypeSequence;
             keyed.id = project->Sequence()->ID();
             keyed.object = project->Sequence();
             keyed.field = 1203;
             notify(keyed);
             ui::common::ExpandMsg expand;
             expand.items = {{ui::common::TypeVisualClip, {next->ID()}}};
             notify(expand);
         },
         [&] {
             EXPECT_TRUE(video->ClipItem(clip->ID())->isSelected());
             EXPECT_FALSE(video->ClipItem(next->ID())->isSelected());
             EXPECT_EQ(video->Playhead(), 47);
             EXPECT_EQ(audio->Playhead(), 47);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        settle();
        row.post();
        row.check();
    }
}
