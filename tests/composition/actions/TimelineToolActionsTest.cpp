// The time, view and tool actions of a composite-shot panel: their commands and keys from the
// shortcut set, the usage-reporting marks of the tools, the tool group and "Snapping" following
// and setting the shot, the value graph's auto zoom and "Add to Export" opening the export panel.

#include "support/ShotModelFixture.h"

#include "common/CommandProcessor.h"
#include "common/DataField.h"
#include "common/FieldChangeMsg.h"
#include "common/PanelType.h"
#include "common/ShortcutsController.h"
#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "composition/actions/CompositionActions.h"
#include "composition/actions/TimelineActionSet.h"
#include "composition/actions/ToolActionSet.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/TextLayer.h"
#include "exporter/ExportTask.h"
#include "exporter/ExportTaskManager.h"
#include "widgets/ExportCompositionActionGroup.h"

#include <QAction>
#include <QActionGroup>
#include <QSignalSpy>
#include <QUndoStack>
#include <QWidget>

#include <gtest/gtest.h>

using namespace kesp::ui;
using namespace kesp::ui::common;
using kesp::ui::composition::CompositionActions;

namespace {

// Builds the action collection on a fixture shot and compares the actions' state with that of the
// shot and the model, in both directions. The shortcut set and the signal hub are put into the
// document before the collection is created.
class TimelineToolActionsTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        BuildShot(0, 100);
        document->SetShortcutsController(ShortcutsController::Create(5000, true));
        // The hub through which the panels reach one another. The export tests listen on it to see
        // which panel is opened.
        document->SetSignalSlotController(std::make_shared<SignalSlotController>());
        actions = CompositionActions::Create(model, &panel, shot->ID());
    }
    void TearDown() override { actions.reset(); }
    QAction* Action(CompositionActions::ActionId id) const { return actions->Action(id); }
    // Sends the message that tells the model one field of the shot has changed. It changes nothing
    // itself, so a test sets the shot's value first.
    void PostShotField(int field)
    {
        FieldChangeMsg change;
        change.type = TypeCompositionAsset;
        change.id = shot->ID();
        // The message holds the object as its base type, which the receiver reads together with
        // the type, identifier and field.
        change.object = std::static_pointer_cast<kesp::ledra::AbstractAsset>(shot);
        change.field = field;
        model->Notify(change);
    }

    QWidget panel;
    std::shared_ptr<CompositionActions> actions;
};

} // namespace

TEST_F(TimelineToolActionsTest, CommandsKeysAndMarks)
{
    // A null event name means that the action carries no usage mark; only the four tools have one.
    struct Row {
        CompositionActions::ActionId id;
        const char* text;
        const char* keys; // the shortcut set's, "" for none
        const char* eventName;
    };
    const Row rows[] = {
        {CompositionActions::JumpToTimeAction, "Jump To Time", "Ctrl+J", nullptr},
        {CompositionActions::IncrementScale, "Increment Scale", "Ctrl++", nullptr},
        {CompositionActions::DecrementScale, "Decrement Scale", "Ctrl+-", nullptr},
        {CompositionActions::ScrollToPlayhead, "Scroll To Playhead", "Ctrl+Home", nullptr},
        {CompositionActions::SetToContents, "Set To Contents", "P", nullptr},
        {CompositionActions::SetToView, "Set To View", "", nullptr},
        {CompositionActions::CompositionProperties, "Composite shot properties", "", nullptr},
        {CompositionActions::ValueGraph, "Value Graph", "", nullptr},
        {CompositionActions::GraphAutoZoom, "Graph Auto Zoom", "", nullptr},
        {CompositionActions::CreateTimelineCache, "Create Timeline Cache", "", nullptr},
        {CompositionActions::CreateTimelineCacheInOut, "Create Timeline Cache for In-to-Out Area", "", nullptr},
        {CompositionActions::ClearTimelineCache, "Clear Timeline Cache", "", nullptr},
        {CompositionActions::SelectionTool, "Selection Tool", "V", "composition selection tool clicked"},
        {CompositionActions::DragTool, "Drag Tool", "H", "composition drag tool clicked"},
        {CompositionActions::SliceTool, "Slice Tool", "C", "composition slice tool clicked"},
        {CompositionActions::RateStretchTool, "Rate Stretch Tool", "S", "composition rate stretch tool clicked"},
        {CompositionActions::Snapping, "Snapping", "Shift+S", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        QAction* action = Action(row.id);
        ASSERT_TRUE(action);
        EXPECT_EQ(action->text(), row.text);
        // For a row without keys this compares with an empty key sequence, so a key assigned by
        // mistake fails as well.
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(row.keys)));
        EXPECT_EQ(action->shortcutContext(), Qt::WidgetWithChildrenShortcut);
        EXPECT_TRUE(panel.actions().contains(action));
        // The mark and the event name go together: either both are set or the mark is false and
        // the name empty.
        EXPECT_EQ(action->property("track-action").toBool(), row.eventName != nullptr);
        EXPECT_EQ(action->property("tracked-action-event-name").toString(),
                  row.eventName ? QString::fromLatin1(row.eventName) : QString());
    }
    // The table compares only the first key, which is all that shortcut() returns. This action has
    // a second one.
    EXPECT_EQ(Action(CompositionActions::IncrementScale)->shortcuts().size(), 2);
    EXPECT_TRUE(Action(CompositionActions::Snapping)->property("trigger-on-mouse-down").toBool());
    // The controller finds an action by its command number and the shot's identifier, so panels of
    // different shots can each have an action for the same command. This one is registered
    // although it has no key.
    EXPECT_EQ(document->ShortcutsController()->FindAction(1103, shot->ID()), Action(CompositionActions::SetToView));
    EXPECT_EQ(Action(CompositionActions::ValueGraph)->toolTip(), "Display the value graph.");
    EXPECT_EQ(Action(CompositionActions::GraphAutoZoom)->toolTip(), "Auto zoom the value graph.");

    // The transport commands are the viewer's: none of the collection's actions carries them.
    for (QAction* action : actions->ControlPanelActions())
        EXPECT_TRUE(action->text() != "Play" && action->text() != "Go To Start") << action->text().toStdString();
}

