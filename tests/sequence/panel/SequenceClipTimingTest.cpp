// "Speed/Duration..." of the sequence panel: what its dialog proposes for the selected clips and
// what a confirmed dialog changes; and the eight position nudges of mask points and clips.

#include "sequence/SequenceModelFixture.h"

#include "common/CommandProcessor.h"
#include "common/ShortcutsController.h"
#include "dialogs/SpeedDurationDialog.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "sequence/EditorSequenceWidget.h"
#include "sequence/SequenceActions.h"
#include "support/ModalDialogAnswer.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QKeySequence>
#include <QMenu>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <QWidget>

#include <boost/variant/get.hpp>

#include <gtest/gtest.h>

#include <functional>

using kesp::ui::sequence::SequenceActions;
namespace common = kesp::ui::common;
namespace ledra = kesp::ledra;
using Point2 = qvtl::matl::QvPoint<2, float>;

namespace {

// Drives the Speed/Duration and nudge commands of SequenceActions on a sequence with one video and
// one audio track, then reads the result from the clips, their key frames and the undo stack.
// Tests place clips straight on the tracks, which leaves the undo stack empty, so each step found
// there comes from the command under test. A clip has to be on its track before it is selected,
// and selected before a command runs, because the commands take their clips from the model's
// selection. Times of key frames are milliseconds from the clip's own start, while clip ranges and
// the playhead count sequence frames.
class SequenceClipTimingTest : public zdtest::SequenceModelFixture {
protected:
    void SetUp() override
    {
        SequenceModelFixture::SetUp();
        // The controller is in the document before the actions are created below, since the tests
        // expect the actions to carry keys such as Shift+Right.
        document->SetShortcutsController(common::ShortcutsController::Create(5000, true));
        // 100 frames at the sequence's 25 frames a second.
        media = ledra::MediaAsset::Create(L"/tmp/clip.mov");
        // The speed table relies on these 100 frames: a clip from 0 to 100 uses the media
        // untrimmed, and a single clip at speed 0.5 reports 100 as its unit-speed duration
        // although it is only 60 long.
        media->SetMediaInfo(true, true, 64, 48, 25.0, 100);
        project->Assets().All().PushBack(media);
        project->Sequence()->InsertVideoTrack(0, ledra::VideoTrack::Create(L"V1"));
        project->Sequence()->InsertAudioTrack(0, ledra::AudioTrack::Create(L"A1"));
        model->Reset();
        actions = SequenceActions::Create(model, &panel, model->ID());
    }
    void TearDown() override { actions.reset(); }

    // The length is end minus start, so 0 to 60 gives 60 frames. Range and speed are set before
    // the clip joins the track, and its asset instance is added to the project's assets as well.
    template <class Object, class Track>
    ClipPtr AddMedia(const std::shared_ptr<Track>& track, int start, int end, double speed = 1.0)
    {
        auto clip = Object::Create(media);
        clip->SetFrames(start, end);
        clip->Properties()->SetStaticValue("speed", speed);
        track->InsertObject(clip);
        common::AssetUtilities::AddAssetInstance(project->Assets(), clip->AssetInstance());
        return clip;
    }
    // Text has no media behind it, so no speed is set and no asset instance is added; the dialog
    // has to cope with that.
    ClipPtr AddText(int start, int end)
    {
        auto clip = ledra::TextVisualObject::Create();
        clip->SetFrames(start, end);
        Video(0)->InsertObject(clip);
        return clip;
    }
    // The reset comes first so that the model knows clips just put on a track by hand when they
    // are selected.
    void Pick(const QList<ClipPtr>& clips)
    {
        model->Reset();
        Select(clips);
    }
    QUndoStack& Stack() const { return *document->CommandProcessor().UndoStack(); }
    // The code is the index in the group: 0 is left, 2 up, 5 right with Shift, 7 down with Shift.
    // A code outside the group gives null.
    QAction* Nudge(int code) const { return actions->NudgeGroup()->actions().value(code); }
    // Throws boost::bad_get when the value is not a Point2, which fails the test instead of
    // comparing garbage.
    static Point2 PositionOf(const ledra::PropertyManager& properties, int time)
    {
        return boost::get<Point2>(properties.ValueAtTime("position", false, time));
    }

    std::shared_ptr<ledra::MediaAsset> media;
    QWidget panel;
    std::shared_ptr<SequenceActions> actions;
};

} // namespace

