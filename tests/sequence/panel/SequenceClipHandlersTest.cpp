// The clip options and clip inserts of the sequence panel, reached through the panel's own
// menus and actions: one undo step per change, the clips each handler acts on, the labels and
// their selection, and where, how long and how large new plane, text and grade clips are.

#include "sequence/SequenceModelFixture.h"

#include "common/AssetInfo.h"
#include "common/ColorLabelManager.h"
#include "common/CommandProcessor.h"
#include "common/KespSignals.h"
#include "common/ShortcutsController.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/GradeVisualObject.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "media/PlaneSettingsDialog.h"
#include "sequence/EditorSequenceWidget.h"
#include "sequence/SequenceActions.h"
#include "widgets/ColorLabelMenu.h"
#include "widgets/ObjectOptionsActionGroup.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <QWidget>

#include <gtest/gtest.h>

using kesp::ui::sequence::SequenceActions;
namespace common = kesp::ui::common;
namespace ledra = kesp::ledra;

namespace {

// Triggers the panel's actions and menu signals and checks what they leave in the clips, in the
// selection and on the undo stack. SetUp gives planes a default label, builds one video and one
// audio track and creates the actions, then clears the stored default clip length so that a test
// starts from the built-in one. Tests place clips directly in the tracks, which adds no undo step,
// select them through Pick and run a handler. New clips are found again through the last recorded
// selection, which SelectedNew turns back into a clip.
class SequenceClipHandlersTest : public zdtest::SequenceModelFixture {
protected:
    void SetUp() override
    {
        SequenceModelFixture::SetUp();
        auto labels = std::make_shared<common::ColorLabelManager>();
        // Has to come before the loop, which goes through the default entries and takes the label
        // at index 7.
        labels->ResetDefaults();
        // Planes show label 7 unless they have one of their own.
        for (auto& [kind, entry] : labels->DefaultLabels())
            if (kind == common::TypeSolidAsset)
                entry->SetLabel(labels->Labels()[7]);
        document->SetColorLabelManager(labels);
        project->Assets().All().PushBack(plane);
        project->Sequence()->InsertVideoTrack(0, ledra::VideoTrack::Create(L"V1"));
        project->Sequence()->InsertAudioTrack(0, ledra::AudioTrack::Create(L"A1"));
        model->Reset();
        actions = SequenceActions::Create(model, &panel, model->ID());
        // The preference is reached through static calls and so outlives the test. Its value is
        // kept here for TearDown to put back, and an empty QVariant stands for "not set"
        // meanwhile.
        storedLength = common::KespUserPref::Value(kOptions, kLength);
        common::KespUserPref::SetValue(kOptions, kLength, QVariant());
        Record();
    }
    void TearDown() override
    {
        actions.reset();
        common::KespUserPref::SetValue(kOptions, kLength, storedLength);
    }
    /// Selects clips added since the model was last read, each under its own kind.
    void Pick(const QList<ClipPtr>& clips)
    {
        model->Reset();
        Select(clips);
    }
    QUndoStack& Stack() const { return *document->CommandProcessor().UndoStack(); }
    // Gives null for a clip that is not visual, such as an audio clip.
    std::shared_ptr<ledra::VisualObject> Visual(const ClipPtr& clip) const
    {
        return std::dynamic_pointer_cast<ledra::VisualObject>(clip);
    }
    /// The action of the blend menu whose data is `code`.
    QAction* BlendEntry(int code) const
    {
        // A disabled entry is passed over, so null means that the code is either absent or not
        // available. toInt also gives 0 for data that is no number, so a code other than 0 is the
        // unambiguous one to ask for.
        for (QAction* action : actions->BlendMenu()->actions())
            if (action->data().toInt() == code && action->isEnabled())
                return action;
        return nullptr;
    }
    /// A media asset with or without a picture, listed or internal, filed in the project.
    std::shared_ptr<ledra::MediaAsset> Media(bool video, bool hidden)
    {
        auto media = ledra::MediaAsset::Create(L"/tmp/clip.mov");
        media->SetMediaInfo(video, true, 64, 48, 25.0, 100);
        media->SetHidden(hidden);
        project->Assets().All().PushBack(media);
        return media;
    }
    ClipPtr AddOf(const std::shared_ptr<ledra::AbstractAsset>& asset, int start, int end)
    {
        // The clip goes in without a command, so the undo stack stays as it was. Its asset
        // instance is filed with the project's assets separately, since inserting into the track
        // is not the call that does it here.
        auto clip = ledra::AssetVisualObject::Create(asset);
        clip->SetFrames(start, end);
        Video(0)->InsertObject(clip);
        common::AssetUtilities::AddAssetInstance(project->Assets(), clip->AssetInstance());
        return clip;
    }
    /// The only selected visual clip after an insert.
    ClipPtr SelectedNew() const
    {
        // Two conditions: exactly one visual clip, and no other kind in the selection. The
        // selection holds IDs only, so the clip is then searched for on the video tracks, and null
        // comes back if none has that ID.
        const auto selected = messages.lastSelection.value(common::TypeVisualClip);
        if (selected.size() != 1 || messages.lastSelection.size() != 1)
            return nullptr;
        for (const auto& track : project->Sequence()->VideoTracks())
            for (const auto& clip : track->Objects())
                if (clip->ID() == selected.front())
                    return clip;
        return nullptr;
    }

