// The editing-sequence panel's actions: their commands, keys and tool tips in both built-in
// shortcut sets, the tools, "Snapping" and "Sync Scrolling" setting and following the sequence,
// key-frame navigation, the signals, the shared editing list, and the panel widget that makes
// them, shows them on its buttons and releases them first.

#include "sequence/SequenceModelFixture.h"

#include "common/CommandProcessor.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/ShortcutsController.h"
#include "engines/ledra/core/Enumerations.h"
#include "sequence/EditorSequenceWidget.h"
#include "sequence/SequenceActions.h"
#include "sequence/SequenceModelPrivate.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>
#include <QUndoStack>
#include <QWidget>

#include <gtest/gtest.h>

using kesp::ui::sequence::EditorSequenceWidget;
using kesp::ui::sequence::SequenceActions;
namespace common = kesp::ui::common;

namespace {

// Serves both TEST_F and TEST_P tests. The parameter interface is inherited here, but GetParam()
// may only be called in a TEST_P, so this class takes its edition from Edition() and leaves
// GetParam() to the subclass.
class SequenceActionsTest : public zdtest::SequenceModelFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        SequenceModelFixture::SetUp();
        // The controller goes in before the actions are made; the key tests then expect FindAction
        // on it to return these very actions.
        document->SetShortcutsController(common::ShortcutsController::Create(Edition(), true));
        model->Reset();
        actions = SequenceActions::Create(model, &panel, model->ID());
        // Some tests expect messages.texts to be empty without clearing it first, so set-up has to
        // end with nothing in the log.
        Record();
    }
    // Drops the fixture's reference while the panel and the model are still alive. Tests that
    // build an EditorSequenceWidget have already reset the pointer, and resetting an empty one
    // does nothing.
    void TearDown() override { actions.reset(); }
    // Chooses the shortcut set. SetUp calls it, not a constructor, so the override in a derived
    // fixture takes effect.
    virtual int Edition() const { return 6000; }
    // Posts a change message for one field of the model's sequence, as if another view had made
    // the change. It writes no value itself: set the new value on the sequence first, then call
    // this, as the snapping test does with SetTimelineSnapMode and field 1211.
    void PostSequenceField(int field)
    {
        common::FieldChangeMsg change;
        change.type = common::TypeSequence;
        change.id = model->ID();
        change.object = model->Sequence();
        change.field = field;
        model->Notify(change);
    }

    // Declared before the actions, so it is destroyed after them; it is the widget they are added
    // to.
    QWidget panel;
    std::shared_ptr<SequenceActions> actions;
};

// Runs the same set-up with the edition taken from the test parameter. GoogleTest sets the
// parameter before the fixture is built, so GetParam() is already valid when SetUp asks for the
// edition.
class SequenceActionKeysTest : public SequenceActionsTest {
protected:
    int Edition() const override { return GetParam(); }
};

} // namespace