TEST_F(SequenceClipTimingTest, TheDialogProposesWhatTheSelectedClipsShare)
{
    struct Row {
        const char* name;
        // A function and not a ready list: the clips of a row must be built after the tracks were
        // cleared of the previous row's.
        std::function<QList<ClipPtr>()> clips;
        bool single, noSpeed, link;
        double speed;
        // Zero stands for "no common value": clips of 40 and 60 frames give duration 0. The speed
        // and the unit duration are compared only in rows where a speed applies.
        int duration, unitDuration;
    };
    const Row rows[] = {
        {"one text clip", [&] { return QList<ClipPtr>{AddText(0, 30)}; }, true, true, false, 0.0, 30, 0},
        {"one trimmed media clip at 50 %",
         [&] { return QList<ClipPtr>{AddMedia<ledra::AssetVisualObject>(Video(0), 0, 60, 0.5)}; }, true, false, false,
         0.5, 60, 100},
        {"two audio clips, equal speeds, other lengths",
         [&] {
             // Both run at speed 1, so the speed is proposed, but the lengths 40 and 60 differ and
             // leave both durations at 0.
             return QList<ClipPtr>{AddMedia<ledra::AssetAudioObject>(Audio(0), 0, 40),
                                   AddMedia<ledra::AssetAudioObject>(Audio(0), 50, 110)};
         },
         false, false, false, 1.0, 0, 0},
        {"text and media of another length",
         [&] {
             return QList<ClipPtr>{AddText(0, 30), AddMedia<ledra::AssetVisualObject>(Video(0), 40, 80)};
         },
         false, true, false, 0.0, 0, 0},
        {"two untrimmed clips of the media at 100 %",
         [&] {
             // Each clip spans all 100 frames at speed 1, the one row here that expects the link
             // to the source to be on.
             return QList<ClipPtr>{AddMedia<ledra::AssetVisualObject>(Video(0), 0, 100),
                                   AddMedia<ledra::AssetVisualObject>(Video(0), 200, 300)};
         },
         false, false, true, 1.0, 100, 100},
        {"two clips of different speeds",
         [&] {
             // Equal lengths of 50 keep the common duration, while speeds 1 and 2 leave no common
             // speed and no unit duration.
             return QList<ClipPtr>{AddMedia<ledra::AssetVisualObject>(Video(0), 0, 50),
                                   AddMedia<ledra::AssetVisualObject>(Video(0), 200, 250, 2.0)};
         },
         false, false, false, 0.0, 50, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const auto& track : project->Sequence()->VideoTracks())
            track->Objects().Clear();
        for (const auto& track : project->Sequence()->AudioTracks())
            track->Objects().Clear();
        Pick(row.clips());
        const auto values = SequenceActions::SpeedDurationOf(*model);
        EXPECT_TRUE(values.any);
        EXPECT_EQ(values.single, row.single);
        EXPECT_EQ(values.speedNotApplicable, row.noSpeed);
        EXPECT_EQ(values.linkToSource, row.link);
        if (!row.noSpeed) {
            EXPECT_DOUBLE_EQ(values.speed, row.speed);
            EXPECT_EQ(values.unitSpeedDuration, row.unitDuration);
        }
        EXPECT_EQ(values.duration, row.duration);
        EXPECT_DOUBLE_EQ(values.frameRate, 25.0);
    }
    // With nothing selected only `any` means something, so the other values are not looked at.
    Pick({});
    EXPECT_FALSE(SequenceActions::SpeedDurationOf(*model).any);
}

TEST_F(SequenceClipTimingTest, ConfirmedValuesApplyAsOneStepAndZeroMeansUnchanged)
{
    struct Row {
        const char* name;
        double speed;
        int frames;
        int steps;
        double speedAfter;
        int lengthAfter;
    };
    // Duration and speed are independent: speed 2.0 leaves the 80 frames as they are, and 50
    // frames leave the speed at 1.0. With both at zero not even an empty undo step may appear.
    const Row rows[] = {
        {"0 and 0", 0.0, 0, 0, 1.0, 80},
        {"duration only", 0.0, 50, 1, 1.0, 50},
        {"speed only", 2.0, 0, 1, 2.0, 80},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Video(0)->Objects().Clear();
        // Cleared for each row, so that count() is the number of steps this row pushed.
        Stack().clear();
        const auto clip = AddMedia<ledra::AssetVisualObject>(Video(0), 0, 80);
        Pick({clip});
        actions->ApplySpeedDuration(row.speed, row.frames);
        EXPECT_EQ(Stack().count(), row.steps);
        if (row.steps) {
            EXPECT_EQ(Stack().undoText(), "Edit Speed/Duration");
        }
        EXPECT_DOUBLE_EQ(clip->Speed(), row.speedAfter);
        EXPECT_EQ(clip->Length(), row.lengthAfter);
    }
}