    const QString kOptions = QStringLiteral("Options");
    const QString kLength = QStringLiteral("SequenceObjectDefaultImageLength");
    QVariant storedLength;
    // Declared before actions, which was created with its address, and therefore destroyed after
    // it.
    QWidget panel;
    std::shared_ptr<SequenceActions> actions;
};

} // namespace

TEST_F(SequenceClipHandlersTest, BlendAndMotionBlurChangeOnlyTheClipsThatDiffer)
{
    const auto a = Visual(Add(Video(0), 0, 10));
    const auto b = Visual(Add(Video(0), 20, 30));
    // B already has both values the test is going to set. It must stay out of the change, and undo
    // must leave it at 9 instead of taking it to 0 along with A.
    b->SetBlendMode(ledra::Blend(9));
    b->SetMotionBlurEnabled(true);
    Pick({a, b});

    // "Multiply" from the menu: one step that changes A only; undo gives A its old mode.
    ASSERT_TRUE(BlendEntry(9));
    BlendEntry(9)->trigger();
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().undoText(), "Set Clip Blend Mode(s)");
    EXPECT_EQ(a->BlendMode(), ledra::Blend(9));
    Stack().undo();
    EXPECT_EQ(a->BlendMode(), ledra::Blend(0));
    EXPECT_EQ(b->BlendMode(), ledra::Blend(9));
    Stack().redo();
    // The mode every clip has already: no step.
    actions->SetClipBlendMode(ledra::Blend(9));
    EXPECT_EQ(Stack().count(), 1);

    // Motion blur through the options group's switch.
    QSignalSpy spy(actions->ClipOptions(), &common::ObjectOptionsActionGroup::SignalSetMotionBlur);
    ASSERT_FALSE(actions->OptionsMenu()->actions().isEmpty());
    // Emitting the group's signal reaches the handler without opening a menu.
    emit actions->ClipOptions()->SignalSetMotionBlur(true);
    ASSERT_EQ(Stack().count(), 2);
    EXPECT_EQ(Stack().undoText(), "Set Clip(s) Motion Blur");
    EXPECT_TRUE(a->IsMotionBlurEnabled());
    Stack().undo();
    EXPECT_FALSE(a->IsMotionBlurEnabled());
    EXPECT_TRUE(b->IsMotionBlurEnabled());

    // Opening the context menu shows the mode the selection shares.
    Pick({b});
    // Announces the menu without showing it, so the states are brought up to date and no popup
    // waits for input.
    emit actions->ContextMenu()->aboutToShow();
    EXPECT_TRUE(BlendEntry(9)->isChecked());
    EXPECT_TRUE(actions->BlendMenu()->menuAction()->isEnabled());

    // Nothing selected: nothing reaches the stack.
    Pick({});
    // Counted afresh, because QUndoStack::count includes steps that have been undone, such as the
    // motion blur step just taken back.
    const int before = Stack().count();
    actions->SetClipBlendMode(ledra::Blend(4));
    actions->SetClipMotionBlur(false);
    EXPECT_EQ(Stack().count(), before);
}

