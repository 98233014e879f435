// The editing timelines under the mouse and under drags, in the real panel: presses with the
// tools, the scene's selection reaching the model, the payload of a clip drag started from the
// view, the validation of drags over the viewports (real drag events with real MIME data), and
// drops of media, effects and clips, each one undo step.

#include "../SequenceFootage.h"
#include "../SequenceModelFixture.h"
#include "../SequenceWidgetSupport.h"
#include "support/BoxAnswerer.h"
#include "support/GLTestContext.h"

#include "common/CommandProcessor.h"
#include "common/EditingViewerData.h"
#include "common/MimeFormat.h"
#include "common/PanelType.h"
#include "common/QvIDMetaType.h"
#include "common/SignalSlotController.h"
#include "common/TimelineItem.h"
#include "common/application/AnalyticsReportQueue.h"
#include "common/application/KespApplication.h"
#include "common/settings/EditionConstants.h"
#include "common/settings/KespUserPref.h"
#include "composition/dragdrop/DropManager.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "engines/ledra/testing/TestPluginManager.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "media/AssetEditing.h"
#include "sequence/EditorSequenceWidget.h"
#include "sequence/SequenceActions.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceTools.h"
#include "sequence/timeline/SequenceTimelineGpxView.h"
#include "sequence/timeline/SequenceTrackGpxItem.h"
#include "sequence/timeline/TimelineDragDelegate.h"
#include "support/QtTestEnvironment.h"
#include "timeline/Snapping.h"

#include <QAction>
#include <QApplication>
#include <QDataStream>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGraphicsScene>
#include <QJsonObject>
#include <QMessageBox>
#include <QMimeData>
#include <QOpenGLContext>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace kesp;
using kesp::ui::common::DropManager;
using kesp::ui::common::MimeFormat::EffectsResource;
using kesp::ui::sequence::EditorSequenceWidget;
using kesp::ui::sequence::SequenceTimelineGpxView;
using kesp::ui::sequence::TimelineDragDelegate;

namespace {

QString Id(const qvtl::QvID& id) { return QString::fromStdString(id.ToStdString()); }

QByteArray PluginList(const QStringList& ids)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << static_cast<qint32>(ids.size());
    for (const QString& id : ids)
        out << id;
    return bytes;
}

class TimelineDropTest : public zdtest::SequenceModelFixture {
protected:
    void SetUp() override
    {
        zdtest::SequenceModelFixture::SetUp();
        project->Assets().All().PushBack(plane);
        project->Assets().All().PushBack(footage);
        plugins->AddPlugin(blur);
        plugins->AddPlugin(echo);
        plugins->AddPlugin(dissolve);
        document->SetPluginManager(plugins);
        document->SetSignalSlotController(std::make_shared<ui::common::SignalSlotController>());
        const auto sequence = project->Sequence();
        sequence->Settings().SetFrameCount(1000);
        while (!sequence->VideoTracks().empty())
            sequence->RemoveTrack(sequence->VideoTracks().front()->ID());
        while (!sequence->AudioTracks().empty())
            sequence->RemoveTrack(sequence->AudioTracks().front()->ID());
        for (int i = 0; i < 2; ++i)
            sequence->InsertVideoTrack(i, ledra::VideoTrack::Create(L"V" + std::to_wstring(i + 1)));
        for (int i = 0; i < 2; ++i)
            sequence->InsertAudioTrack(i, ledra::AudioTrack::Create(L"A" + std::to_wstring(i + 1)));
        clip = Add(Video(0), 10, 40);
        sound = Add<ledra::AssetAudioObject>(Audio(0), 10, 40);
    }
    void TearDown() override { widget.reset(); }
    void Open()
    {
        zdtest::ShowSequenceWidget(widget, model, 1400);
        model->Reset();
        // Four pixels a frame.
        VideoView()->SetScalePower(std::log2(0.1), false);
        AudioView()->SetScalePower(std::log2(0.1), false);
        VideoView()->SetScrollPosition(0);
        AudioView()->SetScrollPosition(0);
        QApplication::processEvents();
        Stack().clear();
    }
    SequenceTimelineGpxView* VideoView() const { return widget->VideoTimeline(); }
    SequenceTimelineGpxView* AudioView() const { return widget->AudioTimeline(); }
    QUndoStack& Stack() const { return *document->CommandProcessor().UndoStack(); }

