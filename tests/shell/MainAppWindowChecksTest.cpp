// The main window's checks around a project change: an OpenGL error before the renderer exists,
// the graphics card's memory, the timeline cache's disk space, the usage reports of the flows and
// the shortcuts of screens that go away.

#include "MainAppWindowFixture.h"

#include "../widgets/ModalAnswer.h"
#include "common/application/AnalyticsReportQueue.h"
#include "dialogs/LibraryWebView.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/kivo/SliderCheckBoxWidget.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/ProjectSettings.h"
#include "exporter/ExportTaskManager.h"
#include "media/MediaImportMenu.h"
#include "media/MediaRecordMenu.h"
#include "platform/TaskbarButton.h"
#include "qvtl/gl/GLInfo.h"
#include "shell/DazezovScreen.h"
#include "shell/WindowHeaderWidget.h"
#include "shell/WorkspaceInfo.h"
#include "support/GLTestContext.h"
#include "support/PausableTask.h"
#include "support/ShownMessageBoxes.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QJsonObject>
#include <QMenu>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPointer>
#include <QSignalSpy>
#include <QSplitter>
#include <QStorageInfo>
#include <QVariantAnimation>
#include <QWindow>

using namespace kesp::ui;

namespace {

/// Makes the shared render context the document's and current, with the per-call GL checks off
/// as in a release build, so that an error waits for the next `glGetError`.
void UseRenderContext(Editor& editor)
{
    auto context = zdtest::SharedGLContext();
    // The setting is global, not the editor's, and it has to be off before the error is provoked:
    // a check after each call would report it at the call that caused it, not at the later one the
    // test is about.
    qvtl::gl::SetRuntimeErrorChecking(false);
    editor.document->SetRenderContext(context);
}

/// An error left pending on the current context: an unknown capability (GL_INVALID_ENUM).
void LeaveAnOpenGLError() { QOpenGLContext::currentContext()->functions()->glEnable(0x7FFF); }

// Taking the events also empties the queue, so a caller that reads the queue again afterwards sees
// just what was reported since. An event without the "event" key still fills a place, as an empty
// string, and so cannot drop out of a comparison unnoticed.
std::vector<QString> EventNames(common::AnalyticsReportQueue& queue)
{
    std::vector<QString> names;
    for (const QJsonObject& event : queue.TakeAll())
        names.push_back(event.value("event").toString());
    return names;
}

} // namespace