TEST_F(SequenceClipHandlersTest, UseProxyActsOnListedMediaWithVideoOnly)
{
    const auto image = ledra::ImageAsset::Create(L"/tmp/still.png");
    project->Assets().All().PushBack(image);
    struct Row {
        const char* what;
        ClipPtr clip;
        bool changes;
    };
    auto text = ledra::TextVisualObject::Create();
    // The clips of this test share one track, so each gets frames of its own, and the text clip
    // lies well beyond the rest.
    text->SetFrames(200, 210);
    Video(0)->InsertObject(text);
    // The row that changes has to stay first: the end of the test drops it with mid(1) and expects
    // the others to produce nothing.
    const Row rows[] = {
        {"media with video", AddOf(Media(true, false), 0, 10), true},
        {"plane", Add(Video(0), 20, 30), false},
        {"text", text, false},
        {"still image", AddOf(image, 40, 50), false},
        {"media without video", AddOf(Media(false, false), 60, 70), false},
        {"internal media", AddOf(Media(true, true), 80, 90), false},
    };
    QList<ClipPtr> all;
    for (const Row& row : rows) {
        all.append(row.clip);
        // The flag exists on asset clips alone, so the text clip is skipped. Starting from false
        // makes any true found later the work of the trigger.
        if (auto* assetClip = dynamic_cast<ledra::AssetVisualObject*>(row.clip.get()))
            assetClip->SetUseProxyMedia(false);
    }
    Pick(all);
    ASSERT_TRUE(actions->UseProxyAction()->isCheckable());
    actions->UseProxyAction()->trigger();
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().undoText(), "Set Clip(s) Use Proxies");
    for (const Row& row : rows) {
        // A text clip gives a null pointer here and so counts as not using a proxy, which is what
        // its row expects.
        const auto* assetClip = dynamic_cast<const ledra::AssetVisualObject*>(row.clip.get());
        EXPECT_EQ(assetClip && assetClip->UseProxyMedia(), row.changes) << row.what;
    }
    // Only the other clips selected: no step.
    Pick(all.mid(1));
    // Calls the handler itself. Triggering a disabled action does nothing, so going through the
    // action could pass without the handler's own check being reached.
    actions->SetClipUseProxies(true);
    EXPECT_EQ(Stack().count(), 1);
}

TEST_F(SequenceClipHandlersTest, LabelsAreSetEvenWhenUnchangedAndNoneShowsTheDefault)
{
    const auto manager = document->ColorLabelManager();
    ASSERT_GT(manager->Labels().size(), 3u);
    const auto visual = Add(Video(0), 0, 10);
    const auto audio = Add<ledra::AssetAudioObject>(Audio(0), 0, 10);
    Pick({visual, audio});
    emit actions->LabelMenu()->ColorLabelWasChanged(manager->Labels()[3]);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().undoText(), "Set Clip Label(s)");
    // The menu hands over a label object, while the clip keeps a number: the label at index 3 is
    // stored as 3, on visual and audio clips alike.
    EXPECT_EQ(visual->Label(), 3);
    EXPECT_EQ(audio->Label(), 3);
    // The label they have already: still a step.
    emit actions->LabelMenu()->ColorLabelWasChanged(manager->Labels()[3]);
    EXPECT_EQ(Stack().count(), 2);
    // "None": -1, and the clip shows its type's default label.
    emit actions->LabelMenu()->ColorLabelWasChanged(nullptr);
    EXPECT_EQ(visual->Label(), -1);
    EXPECT_EQ(manager->LabelForSequenceObject(visual), manager->Labels()[7]);
    // A label the manager does not hold: none of its own either.
    emit actions->LabelMenu()->ColorLabelWasChanged(
        std::make_shared<common::ColorLabel>(3, QStringLiteral("Stray"), QColor(Qt::red)));
    EXPECT_EQ(audio->Label(), -1);
    // Four steps are on the stack: 3, 3 again, none, stray. Two undos take back the last two, and
    // the clips are at 3 again.
    Stack().undo();
    Stack().undo();
    EXPECT_EQ(visual->Label(), 3);
}

