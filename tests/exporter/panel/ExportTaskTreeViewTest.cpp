// The export queue list under Xvfb, bound to a real export task manager: rows follow the
// manager, the commands' enable rules, removal, warnings and the preset column's choice.

#include "exportpanel/ExportTaskTreeView.h"

#include "common/MimeFormat.h"
#include "common/ShortcutsController.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/GradeLayer.h"
#include "engines/ledra/layers/LightLayer.h"
#include "engines/ledra/layers/PointLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "exporter/ExportPresetManager.h"
#include "exporter/ExportTask.h"
#include "exporter/presets/ExportPreset.h"
#include "exportpanel/ExportPresetComboBox.h"
#include "exportpanel/ExportTaskActions.h"
#include "exportpanel/ExportTaskDurationEditorWidget.h"
#include "exportpanel/ExportTaskItemDelegate.h"
#include "exportpanel/ExportTaskItemModel.h"
#include "widgets/AsyncTaskProgressBar.h"

#include "PresetFolderTest.h"
#include "support/BoxAnswerer.h"
#include "support/ExportTaskElement.h"
#include "support/FileDialogAnswer.h"
#include "support/PausableTask.h"
#include "support/SequenceClipsFixture.h"
#include "support/TempFolder.h"
#include "support/WriteFile.h"

#include <QAction>
#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTranslator>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <memory>

using kesp::ui::common::AsyncTask;
using kesp::ui::common::AsyncTaskQueue;
using kesp::ui::exporter::ExportPresetManager;
using kesp::ui::exporter::ExportTask;
using kesp::ui::exporter::ExportTaskActions;
using kesp::ui::exporter::ExportTaskManager;
using kesp::ui::exporter::ExportTaskPtr;
using kesp::ui::exporter::ExportTaskTreeView;

namespace {

// Fixture that builds the manager, presets and actions but leaves the view to Show(). A test can
// thus queue tasks and set their states first, and then check that a view bound later picks them
// up.
class ExportTaskTreeViewTest : public zdtest::PresetFolderTest {
protected:
    void SetUp() override
    {
        // The base set-up runs before the preset manager is created, and TearDown runs the base
        // clean-up last, in mirrored order.
        PresetFolderTest::SetUp();
        shortcuts = kesp::ui::common::ShortcutsController::Create(5000, true);
        actions = std::make_shared<ExportTaskActions>(*shortcuts);
        presets = std::make_shared<ExportPresetManager>();
        manager = std::make_shared<ExportTaskManager>(5000, nullptr);
        manager->SetPresetManager(presets);
        // The tests start from a suspended queue, which the manager reaches only after a while.
        // Without this wait, checks of the commands' enable rules could run while the queue is
        // still in another state.
        QTRY_COMPARE(manager->Queue().CurrentState(), AsyncTaskQueue::State_Suspended);
    }