// Runs once per edition. Texts, commands, grouping and properties have to match in both; only the
// key and the key part of the tool tip depend on the edition.
TEST_P(SequenceActionKeysTest, ToolsAndSnappingTakeTheSetsKeys)
{
    struct Row {
        int tool; // 0: "Snapping"
        const char* text;
        quint32 command;
        const char* keys; // edition 6000's
        // Null for "Snapping", whose row skips the block that compares event names.
        const char* eventName;
    };
    const Row rows[] = {
        {1000, "Selection Tool", 2005, "V", "editor selection tool clicked"},
        {1001, "Drag Tool", 2006, "H", "editor drag tool clicked"},
        {1002, "Slice Tool", 2008, "C", "editor slice tool clicked"},
        {1003, "Slip Tool", 2009, "Y", "editor slip tool clicked"},
        {1004, "Slide Tool", 2010, "Shift+U", "editor slide tool clicked"},
        {1005, "Ripple Edit Tool", 2011, "R", "editor ripple edit tool clicked"},
        {1006, "Roll Edit Tool", 2012, "E", "editor roll edit tool clicked"},
        {1007, "Rate Stretch Tool", 2014, "S", "editor rate stretch tool clicked"},
        {1008, "Track Select Tool", 2015, "A", "editor track select tool clicked"},
        {1009, "Track Select Back Tool", 2016, "Shift+A", "editor track select back tool clicked"},
        {0, "Snapping", 2007, "Shift+S", nullptr},
    };
    // The table's keys hold for edition 6000 only. With 5000 the same actions must exist and be
    // found by command, but carry no key.
    const bool keyed = GetParam() == 6000;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // Tool 0 is not looked up as a tool; it selects the separate snapping action, so one loop
        // covers both kinds.
        QAction* action = row.tool ? actions->ToolAction(row.tool) : actions->SnappingAction();
        ASSERT_TRUE(action);
        EXPECT_EQ(action->text(), row.text);
        EXPECT_TRUE(action->isCheckable());
        // This context limits a key to the time when the panel or one of its children has focus,
        // which is also why the action must be among the panel's own actions, checked next.
        EXPECT_EQ(action->shortcutContext(), Qt::WidgetWithChildrenShortcut);
        EXPECT_TRUE(panel.actions().contains(action));
        EXPECT_EQ(document->ShortcutsController()->FindAction(row.command, model->ID()), action);
        // Without keys this is a null string, which makes an empty QKeySequence, equal to the
        // shortcut of an action that has none.
        const QString keys = keyed ? QString::fromLatin1(row.keys) : QString();
        EXPECT_EQ(action->shortcut(), QKeySequence(keys));
        // For the first row this gives "Selection Tool (V)" with edition 6000 and plain "Selection
        // Tool" with 5000, without empty brackets.
        EXPECT_EQ(action->toolTip(), keyed ? QStringLiteral("%1 (%2)").arg(row.text, keys) : QString(row.text));
        if (row.tool) {
            EXPECT_EQ(action->data(), QVariant(row.tool));
            EXPECT_EQ(action->actionGroup(), actions->ToolGroup());
            EXPECT_TRUE(action->property("track-action").toBool());
            EXPECT_EQ(action->property("tracked-action-event-name").toString(), row.eventName);
        }
    }
    EXPECT_TRUE(actions->SnappingAction()->property("trigger-on-mouse-down").toBool());
    // The ids on both sides of the range: tools run from 1000 to 1009, and an id outside it gives
    // null, not a neighbouring tool.
    EXPECT_EQ(actions->ToolAction(999), nullptr);
    EXPECT_EQ(actions->ToolAction(1010), nullptr);
    EXPECT_TRUE(actions->ToolGroup()->isExclusive());
}

INSTANTIATE_TEST_SUITE_P(BothSets, SequenceActionKeysTest, ::testing::Values(5000, 6000));