TEST_F(SequenceClipHandlersTest, SelectMatchingLabelsSkipsLockedTracks)
{
    const auto manager = document->ColorLabelManager();
    project->Sequence()->InsertVideoTrack(1, ledra::VideoTrack::Create(L"V2"));
    const auto unlabelled = Add(Video(0), 0, 10);
    const auto labelled = Add(Video(0), 20, 30);
    labelled->SetLabel(ledra::LabelNumber(5));
    // This clip has no label of its own and so shows the same default as the first one. The
    // assertion below makes sure of that, which leaves the locked track as the one reason for its
    // absence from the result.
    const auto locked = Add(Video(1), 0, 10);
    Video(1)->SetLocked(true);
    model->Reset();
    const auto defaultOfPlanes = manager->LabelForSequenceObject(unlabelled);
    ASSERT_TRUE(defaultOfPlanes);
    ASSERT_EQ(manager->LabelForSequenceObject(locked), defaultOfPlanes);

    emit actions->LabelMenu()->SelectMatchingLabels(defaultOfPlanes);
    EXPECT_EQ(messages.lastSelection.value(common::TypeVisualClip), QList<qvtl::QvID>{unlabelled->ID()});
    // Selecting is not an edit and leaves no step to undo.
    EXPECT_EQ(Stack().count(), 0);

    // A label no clip shows: the selection empties.
    ledra::LabelNumber unused = ledra::LabelNumber(0);
    // Passes over the two labels in use, the planes' default and number 5, and stops at the first
    // other one.
    while (manager->Label(unused) == defaultOfPlanes || unused == 5)
        unused = ledra::LabelNumber(unused + 1);
    emit actions->LabelMenu()->SelectMatchingLabels(manager->Label(unused));
    // value gives an empty list for a missing key too, so this holds whether the kind is absent or
    // present without IDs.
    EXPECT_TRUE(messages.lastSelection.value(common::TypeVisualClip).isEmpty());
    EXPECT_TRUE(messages.lastSelection.value(common::TypeAudioClip).isEmpty());
}

TEST_F(SequenceClipHandlersTest, TextAndGradeClipsStartAtThePlayheadForTheDefaultLength)
{
    struct Row {
        QVariant stored;
        int length;
    };
    // Lengths from 1 to 1000 are used as stored. Not set, 0 and 1001 fall back to 150. From the
    // playhead at 40 that gives an end at 1040 for 1000, at 41 for 1 and at 190 for the fallback.
    const Row rows[] = {{QVariant(), 150}, {0, 150}, {1001, 150}, {1000, 1000}, {1, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored.toString().toStdString());
        common::KespUserPref::SetValue(kOptions, kLength, row.stored);
        model->SetPlayheadFrame(40, false);
        actions->TextAction()->trigger();
        const auto clip = SelectedNew();
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->StartFrame(), 40);
        EXPECT_EQ(clip->EndFrame(), 40 + row.length);
        EXPECT_EQ(clip->Name(), L"Text");
        EXPECT_EQ(Stack().undoText(), "Insert Text Clip");
        // Clears the track for the next row. A clip left at frame 40 would be in the way and send
        // the next insert to another track.
        Stack().undo();
    }
    actions->GradeAction()->trigger();
    const auto grade = SelectedNew();
    ASSERT_TRUE(std::dynamic_pointer_cast<ledra::GradeVisualObject>(grade));
    EXPECT_EQ(grade->Name(), L"Grade");
    EXPECT_EQ(Stack().undoText(), "Insert Grade Clip");
}

