// The key frame actions of a composite-shot panel in a real window: the shortcut set's keys move
// the playhead between the selected rows' key frames and toggle key frames, and a key frame's
// temporal interpolation is chosen from the timeline's context menu as one undo step. The controls
// panel carries the same actions while it shows the shot.

#include "support/BoxAnswerer.h"
#include "support/FileDialogAnswer.h"
#include "support/ShotModelFixture.h"
#include "support/TempFolder.h"

#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/KespSignals.h"
#include "common/PanelType.h"
#include "common/SelectionChangedMsg.h"
#include "common/ShortcutsController.h"
#include "common/application/KespDocument.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "common/settings/KespUserPref.h"
#include "composition/actions/CompositionActions.h"
#include "composition/actions/EditActionSet.h"
#include "composition/actions/EffectPluginActionSet.h"
#include "composition/actions/KeyFrameSpatialTypeActionGroup.h"
#include "composition/actions/KeyFrameTypeActionGroup.h"
#include "composition/actions/PresetActionSet.h"
#include "composition/layertimeline/LayerTimelineGpxView.h"
#include "composition/panel/CompositionPanelWidget.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/zelk/EffectPlugin.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/TimelinePropertyTree.h"
#include "shell/TimelineControlPanel.h"
#include "timeline/TimelineKeyFrameGraphicsItem.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

using namespace kesp::ui::common;
using namespace kesp::ui::composition;
using namespace kesp::ledra;

namespace {

// Fixture for the tests below: a composition panel shown in a real, exposed window over a shot
// whose layer has three opacity key frames. The tests drive it in two ways, with key presses sent
// to the tree through Press and with selection messages sent to the model through Select, and then
// read the outcome from the model, the key frames and the document's undo stack. Because the
// window is on screen, shortcuts, popup menus and hit positions behave as they do for a user.
class KeyFrameActionsInPanel : public zdtest::ShotModelFixture {
protected:
    // Order matters here: the shot and its key frames come first, then the shortcut set, then the
    // panel, and the row lookups last because they need both the model and the tree. A failed
    // ASSERT leaves this function early, but gtest still runs TearDown, which then deletes a panel
    // that may be null.
    void SetUp() override
    {
        BuildShot(0, 100, [this] {
            // Runs while the shot is being built, when the layer already exists, so the key frames
            // are part of the shot before the panel is made and put nothing on the undo stack.
            KeyFrameList& list = layer->Properties()->KeyFrames("opacity");
            // The times are in milliseconds while the playhead counts frames. The tests expect
            // these keys at frames 0, 25 and 50, which is 40 ms a frame, so a key's opacity equals
            // its frame number: 1000 / 40 = 25.
            for (const int ms : {0, 1000, 2000}) {
                keys.push_back(KeyFrame::Create(ms, PropertyValue(float(ms) / 40), KeyFrame::TemporalLinear));
                // The same pointer is kept in keys and put in the list, so a test can name a key
                // by its index (0, 1, 2 in time order) and see changes the actions make to it.
                list.Add(keys.back());
            }
        });
        // The editor's shortcut set, as the application loads it.
        document->SetShortcutsController(ShortcutsController::Create(5000, true));
        // The host is the parent, yet TearDown deletes the panel itself. Deleting a child widget
        // takes it out of its parent's list, so the host's destructor does not delete it a second
        // time.
        panel = new CompositionPanelWidget(model, &host);
        auto* box = new QVBoxLayout(&host);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(panel);
        host.resize(1100, 420);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        // The two views are looked up by object name, so renaming either in the panel makes the
        // assertion below fail for every test of this fixture.
        tree = panel->findChild<TimelinePropertyTree*>(QStringLiteral("treeViewProperties"));
        timeline = panel->findChild<LayerTimelineGpxView*>(QStringLiteral("graphicsViewTimeline"));
        ASSERT_TRUE(tree && timeline);
        opacityRow = model->ItemForKey(TreeItem::MakePropertyKey(layer->ID(), "opacity"));
        ASSERT_TRUE(opacityRow);
        // The tree shows a filter proxy, not the model's own property tree, so the source index of
        // the row has to be mapped before the view can use it.
        const QModelIndex index =
            tree->FilterProxyModel()->mapFromSource(model->PropertyTreeModel().IndexFromItem(opacityRow));
        // A tree view lays out a row only if each of its ancestors is expanded, so the walk goes
        // from the opacity row's parent up to the top. The row itself is not expanded.
        for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
            tree->expand(up);
        QCoreApplication::processEvents();
        // The shortcuts reach the panel's actions wherever the focus is in the window.
        panel->UpdateShortcutContext(PanelTypeComposition);
    }
    // The panel goes before the fixture's members and its base are destroyed, so it is not left
    // working on a model that is already gone.
    void TearDown() override { delete panel; }

    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }
    // Sends the model a selection message, the way tests set up what is selected. The map goes
    // from an item kind to the IDs selected of that kind. Kinds left out end up with nothing
    // selected, which is how the tests clear selected key frames by naming the property row alone.
    void Select(const QHash<int, QList<qvtl::QvID>>& items)
    {
        SelectionChangedMsg select(items, 1000, qvtl::QvID::Null(), 0, 2);
        model->Notify(select);
    }
    // Types the first key combination of the sequence into the tree. Later combinations of a
    // multi-part sequence are ignored. The parameter hides the fixture's member of the same name.
    void Press(const QKeySequence& keys)
    {
        // Qt matches window shortcuts against the active window, and a test run may have lost
        // activation to another window, so it is set again before each press.
        QApplication::setActiveWindow(&host);
        // Key and modifiers share one integer and are split by mask. Alt+T is 0x08000054: the
        // modifier part is 0x08000000 (Alt) and the rest is 0x54 (T).
        const int combined = keys[0];
        QTest::keyClick(tree->viewport(), Qt::Key(combined & ~Qt::KeyboardModifierMask),
                        Qt::KeyboardModifiers(combined & Qt::KeyboardModifierMask));
        QCoreApplication::processEvents();
    }
    // A kind that is absent from the selection gives an empty list, so callers can compare without
    // looking for the kind first.
    QList<qvtl::QvID> Selected(int kind) const { return model->Selection().value(kind); }
    // Finds where a key frame's mark is drawn in the timeline. The centre of the mark goes from
    // item to scene to view coordinates. A key without a mark gives (-1, -1), which a caller can
    // tell by the negative x.
    QPoint MarkAt(const KeyFramePtr& key) const
    {
        const TimelineKeyFrameGraphicsItem* mark = timeline->KeyFrameItem(key);
        return mark ? timeline->mapFromScene(mark->mapToScene(mark->boundingRect().center())) : QPoint(-1, -1);
    }

    QWidget host;
    CompositionPanelWidget* panel = nullptr;
    TimelinePropertyTree* tree = nullptr;
    LayerTimelineGpxView* timeline = nullptr;
    std::vector<KeyFramePtr> keys;
    // The tree row of the layer's opacity property, whose ID stands for the selected row in most
    // of the key frame tests.
    std::shared_ptr<TreeItem> opacityRow;
};

} // namespace

