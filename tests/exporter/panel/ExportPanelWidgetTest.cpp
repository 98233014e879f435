// The export panel as the panel family makes it for a document, shown under Xvfb: its form, the
// start/suspend button following the export queue, and the two error rows.

#include "exportpanel/ExportPanelWidget.h"

#include "common/KespSignals.h"
#include "common/PanelType.h"
#include "common/ShortcutsController.h"
#include "common/application/KespDocument.h"
#include "exporter/ExportPresetManager.h"
#include "exporter/ExportTask.h"
#include "exporter/ExportTaskManager.h"
#include "exporter/presets/ExportPreset.h"
#include "exporter/presets/MP4ExportPreset.h"
#include "exportpanel/ExportPresetComboBox.h"
#include "exportpanel/ExportPreviewWidget.h"
#include "exportpanel/ExportTaskActions.h"
#include "exportpanel/ExportTaskItemModel.h"
#include "exportpanel/ExportTaskTreeView.h"
#include "shell/ExportPanel.h"
#include "shell/PanelFamily.h"

#include "PresetFolderTest.h"
#include "support/PausableTask.h"
#include "support/WriteFile.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

using kesp::ui::ExportPanel;
using kesp::ui::common::AsyncTaskQueue;
using kesp::ui::common::KespDocument;
using kesp::ui::exporter::ExportPanelWidget;
using kesp::ui::exporter::ExportTaskManager;
using kesp::ui::exporter::ExportTaskTreeView;

namespace {

// Each test starts with a document and a task manager for edition 5000, but no panel. A test
// prepares its tasks, presets or errors first and then calls Open, and so decides what the panel
// finds when it is made.
class ExportPanelWidgetTest : public zdtest::PresetFolderTest {
protected:
    void SetUp() override
    {
        PresetFolderTest::SetUp();
        document = std::make_shared<KespDocument>();
        document->SetProductEdition(5000);
        document->SetShortcutsController(kesp::ui::common::ShortcutsController::Create(5000, true));
        manager = std::make_shared<ExportTaskManager>(5000, nullptr);
    }

    void TearDown() override
    {
        // The panel goes before the document and the manager it shows. The widget member is a
        // plain pointer to the panel's content and must not be used after this.
        panel.reset();
        document.reset();
        manager.reset();
        PresetFolderTest::TearDown();
    }

    // Pass false when a task is already running: the queue is then not suspended, and waiting for
    // that state would time out and fail the test.
    void Open(bool queueSuspended = true)
    {
        document->SetExportTaskManager(manager); // once: a second call changes nothing
        if (queueSuspended)
            QTRY_COMPARE(manager->Queue().CurrentState(), AsyncTaskQueue::State_Suspended);
        // The family returns its panels through a common base, so the cast also checks the class:
        // a panel of another kind becomes null and fails the assertion below.
        panel.reset(dynamic_cast<ExportPanel*>(
            kesp::ui::PanelFamily::Create(kesp::ui::common::PanelTypeExport, nullptr, nullptr, document)));
        ASSERT_NE(panel, nullptr);
        panel->resize(900, 500);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        widget = panel->Content();
        ASSERT_NE(widget, nullptr);
    }