    /// The viewport point over a frame, in the middle of a track's row.
    static QPoint At(SequenceTimelineGpxView* view, const std::shared_ptr<ledra::AbstractSequenceTrack>& track,
                     double frame)
    {
        auto* row = view->TrackRowItem(track->ID());
        const QPointF content(frame * 40.0, 0);
        const QPointF scene = view->ContentItem()->mapToScene(content);
        const double y = row ? row->sceneBoundingRect().center().y() : 0.0;
        return view->mapFromScene(QPointF(scene.x(), y));
    }
    /// A drag enter then a move at the point; whether the last event was accepted with an action.
    static bool DragTo(SequenceTimelineGpxView* view, const QPoint& at, QMimeData* mime,
                       Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                       Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction)
    {
        QDragEnterEvent enter(at, actions, mime, Qt::LeftButton, modifiers);
        QApplication::sendEvent(view->viewport(), &enter);
        QDragMoveEvent move(at, actions, mime, Qt::LeftButton, modifiers);
        QApplication::sendEvent(view->viewport(), &move);
        return move.isAccepted() && move.dropAction() != Qt::IgnoreAction;
    }
    static void Leave(SequenceTimelineGpxView* view)
    {
        QDragLeaveEvent leave;
        QApplication::sendEvent(view->viewport(), &leave);
    }
    static bool Drop(SequenceTimelineGpxView* view, const QPoint& at, QMimeData* mime,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::DropAction action = Qt::CopyAction)
    {
        if (!DragTo(view, at, mime, modifiers))
            return false;
        QDropEvent drop(at, action, mime, Qt::LeftButton, modifiers);
        QApplication::sendEvent(view->viewport(), &drop);
        return drop.isAccepted();
    }
    std::unique_ptr<QMimeData> BinDrag(const std::shared_ptr<ledra::AbstractAsset>& asset) const
    {
        auto mime = std::make_unique<QMimeData>();
        mime->setData(DropManager::Format(QStringLiteral("media-tree")),
                      "<MediaData><MediaAssets><MediaAsset><Asset ID=\"" + Id(asset->ID()).toUtf8()
                          + "\"/></MediaAsset></MediaAssets></MediaData>");
        return mime;
    }
    static std::unique_ptr<QMimeData> EffectDrag(const char* kind, const std::shared_ptr<ledra::AbstractPlugin>& plugin)
    {
        auto mime = std::make_unique<QMimeData>();
        mime->setData(EffectsResource(kind), PluginList({Id(plugin->ID())}));
        return mime;
    }
    static std::unique_ptr<QMimeData> ClipDrag(int grab, const QList<ClipPtr>& clips)
    {
        QStringList ids;
        for (const auto& c : clips)
            ids.append(Id(c->ID()));
        auto mime = std::make_unique<QMimeData>();
        mime->setData(ui::common::MimeFormat::SequenceObject(),
                      ui::common::MimeFormat::WriteSequenceDragList(grab, ids));
        return mime;
    }
    static std::vector<std::pair<int, int>> Frames(const ledra::AbstractSequenceTrack& track)
    {
        std::vector<std::pair<int, int>> frames;
        for (const auto& c : track.Objects())
            frames.emplace_back(c->StartFrame(), c->EndFrame());
        return frames;
    }

    ClipPtr clip;
    ClipPtr sound;
    std::shared_ptr<ledra::MediaAsset> footage = zdtest::Footage(L"/media/walk.mov", 640, 360, 25.0, 0, 399);
    std::shared_ptr<ledra::testkit::TestPluginManager> plugins = std::make_shared<ledra::testkit::TestPluginManager>();
    std::shared_ptr<ledra::testkit::TestPlugin> blur = std::make_shared<ledra::testkit::TestPlugin>(
        qvtl::QvID::Generate(), L"Blur", ledra::AbstractPlugin::VisualEffect, 1);
    std::shared_ptr<ledra::testkit::TestPlugin> echo = std::make_shared<ledra::testkit::TestPlugin>(
        qvtl::QvID::Generate(), L"Echo", ledra::AbstractPlugin::AudioEffect, 1);
    std::shared_ptr<ledra::testkit::TestPlugin> dissolve = std::make_shared<ledra::testkit::TestPlugin>(
        qvtl::QvID::Generate(), L"Dissolve", ledra::AbstractPlugin::VisualTransition, 1);
    std::unique_ptr<EditorSequenceWidget> widget;
};

} // namespace

TEST_F(TimelineDropTest, FramesUnderAPointRoundHalfUpNegativesToo)
{
    struct Case {
        double frames;
        int frame;
    };
    for (const Case& c : {Case{0.0, 0}, Case{0.49, 0}, Case{0.5, 1}, Case{2.5, 3}, Case{-0.4, 0}, Case{-0.5, 0},
                          Case{-0.6, -1}, Case{-1.5, -1}, Case{-2.7, -3}})
        EXPECT_EQ(SequenceTimelineGpxView::RoundedFrame(c.frames), c.frame) << c.frames;
}

TEST_F(TimelineDropTest, DragsAreValidatedWhereTheCursorIs)
{
    Open();
    const auto later = Add(Video(1), 200, 260);
    model->Reset();
    TimelineDragDelegate* videoCheck = VideoView()->DragDelegate();
    TimelineDragDelegate* audioCheck = AudioView()->DragDelegate();
    const DropManager::DropData& videoData = VideoView()->Drops()->Data();

    // Media over V1 at frame 60: accepted, index 0, the footage's length.
    auto media = BinDrag(footage);
    EXPECT_TRUE(DragTo(VideoView(), At(VideoView(), Video(0), 60), media.get()));
    EXPECT_TRUE(videoCheck->FormatsAccepted());
    EXPECT_EQ(videoData.dropIndex, 0);
    EXPECT_EQ(videoData.dropFrame, 60);
    EXPECT_EQ(videoData.dropMode, 101);
    EXPECT_GT(videoData.dropLength, 0);
    Leave(VideoView());

    // Below the last track the index is the track count; with Alt a video-only plane adds nothing
    // to the length over the audio view.
    QPoint below(At(VideoView(), Video(0), 60).x(), -1);
    for (int y = 1; y < VideoView()->viewport()->height() - 1 && below.y() < 0; ++y) {
        if (!VideoView()->TrackAtScenePoint(VideoView()->mapToScene(QPoint(below.x(), y))))
            below.setY(y);
    }
    ASSERT_GE(below.y(), 0);
    EXPECT_TRUE(DragTo(VideoView(), below, media.get()));
    EXPECT_EQ(videoData.dropIndex, 2);
    Leave(VideoView());

    // A locked track refuses whatever comes, and takes nothing in.
    Video(0)->SetLocked(true);
    EXPECT_FALSE(DragTo(VideoView(), At(VideoView(), Video(0), 60), media.get()));
    EXPECT_FALSE(videoCheck->FormatsAccepted());
    Video(0)->SetLocked(false);
    Leave(VideoView());

    // The right edge zone refuses media but takes the drag in.
    const QPoint right =
        VideoView()->mapFromScene(QPointF(VideoView()->sceneRect().right() - 4,
                                          VideoView()->TrackRowItem(Video(0)->ID())->sceneBoundingRect().center().y()));
    if (VideoView()->viewport()->rect().contains(right)) {
        EXPECT_FALSE(DragTo(VideoView(), right, media.get()));
        EXPECT_TRUE(videoCheck->FormatsAccepted());
        Leave(VideoView());
    }

    // A visual effect over a clip targets it; over empty space before the next clip it is taken
    // as a grade clip of the space left; an audio effect over the video view finds nothing.
    auto visual = EffectDrag("visualeffect", blur);
    EXPECT_TRUE(DragTo(VideoView(), At(VideoView(), Video(0), 20), visual.get()));
    EXPECT_EQ(videoData.targetIDs[0], clip->ID());
    Leave(VideoView());
    EXPECT_TRUE(DragTo(VideoView(), At(VideoView(), Video(1), 100), visual.get()));
    EXPECT_TRUE(videoData.targetIDs[0].IsNull());
    EXPECT_EQ(videoData.dropIndex, 1);
    EXPECT_EQ(videoData.dropFrame, 100);
    EXPECT_EQ(videoData.dropLength, std::min(150, 200 - 100));
    Leave(VideoView());
    auto audible = EffectDrag("audioeffect", echo);
    EXPECT_FALSE(DragTo(VideoView(), At(VideoView(), Video(0), 20), audible.get()));
    EXPECT_TRUE(videoCheck->FormatsAccepted());
    Leave(VideoView());
    EXPECT_TRUE(DragTo(AudioView(), At(AudioView(), Audio(0), 20), audible.get()));
    EXPECT_EQ(AudioView()->Drops()->Data().targetIDs[0], sound->ID());
    Leave(AudioView());
    EXPECT_FALSE(DragTo(AudioView(), At(AudioView(), Audio(0), 100), visual.get()));
    Leave(AudioView());

    // A text-only behaviour needs a text clip.
    auto textOnly = std::make_unique<QMimeData>();
    textOnly->setData(EffectsResource("behavior-textonly"), PluginList({QStringLiteral("/presets/typewriter.xml")}));
    EXPECT_FALSE(DragTo(VideoView(), At(VideoView(), Video(0), 20), textOnly.get()));
    Leave(VideoView());

    // Clips of the timeline: refused at ten hours, accepted elsewhere with the drag's summary.
    auto clips = ClipDrag(5, {later});
    EXPECT_TRUE(DragTo(VideoView(), At(VideoView(), Video(1), 305), clips.get()));
    EXPECT_EQ(videoData.dropFrame, 300);
    EXPECT_EQ(videoData.dropLength, 60);
    Leave(VideoView());
    (void)audioCheck;
}