TEST_F(TimelineToolActionsTest, ToolsAndSnappingFollowAndSetTheShot)
{
    QAction* selection = Action(CompositionActions::SelectionTool);
    QAction* slice = Action(CompositionActions::SliceTool);
    // Set through the model and not by a click, so the check mark has to follow a change that came
    // from elsewhere. 1002 checks the slice tool, and 1000 below belongs to the selection tool.
    model->SetTimelineTool(1002);
    EXPECT_TRUE(slice->isChecked());
    EXPECT_FALSE(selection->isChecked());
    // The second pass triggers a tool that is already checked. It must stay checked, since a plain
    // toggle would switch it off and leave no tool active.
    for (int pass = 0; pass < 2; ++pass) {
        selection->trigger();
        EXPECT_TRUE(selection->isChecked()) << pass;
        EXPECT_FALSE(slice->isChecked()) << pass;
        EXPECT_EQ(model->TimelineTool(), 1000) << pass;
    }
    // A tool id no action carries changes nothing.
    model->SetTimelineTool(1005);
    // The last valid tool stays checked, so the group never ends up with nothing checked because
    // of an unknown number.
    EXPECT_TRUE(selection->isChecked());

    QAction* snapping = Action(CompositionActions::Snapping);
    const kesp::ledra::SnapMode first = shot->TimelineSnapMode();
    // The steps below rely on snapping being on at the start, so the test stops if it is not.
    ASSERT_EQ(first, kesp::ledra::SnapMode_On);
    EXPECT_TRUE(snapping->isChecked());
    snapping->trigger();
    EXPECT_EQ(shot->TimelineSnapMode(), kesp::ledra::SnapMode_Off);
    EXPECT_FALSE(snapping->isChecked());
    snapping->trigger();
    EXPECT_EQ(shot->TimelineSnapMode(), first);
    EXPECT_TRUE(snapping->isChecked());
    // Neither the choice of a tool nor snapping is an edit of the shot, so undo must not step
    // through them.
    EXPECT_EQ(document->CommandProcessor().UndoStack()->count(), 0);

    // Another panel turning snapping off and on: field 2619 moves the check.
    shot->SetTimelineSnapMode(kesp::ledra::SnapMode_Off);
    // The action takes its check mark from the shot when this message arrives, which is how a
    // change made outside this panel gets here.
    PostShotField(FieldCompositeShotTimelineSnapMode);
    EXPECT_FALSE(snapping->isChecked());
    shot->SetTimelineSnapMode(kesp::ledra::SnapMode_On);
    PostShotField(FieldCompositeShotTimelineSnapMode);
    EXPECT_TRUE(snapping->isChecked());
}