// Walks the playhead through a table of starting frames by keyboard, then toggles a key on and
// off. Navigation is expected to change the playhead and the selection but leave the undo stack
// empty, while each toggle adds one step.
TEST_F(KeyFrameActionsInPanel, TheKeysOfTheShortcutSetMoveBetweenAndToggleKeyFrames)
{
    CompositionActions& actions = *model->Actions();
    struct Binding {
        CompositionActions::ActionId id;
        const char* keys;
    };
    const Binding bindings[] = {{CompositionActions::PreviousKeyframe, "Alt+,"},
                                {CompositionActions::NextKeyframe, "Alt+."},
                                {CompositionActions::ToggleKeyframes, "Alt+T"}};
    // Checks the shortcuts on the actions first. If the set were not loaded, the presses below
    // would do nothing, and the cases that expect no change would still pass.
    for (const Binding& binding : bindings)
        EXPECT_EQ(actions.Action(binding.id)->shortcut(), QKeySequence(QString::fromLatin1(binding.keys)))
            << binding.keys;
    const QKeySequence previous(QStringLiteral("Alt+,"));
    const QKeySequence next(QStringLiteral("Alt+."));
    const QKeySequence toggle(QStringLiteral("Alt+T"));

    struct Step {
        const char* what;
        int playheadBefore;
        QKeySequence keys;
        int playheadAfter;
        int keySelected; // index into keys; -1 none
    };
    // The keys sit at frames 0, 25 and 50. The search leaves out the playhead's own frame: from
    // 25, previous goes to 0 and next to 50. With no key in the wanted direction the playhead
    // stays, as from 60 with next.
    const Step steps[] = {
        {"previous from 30", 30, previous, 25, 1},
        {"previous from 25", 25, previous, 0, 0},
        {"next from 10", 10, next, 25, 1},
        {"next from 25", 25, next, 50, 2},
        {"next after the last: nothing", 60, next, 60, -1},
        {"previous before the first: nothing", 0, previous, 0, -1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        model->SetPlayheadFrame(step.playheadBefore, false);
        // Naming the row alone drops the key frame selected by the step before, so the steps do
        // not depend on each other and an empty key selection afterwards really comes from this
        // press.
        Select({{TypePropertyRow, {opacityRow->ID()}}});
        Press(step.keys);
        EXPECT_EQ(model->PlayheadFrame(), step.playheadAfter);
        EXPECT_EQ(Selected(TypePropertyRow), QList<qvtl::QvID>{opacityRow->ID()});
        if (step.keySelected < 0)
            EXPECT_TRUE(Selected(TypeKeyFrame).isEmpty());
        else
            EXPECT_EQ(Selected(TypeKeyFrame), QList<qvtl::QvID>{keys[step.keySelected]->ID()});
    }
    // No row selected: the playhead stays and nothing is selected.
    model->SetPlayheadFrame(30, false);
    Select({});
    Press(previous);
    EXPECT_EQ(model->PlayheadFrame(), 30);
    EXPECT_TRUE(model->Selection().value(TypeKeyFrame).isEmpty());
    // Covers all the presses so far: moving between key frames is not an undoable change.
    EXPECT_EQ(Stack().count(), 0);

    // Toggle inserts a key at frame 10 and selects it with its row; again removes it and still
    // posts the row's selection.
    model->SetPlayheadFrame(10, false);
    Select({{TypePropertyRow, {opacityRow->ID()}}});
    Press(toggle);
    // A reference to the live list, so the counts below follow each toggle without fetching it
    // again.
    const KeyFrameList& list = layer->Properties()->KeyFrames("opacity");
    // Three keys plus the new one at frame 10, which lies between the keys at 0 and 25.
    ASSERT_EQ(list.Count(), 4);
    ASSERT_EQ(Stack().count(), 1);
    ASSERT_EQ(Selected(TypeKeyFrame).size(), 1);
    EXPECT_EQ(Selected(TypePropertyRow), QList<qvtl::QvID>{opacityRow->ID()});
    // The selection is set again with both the row and the new key, so the second toggle starts
    // from a known state and its clearing of the key selection can be observed.
    Select({{TypePropertyRow, {opacityRow->ID()}}, {TypeKeyFrame, Selected(TypeKeyFrame)}});
    Press(toggle);
    EXPECT_EQ(list.Count(), 3);
    // Removing the key is a step of its own and does not undo the insertion, so the stack grows
    // from 1 to 2.
    EXPECT_EQ(Stack().count(), 2);
    EXPECT_TRUE(Selected(TypeKeyFrame).isEmpty());
    EXPECT_EQ(Selected(TypePropertyRow), QList<qvtl::QvID>{opacityRow->ID()});
}

// Opens the real timeline menu on the middle key and picks Constant from its submenu. The menu
// runs while the test is waiting for it, so a timer set beforehand does the looking and choosing.
TEST_F(KeyFrameActionsInPanel, ConstantFromTheTimelinesMenuIsOneUndoStep)
{
    Select({{TypePropertyRow, {opacityRow->ID()}}, {TypeKeyFrame, {keys[1]->ID()}}});
    // The menu follows the selection: Linear shared, the group enabled.
    KeyFrameTypeActionGroup* group = model->Actions()->KeyFrameTypeGroup();
    ASSERT_TRUE(group->isEnabled());
    ASSERT_EQ(group->checkedAction()->text(), QStringLiteral("Linear"));

    // The menu is opened at the key's own mark, so the mark has to be on the timeline. The check
    // that follows catches the (-1, -1) that MarkAt returns otherwise.
    const QPoint at = MarkAt(keys[1]);
    ASSERT_GE(at.x(), 0);
    QStringList entries;
    bool chose = false;
    bool looked = false;
    // Must be set before the menu is opened: if the menu blocks, nothing after that call runs
    // until it closes. A zero timer fires on the next turn of whatever event loop is running,
    // which can be the menu's own. The lambda writes to locals by reference, so the test waits for
    // it further down before it goes on.
    QTimer::singleShot(0, [&] {
        QElapsedTimer waited;
        waited.start();
        // The timer may fire before the popup is on screen, so this processes events until one
        // appears. The limit of 20 seconds turns a menu that fails to open into a failed test
        // instead of a hang.
        while (!qobject_cast<QMenu*>(QApplication::activePopupWidget()) && waited.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        looked = true;
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        QAction* constant = nullptr;
        for (QAction* action : menu->actions()) {
            // Hidden entries are listed too, since visibility is not looked at. The list therefore
            // shows that an entry belongs to the menu, not that a user sees it.
            if (!action->isSeparator())
                entries.append(action->text());
            if (action->menu() && action->text() == QStringLiteral("Temporal Interpolation")) {
                for (QAction* type : action->menu()->actions()) {
                    // An entry that is present but disabled does not count as found, so the test
                    // then fails on the choice and not on the key frame's type.
                    if (type->text() == QStringLiteral("Constant") && type->isEnabled())
                        constant = type;
                }
            }
        }
        // The menu is closed before the action is triggered, so the step does not run under an
        // open popup. The action belongs to the submenu and is held by pointer, so it can still be
        // triggered afterwards.
        menu->close();
        if (constant) {
            constant->trigger();
            chose = true;
        }
    });
    panel->ShowTimelineMenu(at);
    QElapsedTimer waited;
    waited.start();
    // If the menu call returned without the timer having run, this gives it the turns it needs.
    // Without the wait the checks below could run too early.
    while (!looked && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(entries.contains(QStringLiteral("Temporal Interpolation"))) << entries.join(", ").toStdString();
    EXPECT_TRUE(entries.contains(QStringLiteral("Spatial Interpolation")));
    ASSERT_TRUE(chose);
    EXPECT_EQ(keys[1]->TemporalType(), KeyFrame::TemporalConstant);
    // The neighbouring key keeps its type, so the choice reached the selected key alone.
    EXPECT_EQ(keys[0]->TemporalType(), KeyFrame::TemporalLinear);
    ASSERT_EQ(Stack().count(), 1);
    Stack().undo();
    EXPECT_EQ(keys[1]->TemporalType(), KeyFrame::TemporalLinear);
}

// The interpolation group follows the selected key frames when each step that changes them
// returns, without a turn of the event loop: the step announces every key frame it changes, and
// the group is brought up to date once at its end.
TEST_F(KeyFrameActionsInPanel, TheInterpolationGroupFollowsTheKeyFramesWhenEachStepReturns)
{
    Select({{TypePropertyRow, {opacityRow->ID()}}, {TypeKeyFrame, {keys[0]->ID(), keys[1]->ID()}}});
    KeyFrameTypeActionGroup* group = model->Actions()->KeyFrameTypeGroup();
    // checkedAction is null when no entry is checked, so it is tested before its text is read,
    // here and after each step.
    ASSERT_TRUE(group->checkedAction());
    ASSERT_EQ(group->checkedAction()->text(), QStringLiteral("Linear"));
    QAction* constant = model->Actions()->KeyFrameTypeAction(QStringLiteral("Constant"));
    ASSERT_TRUE(constant);
    constant->trigger();
    // Two key frames changed but the stack holds one step, so a single undo must bring both back.
    ASSERT_EQ(Stack().count(), 1);
    ASSERT_EQ(keys[0]->TemporalType(), KeyFrame::TemporalConstant);
    ASSERT_EQ(keys[1]->TemporalType(), KeyFrame::TemporalConstant);
    ASSERT_TRUE(group->checkedAction());
    EXPECT_EQ(group->checkedAction()->text(), QStringLiteral("Constant"));
    Stack().undo();
    ASSERT_EQ(keys[0]->TemporalType(), KeyFrame::TemporalLinear);
    ASSERT_TRUE(group->checkedAction());
    EXPECT_EQ(group->checkedAction()->text(), QStringLiteral("Linear"));
    Stack().redo();
    ASSERT_TRUE(group->checkedAction());
    EXPECT_EQ(group->checkedAction()->text(), QStringLiteral("Constant"));
}

// Checks the controls panel against the model's own action list: the same actions in the same
// order, working from the controls panel's tree while it has the focus, and taken out again when
// the model is.
TEST_F(KeyFrameActionsInPanel, TheControlsPanelCarriesThePanelsActionsInOrderAndTheyActThere)
{
    auto* controls = new TimelineControlPanel(qvtl::QvID::Generate(), document->ShortcutsController(), &host);
    host.layout()->addWidget(controls);
    controls->SetModel(model);
    QStringList texts;
    // Each action must also be on the tree widget itself, because an action whose shortcut depends
    // on the focused widget fires only for widgets it has been added to.
    for (QAction* action : controls->InstalledActions()) {
        EXPECT_TRUE(controls->PropertyTree()->actions().contains(action)) << action->text().toStdString();
        texts.append(action->text());
    }
    // The order is part of the check. After the editing, key frame, preset and nudge actions come
    // the seven temporal types and then the four spatial ones. The names <None>, Linear and Manual
    // Bezier appear in both groups, so those texts alone do not identify an action.
    const QStringList expected{"Cut", "Copy", "Paste", "Duplicate", "Rename", "Remove", "Select All", "Collapse All",
                               "Previous Keyframe", "Next Keyframe", "Toggle Keyframe(s)",
                               "Lock Temporal Control Points", "Create Preset", "Create 3D Preset",
                               "Create 3D Preset With Layer Properties",
                               // The eight position nudges, which have keys but no text.
                               "", "", "", "", "", "", "", "", "<None>", "Linear", "Smooth", "Smooth In", "Smooth Out",
                               "Manual Bezier", "Constant", "<None>", "Linear", "Auto Bezier", "Manual Bezier"};
    EXPECT_EQ(texts, expected);
    // A copy, kept so that the same actions can be looked for again after the model has been taken
    // away.
    std::vector<QAction*> listed = model->Actions()->ControlPanelActions();
    EXPECT_EQ(controls->InstalledActions(), listed);

    // The keys work inside the controls panel only while the focus is there.
    panel->UpdateShortcutContext(PanelTypeMedia);
    // Focus can be given only inside the active window, so the window is activated first and
    // events are processed before the focus is checked.
    QApplication::setActiveWindow(&host);
    controls->PropertyTree()->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), controls->PropertyTree());
    model->SetPlayheadFrame(10, false);
    Select({{TypePropertyRow, {opacityRow->ID()}}});
    // Sent straight to the controls panel's tree and not through Press, which types into the
    // composition panel's tree.
    QTest::keyClick(controls->PropertyTree(), Qt::Key_T, Qt::AltModifier);
    // Four keys and one undo step mean that the press toggled exactly once, although the
    // composition panel and the controls panel carry the same action.
    EXPECT_EQ(layer->Properties()->KeyFrames("opacity").Count(), 4);
    EXPECT_EQ(Stack().count(), 1);

    // Another model: the actions leave the controls panel.
    controls->SetModel(nullptr);
    EXPECT_TRUE(controls->InstalledActions().empty());
    for (QAction* action : listed)
        EXPECT_FALSE(controls->PropertyTree()->actions().contains(action)) << action->text().toStdString();
    // The controls panel is removed before the fixture's TearDown, so it does not outlive the
    // composition panel inside the host window.
    delete controls;
}

namespace {

/// The shown entries of the menu that `open` runs, read and closed by a timer, and whether a
/// menu opened at all.
struct ShownMenu {
    bool opened = false;
    // Texts of the visible top-level entries in menu order. An entry that opens a submenu is
    // listed under the submenu's title.
    QStringList entries;
    // Texts inside the Locking submenu, taken without regard to visibility. Stays empty when the
    // menu shows no such submenu.
    QStringList locking;
    QStringList checkedParents;
};

/// The entries of the menu that are shown, separators left out.
QList<QAction*> VisibleEntries(const QMenu& menu)
{
    QList<QAction*> visible;
    for (QAction* action : menu.actions()) {
        if (!action->isSeparator() && action->isVisible())
            visible.append(action);
    }
    return visible;
}

/// The entries of the popup menu that `open` shows; with `choose`, that entry is then picked with
/// the keyboard as a user would, else the menu is closed.
ShownMenu MenuShownBy(const std::function<void()>& open, const QString& choose = QString())
{
    ShownMenu shown;
    bool returned = false;
    bool looked = false;
    // A guarded pointer, because the menu may be deleted once it has closed and the last wait
    // below still asks for its window.
    QPointer<QMenu> seen;
    QTimer::singleShot(0, [&] {
        QElapsedTimer waited;
        waited.start();
        while (!returned && !qobject_cast<QMenu*>(QApplication::activePopupWidget()) && waited.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Set before the early exit, so that the loop after the call also ends when there was no
        // menu.
        looked = true;
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        shown.opened = true;
        seen = menu;
        // Everything is read before anything is picked or closed, since closing the menu may
        // change which entries are visible.
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() || !action->isVisible())
                continue;
            shown.entries.append(action->text());
            if (action->menu() && action->text() == QStringLiteral("Locking")) {
                for (QAction* entry : action->menu()->actions())
                    shown.locking.append(entry->text());
            }
            if (action->menu() && action->text() == QStringLiteral("Parent")) {
                for (QAction* entry : action->menu()->actions()) {
                    if (entry->isChecked())
                        shown.checkedParents.append(entry->text());
                }
            }
        }
        for (QAction* action : menu->actions()) {
            // The first entry that is visible, enabled and has exactly this text is picked. If
            // none fits, the menu is closed as if no choice had been asked for, so a caller has to
            // check the effect of the choice itself.
            if (!choose.isEmpty() && action->isVisible() && action->isEnabled() && action->text() == choose) {
                // Return acts on the highlighted entry, so the entry is made active first. Picking
                // it closes the menu, which is why this path returns without calling close.
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        menu->close();
    });
    open();
    // Tells a timer that has not fired yet, or is still polling, that no menu will follow from
    // this call.
    returned = true;
    QElapsedTimer waited;
    waited.start();
    // Keeps the locals captured by the timer alive until it has run. The clock is shared with the
    // next loop, so both waits together end after 20 seconds.
    while (!looked && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The kept menu opens again next: its window is unmapped first.
    while (seen && seen->windowHandle() && seen->windowHandle()->isExposed() && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return shown;
}

} // namespace

// Runs a table of selections and clicked row kinds through the context menu. The entries depend on
// both: a row kind with nothing of that kind selected opens no menu, as the two cases that expect
// no opening show.
TEST_F(KeyFrameActionsInPanel, TheContextMenuShowsTheBlocksOfTheRowsKindAndSelection)
{
    CompositionActions& actions = *model->Actions();
    const QPoint at = host.mapToGlobal(QPoint(40, 40));
    struct Case {
        const char* what;
        QHash<int, QList<qvtl::QvID>> selection;
        int kind;
        bool valueGraph;
        // False where the call must come back without showing a menu. The entry lists are then
        // empty, since there is nothing to look for.
        bool opens;
        QStringList has;
        QStringList hasNot;
    };
    const QHash<int, QList<qvtl::QvID>> keySelected{{TypePropertyRow, {opacityRow->ID()}},
                                                    {TypeKeyFrame, {keys[1]->ID()}}};
    const Case cases[] = {
        {"empty space", {}, 1000, false, true, {"New Layer", "Paste", "Locking", "Collapse All"}, {"Cut", "Rename"}},
        {"one layer",
         {{TypeAssetLayer, {layer->ID()}}},
         TypeAssetLayer,
         false,
         true,
         {"Blend", "Dimension", "Parent", "Locking", "Cut", "Copy", "Paste", "Duplicate", "Slice Selected Layer(s)",
          "Move Layer(s) To Playhead", "Remove", "Rename", "Properties", "Collapse All"},
         {"New Layer", "Type", "Temporal Interpolation"}},
        {"a layer row with no layer selected", {}, TypeAssetLayer, false, false, {}, {}},
        {"an effect row with no effect selected", {{TypeAssetLayer, {layer->ID()}}}, 1900, false, false, {}, {}},
        {"a key frame, value graph hidden",
         keySelected,
         TypeKeyFrame,
         false,
         true,
         {"Cut", "Copy", "Paste", "Remove", "Temporal Interpolation"},
         // Opacity is no spatial property.
         {"Lock Temporal Control Points", "New Layer", "Spatial Interpolation"}},
        {"a key frame, value graph shown",
         keySelected,
         TypeKeyFrame,
         true,
         true,
         {"Temporal Interpolation", "Lock Temporal Control Points"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Select(c.selection);
        // The value graph's state decides whether Lock Temporal Control Points is offered. The
        // last two cases differ in this alone, with the same key selected.
        actions.Action(CompositionActions::ValueGraph)->setChecked(c.valueGraph);
        // The menu is one object that is kept and shown again, and building it hides the entries
        // that do not fit. Noting the visible ones first lets the loop at the end check that they
        // come back, or one case would spoil the next.
        const QList<QAction*> visibleBefore = VisibleEntries(*actions.ContextMenu());
        const ShownMenu shown = MenuShownBy([&] { actions.BuildContextMenu(c.kind, nullptr, at); });
        EXPECT_EQ(shown.opened, c.opens);
        for (const QString& entry : c.has)
            EXPECT_TRUE(shown.entries.contains(entry))
                << entry.toStdString() << " in " << shown.entries.join(", ").toStdString();
        for (const QString& entry : c.hasNot)
            EXPECT_FALSE(shown.entries.contains(entry)) << entry.toStdString();
        if (shown.entries.contains(QStringLiteral("Locking"))) {
            EXPECT_EQ(shown.locking, (QStringList{"Lock", "Lock All", "Unlock All"}));
        }
        // Every entry shown before the menu is shown again once it has closed.
        for (QAction* action : visibleBefore)
            EXPECT_TRUE(action->isVisible()) << action->text().toStdString();
    }
    // The slicing entry keeps the text the layer menu gave it.
    EXPECT_EQ(actions.Action(CompositionActions::SliceLayers)->text(), QStringLiteral("Slice Selected Layer(s)"));
    // The last case leaves the value graph switched on, so it is put back.
    actions.Action(CompositionActions::ValueGraph)->setChecked(false);
}

// Goes through the tree's own right-click handling and not straight to the menu builder. The first
// opening reads the entries and finds the action, and the second one uses it.
TEST_F(KeyFrameActionsInPanel, ARightClickOnALayerRowOffersDuplicateWhichDuplicatesTheLayer)
{
    const auto layerRow = model->Rows().FindByID(layer->ID());
    ASSERT_TRUE(layerRow);
    const QModelIndex index =
        tree->FilterProxyModel()->mapFromSource(model->PropertyTreeModel().IndexFromItem(layerRow));
    // The row must lie inside the viewport, or its rectangle would give a position the click
    // cannot hit. The indexAt check below confirms that an item is under that point.
    tree->scrollTo(index);
    QCoreApplication::processEvents();
    const QPoint at = tree->visualRect(index).center();
    ASSERT_TRUE(tree->indexAt(at).isValid());
    Select({{TypeAssetLayer, {layer->ID()}}});

    QPointer<QAction> duplicate;
    const ShownMenu shown = MenuShownBy([&] {
        // The context menu event is sent directly, with the viewport position for finding the row
        // and the global one for placing the menu.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &event);
    });
    ASSERT_TRUE(shown.opened);
    EXPECT_TRUE(shown.entries.contains(QStringLiteral("Duplicate"))) << shown.entries.join(", ").toStdString();
    EXPECT_TRUE(shown.entries.contains(QStringLiteral("Blend")));
    EXPECT_FALSE(shown.entries.contains(QStringLiteral("New Layer")));
    // Searched for in the kept context menu, because the result of MenuShownBy holds texts and not
    // actions.
    for (QAction* action : model->Actions()->ContextMenu()->actions()) {
        if (action->text() == QStringLiteral("Duplicate"))
            duplicate = action;
    }
    ASSERT_TRUE(duplicate);

    // Chosen from the menu: the shot holds a copy, as one undo step.
    const std::size_t before = shot->Layers().size();
    bool chose = false;
    QTimer::singleShot(0, [&] {
        QElapsedTimer waited;
        waited.start();
        while (!qobject_cast<QMenu*>(QApplication::activePopupWidget()) && waited.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // The action must be visible during this second opening, so it counts as offered now and
        // not just found earlier. The guarded pointer is null if the action was deleted in
        // between.
        if (!menu || !duplicate || !duplicate->isVisible())
            return;
        menu->close();
        duplicate->trigger();
        chose = true;
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree->viewport(), &event);
    // Checked with no further event processing, so the test counts on the right click returning
    // only after the menu has closed, by which time the timer has run.
    ASSERT_TRUE(chose);
    EXPECT_EQ(shot->Layers().size(), before + 1);
    EXPECT_EQ(Stack().count(), 1);
    Stack().undo();
    EXPECT_EQ(shot->Layers().size(), before);
}

// Two parts share the test: a small text layer fitted to the frame from the Transform menu, and a
// camera, for which that menu is disabled and the import and export entries appear instead.
TEST_F(KeyFrameActionsInPanel, ARightClickedLayerFitsToTheFrameFromTransformAsOneStep)
{
    // A still half the shot's size, so that fitting it changes its scale.
    const AudioVideoSettings settings = model->Settings();
    // Half the width and half the height of the shot. A layer that already filled the frame would
    // keep its scale, and the comparison at the end could not show that anything happened.
    const auto still =
        AddLayer(TextLayer::Create(L"Still", float(settings.Width()) / 2, float(settings.Height()) / 2, 0, 40));
    // The layer was added after the model was built, so the model is reset before its row is
    // looked up.
    model->Reset();
    const auto row = model->Rows().FindByID(still->ID());
    ASSERT_TRUE(row);
    const QModelIndex index = tree->FilterProxyModel()->mapFromSource(model->PropertyTreeModel().IndexFromItem(row));
    tree->scrollTo(index);
    QCoreApplication::processEvents();
    const QPoint at = tree->visualRect(index).center();
    ASSERT_TRUE(tree->indexAt(at).isValid());
    Select({{TypeAssetLayer + 6, {still->ID()}}});
    // Clears whatever the set-up left on the stack, so that a count of one below means the fitting
    // step alone.
    Stack().clear();
    const PropertyValue scaleBefore = still->Properties()->ValueAtTime("scale", 0);

    CompositionActions& actions = *model->Actions();
    // value(0) gives null for an empty menu, where an index operator would read out of range. The
    // assertion after it depends on that.
    QPointer<QAction> fit = actions.TransformMenu()->actions().value(0);
    ASSERT_TRUE(fit);
    ASSERT_EQ(fit->text(), QStringLiteral("Fit To Frame"));
    QStringList entries;
    bool chose = false;
    QTimer::singleShot(0, [&] {
        QElapsedTimer waited;
        waited.start();
        while (!qobject_cast<QMenu*>(QApplication::activePopupWidget()) && waited.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : VisibleEntries(*menu))
            entries << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
        menu->close();
        if (fit && fit->isEnabled()) {
            fit->trigger();
            chose = true;
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree->viewport(), &event);
    ASSERT_TRUE(chose) << entries.join(", ").toStdString();
    EXPECT_TRUE(entries.contains(QStringLiteral("Transform"))) << entries.join(", ").toStdString();
    EXPECT_FALSE(entries.contains(QStringLiteral("Import")));
    EXPECT_FALSE(entries.contains(QStringLiteral("Export Camera To FBX")));
    EXPECT_EQ(Stack().count(), 1);
    // Compared at time 0 with the value taken before the click. After the undo the two must be
    // equal again.
    EXPECT_FALSE(still->Properties()->ValueAtTime("scale", 0) == scaleBefore);
    Stack().undo();
    EXPECT_TRUE(still->Properties()->ValueAtTime("scale", 0) == scaleBefore);

    // One camera: its import and export entries, and no Transform to fit it with.
    const auto camera = AddLayer(CameraLayer::Create(L"Camera", 0, 40));
    Select({{TypeAssetLayer + 2, {camera->ID()}}});
    const ShownMenu shown =
        MenuShownBy([&] { actions.BuildContextMenu(TypeAssetLayer + 2, nullptr, host.mapToGlobal(QPoint(40, 40))); });
    ASSERT_TRUE(shown.opened);
    EXPECT_TRUE(shown.entries.contains(QStringLiteral("Import"))) << shown.entries.join(", ").toStdString();
    EXPECT_TRUE(shown.entries.contains(QStringLiteral("Export Camera To FBX")));
    EXPECT_TRUE(actions.ExportCameraToFbxAction()->isEnabled());
    // The action that opens the submenu is checked here, since disabling it turns off the whole
    // Transform menu for the camera.
    EXPECT_FALSE(actions.TransformMenu()->menuAction()->isEnabled());
}

namespace {

/// An effect plug-in with an options button and, when asked, its own about box; it notes the
/// instances whose options it showed.
class RecordingPlugin : public kesp::zelk::EffectPlugin {
public:
    RecordingPlugin()
        : EffectPlugin(qvtl::QvID::Generate(), L"Recorder", VisualEffect, 1, {}, nullptr)
    {
    }
    void Options(EffectInstance& instance) override { optionsShown.push_back(&instance); }
    // The return value tells the caller whether the plug-in has shown a box of its own. True keeps
    // the program's box closed, false lets it open. The count goes up either way.
    bool About() override
    {
        ++aboutAsked;
        return ownAbout;
    }
    // Returns the current member, so a test can change the name between two openings of the menu
    // without making a new plug-in.
    std::wstring OptionsButtonName() const override { return buttonName; }

    // Plain pointers, compared by address and not followed. The fixture's effects own the
    // instances and outlive the comparison.
    std::vector<EffectInstance*> optionsShown;
    int aboutAsked = 0;
    bool ownAbout = false;
    std::wstring buttonName = L"Tune";
};

/// The panel with two effects of the recording plug-in on its layer, the second above the first
/// in the tree.
class EffectActionsInPanel : public KeyFrameActionsInPanel {
protected:
    void SetUp() override
    {
        KeyFrameActionsInPanel::SetUp();
        plugin = std::make_shared<RecordingPlugin>();
        // Both effects share one plug-in, so its counters and lists record calls for either of
        // them.
        effects = {EffectInstance::Create(nullptr, plugin), EffectInstance::Create(nullptr, plugin)};
        // The tree order runs against the order of addresses, in which a set of effects lists them.
        if (effects[0].get() < effects[1].get())
            std::swap(effects[0], effects[1]);
        // After the swap above, First has the higher address. A list sorted by address would read
        // Second, First, while the preset test expects First before Second, so it can tell the two
        // orders apart.
        for (std::size_t i = 0; i < effects.size(); ++i) {
            effects[i]->SetName(i == 0 ? L"First" : L"Second");
            effects[i]->SetParent(layer->ID(), shot->ID(), 0);
            layer->Dazezov().PushBack(effects[i]);
        }
        // The effects were put on the layer directly, so the model has to be reset before their
        // rows can be selected and shown.
        model->Reset();
        // Points the presets folder at a temporary one, so the save dialog starts there and tests
        // leave nothing in the user's folder.
        KespUserPref::SetValue(QStringLiteral("Options"), QStringLiteral("PresetsPath"), presets.Path());
        KespUserPref::SetValue(QStringLiteral("Options"), QStringLiteral("EnableDebugOptions"), false);
    }
    // The preference is not a member of the fixture and would stay set for the next test, so the
    // option that some cases switch on is switched off here, even after a failed assertion.
    void TearDown() override
    {
        KespUserPref::SetValue(QStringLiteral("Options"), QStringLiteral("EnableDebugOptions"), false);
        KeyFrameActionsInPanel::TearDown();
    }
    // Keeps the order of its argument. Tests pass the effects in reverse to show that the outcome
    // does not follow the order of selection.
    void SelectEffects(const QList<std::shared_ptr<EffectInstance>>& chosen)
    {
        QList<qvtl::QvID> ids;
        for (const auto& effect : chosen)
            ids.append(effect->ID());
        Select({{TypeVisualEffect, ids}});
    }

    std::shared_ptr<RecordingPlugin> plugin;
    std::vector<std::shared_ptr<EffectInstance>> effects;
    zdtest::TempFolder presets;
};

} // namespace

// Each case sets the plug-in's button name, the debug preference and the number of selected
// effects, all before the menu is built, and then compares the entries shown.
TEST_F(EffectActionsInPanel, AnEffectRowsMenuOffersPresetsAndThePluginsEntries)
{
    CompositionActions& actions = *model->Actions();
    const QPoint at = host.mapToGlobal(QPoint(40, 40));
    struct Case {
        const char* what;
        std::wstring buttonName;
        bool debugOptions;
        int selected; // 1: the first effect, 2: both
        QStringList has;
        QStringList hasNot;
    };
    const Case cases[] = {
        {"a name without dots gets them",
         L"Tune",
         false,
         1,
         {"Tune...", "About...", "Create Preset", "Rename", "Cut", "Copy", "Paste", "Duplicate", "Remove"},
         {"Profile...", "Options...", "Create 3D Preset", "New Layer"}},
        {"a name with dots is kept", L"Settings...", false, 1, {"Settings...", "About..."}, {"Settings......"}},
        {"no name: no options entry", L"", false, 1, {"About...", "Create Preset"}, {"Options...", "Tune..."}},
        {"debug options show the profiler", L"Tune", true, 1, {"Profile...", "Tune..."}, {}},
        {"two effects: presets only",
         L"Tune",
         true,
         2,
         {"Create Preset", "Cut"},
         {"Tune...", "Options...", "About...", "Profile...", "Rename"}},
    };
    // The last case has the debug option on and still expects no Profile entry: with two effects
    // selected, the entries for a single effect are hidden whatever the preference says.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plugin->buttonName = c.buttonName;
        KespUserPref::SetValue(QStringLiteral("Options"), QStringLiteral("EnableDebugOptions"), c.debugOptions);
        SelectEffects(c.selected == 1 ? QList<std::shared_ptr<EffectInstance>>{effects[0]}
                                      : QList<std::shared_ptr<EffectInstance>>{effects[1], effects[0]});
        const QList<QAction*> visibleBefore = VisibleEntries(*actions.ContextMenu());
        const ShownMenu shown = MenuShownBy([&] { actions.BuildContextMenu(TypeVisualEffect, nullptr, at); });
        EXPECT_TRUE(shown.opened);
        for (const QString& entry : c.has)
            EXPECT_TRUE(shown.entries.contains(entry))
                << entry.toStdString() << " in " << shown.entries.join(", ").toStdString();
        for (const QString& entry : c.hasNot)
            EXPECT_FALSE(shown.entries.contains(entry)) << entry.toStdString();
        for (QAction* action : visibleBefore)
            EXPECT_TRUE(action->isVisible()) << action->text().toStdString();
    }
}

// Triggers the actions directly, without a menu, so it checks that they guard themselves: with two
// effects selected neither Options nor About does anything.
TEST_F(EffectActionsInPanel, OptionsAndAboutActOnTheOneSelectedEffect)
{
    const EffectPluginActionSet& set = model->Actions()->EffectPluginActions();
    ASSERT_TRUE(set.options && set.about);

    SelectEffects({effects[0], effects[1]});
    set.options->trigger();
    EXPECT_TRUE(plugin->optionsShown.empty());
    {
        // The answerer lives in a block of its own, so the texts it gathers belong to this trigger
        // alone and it is gone before the next one.
        zdtest::BoxAnswerer boxes(QMessageBox::Ok);
        set.about->trigger();
        EXPECT_TRUE(boxes.texts.isEmpty());
    }
    EXPECT_EQ(plugin->aboutAsked, 0);

    SelectEffects({effects[1]});
    set.options->trigger();
    // A size of one also shows that the earlier trigger with two effects selected recorded
    // nothing.
    ASSERT_EQ(plugin->optionsShown.size(), 1u);
    EXPECT_EQ(plugin->optionsShown[0], effects[1].get());

    // A plug-in with its own about box shows it; ours stays closed.
    plugin->ownAbout = true;
    {
        zdtest::BoxAnswerer boxes(QMessageBox::Ok);
        set.about->trigger();
        EXPECT_TRUE(boxes.texts.isEmpty());
    }
    EXPECT_EQ(plugin->aboutAsked, 1);
    // Without one, ours shows the name and version.
    plugin->ownAbout = false;
    zdtest::BoxAnswerer boxes(QMessageBox::Ok);
    set.about->trigger();
    // The plug-in was made with version 1 and given no further details, so the text has a minor
    // version of 0 and no description below it.
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Recorder, V1.0")});
}

// Needs no window. It fixes the layout of the about text: name and version, a blank line, then the
// texts that are not empty, one to a line. Without texts the blank line goes too.
TEST(EffectPluginAbout, TheTextHoldsNameVersionAndTheNonEmptyTexts)
{
    struct Case {
        const char* what;
        int major, minor;
        std::wstring description, credits;
        QString text;
    };
    const Case cases[] = {
        {"only the second text", 2, 5, L"", L"By us", QStringLiteral("Name, V2.5\n\nBy us")},
        {"only the first text", 2, 5, L"Blurs", L"", QStringLiteral("Name, V2.5\n\nBlurs")},
        {"both texts", 10, 0, L"Blurs", L"By us", QStringLiteral("Name, V10.0\n\nBlurs\nBy us")},
        {"no texts", 3, 12, L"", L"", QStringLiteral("Name, V3.12")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kesp::zelk::EffectPlugin plugin(qvtl::QvID::Generate(), L"Name", AbstractPlugin::VisualEffect, 1, {}, nullptr);
        // The version numbers come from the details and replace the 1 given to the constructor.
        // The minor number is printed as it is, so 3 and 12 give V3.12.
        kesp::zelk::PluginDetails details;
        details.majorVersion = c.major;
        details.minorVersion = c.minor;
        details.description = c.description;
        details.credits = c.credits;
        plugin.SetDetails(details);
        EXPECT_EQ(EffectPluginActionSet::AboutText(plugin), c.text);
    }
    // Three dots are added unless the name already ends in three. Two dots do not count, so
    // "Setup.." becomes "Setup.....". An empty name stays empty, which is what leaves the options
    // entry out of the menu.
    EXPECT_EQ(EffectPluginActionSet::OptionsEntryText(QStringLiteral("Setup")), QStringLiteral("Setup..."));
    EXPECT_EQ(EffectPluginActionSet::OptionsEntryText(QStringLiteral("Setup...")), QStringLiteral("Setup..."));
    EXPECT_EQ(EffectPluginActionSet::OptionsEntryText(QStringLiteral("Setup..")), QStringLiteral("Setup....."));
    EXPECT_TRUE(EffectPluginActionSet::OptionsEntryText(QString()).isEmpty());
}

// Goes through a successful save, a cancelled dialog, a folder that disappears and a folder that
// refuses the file. The inserted signal is counted throughout: one for the success and none for
// the rest.
TEST_F(EffectActionsInPanel, CreatePresetSavesTheSelectedEffectsInTreeOrder)
{
    QAction* create = model->Actions()->PresetActions().createPreset;
    ASSERT_TRUE(create);
    QStringList inserted;
    QObject::connect(document->Signals().get(), &KespSignals::PresetInserted,
                     [&](const QString& path) { inserted << path; });

    // Selected in reverse order; the dialog starts in the presets folder with the presets filter.
    SelectEffects({effects[1], effects[0]});
    QString startFolder;
    QStringList filters;
    QString caption;
    // The first function answers the dialog and the second one opens it. What the dialog shows is
    // copied into locals while it is open, since it may be gone once the call returns.
    zdtest::AnswerFileDialog(
        [&](QFileDialog* dialog) {
            startFolder = dialog->directory().absolutePath();
            filters = dialog->nameFilters();
            caption = dialog->windowTitle();
            zdtest::AcceptFileName(dialog, presets.Path("Pair.cvpr"));
        },
        [&] { create->trigger(); });
    EXPECT_EQ(caption, QStringLiteral("Save Preset"));
    // Compared as directories and not as strings, so a difference such as a trailing slash does
    // not matter.
    EXPECT_EQ(QDir(startFolder), QDir(presets.Path()));
    EXPECT_EQ(filters, QStringList{QStringLiteral("Presets (*.cvpr)")});
    ASSERT_EQ(inserted, QStringList{presets.Path("Pair.cvpr")});
    QFile file(presets.Path("Pair.cvpr"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    XmlDocument reread;
    EXPECT_EQ(reread.ReadFile(presets.Path("Pair.cvpr")), XmlDocument::ReadOk);
    ASSERT_TRUE(text.contains(QStringLiteral("First")) && text.contains(QStringLiteral("Second")));
    // The position of each name in the file stands for the order in which the effects were
    // written.
    EXPECT_LT(text.indexOf(QStringLiteral("First")), text.indexOf(QStringLiteral("Second")));

    // Cancelled: nothing.
    zdtest::AnswerFileDialog([](QFileDialog* dialog) { dialog->reject(); }, [&] { create->trigger(); });
    EXPECT_EQ(inserted.size(), 1);

    // The chosen folder is gone by the time the file is written.
    const QString gone = presets.Path("Gone");
    ASSERT_TRUE(QDir().mkpath(gone));
    {
        zdtest::BoxAnswerer boxes(QMessageBox::Ok);
        zdtest::AnswerFileDialog(
            [&](QFileDialog* dialog) {
                // Removed while the dialog is already open, so the folder still existed when the
                // user could choose it and is missing when the preset is saved.
                QDir(gone).removeRecursively();
                zdtest::AcceptFileName(dialog, QDir(gone).filePath("Late.cvpr"));
            },
            [&] { create->trigger(); });
        EXPECT_EQ(boxes.texts,
                  QStringList{QStringLiteral("Unable to retrieve the choosen path, the preset will not be saved.")});
    }
    EXPECT_FALSE(QFileInfo::exists(QDir(gone).filePath("Late.cvpr")));

    // A folder nobody can write into.
    {
        zdtest::BoxAnswerer boxes(QMessageBox::Ok);
        // The /proc folder exists, so this gets past the check for a missing path and fails at the
        // writing, which has a message of its own.
        zdtest::AnswerFileDialog([&](QFileDialog* dialog) { zdtest::AcceptFileName(dialog, "/proc/zd-preset.cvpr"); },
                                 [&] { create->trigger(); });
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Unable to write preset file.")});
    }
    EXPECT_EQ(inserted.size(), 1);
}

// Temporal and spatial types are settled separately. Every key frame counts for the first, but
// only keys of properties that move in space count for the second.
TEST_F(KeyFrameActionsInPanel, TheSpatialGroupFollowsOnlyTheKeyFramesOfSpatialProperties)
{
    CompositionActions& actions = *model->Actions();
    std::vector<KeyFramePtr> positions;
    KeyFrameList& list = layer->Properties()->KeyFrames("position");
    for (const int ms : {0, 2000}) {
        positions.push_back(
            KeyFrame::Create(ms, PropertyValue(qvtl::matl::QvPoint<3, float>()), KeyFrame::TemporalLinear));
        positions.back()->SetSpatialType(KeyFrame::SpatialAutoBezier);
        list.Add(positions.back());
    }
    // The opacity keys get a spatial type that differs from the position keys' Auto Bezier. If
    // they were counted, the mixed selection below would have no common type and Auto Bezier would
    // not be checked.
    for (const auto& key : keys)
        key->SetSpatialType(KeyFrame::SpatialLinear);
    model->Reset();
    const auto positionRow = model->ItemForKey(TreeItem::MakePropertyKey(layer->ID(), "position"));
    ASSERT_TRUE(positionRow);
    // Picked by position in the group, whose order is <None>, Linear, Auto Bezier, Manual Bezier.
    // The text of the first pick is checked below, so a changed order is noticed.
    QAction* autoBezier = actions.KeyFrameSpatialTypeGroup()->actions().value(2);
    QAction* manualBezier = actions.KeyFrameSpatialTypeGroup()->actions().value(3);
    ASSERT_TRUE(autoBezier && manualBezier);
    ASSERT_EQ(autoBezier->text(), QStringLiteral("Auto Bezier"));

    // Opacity alone: a temporal choice, no spatial one.
    Select({{TypeKeyFrame, {keys[0]->ID(), keys[1]->ID()}}});
    // The update functions return whether the selection has a choice of that kind to offer. They
    // also refresh the group's state, which the lines after them read.
    EXPECT_TRUE(actions.UpdateTemporalInterpolation());
    EXPECT_FALSE(actions.UpdateSpatialInterpolation());
    EXPECT_FALSE(actions.KeyFrameSpatialTypeGroup()->isEnabled());
    EXPECT_FALSE(manualBezier->isVisible());

    // With position keys the opacity keys' own spatial type is left out of the common one, and a
    // point in space may take manual tangents.
    Select({{TypeKeyFrame, {keys[0]->ID(), positions[0]->ID(), positions[1]->ID()}}});
    EXPECT_TRUE(actions.UpdateSpatialInterpolation());
    EXPECT_TRUE(autoBezier->isChecked());
    EXPECT_TRUE(manualBezier->isVisible());
    EXPECT_TRUE(actions.UpdateTemporalInterpolation());
    // All three selected keys are temporally Linear, whichever property they belong to, so Linear
    // is their common type.
    EXPECT_TRUE(actions.KeyFrameTypeAction(QStringLiteral("Linear"))->isChecked());
}

// Separates two conditions that are easy to mix up: a property marked spatial enables the spatial
// group, but Manual Bezier needs a point in space among the selected keys.
TEST_F(KeyFrameActionsInPanel, AnOrientationTakesTheTemporalTypesButNoSpatialManualBezier)
{
    CompositionActions& actions = *model->Actions();
    PropertyManager& properties = *layer->Properties();
    // The layer's orientation marked as moving in space: a heading still takes no manual tangents.
    properties.RemoveProperty("orientation");
    // The property is removed and made again so that it carries the spatial flag. This happens
    // before its keys are added, as they belong to the new property.
    properties.CreateProperty("orientation", PropertyValue(Orientation3D()),
                              PropertyManager::Flag_CanAnimate | PropertyManager::Flag_Spatial);
    // Adds keys at 0 and 2000 ms to the named property and returns them in that order. All get the
    // Linear spatial type, so the cases below differ by property and temporal type and not by
    // spatial type.
    const auto keyed = [&](const char* name, const PropertyValue& value, KeyFrame::KeyFrameTemporalType type) {
        std::vector<KeyFramePtr> added;
        for (const int ms : {0, 2000}) {
            added.push_back(KeyFrame::Create(ms, value, type));
            added.back()->SetSpatialType(KeyFrame::SpatialLinear);
            properties.KeyFrames(name).Add(added.back());
        }
        return added;
    };
    const auto headings = keyed("orientation", PropertyValue(Orientation3D()), KeyFrame::TemporalSmooth);
    const auto positions = keyed("position", PropertyValue(qvtl::matl::QvPoint<3, float>()), KeyFrame::TemporalLinear);
    model->Reset();
    for (const auto& key : {headings[0], positions[0]})
        ASSERT_TRUE(model->FindKeyFrameEntry(key)) << "the model holds the key frame's row";
    QAction* manualBezier = actions.KeyFrameSpatialTypeGroup()->actions().value(3);
    ASSERT_TRUE(manualBezier);
    ASSERT_EQ(manualBezier->text(), QStringLiteral("Manual Bezier"));
    struct Case {
        const char* what;
        QList<qvtl::QvID> keys;
        bool temporal;
        const char* temporalChecked; // null: not looked at
        bool spatial;
        bool manualBezierShown;
    };
    // Smooth heading keys and Linear position keys have no temporal type in common, so <None> is
    // checked in the third case while the group stays enabled. One position key is enough there to
    // show Manual Bezier.
    const Case cases[] = {
        {"opacity keys", {keys[0]->ID(), keys[1]->ID()}, true, "Linear", false, false},
        {"heading keys", {headings[0]->ID(), headings[1]->ID()}, true, "Smooth", true, false},
        {"heading and position keys", {headings[0]->ID(), positions[0]->ID()}, true, "<None>", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Select({{TypeKeyFrame, c.keys}});
        EXPECT_EQ(actions.UpdateTemporalInterpolation(), c.temporal);
        EXPECT_EQ(actions.KeyFrameTypeGroup()->isEnabled(), c.temporal);
        if (c.temporalChecked) {
            QAction* checked = actions.KeyFrameTypeGroup()->checkedAction();
            ASSERT_TRUE(checked);
            EXPECT_EQ(checked->text(), QString::fromLatin1(c.temporalChecked));
        }
        EXPECT_EQ(actions.UpdateSpatialInterpolation(), c.spatial);
        EXPECT_EQ(manualBezier->isVisible(), c.manualBezierShown);
    }
}

// A table of selections with the expected state of each action. Only the listed actions are
// checked in a case, and their visibility only where it is given.
TEST_F(KeyFrameActionsInPanel, TheActionsStatesFollowTheSelection)
{
    CompositionActions& actions = *model->Actions();
    const EditActionSet& edit = actions.EditActions();
    const auto camera = AddLayer(CameraLayer::Create(L"Camera", 0, 40));
    const auto moved = AddLayer(AssetLayer::Create(qvtl::QvID::Null(), L"Moved", 0, 40, true, true));
    // Gives the layer a changed static opacity and no key frames, so Remove Attributes has to
    // notice a plain value as well as an animated one.
    moved->Properties()->SetStaticValue("opacity", PropertyValue(0.5f));
    struct Expected {
        QAction* action;
        bool enabled;
        // An int and not a bool because it has three states: 0 hidden, 1 visible and -1 for no
        // expectation.
        int shown; // -1: not looked at
    };
    struct Case {
        const char* what;
        QHash<int, QList<qvtl::QvID>> selection;
        bool lockAll;
        std::vector<Expected> expected;
    };
    QAction* make = actions.Action(CompositionActions::MakeComposition);
    QAction* properties = actions.Action(CompositionActions::EditProperties);
    // Some distinctions the table fixes: a property row alone can be copied but not removed,
    // properties can be edited for one layer of either kind but not for two, and making a
    // composition is hidden as soon as a camera is selected, alone or with a layer.
    const Case cases[] = {
        {"nothing",
         {},
         false,
         {{edit.remove, false, -1},
          {edit.cut, false, -1},
          {edit.copy, false, -1},
          {edit.duplicate, false, -1},
          {make, false, 0},
          {properties, false, -1},
          {edit.lock, false, 1},
          {edit.lockAll, true, 1},
          {edit.unlockAll, false, 1},
          {edit.selectAll, true, 1},
          {edit.removeAttributes, false, 1}}},
        {"one key frame",
         {{TypeKeyFrame, {keys[1]->ID()}}},
         false,
         {{edit.remove, true, -1},
          {edit.cut, true, -1},
          {edit.copy, true, -1},
          {edit.duplicate, true, -1},
          {properties, false, -1}}},
        {"a property row alone",
         {{TypePropertyRow, {opacityRow->ID()}}},
         false,
         {{edit.remove, false, -1}, {edit.copy, true, -1}}},
        // Its animated opacity counts as an attribute.
        {"one asset layer",
         {{TypeAssetLayer, {layer->ID()}}},
         false,
         {{make, true, 1}, {properties, true, -1}, {edit.lock, true, 1}, {edit.removeAttributes, true, 1}}},
        {"a layer and a camera",
         {{TypeAssetLayer, {layer->ID()}}, {TypeAssetLayer + 2, {camera->ID()}}},
         false,
         {{make, false, 0}, {properties, false, -1}, {edit.remove, true, -1}}},
        {"one camera", {{TypeAssetLayer + 2, {camera->ID()}}}, false, {{properties, true, -1}, {make, false, 0}}},
        {"a layer with an attribute",
         {{TypeAssetLayer, {moved->ID()}}},
         false,
         {{edit.removeAttributes, true, 1}, {edit.removeDazezov, false, 1}, {properties, true, -1}}},
        {"every layer locked", {}, true, {{edit.lockAll, false, 1}, {edit.unlockAll, true, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The lock flags are set directly on the layers, so this comes before Select: the states
        // read afterwards depend on both the locks and the selection.
        for (std::size_t i = 0; i < shot->Layers().size(); ++i)
            shot->Layers().At(i)->SetLocked(c.lockAll);
        Select(c.selection);
        for (const Expected& e : c.expected) {
            ASSERT_TRUE(e.action);
            EXPECT_EQ(e.action->isEnabled(), e.enabled) << e.action->text().toStdString();
            if (e.shown >= 0) {
                EXPECT_EQ(e.action->isVisible(), e.shown == 1) << e.action->text().toStdString();
            }
        }
    }
    // The last case leaves every layer locked, so the locks are taken off again.
    for (std::size_t i = 0; i < shot->Layers().size(); ++i)
        shot->Layers().At(i)->SetLocked(false);
}

// The two 3D preset entries need a selection of exactly one 3D effect layer. A second layer of
// another kind hides them, and with two IDs under the 3D kind the action does not even open its
// dialog.
TEST_F(EffectActionsInPanel, TheThreeDPresetEntriesAreOfferedForOneThreeDEffectLayerAndSaveIt)
{
    CompositionActions& actions = *model->Actions();
    const auto sparks = AddLayer(Effect3DLayer::Create(
        L"Sparks", Abstract3DEffect::Create(qvtl::QvID::Generate(), L"Sparks"), 640, 360, 0, 100));
    const QPoint at = host.mapToGlobal(QPoint(40, 40));
    Select({{TypeEffect3DLayer, {sparks->ID()}}});
    ShownMenu shown = MenuShownBy([&] { actions.BuildContextMenu(TypeEffect3DLayer, nullptr, at); });
    EXPECT_TRUE(shown.entries.contains(QStringLiteral("Create 3D Preset")));
    EXPECT_TRUE(shown.entries.contains(QStringLiteral("Create 3D Preset With Layer Properties")));
    Select({{TypeEffect3DLayer, {sparks->ID()}}, {TypeAssetLayer, {layer->ID()}}});
    shown = MenuShownBy([&] { actions.BuildContextMenu(TypeEffect3DLayer, nullptr, at); });
    EXPECT_FALSE(shown.entries.contains(QStringLiteral("Create 3D Preset")));
    EXPECT_FALSE(shown.entries.contains(QStringLiteral("Create 3D Preset With Layer Properties")));

    // Saved with the layer's properties: the file reads back and is announced.
    QStringList inserted;
    QObject::connect(document->Signals().get(), &KespSignals::PresetInserted,
                     [&](const QString& path) { inserted << path; });
    Select({{TypeEffect3DLayer, {sparks->ID()}}});
    zdtest::AnswerFileDialog([&](QFileDialog* dialog) { zdtest::AcceptFileName(dialog, presets.Path("Sparks.cvpr")); },
                             [&] { actions.PresetActions().create3DPresetWithLayerProperties->trigger(); });
    ASSERT_EQ(inserted, QStringList{presets.Path("Sparks.cvpr")});
    XmlDocument reread;
    EXPECT_EQ(reread.ReadFile(presets.Path("Sparks.cvpr")), XmlDocument::ReadOk);
    // Two 3D effect layers selected: nothing is asked.
    Select({{TypeEffect3DLayer, {sparks->ID(), layer->ID()}}});
    bool asked = false;
    zdtest::AnswerFileDialog(
        [&](QFileDialog* dialog) {
            // Runs only if a dialog appears. It is rejected then, so a wrong result shows up as a
            // failed check and not as a dialog left waiting.
            asked = true;
            dialog->reject();
        },
        [&] { actions.PresetActions().create3DPreset->trigger(); });
    EXPECT_FALSE(asked);
}

// Both 3D preset actions are tried against a folder that refuses files, and one of them against a
// folder deleted while the dialog is open. Each failure must give its own message, leave no file
// and send no inserted signal.
TEST_F(EffectActionsInPanel, AThreeDPresetThatCannotBeWrittenSaysSoAndAnnouncesNothing)
{
    CompositionActions& actions = *model->Actions();
    const auto sparks = AddLayer(Effect3DLayer::Create(
        L"Sparks", Abstract3DEffect::Create(qvtl::QvID::Generate(), L"Sparks"), 640, 360, 0, 100));
    QStringList inserted;
    QObject::connect(document->Signals().get(), &KespSignals::PresetInserted,
                     [&](const QString& path) { inserted << path; });
    const QString gone = presets.Path("Gone3D");
    struct Case {
        const char* what;
        QAction* action;
        // The file chosen, and what happens to its folder once the dialog has answered.
        QString file;
        bool removeFolder;
        QString message;
    };
    const Case cases[] = {
        // The file system refuses files there, whoever runs the program.
        {"a folder nobody can write into", actions.PresetActions().create3DPreset, "/proc/zd-sparks.cvpr", false,
         "Unable to write preset file."},
        {"with the layer's properties, a folder nobody can write into",
         actions.PresetActions().create3DPresetWithLayerProperties, "/proc/zd-sparks-layer.cvpr", false,
         "Unable to write preset file."},
        {"the folder deleted meanwhile", actions.PresetActions().create3DPreset, QDir(gone).filePath("Late.cvpr"), true,
         "Unable to retrieve the choosen path, the preset will not be saved."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.action);
        // Made anew for every case, as the last one deletes it. The cases that write to /proc do
        // not use it.
        ASSERT_TRUE(QDir().mkpath(gone));
        Select({{TypeEffect3DLayer, {sparks->ID()}}});
        // Has to exist before the action is triggered, because the message box opens during the
        // trigger and would otherwise wait for an answer.
        zdtest::BoxAnswerer boxes(QMessageBox::Ok);
        zdtest::AnswerFileDialog(
            [&](QFileDialog* dialog) {
                if (c.removeFolder)
                    QDir(gone).removeRecursively();
                zdtest::AcceptFileName(dialog, c.file);
            },
            [&] { c.action->trigger(); });
        // Comparing the whole list also shows that exactly one box was opened.
        EXPECT_EQ(boxes.texts, QStringList{c.message});
        EXPECT_FALSE(QFileInfo::exists(c.file));
        EXPECT_TRUE(inserted.isEmpty());
    }
}

// The menu offers the conversion to the box mode the text does not have. The test picks it by
// keyboard, sees the offered entry change to the opposite one and undoes the step.
TEST_F(KeyFrameActionsInPanel, ATextLayersMenuConvertsItsBoxAndOffersTheLayerEntries)
{
    CompositionActions& actions = *model->Actions();
    const QPoint at = host.mapToGlobal(QPoint(40, 40));
    // AddLayer is used here for text, camera and effect layers, so its result is cast back to
    // reach the text box. The cast is unchecked and holds because the layer made on this line is a
    // TextLayer.
    const auto text = std::static_pointer_cast<TextLayer>(AddLayer(TextLayer::Create(L"Title", 200, 50, 0, 40)));
    ASSERT_EQ(text->Text()->Mode(), TextBox::TextMode_Point);
    Select({{TypeAssetLayer + 6, {text->ID()}}});
    Stack().clear();

    ShownMenu shown = MenuShownBy([&] { actions.BuildContextMenu(TypeAssetLayer + 6, nullptr, at); },
                                  QStringLiteral("Convert to Paragraph Text"));
    ASSERT_TRUE(shown.opened);
    for (const char* entry : {"Convert to Paragraph Text", "Speed/Duration", "Reset", "Remove", "Rename"})
        EXPECT_TRUE(shown.entries.contains(QString::fromLatin1(entry)))
            << entry << " in " << shown.entries.join(", ").toStdString();
    // Only the other kind of box is offered; maps belong to 3D model layers.
    for (const char* entry : {"Convert to Point Text", "Import Maps", "Unpublish"})
        EXPECT_FALSE(shown.entries.contains(QString::fromLatin1(entry))) << entry;
    // Polls instead of comparing once, since the picked action may take effect some event loop
    // turns after the menu has closed.
    QTRY_COMPARE(text->Text()->Mode(), TextBox::TextMode_Paragraph);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Convert Text Box Mode"));

    shown = MenuShownBy([&] { actions.BuildContextMenu(TypeAssetLayer + 6, nullptr, at); });
    EXPECT_TRUE(shown.entries.contains(QStringLiteral("Convert to Point Text")));
    EXPECT_FALSE(shown.entries.contains(QStringLiteral("Convert to Paragraph Text")));
    // An asset layer offers neither conversion.
    Select({{TypeAssetLayer, {layer->ID()}}});
    shown = MenuShownBy([&] { actions.BuildContextMenu(TypeAssetLayer, nullptr, at); });
    EXPECT_FALSE(shown.entries.contains(QStringLiteral("Convert to Point Text")));
    EXPECT_FALSE(shown.entries.contains(QStringLiteral("Convert to Paragraph Text")));
    EXPECT_TRUE(shown.entries.contains(QStringLiteral("Speed/Duration")));
    // The conversion is the one step on the stack. Opening the menu again in between added none,
    // so this undo reaches it.
    Stack().undo();
    EXPECT_EQ(text->Text()->Mode(), TextBox::TextMode_Point);
}

// Uses the menu made for a single property row. Publish and Unpublish are two entries of which one
// is shown at a time, depending on the row's published state.
TEST_F(KeyFrameActionsInPanel, APropertyRowsMenuPublishesAndUnpublishesItsRow)
{
    CompositionActions& actions = *model->Actions();
    const QPoint at = host.mapToGlobal(QPoint(40, 40));
    // A precondition of the test: the row has to be publishable for the Publish entry to be
    // expected at all.
    ASSERT_TRUE(opacityRow->ItemFlags() & TreeItem::ItemPublishable);
    Select({{TypePropertyRow, {opacityRow->ID()}}});
    Stack().clear();
    // Reads the entries without opening the menu, so the menu must already have its final
    // visibility when PropertyRowMenu returns it.
    const auto entriesOf = [](QMenu* menu) {
        QStringList entries;
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && action->isVisible())
                entries.append(action->text());
        return entries;
    };
    QMenu* menu = actions.PropertyRowMenu();
    EXPECT_EQ(entriesOf(menu),
              (QStringList{"Cut", "Copy", "Paste", "Reset", "Remove", "Toggle Keyframe(s)", "Previous Keyframe",
                           "Next Keyframe", "Temporal Interpolation", "Spatial Interpolation", "Publish"}));
    // The result is not kept. Whether the entry was really picked shows in the row's state on the
    // next line.
    MenuShownBy([&] { menu->exec(at); }, QStringLiteral("Publish"));
    QTRY_VERIFY(opacityRow->State() & TreeItem::StatePublished);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Publish Properties"));
    // Asked for again after the change, so that the menu is brought in line with the row's new
    // state before its entries are read.
    menu = actions.PropertyRowMenu();
    const QStringList now = entriesOf(menu);
    EXPECT_TRUE(now.contains(QStringLiteral("Unpublish")));
    EXPECT_FALSE(now.contains(QStringLiteral("Publish")));
    MenuShownBy([&] { menu->exec(at); }, QStringLiteral("Unpublish"));
    QTRY_VERIFY(!(opacityRow->State() & TreeItem::StatePublished));
    // Unpublishing is a new step and does not take back the first one, so the stack holds two.
    EXPECT_EQ(Stack().count(), 2);
}