TEST_F(TimelineDropTest, UnknownClipsAndDamagedPayloadsAreRefusedAtEnter)
{
    Open();
    auto stranger = ClipDrag(0, {ledra::AssetVisualObject::Create(plane)});
    EXPECT_FALSE(DragTo(VideoView(), At(VideoView(), Video(0), 100), stranger.get()));
    Leave(VideoView());
    auto damaged = std::make_unique<QMimeData>();
    damaged->setData(ui::common::MimeFormat::SequenceObject(), QByteArray("\x7f\xff\xff\xff", 4));
    EXPECT_FALSE(DragTo(VideoView(), At(VideoView(), Video(0), 100), damaged.get()));
    Leave(VideoView());
    auto foreign = std::make_unique<QMimeData>();
    foreign->setData(DropManager::Format(QStringLiteral("media-tree")),
                     "<MediaData><MediaAssets><MediaAsset><Asset ID=\"" + Id(qvtl::QvID::Generate()).toUtf8()
                         + "\"/></MediaAsset></MediaAssets></MediaData>");
    EXPECT_FALSE(DragTo(VideoView(), At(VideoView(), Video(0), 100), foreign.get()));
    Leave(VideoView());
    EXPECT_EQ(Stack().count(), 0);
}

TEST_F(TimelineDropTest, MediaDroppedAtFrameFiftyIsALinkedPairInOneStep)
{
    Open();
    auto media = BinDrag(footage);
    ASSERT_TRUE(Drop(VideoView(), At(VideoView(), Video(0), 50), media.get()));
    ASSERT_EQ(Stack().count(), 1);
    ASSERT_EQ(Video(0)->Objects().Count(), 2u);
    ASSERT_EQ(Audio(0)->Objects().Count(), 2u);
    const auto visual = Video(0)->Objects().FindOnFrame(50);
    const auto audio = Audio(0)->Objects().FindOnFrame(50);
    ASSERT_TRUE(visual && audio);
    EXPECT_EQ(visual->StartFrame(), 50);
    EXPECT_EQ(visual->LinkedObjectID(), audio->ID());
    // The visual clip of the pair is the primary object of the new selection.
    const auto& selection = model->Selection();
    EXPECT_TRUE(selection.value(ui::common::TypeVisualClip).contains(visual->ID()));
    EXPECT_TRUE(selection.value(ui::common::TypeAudioClip).contains(audio->ID()));
    Stack().undo();
    EXPECT_EQ(Video(0)->Objects().Count(), 1u);
    EXPECT_EQ(Audio(0)->Objects().Count(), 1u);
}