// Each flow runs twice on the same editor. The first run meets the injected error and must leave
// no render manager, no project and no running auto-save; the second has no error to meet and must
// set up all three, which shows that the failed run left nothing behind that blocks a retry.
TEST(MainAppWindowChecks, AnOpenGLErrorBeforeTheFirstProjectIsShownAndTheEditorStaysUsable)
{
    // The first project, new or opened, makes the render manager; an error already pending in
    // the shared context stops that, is shown, and the next try works.
    const QString path = [] {
        // Static, so that the folder object outlives the lambda and the file can still be read by
        // the editors made later in the test.
        static zdtest::TempFolder keep;
        return keep.Path("first.zavpx");
    }();
    {
        // The writing editor lives in a block of its own, so it is gone before the flows make
        // theirs and only the saved file carries over.
        Editor writer;
        ASSERT_TRUE(writer.NewProjectFromMenu()) << "File > New...";
        ASSERT_TRUE(writer.window->SaveProjectToFile(path));
    }
    // Neither flow insists on a project, because the first run of each is meant to fail. "new"
    // uses PickNewFromMenu for that reason: NewProjectFromMenu would wait up to ten seconds for a
    // project that does not come.
    const std::vector<std::pair<const char*, std::function<void(Editor&)>>> flows = {
        {"new", [](Editor& editor) { EXPECT_TRUE(editor.PickNewFromMenu()) << "File > New..."; }},
        {"open", [&path](Editor& editor) { editor.window->LoadProject(path, true, false); }},
    };
    for (const auto& [name, flow] : flows) {
        SCOPED_TRACE(name);
        Editor editor;
        UseRenderContext(editor);
        // The flows read the card's limits on the way, which clears what is pending; the error is
        // left just before the project is installed, when the old one's history goes.
        editor.Edit();
        // The edit above is pushed before this connection is made, so its own indexChanged does
        // not set off the error. It is needed all the same: clearing an empty QUndoStack emits
        // nothing, while clearing one command does. The slot disconnects itself, which leaves the
        // second run without an error. `inject` is captured by reference because it is assigned
        // only once connect has returned.
        QMetaObject::Connection inject = QObject::connect(editor.Undo(), &QUndoStack::indexChanged, [&inject] {
            LeaveAnOpenGLError();
            QObject::disconnect(inject);
        });
        QString text;
        zdtest::AnswerNextMessageBox(QMessageBox::Ok, &text);
        flow(editor);
        // 1280 is the decimal form of 0x0500, GL_INVALID_ENUM, the error that the unknown
        // capability leaves behind.
        EXPECT_EQ(text, "Cannot construct Glarn because OpenGL already has an error: 1280");
        EXPECT_FALSE(editor.document->RenderManager());
        EXPECT_FALSE(editor.Project());
        // With no project installed there is nothing to save, so the timer must not have been
        // started on the way to the failure.
        EXPECT_FALSE(editor.window->AutoSaveTimer().isActive());

        // The same flow on the same editor, now with the injecting slot gone and no message box
        // expected.
        flow(editor);
        EXPECT_TRUE(editor.document->RenderManager());
        ASSERT_TRUE(editor.Project());
        EXPECT_EQ(editor.model->CurrentScreen(), 2);
        EXPECT_TRUE(editor.window->AutoSaveTimer().isActive());
    }
}

// Goes through both outcomes of CheckGpuLimits: true when there is no context to ask, and false
// with a message box once a card with almost no memory is made current.
TEST(MainAppWindowChecks, TooLittleVideoMemoryForTheProjectWarnsWithTheRemedies)
{
    Editor editor;
    ASSERT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    // Without a current context nothing is checked.
    if (QOpenGLContext* current = QOpenGLContext::currentContext())
        current->doneCurrent();
    EXPECT_TRUE(editor.window->CheckGpuLimits());

    UseRenderContext(editor);
    // The argument is the memory in megabytes to assume for the card, so the result does not
    // depend on the machine. The context has to be current first, which UseRenderContext sees to.
    // With 1 MB even a new project's default settings are too much.
    ASSERT_TRUE(kesp::glarn::GlarnOpenGLInfo::InitializeOpenGLInfo(1));
    QString text;
    // The answer is arranged before the check, because the box is modal and the check does not
    // return until it is closed.
    zdtest::AnswerNextMessageBox(QMessageBox::Ok, &text);
    EXPECT_FALSE(editor.window->CheckGpuLimits());
    EXPECT_TRUE(text.startsWith("Your video card does not have enough memory to support the current settings."));
    EXPECT_TRUE(text.contains("Lower the project resolution.")) << text.toStdString();
    EXPECT_TRUE(text.contains("Lower the reflection map size.")) << text.toStdString();
    // The card's limits are held statically and outlive the editor, so the 1 MB figure is replaced
    // before another test in this program reads it.
    kesp::glarn::GlarnOpenGLInfo::InitializeOpenGLInfo(0);
}