TEST_F(SequenceClipHandlersTest, AClipInTheWaySendsTheInsertToAFreeOrNewTrack)
{
    model->SetPlayheadFrame(40, false);
    // A clip starting exactly where the new one would end is in the way, on every track.
    const std::size_t tracks = project->Sequence()->VideoTracks().size();
    // The new clip would run from 40 to 40 + 150 = 190, and these begin at 190. They touch without
    // sharing a length of time, which is already enough to refuse the track.
    for (std::size_t i = 0; i < tracks; ++i)
        Add(Video(i), 190, 200);
    model->Reset();
    // Read before the insert, for comparison after it and again after the undo.
    const int frames = project->Sequence()->Settings().FrameCount();
    actions->TextAction()->trigger();
    // An assertion rather than an expectation, because the lines below take the last track to be
    // the new one.
    ASSERT_EQ(project->Sequence()->VideoTracks().size(), tracks + 1);
    const auto& added = project->Sequence()->VideoTracks().back();
    EXPECT_EQ(QString::fromStdWString(added->Name()), QStringLiteral("Video %1").arg(tracks + 1));
    ASSERT_EQ(added->Objects().Count(), 1u);
    EXPECT_EQ(SelectedNew(), added->Objects().At(0));
    EXPECT_GT(project->Sequence()->Settings().FrameCount(), frames);
    // One undo takes the clip, the track and the lengthening.
    EXPECT_EQ(Stack().count(), 1);
    Stack().undo();
    EXPECT_EQ(project->Sequence()->VideoTracks().size(), tracks);
    EXPECT_EQ(project->Sequence()->Settings().FrameCount(), frames);

    // A free track above takes the clip without a new one.
    project->Sequence()->InsertVideoTrack(tracks, ledra::VideoTrack::Create(L"Free"));
    model->Reset();
    actions->GradeAction()->trigger();
    EXPECT_EQ(project->Sequence()->VideoTracks().size(), tracks + 1);
    EXPECT_EQ(Video(tracks)->Objects().Count(), 1u);
}

TEST_F(SequenceClipHandlersTest, WideningPixelsMakeGradesWiderThanText)
{
    auto& settings = project->Sequence()->Settings();
    settings.SetWidth(1440);
    settings.SetHeight(1080);
    settings.SetPixelAspectRatio(ledra::PAR_Custom);
    // With a pixel ratio of 4/3, a width of 1440 becomes 1440 * 4 / 3 = 1920 for the grade. The
    // text box keeps the sequence's own 1440, and the height stays 1080 for both.
    settings.SetCustomPixelAspectRatio(4.0 / 3.0);
    actions->GradeAction()->trigger();
    const auto grade = std::dynamic_pointer_cast<ledra::GradeVisualObject>(SelectedNew());
    ASSERT_TRUE(grade);
    EXPECT_EQ(grade->Width(), 1920);
    EXPECT_EQ(grade->Height(), 1080);
    actions->TextAction()->trigger();
    const auto text = std::dynamic_pointer_cast<ledra::TextVisualObject>(SelectedNew());
    ASSERT_TRUE(text && text->Text());
    EXPECT_FLOAT_EQ(text->Text()->Width(), 1440.0f);
    EXPECT_FLOAT_EQ(text->Text()->Height(), 1080.0f);
}

TEST_F(SequenceClipHandlersTest, TheTextToolStaysAfterUndo)
{
    QSignalSpy tool(document->Signals().get(), &common::KespSignals::SetTextEditToolMode);
    actions->TextAction()->trigger();
    EXPECT_EQ(tool.count(), 1);
    Stack().undo();
    Stack().redo();
    // Still one signal after undo and redo: the tool is switched by the action itself and not by
    // the step on the stack.
    EXPECT_EQ(tool.count(), 1);
}

TEST_F(SequenceClipHandlersTest, UndoingAPlaneRemovesItsAsset)
{
    common::SolidAssetInfo info;
    info.name = L"Blue";
    info.color = ledra::KespColor(0, 0, 1, 1, false);
    info.width = 32;
    info.height = 16;
    // The fixture's plane is already in the list, so the test compares against this count and not
    // against zero.
    const std::size_t assets = project->Assets().All().Count();
    actions->InsertPlaneClip(info);
    const auto clip = std::dynamic_pointer_cast<ledra::AssetVisualObject>(SelectedNew());
    ASSERT_TRUE(clip);
    // Looked up through the project by way of the clip, which shows that the clip is tied to the
    // newly filed asset.
    const auto asset = std::dynamic_pointer_cast<ledra::SolidAsset>(clip->Asset(project->Assets()));
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->Name(), L"Blue");
    EXPECT_EQ(asset->Width(), 32);
    EXPECT_EQ(project->Assets().All().Count(), assets + 1);
    EXPECT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().undoText(), "Insert Plane Clip");
    Stack().undo();
    // The asset and the clip came in as one step, so one undo has to take both away.
    EXPECT_EQ(project->Assets().All().Count(), assets);
    EXPECT_EQ(Video(0)->Objects().Count(), 0u);
}