// Media dragged over either timeline switch the sequence viewer to the frames around the drop,
// taken from the video track with the row under the cursor; held with Alt over the sound tracks
// they go to sound only, so the viewer keeps (or gets back) its normal view.
TEST_F(TimelineDropTest, MediaDraggedOverTheTimelinesShowTheFramesAroundTheDropExceptAltOverSound)
{
    Open();
    ui::common::KespUserPref::SetValue(QStringLiteral("Options"), QStringLiteral("EditingViewerActivated"), true);
    Record();
    const struct {
        const char* name;
        bool overSound;
        Qt::KeyboardModifiers modifiers;
        bool switched;
    } cases[] = {
        {"over the picture tracks", false, Qt::NoModifier, true},
        {"over the sound tracks", true, Qt::NoModifier, true},
        {"Alt over the picture tracks", false, Qt::AltModifier, true},
        {"Alt over the sound tracks", true, Qt::AltModifier, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.viewerModes.clear();
        messages.viewerData.clear();
        SequenceTimelineGpxView* view = c.overSound ? AudioView() : VideoView();
        const QPoint at = c.overSound ? At(view, Audio(0), 20) : At(view, Video(0), 20);
        auto media = BinDrag(footage);
        ASSERT_TRUE(DragTo(view, at, media.get(), c.modifiers));
        ASSERT_EQ(view->Drops()->Data().dropIndex, 0);
        if (c.switched) {
            EXPECT_EQ(messages.viewerModes, std::vector<int>{1001});
            ASSERT_FALSE(messages.viewerData.empty());
            const auto& data = boost::any_cast<const ui::viewer::EditingViewerData&>(messages.viewerData.back());
            // The row under the cursor names the video track: V1's clip covers the frame before
            // the drop point; nothing lies at the drop's end, 400 frames on.
            ASSERT_EQ(data.previewItems.size(), 2);
            EXPECT_EQ(data.previewItems[0].objectId, clip->ID());
            EXPECT_EQ(data.previewItems[1].objectId, qvtl::QvID::Null());
        } else {
            EXPECT_TRUE(messages.viewerModes.empty());
            EXPECT_TRUE(messages.viewerData.empty());
        }
        Leave(view);
        EXPECT_EQ(messages.viewerModes, (c.switched ? std::vector<int>{1001, 1000} : std::vector<int>{}));
    }

    // Alt pressed during a drag over the sound tracks switches the viewer back at once; the leave
    // then has nothing left to switch.
    messages.viewerModes.clear();
    auto media = BinDrag(footage);
    const QPoint at = At(AudioView(), Audio(0), 20);
    ASSERT_TRUE(DragTo(AudioView(), at, media.get()));
    EXPECT_EQ(messages.viewerModes, std::vector<int>{1001});
    QDragMoveEvent alt(at, Qt::CopyAction | Qt::MoveAction, media.get(), Qt::LeftButton, Qt::AltModifier);
    QApplication::sendEvent(AudioView()->viewport(), &alt);
    ASSERT_TRUE(alt.isAccepted());
    EXPECT_EQ(messages.viewerModes, (std::vector<int>{1001, 1000}));
    Leave(AudioView());
    EXPECT_EQ(messages.viewerModes, (std::vector<int>{1001, 1000}));
    EXPECT_EQ(Stack().count(), 0);
}

TEST_F(TimelineDropTest, AVisualEffectOnEmptySpaceMakesAGradeClipAndOnAClipJoinsIt)
{
    Open();
    auto visual = EffectDrag("visualeffect", blur);
    ASSERT_TRUE(Drop(VideoView(), At(VideoView(), Video(1), 100), visual.get()));
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Insert Grade Clip"));
    ASSERT_EQ(Video(1)->Objects().Count(), 1u);
    const auto grade = Video(1)->Objects().FindOnFrame(100);
    ASSERT_TRUE(grade);
    EXPECT_EQ(grade->ContentType(), ledra::AbstractSequenceObject::Content_Grade);
    EXPECT_EQ(QString::fromStdWString(grade->Name()), QStringLiteral("Grade"));
    EXPECT_EQ(grade->StartFrame(), 100);
    EXPECT_EQ(grade->Length(), 150);
    ASSERT_EQ(grade->Dazezov().Count(), 1u);
    EXPECT_EQ(grade->Dazezov()[0]->PluginID(), blur->ID());
    EXPECT_TRUE(model->Selection().value(ui::common::TypeVisualClip).contains(grade->ID()));
    Stack().undo();
    EXPECT_EQ(Video(1)->Objects().Count(), 0u);

    // On a clip the effect goes on it.
    ASSERT_TRUE(Drop(VideoView(), At(VideoView(), Video(0), 20), visual.get()));
    EXPECT_EQ(clip->Dazezov().Count(), 1u);
    EXPECT_EQ(Stack().text(Stack().index() - 1), QStringLiteral("Insert Effect(s)"));
}

TEST_F(TimelineDropTest, ClipsDroppedMoveOrWithCtrlCopyAndOverlapsLeaveNoStep)
{
    Open();
    const auto other = Add(Video(1), 100, 130);
    model->Reset();
    // Moved to V2 at 200 (grabbed 5 frames in).
    auto moved = ClipDrag(5, {clip});
    ASSERT_TRUE(Drop(VideoView(), At(VideoView(), Video(1), 205), moved.get(), Qt::NoModifier, Qt::MoveAction));
    EXPECT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Move Sequence Clip(s)"));
    EXPECT_EQ(Frames(*Video(1)), (std::vector<std::pair<int, int>>{{100, 130}, {200, 230}}));
    EXPECT_TRUE(Video(0)->Objects().Count() == 0u);
    EXPECT_EQ(VideoView()->IndicatorCount(), 0);
    Stack().undo();
    EXPECT_EQ(Frames(*Video(0)), (std::vector<std::pair<int, int>>{{10, 40}}));

    // Over the other clip: no step.
    auto overlapping = ClipDrag(0, {clip});
    Drop(VideoView(), At(VideoView(), Video(1), 110), overlapping.get(), Qt::NoModifier, Qt::MoveAction);
    EXPECT_EQ(Stack().index(), 0);
    EXPECT_EQ(Frames(*Video(1)), (std::vector<std::pair<int, int>>{{100, 130}}));

    // With Ctrl held at the drop the clip is copied.
    QTest::keyPress(widget->windowHandle(), Qt::Key_Control, Qt::ControlModifier);
    auto copied = ClipDrag(0, {clip});
    ASSERT_TRUE(Drop(VideoView(), At(VideoView(), Video(1), 300), copied.get(), Qt::ControlModifier, Qt::CopyAction));
    QTest::keyRelease(widget->windowHandle(), Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(Stack().text(Stack().index() - 1), QStringLiteral("Copy Sequence Clip(s)"));
    EXPECT_EQ(Frames(*Video(0)), (std::vector<std::pair<int, int>>{{10, 40}}));
    EXPECT_EQ(Frames(*Video(1)), (std::vector<std::pair<int, int>>{{100, 130}, {300, 330}}));
    (void)other;
}

TEST_F(TimelineDropTest, PressesSliceSelectAndClearByTool)
{
    Open();
    const auto second = Add(Video(0), 60, 90);
    model->Reset();
    // Selection tool: a click on a clip selects it as the primary object.
    QTest::mouseClick(VideoView()->viewport(), Qt::LeftButton, Qt::NoModifier, At(VideoView(), Video(0), 20));
    EXPECT_EQ(model->Selection().value(ui::common::TypeVisualClip), QList<qvtl::QvID>{clip->ID()});

    // An audio-only selection is cleared by a click on empty video space.
    Select({sound});
    QTest::mouseClick(VideoView()->viewport(), Qt::LeftButton, Qt::NoModifier, At(VideoView(), Video(1), 500));
    EXPECT_TRUE(model->Selection().value(ui::common::TypeAudioClip).isEmpty());

    // Slice: a locked track slices nothing; otherwise one step at the press frame.
    model->SetTimelineTool(ui::sequence::SequenceCommon::SliceTool);
    // A right press reaches only the base handler.
    QTest::mousePress(VideoView()->viewport(), Qt::RightButton, Qt::NoModifier, At(VideoView(), Video(0), 25));
    QTest::mouseRelease(VideoView()->viewport(), Qt::RightButton, Qt::NoModifier, At(VideoView(), Video(0), 25));
    EXPECT_EQ(Stack().count(), 0);
    Video(0)->SetLocked(true);
    QTest::mouseClick(VideoView()->viewport(), Qt::LeftButton, Qt::NoModifier, At(VideoView(), Video(0), 25));
    EXPECT_EQ(Stack().count(), 0);
    Video(0)->SetLocked(false);
    QTest::mouseClick(VideoView()->viewport(), Qt::LeftButton, Qt::NoModifier, At(VideoView(), Video(0), 25));
    EXPECT_EQ(Stack().count(), 1);
    EXPECT_EQ(Frames(*Video(0)), (std::vector<std::pair<int, int>>{{10, 25}, {25, 40}, {60, 90}}));
    Stack().undo();

    // Track select: everything from the press frame on.
    model->SetTimelineTool(ui::sequence::SequenceCommon::TrackSelectTool);
    QTest::mouseClick(VideoView()->viewport(), Qt::LeftButton, Qt::NoModifier, At(VideoView(), Video(0), 50));
    EXPECT_EQ(model->Selection().value(ui::common::TypeVisualClip), QList<qvtl::QvID>{second->ID()});
    model->SetTimelineTool(ui::sequence::SequenceCommon::SelectionTool);
}

// Presses with modifiers, as the keys held make them: Alt with the Slice tool slices every clip
// at the frame in one step; track select with Shift keeps to the pressed track, with Alt it
// leaves out the clips covering the frame; Ctrl+Alt on a clip selects every clip of its label on both
// timelines. Each left press is reported as the tool used at its frame, a right press not.
TEST_F(TimelineDropTest, ModifiedPressesSliceAllKeepToOneTrackOrPickALabelAndEachLeftPressIsReported)
{
    auto reports = std::make_shared<ui::common::AnalyticsReportQueue>(ui::common::kZavoraEdition, false);
    reports->SetEnabled(true);
    document->SetAnalyticsReporter(reports);
    Open();
    const auto upper = Add(Video(1), 20, 50);
    const auto later = Add(Video(0), 60, 90);
    const auto laterSound = Add<ledra::AssetAudioObject>(Audio(0), 60, 90);
    later->SetLinkedObjectID(laterSound->ID());
    laterSound->SetLinkedObjectID(later->ID());
    const auto upperLater = Add(Video(1), 70, 80);
    for (const auto& labelled : {clip, sound, upperLater})
        labelled->SetLabel(ledra::LabelNumber(3));
    model->Reset();
    reports->TakeAll();
    QWindow* window = widget->windowHandle();
    const auto holding = [&](Qt::KeyboardModifiers keys, const std::function<void()>& press) {
        const std::pair<Qt::KeyboardModifier, Qt::Key> order[] = {
            {Qt::ControlModifier, Qt::Key_Control}, {Qt::AltModifier, Qt::Key_Alt}, {Qt::ShiftModifier, Qt::Key_Shift}};
        Qt::KeyboardModifiers held = Qt::NoModifier;
        for (const auto& [modifier, key] : order)
            if (keys & modifier)
                QTest::keyPress(window, key, held |= modifier);
        press();
        for (const auto& [modifier, key] : order)
            if (keys & modifier)
                QTest::keyRelease(window, key, held &= ~Qt::KeyboardModifiers(modifier));
    };
    const auto click = [&](const std::shared_ptr<ledra::AbstractSequenceTrack>& track, double frame,
                           Qt::KeyboardModifiers keys) {
        holding(keys, [&] {
            QTest::mouseClick(VideoView()->viewport(), Qt::LeftButton, keys, At(VideoView(), track, frame));
        });
    };
    const auto ids = [](const QList<qvtl::QvID>& list) {
        std::set<QString> texts;
        for (const qvtl::QvID& id : list)
            texts.insert(Id(id));
        return texts;
    };
    const auto selected = [&](int kind) { return ids(model->Selection().value(kind)); };
    int presses = 0;

    // Slice with Alt: every track at the press frame, one step.
    model->SetTimelineTool(ui::sequence::SequenceCommon::SliceTool);
    click(Video(0), 30, Qt::AltModifier);
    ++presses;
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Frames(*Video(0)), (std::vector<std::pair<int, int>>{{10, 30}, {30, 40}, {60, 90}}));
    EXPECT_EQ(Frames(*Video(1)), (std::vector<std::pair<int, int>>{{20, 30}, {30, 50}, {70, 80}}));
    Stack().undo();
    EXPECT_EQ(Frames(*Video(1)), (std::vector<std::pair<int, int>>{{20, 50}, {70, 80}}));

    // Track select from frame 65: every track, the pressed one with Shift; with Alt the clips
    // covering the frame are left out. A clip's linked sound comes with it.
    struct Row {
        const char* name;
        Qt::KeyboardModifiers keys;
        std::set<QString> visual;
        std::set<QString> audio;
    };
    const Row rows[] = {
        {"all tracks", Qt::NoModifier, {Id(later->ID()), Id(upperLater->ID())}, {Id(laterSound->ID())}},
        {"Shift: the pressed track", Qt::ShiftModifier, {Id(later->ID())}, {Id(laterSound->ID())}},
        {"Alt: the clips covering the frame left out", Qt::AltModifier, {Id(upperLater->ID())}, {}},
    };
    model->SetTimelineTool(ui::sequence::SequenceCommon::TrackSelectTool);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Select({});
        click(Video(0), 65, row.keys);
        ++presses;
        EXPECT_EQ(selected(ui::common::TypeVisualClip), row.visual);
        EXPECT_EQ(selected(ui::common::TypeAudioClip), row.audio);
    }

    // Ctrl+Alt on a clip: the clips of its label on both timelines.
    model->SetTimelineTool(ui::sequence::SequenceCommon::SelectionTool);
    Select({});
    click(Video(0), 20, Qt::ControlModifier | Qt::AltModifier);
    ++presses;
    EXPECT_EQ(selected(ui::common::TypeVisualClip), (std::set<QString>{Id(clip->ID()), Id(upperLater->ID())}));
    EXPECT_EQ(selected(ui::common::TypeAudioClip), std::set<QString>{Id(sound->ID())});

    // A right press is not a use of the tool.
    QTest::mouseClick(VideoView()->viewport(), Qt::RightButton, Qt::NoModifier, At(VideoView(), Video(1), 500));
    QTest::keyClick(window, Qt::Key_Escape);
    const auto events = reports->TakeAll();
    std::vector<int> frames;
    for (const QJsonObject& event : events) {
        if (event.value("event").toString() != "tool used")
            continue;
        EXPECT_EQ(event.value("properties").toObject().value("click_source").toString(), "sequence");
        frames.push_back(event.value("properties").toObject().value("frame_used").toInt());
    }
    EXPECT_EQ(frames, (std::vector<int>{30, 65, 65, 65, 20}));
    EXPECT_EQ(int(frames.size()), presses);
}