TEST(MainAppWindowChecks, ACompositeShotTooLargeForTheCardWarnsOnce)
{
    Editor editor;
    ASSERT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    // Bit depth, antialiasing and the map and texture sizes are set low so that the frame size
    // alone decides whether the project fits.
    auto& settings = editor.Project()->Settings();
    settings.SetColorBitDepth(kesp::ledra::BPC_8BitInteger);
    settings.SetAntialiasingMode(0);
    settings.SetReflectionMapSize(256);
    settings.SetShadowMapSize(512);
    settings.SetModelTextureMaxSize(512);
    editor.Project()->Sequence()->Settings().SetWidth(640);
    editor.Project()->Sequence()->Settings().SetHeight(360);
    UseRenderContext(editor);
    // 64 MB: the sequence's six 8-bit frames of 640 x 360 fit, those of a 4000 x 4000 shot do not.
    ASSERT_TRUE(kesp::glarn::GlarnOpenGLInfo::InitializeOpenGLInfo(64));
    // The control case: the same settings pass before the shots are added, so the later failure
    // can come only from them.
    EXPECT_TRUE(editor.window->CheckGpuLimits());

    // At four bytes a pixel, six frames of 512 x 512 take 6 MiB and fit in 64 MB, while six of
    // 4000 x 4000 take 384,000,000 bytes, about 366 MiB, and do not. The second large shot is
    // there to show that two offenders still give one warning.
    for (int side : {512, 4000, 4000}) {
        kesp::ledra::AudioVideoSettings shotSettings;
        shotSettings.SetWidth(side);
        shotSettings.SetHeight(side);
        shotSettings.SetFrameCount(10);
        editor.Project()->Assets().All().PushBack(kesp::ledra::CompositionAsset::Create(L"Shot", shotSettings));
    }
    int boxes = 0;
    QString text;
    // This form takes a function that picks the button to press, which lets the test count the
    // boxes as they are answered.
    zdtest::AnswerNextMessageBox(
        [&boxes](QMessageBox* box) {
            ++boxes;
            return box->button(QMessageBox::Ok);
        },
        &text);
    EXPECT_FALSE(editor.window->CheckGpuLimits());
    EXPECT_EQ(boxes, 1);
    // The text is compared whole, so the line about composite shots must appear once although two
    // shots are too large, and the advice to lower the project resolution must be absent because
    // the sequence itself fits.
    EXPECT_EQ(text,
              "Your video card does not have enough memory to support the current settings.\n\nReduce the "
              "project bit depth or change the antialiasing mode.\nLower the resolution of one or more of the "
              "composite shots in the project.\n\nYou are very likely to experience visual problems if you "
              "continue to work with the project using the current settings.");
    kesp::glarn::GlarnOpenGLInfo::InitializeOpenGLInfo(0);
}

// The mode is stored in a file first, since the adjustment is made while a project is loaded. The
// file is then opened with the card unknown, where that can still be arranged, and with the card
// known.
TEST(MainAppWindowChecks, AnAntialiasingModeTheCardLacksIsLoweredOnOpen)
{
    const QString path = [] {
        static zdtest::TempFolder keep;
        return keep.Path("csaa.zavpx");
    }();
    {
        Editor writer;
        ASSERT_TRUE(writer.NewProjectFromMenu()) << "File > New...";
        // The coverage-sampled modes need a driver extension that Mesa does not offer.
        writer.Project()->Settings().SetAntialiasingMode(9);
        ASSERT_TRUE(writer.window->SaveProjectToFile(path));
    }
    // Whether this part runs depends on the order of the tests: it is skipped when the card's
    // limits have already been read in this process.
    if (!kesp::glarn::GlarnOpenGLInfo::IsInitialized()) {
        // Without a context nothing is known of the card: the mode stays. (Once an earlier test of
        // this program has read the card, the card stays known for the rest of the run.)
        Editor editor;
        if (QOpenGLContext* current = QOpenGLContext::currentContext())
            current->doneCurrent();
        ASSERT_TRUE(editor.window->LoadProject(path, false, false));
        EXPECT_EQ(editor.Project()->Settings().AntialiasingMode(), 9);
    }
    Editor editor;
    UseRenderContext(editor);
    const auto modes = kesp::glarn::GlarnOpenGLInfo::GPUSupportedAntialiasingModes();
    // A precondition for the rest: on a driver that does offer coverage sampling the stored mode
    // could rightly stay, and the last expectation would say nothing.
    ASSERT_EQ(std::count(modes.begin(), modes.end(), qvtl::gl::QvAntialiasingMode::CSAA32x), 0);
    ASSERT_TRUE(editor.window->LoadProject(path, false, false));
    EXPECT_EQ(editor.Project()->Settings().AntialiasingMode(), 1);
}

