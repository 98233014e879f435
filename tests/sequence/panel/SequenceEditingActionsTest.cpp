// The sequence panel's track, clip and editing actions: their keys in both built-in shortcut
// sets, the states the selection gives them, the context menus that show only what applies,
// and the clipboard and clip commands they run, each one undo step.

#include "sequence/SequenceFootage.h"
#include "sequence/SequenceModelFixture.h"

#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/KespSignals.h"
#include "common/MimeFormat.h"
#include "common/ShortcutsController.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VisualObject.h"
#include "engines/ledra/testing/TestPluginManager.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/zelk/BuiltInEffects.h"
#include "sequence/SequenceActions.h"
#include "sequence/SequenceCommon.h"
#include "support/FileDialogAnswer.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <QWidget>

#include <gtest/gtest.h>

#include <boost/variant/get.hpp>

using kesp::ui::sequence::SequenceActions;
namespace common = kesp::ui::common;
namespace ledra = kesp::ledra;
namespace CompositionTools = kesp::ui::composition::CompositionTools;

namespace {

// Exercises SequenceActions the way a user reaches it, through triggered actions, key clicks,
// popup menus, dialogs and the system clipboard, and checks action states, track contents, sent
// messages and undo steps. Each test gets a window with a panel that carries the actions, and a
// project with two video tracks and one audio track. Clips are put on the tracks directly and
// picked afterwards, as the actions take their state from the selection. Menus and dialogs block
// their caller, so the answer to one is always queued before it is opened. Warnings are collected
// in a list instead of being shown.
class SequenceEditingActionsTest : public zdtest::SequenceModelFixture {
protected:
    void SetUp() override
    {
        SequenceModelFixture::SetUp();
        // Edition() is virtual and SetUp runs after construction, so the parameterized fixture's
        // key set is the one used. The controller is in place before the actions are created.
        document->SetShortcutsController(common::ShortcutsController::Create(Edition(), true));
        // The plain clips of the tests refer to this asset, and a paste whose asset is not in the
        // project is refused with a warning.
        project->Assets().All().PushBack(plane);
        project->Sequence()->InsertVideoTrack(0, ledra::VideoTrack::Create(L"V1"));
        project->Sequence()->InsertVideoTrack(1, ledra::VideoTrack::Create(L"V2"));
        project->Sequence()->InsertAudioTrack(0, ledra::AudioTrack::Create(L"A1"));
        model->Reset();
        window.resize(400, 300);
        // Owned by `window` through Qt's parent link, so it is not deleted here.
        panel = new QWidget(&window);
        actions = SequenceActions::Create(model, panel, model->ID());
        // The clipboard is shared by the whole process; a clip copied by an earlier test would
        // otherwise enable "Paste" from the start.
        QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
        // The warning function is one global variable, so the old one is kept for TearDown.
        savedWarning = CompositionTools::WarningBox;
        // A real message box would block the test until someone closed it. The replacement only
        // records the text.
        CompositionTools::WarningBox = [this](QWidget*, const QString& text, QMessageBox::StandardButtons,
                                              const QString&) { warnings << text; };
    }
    void TearDown() override
    {
        // The recording function captures this fixture and must not outlive it.
        CompositionTools::WarningBox = savedWarning;
        actions.reset();
    }
    virtual int Edition() const { return 6000; }
    // Clips reach the tracks without the model being told, hence the reset before they are
    // selected. Tests also call this again after locking a track, to have the action states worked
    // out anew.
    void Pick(const QList<ClipPtr>& clips)
    {
        model->Reset();
        Select(clips);
    }
    QUndoStack& Stack() const { return *document->CommandProcessor().UndoStack(); }
    // The mode is set on the box before the clip is built around it, so the clip never exists in
    // the default mode.
    ClipPtr Text(const std::shared_ptr<ledra::VideoTrack>& track, int start, int end, int mode)
    {
        auto box = ledra::TextBox::Create();
        box->SetMode(mode);
        auto clip = ledra::TextVisualObject::Create(box);
        clip->SetFrames(start, end);
        track->InsertObject(clip);
        return clip;
    }
    /// Answers the next popup menu with `answer` (it closes the menu unless it picks an entry).
    void OnNextPopup(std::function<void(QMenu*)> answer)
    {
        // A zero timer fires once an event loop runs, and here that is the loop of the menu
        // itself. This must therefore be called before the menu is opened. Without a popup
        // `answer` is not called, so the caller's results stay empty.
        QTimer::singleShot(0, [answer] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu)
                answer(menu);
            // Asked again because `answer` may have closed the menu already. A menu left open
            // would keep its caller blocked.
            if (QApplication::activePopupWidget())
                QApplication::activePopupWidget()->close();
        });
    }
    /// The visible entries of the main menu as "text:enabled" while it is open.
    QStringList OpenTimelineMenu(int frame, const std::shared_ptr<ledra::AbstractSequenceTrack>& track,
                                 const ClipPtr& clip = nullptr)
    {
        QStringList shown;
        OnNextPopup([&shown](QMenu* menu) {
            // Hidden entries are left out and disabled ones are marked ":off", so a test can tell
            // "not offered" from "offered but not possible".
            for (QAction* entry : menu->actions()) {
                if (entry->isVisible() && !entry->isSeparator())
                    shown << entry->text() + (entry->isEnabled() ? ":on" : ":off");
            }
        });
        actions->ShowTimelineContextMenu(frame, track, clip, nullptr, QPoint(100, 100));
        // The closed popup is unmapped before the next one opens.
        QTest::qWait(30);
        // The wait before this also lets a timer that is still pending run while `shown`, which it
        // holds by reference, exists.
        return shown;
    }

    QWidget window;
    // A child of `window`, which deletes it.
    QWidget* panel = nullptr;
    std::shared_ptr<SequenceActions> actions;
    QStringList warnings;
    CompositionTools::WarningFunction savedWarning;
};

// Runs the inherited setup once per key set: the test parameter becomes the edition given to the
// shortcuts controller.
class SequenceEditingKeysTest : public SequenceEditingActionsTest, public ::testing::WithParamInterface<int> {
protected:
    int Edition() const override { return GetParam(); }
};

} // namespace

