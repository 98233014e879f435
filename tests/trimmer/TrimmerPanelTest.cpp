// The trimmer panel as the editor builds it: the widget, its actions and the model, on a real
// document under Xvfb, with real decoded media for the pictures.

#include "support/QtTestEnvironment.h"
#include "tests/sequence/timeline/previews/RecordingMediaBackend.h"

#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/KespSignals.h"
#include "common/LedraMetaTypes.h"
#include "common/SelectionChangedMsg.h"
#include "common/ShortcutsController.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "engines/kivo/ElidedLabel.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "engines/tovel/Tovel.h"
#include "engines/tovel/TovelPlayback.h"
#include "media/MediaCommon.h"
#include "shell/TrimmerPanel.h"
#include "timeline/MediaPlaybackEngine.h"
#include "trimmer/TrimmerActions.h"
#include "trimmer/TrimmerFrameLoader.h"
#include "trimmer/TrimmerGpxItem.h"
#include "trimmer/TrimmerGraphicsView.h"
#include "trimmer/TrimmerModel.h"
#include "trimmer/TrimmerWidget.h"
#include "widgets/TrimmerSlider.h"

#include <QAction>
#include <QActionGroup>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsLineItem>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

using namespace kesp::ui;
using namespace kesp::ui::common;
using namespace kesp::ui::trimmer;
using namespace kesp::ledra;