    void Show()
    {
        view = std::make_unique<ExportTaskTreeView>();
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->SetExportTaskActions(actions);
        view->SetExportTaskManager(manager);
        view->resize(900, 300);
        view->show();
        // Checks of EmptyHint()->isVisible() and of row heights need a window that is really on
        // screen, so Show() returns only after it is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    // Queues a plain task and returns it. With a preset, the link is made on both sides, the
    // task's preset and the preset's task list, before the manager sees the task. Tests that count
    // Preset Tasks() rely on the second half.
    std::shared_ptr<ExportTask> AddTask(const QString& name, const QString& path,
                                        const kesp::ui::exporter::ExportPresetPtr& preset = nullptr)
    {
        auto task = std::make_shared<ExportTask>(name, "", path);
        if (preset) {
            task->SetPreset(preset);
            preset->AddTask(task);
        }
        manager->AppendTask(task);
        return task;
    }

    // Adds a preset of the given type to this fixture's manager. The result can be null, so tests
    // that depend on it assert it first.
    kesp::ui::exporter::ExportPresetPtr SavedPreset(const QString& type) { return AddPreset(*presets, type); }

    // Replaces the selection with the rows of the given tasks. An empty list leaves nothing
    // selected.
    void Select(const std::vector<ExportTaskPtr>& tasks)
    {
        view->clearSelection();
        // Each row is added to what is already selected, which is why the old selection is cleared
        // first. The Rows flag widens each index to its whole row, as a click in the list would.
        for (const ExportTaskPtr& task : tasks)
            view->selectionModel()->select(view->Model()->IndexFromTask(task),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    void TearDown() override
    {
        // The view goes first because it is bound to the manager, then the manager, and the base
        // clean-up last.
        view.reset();
        manager.reset();
        PresetFolderTest::TearDown();
    }

    zdtest::TempFolder temp;
    // Members are destroyed in reverse order of declaration. The actions are built from a
    // reference to this controller, so it must stay declared above them.
    std::shared_ptr<kesp::ui::common::ShortcutsController> shortcuts;
    std::shared_ptr<ExportTaskActions> actions;
    std::shared_ptr<ExportPresetManager> presets;
    std::shared_ptr<ExportTaskManager> manager;
    std::unique_ptr<ExportTaskTreeView> view;
};

} // namespace

TEST_F(ExportTaskTreeViewTest, TheNineActionsStartDisabledInMenuOrder)
{
    // A null action stands for a separator. The order of the rows is the order expected in the
    // menu.
    const struct {
        QAction* action;
        const char* text;
        const char* objectName;
        Qt::ShortcutContext context;
    } rows[] = {
        {actions->SaveOutputAsAction(), "Save Output As...", "", Qt::WidgetWithChildrenShortcut},
        {actions->RevealOutputAction(), "Reveal Output", "", Qt::WindowShortcut},
        {nullptr, "", "", Qt::WindowShortcut},
        {actions->DuplicateTasksAction(), "Duplicate Task(s)", "duplicate", Qt::WidgetWithChildrenShortcut},
        {actions->ForceStartAction(), "Force Start", "", Qt::WindowShortcut},
        {nullptr, "", "", Qt::WindowShortcut},
        {actions->RemoveTasksAction(), "Remove Task(s)", "remove", Qt::WidgetWithChildrenShortcut},
        {actions->RemoveFinishedTasksAction(), "Remove Finished Task(s)", "", Qt::WindowShortcut},
        {nullptr, "", "", Qt::WindowShortcut},
        {actions->StartExportingAction(), "Start Exporting", "", Qt::WidgetWithChildrenShortcut},
        {nullptr, "", "", Qt::WindowShortcut},
        {actions->SelectAllAction(), "Select All", "selectAll", Qt::WidgetWithChildrenShortcut},
        {actions->CollapseAllAction(), "Collapse All", "", Qt::WindowShortcut},
    };
    const QList<QAction*> menu = actions->Menu()->actions();
    // Nine actions and four separators make 13 entries. The size is asserted because the loop uses
    // the menu position as an index into the rows.
    ASSERT_EQ(menu.size(), int(std::size(rows)));
    for (int i = 0; i < menu.size(); ++i) {
        SCOPED_TRACE(i);
        if (!rows[i].action) {
            EXPECT_TRUE(menu[i]->isSeparator());
            continue;
        }
        EXPECT_EQ(menu[i], rows[i].action);
        EXPECT_EQ(menu[i]->text(), rows[i].text);
        EXPECT_EQ(menu[i]->objectName(), rows[i].objectName);
        EXPECT_EQ(menu[i]->shortcutContext(), rows[i].context);
        // No view has been shown and no manager bound at this point, so no command has anything to
        // work on.
        EXPECT_FALSE(menu[i]->isEnabled());
    }
    // The three shortcut commands carry the built-in keys.
    EXPECT_EQ(actions->DuplicateTasksAction()->shortcut(), QKeySequence("Ctrl+D"));
    EXPECT_EQ(actions->RemoveTasksAction()->shortcut(), QKeySequence(Qt::Key_Delete));
    EXPECT_EQ(actions->SelectAllAction()->shortcut(), QKeySequence("Ctrl+A"));
}

TEST_F(ExportTaskTreeViewTest, RowsFollowTheManagerAndTheHintTheEmptyQueue)
{
    // Queued before the view exists, so its row can come only from the view reading the manager's
    // present tasks when it is bound.
    auto before = AddTask("Before", "");
    Show();
    EXPECT_EQ(view->Model()->rowCount(), 1);
    EXPECT_FALSE(view->EmptyHint()->isVisible());
    // Every row has its progress bar.
    EXPECT_NE(qobject_cast<kesp::ui::common::AsyncTaskProgressBar*>(
                  view->indexWidget(view->Model()->IndexFromTask(before).siblingAtColumn(3))),
              nullptr);

    // Removing the last task brings the hint back at once; no event loop turn is needed between
    // the call and the checks.
    manager->RemoveTask(before);
    EXPECT_EQ(view->Model()->rowCount(), 0);
    EXPECT_TRUE(view->EmptyHint()->isVisible());
    EXPECT_TRUE(view->EmptyHint()->text().startsWith("To queue an export, click the 'Export Content Area'"));

    auto first = AddTask("First", "");
    auto second = AddTask("Second", "");
    EXPECT_FALSE(view->EmptyHint()->isVisible());
    // A new row is selected alone.
    EXPECT_EQ(view->SelectedTasks(7), std::vector<ExportTaskPtr>{second});
    EXPECT_EQ(view->Model()->index(1, 0).data().toString(), "Second");
    EXPECT_TRUE(actions->StartExportingAction()->isEnabled());
    EXPECT_TRUE(actions->SelectAllAction()->isEnabled());
    // Neither task has ended, so there is nothing for this command to remove, although the queue
    // is not empty.
    EXPECT_FALSE(actions->RemoveFinishedTasksAction()->isEnabled());
}

TEST_F(ExportTaskTreeViewTest, ForceStartAndSaveOutputAsNeedASuspendedQueue)
{
    // Pausable tasks are used because the test later needs one that stays in the started state
    // while the other still waits.
    auto first = std::make_shared<zdtest::PausableTask>();
    auto second = std::make_shared<zdtest::PausableTask>();
    manager->AppendTask(first);
    manager->AppendTask(second);
    Show();
    const struct {
        std::vector<ExportTaskPtr> selected;
        bool forceStart;
    } cases[] = {{{first}, true}, {{first, second}, false}, {{}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected.size());
        Select(c.selected);
        EXPECT_EQ(actions->ForceStartAction()->isEnabled(), c.forceStart);
        EXPECT_EQ(actions->SaveOutputAsAction()->isEnabled(), !c.selected.empty());
        EXPECT_EQ(actions->RemoveTasksAction()->isEnabled(), !c.selected.empty());
        // Neither task has finished, so no selection here offers an output to reveal.
        EXPECT_FALSE(actions->RevealOutputAction()->isEnabled());
    }

    // While the queue exports neither is offered.
    actions->StartExportingAction()->trigger();
    QTRY_COMPARE(manager->Queue().CurrentState(), AsyncTaskQueue::State_Ready);
    QTRY_COMPARE(first->CurrentState(), AsyncTask::State_Started);
    // The second task is selected since the first is the one running. The commands below are thus
    // refused because of the queue's state and not because the task itself has started.
    Select({second});
    EXPECT_FALSE(actions->ForceStartAction()->isEnabled());
    EXPECT_FALSE(actions->SaveOutputAsAction()->isEnabled());
    QTRY_VERIFY(actions->StartExportingAction()->isEnabled());

    // "Start Exporting" suspends a running queue and waits for it.
    actions->StartExportingAction()->trigger();
    // The command is disabled inside the trigger and comes back only when the queue has reported
    // itself suspended, so it cannot be triggered a second time in between.
    EXPECT_FALSE(actions->StartExportingAction()->isEnabled());
    QTRY_COMPARE(manager->Queue().CurrentState(), AsyncTaskQueue::State_Suspended);
    QTRY_VERIFY(actions->StartExportingAction()->isEnabled());
}

TEST_F(ExportTaskTreeViewTest, RemovingFinishedPendingAndRunningTasks)
{
    // The three tasks stand for the three ways a removal can go: one has ended, one is running and
    // one has not begun.
    auto finished = AddTask("Finished", "");
    finished->AsyncTask::SetCurrentState(AsyncTask::State_Finished);
    auto running = std::make_shared<zdtest::PausableTask>();
    manager->AppendTask(running);
    auto pending = AddTask("Pending", "");
    Show();
    // Starts this one task while the queue stays suspended, so the pending task is not picked up
    // as well.
    ASSERT_TRUE(manager->StartTaskNow(running));
    QTRY_COMPARE(running->CurrentState(), AsyncTask::State_Started);
    EXPECT_TRUE(actions->RemoveFinishedTasksAction()->isEnabled());

    // "No" keeps everything.
    Select({finished, running, pending});
    {
        // The answerer replies to the question for as long as it lives and records the text. The
        // block ends its life before the one that answers "Yes" is made.
        zdtest::BoxAnswerer no(QMessageBox::No);
        actions->RemoveTasksAction()->trigger();
        ASSERT_EQ(no.texts, QStringList{"Are you sure you want to cancel and remove the selected task(s)?"});
    }
    EXPECT_EQ(view->Model()->rowCount(), 3);

    // Selected afresh, so the second attempt works on the same three tasks whatever the first one
    // left selected.
    Select({finished, running, pending});
    zdtest::BoxAnswerer yes(QMessageBox::Yes);
    actions->RemoveTasksAction()->trigger();
    // The finished and the pending task go at once; the running one once it has cancelled.
    EXPECT_FALSE(view->Model()->IndexFromTask(finished).isValid());
    // A pending task is cancelled within the call, but its row is only waited for below. The
    // running task first passes through State_Canceling, because its work has to stop before it
    // can go.
    EXPECT_EQ(pending->CurrentState(), AsyncTask::State_Cancelled);
    EXPECT_EQ(running->CurrentState(), AsyncTask::State_Canceling);
    QTRY_VERIFY(!view->Model()->IndexFromTask(pending).isValid());
    QTRY_VERIFY(!view->Model()->IndexFromTask(running).isValid());
    // With the third row gone the queue is empty, and the hint must return although the removals
    // ended at different times.
    EXPECT_TRUE(view->EmptyHint()->isVisible());
}

TEST_F(ExportTaskTreeViewTest, RemoveFinishedTakesEveryEndedTaskWithoutAsking)
{
    auto done = AddTask("Done", "");
    // A failed task counts as ended just like a finished one, so both go and only the waiting task
    // keeps its row.
    auto failed = AddTask("Failed", "");
    auto waiting = AddTask("Waiting", "");
    done->AsyncTask::SetCurrentState(AsyncTask::State_Finished);
    failed->AsyncTask::SetCurrentState(AsyncTask::State_Error);
    Show();
    ASSERT_TRUE(actions->RemoveFinishedTasksAction()->isEnabled());
    actions->RemoveFinishedTasksAction()->trigger();
    EXPECT_EQ(view->Model()->rowCount(), 1);
    EXPECT_EQ(view->Model()->TaskFromIndex(view->Model()->index(0, 0)), waiting);
    // The command has used up what it works on, so it turns itself off while a waiting task is
    // still listed.
    EXPECT_FALSE(actions->RemoveFinishedTasksAction()->isEnabled());
}

TEST_F(ExportTaskTreeViewTest, WarningsBecomeSpannedRowsUnderAnExpandedTask)
{
    auto task = std::make_shared<zdtest::PausableTask>();
    manager->AppendTask(task);
    Show();
    const QModelIndex row = view->Model()->IndexFromTask(task);
    // The signal is emitted by the test itself and the rows are checked straight after, so they
    // must be added within the emit. One text with two lines gives two rows.
    emit task->Warning("first line\nsecond line");
    ASSERT_EQ(view->Model()->rowCount(row), 2);
    EXPECT_TRUE(view->isExpanded(row));
    // A warning has text in its first column alone. Spanning lets it run across the full width
    // instead of being cut at the width of the name column.
    EXPECT_TRUE(view->isFirstColumnSpanned(0, row));
    EXPECT_TRUE(view->isFirstColumnSpanned(1, row));
    // Select All takes the task rows only.
    actions->SelectAllAction()->trigger();
    // The list shows three rows at this point, the task and its two warnings, but the warnings are
    // not selectable and stay out.
    EXPECT_EQ(view->selectionModel()->selectedRows().size(), 1);
    actions->CollapseAllAction()->trigger();
    EXPECT_FALSE(view->isExpanded(row));
}

TEST_F(ExportTaskTreeViewTest, AFailedTaskReadBackShowsItsMessagesUntilItsNewRunStarts)
{
    // Builds a task as it comes back from a saved queue: a stored state of 10 and two stored
    // messages. It shows that the messages survive the reading while the state does not.
    kesp::ledra::XmlDocument document;
    ASSERT_TRUE(
        document.Read(zdtest::ExportTaskElement(2,
                                                "<Name>Harbour</Name><State>10</State><Warnings>"
                                                "<Warning>The render process crashed. Please try again.</Warning>"
                                                "<Warning>slow codec</Warning></Warnings>")));
    const auto task = ExportTask::ReadXml(document.RootElementNode());
    ASSERT_TRUE(task);
    task->SetRunner([](ExportTask&) {}); // the run stays starting
    manager->AppendTask(task);
    Show();
    const QModelIndex row = view->Model()->IndexFromTask(task);
    // The view receives a task that already has its messages, with no Warning signal to announce
    // them. It has to read them when it is bound, in the order they were stored.
    ASSERT_EQ(view->Model()->rowCount(row), 2);
    EXPECT_EQ(view->Model()->index(0, 0, row).data().toString(), "The render process crashed. Please try again.");
    EXPECT_EQ(view->Model()->index(1, 0, row).data().toString(), "slow codec");
    // The stored state is not taken over: the task is inactive again and can be started, as the
    // next step does.
    EXPECT_EQ(task->CurrentState(), AsyncTask::State_Inactive);

    task->Start();
    QTRY_COMPARE(task->CurrentState(), AsyncTask::State_Starting);
    // The rows of the earlier run go when the new run starts, before it has any message of its
    // own.
    EXPECT_EQ(view->Model()->rowCount(row), 0);
    emit task->Warning("offline media");
    // One row and not three: the new message follows on an emptied list, so old and new messages
    // are never mixed.
    ASSERT_EQ(view->Model()->rowCount(row), 1);
    EXPECT_EQ(view->Model()->index(0, 0, row).data().toString(), "offline media");
}

TEST_F(ExportTaskTreeViewTest, APresetChosenInASelectedRowAppliesToEverySelectedPendingTask)
{
    auto mp4 = SavedPreset("MP4");
    auto images = SavedPreset("ImageSequence");
    // Both presets are needed below, and a null one would make the comparisons meaningless, so the
    // test stops here without them.
    ASSERT_TRUE(mp4 && images);
    const QString folder = temp.Path("out");
    auto first = AddTask("First", folder + "/first.mp4", mp4);
    auto second = AddTask("Second", folder + "/second.mp4", mp4);
    auto third = AddTask("Third", folder + "/third.mp4", mp4);
    Show();

    Select({first, second});
    // Emits the model's request directly, with the name in capitals to show that the preset is
    // found regardless of case. The row it names is selected, so the change spreads to the second
    // task too.
    emit view->Model()->SetPresetFromName(first, images->Name().toUpper());
    EXPECT_EQ(first->Preset(), images);
    EXPECT_EQ(second->Preset(), images);
    EXPECT_EQ(third->Preset(), mp4);
    // The presets' own lists follow the change: three tasks began on mp4, two moved, and so two
    // and one are left.
    EXPECT_EQ(images->Tasks().size(), 2u);
    EXPECT_EQ(mp4->Tasks().size(), 1u);
    // The extension belongs to the preset. Moving to an image sequence takes ".mp4" off
    // "first.mp4", and moving back further down puts it on again.
    EXPECT_EQ(QFileInfo(first->ExportPath()).suffix(), "");
    EXPECT_EQ(view->Model()->IndexFromTask(first).siblingAtColumn(1).data().toString(), images->DisplayName());

    // The row's own preset box asks for the same change.
    auto* box = qobject_cast<kesp::ui::exporter::ExportPresetComboBox*>(
        view->indexWidget(view->Model()->IndexFromTask(first).siblingAtColumn(1)));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->CurrentPreset(), images);
    // The box must not take the keyboard focus, which stays with the list and its shortcuts.
    EXPECT_EQ(box->focusPolicy(), Qt::NoFocus);
    // Rows one and two are still selected, so a choice in the first row's box reaches the second
    // task as well. The box is searched by display name, which is what it lists.
    box->setCurrentIndex(box->findText(mp4->DisplayName()));
    EXPECT_EQ(first->Preset(), mp4);
    EXPECT_EQ(second->Preset(), mp4);
    EXPECT_EQ(QFileInfo(first->ExportPath()).suffix(), "mp4");

    // An unselected row changes alone; a name of no preset changes nothing.
    emit view->Model()->SetPresetFromName(third, images->Name());
    EXPECT_EQ(third->Preset(), images);
    EXPECT_EQ(second->Preset(), mp4);
    emit view->Model()->SetPresetFromName(third, "No such preset");
    EXPECT_EQ(third->Preset(), images);
}

namespace {

using zdtest::PresetTranslator;

/// The delegate's protected style set-up, reached through a member pointer of its own class.
struct OpenedTaskDelegate : kesp::ui::exporter::ExportTaskItemDelegate {
    // Naming the function through the derived class satisfies protected access. The pointer still
    // has the type of the class that declares the function, so it can be called on the view's
    // delegate, which is not an OpenedTaskDelegate.
    static constexpr auto InitStyleOption = &OpenedTaskDelegate::initStyleOption;
};

} // namespace

// Picking a shipped preset in a row's box asks once, by the preset's stored name and not by the
// translated one the box shows; cells under a widget draw no text.
TEST_F(ExportTaskTreeViewTest, TheRowsPresetBoxAsksOnceByTheStoredName)
{
    auto own = SavedPreset("MP4");
    auto shipped = AddPreset(*presets, "WAV", true);
    ASSERT_TRUE(own && shipped);
    PresetTranslator translator;
    // Installed before the view is built, so that the row's box is filled with translated names.
    QCoreApplication::installTranslator(&translator);
    auto task = AddTask("Task", temp.Path("out") + "/task.mp4", own);
    Show();
    const QModelIndex row = view->Model()->IndexFromTask(task);
    auto* box = qobject_cast<kesp::ui::exporter::ExportPresetComboBox*>(view->indexWidget(row.siblingAtColumn(1)));
    ASSERT_NE(box, nullptr);
    // The translator puts names in brackets, so the entry is found only if the box shows the
    // translated text. The signal checked below must nevertheless carry the name without brackets.
    const int shown = box->findText("[" + shipped->Name() + "]");
    ASSERT_GE(shown, 0);
    QStringList asked;
    // Declared after the list that the lambda fills, so it is destroyed first and takes the
    // connection with it before the list goes.
    QObject receiver;
    QObject::connect(view->Model().get(), &kesp::ui::exporter::ExportTaskItemModel::SetPresetFromName, &receiver,
                     [&](const ExportTaskPtr& from, const QString& name) {
                         EXPECT_EQ(from, task);
                         asked << name;
                     });
    box->setCurrentIndex(shown);
    // Comparing the whole list checks two things together: the stored name was sent, and it was
    // sent once.
    EXPECT_EQ(asked, QStringList({shipped->Name()}));
    EXPECT_EQ(task->Preset(), shipped);
    QCoreApplication::removeTranslator(&translator);

    auto* delegate = qobject_cast<kesp::ui::exporter::ExportTaskItemDelegate*>(view->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    // Column 0 is painted by the delegate, while columns 1 to 3 hold the preset box, the duration
    // editor and the progress bar.
    for (int column : {0, 1, 2, 3}) {
        SCOPED_TRACE(column);
        QStyleOptionViewItem option;
        option.initFrom(view.get());
        (delegate->*OpenedTaskDelegate::InitStyleOption)(&option, row.siblingAtColumn(column));
        const bool underWidget = view->indexWidget(row.siblingAtColumn(column)) != nullptr;
        EXPECT_EQ(underWidget, column != 0);
        // Where a widget covers the cell, text painted beneath could show through around it. The
        // delegate therefore clears both the text and the HasDisplay flag, but keeps the row
        // height of 23.
        EXPECT_EQ(option.text.isEmpty(), underWidget);
        EXPECT_EQ(bool(option.features & QStyleOptionViewItem::HasDisplay), !underWidget);
        EXPECT_EQ(delegate->sizeHint(option, row.siblingAtColumn(column)).height(), 23);
    }
}

namespace {

/// A task of a 30 frames-per-second clip as the queue file keeps it: content 0 to 300, in/out
/// `inFrame` to `outFrame`, exporting the in/out area.
std::shared_ptr<ExportTask> ClipTask(const char* name, int inFrame, int outFrame, const char* more = "")
{
    // The start and end frames repeat the in and out frames, as they would for a task that exports
    // its in/out area. Extra elements in `more` go last, for instance the frame at which a stopped
    // task left off.
    const QByteArray element = zdtest::ExportTaskElement(
        2,
        "<Name>" + QByteArray(name) + "</Name><ProjectName></ProjectName><ExportPath>/tmp/" + name
            + ".mp4</ExportPath><State>0</State><TimelineID>8a4c1d2e-1111-4222-8333-944455556666</TimelineID>"
              "<ClipID>1b2c3d4e-aaaa-4bbb-8ccc-dddddddddddd</ClipID><ClipName>"
            + name + "</ClipName><FrameRateValue>30</FrameRateValue><ContentEndFrame>300</ContentEndFrame><InFrame>"
            + QByteArray::number(inFrame) + "</InFrame><OutFrame>" + QByteArray::number(outFrame)
            + "</OutFrame><StartFrame>" + QByteArray::number(inFrame) + "</StartFrame><EndFrame>"
            + QByteArray::number(outFrame) + "</EndFrame>" + more);
    kesp::ledra::XmlDocument document;
    EXPECT_TRUE(document.Read(element)) << element.toStdString();
    // Declared outside the macro because the assignment is the statement being tested for
    // exceptions, and the result is needed after it.
    std::shared_ptr<ExportTask> task;
    EXPECT_NO_THROW(task = ExportTask::ReadXml(document.RootElementNode())) << element.toStdString();
    EXPECT_NE(task, nullptr) << element.toStdString();
    // The expectations above do not end the function, so a task that could not be read must be
    // kept from being dereferenced. The caller then gets null and asserts on it.
    if (task)
        task->SetExportArea(1);
    return task;
}

} // namespace

TEST_F(ExportTaskTreeViewTest, TheAreaToggleSwitchesAWaitingTasksRangeAndSavesTheQueue)
{
    auto preset = SavedPreset("MP4");
    // "narrower" can switch between 30 to 90 and the content of 0 to 300. For "whole" both areas
    // are 0 to 300, so a switch would change nothing and the button is off, while its preset stays
    // free.
    const struct {
        const char* name;
        int inFrame, outFrame;
        const char* more;
        bool canToggle, canPickPreset;
    } rows[] = {
        {"narrower", 30, 90, "", true, true},
        {"whole", 0, 300, "", false, true},
        // Stopped after 40 frames: it resumes where it stopped, so neither changes any more.
        {"rendered", 30, 90, "<CurrentFrame>40</CurrentFrame>", false, false},
    };
    std::vector<std::shared_ptr<ExportTask>> tasks;
    for (const auto& row : rows) {
        tasks.push_back(ClipTask(row.name, row.inFrame, row.outFrame, row.more));
        ASSERT_NE(tasks.back(), nullptr);
        tasks.back()->SetPreset(preset);
        manager->AppendTask(tasks.back());
    }
    Show();
    // Looks the editor up through the task's present index, and gives null if the duration cell
    // holds no such widget.
    const auto durationOf = [&](const std::shared_ptr<ExportTask>& task) {
        return qobject_cast<kesp::ui::exporter::ExportTaskDurationEditorWidget*>(
            view->indexWidget(view->Model()->IndexFromTask(task).siblingAtColumn(2)));
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        auto* duration = durationOf(tasks[i]);
        ASSERT_NE(duration, nullptr);
        // A checked button means the in/out area, which is the area each of these tasks was given.
        EXPECT_TRUE(duration->AreaButton()->isChecked());
        EXPECT_EQ(duration->DurationLabel()->text(), tasks[i]->DurationTimeCode());
        EXPECT_EQ(duration->AreaButton()->isEnabled(), rows[i].canToggle);
        const QWidget* box = view->indexWidget(view->Model()->IndexFromTask(tasks[i]).siblingAtColumn(1));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->isEnabled(), rows[i].canPickPreset);
    }
    EXPECT_EQ(view->visualRect(view->Model()->IndexFromTask(tasks[0])).height(), 23);

    // Content instead of 30 to 90: ten seconds, the clip's name follows, the queue file too.
    const auto narrower = tasks[0];
    const QString nameBefore = narrower->Name();
    const QString durationBefore = narrower->DurationTimeCode();
    // The queue file is deleted first, so the one read below must have been written by the click.
    QFile::remove(ExportTaskManager::StandardQueueFilePath());
    auto* duration = durationOf(narrower);
    // The click is handled within this call, so the task, label, name and file are checked without
    // waiting. The range grows from 60 frames, two seconds at 30 frames per second, to 300.
    QTest::mouseClick(duration->AreaButton(), Qt::LeftButton);
    EXPECT_EQ(narrower->ExportArea(), 0);
    EXPECT_EQ(narrower->RenderRange().startFrame, 0);
    EXPECT_EQ(narrower->RenderRange().endFrame, 300);
    EXPECT_NE(narrower->DurationTimeCode(), durationBefore);
    EXPECT_EQ(duration->DurationLabel()->text(), narrower->DurationTimeCode());
    EXPECT_FALSE(duration->AreaButton()->isChecked());
    // The name of a clip's task depends on its range, so it must change with the area, and the
    // name column must show the new one.
    EXPECT_NE(narrower->Name(), nameBefore);
    EXPECT_EQ(view->Model()->IndexFromTask(narrower).data().toString(), narrower->Name());
    QFile queue(ExportTaskManager::StandardQueueFilePath());
    ASSERT_TRUE(queue.open(QIODevice::ReadOnly));
    const QByteArray saved = queue.readAll();
    EXPECT_TRUE(saved.contains("<ExportArea>0</ExportArea>")) << saved.toStdString();

    // Once it starts, neither its range nor its preset can change.
    manager->StartTaskNow(narrower);
    // Any state other than inactive will do, since the controls lock as soon as the task stops
    // waiting.
    QTRY_VERIFY(narrower->CurrentState() != AsyncTask::State_Inactive);
    // This is the same editor that was clicked, so the lock reaches the existing widget and does
    // not depend on the row being built again.
    EXPECT_FALSE(duration->AreaButton()->isEnabled());
    EXPECT_FALSE(view->indexWidget(view->Model()->IndexFromTask(narrower).siblingAtColumn(1))->isEnabled());
}

TEST_F(ExportTaskTreeViewTest, DropsQueueBinShotsExportableLayersAndSequenceClipsOnly)
{
    using namespace kesp::ledra;
    // Sends the snapshots to the test's temporary folder instead of the user's own one.
    kesp::ui::common::KespUserPref::SetValue("Options", "SnapshotDirectory", temp.Path("snapshots"));
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetWidth(64);
    settings.SetHeight(36);
    settings.SetFrameCount(200);
    auto project = Project::Create(settings);
    auto first = CompositionAsset::Create(L"First", settings);
    auto second = CompositionAsset::Create(L"Second", settings);
    // The two shots get different in and out points, so each expected range identifies its shot
    // and shows that the in/out area is used.
    first->SetInPoint(5);
    first->SetOutPoint(80);
    second->SetInPoint(20);
    second->SetOutPoint(50);
    auto red = SolidAsset::Create(L"Red", KespColor(1, 0, 0, 1, false), 64, 36, 1.0);
    for (const std::shared_ptr<AbstractAsset>& asset :
         std::initializer_list<std::shared_ptr<AbstractAsset>>{first, second, red})
        project->Assets().All().PushBack(asset);
    auto picture = AssetLayer::Create(red->ID(), L"Red", 10, 60, true, false);
    const std::shared_ptr<AbstractLayer> others[] = {
        CameraLayer::Create(L"Camera", 0, 100), LightLayer::Create(L"Light", LightType_Point, 0, 100),
        GradeLayer::Create(L"Grade", 64, 36, 0, 100), PointLayer::Create(L"Point", 0, 100)};
    second->Layers().Insert(0, picture);
    for (const auto& layer : others)
        second->Layers().Insert(0, layer);
    // A layer drag carries only layer identifiers. The composition to render is found through this
    // parent identifier, which is why the tasks made from layers expect the second shot as their
    // timeline.
    for (const auto& layer : second->Layers())
        layer->SetParentCompositionID(second->ID());
    // The editing sequence: a linked picture and sound, a sound alone, a title on the upper track.
    zdtest::SequenceClips clips(project);
    const auto sequence = project->Sequence();
    auto upper = VideoTrack::Create(L"V2");
    sequence->InsertVideoTrack(1, upper);
    auto take = clips.AddVisual(10, 40);
    take->SetName(L"Take");
    auto takeSound = clips.AddAudio(8, 45);
    // The link is set on both sides, so the pair is found whichever of the two clips comes first
    // in a payload. Its range covers both: picture 10 to 40 and sound 8 to 45 give 8 to 45.
    take->SetLinkedObjectID(takeSound->ID());
    takeSound->SetLinkedObjectID(take->ID());
    auto hum = clips.AddAudio(50, 60);
    hum->SetName(L"Hum");
    auto card = SolidAsset::Create(L"Card", KespColor(0, 0, 1, 1, false), 64, 36, 1.0);
    project->Assets().All().PushBack(card);
    auto title = AssetVisualObject::Create(card);
    title->SetName(L"Title");
    title->SetFrames(75, 100);
    // The title lies on the upper track but later in time than the take, so listing it first shows
    // that the track decides and not the start frame.
    upper->InsertObject(title);
    manager->SetProject(project);
    Show();

    const auto braced = [](const qvtl::QvID& id) { return "{" + QByteArray::fromStdString(id.ToStdString()) + "}"; };
    // Writes a bin drag as XML, with asset entries in the given order and optional folder entries
    // ahead of them.
    const auto bin = [&](std::initializer_list<std::pair<int, qvtl::QvID>> assets, const QByteArray& more = {}) {
        QByteArray xml = "<MediaData><Folders>" + more + "</Folders><Assets>";
        for (const auto& [type, id] : assets)
            xml += "<Asset Type=\"" + QByteArray::number(type) + "\" ID=\"" + braced(id) + "\"/>";
        return xml + "</Assets></MediaData>";
    };
    // The count is passed apart from the layers so that a row can claim more items than it writes.
    const auto layerRows = [&](qint32 count, std::initializer_list<std::shared_ptr<AbstractLayer>> layers) {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << qint32(2111) << count;
        for (const auto& layer : layers)
            stream << QString::fromLatin1(braced(layer->ID()));
        return bytes;
    };
    // As the editing sequence's timeline writes a drag of its clips.
    const auto clipRows = [&](qint32 count, std::initializer_list<qvtl::QvID> ids, qint32 kind = 11,
                              const QString& more = {}) {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << count << qint32(-3);
        for (const auto& id : ids)
            stream << kind << QString::fromLatin1(braced(id));
        if (!more.isEmpty())
            stream << kind << more;
        return bytes;
    };
    const QString mediaTree = kesp::ui::common::MimeFormat::MediaTree();
    const QString layerFormat = kesp::ui::common::MimeFormat::CompositionLayer();
    const QString clipFormat = kesp::ui::common::MimeFormat::SequenceObject();
    // The format name ends in the application's version, so a drag from another version has a
    // different format and is not recognised.
    EXPECT_EQ(mediaTree, "application/kesp-media-tree-" + QCoreApplication::applicationVersion());
    EXPECT_EQ(clipFormat, "application/kesp-sequence-object-" + QCoreApplication::applicationVersion());

    // What a queued task must look like: its name, export area, frame range and the composition or
    // sequence that it renders.
    struct Queued {
        QString name;
        int area;
        int start, end;
        qvtl::QvID timeline;
    };
    // The sequence runs at 25 frames per second. Frame 8 reads 00;00;00;08, and frame 45 is one
    // second and 20 frames, 00;00;01;20.
    const QString takeName = "Take (00;00;00;08 - 00;00;01;20)";
    const QString humName = "Hum (00;00;02;00 - 00;00;02;10)";
    // One drag per row, with its answer and the tasks it must queue, in order. In the first row
    // the solid between the two shots is passed over, so three entries give two tasks. A drag is
    // accepted if at least one of its items can be exported.
    const struct {
        const char* what;
        QString format;
        QByteArray payload;
        bool accepted;
        std::vector<Queued> queued;
    } rows[] = {
        {"two bin shots, in payload order",
         mediaTree,
         bin({{3, second->ID()}, {0, red->ID()}, {3, first->ID()}}),
         true,
         {{"Second", 1, 20, 50, second->ID()}, {"First", 1, 5, 80, first->ID()}}},
        {"a plane alone", mediaTree, bin({{2, red->ID()}}), false, {}},
        {"a folder alone", mediaTree, bin({}, "<BinFolder ID=\"" + braced(qvtl::QvID::Generate()) + "\"/>"), false, {}},
        {"another version", "application/kesp-media-tree-0.0.1", bin({{3, first->ID()}}), false, {}},
        {"camera, light, grade and point layers",
         layerFormat,
         layerRows(4, {others[0], others[1], others[2], others[3]}),
         false,
         {}},
        {"an asset layer among them",
         layerFormat,
         layerRows(2, {others[0], picture}),
         true,
         {{"Red (00;00;00;10 - 00;00;02;10)", 0, 10, 60, second->ID()}}},
        // The count claims more than the stream holds: the items there are read, nothing more.
        {"a count beyond the stream",
         layerFormat,
         layerRows(0x7fffffff, {picture}),
         true,
         {{"Red (00;00;00;10 - 00;00;02;10)", 0, 10, 60, second->ID()}}},
        {"a linked pair of clips, its sound first",
         clipFormat,
         clipRows(2, {takeSound->ID(), take->ID()}),
         true,
         {{takeName, 0, 8, 45, sequence->ID()}}},
        {"clips: video from the top track down, then sound; a pair once",
         clipFormat,
         clipRows(4, {hum->ID(), take->ID(), takeSound->ID(), title->ID()}),
         true,
         {{"Title (00;00;03;00 - 00;00;04;00)", 0, 75, 100, sequence->ID()},
          {takeName, 0, 8, 45, sequence->ID()},
          {humName, 0, 50, 60, sequence->ID()}}},
        // The timeline itself writes the identifiers without braces.
        {"clips as the timeline writes them",
         clipFormat,
         kesp::ui::common::MimeFormat::WriteSequenceDragList(5, {QString::fromStdString(hum->ID().ToStdString())}),
         true,
         {{humName, 0, 50, 60, sequence->ID()}}},
        {"clip identifiers that name nothing or are none",
         clipFormat,
         clipRows(2, {qvtl::QvID::Generate()}, 11, "no identifier"),
         false,
         {}},
        {"clips of another version", "application/kesp-sequence-object-0.0.1", clipRows(1, {take->ID()}), false, {}},
        {"records of another kind than a dragged clip", clipFormat, clipRows(1, {take->ID()}, 10), false, {}},
        {"a clip count beyond the stream",
         clipFormat,
         clipRows(0x7fffffff, {hum->ID()}),
         true,
         {{humName, 0, 50, 60, sequence->ID()}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Tasks from earlier rows stay in the manager, so each row's own tasks begin at this
        // index.
        const std::size_t before = manager->Tasks().size();
        QMimeData mime;
        mime.setData(row.format, row.payload);
        QDragEnterEvent enter(QPoint(40, 40), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // Item views receive drag events on their viewport. sendEvent delivers at once, so
        // acceptance and the property can be read on the next lines.
        QApplication::sendEvent(view->viewport(), &enter);
        EXPECT_EQ(enter.isAccepted(), row.accepted);
        EXPECT_EQ(view->property("accept-drop").toBool(), row.accepted);
        if (!row.accepted) {
            // A refused drag is never dropped, so it ends by leaving the view, and the queue must
            // not have grown.
            QDragLeaveEvent leave;
            QApplication::sendEvent(view->viewport(), &leave);
            EXPECT_EQ(manager->Tasks().size(), before);
            continue;
        }
        QDropEvent drop(QPointF(40, 40), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &drop);
        EXPECT_FALSE(view->property("accept-drop").toBool());
        // Asserted because the loop below reads the manager's tasks at before + i.
        ASSERT_EQ(manager->Tasks().size(), before + row.queued.size());
        for (std::size_t i = 0; i < row.queued.size(); ++i) {
            const auto task = std::dynamic_pointer_cast<ExportTask>(manager->Tasks()[before + i]);
            ASSERT_NE(task, nullptr);
            EXPECT_EQ(task->Name(), row.queued[i].name);
            EXPECT_EQ(task->ExportArea(), row.queued[i].area);
            EXPECT_EQ(task->RenderRange().startFrame, row.queued[i].start);
            EXPECT_EQ(task->RenderRange().endFrame, row.queued[i].end);
            EXPECT_EQ(task->RenderRange().timelineId, row.queued[i].timeline);
            EXPECT_TRUE(view->Model()->IndexFromTask(task).isValid());
        }
    }

    // A bin payload that is no XML is refused and leaves the look as it was.
    view->setProperty("accept-drop", true);
    QMimeData broken;
    broken.setData(mediaTree, "<MediaData><Assets");
    QDragEnterEvent enter(QPoint(40, 40), Qt::CopyAction, &broken, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_TRUE(view->property("accept-drop").toBool());
}

TEST_F(ExportTaskTreeViewTest, SaveOutputAsMovesTheOtherSelectedTasksBesideTheAnswer)
{
    auto mp4 = SavedPreset("MP4");
    auto images = SavedPreset("ImageSequence");
    ASSERT_TRUE(QDir().mkpath(temp.Path("a")) && QDir().mkpath(temp.Path("b")));
    auto chosen = AddTask("Chosen", temp.Path("a/chosen.mp4"), mp4);
    auto sibling = AddTask("Sibling", temp.Path("a/sibling.mp4"), mp4);
    auto frames = AddTask("Frames", temp.Path("a/frames"), images);
    // Not selected, and already waiting with the very path that the dialog will return, so that
    // two tasks claim one output.
    auto taken = AddTask("Taken", temp.Path("b/new.mp4"), mp4);
    Show();
    Select({chosen, sibling, frames});
    // The dialog's answer goes to the current row, which this sets. Changing the current index in
    // extended selection also selects that row alone, so the three rows are selected again
    // afterwards.
    view->setCurrentIndex(view->Model()->IndexFromTask(chosen));
    Select({chosen, sibling, frames});
    ASSERT_TRUE(actions->SaveOutputAsAction()->isEnabled());

    // The first function answers the dialog and the second opens it. The trigger blocks while the
    // dialog is up, so the answer has to be arranged beforehand.
    zdtest::AnswerFileDialog(
        [&](QFileDialog* dialog) {
            // Answered once it is on screen: a dialog closed before it is mapped upsets the X server.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
            zdtest::AcceptFileName(dialog, temp.Path("b/new.mp4"));
        },
        [&] { actions->SaveOutputAsAction()->trigger(); });
    EXPECT_EQ(chosen->ExportPath(), temp.Path("b/new.mp4"));
    // Only the chosen task takes the name that was typed. The other selected tasks keep their own
    // file names and move to the folder of the answer.
    EXPECT_EQ(sibling->ExportPath(), temp.Path("b/sibling.mp4"));
    EXPECT_EQ(frames->ExportPath(), temp.Path("b/frames"));
    // The waiting task that had the answer's path is renumbered.
    EXPECT_EQ(taken->ExportPath(), temp.Path("b/new[2].mp4"));
    EXPECT_TRUE(QFileInfo::exists(ExportTaskManager::StandardQueueFilePath()));

    // Cancelling the dialog changes nothing.
    zdtest::AnswerFileDialog(
        [](QFileDialog* dialog) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
            dialog->reject();
        },
        [&] { actions->SaveOutputAsAction()->trigger(); });
    EXPECT_EQ(chosen->ExportPath(), temp.Path("b/new.mp4"));
}

TEST_F(ExportTaskTreeViewTest, DuplicatingSelectsTheCopiesEachWithItsOwnOutputAndSnapshot)
{
    auto mp4 = SavedPreset("MP4");
    ASSERT_TRUE(QDir().mkpath(temp.Path("out")));
    const QString snapshot = temp.Path("shot_abcdef.cvxs");
    // A real file is needed, because the copy must end up with a snapshot file of its own.
    zdtest::WriteFile(snapshot, "<Project/>");
    auto waiting = AddTask("Waiting", temp.Path("out/waiting.mp4"), mp4);
    waiting->SetSnapshotPath(snapshot);
    auto finished = AddTask("Finished", temp.Path("out/finished.mp4"), mp4);
    finished->AsyncTask::SetCurrentState(AsyncTask::State_Finished);
    Show();
    Select({waiting, finished});
    ASSERT_TRUE(actions->DuplicateTasksAction()->isEnabled());
    actions->DuplicateTasksAction()->trigger();

    ASSERT_EQ(manager->Tasks().size(), 4u);
    // Copies are appended behind the two originals in the order of the selection, so index 2
    // copies the waiting task and index 3 the finished one.
    const auto copy = std::dynamic_pointer_cast<ExportTask>(manager->Tasks()[2]);
    const auto finishedCopy = std::dynamic_pointer_cast<ExportTask>(manager->Tasks()[3]);
    ASSERT_TRUE(copy && finishedCopy);
    EXPECT_EQ(view->SelectedTasks(7), (std::vector<ExportTaskPtr>{copy, finishedCopy}));
    EXPECT_NE(copy->ID(), waiting->ID());
    EXPECT_EQ(copy->Name(), "Waiting");
    EXPECT_EQ(copy->Preset(), mp4);
    // The original still waits to write waiting.mp4, so the copy gets a numbered path and the two
    // do not write to the same file.
    EXPECT_EQ(copy->ExportPath(), temp.Path("out/waiting[2].mp4"));
    // The copy has not run, and has a snapshot of its own.
    EXPECT_EQ(finishedCopy->CurrentState(), AsyncTask::State_Inactive);
    EXPECT_NE(copy->SnapshotPath(), snapshot);
    EXPECT_TRUE(QFileInfo::exists(copy->SnapshotPath()));
    // The original keeps its file: the snapshot is copied and not moved, so each task can go
    // without taking the other's snapshot along.
    EXPECT_TRUE(QFileInfo::exists(snapshot));
}

TEST_F(ExportTaskTreeViewTest, ASelectedTaskThatFinishesOffersItsOutputWithoutBeingSelectedAgain)
{
    auto task = AddTask("Task", temp.Path("task.mp4"));
    Show();
    Select({task});
    EXPECT_FALSE(actions->RevealOutputAction()->isEnabled());
    task->AsyncTask::SetCurrentState(AsyncTask::State_Finished);
    // Nothing is selected again in between, so the command can turn on only because the view
    // follows the state of a selected task. The check waits, as the update may need a turn of the
    // event loop.
    QTRY_VERIFY(actions->RevealOutputAction()->isEnabled());
    EXPECT_EQ(view->SelectedTasks(7), std::vector<ExportTaskPtr>{task});
}

TEST_F(ExportTaskTreeViewTest, RevealingAFinishedOutputThatIsGoneSaysSo)
{
    auto waiting = AddTask("Waiting", temp.Path("waiting.mp4"));
    auto gone = AddTask("Gone", temp.Path("gone.mp4"));
    gone->AsyncTask::SetCurrentState(AsyncTask::State_Finished);
    Show();
    Select({waiting});
    EXPECT_FALSE(actions->RevealOutputAction()->isEnabled());
    // One finished task in the selection is enough, even with a waiting one beside it.
    Select({waiting, gone});
    ASSERT_TRUE(actions->RevealOutputAction()->isEnabled());
    // Made before the trigger, since the message box would otherwise wait for an answer. The
    // output was never written, so the finished state offers the command and only then is the file
    // found to be absent.
    zdtest::BoxAnswerer ok(QMessageBox::Ok);
    actions->RevealOutputAction()->trigger();
    EXPECT_EQ(ok.texts, QStringList{"The exported file or directory does not exist."});
    // The finished output reads as a link.
    const QModelIndex output = view->Model()->IndexFromTask(gone).siblingAtColumn(4);
    // The link follows from the finished state and a path being set; the cell does not look at
    // whether the file exists.
    EXPECT_TRUE(output.data(Qt::FontRole).value<QFont>().underline());
}