    // Finds a child by both class and object name, so renaming a widget in the form breaks the
    // tests that look for it. A missing child records a failure and comes back as null; ASSERT
    // cannot be used here because it needs a function that returns void.
    template <typename T>
    T* Child(const char* name) const
    {
        auto* child = widget->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    std::shared_ptr<KespDocument> document;
    std::shared_ptr<ExportTaskManager> manager;
    std::unique_ptr<ExportPanel> panel;
    ExportPanelWidget* widget = nullptr;
};

} // namespace

TEST_F(ExportPanelWidgetTest, TheFamilyMakesTheExportPanelWithItsForm)
{
    Open();
    EXPECT_EQ(panel->Type(), kesp::ui::common::PanelTypeExport);
    EXPECT_EQ(panel->focusProxy(), widget);
    // A default QMargins is all zeros, so the content has to reach the panel's edges.
    EXPECT_EQ(panel->layout()->contentsMargins(), QMargins());
    EXPECT_EQ(widget->objectName(), "ExportPanelWidget");
    EXPECT_EQ(widget->property("fill-background").toString(), "panel");

    auto* tabs = Child<QTabWidget>("tabWidget");
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabPosition(), QTabWidget::South);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "Queue");
    EXPECT_EQ(tabs->tabText(1), "Presets");
    EXPECT_EQ(tabs->currentIndex(), 0);

    auto* tasks = Child<ExportTaskTreeView>("treeViewTasks");
    ASSERT_NE(tasks, nullptr);
    EXPECT_EQ(tasks->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(tasks->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(tasks->textElideMode(), Qt::ElideMiddle);
    // No task was appended, so the hint for an empty list must show. isVisible can be true only
    // because Open has already shown the window.
    EXPECT_TRUE(tasks->EmptyHint()->isVisible());

    auto* start = Child<QToolButton>("toolButtonSuspendResume");
    ASSERT_NE(start, nullptr);
    // The button must hold the very action that TaskActions hands out, not one with the same text;
    // the other tests rely on this when they compare the two.
    EXPECT_EQ(start->defaultAction(), widget->TaskActions()->StartExportingAction());
    EXPECT_EQ(start->width(), 150);

    // The options menu: the task commands, then "Export Options..." which asks for the options
    // dialog's export page.
    auto* options = Child<QToolButton>("toolButtonOptions");
    ASSERT_NE(options, nullptr);
    ASSERT_NE(options->menu(), nullptr);
    QStringList texts;
    // Separators are written as "-", so the comparison covers the order and grouping of the
    // commands as well as their texts.
    for (QAction* action : options->menu()->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(texts,
              QStringList({"Save Output As...", "Reveal Output", "-", "Duplicate Task(s)", "Force Start", "-",
                           "Remove Task(s)", "Remove Finished Task(s)", "-", "Select All", "-", "Export Options..."}));
    QSignalSpy pages(document->Signals().get(), &kesp::ui::common::KespSignals::ShowOptionsDialog);
    // The last entry of the list just compared is "Export Options...".
    options->menu()->actions().back()->trigger();
    ASSERT_EQ(pages.count(), 1);
    EXPECT_EQ(pages.front().front().toInt(), 10);
}

TEST_F(ExportPanelWidgetTest, TheStartButtonFollowsTheQueue)
{
    Open();
    auto* start = Child<QToolButton>("toolButtonSuspendResume");
    ASSERT_NE(start, nullptr);
    QAction* action = widget->TaskActions()->StartExportingAction();
    // The refresh timer belongs to the task list's model, and the rows below expect it to rest
    // only while the queue is suspended.
    QTimer* refresh = Child<ExportTaskTreeView>("treeViewTasks")->Model()->RefreshTimer();
    EXPECT_EQ(action->text(), "Start Exporting");
    EXPECT_EQ(start->text(), "Start Exporting");

    // One row for each queue state, with what the button must then show. The icon is "pause" for a
    // queue that is ready or suspending and "play" for the rest.
    const struct {
        AsyncTaskQueue::State state;
        const char* text;
        const char* icon;
        bool timerRuns;
    } rows[] = {
        {AsyncTaskQueue::State_Ready, "Suspend Exporting", "pause", true},
        {AsyncTaskQueue::State_Suspending, "Suspending...", "pause", true},
        {AsyncTaskQueue::State_Suspended, "Start Exporting", "play", false},
        {AsyncTaskQueue::State_Resuming, "Starting...", "play", true},
        {AsyncTaskQueue::State_Canceling, "Canceling...", "play", true},
        {AsyncTaskQueue::State_Inactive, "Inactive", "play", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        // Setting the state by hand lets short-lived states such as Suspending be checked without
        // running a task. The checks follow without a turn of the event loop, so the action,
        // button and timer must change within this call.
        manager->Queue().SetCurrentState(row.state);
        EXPECT_EQ(action->text(), row.text);
        // The button shows the action's text without a trailing ellipsis.
        EXPECT_EQ(start->text(), QString(row.text).remove("..."));
        EXPECT_EQ(start->property("icon-image").toString(), row.icon);
        EXPECT_EQ(refresh->isActive(), row.timerRuns);
    }
}

TEST_F(ExportPanelWidgetTest, StartingAndSuspendingARealQueueThroughTheButton)
{
    auto task = std::make_shared<zdtest::PausableTask>();
    // The queue is suspended when Open returns, so this task waits for the first click.
    manager->AppendTask(task);
    Open();
    auto* start = Child<QToolButton>("toolButtonSuspendResume");
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(start->isEnabled());
    QTest::mouseClick(start, Qt::LeftButton);
    QTRY_COMPARE(start->text(), QString("Suspend Exporting"));
    QTRY_COMPARE(task->CurrentState(), kesp::ui::common::AsyncTask::State_Started);
    // A click on a disabled button does nothing, so the second click has to wait until the button
    // can take it.
    QTRY_VERIFY(start->isEnabled());
    QTest::mouseClick(start, Qt::LeftButton);
    QTRY_COMPARE(start->text(), QString("Start Exporting"));
    // Checked without waiting: the task must already be suspended by the time the button offers to
    // start again.
    EXPECT_EQ(task->CurrentState(), kesp::ui::common::AsyncTask::State_Suspended);
}

TEST_F(ExportPanelWidgetTest, ErrorRowsShowTheManagersLastErrorsUntilTheirNextSuccess)
{
    // A corrupt preset file and an unreadable queue file, both before the panel exists.
    const QString presets = kesp::ui::exporter::ExportPreset::PresetsDirectory();
    ASSERT_TRUE(QDir().mkpath(presets));
    // The text breaks off inside its opening tag, so it cannot be parsed as XML.
    zdtest::WriteFile(presets + "/broken.cvxp", "<ExportPreset");
    const QString queueFile = m_folder.Path("broken.cveq");
    zdtest::WriteFile(queueFile, "not a queue");
    EXPECT_FALSE(manager->RestoreQueue(queueFile));
    // Without this check, the label comparison further down could pass with two empty strings.
    ASSERT_FALSE(manager->LastErrorMessage().isEmpty());
    Open();

    auto* exportRow = Child<QWidget>("widgetExportError");
    auto* exportText = Child<QLabel>("labelExportError");
    auto* presetRow = Child<QWidget>("widgetPresetError");
    auto* presetText = Child<QLabel>("labelPresetError");
    ASSERT_TRUE(exportRow && exportText && presetRow && presetText);
    // isHidden looks at the row's own hidden flag, while isVisible would also depend on the
    // widgets around it.
    EXPECT_FALSE(exportRow->isHidden());
    // The queue error came before there was a panel to receive its signal, so the row is right
    // only if the panel reads the manager's stored message when it is made.
    EXPECT_EQ(exportText->text(), manager->LastErrorMessage());
    EXPECT_FALSE(presetRow->isHidden());
    EXPECT_EQ(presetText->text(), "Some export presets could not be loaded.");

    // The next success hides a row; the next error shows it again with its message.
    manager->AppendTask(std::make_shared<zdtest::PausableTask>());
    EXPECT_TRUE(exportRow->isHidden());
    // Qt signals are public functions, so the test can raise an error with a text of its choice
    // without provoking a real failure.
    emit manager->Error("Something else went wrong.");
    EXPECT_FALSE(exportRow->isHidden());
    EXPECT_EQ(exportText->text(), "Something else went wrong.");

    // Reload can succeed only once the corrupt file is gone, and that success is what clears the
    // preset row.
    QDir(presets).remove("broken.cvxp");
    EXPECT_TRUE(document->ExportPresetManager()->Reload());
    EXPECT_TRUE(presetRow->isHidden());
}

TEST_F(ExportPanelWidgetTest, NoErrorRowsWithoutErrors)
{
    Open();
    EXPECT_TRUE(Child<QWidget>("widgetExportError")->isHidden());
    EXPECT_TRUE(Child<QWidget>("widgetPresetError")->isHidden());
}

TEST_F(ExportPanelWidgetTest, TheDefaultPresetBoxAndTheManagerStayInStep)
{
    document->SetExportTaskManager(manager);
    const auto& presets = document->ExportPresetManager();
    const auto first = AddPreset(*presets, "MP4");
    const auto second = AddPreset(*presets, "WAV");
    // The default is set before the panel exists, so the box has to read it from the manager when
    // it is made.
    ASSERT_TRUE(presets->SetDefaultPreset(first));
    Open();
    auto* box = Child<kesp::ui::exporter::ExportPresetComboBox>("comboBoxDefaultPreset");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->CurrentPreset(), first);
    EXPECT_EQ(box->toolTip(), "The preset to use for new export tasks");

    // A pick makes the default; a default set elsewhere moves the box without a pick.
    QSignalSpy picked(box, &kesp::ui::exporter::ExportPresetComboBox::PresetWasChanged);
    // Looking the entry up by name keeps the test independent of the order in which the box lists
    // the presets.
    box->setCurrentIndex(box->findText(second->DisplayName()));
    EXPECT_EQ(presets->DefaultPreset(), second);
    ASSERT_EQ(picked.count(), 1);
    ASSERT_TRUE(presets->SetDefaultPreset(first));
    EXPECT_EQ(box->CurrentPreset(), first);
    // Still 1 from the pick above. Were the move back to the first preset announced too, a default
    // set elsewhere would look like a user's choice.
    EXPECT_EQ(picked.count(), 1);
}

namespace {

/// Export tasks start and stay starting: no render client.
class IdleDelegate : public ExportTaskManager::Delegate {
public:
    // Nothing here reports progress, success or failure, so a task stays in State_Starting until
    // the test itself moves it on.
    void RunTask(kesp::ui::exporter::ExportTask&) override { }
};

} // namespace

TEST_F(ExportPanelWidgetTest, ThePreviewFollowsTheTaskTheQueueRuns)
{
    IdleDelegate idle;
    // Replaces the manager made in SetUp. This has to come before Open, which hands the manager to
    // the document.
    manager = std::make_shared<ExportTaskManager>(5000, &idle);
    auto preset = std::make_shared<kesp::ui::exporter::MP4ExportPreset>();
    auto first = std::make_shared<kesp::ui::exporter::ExportTask>("First", "", "");
    auto second = std::make_shared<kesp::ui::exporter::ExportTask>("Second", "", "");
    first->SetPreset(preset);
    second->SetPreset(preset);
    manager->AppendTask(first);
    manager->AppendTask(second);
    ASSERT_TRUE(manager->StartTaskNow(first));
    // Waits until the first task is really under way; otherwise the panel could open with no
    // running export to show.
    QTRY_COMPARE(first->CurrentState(), kesp::ui::common::AsyncTask::State_Starting);

    // Opened while an export runs: that export is shown at once.
    Open(false);
    // The lookup checks only the name, as a plain QWidget; the cast then checks the class.
    auto* preview = dynamic_cast<kesp::ui::exporter::ExportPreviewWidget*>(Child<QWidget>("widgetExportPreview"));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->Task(), first);

    // The next task the queue starts replaces it; removing another task leaves it; removing
    // the shown one hides the preview.
    first->ReportFailure("stopped");
    // Makes sure the first task has ended before the second one is started.
    QTRY_COMPARE(first->CurrentState(), kesp::ui::common::AsyncTask::State_Error);
    ASSERT_TRUE(manager->StartTaskNow(second));
    // QTRY_COMPARE needs both sides to have the same type, hence the conversion to ExportTaskPtr.
    QTRY_COMPARE(preview->Task(), kesp::ui::exporter::ExportTaskPtr(second));
    manager->RemoveTask(first);
    EXPECT_EQ(preview->Task(), second);
    // The idle delegate never finishes a task, so its end is set by hand before the task is
    // removed.
    second->AsyncTask::SetCurrentState(kesp::ui::common::AsyncTask::State_Finished);
    manager->RemoveTask(second);
    EXPECT_EQ(preview->Task(), nullptr);
    // By now the window is open and showing, so false here comes from the preview being hidden,
    // not from a window that was never shown.
    EXPECT_FALSE(preview->isVisible());
}