namespace {

// The project runs at 30 fps and the media at 25 fps, so a mix-up of the two rates shows up in
// frame numbers. As in the model's tests, messages enter through `other` and reach the panel by
// way of `model`. The base class supplies `s_video`, whose frames can be told apart by their red
// value, twice the frame number.
class TrimmerPanelTest : public zdtest::FrameCodedVideoTest {
protected:
    void SetUp() override
    {
        AudioVideoSettings settings;
        settings.SetFrameRate(30.0);
        project = Project::Create(settings);
        document = std::make_shared<KespDocument>();
        shortcuts = std::make_shared<ShortcutsController>(document->ProductEdition(), true);
        document->SetShortcutsController(shortcuts);
        document->SetProject(project);
        model = TrimmerModel::Create(document);
        other = TrimmerModel::Create(document);
        panel = std::make_unique<TrimmerPanel>(model, nullptr);
        panel->resize(640, 420);
        panel->show();
        // Later steps click buttons, grab the viewport and wait for pictures, so the window has to
        // be on screen before a test body starts.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }
    void TearDown() override
    {
        // The panel goes while the document, the models and the project are still alive. After
        // that the undo stack is emptied, so that no command outlives the fixture's members.
        panel.reset();
        document->CommandProcessor().UndoStack()->clear();
    }

    // Media that is described but not opened: there are stream flags, a size, a rate and a frame
    // count, but no picture or waveform can arrive. It is enough for points, playheads and enabled
    // states.
    std::shared_ptr<MediaAsset> AddMedia(int frames, bool video = true, bool audio = true)
    {
        auto media = MediaAsset::Create(L"/nowhere/clip.mp4");
        media->SetName(L"clip");
        media->SetMediaInfo(video, audio, 64, 48, 25.0, frames);
        project->Assets().All().PushBack(media);
        return media;
    }
    std::shared_ptr<MediaAsset> AddDecoded()
    {
        auto media = MediaAsset::Create(s_video.toStdWString());
        media->Open(std::make_shared<tso::media::QvMediaBackend>());
        // EXPECT is used here because the fatal ASSERT macros of GoogleTest need a function that
        // returns void.
        EXPECT_FALSE(media->IsOffline());
        project->Assets().All().PushBack(media);
        return media;
    }
    void Select(const std::shared_ptr<AbstractAsset>& asset)
    {
        SelectionChangedMsg message(asset->Type() == AssetType_Image ? TypeImageAsset : TypeMediaAsset, asset->ID(),
                                    qvtl::QvID::Null());
        other->Notify(message);
    }
    TrimmerWidget* Widget() const { return panel->Content(); }
    TrimmerActions* Actions() const { return panel->Actions(); }
    QUndoStack* Undo() const { return document->CommandProcessor().UndoStack(); }
    /// Waits for the decoded picture to reach the item and returns its red at the centre.
    int ShownRed(int expected)
    {
        int red = -1;
        // Up to 200 rounds of 10 ms, about two seconds. QTest::qWait runs the event loop, which
        // lets queued results reach the widget. On a timeout the last red seen is returned, or -1
        // if no picture came, so the caller's comparison reports what was there.
        for (int i = 0; i < 200; ++i) {
            QTest::qWait(10);
            const QImage& image = Widget()->FrameItem()->Image();
            if (!image.isNull()) {
                red = image.pixelColor(image.width() / 2, image.height() / 2).red();
                if (red == expected)
                    break;
            }
        }
        return red;
    }

    std::shared_ptr<Project> project;
    std::shared_ptr<KespDocument> document;
    std::shared_ptr<ShortcutsController> shortcuts;
    std::shared_ptr<TrimmerModel> model;
    std::shared_ptr<TrimmerModel> other;
    std::unique_ptr<TrimmerPanel> panel;
};

} // namespace

TEST_F(TrimmerPanelTest, TheActionsTable)
{
    struct Row {
        QAction* action;
        const char* text;
        QActionGroup* group;
        // Null means that the shortcut is not checked; an empty string means that the action must
        // have none, as for Overlay Clip.
        const char* keys;
    };
    TrimmerActions* a = Actions();
    const Row rows[] = {
        {a->LoopPlayback(), "Loop Playback", a->TransportGroup(), "Ctrl+L"},
        {a->SetInPoint(), "Set In Point", a->TransportGroup(), "I"},
        {a->SetOutPoint(), "Set Out Point", a->TransportGroup(), "O"},
        {a->MoveToStart(), "Move Playhead To Start", a->TransportGroup(), "Home"},
        {a->MoveToEnd(), "Move Playhead To End", a->TransportGroup(), "End"},
        {a->NextFrame(), "Next Frame", a->TransportGroup(), "."},
        {a->PreviousFrame(), "Previous Frame", a->TransportGroup(), ","},
        {a->JumpForward(), "Jump 10 Frames Forward", a->TransportGroup(), nullptr},
        {a->JumpBackward(), "Jump 10 Frames Backward", a->TransportGroup(), nullptr},
        {a->MoveToInPoint(), "Move Playhead to In Point", a->TransportGroup(), "Shift+I"},
        {a->MoveToOutPoint(), "Move Playhead to Out Point", a->TransportGroup(), "Shift+O"},
        {a->MoveToNextEditPoint(), "Move Playhead to Next Edit Point", a->TransportGroup(), "PgDown"},
        {a->MoveToPreviousEditPoint(), "Move Playhead to Previous Edit Point", a->TransportGroup(), "PgUp"},
        {a->PlayPause(), "Play/Pause", a->TransportGroup(), "Space"},
        {a->InsertClip(), "Insert Clip", a->InsertGroup(), "B"},
        {a->OverlayClip(), "Overlay Clip", a->InsertGroup(), ""},
        {a->ShuttleLeft(), "Shuttle Left", a->TransportGroup(), "J"},
        {a->ShuttleRight(), "Shuttle Right", a->TransportGroup(), "L"},
        {a->ShuttleStop(), "Shuttle Stop", a->TransportGroup(), "K"},
        {a->ScaleToFit(), "Scale to Fit", a->ViewGroup(), nullptr},
        {a->ZoomIn(), "Zoom In", a->ViewGroup(), nullptr},
        {a->ZoomOut(), "Zoom Out", a->ViewGroup(), nullptr},
    };
    // Ties the table to the code: an action added to TrimmerActions without a row here fails at
    // once.
    ASSERT_EQ(a->AllActions().size(), std::size(rows));
    for (const Row& row : rows) {
        ASSERT_NE(row.action, nullptr) << row.text;
        EXPECT_EQ(row.action->text(), QString::fromLatin1(row.text));
        EXPECT_EQ(row.action->actionGroup(), row.group) << row.text;
        // With this context a shortcut works while the widget that holds the action, or one of its
        // children, has the focus. Plain keys such as "I" or Space thus stay out of the rest of
        // the window. It also means that the action must be added to the widget, which the next
        // check makes sure of.
        EXPECT_EQ(row.action->shortcutContext(), Qt::WidgetWithChildrenShortcut) << row.text;
        EXPECT_TRUE(Widget()->actions().contains(row.action)) << row.text;
        if (row.keys) {
            EXPECT_EQ(row.action->shortcut().toString(), QString::fromLatin1(row.keys)) << row.text;
        }
    }
    EXPECT_TRUE(a->LoopPlayback()->isCheckable());
    EXPECT_TRUE(a->SetInPoint()->property("trigger-on-mouse-down").toBool());
    EXPECT_EQ(a->SetOutPoint()->property("tracked-action-event-name").toString(), "trimmer set out point");
    EXPECT_TRUE(a->InsertClip()->property("track-action").toBool());
    // An invalid variant means that the property was not set at all, which is stricter than
    // reading false.
    EXPECT_FALSE(a->InsertClip()->property("trigger-on-mouse-down").isValid());
    // No asset is shown yet, so all three groups start disabled.
    for (QActionGroup* group : {a->TransportGroup(), a->InsertGroup(), a->ViewGroup()})
        EXPECT_FALSE(group->isEnabled());
    // This list is wider than TransportGroup: its last entry, Overlay Clip, belongs to
    // InsertGroup. Enabling or disabling one group therefore does not cover the whole list.
    const std::vector<QAction*> transport = a->TransportActions();
    ASSERT_EQ(transport.size(), 19u);
    EXPECT_EQ(transport.front(), a->PreviousFrame());
    EXPECT_EQ(transport[6], a->SetInPoint());
    EXPECT_EQ(transport.back(), a->OverlayClip());
}

TEST_F(TrimmerPanelTest, SettingInAndOutPointsAsOneStepEach)
{
    struct Row {
        bool setIn;
        int playhead;
        int in;
        int out;
        int wantIn;
        int wantOut;
    };
    // A point set beyond the other one drags it along. In the first row the in point goes to 50
    // past an out point of 40, so both end at 50; in the third the out point goes to 10 before an
    // in point of 20, so both end at 10. In the last row playhead 150 lies past the 100 frames and
    // reads as 0, which becomes the in point.
    const Row rows[] = {
        {true, 50, 0, 40, 50, 50}, {true, 30, 0, 40, 30, 40},   {false, 10, 20, 90, 10, 10},
        {true, 40, 0, 40, 40, 40}, {false, 60, 20, 90, 20, 60}, {true, 150, 20, 90, 0, 90},
    };
    const auto media = AddMedia(100);
    Select(media);
    ASSERT_EQ(model->Asset(), media);
    EXPECT_TRUE(Actions()->TransportGroup()->isEnabled());
    for (const Row& row : rows) {
        media->SetTrimmerInPoint(row.in);
        media->SetTrimmerOutPoint(row.out);
        model->SetPlayhead(row.playhead);
        // The points above are set directly on the asset, so the count is taken after them and
        // just before the action. What is measured is the action's own step.
        const int steps = Undo()->count();
        (row.setIn ? Actions()->SetInPoint() : Actions()->SetOutPoint())->trigger();
        EXPECT_EQ(media->TrimmerInPoint(), row.wantIn) << row.playhead;
        EXPECT_EQ(media->TrimmerOutPoint(), row.wantOut) << row.playhead;
        // One step even when both points move, as in the first row, so a single undo brings both
        // back. The undo after the loop returns the last row's in point from 0 to 20.
        ASSERT_EQ(Undo()->count(), steps + 1) << row.playhead;
        EXPECT_EQ(Undo()->text(steps), QStringLiteral("Set Trimmer In/Out Point(s)"));
        // The slider's markers follow the asset's points.
        EXPECT_EQ(Widget()->Slider()->InPoint(), row.wantIn);
        EXPECT_EQ(Widget()->Slider()->OutPoint(), row.wantOut);
    }
    Undo()->undo();
    EXPECT_EQ(media->TrimmerInPoint(), 20);
}

TEST_F(TrimmerPanelTest, ASetOnAClipAsksTheSequenceToTrimIt)
{
    const auto media = AddMedia(100);
    auto clip = AssetVisualObject::Create(media);
    // The clip starts at sequence frame 90. At the project's 30 fps that is three seconds, the
    // 00:00:03:00 expected in the name label below.
    clip->SetFrames(90, 120);
    FieldChangeMsg open;
    open.type = TypeSequenceObject;
    open.id = clip->ID();
    open.object = std::shared_ptr<AbstractSequenceObject>(clip);
    open.field = 2258;
    other->Notify(open);
    ASSERT_EQ(model->Source(), SequenceClip);
    EXPECT_EQ(Widget()->View()->NameLabel()->text(), QStringLiteral("clip - 00:00:03:00"));
    // QSignalSpy stores the arguments of a signal as variants, which needs their types known to
    // Qt's meta-type system under the names used in the signal.
    qRegisterMetaType<SequenceObjectPtr>("ledra::SequenceObjectPtr");
    qRegisterMetaType<FrameNumber>("ledra::FrameNumber");
    QSignalSpy trims(document->Signals().get(), &KespSignals::TrimSequenceObjectStart);
    const int steps = Undo()->count();
    Actions()->SetInPoint()->trigger();
    ASSERT_EQ(trims.count(), 1);
    // Nothing was pushed in the transaction (the trim was refused): no step is kept.
    EXPECT_EQ(Undo()->count(), steps);
    // With a clip as the source, the asset's own in point must stay as it was: the request goes to
    // the sequence instead.
    EXPECT_EQ(media->TrimmerInPoint(), 0);
}

TEST_F(TrimmerPanelTest, OpenInTrimmerStartsOnTheFrameUnderTheSequencePlayhead)
{
    const auto media = AddMedia(100);
    auto clip = AssetVisualObject::Create(media);
    clip->SetFrames(10, 40);
    // Written as a lambda because the same request is sent twice, with the sequence playhead at a
    // different place each time.
    const auto open = [&] {
        FieldChangeMsg message;
        message.type = TypeSequenceObject;
        message.id = clip->ID();
        message.object = std::shared_ptr<AbstractSequenceObject>(clip);
        message.field = 2258;
        other->Notify(message);
    };
    // Inside the clip: sequence frame 20 is clip frame 10, at 30 fps; the media runs at 25 fps.
    project->Sequence()->SetCurrentFrame(20);
    open();
    // Clip frame 10 at 30 fps is a third of a second, which is 8.33 frames of the 25 fps media.
    // The expected frame is the next whole one, 9.
    EXPECT_EQ(model->Playhead(), 9);
    EXPECT_EQ(Widget()->Slider()->value(), 9);
    // Outside the clip the trimmer opens on the playhead stored for the asset.
    Select(AddMedia(10));
    model->SetPlayhead(0);
    Select(media);
    model->SetPlayhead(33);
    // Another asset is shown in between because the model ignores a request for the clip it
    // already shows. Without this step the second opening would do nothing and 33 would prove
    // nothing.
    Select(AddMedia(10));
    project->Sequence()->SetCurrentFrame(80);
    open();
    EXPECT_EQ(model->Source(), SequenceClip);
    EXPECT_EQ(model->Playhead(), 33);
}

TEST_F(TrimmerPanelTest, AudioWithoutItsWaveformKeepsTheLoadingMessage)
{
    // Sound without video makes the model start in Audio mode. As the media is not opened, no
    // waveform can be built, so the message stays up and the picture stays null.
    const auto voice = AddMedia(100, false, true);
    Select(voice);
    EXPECT_EQ(model->ViewMode(), Audio);
    EXPECT_EQ(Widget()->View()->HudLabel()->text(), QStringLiteral("Generating preview..."));
    EXPECT_TRUE(Widget()->FrameItem()->Image().isNull());
}

TEST_F(TrimmerPanelTest, InsertionFollowsTheActiveTimelineKind)
{
    struct Row {
        int kind;
        bool insert;
        bool overlay;
    };
    const Row rows[] = {{1404, true, false}, {1200, true, true}, {1000, false, false}};
    Select(AddMedia(100));
    ASSERT_TRUE(Actions()->InsertGroup()->isEnabled());
    for (const Row& row : rows) {
        // The kind is written to the project's metadata first, and the message only says that it
        // changed, without carrying the value. In the reverse order the panel would read the kind
        // of the previous row.
        project->Metadata().SetIntegerValue(project->ID(), 11000, row.kind);
        FieldChangeMsg change;
        change.type = 1150;
        change.field = 11000;
        other->Notify(change);
        EXPECT_EQ(Actions()->InsertClip()->isEnabled(), row.insert) << row.kind;
        EXPECT_EQ(Actions()->OverlayClip()->isEnabled(), row.overlay) << row.kind;
    }
}

// A trimmer panel made while a timeline is already active (a panel opened again, a new screen)
// takes the insertion actions' state from it at once: with a composite shot current, "Overlay
// Clip" and its button stay off when an asset is shown, and a click on the button asks nothing.
TEST_F(TrimmerPanelTest, APanelMadeWhileAShotIsCurrentOffersNoOverlay)
{
    const struct {
        int kind;
        bool insert;
        bool overlay;
    } rows[] = {{1404, true, false}, {1200, true, true}, {1000, false, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        project->Metadata().SetIntegerValue(project->ID(), 11000, row.kind);
        // Each row gets a model and a panel of its own, made after the kind was written, and no
        // change message follows. The state can thus come only from what the panel reads while it
        // is set up. The model is declared before the panel and so outlives it.
        const auto shown = TrimmerModel::Create(document);
        TrimmerPanel made(shown, nullptr);
        made.resize(640, 420);
        made.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&made));
        const auto media = AddMedia(100);
        SelectionChangedMsg message(TypeMediaAsset, media->ID(), qvtl::QvID::Null());
        other->Notify(message);
        // The group is enabled in all three rows, even for kind 1000 where both actions are off.
        // Qt leaves an explicitly disabled action disabled when its group is enabled, so the
        // group's state alone does not tell whether an action can be used.
        ASSERT_TRUE(made.Actions()->InsertGroup()->isEnabled());
        EXPECT_EQ(made.Actions()->InsertClip()->isEnabled(), row.insert);
        EXPECT_EQ(made.Actions()->OverlayClip()->isEnabled(), row.overlay);
        auto* button = made.Content()->findChild<QToolButton*>(QStringLiteral("toolButtonOverlay"));
        ASSERT_TRUE(button);
        EXPECT_EQ(button->isEnabled(), row.overlay);
        int asked = 0;
        const auto connection = QObject::connect(document->Signals().get(), &KespSignals::OverlayTrimmerAsset,
                                                 [&](const AssetPtr&) { ++asked; });
        // A real mouse click on a disabled button is ignored, so the counter stays 0 for kinds
        // 1404 and 1000 and reaches 1 for 1200.
        QTest::mouseClick(button, Qt::LeftButton);
        // The lambda holds a reference to `asked`, which ends with this round of the loop, while
        // the document's signal object lives on. The connection must not outlast the counter.
        QObject::disconnect(connection);
        EXPECT_EQ(asked, row.overlay ? 1 : 0);
    }
}