TEST_F(SequenceClipHandlersTest, InsertsHaveTheirKeysAndTheNewClipButton)
{
    document->SetShortcutsController(common::ShortcutsController::Create(6000, true));
    // The first set was created before the document had this shortcuts controller. It is released
    // before the new one is built, because a plain assignment would create the second set on the
    // same panel while the first still existed.
    actions.reset();
    actions = SequenceActions::Create(model, &panel, model->ID());
    const struct {
        QAction* action;
        const char* text;
        quint32 command;
        const char* keys;
    } rows[] = {{actions->PlaneAction(), "Plane", 2102, "Ctrl+Alt+A"},
                {actions->TextAction(), "Text", 2103, "Ctrl+Alt+T"},
                {actions->GradeAction(), "Grade", 2104, "Ctrl+Alt+G"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        ASSERT_TRUE(row.action);
        EXPECT_EQ(row.action->text(), row.text);
        EXPECT_EQ(row.action->shortcut(), QKeySequence(QString::fromLatin1(row.keys)));
        // This context makes the keys live when the focus is in the panel or a child of it. It
        // works only for actions that were added to the widget, hence the check that follows.
        EXPECT_EQ(row.action->shortcutContext(), Qt::WidgetWithChildrenShortcut);
        EXPECT_TRUE(panel.actions().contains(row.action));
        EXPECT_EQ(document->ShortcutsController()->FindAction(row.command, model->ID()), row.action);
    }
    // With the fixture's set gone, the actions behind the button and the keys below must be the
    // widget's own.
    actions.reset();

    // The panel's "New Clip" button lists the three inserts.
    kesp::ui::sequence::EditorSequenceWidget widget(model, nullptr);
    auto* button = widget.findChild<QToolButton*>(QStringLiteral("toolButtonNewObject"));
    ASSERT_TRUE(button);
    ASSERT_EQ(button->actions().size(), 3);
    EXPECT_EQ(button->text(), "New Clip");
    // The order is that of the table above, plane, text, grade, so index 1 is the text insert.
    EXPECT_EQ(button->actions()[1]->text(), "Text");
    button->actions()[1]->trigger();
    EXPECT_TRUE(std::dynamic_pointer_cast<ledra::TextVisualObject>(SelectedNew()));

    // The keys work inside the shown panel.
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    // No window manager hands out the focus under a virtual X server: make the panel the
    // active window directly, so its shortcuts are live.
    QApplication::setActiveWindow(&widget);
    ASSERT_EQ(QApplication::activeWindow(), &widget);
    // Shortcuts of this context need the focus inside the widget as well as an active window.
    widget.setFocus();
    QTest::keyClick(&widget, Qt::Key_G, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(std::dynamic_pointer_cast<ledra::GradeVisualObject>(SelectedNew()));
    EXPECT_EQ(Stack().undoText(), "Insert Grade Clip");
}

TEST_F(SequenceClipHandlersTest, ThePlaneDialogInsertsOnOkAndNothingOnCancel)
{
    // Has to be called before the trigger. The dialog is modal and holds the trigger until it
    // closes, so the click is queued with a zero timer and runs in the dialog's own event loop.
    const auto answer = [](const char* button) {
        QTimer::singleShot(0, [button] {
            auto* dialog = qobject_cast<kesp::ui::media::PlaneSettingsDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            // Searched for as QAbstractButton, which covers tool buttons and push buttons alike,
            // by its object name.
            auto* push = dialog->findChild<QAbstractButton*>(QString::fromLatin1(button));
            ASSERT_TRUE(push);
            push->click();
        });
    };
    answer("toolButtonCancel");
    actions->PlaneAction()->trigger();
    EXPECT_EQ(Stack().count(), 0);
    EXPECT_TRUE(project->Assets().GetByType(ledra::AssetType_Solid).size() == 1u) << "only the fixture's plane";

    answer("toolButtonOK");
    actions->PlaneAction()->trigger();
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().undoText(), "Insert Plane Clip");
    const auto clip = std::dynamic_pointer_cast<ledra::AssetVisualObject>(SelectedNew());
    ASSERT_TRUE(clip);
    const auto asset = clip->Asset(project->Assets());
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->Type(), ledra::AssetType_Solid);
    // A plane asset is already in the project. The new clip must come with one of its own instead
    // of borrowing that.
    EXPECT_NE(asset, std::static_pointer_cast<ledra::AbstractAsset>(plane));
}