TEST(MainAppWindowChecks, TooLittleRoomForTheTimelineCacheWarnsOnceAndTurnsItOff)
{
    Editor editor;
    std::vector<QString> asked;
    // Replaces the probe that the Editor constructor installed, which reports 4 GiB, and records
    // each path it is asked about. It must be in place before the first project, when the question
    // is put.
    VolumeSpace::SetProbe([&asked](const QString& path) {
        asked.push_back(path);
        // One byte short of 1 GiB: 1023 MiB plus 1 MiB less one byte is 1,073,741,823 bytes. In
        // whole mebibytes that is 1023, so the amount must not be rounded up to the 1024 required.
        return VolumeSpace{qint64(1023) * 1024 * 1024 + 1024 * 1024 - 1, QStringLiteral("/media/cache")};
    });
    QString text;
    zdtest::AnswerNextMessageBox(QMessageBox::Ok, &text);
    ASSERT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    EXPECT_EQ(text,
              "There is not enough disk space available to enable the timeline cache.\n\nPlease ensure there is "
              "at least 1.00 GB of space available on:\n\n/media/cache\n\nThen restart the application to "
              "enable the timeline cache.");
    // One question, and about the path of the cache database itself; the volume's root shown in
    // the message comes from the probe's answer.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front(), KespUserPref::TimelineCacheDB());
    // Lack of disk space costs only the cache: the render manager and the project are still made.
    EXPECT_TRUE(editor.document->RenderManager());
    EXPECT_FALSE(editor.window->TimelineCacheEnabled());
    ASSERT_TRUE(editor.Project());

    // The render manager, and with it the decision, is made once: no second question.
    ASSERT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    EXPECT_EQ(asked.size(), 1u);

    // Exactly 1024 MiB is enough.
    Editor roomy;
    // Set after `roomy` is constructed, because the constructor installs its own probe and would
    // overwrite this one. The probe is shared by all editors, so it also takes the place of the
    // one that writes to `asked`.
    VolumeSpace::SetProbe([](const QString&) {
        return VolumeSpace{qint64(1024) * 1024 * 1024, QStringLiteral("/media/cache")};
    });
    ASSERT_TRUE(roomy.NewProjectFromMenu()) << "File > New...";
    EXPECT_TRUE(roomy.window->TimelineCacheEnabled());
}

TEST(MainAppWindowChecks, TheTimelineCacheSpaceIsMeasuredOnTheVolumeOfItsDatabase)
{
    Editor editor;
    // Takes out the constructor's fixed answer, so that the real file system is measured.
    VolumeSpace::SetProbe(nullptr);
    // The database's folder may not exist yet: its nearest existing folder is measured.
    KespUserPref::SetTimelineCacheDB(editor.folder.Path("not/yet/cache.db"));
    const VolumeSpace space = VolumeSpace::Of(KespUserPref::TimelineCacheDB());
    // The test's folder exists and is the nearest existing ancestor of the path above, so both
    // must lie on the same volume.
    const QStorageInfo expected(editor.folder.Path(""));
    EXPECT_EQ(space.rootPath, expected.rootPath());
    EXPECT_GE(space.bytesAvailable, 0);
    // The expected answer follows the machine's real free space, with the same rule as the check:
    // whole mebibytes, and 1024 is enough. A message box is awaited only when there is too little.
    const bool roomy = space.bytesAvailable / (1024 * 1024) >= 1024;
    if (!roomy)
        zdtest::AnswerNextMessageBox(QMessageBox::Ok);
    EXPECT_EQ(editor.window->CheckTimelineCacheSpace(editor.window.get()), roomy);
    // An empty path belongs to no volume. The -1 keeps that apart from a full volume, which has 0
    // bytes available.
    EXPECT_EQ(VolumeSpace::Of(QString()).bytesAvailable, -1);
}