TEST_F(TrimmerPanelTest, TheWidgetModelByRow)
{
    // The model keeps one value per row and does not tell roles apart: what is written under
    // DisplayRole is read back under DecorationRole. There are three rows, so index(3) is invalid;
    // writing to it is refused and reading from it gives an invalid variant.
    TrimmerWidgetModel& rows = *Widget()->WidgetModel();
    EXPECT_EQ(rows.rowCount(), 3);
    EXPECT_TRUE(rows.setData(rows.index(0), QStringLiteral("12.00 fps"), Qt::DisplayRole));
    EXPECT_TRUE(rows.setData(rows.index(1), 7, Qt::UserRole));
    EXPECT_TRUE(rows.setData(rows.index(2), QStringLiteral("9"), Qt::EditRole));
    EXPECT_EQ(rows.data(rows.index(0), Qt::DecorationRole).toString(), QStringLiteral("12.00 fps"));
    EXPECT_EQ(rows.data(rows.index(1), Qt::ToolTipRole).toInt(), 7);
    EXPECT_EQ(rows.data(rows.index(2)).toInt(), 9);
    EXPECT_FALSE(rows.setData(rows.index(3), 1));
    EXPECT_FALSE(rows.data(rows.index(3)).isValid());
}

TEST_F(TrimmerPanelTest, UnsetPointsBecomeTheWholeMediaOneUnsetPointStays)
{
    const auto whole = AddMedia(100);
    Select(whole);
    // Showing an asset with neither point set fills in the whole range, 0 to 99 for 100 frames. No
    // undo step is made, since the user did not change anything.
    EXPECT_EQ(whole->TrimmerInPoint(), 0);
    EXPECT_EQ(whole->TrimmerOutPoint(), 99);
    EXPECT_EQ(Undo()->count(), 0);
    const auto half = AddMedia(80);
    // Here -1 stands for a point that is not set. As the other point is set, the pair is left
    // alone and not completed.
    half->SetTrimmerInPoint(-1);
    half->SetTrimmerOutPoint(30);
    Select(half);
    EXPECT_EQ(half->TrimmerInPoint(), -1);
    EXPECT_EQ(half->TrimmerOutPoint(), 30);
}