// Uses the default edition 6000, so the keys in the table are that set's keys.
TEST_F(SequenceActionsTest, ViewAndKeyFrameActions)
{
    struct Row {
        QAction* action;
        const char* text;
        quint32 command; // 0: none
        const char* keys;
        // False just for "Settings", which must not be among the panel's own actions although its
        // shortcut context is the same as the others'.
        bool inWidget;
    };
    const Row rows[] = {
        {actions->JumpToTimeAction(), "Jump To Time", 1000, "Ctrl+J", true},
        {actions->IncrementScaleAction(), "Increment Scale", 1104, "Ctrl++", true},
        {actions->DecrementScaleAction(), "Decrement Scale", 1105, "Ctrl+-", true},
        {actions->ScrollToPlayheadAction(), "Scroll To Playhead", 1106, "Ctrl+Home", true},
        {actions->SetToContentsAction(), "Set To Contents", 1102, "P", true},
        {actions->SetToViewAction(), "Set To View", 1103, "", true},
        {actions->CreateTimelineCacheAction(), "Create Timeline Cache", 0, "", true},
        {actions->CreateInOutTimelineCacheAction(), "Create Timeline Cache for In-to-Out Area", 0, "", true},
        {actions->ClearTimelineCacheAction(), "Clear Timeline Cache", 0, "", true},
        {actions->PreviousKeyFrameAction(), "Previous Keyframe", 1115, "Alt+,", true},
        {actions->NextKeyFrameAction(), "Next Keyframe", 1116, "Alt+.", true},
        {actions->ToggleKeyFramesAction(), "Toggle Keyframe(s)", 1117, "Alt+T", true},
        {actions->TemporalLockAction(), "Lock Temporal Control Points", 0, "", true},
        {actions->SyncScrollingAction(), "Sync Scrolling", 0, "", true},
        {actions->SettingsAction(), "Settings", 0, "", false},
        {actions->RenameRowAction(), "Rename", 10, "F2", true},
        {actions->MakeCompositeShotAction(), "Make Composite Shot", 53, "Ctrl+M", true},
        {actions->PropertiesAction(), "Properties...", 0, "", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        ASSERT_TRUE(row.action);
        EXPECT_EQ(row.action->text(), row.text);
        // shortcut() returns only the first key sequence of an action, and an empty string in the
        // table means that no key is expected.
        EXPECT_EQ(row.action->shortcut(), QKeySequence(QString::fromLatin1(row.keys)));
        EXPECT_EQ(row.action->shortcutContext(), Qt::WidgetWithChildrenShortcut);
        EXPECT_EQ(panel.actions().contains(row.action), row.inWidget);
        // Command 0 marks a row without a command, so there is nothing to look up in the
        // controller.
        if (row.command) {
            EXPECT_EQ(document->ShortcutsController()->FindAction(row.command, model->ID()), row.action);
        }
    }
    // Tested apart from the table because the loop demands the widget context, while this key
    // works in the whole window.
    EXPECT_EQ(actions->CollapseAllAction()->shortcutContext(), Qt::WindowShortcut);
    // The loop saw only the first key, "Ctrl++"; the count shows that a second one is set as well.
    EXPECT_EQ(actions->IncrementScaleAction()->shortcuts().size(), 2);
    const struct {
        QAction* action;
        const char* text;
    } types[] = {{actions->LinearAction(), "Linear"},
                 {actions->SmoothAction(), "Smooth"},
                 {actions->SmoothInAction(), "Smooth In"},
                 {actions->SmoothOutAction(), "Smooth Out"},
                 {actions->ManualBezierAction(), "Manual Bezier"},
                 {actions->ConstantAction(), "Constant"}};
    for (const auto& type : types) {
        // Stops the test on a null action before the next line dereferences it. The text is
        // streamed into the message because this loop has no SCOPED_TRACE to name the failing
        // entry.
        ASSERT_TRUE(type.action) << type.text;
        EXPECT_EQ(type.action->text(), type.text);
        EXPECT_TRUE(actions->TemporalInterpolationMenu()->actions().contains(type.action)) << type.text;
    }
    EXPECT_EQ(actions->TemporalInterpolationMenu()->title(), "Temporal Interpolation");
    EXPECT_EQ(actions->SpatialInterpolationMenu()->title(), "Spatial Interpolation");
}

TEST_F(SequenceActionsTest, ToolsSetAndFollowTheSequence)
{
    QAction* selection = actions->ToolAction(1000);
    QAction* drag = actions->ToolAction(1001);
    // Starts from a known checked tool, so that the drag tool's trigger has something to uncheck.
    // The log is cleared afterwards to leave out whatever this first trigger posted.
    selection->trigger();
    ASSERT_TRUE(selection->isChecked());
    messages.texts.clear();
    drag->trigger();
    EXPECT_EQ(model->TimelineTool(), 1001);
    EXPECT_TRUE(drag->isChecked());
    EXPECT_FALSE(selection->isChecked());
    // The log is not cleared between the two triggers of the drag tool, so the count goes from 1
    // here to 2 below.
    EXPECT_EQ(messages.Only("F1200:4500").size(), 1u);
    // Triggering the checked tool again keeps it and sets it again.
    drag->trigger();
    // In an exclusive QActionGroup, triggering the checked action does not uncheck it: Qt emits
    // triggered() again but not toggled(). The second message therefore depends on the tool being
    // set from triggered().
    EXPECT_TRUE(drag->isChecked());
    EXPECT_EQ(messages.Only("F1200:4500").size(), 2u);

    // Another view changing the tool: only its action is checked; an id without an action
    // checks nothing.
    model->SetTimelineTool(1005);
    // Goes through the ten tool ids, so a check mark left on the old tool would be caught as well
    // as a missing one on 1005.
    for (int tool = 1000; tool <= 1009; ++tool)
        EXPECT_EQ(actions->ToolAction(tool)->isChecked(), tool == 1005) << tool;
    // No action has the id 1234, so the check mark stays on the last known tool, 1005, and is not
    // cleared.
    model->SetTimelineTool(1234);
    EXPECT_TRUE(actions->ToolAction(1005)->isChecked());
}

TEST_F(SequenceActionsTest, SnappingWritesTheModeAndFollowsIt)
{
    const auto sequence = model->Sequence();
    QAction* snapping = actions->SnappingAction();
    // Brings the action to checked by way of a posted change, whatever the initial mode is, so
    // that the first trigger below is sure to uncheck.
    sequence->SetTimelineSnapMode(kesp::ledra::SnapMode_On);
    PostSequenceField(1211);
    ASSERT_TRUE(snapping->isChecked());

    // Clears the log so that the count below covers just the trigger and not the change posted
    // above.
    messages.texts.clear();
    snapping->trigger(); // unchecks
    EXPECT_EQ(sequence->TimelineSnapMode(), kesp::ledra::SnapMode_Off);
    EXPECT_EQ(messages.Only("F1200:1211").size(), 1u);
    EXPECT_FALSE(snapping->isChecked());
    // The same action writes both modes: unchecking wrote SnapMode_Off, checking again writes
    // SnapMode_On.
    snapping->trigger();
    EXPECT_EQ(sequence->TimelineSnapMode(), kesp::ledra::SnapMode_On);
    EXPECT_TRUE(snapping->isChecked());

    // Read back from the sequence: a mode outside on and off changes nothing.
    struct Row {
        int mode;
        bool checkedBefore;
        bool checkedAfter;
    };
    // Rows 1000 and 1001 start from the opposite state, so that the change can be seen. Mode 1002
    // is tried from both states, because one start alone could not tell "unchanged" from "set to
    // that state".
    const Row rows[] = {
        {1000, false, true}, {1001, true, false}, {1002, true, true}, {1002, false, false}, {-1, true, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        // The starting state is set before the mode is written, so the row's mode is the one in
        // force when the change is posted.
        snapping->setChecked(row.checkedBefore);
        sequence->SetTimelineSnapMode(static_cast<kesp::ledra::SnapMode>(row.mode));
        PostSequenceField(1211);
        EXPECT_EQ(snapping->isChecked(), row.checkedAfter);
    }
    // Neither the triggers nor the followed changes may leave a command on the undo stack.
    EXPECT_EQ(document->CommandProcessor().UndoStack()->count(), 0);
}

TEST_F(SequenceActionsTest, SyncScrollingPostsOneChangePerToggle)
{
    QAction* sync = actions->SyncScrollingAction();
    // The initial mode is read, not assumed, and the action is brought into line with it, so the
    // test holds whether scrolling starts synced or not.
    const bool start = model->Sequence()->TimelineScrollSyncMode();
    sync->setChecked(start);
    for (int pass = 1; pass <= 2; ++pass) {
        // The first pass flips the mode and the second brings it back. The log runs on across
        // both, so the count equals the pass number; a toggle that posted twice would already give
        // 2 in the first pass.
        sync->trigger();
        EXPECT_EQ(model->Sequence()->TimelineScrollSyncMode(), pass == 1 ? !start : start);
        EXPECT_EQ(messages.Only("F1200:1216").size(), std::size_t(pass));
        EXPECT_EQ(sync->isChecked(), model->Sequence()->TimelineScrollSyncMode());
    }
    // Another panel's change is followed.
    model->Sequence()->SetTimelineScrollSyncMode(!start);
    // After two passes the mode is back at its start value, so the opposite value written above is
    // a real change for the action to follow.
    PostSequenceField(1216);
    EXPECT_EQ(sync->isChecked(), !start);
}

// In the fixture's initial state, stepping to the next or previous key frame must neither post a
// message nor move the playhead. The empty log is checked before the toggle, since the toggle does
// post one.
TEST_F(SequenceActionsTest, KeyFrameNavigationAndToggle)
{
    const int playhead = model->PlayheadFrame();
    actions->NextKeyFrameAction()->trigger();
    actions->PreviousKeyFrameAction()->trigger();
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(model->PlayheadFrame(), playhead);
    actions->ToggleKeyFramesAction()->trigger();
    EXPECT_EQ(messages.Only("S").size(), 1u);
}

TEST_F(SequenceActionsTest, SignalsForwardTheirActionsAlone)
{
    // The spies have to be connected before the first trigger, as they count only later emissions.
    QSignalSpy jump(actions.get(), &SequenceActions::JumpToTime);
    QSignalSpy rename(actions.get(), &SequenceActions::RenameAction);
    QSignalSpy collapse(actions.get(), &SequenceActions::CollapseAll);
    actions->RenameRowAction()->trigger();
    EXPECT_EQ(rename.count(), 1);
    // The sum is zero only if both counts are zero, so one check covers the two other signals.
    EXPECT_EQ(jump.count() + collapse.count(), 0);
    actions->JumpToTimeAction()->trigger();
    actions->CollapseAllAction()->trigger();
    EXPECT_EQ(jump.count(), 1);
    EXPECT_EQ(collapse.count(), 1);
    // Still 1 from the first trigger: neither the jump nor the collapse action emitted the rename
    // signal.
    EXPECT_EQ(rename.count(), 1);
    EXPECT_TRUE(messages.texts.empty());
}

// Pins two orders: the editing list, which is checked by index, and the context menu, which is
// compared as a list of texts. Adding or moving an action means updating the indices, the total or
// the expected texts here.
TEST_F(SequenceActionsTest, EditingActionsAndTheContextMenuKeepTheirOrder)
{
    const std::vector<QAction*> editing = actions->EditingActions();
    const auto temporal = actions->TemporalInterpolationMenu()->actions();
    const auto spatial = actions->SpatialInterpolationMenu()->actions();
    // The total follows the layout: 22 single actions at 0 to 21, the composite shot at 22, eight
    // nudges at 23 to 30, then the entries of both interpolation menus. ASSERT stops the test on a
    // wrong size before the list is indexed.
    ASSERT_EQ(editing.size(), 22u + 1u + 8u + std::size_t(temporal.size() + spatial.size()));
    const std::vector<QAction*> first = {actions->CutAction(),
                                         actions->CopyAction(),
                                         actions->PasteAction(),
                                         actions->DuplicateAction(),
                                         actions->RenameRowAction(),
                                         actions->ResetAction(),
                                         actions->RemoveAction(),
                                         actions->RemoveDazezovAction(),
                                         actions->SelectAllAction(),
                                         actions->LinkAction(),
                                         actions->UnlinkAction(),
                                         actions->PasteHereAction(),
                                         actions->RippleDeleteGapAction(),
                                         actions->RippleDeleteClipAction(),
                                         actions->SliceAction()};
    // Compares the first fifteen entries, indices 0 to 14, in one step; the checks below carry on
    // from index 15.
    EXPECT_EQ(std::vector<QAction*>(editing.begin(), editing.begin() + 15), first);
    EXPECT_EQ(editing[17], actions->CreatePresetAction());
    EXPECT_EQ(editing[15], actions->SpeedDurationAction());
    EXPECT_EQ(editing[16], actions->CollapseAllAction());
    EXPECT_EQ(editing[18], actions->PreviousKeyFrameAction());
    EXPECT_EQ(editing[19], actions->NextKeyFrameAction());
    EXPECT_EQ(editing[20], actions->ToggleKeyFramesAction());
    EXPECT_EQ(editing[21], actions->TemporalLockAction());
    EXPECT_EQ(editing[22], actions->MakeCompositeShotAction());
    // Nudge code 0 is at index 23 and code 7 at index 30. value() gives null for a code beyond the
    // group's end, so a short group fails the comparison and does not read out of range.
    for (int code = 0; code < 8; ++code)
        EXPECT_EQ(editing[std::size_t(23 + code)], actions->NudgeGroup()->actions().value(code)) << code;
    // Only the two ends of the menu entries are compared; together with the total size they show
    // that the temporal entries come first and the spatial ones last.
    EXPECT_EQ(editing[31], temporal.front());
    EXPECT_EQ(editing.back(), spatial.back());

    QStringList entries;
    // Separators are kept as "---" so that the grouping is tested too. A submenu appears under its
    // title, which is the text of its menu action, as with "Temporal Interpolation".
    for (QAction* entry : actions->ContextMenu()->actions())
        entries << (entry->isSeparator() ? QStringLiteral("---") : entry->text());
    const QStringList expected = {"Blend",
                                  "Options",
                                  "Transform",
                                  "Label",
                                  "Speed/Duration...",
                                  "Rename",
                                  "Reset",
                                  "---",
                                  "Select All",
                                  "Cut",
                                  "Copy",
                                  "Paste Here",
                                  "Paste",
                                  "Paste Attributes...",
                                  "Duplicate",
                                  "---",
                                  "Scroll To Playhead",
                                  "Set To Contents",
                                  "Set To View",
                                  "---",
                                  "Make Composite Shot",
                                  "Slice",
                                  "Link",
                                  "Unlink",
                                  "Open in Trimmer",
                                  "Add to Export",
                                  "---",
                                  "Convert to Point Text",
                                  "Convert to Paragraph Text",
                                  "---",
                                  "Remove",
                                  "Remove Dazezov",
                                  "Remove Attributes...",
                                  "Create Preset...",
                                  "Ripple Delete Gap",
                                  "Ripple Delete Clip",
                                  "---",
                                  "Previous Keyframe",
                                  "Next Keyframe",
                                  "Toggle Keyframe(s)",
                                  "Temporal Interpolation",
                                  "Spatial Interpolation",
                                  "Lock Temporal Control Points",
                                  "---",
                                  "Proxy",
                                  "Use Proxy",
                                  "Pre-Render",
                                  "---",
                                  "Collapse All",
                                  "Properties..."};
    EXPECT_EQ(entries, expected);
}

TEST_F(SequenceActionsTest, ThePanelWidgetShowsTheActionsAndReleasesThemFirst)
{
    // Releases the fixture's set first, because the widget makes its own set for the same model.
    actions.reset();
    auto widget = std::make_unique<EditorSequenceWidget>(model, nullptr);
    SequenceActions* made = widget->Actions();
    ASSERT_TRUE(made);
    // The model refers to the same object as the widget, so both references have to go before the
    // actions can be destroyed.
    EXPECT_EQ(model->Internal().actions.get(), made);
    EXPECT_EQ(widget->objectName(), "EditorSequenceWidget");

    struct Row {
        const char* button;
        QAction* action;
    };
    // Each row ties a button's object name to the action it must show. The backward track-select
    // tool, 1009, has no button of its own here; it shares "toolButtonTrackSelect".
    const Row rows[] = {
        {"toolButtonPointer", made->ToolAction(1000)},
        {"toolButtonHand", made->ToolAction(1001)},
        {"toolButtonSlice", made->ToolAction(1002)},
        {"toolButtonSlip", made->ToolAction(1003)},
        {"toolButtonSlide", made->ToolAction(1004)},
        {"toolButtonRipple", made->ToolAction(1005)},
        {"toolButtonRoll", made->ToolAction(1006)},
        {"toolButtonStretch", made->ToolAction(1007)},
        {"toolButtonTrackSelect", made->ToolAction(1008)},
        {"toolButtonSettings", made->SettingsAction()},
        {"toolButtonSyncScrolling", made->SyncScrollingAction()},
        {"toolButtonMagnet", made->SnappingAction()},
        {"toolButtonMakeCompositeShot", made->MakeCompositeShotAction()},
        {"toolButtonKeyFramePrevious", made->PreviousKeyFrameAction()},
        {"toolButtonKeyFrameToggle", made->ToggleKeyFramesAction()},
        {"toolButtonKeyFrameNext", made->NextKeyFrameAction()},
        {"toolButtonKeyFrameTypeLinear", made->LinearAction()},
        {"toolButtonKeyFrameTypeConstant", made->ConstantAction()},
        {"toolButtonKeyFrameTypeAutoSmooth", made->SmoothAction()},
        {"toolButtonKeyFrameTypeAutoSmoothIn", made->SmoothInAction()},
        {"toolButtonKeyFrameTypeAutoSmoothOut", made->SmoothOutAction()},
        {"toolButtonKeyFrameTypeManualBezier", made->ManualBezierAction()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.button);
        QToolButton* button = widget->Button(QString::fromLatin1(row.button));
        ASSERT_TRUE(button);
        ASSERT_TRUE(row.action);
        EXPECT_EQ(button->defaultAction(), row.action);
        EXPECT_EQ(button->text(), row.action->text());
        // The track-select button's tip also says that holding it offers the other direction.
        const QString tip = row.action == made->ToolAction(1008)
            ? row.action->toolTip() + QStringLiteral("\nClick-hold for reverse option.")
            : row.action->toolTip();
        EXPECT_EQ(button->toolTip(), tip);
        // A click on such a button leaves the keyboard focus where it was, which matters for
        // shortcuts that work only while the panel or one of its children has focus.
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    }
    // The loop compares buttons with their actions, so an error common to both would pass there;
    // these two fixed texts would show it. The "(V)" comes from edition 6000.
    EXPECT_EQ(widget->Button("toolButtonMakeCompositeShot")->text(), "Make Composite Shot");
    EXPECT_EQ(widget->Button("toolButtonPointer")->toolTip(), "Selection Tool (V)");

    // A click on a tool button sets the tool.
    widget->Button("toolButtonRipple")->click();
    EXPECT_EQ(model->TimelineTool(), 1005);
    EXPECT_TRUE(made->ToolAction(1005)->isChecked());

    // A QPointer turns null by itself when its object is destroyed. The plain pointer made would
    // dangle after the widget is reset, so it must not be used from there on.
    const QPointer<SequenceActions> watched(made);
    const QPointer<QToolButton> button(widget->Button("toolButtonPointer"));
    widget.reset();
    EXPECT_TRUE(watched.isNull());
    EXPECT_TRUE(button.isNull());
    // The model outlives the widget, so its own reference must be cleared as well.
    EXPECT_FALSE(model->Internal().actions);
}

TEST_F(SequenceActionsTest, TheTrackSelectButtonShowsTheChosenDirection)
{
    // As above, the widget makes its own actions. Being a local object, it is destroyed at the end
    // of the test body, before TearDown runs and while the model still exists.
    actions.reset();
    EditorSequenceWidget widget(model, nullptr);
    SequenceActions* made = widget.Actions();
    QToolButton* button = widget.Button("toolButtonTrackSelect");
    ASSERT_TRUE(button);
    // With DelayedPopup a short click triggers the shown action and holding the button opens the
    // menu. The backward tool is among the button's actions, so that menu can offer it.
    EXPECT_EQ(button->popupMode(), QToolButton::DelayedPopup);
    EXPECT_TRUE(button->actions().contains(made->ToolAction(1009)));

    struct Row {
        int tool;
        QAction* shown;
        const char* icon;
    };
    // The rows build on one another, so their order matters. After 1009 the button shows the
    // backward tool, 1003 must leave it there, and 1008 switches it back; with 1003 first, the
    // button would still show its initial action.
    const Row rows[] = {
        {1009, made->ToolAction(1009), "track-select-backward-menu"},
        {1003, made->ToolAction(1009), "track-select-backward-menu"}, // another tool: only the tip again
        {1008, made->ToolAction(1008), "track-select-forward-menu"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tool);
        made->ToolAction(row.tool)->trigger();
        EXPECT_EQ(button->defaultAction(), row.shown);
        EXPECT_EQ(button->property("icon-image").toString(), row.icon);
        // Qt copies the default action's tip to the button when that action is set, and again when
        // it changes. Choosing 1003 unchecks 1009, which is such a change, so the extra line has
        // to be added anew.
        EXPECT_EQ(button->toolTip(), row.shown->toolTip() + "\nClick-hold for reverse option.");
    }
    // The extra line belongs to the button alone; the action's own tip keeps just its text and
    // key.
    EXPECT_EQ(made->ToolAction(1009)->toolTip(), "Track Select Back Tool (Shift+A)");
}