TEST(MainAppWindowChecks, TheFlowsReportCreatedOpenedSavedAndChosenWorkspaces)
{
    Editor editor;
    auto queue = std::make_shared<common::AnalyticsReportQueue>(kesp::ui::common::kZavoraEdition, true);
    queue->SetEnabled(true);
    // The reporter is attached before the first project, so that its creation is among the
    // reports.
    editor.document->SetAnalyticsReporter(queue);
    ASSERT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    const QString path = editor.folder.Path("reported.zavpx");
    ASSERT_TRUE(editor.window->SaveProjectToFile(path));
    ASSERT_TRUE(editor.window->LoadProject(path, false, false));
    // The exact list checks the order and also that no step reports twice or reports something
    // else besides: opening a file, for one, does not count as creating a project. Reading it
    // leaves the queue empty for the loop below.
    EXPECT_EQ(EventNames(*queue), (std::vector<QString>{"project created", "project saved", "project opened"}));

    common::WorkspaceInfo shipped;
    shipped.isDefault = true;
    shipped.name = "Compositing";
    common::WorkspaceInfo own;
    own.name = "Mine";
    // A shipped workspace is reported by its name, but one of the user's own only as "custom", so
    // the name the user gave it, here "Mine", stays out of the report.
    for (const auto& [workspace, reported] : {std::pair{shipped, QString("Compositing")}, {own, QString("custom")}}) {
        editor.window->OpenWorkspace(workspace);
        const auto events = queue->TakeAll();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events.front().value("event").toString(), "workspace chosen");
        EXPECT_EQ(events.front().value("properties").toObject().value("workspace").toString(), reported);
    }

    // The saved file's name is what is reported.
    ASSERT_TRUE(editor.window->SaveProjectToFile(path));
    const auto saved = queue->TakeAll();
    ASSERT_EQ(saved.size(), 1u);
    // Only the last part of the path is reported, not the folders that lead to it.
    EXPECT_EQ(saved.front().value("properties").toObject().value("file_name").toString(), "reported.zavpx");
}

TEST(MainAppWindowChecks, AProjectChangeForgetsTheShortcutsOfTheScreensThatGo)
{
    Editor editor;
    ASSERT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    const auto& shortcuts = editor.document->ShortcutsController();
    QAction panelAction;
    const qvtl::QvID panel = qvtl::QvID::Generate();
    // An action is registered under a command number together with the ID of its panel. The number
    // 55 is also held by the window's own close-panel action under the null ID, so the two
    // registrations exist side by side.
    shortcuts->RegisterAction(55, &panelAction, panel);
    ASSERT_EQ(shortcuts->FindAction(55, panel), &panelAction);
    ASSERT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    // The panel's entry is gone, and the lookup does not fall back to the window's action of the
    // same number. The window's own entries, under the null ID, must survive, since the window
    // stays when its screens are replaced.
    EXPECT_EQ(shortcuts->FindAction(55, panel), nullptr);
    EXPECT_EQ(shortcuts->FindAction(55, qvtl::QvID::Null()), editor.window->actionCloseActivePanel);
    EXPECT_EQ(shortcuts->FindAction(6000, qvtl::QvID::Null()), editor.window->actionHome);
}