TEST_P(SequenceEditingKeysTest, EveryActionHasItsNameCommandKeysAndContext)
{
    // One row per action, with its expected keys in both sets. An empty key string means that the
    // set gives the action no shortcut.
    struct Row {
        QAction* action;
        const char* text;
        const char* objectName; // null: the text
        quint32 command; // 0: none
        const char* keys6000;
        const char* keys5000;
        // True expects the shortcut to work only while the panel or a child has the focus, false
        // expects it in the whole window.
        bool ctx3;
        // Whether the action was added to the panel itself. Entries such as "Collapse All" are
        // not, and are reached from menus only.
        bool inWidget;
    };
    const Row rows[] = {
        {actions->TrackActions()[0], "Insert Track", nullptr, 0, "", "", true, true},
        {actions->TrackActions()[1], "Delete Track", nullptr, 0, "", "", true, true},
        {actions->TrackActions()[2], "Delete Empty Tracks", nullptr, 0, "", "", true, true},
        {actions->TrackActions()[3], "Rename Track", nullptr, 0, "", "", true, true},
        {actions->CutAction(), "Cut", "cut", 11, "Ctrl+X", "Ctrl+X", true, true},
        {actions->CopyAction(), "Copy", "copy", 12, "Ctrl+C", "Ctrl+C", true, true},
        {actions->PasteAction(), "Paste", "paste", 13, "Ctrl+V", "Ctrl+V", true, true},
        {actions->DuplicateAction(), "Duplicate", "duplicate", 14, "Ctrl+D", "Ctrl+D", true, true},
        {actions->RenameRowAction(), "Rename", nullptr, 10, "F2", "F2", true, true},
        {actions->ResetAction(), "Reset", nullptr, 16, "Ctrl+R", "Ctrl+R", true, true},
        {actions->RemoveAction(), "Remove", "remove", 9, "Del", "Del", true, true},
        {actions->RemoveDazezovAction(), "Remove Dazezov", "removeDazezov", 1122, "Ctrl+Alt+X", "Ctrl+Alt+X", true,
         true},
        {actions->SelectAllAction(), "Select All", "selectAll", 15, "Ctrl+A", "Ctrl+A", true, true},
        {actions->LinkAction(), "Link", nullptr, 2100, "Ctrl+\\", "", true, true},
        {actions->UnlinkAction(), "Unlink", nullptr, 2101, "Ctrl+Shift+\\", "", true, true},
        {actions->MakeCompositeShotAction(), "Make Composite Shot", nullptr, 53, "Ctrl+M", "Ctrl+M", true, true},
        {actions->PasteHereAction(), "Paste Here", "paste", 0, "", "", true, true},
        {actions->RippleDeleteGapAction(), "Ripple Delete Gap", nullptr, 0, "", "", false, true},
        {actions->RippleDeleteClipAction(), "Ripple Delete Clip", "rippleDelete", 2013, "Alt+Del", "", true, true},
        {actions->OpenInTrimmerAction(), "Open in Trimmer", nullptr, 2110, "Ctrl+T", "", true, true},
        {actions->SliceAction(), "Slice", "sliceSelected", 1118, "Ctrl+Shift+D", "Ctrl+Shift+D", true, true},
        {actions->SpeedDurationAction(), "Speed/Duration...", nullptr, 1119, "", "", true, true},
        {actions->CollapseAllAction(), "Collapse All", nullptr, 0, "", "", false, false},
        {actions->ConvertToPointTextAction(), "Convert to Point Text", nullptr, 0, "", "", false, false},
        {actions->ConvertToParagraphTextAction(), "Convert to Paragraph Text", nullptr, 0, "", "", false, false},
        {actions->CreatePresetAction(), "Create Preset...", nullptr, 0, "", "", false, true},
        {actions->RemoveAttributesAction(), "Remove Attributes...", "removeAttributes", 1120, "Ctrl+Shift+X",
         "Ctrl+Shift+X", true, true},
        {actions->PasteAttributesAction(), "Paste Attributes...", "pasteAttributes", 1121, "Ctrl+Shift+V",
         "Ctrl+Shift+V", true, true},
        {actions->PlaneAction(), "Plane", nullptr, 2102, "Ctrl+Alt+A", "", true, true},
        {actions->TextAction(), "Text", nullptr, 2103, "Ctrl+Alt+T", "", true, true},
        {actions->GradeAction(), "Grade", nullptr, 2104, "Ctrl+Alt+G", "", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        ASSERT_TRUE(row.action);
        EXPECT_EQ(row.action->text(), row.text);
        EXPECT_EQ(row.action->objectName(), row.objectName ? row.objectName : row.text);
        EXPECT_EQ(row.action->shortcutContext(), row.ctx3 ? Qt::WidgetWithChildrenShortcut : Qt::WindowShortcut);
        EXPECT_EQ(panel->actions().contains(row.action), row.inWidget);
        // An empty string makes an empty QKeySequence, which equals the shortcut of an action
        // without keys.
        const QString keys = QString::fromLatin1(GetParam() == 6000 ? row.keys6000 : row.keys5000);
        EXPECT_EQ(row.action->shortcut(), QKeySequence(keys));
        if (row.command) {
            // The lookup takes the command together with the model's ID, and must return this very
            // action and not just one with the same text.
            EXPECT_EQ(document->ShortcutsController()->FindAction(row.command, model->ID()), row.action);
            // The tool tip names the key when there is one: "Link (Ctrl+\)" in set 6000, plain
            // "Link" in set 5000.
            EXPECT_EQ(row.action->toolTip(),
                      keys.isEmpty() ? QString(row.text) : QStringLiteral("%1 (%2)").arg(row.text, keys));
        }
    }
    // The actions belong to the panel's tree: the lookup by name finds the two pastes.
    EXPECT_EQ(panel->findChildren<QAction*>(QStringLiteral("paste")).size(), 2);
}

INSTANTIATE_TEST_SUITE_P(BothSets, SequenceEditingKeysTest, ::testing::Values(5000, 6000));

TEST_F(SequenceEditingActionsTest, NudgesHaveNoTextAndTakeTheArrowsAnywhereInTheWindow)
{
    // A sibling of the panel with the focus. The arrows arrive only if the shortcuts belong to the
    // window and not to the panel.
    auto* other = new QWidget(&window);
    other->setFocusPolicy(Qt::StrongFocus);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    other->setFocus();
    QList<int> codes;
    // The nudge's code travels in the action's data, and the group's signal reports every nudge
    // through one connection.
    QObject::connect(actions->NudgeGroup(), &QActionGroup::triggered,
                     [&codes](QAction* nudge) { codes << nudge->data().toInt(); });
    for (QAction* nudge : actions->NudgeGroup()->actions()) {
        EXPECT_TRUE(nudge->text().isEmpty());
        EXPECT_EQ(nudge->shortcutContext(), Qt::WindowShortcut);
    }
    QTest::keyClick(other, Qt::Key_Left);
    QTest::keyClick(other, Qt::Key_Down, Qt::ShiftModifier);
    // Left is 0 and Shift+Down is 7, in the order the keys were pressed.
    EXPECT_EQ(codes, (QList<int>{0, 7}));
}

TEST_F(SequenceEditingActionsTest, TheSelectionDecidesLinkingCompositeShotsTextModesAndTheTrimmer)
{
    const ClipPtr video = Add(Video(0), 0, 10);
    const ClipPtr audio = Add<ledra::AssetAudioObject>(Audio(0), 0, 10);
    const ClipPtr other = Add<ledra::AssetAudioObject>(Audio(0), 20, 30);
    const ClipPtr second = Add(Video(1), 0, 10);
    const ClipPtr point = Text(Video(1), 20, 30, ledra::TextBox::TextMode_Point);
    const ClipPtr paragraph = Text(Video(1), 40, 50, ledra::TextBox::TextMode_Paragraph);
    // Only these two are linked. `other` and `second` have no partner, which is what makes them
    // fit for "Link".
    Link(video, audio);
    struct Row {
        const char* name;
        QList<ClipPtr> clips;
        // `cut` stands for Cut, Copy, Remove and Reset, which follow the selection together, and
        // `slice` for Slice and Speed/Duration.
        bool link, unlink, composite, toParagraph, toPoint, cut, slice;
    };
    // Linking takes an unlinked video and audio clip; two video clips are refused. The linked pair
    // counts as one for a composite shot, two unlinked clips do not. Converting needs exactly one
    // text clip: a point text next to a plane clip is still offered, two texts of different modes
    // are not.
    const Row rows[] = {
        {"nothing", {}, false, false, false, false, false, false, false},
        {"linked pair", {video, audio}, false, true, true, false, false, true, true},
        {"unrelated pair", {second, other}, true, false, false, false, false, true, true},
        {"two video clips", {video, second}, false, false, false, false, false, true, true},
        {"one plane clip", {second}, false, false, true, false, false, true, true},
        {"one point text", {point}, false, false, false, true, false, true, true},
        {"point text and video", {point, second}, false, false, false, true, false, true, true},
        {"two texts", {point, paragraph}, false, false, false, false, false, true, true},
        {"one paragraph text", {paragraph}, false, false, false, false, true, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Pick(row.clips);
        EXPECT_EQ(actions->LinkAction()->isEnabled(), row.link);
        EXPECT_EQ(actions->UnlinkAction()->isEnabled(), row.unlink);
        // Linking is greyed out when it does not apply but stays in view, while the text
        // conversions below disappear.
        EXPECT_TRUE(actions->LinkAction()->isVisible() && actions->UnlinkAction()->isVisible());
        EXPECT_EQ(actions->MakeCompositeShotAction()->isEnabled(), row.composite);
        EXPECT_EQ(actions->ConvertToParagraphTextAction()->isVisible(), row.toParagraph);
        EXPECT_EQ(actions->ConvertToParagraphTextAction()->isEnabled(), row.toParagraph);
        EXPECT_EQ(actions->ConvertToPointTextAction()->isVisible(), row.toPoint);
        for (QAction* action :
             {actions->CutAction(), actions->CopyAction(), actions->RemoveAction(), actions->ResetAction()})
            EXPECT_EQ(action->isEnabled(), row.cut) << action->text().toStdString();
        EXPECT_EQ(actions->SliceAction()->isVisible(), row.slice);
        EXPECT_EQ(actions->SpeedDurationAction()->isVisible(), row.slice);
        // None of these clips carries an effect, so there is nothing to remove in any row.
        EXPECT_FALSE(actions->RemoveDazezovAction()->isEnabled());
        EXPECT_FALSE(actions->RenameRowAction()->isEnabled());
        EXPECT_FALSE(actions->DuplicateAction()->isEnabled());
        EXPECT_FALSE(actions->CreatePresetAction()->isVisible());
        // Plane clips are no media: the trimmer does not show them.
        EXPECT_FALSE(actions->OpenInTrimmerAction()->isVisible());
    }

    // A locked track, or the linked clip's locked track, keeps composite shots off.
    Pick({second});
    EXPECT_TRUE(actions->MakeCompositeShotAction()->isEnabled());
    // Locking does not go through the selection, so the clip is picked again before the state is
    // read.
    Video(1)->SetLocked(true);
    Pick({second});
    EXPECT_FALSE(actions->MakeCompositeShotAction()->isEnabled());
    // `video` lies on the unlocked V1; it is its linked partner on A1 that blocks the composite
    // shot.
    Audio(0)->SetLocked(true);
    Pick({video});
    EXPECT_FALSE(actions->MakeCompositeShotAction()->isEnabled());
    Audio(0)->SetLocked(false);
    Pick({video});
    EXPECT_TRUE(actions->MakeCompositeShotAction()->isEnabled());
}

TEST_F(SequenceEditingActionsTest, OpenInTrimmerShowsForMediaAndSendsTheClipToTheTrimmer)
{
    // Real footage, unlike the plane clips of the other tests, for which the trimmer entry stays
    // hidden.
    auto media = zdtest::Footage(L"/tmp/footage.mov", 64, 36, 25.0, 0, 399);
    project->Assets().All().PushBack(media);
    auto video = ledra::AssetVisualObject::Create(media);
    video->SetFrames(0, 10);
    Video(0)->InsertObject(video);
    auto audio = ledra::AssetAudioObject::Create(media);
    audio->SetFrames(0, 10);
    Audio(0)->InsertObject(audio);
    // Linked so that selecting both halves still counts as one clip for the trimmer.
    Link(video, audio);
    const ClipPtr planeClip = Add(Video(1), 0, 10);
    Pick({video, audio});
    // The pair counts in address order: the first must have the second as its partner.
    EXPECT_TRUE(actions->OpenInTrimmerAction()->isVisible());
    Pick({video});
    EXPECT_TRUE(actions->OpenInTrimmerAction()->isVisible());
    // Messages are collected from here on, so nothing sent during the setup is counted.
    Record();
    actions->OpenInTrimmerAction()->trigger();
    ASSERT_EQ(messages.Only("F1206:2258").size(), 1u);
    // Emptied so that the last check sees only what the two direct calls below would send.
    messages.texts.clear();
    Pick({video, planeClip});
    EXPECT_FALSE(actions->OpenInTrimmerAction()->isVisible());
    // Called directly, past the hidden action: the method has to check the selection itself and
    // send nothing for a mixed one.
    actions->OpenInTrimmer();
    Pick({video, audio, planeClip});
    actions->OpenInTrimmer();
    EXPECT_TRUE(messages.Only("F1206:2258").empty());
}

TEST_F(SequenceEditingActionsTest, TheTimelineMenuShowsOnlyWhatAppliesAndRestoresTheRest)
{
    Add(Video(0), 10, 20);
    Pick({});
    // Frame 5 lies in the gap of 0 to 10 before the clip, so "Ripple Delete Gap" is on although
    // nothing is selected.
    const QStringList shown = OpenTimelineMenu(5, Video(0));
    // The order of the entries is part of the check. Entries such as "Slice" or "Rename" are
    // missing here because the menu hides them, not because they are disabled.
    const QStringList expected = {"Transform:off",
                                  "Label:off",
                                  "Reset:off",
                                  "Select All:on",
                                  "Cut:off",
                                  "Copy:off",
                                  "Paste Here:off",
                                  "Paste:off",
                                  "Paste Attributes...:off",
                                  "Scroll To Playhead:on",
                                  "Set To Contents:on",
                                  "Set To View:on",
                                  "Make Composite Shot:off",
                                  "Link:off",
                                  "Unlink:off",
                                  "Remove:off",
                                  "Remove Dazezov:off",
                                  "Remove Attributes...:off",
                                  "Ripple Delete Gap:on",
                                  "Ripple Delete Clip:off",
                                  "Proxy:on",
                                  "Use Proxy:off",
                                  "Pre-Render:on",
                                  "Properties...:off"};
    EXPECT_EQ(shown, expected);
    // These were hidden while the menu was open. They are shared with the panel and other menus,
    // so each must be visible again once it closes.
    EXPECT_TRUE(actions->RenameRowAction()->isVisible());
    EXPECT_TRUE(actions->DuplicateAction()->isVisible());
    EXPECT_TRUE(actions->NextKeyFrameAction()->isVisible());
    // The place of the click outlives the menu, since entries triggered later read it.
    EXPECT_EQ(actions->Target().frame, 5);
    EXPECT_EQ(actions->Target().track, Video(0));
    EXPECT_EQ(actions->Target().origin, 100);

    // Inside the clip there is no gap; a locked track takes no paste.
    QMimeData* data = new QMimeData;
    // Empty data is enough here: "Paste" is switched on by the format alone, without the content
    // being read.
    data->setData(common::MimeFormat::SequenceObject(), QByteArray());
    // The clipboard takes over the ownership of `data`.
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    EXPECT_TRUE(OpenTimelineMenu(15, Video(0)).contains("Paste:on"));
    EXPECT_TRUE(OpenTimelineMenu(15, Video(0)).contains("Ripple Delete Gap:off"));
    Video(1)->SetLocked(true);
    const QStringList locked = OpenTimelineMenu(5, Video(1));
    EXPECT_TRUE(locked.contains("Paste:off") && locked.contains("Paste Here:off"));
    EXPECT_TRUE(locked.contains("Ripple Delete Gap:off"));
    // The last menu was opened on the locked V2, and that track still decides about "Paste" after
    // the menu has closed. A menu on V1 turns it on again.
    Pick({});
    EXPECT_FALSE(actions->PasteAction()->isEnabled());
    EXPECT_TRUE(OpenTimelineMenu(5, Video(0)).contains("Paste:on"));

    // With the drag tool there is no menu, and the target stays.
    actions->ToolAction(1001)->setChecked(true);
    bool opened = false;
    // A timer of its own, because OnNextPopup does not tell whether a popup appeared. Should one
    // open, it is closed so that the call returns.
    QTimer::singleShot(0, [&opened] {
        opened = QApplication::activePopupWidget() != nullptr;
        if (opened)
            QApplication::activePopupWidget()->close();
    });
    actions->ShowTimelineContextMenu(40, Video(1), nullptr, nullptr, QPoint(10, 10));
    // Without a menu no nested event loop has run, so the timer gets its turn here, while `opened`
    // still exists.
    QTest::qWait(10);
    EXPECT_FALSE(opened);
    // The call named frame 40 of V2; keeping V1 shows that it returned before touching the target.
    EXPECT_EQ(actions->Target().track, Video(0));
}

TEST_F(SequenceEditingActionsTest, TreeMenusAndBuiltMenus)
{
    QStringList tree;
    OnNextPopup([&tree](QMenu* menu) {
        for (QAction* entry : menu->actions())
            if (entry->isVisible() && !entry->isSeparator())
                tree << entry->text();
    });
    // Returns once the popup has been closed, so `tree` is complete on the next line.
    actions->ShowTreeContextMenu(QPoint(50, 50));
    EXPECT_FALSE(tree.contains("Rename"));
    EXPECT_TRUE(tree.contains("Collapse All") && tree.contains("Temporal Interpolation"));
    QStringList selection;
    OnNextPopup([&selection](QMenu* menu) {
        for (QAction* entry : menu->actions())
            if (entry->isVisible() && !entry->isSeparator())
                selection << entry->text();
    });
    actions->ShowTreeSelectionMenu(QPoint(50, 50));
    EXPECT_TRUE(selection.contains("Rename"));
    EXPECT_TRUE(selection.contains("Create Preset..."));
    // The selection menu has the entries for the chosen rows, the plain tree menu the general
    // ones: "Rename" is in the first only.
    EXPECT_FALSE(selection.contains("Select All"));

    QMenu* timeline = actions->BuildTimelineMenu();
    ASSERT_TRUE(timeline);
    // A second call gives back the same menu instead of building another.
    EXPECT_EQ(actions->BuildTimelineMenu(), timeline);
    EXPECT_EQ(timeline->actions().size(), 13);
    // After the menu is deleted from outside, the next call must notice it and not hand out the
    // dead pointer.
    delete timeline;
    EXPECT_TRUE(actions->BuildTimelineMenu());
    EXPECT_EQ(actions->BuildTreeMenu()->actions().size(), 4);
    EXPECT_EQ(actions->BuildTreeSubMenu()->actions().size(), 14);
}

TEST_F(SequenceEditingActionsTest, CopyAndPasteAtThePlayheadThenHereWithTheConflictChoice)
{
    const ClipPtr clip = Add(Video(0), 0, 10);
    Pick({clip});
    actions->CopyAction()->trigger();
    ASSERT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(common::MimeFormat::SequenceObject()));
    EXPECT_TRUE(actions->PasteAction()->isEnabled());

    // "Paste" after a menu on V2 still lands at the playhead on the copied track.
    OpenTimelineMenu(60, Video(1));
    // Frame 30 differs both from the menu's frame 60 and from the source at 0, so the start of the
    // pasted clip tells which of them was used.
    model->SetPlayheadFrame(30, false);
    const int steps = Stack().index();
    actions->PasteAction()->trigger();
    EXPECT_EQ(Stack().index(), steps + 1);
    ASSERT_EQ(Video(0)->Objects().Count(), 2u);
    EXPECT_EQ(Video(0)->Objects().LastByTime()->StartFrame(), 30);
    EXPECT_TRUE(Video(1)->Objects().IsEmpty());
    // A plain paste replaces the menu's target with the playhead and no track, so V2 from the
    // earlier menu no longer counts.
    EXPECT_EQ(actions->Target().frame, 30);
    EXPECT_EQ(actions->Target().track, nullptr);

    // "Paste Here" chosen from the menu at frame 5 of V1 meets the clip there: each choice is
    // one step of its own mode.
    struct Choice {
        const char* button;
        // Clips left on V1, which holds 0-10 and 30-40 before a ten-frame paste at 5. Overlay
        // trims the first clip: 0-5, 5-15, 30-40, three. Insert splits it and moves the rest
        // along, four. New tracks leave V1 with its two.
        std::size_t v1;
    };
    const Choice choices[] = {{"toolButtonOverlay", 3}, {"toolButtonInsert", 4}, {"toolButtonNewTracks", 2}};
    for (const Choice& choice : choices) {
        SCOPED_TRACE(choice.button);
        const std::size_t tracks = project->Sequence()->VideoTracks().size();
        const int before = Stack().index();
        bool asked = false;
        // "Paste Here" is triggered from within the open menu, so it works on the frame and track
        // that this menu was opened for.
        OnNextPopup([&](QMenu* menu) {
            // The conflict dialog blocks inside trigger() below, so its answer is queued first and
            // runs in the dialog's own event loop.
            QTimer::singleShot(0, [&] {
                auto* dialog = QApplication::activeModalWidget();
                asked = dialog && dialog->windowTitle() == "Paste Conflict";
                if (auto* button = dialog ? dialog->findChild<QToolButton*>(choice.button) : nullptr)
                    button->click();
                // Closes whatever is still open, for instance when the button was not found;
                // otherwise trigger() would not return.
                if (QApplication::activeModalWidget())
                    QApplication::activeModalWidget()->close();
            });
            actions->PasteHereAction()->trigger();
            Q_UNUSED(menu);
        });
        actions->ShowTimelineContextMenu(5, Video(0), clip, nullptr, QPoint(100, 100));
        QTest::qWait(30);
        EXPECT_TRUE(asked);
        EXPECT_EQ(Stack().index(), before + 1);
        EXPECT_EQ(Video(0)->Objects().Count(), choice.v1);
        if (choice.v1 == 2) {
            // The third choice leaves V1 alone, so the pasted clip has to show up as one more
            // video track.
            EXPECT_EQ(project->Sequence()->VideoTracks().size(), tracks + 1);
        }
        // One undo must take back the whole paste, a new track included, and gives the next choice
        // the same two clips to start from.
        Stack().undo();
        EXPECT_EQ(Video(0)->Objects().Count(), 2u);
    }
}

// A clip whose fade-out was written without its plug-in's parameters (as files of older builds
// hold it) is copied and pasted with the panel's keys: the pasted fade has the wipe's direction
// and softness at their defaults, and the clip it was copied from keeps its own as it was.
/// The panel's actions reached by their keys: the panel's window keeps the keyboard focus, on an X
/// server of its own (whose clipboard is its own as well).
class SequencePanelKeysTest : public SequenceEditingActionsTest { };

TEST_F(SequencePanelKeysTest, APastedFadeTakesTheParametersOfItsInstalledPlugin)
{
    namespace BuiltInEffects = kesp::zelk::BuiltInEffects;
    // The paste reads the fade's parameters and defaults from an installed plug-in, so the
    // built-in ones are registered before anything is copied.
    auto plugins = std::make_shared<ledra::testkit::TestPluginManager>();
    for (const auto& plugin : BuiltInEffects::Create())
        plugins->AddPlugin(plugin);
    document->SetPluginManager(plugins);
    const ClipPtr clip = Add(Video(0), 0, 40);
    // The clip is on the outgoing side and nothing follows it, which makes the transition a
    // fade-out.
    Video(0)->AddTransition(
        ledra::Transition::Create(BuiltInEffects::WipeID, ledra::Transition::VideoTransition, 10, 0), clip, nullptr);
    // The starting point of the test: the fade holds no parameters at all. If creating it ever
    // filled them in, the checks on the copy would prove nothing.
    ASSERT_EQ(clip->OutgoingTransition()->Properties()->Count(), 0u);
    Pick({clip});
    // Past the clip's end at 40, so the pasted clip meets no other and no conflict dialog opens.
    model->SetPlayheadFrame(50, false);

    panel->setFocusPolicy(Qt::StrongFocus);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Without a window manager the window is not active by itself.
    QApplication::setActiveWindow(&window);
    // Activation arrives through the event loop and can take a while, so it is polled for up to 15
    // seconds.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &window, 15000);
    panel->setFocus(Qt::OtherFocusReason);
    // Copy and Paste answer their keys only while the panel or a child has the focus, so a key
    // sent earlier would be lost.
    QTRY_VERIFY(panel->hasFocus());
    QTest::keyClick(panel, Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(common::MimeFormat::SequenceObject()));
    const int steps = Stack().index();
    QTest::keyClick(panel, Qt::Key_V, Qt::ControlModifier);
    // Filling in the fade's parameters is part of the paste and must not add a second step.
    EXPECT_EQ(Stack().index(), steps + 1);
    window.hide();

    ASSERT_EQ(Video(0)->Objects().Count(), 2u);
    const ClipPtr pasted = Video(0)->Objects().LastByTime();
    EXPECT_EQ(pasted->StartFrame(), 50);
    const auto fade = pasted->OutgoingTransition();
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade->PluginID(), BuiltInEffects::WipeID);
    EXPECT_EQ(fade->Length(), 10);
    const auto& properties = *fade->Properties();
    // Asserted first, because the values below can be read only if the properties exist.
    ASSERT_TRUE(properties.HasProperty("direction"));
    ASSERT_TRUE(properties.HasProperty("softness"));
    EXPECT_EQ(boost::get<int>(properties.StaticValue("direction")), BuiltInEffects::WipeLeft);
    EXPECT_FLOAT_EQ(boost::get<float>(properties.StaticValue("softness")), 0.0f);
    // The defaults went into the pasted fade alone; the source shares nothing with it.
    EXPECT_EQ(clip->OutgoingTransition()->Properties()->Count(), 0u);
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(SequenceEditingActionsTest, ACopiedMaskIsPastedOntoTheSelectedClip)
{
    const ClipPtr first = Add(Video(0), 0, 10);
    const ClipPtr second = Add(Video(1), 0, 10);
    // References into the two clips, so the counts read further down are the live ones after the
    // paste.
    auto& firstMasks = std::static_pointer_cast<ledra::VisualObject>(first)->Masks();
    auto& secondMasks = std::static_pointer_cast<ledra::VisualObject>(second)->Masks();
    const auto mask = ledra::Mask::Create(first->ID(), L"Garbage Matte");
    firstMasks.PushBack(mask);
    model->Reset();
    // A mask is selected by type and ID, as Select() takes only clips.
    SelectIds({{common::TypeMask, {mask->ID()}}});
    actions->CopyAction()->trigger();
    ASSERT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(common::MimeFormat::Mask()));

    Select({second});
    ASSERT_TRUE(actions->PasteAction()->isEnabled());
    const int steps = Stack().index();
    actions->PasteAction()->trigger();
    EXPECT_EQ(Stack().index(), steps + 1);
    // `steps` was the index before the paste, so it is also the position of the command the paste
    // pushed.
    EXPECT_EQ(Stack().text(steps), QStringLiteral("Add Mask"));
    ASSERT_EQ(secondMasks.Count(), 1u);
    EXPECT_EQ(secondMasks[0]->Name(), L"Garbage Matte");
    // The copy needs an ID of its own, or two masks in the project would answer to the same one.
    EXPECT_NE(secondMasks[0]->ID(), mask->ID());
    EXPECT_EQ(firstMasks.Count(), 1u);
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(SequenceEditingActionsTest, PastesOfMissingAssetsWarnAndPasteNothing)
{
    const ClipPtr clip = Add(Video(0), 0, 10);
    Pick({clip});
    actions->Copy();
    // The clip and its asset both go after the copy, so the clipboard is left with a reference
    // that the project cannot resolve.
    Video(0)->RemoveObject(clip);
    project->Assets().All().Clear();
    model->Reset();
    const int steps = Stack().index();
    actions->PasteClipboard(false);
    EXPECT_EQ(warnings,
              QStringList{"One or more clips could not be pasted because the associated asset(s) could "
                          "not be found."});
    // A paste that brings nothing in must not leave an undo step either.
    EXPECT_EQ(Stack().index(), steps);
    EXPECT_TRUE(Video(0)->Objects().IsEmpty());
}

namespace {

/// What a clip carries beyond its defaults.
enum Extra { Plain, WithEffect, WithMask, WithOpacity, WithOpacityKey };

// Changes the clip directly, without an undo step. The clip has to be picked afterwards for the
// actions to notice what it carries.
void Give(const std::shared_ptr<ledra::AbstractSequenceObject>& clip, Extra extra)
{
    switch (extra) {
    case Plain: break;
    case WithEffect: {
        auto effect =
            ledra::EffectInstance::Create(qvtl::QvID::Generate(), ledra::EffectInstance::VisualEffect, 1, L"Blur");
        // The effect names its clip as parent before it joins the clip's list.
        effect->SetParentID(clip->ID());
        clip->Dazezov().PushBack(effect);
        break;
    }
    case WithMask:
        // The unchecked cast is valid for visual clips only, so WithMask must not be combined with
        // an audio clip; the tables below keep to that.
        std::static_pointer_cast<ledra::VisualObject>(clip)->Masks().PushBack(ledra::Mask::Create(clip->ID(), L"M"));
        break;
    case WithOpacity: clip->Properties()->SetStaticValue("opacity", ledra::PropertyValue(50.0f)); break;
    case WithOpacityKey:
        // The static opacity stays untouched here, so this covers a clip that is changed by a key
        // frame alone.
        clip->Properties()->KeyFrames("opacity").Add(ledra::KeyFrame::Create(0, ledra::PropertyValue(100.0f), 0));
        break;
    }
}

} // namespace

TEST_F(SequenceEditingActionsTest, RemoveEntriesFollowWhatTheSelectedClipsCarry)
{
    struct Case {
        const char* name;
        // Several entries make a selection of several clips. One clip that carries something is
        // enough to enable the action, wherever it stands in the list.
        std::vector<std::pair<bool, Extra>> clips; // audio?, what it carries
        bool removeDazezov;
        bool removeAttributes;
    };
    const Case cases[] = {
        {"a clip at its defaults", {{false, Plain}}, false, false},
        {"a clip with an effect", {{false, WithEffect}}, true, true},
        {"a clip with a mask", {{false, WithMask}}, false, true},
        {"a clip with its opacity changed", {{false, WithOpacity}}, false, true},
        {"a clip with an opacity key", {{false, WithOpacityKey}}, false, true},
        {"an audio clip at its defaults", {{true, Plain}}, false, false},
        {"an audio clip with an effect", {{true, WithEffect}}, true, true},
        {"plain clips around a changed one", {{false, Plain}, {false, WithOpacity}, {true, Plain}}, false, true},
        {"plain clips around one with an effect", {{false, Plain}, {true, WithEffect}, {false, Plain}}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<ClipPtr> picked;
        // Each clip is 9 frames long and the start moves on by 10, giving 0-9, 10-19 and 20-29, so
        // the clips never touch.
        int start = 0;
        for (const auto& [isAudio, extra] : c.clips) {
            const ClipPtr clip =
                isAudio ? Add<ledra::AssetAudioObject>(Audio(0), start, start + 9) : Add(Video(0), start, start + 9);
            Give(clip, extra);
            picked << clip;
            start += 10;
        }
        Pick(picked);
        EXPECT_EQ(actions->RemoveDazezovAction()->isEnabled(), c.removeDazezov);
        EXPECT_EQ(actions->RemoveAttributesAction()->isEnabled(), c.removeAttributes);
        // The tracks live through all cases and each case starts again at frame 0, so its clips
        // have to go.
        for (const ClipPtr& clip : picked) {
            if (clip->ObjectKind() == ledra::AbstractSequenceObject::Audio)
                Audio(0)->RemoveObject(clip);
            else
                Video(0)->RemoveObject(clip);
        }
    }
}

TEST_F(SequenceEditingActionsTest, PasteAttributesFollowsEveryChangeOfTheClipboard)
{
    // One target throughout: what was read of an earlier clipboard must never linger.
    const ClipPtr target = Add(Video(1), 0, 9);
    struct Case {
        const char* name;
        bool audio;
        Extra extra;
        bool enabled;
    };
    // Sources with and without attributes take turns, so an answer left over from the case before
    // would be wrong in the next.
    const Case cases[] = {
        {"a clip with an effect", false, WithEffect, true},
        {"a clip at its defaults", false, Plain, false},
        {"a clip with a mask", false, WithMask, true},
        {"a clip with its opacity changed", false, WithOpacity, true},
        {"an audio clip at its defaults", true, Plain, false},
        {"an audio clip with an effect", true, WithEffect, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ClipPtr source = c.audio ? Add<ledra::AssetAudioObject>(Audio(0), 20, 29) : Add(Video(0), 20, 29);
        Give(source, c.extra);
        Pick({source});
        actions->Copy();
        // The clipboard's own announcement refreshes "Paste" at once.
        EXPECT_TRUE(actions->PasteAction()->isEnabled());
        // The attributes go onto the target, so the state that counts is the one with the target
        // selected and not the source.
        Pick({target});
        EXPECT_EQ(actions->PasteAttributesAction()->isEnabled(), c.enabled);
        if (c.audio)
            Audio(0)->RemoveObject(source);
        else
            Video(0)->RemoveObject(source);
    }
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    // No new selection in between: the clipboard's change signal alone must switch "Paste" off.
    // The checks after Pick make sure that a new selection does not bring it back.
    EXPECT_FALSE(actions->PasteAction()->isEnabled());
    Pick({target});
    EXPECT_FALSE(actions->PasteAttributesAction()->isEnabled());
    EXPECT_FALSE(actions->PasteAction()->isEnabled());
}

TEST_F(SequenceEditingActionsTest, ForeignClipboardDataEnablesAndPastesNothing)
{
    const ClipPtr clip = Add(Video(0), 0, 10);
    Pick({clip});
    // Four raw bytes and a piece of markup that declares its own entity: neither is a clip, though
    // both arrive under the panel's formats.
    for (const QByteArray& bytes : {QByteArray("\xff\xff\xff\x7f", 4), QByteArray("<!DOCTYPE a [<!ENTITY x 'y'>]>")}) {
        auto* data = new QMimeData;
        // The same bytes go in under a format name with the application's version and under the
        // one from MimeFormat, so whichever is read first finds foreign data.
        data->setData(
            QStringLiteral("application/kesp-visual-sequence-object-") + QCoreApplication::applicationVersion(), bytes);
        data->setData(common::MimeFormat::SequenceObject(), bytes);
        QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
        Pick({clip});
        EXPECT_FALSE(actions->PasteAttributesAction()->isEnabled());
        const int steps = Stack().index();
        // Called directly, as the disabled actions would not run. No answer is queued for the
        // dialog either, so it has to return without opening or the test would hang.
        actions->PasteClipboard(false);
        actions->ShowPasteAttributesDialog(panel);
        EXPECT_EQ(Stack().index(), steps);
        EXPECT_EQ(Video(0)->Objects().Count(), 1u);
    }
}

TEST_F(SequenceEditingActionsTest, SliceKeepsTheSelectionAndRippleDeletesCloseGaps)
{
    const ClipPtr a = Add(Video(0), 10, 20);
    const ClipPtr b = Add(Video(0), 30, 40);
    Pick({a, b});
    // Frame 15 lies inside `a` (10-20) but not inside `b` (30-40), so slicing both cuts only `a`
    // and leaves three clips.
    model->SetPlayheadFrame(15, false);
    Record();
    int steps = Stack().index();
    actions->SliceAction()->trigger();
    EXPECT_EQ(Stack().index(), steps + 1);
    EXPECT_EQ(Video(0)->Objects().Count(), 3u);
    ASSERT_FALSE(messages.Only("S").empty());
    // The new right half of `a` does not join the selection; it stays with the two clips picked
    // before.
    EXPECT_EQ(messages.lastSelection.value(common::TypeVisualClip).size(), 2);
    EXPECT_TRUE(messages.lastSelection.value(common::TypeVisualClip).contains(a->ID()));
    EXPECT_TRUE(messages.lastSelection.value(common::TypeVisualClip).contains(b->ID()));
    // Brings back the two whole clips on which the gap table depends.
    Stack().undo();

    struct Gap {
        const char* name;
        int frame;
        bool locked;
        int aStart; // after the deletion
    };
    // Frame 25 lies in a true gap between 20 and 30, so in that row only the lock prevents the
    // deletion. Frame 5 is in the gap before `a`, and closing it moves `a` from 10 to 0.
    const Gap gaps[] = {{"inside a clip", 12, false, 10},
                        {"after the last clip", 45, false, 10},
                        {"on a locked track", 25, true, 10},
                        {"before the first clip", 5, false, 0}};
    for (const Gap& gap : gaps) {
        SCOPED_TRACE(gap.name);
        Video(0)->SetLocked(gap.locked);
        // Opened only to set the target: the action below runs after the menu has closed and takes
        // its frame and track from there.
        OpenTimelineMenu(gap.frame, Video(0));
        steps = Stack().index();
        actions->RippleDeleteGapAction()->trigger();
        EXPECT_EQ(a->StartFrame(), gap.aStart);
        // A start other than 10 means the gap was closed, which is one step; the other rows must
        // not add any.
        EXPECT_EQ(Stack().index(), steps + (gap.aStart != 10 ? 1 : 0));
        if (gap.aStart != 10) {
            Stack().undo();
            EXPECT_EQ(a->StartFrame(), 10);
        }
    }
    Video(0)->SetLocked(false);
    Pick({a});
    steps = Stack().index();
    actions->RippleDeleteClipAction()->trigger();
    EXPECT_EQ(Stack().index(), steps + 1);
    ASSERT_EQ(Video(0)->Objects().Count(), 1u);
    // Removing the ten frames of `a` pulls `b` from 30 to 20. The gap between them is kept and
    // only the clip's own length closes.
    EXPECT_EQ(Video(0)->Objects().FirstByTime()->StartFrame(), 20);
}

TEST_F(SequenceEditingActionsTest, ConvertingAnEmptyPointBoxTakesTheMeasuredBoundsAndUndoes)
{
    // The box has no text, so the bounds must come from measuring nothing and the conversion still
    // has to succeed.
    const ClipPtr clip = Text(Video(0), 0, 10, ledra::TextBox::TextMode_Point);
    const auto box = std::static_pointer_cast<ledra::TextVisualObject>(clip)->Text();
    Pick({clip});
    ASSERT_TRUE(actions->ConvertToParagraphTextAction()->isVisible());
    const int steps = Stack().index();
    actions->ConvertToParagraphTextAction()->trigger();
    EXPECT_EQ(Stack().index(), steps + 1);
    EXPECT_EQ(box->Mode(), ledra::TextBox::TextMode_Paragraph);
    Stack().undo();
    EXPECT_EQ(box->Mode(), ledra::TextBox::TextMode_Point);
    // The undo has to restore the bounds along with the mode, as the conversion writes both.
    EXPECT_EQ(box->MinX(), 0.0f);
    EXPECT_EQ(box->MaxY(), 0.0f);
}

TEST_F(SequenceEditingActionsTest, AnEditThatBreaksOffIsReportedAndTheSlotReturns)
{
    const ClipPtr clip = Add(Video(0), 0, 10);
    Pick({clip});
    // Without its document the edit cannot open its undo step: the slot reports why.
    document.reset();
    actions->RemoveAction()->trigger();
    // The wording is left open; what counts is one warning with some text in it. From here on the
    // checks stay away from Stack(), which reads the document that is gone.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_FALSE(warnings.front().isEmpty());
    EXPECT_EQ(Video(0)->Objects().Count(), 1u);
}

TEST_F(SequenceEditingActionsTest, CreatePresetSavesTheSelectedEffectsInTheirTreeOrder)
{
    const ClipPtr clip = Add(Video(0), 0, 50);
    const ClipPtr other = Add(Video(0), 60, 90);
    const wchar_t* const names[] = {L"Blur", L"Glow", L"Sharpen", L"Tint"};
    QList<qvtl::QvID> ids;
    for (const wchar_t* name : names) {
        auto effect =
            ledra::EffectInstance::Create(qvtl::QvID::Generate(), ledra::EffectInstance::VisualEffect, 1, name);
        effect->SetParentID(clip->ID());
        clip->Dazezov().PushBack(effect);
        // Prepended, so the IDs run opposite to the order of the effects on the clip.
        ids.prepend(effect->ID());
    }
    // An effect on another clip that is never selected; its name must not turn up in the file.
    auto unselected =
        ledra::EffectInstance::Create(qvtl::QvID::Generate(), ledra::EffectInstance::VisualEffect, 1, L"Unpicked");
    unselected->SetParentID(other->ID());
    other->Dazezov().PushBack(unselected);
    model->Reset();
    zdtest::TempFolder folder;
    QStringList inserted;
    QObject::connect(document->Signals().get(), &common::KespSignals::PresetInserted, panel,
                     [&inserted](const QString& path) { inserted << path; });

    // Only a clip selected: no effect to save, so no dialog and no file.
    // Each dialog is counted once, however many looks it takes to close it: a busy machine may
    // still be loading its folder when it is first answered.
    int dialogs = 0;
    // Becomes null when the dialog is deleted, so a later dialog at the same address is still
    // counted as a new one.
    QPointer<QFileDialog> answered;
    QTimer watch;
    QString answer;
    // Runs every 20 ms, also inside the modal loop of the file dialog, which would otherwise wait
    // for a user forever.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        if (answered != dialog) {
            answered = dialog;
            ++dialogs;
        }
        // `answer` decides what happens to the next dialog: empty cancels it, a path is entered
        // and accepted. It has to be set before the action is triggered.
        if (answer.isEmpty())
            dialog->reject();
        else
            zdtest::AcceptFileName(dialog, answer);
    });
    watch.start(20);
    Select({clip});
    actions->CreatePresetAction()->trigger();
    EXPECT_EQ(dialogs, 0);

    // The effects picked in reverse, reached from the selection menu: the file lists them in
    // the tree's order and the effects browser hears of it.
    SelectIds({{common::TypeVisualEffect, ids}});
    answer = folder.Path("four.cvpr");
    OnNextPopup([](QMenu* menu) {
        for (QAction* entry : menu->actions()) {
            if (entry->text() == "Create Preset..." && entry->isVisible() && entry->isEnabled()) {
                // The menu closes first and the action follows from a timer, so the file dialog
                // does not open inside the menu's own event loop.
                menu->close();
                QTimer::singleShot(0, entry, &QAction::trigger);
                return;
            }
        }
        ADD_FAILURE() << "no enabled \"Create Preset...\"";
    });
    actions->ShowTreeSelectionMenu(QPoint(50, 50));
    // The action is only queued when the menu call returns, so the signal is waited for, with time
    // for a slow file dialog.
    QTRY_COMPARE_WITH_TIMEOUT(inserted.size(), 1, 60000);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(inserted.front(), answer);
    QFile file(answer);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains("<Preset") && text.contains("Type=\"2D\"")) << text.left(200).toStdString();
    int previous = -1;
    for (const wchar_t* name : names) {
        // The brackets match the name as the full text of an element. A missing name gives -1,
        // which is never greater than `previous` and so fails as well.
        const int at = text.indexOf(">" + QString::fromWCharArray(name) + "<");
        EXPECT_GT(at, previous) << QString::fromWCharArray(name).toStdString();
        previous = at;
    }
    EXPECT_FALSE(text.contains("Unpicked"));

    // A cancelled dialog writes nothing and announces nothing.
    answer.clear();
    // The effects are still selected, so the dialog opens a second time and is cancelled because
    // `answer` is empty.
    actions->CreatePresetAction()->trigger();
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files), QStringList{"four.cvpr"});
}