TEST_F(TrimmerPanelTest, MediaWithoutStreamsHasNoTimeline)
{
    const auto media = AddMedia(0, false, false);
    Select(media);
    // With no frames the slider's range ends at 0, not at -1 as the usual "count minus one" would
    // give.
    EXPECT_EQ(Widget()->Slider()->maximum(), 0);
    EXPECT_FALSE(Widget()->Slider()->isEnabled());
    for (QActionGroup* group : {Actions()->TransportGroup(), Actions()->InsertGroup(), Actions()->ViewGroup()})
        EXPECT_FALSE(group->isEnabled());
}

TEST_F(TrimmerPanelTest, MarkersShadeAndThePlayheadLineInWaveformUnits)
{
    const auto media = AddMedia(100);
    Select(media);
    media->SetTrimmerInPoint(10);
    media->SetTrimmerOutPoint(19);
    FieldChangeMsg change;
    change.type = TypeMediaAsset;
    change.id = media->ID();
    change.object = std::shared_ptr<AbstractAsset>(media);
    change.field = 2805;
    other->Notify(change);
    // A frame is 25 units wide. The in edge is the left side of frame 10, 10 x 25 = 250. The out
    // point belongs to the range, so its edge is the right side of frame 19, (19 + 1) x 25 = 500.
    // The playhead line for frame 50 stands at 1250.
    EXPECT_EQ(Widget()->FrameItem()->InEdge(), 250);
    EXPECT_EQ(Widget()->FrameItem()->OutEdge(), 500);
    Widget()->Slider()->setValue(50);
    const QLineF line = Widget()->PlayheadLine()->line();
    EXPECT_EQ(line, QLineF(1250, 0, 1250, 600));
    EXPECT_EQ(model->Playhead(), 50);
}

TEST_F(TrimmerPanelTest, NavigationMovesThePlayheadWithinTheMarks)
{
    const auto media = AddMedia(100);
    // Both points are set before the asset is shown. Otherwise showing it would fill them in as 0
    // and 99, and the rows below would have no marks to stop at.
    media->SetTrimmerInPoint(10);
    media->SetTrimmerOutPoint(20);
    Select(media);
    struct Row {
        QAction* action;
        int from;
        int to;
    };
    TrimmerActions* a = Actions();
    // The edit points are frame 0, the in point, the out point and the last frame. A move goes to
    // the next one strictly beyond the playhead, so from 10 it reaches 20 and not 10 again. Jumps
    // stop at the ends: 4 - 10 gives 0 and 95 + 10 gives 99.
    const Row rows[] = {
        {a->MoveToNextEditPoint(), 5, 10},
        {a->MoveToNextEditPoint(), 10, 20},
        {a->MoveToNextEditPoint(), 20, 99},
        {a->MoveToPreviousEditPoint(), 25, 20},
        {a->MoveToPreviousEditPoint(), 15, 10},
        {a->MoveToPreviousEditPoint(), 10, 0},
        {a->JumpBackward(), 4, 0},
        {a->JumpForward(), 95, 99},
        {a->NextFrame(), 7, 8},
        {a->PreviousFrame(), 7, 6},
        {a->MoveToStart(), 40, 0},
        {a->MoveToEnd(), 40, 99},
        {a->MoveToInPoint(), 40, 10},
        {a->MoveToOutPoint(), 40, 20},
    };
    for (const Row& row : rows) {
        // The start goes in through the slider, which also moves the model's playhead, so both
        // stand on the same frame when the action runs.
        Widget()->Slider()->setValue(row.from);
        row.action->trigger();
        EXPECT_EQ(Widget()->Slider()->value(), row.to) << row.action->text().toStdString() << " " << row.from;
        EXPECT_EQ(model->Playhead(), row.to);
    }
}

TEST_F(TrimmerPanelTest, ShowsTheDecodedFrameOfThePlayhead)
{
    const auto media = AddDecoded();
    Select(media);
    EXPECT_EQ(ShownRed(0), 0);
    EXPECT_TRUE(Actions()->TransportGroup()->isEnabled());
    EXPECT_EQ(Widget()->Slider()->maximum(), 49);
    Widget()->Slider()->setValue(18);
    // Red is twice the frame number, so 36 proves that frame 18 is on screen and not merely that
    // some picture arrived.
    EXPECT_EQ(ShownRed(36), 36);
    EXPECT_TRUE(Widget()->findChild<QWidget*>(QStringLiteral("toolBarTop"))->isVisible());
    EXPECT_TRUE(Widget()->View()->DragButtonsAvailable() == (media->HasVideo() && media->HasAudio()));
    // Shown again later, the asset opens on its remembered frame.
    const auto plain = AddMedia(10);
    // An asset with only 10 frames is shown in between. Frame 18 does not exist there, so the
    // position found on return must come from what was stored for the first asset.
    Select(plain);
    Select(media);
    EXPECT_EQ(Widget()->Slider()->value(), 18);
    EXPECT_EQ(ShownRed(36), 36);
}

TEST_F(TrimmerPanelTest, InsertAndOverlayAskForTheShownAsset)
{
    const auto media = AddMedia(100);
    Select(media);
    // Kind 1200 allows both insertion and overlay. With another kind at least one of the two
    // buttons would be off, and its click would send nothing.
    project->Metadata().SetIntegerValue(project->ID(), 11000, 1200);
    FieldChangeMsg change;
    change.type = 1150;
    change.field = 11000;
    other->Notify(change);
    // Lets the spy keep the shared pointer, so that the asset sent can be compared with the one
    // shown.
    qRegisterMetaType<AssetPtr>("ledra::AssetPtr");
    QSignalSpy inserts(document->Signals().get(), &KespSignals::InsertTrimmerAsset);
    QSignalSpy overlays(document->Signals().get(), &KespSignals::OverlayTrimmerAsset);
    panel->findChild<QToolButton*>(QStringLiteral("toolButtonInsert"))->click();
    panel->findChild<QToolButton*>(QStringLiteral("toolButtonOverlay"))->click();
    ASSERT_EQ(inserts.count(), 1);
    ASSERT_EQ(overlays.count(), 1);
    EXPECT_EQ(inserts.at(0).at(0).value<AssetPtr>(), media);
}

TEST(TrimmerPlaybackTicks, HalfAFramePeriodAtLeastTen)
{
    // Half a frame period in whole milliseconds: 1000 / 25 / 2 = 20, and 16.68 for 29.97 fps is
    // cut to 16. At 60 fps the result of 8.33 is raised to the minimum of 10. A rate of 0 also
    // gives 10, so a caller need not test for it first.
    EXPECT_EQ(TrimmerWidget::TickInterval(25.0), 20);
    EXPECT_EQ(TrimmerWidget::TickInterval(29.97), 16);
    EXPECT_EQ(TrimmerWidget::TickInterval(60.0), 10);
    EXPECT_EQ(TrimmerWidget::TickInterval(0.0), 10);
}