TEST(MainAppWindowChecks, ImportAndRecordFollowTheMediaBin)
{
    Editor editor;
    common::WindowHeaderWidget* header = editor.window->Header();
    ASSERT_TRUE(header->menuImport);
    ASSERT_TRUE(header->menuRecord);
    // Without a project there is no media panel; a project's effects screen shows one, whose
    // import actions File > Import and whose voiceover action File > Record then hold.
    for (bool withProject : {false, true}) {
        if (withProject) {
            ASSERT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
        }
        // The import menu is set to the opposite of what is expected, so the check passes only if
        // opening the menu really refreshes it.
        header->menuImport->setEnabled(!withProject);
        header->menuRecord->setEnabled(true);
        // File > Record opened by the user brings both menus up to date; they are read while
        // the File menu is open.
        const auto readMenus = [&](QMenu*) {
            // These run inside the callback, while the menu is open. Should the menu never open
            // they would not run at all, which is why the result of ShowFromMenuBar is checked as
            // well.
            EXPECT_EQ(header->menuImport->isEnabled(), withProject);
            EXPECT_EQ(header->menuImport->actions().size(), withProject ? 7 : 0);
            EXPECT_EQ(header->menuRecord->isEnabled(), withProject);
            EXPECT_EQ(header->menuRecord->actions().size(), withProject ? 1 : 0);
        };
        EXPECT_TRUE(editor.ShowFromMenuBar(header->menuFile, {header->menuRecord->title()}, readMenus))
            << "File > Record";
    }
}

// One task lives through both flows. In each the export has to be running first, then pass through
// the suspended state while the project is replaced, and end up running again without a further
// call to Start.
TEST(MainAppWindowChecks, ARunningExportIsSuspendedWhileTheProjectChangesAndStartedAgain)
{
    const QString path = [] {
        static zdtest::TempFolder keep;
        return keep.Path("export.zavpx");
    }();
    Editor editor;
    ASSERT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    ASSERT_TRUE(editor.window->SaveProjectToFile(path));
    auto exports = std::make_shared<exporter::ExportTaskManager>(5000, nullptr);
    editor.document->SetExportTaskManager(exports);
    auto task = std::make_shared<zdtest::PausableTask>();
    exports->AppendTask(task);
    std::vector<common::AsyncTask::State> states;
    // Suspension is a passing state that is over by the time a flow returns, so the states are
    // recorded as they are signalled instead of being read afterwards.
    QObject::connect(task.get(), &common::AsyncTask::StateHasChanged,
                     [&states](common::AsyncTask::State state) { states.push_back(state); });

    // A failed ASSERT inside one of these lambdas leaves only the lambda, not the test; the
    // expectations after the call still run.
    const std::vector<std::pair<const char*, std::function<void()>>> flows = {
        {"new", [&editor] { ASSERT_TRUE(editor.NewProjectFromMenu()) << "File > New..."; }},
        {"open", [&editor, &path] { ASSERT_TRUE(editor.window->LoadProject(path, false, false)); }},
    };
    for (const auto& [name, flow] : flows) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(exports->Start());
        // The task and the queue reach their states some time after Start returns, so both are
        // waited for. Changing the project earlier could meet an export that is not yet running
        // and has nothing to suspend.
        QTRY_COMPARE(task->CurrentState(), common::AsyncTask::State_Started);
        QTRY_COMPARE(exports->Queue().CurrentState(), common::AsyncTaskQueue::State_Ready);
        // Drops the states of the start-up and of the previous flow, so that a suspension found
        // below belongs to this one.
        states.clear();
        zdtest::ShownMessageBoxes shown;
        flow();
        // The list must match exactly: the notice about suspending appears once, and no other box,
        // such as a question, is shown.
        EXPECT_EQ(shown.texts, QStringList{"Suspending the export queue."});
        EXPECT_NE(std::find(states.begin(), states.end(), common::AsyncTask::State_Suspended), states.end());
        QTRY_COMPARE(task->CurrentState(), common::AsyncTask::State_Started);
    }
}