TEST_F(TimelineToolActionsTest, GraphAutoZoomIsEnabledOnlyWithTheValueGraphAndKeepsItsCheck)
{
    QAction* graph = Action(CompositionActions::ValueGraph);
    QAction* autoZoom = Action(CompositionActions::GraphAutoZoom);
    EXPECT_FALSE(graph->isChecked());
    EXPECT_FALSE(autoZoom->isEnabled());
    // Checked while it can't be used yet: being enabled follows the value graph, and the check
    // mark is a setting of its own.
    EXPECT_TRUE(autoZoom->isChecked());
    graph->trigger();
    EXPECT_TRUE(autoZoom->isEnabled());
    // Works only because the graph was switched on just before, as a disabled action ignores a
    // trigger.
    autoZoom->trigger();
    EXPECT_FALSE(autoZoom->isChecked());
    graph->trigger();
    EXPECT_FALSE(autoZoom->isEnabled());
    // Switching the graph off disables the action without changing its check mark, so the choice
    // is still there when the graph comes back.
    EXPECT_FALSE(autoZoom->isChecked());
}

TEST_F(TimelineToolActionsTest, AddToExportOpensAndActivatesTheExportPanelFirstEvenWithNoLayer)
{
    SignalSlotController* hub = document->SignalSlotController().get();
    // Both signals write into one list, so their order can be checked and not only that they were
    // sent.
    QStringList seen;
    QObject::connect(hub, &SignalSlotController::SignalOpenPanelFromType, &panel,
                     [&](int32_t type) { seen.append(QStringLiteral("open %1").arg(type)); });
    // This signal has several forms, so the one that takes a panel type has to be named.
    QObject::connect(hub, qOverload<PanelType>(&SignalSlotController::SignalSetPanelActive), &panel,
                     [&](PanelType type) { seen.append(QStringLiteral("active %1").arg(int(type))); });
    // Sends the group's own signal with an empty set of layers, as if the command had been chosen
    // with nothing to export.
    emit actions->TimelineActions().exportGroup->ExportLayers({});
    // Exactly one opening, followed by one activation of the same panel. A panel has to be open
    // before it can be made active.
    EXPECT_EQ(seen, QStringList({"open 2057", "active 2057"}));
}

TEST_F(TimelineToolActionsTest, AddToExportQueuesOneTaskPerExportableLayerAfterOpeningThePanel)
{
    auto exports = std::make_shared<kesp::ui::exporter::ExportTaskManager>(document->ProductEdition(), nullptr);
    // Keeps the test from writing a queue file to disk.
    exports->SetWritesQueueFile(false);
    exports->SetProject(project);
    // The manager must be in the document before the signal is sent, since the tasks are queued
    // there.
    document->SetExportTaskManager(exports);
    const auto title = AddLayer(kesp::ledra::TextLayer::Create(L"Title", 200, 50, 10, 60));
    SignalSlotController* hub = document->SignalSlotController().get();
    // Notes the length of the queue each time a panel is opened, which shows both how often that
    // happens and what was queued by then.
    std::vector<std::size_t> tasksWhenOpened;
    QObject::connect(hub, &SignalSlotController::SignalOpenPanelFromType, &panel,
                     [&](int32_t) { tasksWhenOpened.push_back(exports->Tasks().size()); });
    // Both layers have something to export: one task each, queued once the
    // panel was opened.
    emit actions->TimelineActions().exportGroup->ExportLayers(
        std::set<std::shared_ptr<kesp::ledra::AbstractLayer>>{layer, title});
    // One entry with the value 0: a single opening, at a moment when no task was queued. Queueing
    // first would give 2 here.
    EXPECT_EQ(tasksWhenOpened, std::vector<std::size_t>{0});
    QStringList names;
    for (const auto& task : exports->Tasks())
        names << task->Name();
    EXPECT_EQ(names.size(), 2);
    // The layers come in a set ordered by pointer, so the order of the tasks can differ from run
    // to run. Joining the names lets the check look for the title in either place.
    EXPECT_TRUE(names.join(QLatin1Char(' ')).contains(QStringLiteral("Title"))) << names.join(", ").toStdString();
}