TEST_F(TimelineDropTest, AClipDragCarriesThePressedClipFirstAndTheGrabOffset)
{
    Open();
    const auto second = Add(Video(0), 100, 140);
    const auto third = Add(Video(1), 120, 160);
    model->Reset();
    Select({clip, second, third});
    QByteArray payload;
    // The drag loop is ended by a timer that reads the running drag's data and cancels it.
    QTimer::singleShot(200, [&] {
        if (auto* drag = VideoView()->findChild<QDrag*>())
            payload = drag->mimeData()->data(ui::common::MimeFormat::SequenceObject());
        QTest::keyClick(widget->windowHandle(), Qt::Key_Escape);
    });
    ASSERT_TRUE(document->SignalSlotController());
    QSignalSpy done(document->SignalSlotController().get(),
                    &ui::common::SignalSlotController::SignalExternalDragComplete);
    const QPoint press = At(VideoView(), Video(0), 130);
    QTest::mousePress(VideoView()->viewport(), Qt::LeftButton, Qt::NoModifier, press);
    QMouseEvent move(QEvent::MouseMove, press + QPoint(1, 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(VideoView()->viewport(), &move);
    QTest::mouseRelease(VideoView()->viewport(), Qt::LeftButton, Qt::NoModifier, press + QPoint(1, 0));
    ASSERT_FALSE(payload.isEmpty());
    EXPECT_EQ(done.count(), 1);
    int grab = -1;
    QStringList ids;
    ASSERT_TRUE(ui::common::MimeFormat::ReadSequenceDragList(payload, grab, ids));
    ASSERT_EQ(ids.size(), 3);
    EXPECT_EQ(ids.front(), Id(second->ID()));
    EXPECT_EQ(grab, 130 - 10);
    EXPECT_EQ(Stack().count(), 0);
}

TEST_F(TimelineDropTest, ANewTransitionIsCentredOnTheCutOrFadesAtAFreeEdge)
{
    Open();
    const auto next = Add(Video(0), 40, 80);
    model->Reset();
    auto transition = std::make_unique<QMimeData>();
    transition->setData(EffectsResource("visualtransition"),
                        ui::common::MimeFormat::WriteSingleString(Id(dissolve->ID())));
    const DropManager::DropData& data = VideoView()->Drops()->Data();

    // Over empty space: nothing to join.
    EXPECT_FALSE(DragTo(VideoView(), At(VideoView(), Video(1), 50), transition.get()));
    Leave(VideoView());

    // The end cross zone of a clip touching the next: across the cut, centred on it.
    EXPECT_TRUE(DragTo(VideoView(), At(VideoView(), Video(0), 39.6), transition.get()));
    const int length = data.dropLength;
    ASSERT_GT(length, 0);
    EXPECT_EQ(data.dropFrame, static_cast<int>(std::trunc(40 - length * 0.5)));
    EXPECT_EQ(data.targetIDs[1], clip->ID());
    EXPECT_EQ(data.targetIDs[2], next->ID());
    Leave(VideoView());

    // The free end of the last clip: a fade-out ending at its end.
    EXPECT_TRUE(DragTo(VideoView(), At(VideoView(), Video(0), 79), transition.get()));
    EXPECT_EQ(data.dropFrame + data.dropLength, 80);
    EXPECT_EQ(data.targetIDs[1], next->ID());
    EXPECT_TRUE(data.targetIDs[2].IsNull());
    Leave(VideoView());

    // Dropped across the cut: one step, the transition joins both clips, and the insert is
    // reported with the plug-in's name.
    auto reports = std::make_shared<ui::common::AnalyticsReportQueue>(ui::common::kZavoraEdition, false);
    reports->SetEnabled(true);
    document->SetAnalyticsReporter(reports);
    ASSERT_TRUE(Drop(VideoView(), At(VideoView(), Video(0), 39.6), transition.get()));
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Insert Transition(s)"));
    ASSERT_TRUE(clip->OutgoingTransition());
    EXPECT_EQ(clip->OutgoingTransition(), next->IncomingTransition());
    std::vector<QString> inserted;
    for (const QJsonObject& event : reports->TakeAll())
        if (event.value("event").toString() == "transition inserted")
            inserted.push_back(event.value("properties").toObject().value("name").toString());
    EXPECT_EQ(inserted, std::vector<QString>{"Dissolve"});
    Stack().undo();
    EXPECT_FALSE(clip->OutgoingTransition());
}

TEST_F(TimelineDropTest, MediaDroppedNearAClipsEndStartsThereUnlessSnappingIsOff)
{
    Open();
    const int radius = ui::common::Snapping::Radius(1.0 / VideoView()->HorizontalScale());
    ASSERT_GE(radius, 2);
    // Within reach of the clip's end (40) on the empty V2, and past the reach of every other
    // notable frame.
    const int near = 40 + radius - 1;
    auto media = BinDrag(footage);
    ASSERT_TRUE(Drop(VideoView(), At(VideoView(), Video(1), near + 0.2), media.get()));
    ASSERT_EQ(Video(1)->Objects().Count(), 1u);
    EXPECT_EQ(Video(1)->Objects().Items().front()->StartFrame(), 40);
    EXPECT_EQ(VideoView()->StartSnap().flags, 0) << "the drop hides the indicators";
    Stack().undo();
    ASSERT_EQ(Video(1)->Objects().Count(), 0u);

    widget->Actions()->SnappingAction()->trigger();
    ASSERT_EQ(project->Sequence()->TimelineSnapMode(), ledra::SnapMode_Off);
    media = BinDrag(footage);
    ASSERT_TRUE(Drop(VideoView(), At(VideoView(), Video(1), near + 0.2), media.get()));
    ASSERT_EQ(Video(1)->Objects().Count(), 1u);
    EXPECT_EQ(Video(1)->Objects().Items().front()->StartFrame(), near);
}

TEST_F(TimelineDropTest, ATrackSelectDragGivesTheToolsCursorBack)
{
    Open();
    const auto second = Add(Video(0), 100, 140);
    model->Reset();
    model->SetTimelineTool(ui::sequence::SequenceCommon::TrackSelectTool);
    auto* viewport = VideoView()->viewport();
    const QCursor tool = viewport->cursor();
    ASSERT_EQ(tool.shape(), Qt::BitmapCursor);
    ASSERT_EQ(tool.hotSpot(), QPoint(30, 10));
    bool dragging = false;
    // The drag loop is ended by a timer that changes the viewport's cursor as the drag does and
    // cancels the drag.
    QTimer::singleShot(200, [&] {
        dragging = VideoView()->IsRunningClipDrag();
        viewport->setCursor(Qt::ForbiddenCursor);
        QTest::keyClick(widget->windowHandle(), Qt::Key_Escape);
    });
    QSignalSpy done(document->SignalSlotController().get(),
                    &ui::common::SignalSlotController::SignalExternalDragComplete);
    const QPoint press = At(VideoView(), Video(0), 90);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, press);
    ASSERT_EQ(model->Selection().value(ui::common::TypeVisualClip), QList<qvtl::QvID>{second->ID()});
    QMouseEvent move(QEvent::MouseMove, press + QPoint(30, 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, press + QPoint(30, 0));
    EXPECT_TRUE(dragging);
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(viewport->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(viewport->cursor().hotSpot(), QPoint(30, 10));
    EXPECT_EQ(viewport->cursor().pixmap().toImage(), tool.pixmap().toImage());
    model->SetTimelineTool(ui::sequence::SequenceCommon::SelectionTool);
}

TEST_F(TimelineDropTest, ADropped3DEffectIsAShotWithACameraInsertedAsAClipAndOpenedWithAWarningWhenTheCardFallsShort)
{
    // A sequence faster than a shot may run, with wide pixels.
    auto& settings = project->Sequence()->Settings();
    settings.SetWidth(720);
    settings.SetHeight(480);
    settings.SetPixelAspectRatio(ledra::PAR_Custom);
    settings.SetCustomPixelAspectRatio(1.5);
    settings.SetFrameRate(120.0);
    settings.SetAudioSampleRate(ledra::AudioSamplingRate_44100);
    Open();
    document->SetMainWindow(widget.get());
    zdtest::SharedGLContext();
    ASSERT_TRUE(QOpenGLContext::currentContext());
    std::vector<std::pair<int, int>> asked;
    ui::common::AssetEditing::SetBufferCheck([&](int, int width, int height, int) {
        asked.emplace_back(width, height);
        return false;
    });
    const auto controller = document->SignalSlotController();
    QSignalSpy opened(controller.get(), &ui::common::SignalSlotController::SignalOpenComposition);
    std::vector<int> panels;
    const auto panelsSeen = QObject::connect(
        controller.get(), QOverload<ui::common::PanelType>::of(&ui::common::SignalSlotController::SignalSetPanelActive),
        [&](ui::common::PanelType type) { panels.push_back(type); });
    const std::size_t assets = project->Assets().All().size();

    auto rain = std::make_unique<QMimeData>();
    rain->setData(EffectsResource("effect3d"),
                  ui::common::MimeFormat::WriteSingleString(Id(pyxa::EffectGUID::Rain3DEffect)));
    const DropManager::DropData& data = VideoView()->Drops()->Data();
    ASSERT_TRUE(DragTo(VideoView(), At(VideoView(), Video(1), 60), rain.get()));
    const int length = data.dropLength;
    ASSERT_GT(length, 0);
    EXPECT_EQ(data.dropFrame, 60);
    EXPECT_EQ(data.dropIndex, 1);
    {
        zdtest::BoxAnswerer answerer(QMessageBox::Ok);
        QDropEvent drop(At(VideoView(), Video(1), 60), Qt::CopyAction, rain.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(VideoView()->viewport(), &drop);
        ui::common::AssetEditing::SetBufferCheck(nullptr);
        EXPECT_EQ(answerer.texts,
                  QStringList{QStringLiteral(
                      "Your video card does not have enough memory to support the current settings.\n\nReduce the "
                      "project bit depth or change the antialiasing mode.\nLower the composite shot resolution.\n\n"
                      "You are very likely to experience visual problems if you continue to work with the project "
                      "using the current settings.")});
    }
    document->SetMainWindow(nullptr);

    // One step: the clip on V2 from the drop's frame, of a new shot in the project.
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Insert Clip(s)"));
    ASSERT_EQ(Video(1)->Objects().Count(), 1u);
    const auto made = Video(1)->Objects().At(0);
    EXPECT_EQ(made->StartFrame(), 60);
    EXPECT_EQ(made->Length(), length);
    ASSERT_TRUE(made->AssetInstance());
    const auto shot =
        std::dynamic_pointer_cast<ledra::CompositionAsset>(made->AssetInstance()->Asset(project->Assets()));
    ASSERT_TRUE(shot);
    EXPECT_EQ(project->Assets().All().size(), assets + 1);
    EXPECT_EQ(shot->Name(), L"Rain");
    // The sequence's picture and sound, the rate held to 100, the drop's length.
    EXPECT_EQ(shot->Settings().Width(), 720);
    EXPECT_EQ(shot->Settings().Height(), 480);
    EXPECT_EQ(shot->Settings().PixelAspectRatioValue(), 1.5);
    EXPECT_EQ(shot->Settings().AudioSampleRate(), ledra::AudioSamplingRate_44100);
    EXPECT_EQ(shot->Settings().FrameRate(), 100.0);
    EXPECT_EQ(shot->Settings().FrameCount(), length);
    // A camera in front of the effect's layer.
    ASSERT_EQ(shot->Layers().size(), 2u);
    const auto camera = std::dynamic_pointer_cast<ledra::CameraLayer>(shot->Layers().At(0));
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->Name(), L"New Camera");
    const auto effect = std::dynamic_pointer_cast<ledra::Effect3DLayer>(shot->Layers().At(1));
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->Effect()->TypeID(), pyxa::EffectGUID::Rain3DEffect);
    EXPECT_EQ(effect->Width(), 1080) << "the sequence's width in square pixels";
    // Opened from its start, asked about once at its size; the Editor is not brought forward.
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened[0][0].value<qvtl::QvID>(), shot->ID());
    EXPECT_EQ(opened[0][1].toDouble(), -100.0);
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{720, 480}}));
    QObject::disconnect(panelsSeen);
    EXPECT_EQ(panels, std::vector<int>{});
    EXPECT_TRUE(model->Selection().value(ui::common::TypeVisualClip).contains(made->ID()));

    Stack().undo();
    EXPECT_EQ(Video(1)->Objects().Count(), 0u);
}