TEST(TrimmerDragPayload, OneXmlDocumentUnderTheVersionedFormat)
{
    const qvtl::QvID id = qvtl::QvID::Generate();
    const QByteArray payload = kesp::ui::media::MediaCommon::TrimmerMimeData(id, true, false);
    EXPECT_TRUE(payload.startsWith("<?xml"));
    EXPECT_TRUE(payload.contains("<Asset"));
    EXPECT_TRUE(payload.contains(QByteArray::fromStdString(id.ToStdString())));
    EXPECT_TRUE(payload.contains("UseVideo=\"1\""));
    EXPECT_TRUE(payload.contains("UseAudio=\"0\""));
    EXPECT_TRUE(kesp::ui::media::MediaCommon::TrimmerFormat().startsWith("application/kesp-media-trimmer-"));
}

namespace {

/// The panel with the document's playback library on the null output.
class TrimmerPlaybackTest : public TrimmerPanelTest {
protected:
    void SetUp() override
    {
        // Set before the library is created further down, so that the library can find it when it
        // chooses its output.
        qputenv("ZD_AUDIO_OUTPUT", "null");
        TrimmerPanelTest::SetUp();
        // The base class has already built a panel on a document without a playback library. It is
        // dropped and built again once the library is in place, because the playback tests need a
        // panel made with one.
        panel.reset();
        document->SetTovel(kesp::tovel::Tovel::Create());
        panel = std::make_unique<TrimmerPanel>(model, nullptr);
        panel->resize(640, 420);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }
    void TearDown() override
    {
        // Playback has to end before the base class destroys the panel. The engine is tested for
        // null first, so a setup that stopped early can still be torn down.
        if (Widget() && Widget()->Engine())
            Widget()->Engine()->Stop();
        TrimmerPanelTest::TearDown();
    }
    QToolButton* PlayButton() const { return panel->findChild<QToolButton*>(QStringLiteral("toolButtonPlay")); }
};

} // namespace

TEST_F(TrimmerPlaybackTest, PlaysTheLoadersFramesAndStops)
{
    const auto media = AddDecoded();
    Select(media);
    ASSERT_EQ(ShownRed(0), 0);
    Actions()->PlayPause()->trigger();
    EXPECT_TRUE(QTest::qWaitFor([this] { return Widget()->Slider()->value() >= 10; }, 5000));
    EXPECT_EQ(PlayButton()->property("icon-image").toString(), QStringLiteral("pause"));
    Actions()->PlayPause()->trigger();
    // Stopping is not immediate: a negative current frame tells that the run has ended. Reading
    // the slider earlier could catch a position that still changes.
    EXPECT_TRUE(QTest::qWaitFor([this] { return Widget()->Engine()->CurrentFrame() < 0; }, 2000));
    EXPECT_EQ(PlayButton()->property("icon-image").toString(), QStringLiteral("play"));
    const int stoppedAt = Widget()->Slider()->value();
    EXPECT_EQ(model->Playhead(), stoppedAt);
    // The picture left on screen is the frame the playhead stands on.
    EXPECT_EQ(ShownRed(2 * stoppedAt), 2 * stoppedAt);
}

TEST_F(TrimmerPlaybackTest, ShuttleStepsTheSpeedAndTurns)
{
    const auto media = AddDecoded();
    Select(media);
    ASSERT_EQ(ShownRed(0), 0);
    using Engine = PlaybackEngine;
    struct Row {
        QAction* action;
        Engine::Direction direction;
        int speed;
    };
    TrimmerActions* a = Actions();
    // Repeated presses in the playing direction raise the speed step by step up to 4, where it
    // stays. The opposite key first slows down one step at a time, and only at speed 1 does it
    // turn the direction round.
    const Row rows[] = {
        {a->ShuttleRight(), Engine::Forward, 1}, {a->ShuttleRight(), Engine::Forward, 2},
        {a->ShuttleRight(), Engine::Forward, 3}, {a->ShuttleRight(), Engine::Forward, 4},
        {a->ShuttleRight(), Engine::Forward, 4}, {a->ShuttleLeft(), Engine::Forward, 3},
        {a->ShuttleLeft(), Engine::Forward, 2},  {a->ShuttleLeft(), Engine::Forward, 1},
        {a->ShuttleLeft(), Engine::Backward, 1},
    };
    // Starts in the middle of the 50 frames, which leaves room to play either way while the rows
    // run.
    Widget()->Slider()->setValue(25);
    for (const Row& row : rows) {
        row.action->trigger();
        ASSERT_TRUE(Widget()->Engine()->IsPlaying()) << row.speed;
        EXPECT_EQ(Widget()->Engine()->CurrentDirection(), row.direction) << row.speed;
        EXPECT_EQ(Widget()->Engine()->CurrentSpeed(), row.speed);
    }
    a->ShuttleStop()->trigger();
    EXPECT_FALSE(Widget()->Engine()->IsPlaying());
}

namespace {

constexpr int PatternWidth = 64;
constexpr int PatternHeight = 48;
// 60 frames are the 2.4 seconds at 25 fps in the ffmpeg call below. The size and the count are
// written out there as well and have to change together.
constexpr int PatternFrames = 60;

/// A lossless movie whose every pixel is known: red 2 x frame, green 4 x column, blue 5 x row;
/// and its frames as the ffmpeg program itself decodes them, RGB bytes one frame after another.
struct PatternMovie {
    zdtest::TempFolder folder;
    QString path;
    QByteArray frames;

    // Returns false when either ffmpeg run fails, the raw file cannot be opened, or it is not
    // exactly 60 x 64 x 48 x 3 = 552960 bytes. The movie is coded as RGB planes with a lossless
    // codec, so no colour conversion shifts the values. The largest ones, 118 red, 252 green and
    // 235 blue, fit into a byte.
    bool Make()
    {
        path = folder.Path(QStringLiteral("pattern.mkv"));
        const QString raw = folder.Path(QStringLiteral("pattern.rgb"));
        if (!zdtest::RunFfmpeg({"-f", "lavfi", "-i", "color=c=black:s=64x48:r=25:d=2.4", "-vf",
                                "format=gbrp,geq=r='2*N':g='4*X':b='5*Y'", "-c:v", "ffv1", path})
            || !zdtest::RunFfmpeg({"-i", path, "-f", "rawvideo", "-pix_fmt", "rgb24", raw}))
            return false;
        QFile file(raw);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        frames = file.readAll();
        return frames.size() == PatternFrames * PatternWidth * PatternHeight * 3;
    }
    QColor Pixel(int frame, int x, int y) const
    {
        // Frames, rows and columns follow one another without padding, three bytes to a pixel.
        // Column 2 of row 3 in frame 1 starts at ((1 x 48 + 3) x 64 + 2) x 3 = 9798. The arguments
        // are not checked, so they must lie within the movie.
        const int at = ((frame * PatternHeight + y) * PatternWidth + x) * 3;
        // QByteArray holds plain chars, which may be signed; the cast keeps values above 127 from
        // turning negative.
        return QColor(quint8(frames[at]), quint8(frames[at + 1]), quint8(frames[at + 2]));
    }
};

/// What the screen showed when the engine displayed one frame.
struct ShownFrame {
    int frame = -1;
    bool fromLoader = false;
    QImage screen;
    // Where the samples fell in the viewport at that moment. They are stored with the grab because
    // scrolling or zooming would move them later.
    std::vector<QPoint> points;
};

} // namespace