TEST(MainAppWindowChecks, TheSavedExportQueueIsReadBackWithANewProjectAndWrittenAtClose)
{
    Editor editor;
    const QString queueFile = exporter::ExportTaskManager::StandardQueueFilePath();
    // QFile creates a missing file but not a missing folder, so the folder is made first.
    QDir().mkpath(QFileInfo(queueFile).absolutePath());
    {
        // The block closes the file, and so flushes it, before the new project reads it.
        QFile file(queueFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The single task element is empty and cannot be restored. The error it causes is the
        // visible proof that the file was read.
        file.write("<?xml version=\"1.0\"?><ExportTasks Version=\"0\"><ExportTask/></ExportTasks>");
    }
    auto exports = std::make_shared<exporter::ExportTaskManager>(5000, nullptr);
    editor.document->SetExportTaskManager(exports);
    // The spy is connected before the project is made, because the error is signalled during that
    // step.
    QSignalSpy errors(exports.get(), &exporter::ExportTaskManager::Error);
    ASSERT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.front().front().toString(), "One or more export tasks could not be restored.");

    // With the file from above removed, finding one after the close shows that it was written
    // then.
    ASSERT_TRUE(QFile::remove(queueFile));
    QCloseEvent close;
    // sendEvent delivers the event directly and returns once it has been handled, so the event can
    // live on the stack and be asked afterwards whether the window refused to close.
    QApplication::sendEvent(editor.window.get(), &close);
    EXPECT_TRUE(close.isAccepted());
    EXPECT_TRUE(QFileInfo::exists(queueFile));
}

TEST(MainAppWindowChecks, TheTaskbarButtonIsBoundToTheShownWindowAndTheLibraryViewMadeOnce)
{
    // Made outside the block, so that it outlives the editor and can still be asked for its window
    // when that is gone.
    auto button = std::make_shared<kesp::platform::RecordingTaskbarButton>();
    QPointer<QWindow> handle;
    {
        Editor editor;
        // Every document starts with the null button, which binds nothing.
        ASSERT_TRUE(editor.document->TaskbarButton());
        EXPECT_EQ(editor.document->TaskbarButton()->Window(), nullptr);
        editor.document->SetTaskbarButton(button);
        // The fixture has already shown the window, with the null button in place. Hiding and
        // showing it again gives the new button a show to be bound at.
        editor.window->hide();
        editor.window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.window.get()));
        handle = editor.window->windowHandle();
        EXPECT_EQ(button->Window(), handle.data());
        // A lower bound only, since binding again to the same window does no harm to what is
        // tested here.
        EXPECT_GE(button->Bindings(), 1);

        EXPECT_TRUE(common::LibraryWebView::Shared());
    }
    // The window takes its library view with it.
    EXPECT_EQ(common::LibraryWebView::Shared(), nullptr);
    // The button outlives the window and must not go on pointing to it.
    EXPECT_EQ(button->Window(), nullptr);
}

namespace {

/// A learn side-bar view that prefers a width of 240 pixels.
class LearnView : public QWidget {
public:
    QSize sizeHint() const override { return {240, 100}; }
};

} // namespace