TEST_F(SequenceClipTimingTest, TheContextEntryOpensTheDialogOverThePanelAndAppliesItsDuration)
{
    ASSERT_TRUE(actions->SpeedDurationAction());
    EXPECT_TRUE(actions->ContextMenu()->actions().contains(actions->SpeedDurationAction()));
    EXPECT_TRUE(panel.actions().contains(actions->SpeedDurationAction()));
    EXPECT_TRUE(actions->SpeedDurationAction()->shortcut().isEmpty()) << "1119 has no default key";
    panel.show();
    const auto clip = AddText(0, 30);
    Pick({clip});
    QString shownDuration;
    bool speedHidden = false;
    // Triggering the action blocks until the dialog closes, so the answer is handed over
    // beforehand and runs while the dialog is open.
    const bool answered = zdtest::AnswerModalDialog<common::SpeedDurationDialog>(
        [&](common::SpeedDurationDialog* dialog) {
            auto* duration = dialog->findChild<QSpinBox*>(QStringLiteral("spinBoxDuration"));
            auto* speed = dialog->findChild<QDoubleSpinBox*>(QStringLiteral("spinBoxSpeed"));
            shownDuration = duration ? duration->text() : QString();
            // Read while the dialog is open, because isVisible() is false for every child of a
            // closed one. A missing spin box leaves `speedHidden` false and fails the check below.
            speedHidden = speed && !speed->isVisible();
            // The box shows a time code but its value counts frames: 45 here becomes a clip length
            // of 45.
            if (duration)
                duration->setValue(45);
            if (auto* ok = dialog->findChild<QToolButton*>(QStringLiteral("toolButtonOK")))
                ok->click();
        },
        [&] { actions->SpeedDurationAction()->trigger(); });
    ASSERT_TRUE(answered);
    EXPECT_EQ(shownDuration, QStringLiteral("00:00:01:05")) << "30 frames at 25 a second";
    EXPECT_TRUE(speedHidden) << "a text clip has no speed";
    EXPECT_EQ(clip->Length(), 45);
    EXPECT_EQ(Stack().undoText(), "Edit Speed/Duration");
    Stack().undo();
    EXPECT_EQ(clip->Length(), 30);
}