TEST_F(TrimmerPlaybackTest, ForwardPlaybackShowsTheLoadersFramesOnScreen)
{
    PatternMovie movie;
    ASSERT_TRUE(movie.Make());
    KespUserPref::SetValue(QStringLiteral("Options/Profiles"), QStringLiteral("PlaybackDownsampleMode"), 2);
    // This backend notes the threads that read from it, which lets the test show at the end that
    // no decoding took place on the GUI thread.
    const auto backend = std::make_shared<zdtest::RecordingMediaBackend>();
    const auto media = MediaAsset::Create(movie.path.toStdWString());
    media->Open(backend);
    ASSERT_FALSE(media->IsOffline());
    project->Assets().All().PushBack(media);
    Select(media);
    ASSERT_EQ(ShownRed(0), 0);
    ASSERT_EQ(Widget()->PlaybackDownsampleMode(), 2);

    // Pixel centres over the whole picture, sampled on screen after each frame the engine displays.
    const QPoint samples[] = {{2, 3}, {31, 24}, {60, 44}, {10, 40}, {50, 6}};
    std::vector<ShownFrame> shown;
    // Qt calls the slots of a signal in the order they were connected. This one comes after those
    // the panel connected while it was built, so it sees the picture they have set for the frame.
    const auto connection = QObject::connect(
        Widget()->Engine(), &MediaPlaybackEngine::DisplayFrame, Widget(),
        [&](const std::shared_ptr<MediaAsset>&, FrameNumber frame) {
            // The paused picture came from the previewer at another size: the user fits the
            // playing picture to the view once.
            if (shown.empty())
                Widget()->View()->FitInView();
            ShownFrame record;
            record.frame = int(frame);
            const QImage& picture = Widget()->FrameItem()->Image();
            // QImage shares its data between copies, and constBits() does not detach them. Equal
            // addresses therefore mean that the item shows the loader's own buffer, not just a
            // picture that looks the same.
            record.fromLoader =
                !picture.isNull() && picture.constBits() == Widget()->FrameLoader()->Image().constBits();
            record.screen = Widget()->View()->viewport()->grab().toImage();
            for (const QPoint& sample : samples) {
                // The half pixel moves each sample from the corner to the centre of its pixel, so
                // that rounding on the way through scene and view coordinates does not land on a
                // neighbour.
                const QPointF scene = Widget()->FrameItem()->mapToScene(QPointF(sample) + QPointF(0.5, 0.5));
                record.points.push_back(Widget()->View()->mapFromScene(scene));
            }
            shown.push_back(std::move(record));
        });
    Actions()->PlayPause()->trigger();
    // Frame 40 of 60 gives many frames to check and still leaves some before the end, so the run
    // is stopped by the action and not by running out of pictures.
    EXPECT_TRUE(QTest::qWaitFor([this] { return Widget()->Slider()->value() >= 40; }, 10000));
    Actions()->PlayPause()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Widget()->Engine()->CurrentFrame() < 0; }, 2000));
    // The lambda refers to `shown` and `samples`, which end with this test, while the engine
    // belongs to the panel and lives until the teardown.
    QObject::disconnect(connection);

    int fromLoader = 0;
    for (const ShownFrame& record : shown) {
        if (!record.fromLoader)
            continue;
        ++fromLoader;
        ASSERT_GE(record.frame, 0);
        ASSERT_LT(record.frame, PatternFrames);
        for (std::size_t i = 0; i < record.points.size(); ++i) {
            const QColor expected = movie.Pixel(record.frame, samples[i].x(), samples[i].y());
            // pixelColor() is only valid inside the image, so a point that is off screen must stop
            // the test here.
            ASSERT_TRUE(record.screen.rect().contains(record.points[i])) << record.frame << " sample " << i;
            const QColor actual = record.screen.pixelColor(record.points[i]);
            EXPECT_NEAR(actual.red(), expected.red(), 3) << "frame " << record.frame << " sample " << i;
            // Green changes by 4 from column to column and blue by 5 from row to row. A tolerance
            // of 3 allows for rounding, yet a picture shifted by a single pixel still fails.
            EXPECT_NEAR(actual.green(), expected.green(), 3) << "frame " << record.frame << " sample " << i;
            EXPECT_NEAR(actual.blue(), expected.blue(), 3) << "frame " << record.frame << " sample " << i;
        }
    }
    // Forward playback at normal speed takes its pictures from the loader, decoded off the GUI
    // thread; a frame the loader could not hand over in time is skipped, never shown wrong.
    EXPECT_GE(fromLoader, 10) << shown.size() << " frames displayed";
    EXPECT_FALSE(backend->ReadOnThread(std::this_thread::get_id()));

    // After the stop the picture left on screen no longer shares a pooled buffer: a new batch
    // decoding into the pool leaves it as it was.
    const QImage left = Widget()->FrameItem()->Image();
    ASSERT_FALSE(left.isNull());
    const QColor before = left.pixelColor(31, 24);
    TrimmerFrameLoader* loader = Widget()->FrameLoader();
    loader->Request(0, PatternFrames, 2);
    int taken = 0;
    for (int frame = 0; frame < PatternFrames; ++frame) {
        // Frames arrive from another thread, so each is tried up to 50 times with 5 ms of event
        // handling in between, a quarter of a second at most. A frame that does not come is passed
        // over.
        for (int attempt = 0; attempt < 50 && !loader->TakeFrame(frame); ++attempt)
            QTest::qWait(5);
        taken += loader->Image().isNull() ? 0 : 1;
    }
    // Makes sure that the new batch really delivered pictures. If it had not run, the unchanged
    // pixel checked next would prove nothing.
    EXPECT_GT(taken, 20);
    EXPECT_EQ(Widget()->FrameItem()->Image().pixelColor(31, 24), before);
    loader->Stop();
}