TEST(MainAppWindowChecks, TheLearnSideBarOpensToItsViewsWidthAndFollowsThePreference)
{
    Editor editor;
    MainAppWindow& window = *editor.window;
    QSplitter* splitter = window.findChild<QSplitter*>("splitter");
    ASSERT_TRUE(splitter);
    // Without a view the side bar stays closed; only the handle follows.
    window.SetLearnSidebarOpen(true, false);
    // There is no view to take a width from, so the open request leaves the width at 0, while the
    // splitter handle is enabled regardless.
    EXPECT_EQ(window.LearnSidebarAnimationWidth(), 0);
    EXPECT_TRUE(splitter->handle(1)->isEnabled());
    window.SetLearnSidebarOpen(false, false);
    EXPECT_FALSE(splitter->handle(1)->isEnabled());

    window.SetLearnSidebarView(new LearnView);
    ASSERT_TRUE(window.LearnSidebarAnimation());
    // Handing over a view does not open the side bar by itself; that takes the call below.
    EXPECT_EQ(window.LearnSidebarAnimationWidth(), 0);
    window.SetLearnSidebarOpen(true, false);
    QTRY_COMPARE(window.LearnSidebarAnimationWidth(), 240);
    EXPECT_TRUE(splitter->handle(1)->isEnabled());
    window.SetLearnSidebarOpen(false, true);
    // Read straight after the call, before the wait below lets the animation of 200 milliseconds
    // run to its end.
    EXPECT_EQ(window.LearnSidebarAnimation()->duration(), 200);
    QTRY_COMPARE(window.LearnSidebarAnimationWidth(), 0);

    // A new project opens it as the preference says, and the header's switch follows; the home
    // screen closes it and the edit command opens it again.
    KespUserPref::SetValue("MainWindow", "learnSidebarIsOpen", 1);
    ASSERT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    QTRY_COMPARE(window.LearnSidebarAnimationWidth(), 240);
    EXPECT_TRUE(window.Header()->learnCheckBoxWidget->isChecked());
    // Going to the home screen closes the side bar but leaves the preference at 1, which is how
    // ShowEditScreen knows to open it again. With the preference at 0, further down, the same
    // round trip leaves it closed.
    editor.model->SetCurrentScreen(0);
    QTRY_COMPARE(window.LearnSidebarAnimationWidth(), 0);
    window.ShowEditScreen();
    QTRY_COMPARE(window.LearnSidebarAnimationWidth(), 240);
    KespUserPref::SetValue("MainWindow", "learnSidebarIsOpen", 0);
    editor.model->SetCurrentScreen(0);
    window.ShowEditScreen();
    QTRY_COMPARE(window.LearnSidebarAnimationWidth(), 0);
    EXPECT_FALSE(window.Header()->learnCheckBoxWidget->isChecked());
}

TEST(MainAppWindowChecks, CommittedOptionsGiveTheWindowsActionsTheirKeysAgain)
{
    Editor editor;
    QAction* close = editor.window->actionCloseActivePanel;
    // The key is taken from the running window, not written into the test. It must not be empty,
    // or the comparison at the end could hold for an action that had simply lost its key.
    const QKeySequence registered = close->shortcut();
    ASSERT_FALSE(registered.isEmpty());
    // Changes the action alone and not its registration, so the two differ until the settings are
    // applied.
    close->setShortcut(QKeySequence("Ctrl+F12"));
    editor.window->ApplyCommittedSettings();
    EXPECT_EQ(close->shortcut(), registered);
}

TEST(MainAppWindowChecks, AProjectOpenedWithASideBarPageOpensTheLearnSideBar)
{
    const QString path = [] {
        static zdtest::TempFolder keep;
        return keep.Path("onboarding.zavpx");
    }();
    {
        Editor writer;
        ASSERT_TRUE(writer.NewProjectFromMenu()) << "File > New...";
        ASSERT_TRUE(writer.window->SaveProjectToFile(path));
    }
    Editor editor;
    editor.window->SetLearnSidebarView(new LearnView);
    // Both loads start from a preference of 0. The first, without a page, must respect it and stay
    // closed, so the 1 found after the second can come only from the page handed to LoadProject.
    KespUserPref::SetValue("MainWindow", "learnSidebarIsOpen", 0);
    ASSERT_TRUE(editor.window->LoadProject(path, false, false));
    EXPECT_EQ(editor.window->LearnSidebarAnimationWidth(), 0);

    Editor onboarding;
    onboarding.window->SetLearnSidebarView(new LearnView);
    ASSERT_TRUE(onboarding.window->LoadProject(path, true, false, QUrl("https://example.org/learn-onboarding")));
    // The page does more than open the side bar for this project: the preference itself is
    // changed, and the header's switch agrees with it.
    EXPECT_EQ(KespUserPref::Value("MainWindow", "learnSidebarIsOpen").toInt(), 1);
    QTRY_COMPARE(onboarding.window->LearnSidebarAnimationWidth(), 240);
    EXPECT_TRUE(onboarding.window->Header()->learnCheckBoxWidget->isChecked());
}