TEST_F(SequenceClipTimingTest, NudgesMoveTheSelectedPointElseTheClipsAtTheirOwnTime)
{
    ASSERT_EQ(actions->NudgeGroup()->actions().size(), 8);
    // A QActionGroup is exclusive by default; the nudges are commands, not a choice among eight.
    EXPECT_FALSE(actions->NudgeGroup()->isExclusive());
    EXPECT_EQ(Nudge(5)->shortcut(), QKeySequence(QStringLiteral("Shift+Right")));
    EXPECT_TRUE(panel.actions().contains(Nudge(0)));

    // The clip starts at frame 50; the playhead at 60 is 400 ms into it.
    const auto clip = AddMedia<ledra::AssetVisualObject>(Video(0), 50, 150);
    auto& keys = clip->Properties()->KeyFrames("position");
    // Two keys, x from 0 to 80 in 800 ms, put the clip at x = 40 after 400 ms. The last nudge of
    // the test needs that value.
    keys.Add(ledra::KeyFrame::Create(0, ledra::PropertyValue(Point2{0, 0}), 1));
    keys.Add(ledra::KeyFrame::Create(800, ledra::PropertyValue(Point2{80, 0}), 1));
    auto mask = ledra::Mask::Create(clip->ID(), L"Mask");
    for (float x : {0.0f, 10.0f, 20.0f})
        mask->Path()->Points().PushBack(ledra::PathPoint::Create(mask->Path()->ID(), Point2{x, 0.0f}));
    std::dynamic_pointer_cast<ledra::VisualObject>(clip)->Masks().PushBack(mask);
    model->Reset();
    model->SetPlayheadFrame(60, false);
    // A frame lasts 40 ms, so the playhead is (60 - 50) * 40 = 400 ms into the clip, and the mask
    // shares that time.
    const int maskTime = model->ObjectPlayheadTime(mask->ID());
    ASSERT_EQ(maskTime, 400);

    // Nothing selected: nothing.
    Select({});
    Nudge(1)->trigger();
    EXPECT_EQ(Stack().count(), 0);

    // A point and the clip: only the point moves; a static path gets no keys.
    const auto point = mask->Path()->Points().At(1);
    SelectIds({{common::TypeVisualClip, {clip->ID()}}, {common::TypePathPoint, {point->ID()}}});
    Nudge(5)->trigger();
    // The point began at x = 10 and the nudge with Shift adds 10.
    EXPECT_FLOAT_EQ(PositionOf(*point->Properties(), maskTime).x, 20.0f);
    EXPECT_TRUE(point->Properties()->IsStatic("position"));
    EXPECT_TRUE(mask->Properties()->IsStatic("motionPath"));
    EXPECT_FALSE(keys.Exists(400));
    EXPECT_EQ(Stack().count(), 1);

    // An animated path: every point and the path keyed once at the playhead, then the point moves.
    auto& path = mask->Properties()->KeyFrames("motionPath");
    // Both keys hold the same shape. Their presence alone makes the path animated, which is what
    // changes how the nudge writes.
    path.Add(ledra::KeyFrame::Create(0, mask->Properties()->StaticValue("motionPath"), 1));
    path.Add(ledra::KeyFrame::Create(1000, mask->Properties()->StaticValue("motionPath"), 1));
    Nudge(2)->trigger();
    // The two unselected points are keyed too, with their handles, so the keyed path describes its
    // whole shape at this time.
    for (const auto& each : mask->Path()->Points())
        for (const char* key : {"position", "leftHandle", "rightHandle"})
            EXPECT_TRUE(each->Properties()->KeyFrames(key).Exists(maskTime)) << key;
    EXPECT_TRUE(path.Exists(maskTime));
    EXPECT_FLOAT_EQ(PositionOf(*point->Properties(), maskTime).y, 1.0f);
    Nudge(2)->trigger();
    // The keys at 0 and 1000 plus the one at 400. The second nudge changes the value of the
    // existing key and adds none.
    EXPECT_EQ(path.Count(), 3) << "keyed once";
    EXPECT_EQ(mask->Path()->Points().At(0)->Properties()->KeyFrames("position").Count(), 1);
    EXPECT_FLOAT_EQ(PositionOf(*point->Properties(), maskTime).y, 2.0f);

    // The clip alone moves at its own 400 ms, where its path passes x = 40.
    Select({clip});
    Nudge(7)->trigger();
    ASSERT_TRUE(keys.Exists(400));
    EXPECT_FLOAT_EQ(PositionOf(*clip->Properties(), 400).x, 40.0f);
    EXPECT_FLOAT_EQ(PositionOf(*clip->Properties(), 400).y, -10.0f);
    // Frame 60 is 2400 ms in the sequence; a key there would mean the clip's start at frame 50 was
    // ignored.
    EXPECT_FALSE(keys.Exists(60 * 40)) << "not at the sequence's time";
}

TEST_F(SequenceClipTimingTest, ShiftRightInTheShownPanelMovesTheSelectedClipTenUnits)
{
    const auto clip = AddMedia<ledra::AssetVisualObject>(Video(0), 0, 100);
    clip->Properties()->SetStaticValue("position", ledra::PropertyValue(Point2{5, 7}));
    // A window of its own next to the fixture's `panel`, which is never shown here, so the keys go
    // to this widget alone.
    kesp::ui::sequence::EditorSequenceWidget widget(model, nullptr);
    Pick({clip});
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    // No window manager hands out the focus under a virtual X server: make the panel the
    // active window directly, so its shortcuts are live.
    QApplication::setActiveWindow(&widget);
    ASSERT_EQ(QApplication::activeWindow(), &widget);
    widget.setFocus();
    QTest::keyClick(&widget, Qt::Key_Right, Qt::ShiftModifier);
    // The static position 5, 7 moves by 10 in x only; the plain arrow below then moves y by 1.
    EXPECT_FLOAT_EQ(PositionOf(*clip->Properties(), 0).x, 15.0f);
    EXPECT_FLOAT_EQ(PositionOf(*clip->Properties(), 0).y, 7.0f);
    QTest::keyClick(&widget, Qt::Key_Up);
    EXPECT_FLOAT_EQ(PositionOf(*clip->Properties(), 0).y, 8.0f) << "up is +y";
    EXPECT_EQ(Stack().undoText(), "Set Visual Clip Position");
}