namespace {

constexpr int ScrubSampleRate = 48000;
constexpr int ScrubFrameSamples = 1920; // 48000 / 25
constexpr int ScrubVideoFrames = 50;
// The sound is shorter than the picture: 40 frames are 1.6 seconds, 50 are 2 seconds. The last ten
// frames thus test a seek past the end of the sound.
constexpr int ScrubSoundFrames = 40;

/// The scrub movie's sound at sample `n`, both channels: a 1 kHz tone whose level tells the
/// frames apart.
double ScrubSound(std::int64_t n)
{
    // Whole-number division gives the frame a sample belongs to: sample 23040 is the first of
    // frame 12, with a level of 0.1 + 0.015 x 12 = 0.28. The highest level used, 0.685 for frame
    // 39, stays below full scale, so nothing is clipped. The expression handed to ffmpeg in SetUp
    // must follow the same formula.
    const int frame = int(n / ScrubFrameSamples);
    return (0.1 + 0.015 * frame) * std::sin(2.0 * M_PI * 1000.0 * double(n) / ScrubSampleRate);
}

/// The panel on a playback library whose null output keeps every sample it is given, showing a
/// movie of 50 frames (red 2 x frame, lossless) whose sound ends after 40 of them.
class TrimmerScrubAudioTest : public TrimmerPanelTest {
protected:
    void SetUp() override
    {
        TrimmerPanelTest::SetUp();
        panel.reset();
        // Recording is switched on before anything can play, so the record covers every block from
        // the start.
        output->SetKeepSamples(true);
        const auto library = kesp::tovel::Tovel::Create();
        // The output goes into the library before the document gets it and the panel is built.
        // `output` is also kept by the fixture, which reads back from the same object what was
        // played.
        library->SetAudioOutput(output);
        document->SetTovel(library);
        panel = std::make_unique<TrimmerPanel>(model, nullptr);
        panel->resize(640, 420);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        movie = folder.Path(QStringLiteral("scrub.mov"));
        // The tiny 1e-9 guards the frame borders. There t x 25 should be a whole number but may
        // come out just below it, and floor() would give the first sample of a frame the level of
        // the one before.
        const QString level = QStringLiteral("(0.1+0.015*floor(t*25+1e-9))*sin(2*PI*1000*t)");
        ASSERT_TRUE(zdtest::RunFfmpeg({"-f", "lavfi", "-i", "color=c=black:s=64x48:r=25:d=2", "-f", "lavfi", "-i",
                                       QStringLiteral("aevalsrc=exprs='%1|%1':s=48000:d=1.6").arg(level), "-vf",
                                       "format=gbrp,geq=r='2*N':g=0:b=0,format=rgb24", "-c:v", "qtrle", "-c:a",
                                       "pcm_s16le", movie}));
    }
    void TearDown() override
    {
        if (Widget() && Widget()->Engine())
            Widget()->Engine()->Stop();
        // The preference is not a member of the fixture, so the value 0 written by one of the
        // tests would carry over to later ones. It is put back to 2 here whichever test ran.
        KespUserPref::SetValue(QStringLiteral("Options/Profiles"), QStringLiteral("PlaybackDownsampleMode"), 2);
        TrimmerPanelTest::TearDown();
    }
    std::shared_ptr<MediaAsset> AddMovie()
    {
        auto media = MediaAsset::Create(movie.toStdWString());
        media->Open(std::make_shared<tso::media::QvMediaBackend>());
        EXPECT_FALSE(media->IsOffline());
        project->Assets().All().PushBack(media);
        return media;
    }
    /// Waits until the frame is on the item at full size (paused quality).
    bool Shown(int frame)
    {
        // The red value must match exactly, which the lossless movie allows. The width is checked
        // as well, because a reduced picture from playback may show the right frame at the wrong
        // quality.
        return QTest::qWaitFor(
            [&] {
                const QImage& image = Widget()->FrameItem()->Image();
                return !image.isNull() && image.width() == 64
                    && image.pixelColor(image.width() / 2, image.height() / 2).red() == 2 * frame;
            },
            60000);
    }
    /// The slider moved to the frame as a drag moves it, once the playback library's scrub
    /// pause (100 ms) since the last one has passed; returns when the frame is shown.
    void SeekTo(int frame)
    {
        // The timer is invalid until its first start, so a first seek does not wait. The 150 ms
        // leave a margin over the library's pause; a seek made sooner could stay silent and look
        // like an error. A fatal failure in this helper returns only from the helper, not from the
        // test that called it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sinceSeek.isValid() || sinceSeek.elapsed() >= 150; }, 60000));
        Widget()->Slider()->setValue(frame);
        ASSERT_TRUE(Shown(frame)) << frame;
        // Started after the picture has come, so the time spent on decoding does not count towards
        // the pause.
        sinceSeek.start();
    }
    /// The one block written since the record held `before`: the movie's sound of the frame.
    void ExpectFramesSound(std::size_t before, int frame, const std::shared_ptr<MediaAsset>& media)
    {
        const auto record = output->Record();
        // Exactly one new block: this catches a missing sound as well as one played twice.
        ASSERT_EQ(record.size(), before + 1) << "frame " << frame;
        const kesp::tovel::OutputBlock& block = record.back();
        EXPECT_EQ(block.frame, frame);
        EXPECT_TRUE(block.timeline == media->ID());
        ASSERT_EQ(block.sampleRate, ScrubSampleRate);
        ASSERT_EQ(block.channels, 2);
        ASSERT_EQ(block.sampleFrames, ScrubFrameSamples);
        const std::vector<float> samples = output->RecordedSamples(record.size() - 1);
        // The samples of the two channels alternate, so 1920 sample frames make 3840 floats and
        // channel c of sample frame i is at 2 x i + c.
        ASSERT_EQ(samples.size(), std::size_t(2 * ScrubFrameSamples));
        // Keeps the largest deviation over the whole block, so a failure gives one line instead of
        // thousands. One step of 16-bit sound is about 0.00003; the limit below is roughly ten of
        // them.
        double worst = 0.0;
        for (int i = 0; i < ScrubFrameSamples; ++i) {
            // The position is counted from the start of the movie, not of the block, which checks
            // the phase of the tone too. A block taken from a slightly wrong place would fail even
            // with the right level.
            const double expected = ScrubSound(std::int64_t(frame) * ScrubFrameSamples + i);
            for (int c = 0; c < 2; ++c)
                worst = std::max(worst, std::abs(double(samples[std::size_t(2 * i + c)]) - expected));
        }
        // 16-bit samples; a neighbouring frame's level is 0.015 away at the tone's peaks.
        EXPECT_LT(worst, 3e-4) << "frame " << frame;
    }

    zdtest::TempFolder folder;
    QString movie;
    std::shared_ptr<kesp::tovel::NullAudioOutput> output = std::make_shared<kesp::tovel::NullAudioOutput>();
    // Invalid until the first start(), which SeekTo() takes to mean that nothing was sought yet.
    QElapsedTimer sinceSeek;
};

} // namespace

TEST_F(TrimmerScrubAudioTest, SeeksPlayTheFramesSoundButNotTheFirstFrameNorPastTheSound)
{
    const auto media = AddMovie();
    ASSERT_TRUE(media->HasVideo() && media->HasAudio());
    ASSERT_EQ(media->FrameCount(), ScrubVideoFrames);
    ASSERT_TRUE(media->AudioStream());
    EXPECT_EQ(media->AudioStream()->FrameCount(media->FrameRate()), ScrubSoundFrames);

    // The first frame of a newly shown asset plays nothing.
    Select(media);
    ASSERT_TRUE(Shown(0));
    // The first seek also has to keep its distance from the moment the asset was shown.
    sinceSeek.start();
    EXPECT_TRUE(output->Record().empty());

    struct Row {
        int frame;
        bool sounds;
    };
    // Frames 40 to 49 have pictures but no sound left.
    const Row rows[] = {{12, true}, {39, true}, {40, false}, {49, false}, {0, true}, {25, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.frame);
        const std::size_t before = output->Record().size();
        SeekTo(row.frame);
        if (row.sounds)
            ExpectFramesSound(before, row.frame, media);
        else
            EXPECT_EQ(output->Record().size(), before);
    }

    // Another asset's first frame, and this one's again on its remembered frame, play nothing.
    const std::size_t sounded = output->Record().size();
    // A second asset made from the same file, so the two differ only in which one is shown.
    const auto second = AddMovie();
    Select(second);
    ASSERT_TRUE(Shown(0));
    Select(media);
    ASSERT_TRUE(Shown(25));
    EXPECT_EQ(output->Record().size(), sounded);
    // One more seek makes sure that the silence ended with the showing and did not stick to the
    // asset.
    SeekTo(7);
    ExpectFramesSound(sounded, 7, media);
}