TEST_F(TimelineDropTest, ATrackSelectDragFromAnEmptyRowCarriesItsTrackOffsetToItsOwnDropsOnly)
{
    Open();
    // Only V2 holds a clip after frame 90: a track-select press on V1 there takes it alone.
    const auto upper = Add(Video(1), 120, 160);
    model->Reset();
    model->SetTimelineTool(ui::sequence::SequenceCommon::TrackSelectTool);
    auto* viewport = VideoView()->viewport();
    const DropManager::DropData& data = VideoView()->Drops()->Data();
    int offset = -99;
    std::vector<qint64> running;
    QTimer::singleShot(200, [&] {
        offset = VideoView()->DragTrackOffset();
        // Over V1 the clip stays one row up, as it was grabbed; over V2 it goes on a new row.
        auto moved = ClipDrag(0, {upper});
        for (const auto& track : {Video(0), Video(1)}) {
            DragTo(VideoView(), At(VideoView(), track, 200), moved.get(), Qt::NoModifier, Qt::MoveAction);
            running.push_back(data.dropIndex);
            Leave(VideoView());
        }
        QTest::keyClick(widget->windowHandle(), Qt::Key_Escape);
    });
    const QPoint press = At(VideoView(), Video(0), 90);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, press);
    ASSERT_EQ(model->Selection().value(ui::common::TypeVisualClip), QList<qvtl::QvID>{upper->ID()});
    QMouseEvent move(QEvent::MouseMove, press + QPoint(30, 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, press + QPoint(30, 0));
    model->SetTimelineTool(ui::sequence::SequenceCommon::SelectionTool);
    EXPECT_EQ(offset, 1);
    EXPECT_EQ(running, (std::vector<qint64>{1, 2}));

    // The offset outlives the drag, but a drag the view is not running takes the row under the
    // cursor.
    EXPECT_EQ(VideoView()->DragTrackOffset(), 1);
    auto later = ClipDrag(0, {upper});
    DragTo(VideoView(), At(VideoView(), Video(0), 200), later.get(), Qt::NoModifier, Qt::MoveAction);
    EXPECT_EQ(data.dropIndex, 0);
    Leave(VideoView());

    // A clip drag of the view starts from no offset.
    Select({upper});
    int clipOffset = -99;
    QTimer::singleShot(200, [&] {
        clipOffset = VideoView()->DragTrackOffset();
        QTest::keyClick(widget->windowHandle(), Qt::Key_Escape);
    });
    const QPoint grab = At(VideoView(), Video(1), 130);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, grab);
    QMouseEvent drag(QEvent::MouseMove, grab + QPoint(1, 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drag);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, grab + QPoint(1, 0));
    EXPECT_EQ(clipOffset, 0);
    EXPECT_EQ(Stack().count(), 0);
}