TEST_F(TrimmerScrubAudioTest, AStopAtAnotherQualityShowsThePausedFrameWithoutSound)
{
    const auto media = AddMovie();
    // Playback at a quarter of the size, paused at full size.
    KespUserPref::SetValue(QStringLiteral("Options/Profiles"), QStringLiteral("PlaybackDownsampleMode"), 0);
    // The panel already exists when the preference changes, so the signal announces the new value.
    // The check further down confirms that the widget took it over.
    emit document->Signals()->DownsampleResolutionChanged(ProfileTypePlayback);
    Select(media);
    ASSERT_TRUE(Shown(0));
    // The test depends on two different qualities. If they were equal, the stop would have no
    // reason to ask for the frame again.
    ASSERT_NE(Widget()->PlaybackDownsampleMode(), Widget()->PausedDownsampleMode());

    // What the playing run wrote before it stopped is not the scrub's.
    std::size_t writtenAtStop = 0;
    // Bounds the life of the connection below. It is declared after `writtenAtStop` and so
    // destroyed before it, which removes the connection while the captured variable still exists.
    // The teardown stops the engine again, after both are gone.
    const QObject whileHere;
    QObject::connect(Widget()->Engine(), &PlaybackEngine::Stopped, &whileHere,
                     [&] { writtenAtStop = output->Record().size(); });
    Actions()->PlayPause()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Widget()->Slider()->value() >= 5; }, 60000));
    Actions()->PlayPause()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Widget()->Engine()->CurrentFrame() < 0; }, 60000));
    const int stoppedAt = Widget()->Slider()->value();
    // The seek at the end goes three frames further and must still land within the 40 frames that
    // have sound.
    ASSERT_LT(stoppedAt + 3, ScrubSoundFrames);
    // Shows that the run did write sound and that the stop was signalled. With 0 the comparison
    // below would not separate the playing from the scrub.
    ASSERT_GT(writtenAtStop, 0u);
    // The frame is asked again at paused quality and plays no sound.
    ASSERT_TRUE(Shown(stoppedAt));
    EXPECT_EQ(Widget()->View()->DownsampleMode(), Widget()->PausedDownsampleMode());
    // Shown() has just waited for the full-size picture, so the repeated request is complete by
    // now and any sound it caused would be expected in the record.
    EXPECT_EQ(output->Record().size(), writtenAtStop);

    // The next seek plays its frame's sound again.
    sinceSeek.start();
    SeekTo(stoppedAt + 3);
    ExpectFramesSound(writtenAtStop, stoppedAt + 3, media);
}

TEST_F(TrimmerScrubAudioTest, ASoundFileIsCountedInFramesAndEachSeekPlaysThatFramesSound)
{
    // One second of sound, its level stepping at every thirtieth of a second.
    const QString sound = folder.Path(QStringLiteral("scrub.wav"));
    // The level steps 30 times a second here, not 25 as in the movie, to match the rate at which a
    // file without pictures is counted.
    const QString level = QStringLiteral("(0.1+0.015*floor(t*30+1e-9))*sin(2*PI*1000*t)");
    ASSERT_TRUE(zdtest::RunFfmpeg({"-f", "lavfi", "-i", QStringLiteral("aevalsrc=exprs='%1|%1':s=48000:d=1").arg(level),
                                   "-c:a", "pcm_s16le", sound}));
    auto media = MediaAsset::Create(sound.toStdWString());
    media->Open(std::make_shared<tso::media::QvMediaBackend>());
    ASSERT_FALSE(media->IsOffline());
    ASSERT_FALSE(media->HasVideo());
    ASSERT_TRUE(media->HasAudio());
    // Without pictures the sound is counted at 30 frames per second.
    EXPECT_DOUBLE_EQ(media->FrameRate(), 30.0);
    ASSERT_EQ(media->FrameCount(), 30);
    project->Assets().All().PushBack(media);

    Select(media);
    // There is no picture to wait for, so the slider's range tells that the asset is in place: 30
    // frames give a maximum of 29. For the same reason the loop below does not use SeekTo(), which
    // waits for a picture.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Widget()->Slider()->maximum() == 29; }, 60000));
    EXPECT_TRUE(Actions()->TransportGroup()->isEnabled());

    constexpr int frameSamples = 1600; // 48000 / 30
    // The order makes each frame differ from the one before it, and takes in the last frame, 29,
    // as well as a return to 0.
    for (const int frame : {12, 29, 0, 5}) {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sinceSeek.isValid() || sinceSeek.elapsed() >= 150; }, 60000));
        const std::size_t before = output->Record().size();
        Widget()->Slider()->setValue(frame);
        // The arrival of the sound takes the place of the picture as the sign that the seek is
        // done. The exact count is checked afterwards, so a second block that is already there
        // would be noticed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return output->Record().size() > before; }, 60000));
        sinceSeek.start();
        const auto record = output->Record();
        ASSERT_EQ(record.size(), before + 1);
        const kesp::tovel::OutputBlock& block = record.back();
        EXPECT_EQ(block.frame, frame);
        ASSERT_EQ(block.sampleRate, 48000);
        ASSERT_EQ(block.sampleFrames, frameSamples);
        const std::vector<float> samples = output->RecordedSamples(record.size() - 1);
        // The number of channels is taken from the block and not fixed at two, and the index below
        // follows it.
        ASSERT_EQ(samples.size(), std::size_t(block.channels * frameSamples));
        double worst = 0.0;
        for (int i = 0; i < frameSamples; ++i) {
            // Frame 12 starts at sample 12 x 1600 = 19200, which is 0.4 seconds in, and has a
            // level of 0.28.
            const std::int64_t n = std::int64_t(frame) * frameSamples + i;
            const double expected = (0.1 + 0.015 * frame) * std::sin(2.0 * M_PI * 1000.0 * double(n) / 48000.0);
            for (int c = 0; c < block.channels; ++c)
                worst = std::max(worst, std::abs(double(samples[std::size_t(block.channels * i + c)]) - expected));
        }
        EXPECT_LT(worst, 3e-4);
    }

    // Play runs through the sound's frames in order.
    const std::size_t beforePlay = output->Record().size();
    Actions()->PlayPause()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return output->Record().size() >= beforePlay + 10; }, 60000));
    Actions()->PlayPause()->trigger();
    const auto played = output->Record();
    // Ten blocks give nine comparisons. The first block serves only as the starting point, so the
    // test demands frames without gaps or repeats but does not fix the frame on which playing
    // begins.
    for (std::size_t i = beforePlay + 1; i < beforePlay + 10; ++i)
        EXPECT_EQ(played[i].frame, played[i - 1].frame + 1) << i;
}
