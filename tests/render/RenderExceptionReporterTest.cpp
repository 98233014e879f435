/*
 * Checks what the user meets when the render thread reports a failure: which box opens, whether
 * saving is offered and whether the application ends. A test emits one of the thread's exception
 * signals, the reporter opens its boxes within that emit, and a ModalScript answers them from a
 * timer. Script and fixture write into one log, whose order is then compared. The script must
 * exist before the emit, which returns only after the boxes have closed. The fixture turns the end
 * of the application into a log entry, and a separate test runs the real one.
 */
#include "RenderThreadDoubles.h"
#include "support/QtTestEnvironment.h"
#include "support/TempFolder.h"

#include "common/application/KespDocument.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "qvtl/gl/QvGLexception.h"
#include "render/GlarnThread.h"
#include "render/RenderExceptionReporter.h"
#include "render/RenderManager.h"
#include "shell/KespMainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>

using namespace kesp::ui::viewer;
using kesp::ui::common::KespDocument;

namespace {

const QString kVideoMemory =
    "There is not enough video memory available for the application to render your project.\n\nPlease close any "
    "other GPU-accelerated applications or games and try again.\n\nYou can also try decreasing your project's "
    "resolution and color bit depth.";
const QString kCritical = "An OpenGL error occurred when trying to render your project and the application must now "
                          "exit.\n\nDo you want to save your project first?";
const QString kMemory = "There is not enough memory available for the application to continue running.\n\nPlease "
                        "close some other applications and try again.";

// Answers the modal windows that open while a report is handled, one step per window, and
// writes what it saw into the log. A window beyond the script is logged and closed.
class ModalScript {
public:
    using Step = std::function<void(QWidget*)>;

    // The log is held by reference and must outlive the script. The timer is a member, so polling
    // stops when the script goes out of scope.
    ModalScript(std::vector<std::string>& log, std::deque<Step> steps)
        : m_log(log)
        , m_steps(std::move(steps))
    {
        // The emit is blocked while a box is open, but the modal box runs its own event loop, and
        // in it this timer keeps firing.
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start(20);
    }

private:
    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        // A window can still be closing at the next poll, 20 ms later. Comparing it with m_last
        // keeps it from being logged and answered twice.
        if (!modal || modal == m_last || !modal->isVisible())
            return;
        m_last = modal;
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            m_log.push_back("box:" + box->text().toStdString() + (box->parentWidget() ? " (owned)" : " (no owner)"));
        else if (qobject_cast<QFileDialog*>(modal))
            m_log.push_back("file dialog");
        if (m_steps.empty()) {
            // With nobody to close it, an unplanned window would block the test for good. It is
            // rejected instead, and this entry makes the comparison of the log fail.
            m_log.push_back("unexpected");
            QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
            return;
        }
        // The step leaves the queue before it runs, so a poll that happens during the step would
        // go on with the next one.
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        step(modal);
    }

    std::vector<std::string>& m_log;
    std::deque<Step> m_steps;
    QTimer m_timer;
    // A QPointer turns null when its window is deleted, so a later window that gets the same
    // address still counts as new.
    QPointer<QWidget> m_last;
};

ModalScript::Step Click(QMessageBox::StandardButton button)
{
    return [button](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_TRUE(box);
        // A box without the wanted button returns null here, so a wrong set of buttons is reported
        // as a failure.
        ASSERT_TRUE(box->button(button));
        box->button(button)->click();
    };
}

ModalScript::Step ChooseFile(const QString& path)
{
    return [path](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->windowTitle(), "Save Project");
        // This is the object name of the line edit inside Qt's own file dialog, so the step
        // depends on that dialog being used and not a native one.
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
        // QFileDialog makes accept protected, so it is called by name. Queuing it lets Poll return
        // before the dialog closes.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    };
}

ModalScript::Step CancelDialog()
{
    return [](QWidget* w) { QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection); };
}

class ReporterTest : public ::testing::Test {
protected:
    ReporterTest()
    {
        document = std::make_shared<KespDocument>();
        document->SetMainWindow(&window);
        document->SetProject(kesp::ledra::Project::Create(kesp::ledra::AudioVideoSettings()));
        reporter = std::make_unique<RenderExceptionReporter>(document);
        kesp::ui::common::InstallRenderExceptionHooks(*reporter);
        reporter->Connect(thread);
        // The real end function makes the application quit; here it only leaves an entry whose
        // place in the log can be checked.
        reporter->SetEndFunction([this] { log.push_back("end"); });
        QObject::connect(reporter.get(), &RenderExceptionReporter::WillShowMessage, [this] {
            // Listeners hear of the box before it shows.
            log.push_back(QApplication::activeModalWidget() ? "will show, a box is open" : "will show");
        });
    }
    // Uses the document without a check, so a test that resets it has to put another in its place
    // before it ends.
    ~ReporterTest() override { document->SetMainWindow(nullptr); }

    // Members are destroyed in reverse order, so the window, declared first, outlives the document
    // and the reporter.
    QWidget window;
    std::shared_ptr<KespDocument> document;
    GlarnThread thread{zdtest::SharedGLContext(), nullptr, false};
    std::unique_ptr<RenderExceptionReporter> reporter;
    std::vector<std::string> log;
    zdtest::TempFolder folder;
    // A box answered at once closes before the X server has mapped it, and with no window
    // manager Qt's focus request for it then fails with this error.
    zdtest::ExpectQtMessage unmappedFocus{QStringLiteral("major code: 42 (SetInputFocus)")};
};

// Has to build the same text as ModalScript::Poll, including the note on whether the box has a
// parent window.
std::string Box(const QString& text, bool owned = true)
{
    return "box:" + text.toStdString() + (owned ? " (owned)" : " (no owner)");
}

} // namespace

TEST_F(ReporterTest, OutOfVideoMemoryWarnsAndWorkGoesOn)
{
    ModalScript script(log, {Click(QMessageBox::Ok)});
    emit thread.RenderException(qvtl::gl::QvGLexception("GL_OUT_OF_MEMORY", 1285));
    // No "end" follows: out of video memory only warns, while the other OpenGL errors in these
    // tests end the application.
    EXPECT_EQ(log, (std::vector<std::string>{"will show", Box(kVideoMemory)}));
}

TEST_F(ReporterTest, OtherOpenGLErrorsOfferToSaveThenEnd)
{
    const QString saved = folder.Path("rescued.zdp");
    // The parent folder does not exist, so a save to this path fails.
    const QString unwritable = folder.Path("no such folder/rescued.zdp");
    const struct {
        const char* name;
        // The steps are built when the row runs, because a script uses them up and the table is
        // const.
        std::function<std::deque<ModalScript::Step>()> answers;
        std::vector<std::string> expected;
        bool written;
    } rows[] = {
        {"No ends without a dialog",
         [] { return std::deque<ModalScript::Step>{Click(QMessageBox::No)}; },
         {"will show", Box(kCritical), "end"},
         false},
        {"Yes and a name saves, then ends",
         [&] {
             return std::deque<ModalScript::Step>{Click(QMessageBox::Yes), ChooseFile(saved)};
         },
         {"will show", Box(kCritical), "file dialog", "end"},
         true},
        {"Yes and cancel ends",
         [] {
             return std::deque<ModalScript::Step>{Click(QMessageBox::Yes), CancelDialog()};
         },
         {"will show", Box(kCritical), "file dialog", "end"},
         false},
        {"A failed save says so and asks again",
         [&] {
             // After the failed save the user confirms the error box and gets the file dialog
             // again, not the first question, so the fourth step can name a good path.
             return std::deque<ModalScript::Step>{Click(QMessageBox::Yes), ChooseFile(unwritable),
                                                  Click(QMessageBox::Ok), ChooseFile(saved)};
         },
         {"will show", Box(kCritical), "file dialog", Box("Could not save the project to:\n\n" + unwritable),
          "file dialog", "end"},
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        log.clear();
        // The rows share one path, and a file left by an earlier row would make the check for a
        // written file pass or fail wrongly.
        QFile::remove(saved);
        {
            // The inner scope ends this script before the next row starts its own; two polling
            // timers would compete for the same box.
            ModalScript script(log, row.answers());
            emit thread.RenderException(qvtl::gl::QvGLexception("GL_INVALID_OPERATION", 1282));
        }
        EXPECT_EQ(log, row.expected);
        EXPECT_EQ(QFileInfo::exists(saved), row.written);
        EXPECT_FALSE(QFileInfo::exists(unwritable));
    }
}

TEST_F(ReporterTest, TheCriticalBoxDefaultsToYes)
{
    ModalScript script(log, {[](QWidget* w) {
                           auto* box = qobject_cast<QMessageBox*>(w);
                           ASSERT_TRUE(box);
                           // defaultButton() and button() return different pointer types, so one
                           // is cast to the common base for the comparison.
                           EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()),
                                     box->button(QMessageBox::Yes));
                           EXPECT_EQ(box->icon(), QMessageBox::Critical);
                           // Answering No ends the report without a file dialog, so one step is
                           // enough.
                           box->button(QMessageBox::No)->click();
                       }});
    emit thread.RenderException(qvtl::gl::QvGLexception("GL_INVALID_ENUM", 1280));
    EXPECT_EQ(log.back(), "end");
}

TEST_F(ReporterTest, TwoMemoryReportsShowTwoBoxes)
{
    // Both reports must be shown, not merged into one. The second emit starts after the first box
    // has closed, so the plain "will show" is expected twice.
    ModalScript script(log, {Click(QMessageBox::Ok), Click(QMessageBox::Ok)});
    emit thread.BadAllocException(std::bad_alloc());
    emit thread.BadAllocException(std::bad_alloc());
    EXPECT_EQ(log, (std::vector<std::string>{"will show", Box(kMemory), "will show", Box(kMemory)}));
}

TEST_F(ReporterTest, AReportAfterTheDocumentIsGone)
{
    // The window is taken off this document now because teardown will only see the new document
    // made at the end of the test.
    document->SetMainWindow(nullptr);
    document.reset();
    {
        // Memory: no box, the editor goes on.
        ModalScript script(log, {});
        // An empty script would log any box as "unexpected", so the single entry proves that none
        // opened.
        emit thread.BadAllocException(std::bad_alloc());
        EXPECT_EQ(log, (std::vector<std::string>{"will show"}));
    }
    log.clear();
    {
        // Video memory: the warning, without an owner; the editor goes on.
        ModalScript script(log, {Click(QMessageBox::Ok)});
        emit thread.RenderException(qvtl::gl::QvGLexception("GL_OUT_OF_MEMORY", 1285));
        EXPECT_EQ(log, (std::vector<std::string>{"will show", Box(kVideoMemory, false)}));
    }
    log.clear();
    {
        // Any other error: nothing to save, so no offer; the application ends.
        ModalScript script(log, {Click(QMessageBox::Ok)});
        emit thread.RenderException(qvtl::gl::QvGLexception("GL_INVALID_VALUE", 1281));
        EXPECT_EQ(log,
                  (std::vector<std::string>{"will show",
                                            Box("An OpenGL error occurred when trying to render your project "
                                                "and the application must now exit.",
                                                false),
                                            "end"}));
    }
    document = std::make_shared<KespDocument>(); // for the fixture's teardown
}

TEST(RenderExceptionReporter, TheApplicationEndsWithExitCodeOneAndRenderingStops)
{
    auto document = std::make_shared<KespDocument>();
    zdtest::StartedThread started;
    const auto& thread = started.thread;
    // EndApplication gets nothing but the document, so the thread to be stopped has to be
    // reachable through its render manager.
    document->SetRenderManager(std::make_shared<RenderManager>(thread));
    ASSERT_TRUE(thread->IsRunning());
    // A request to exit has no effect before the event loop runs. The zero timer delays the call
    // until exec() has started.
    QTimer::singleShot(0, [&] { RenderExceptionReporter::EndApplication(document); });
    EXPECT_EQ(QApplication::exec(), 1);
    // Checked right after exec() returns: the thread has to be stopped by then, not some time
    // later.
    EXPECT_FALSE(thread->IsRunning());
}

TEST(RenderExceptionReporter, TheRenderManagerKeepsItConnectedToTheRenderThread)
{
    auto thread = std::make_shared<GlarnThread>(zdtest::SharedGLContext(), nullptr, false);
    RenderManager manager(thread);
    std::weak_ptr<KespDocument> noDocument;
    // The test does not call Connect itself, so the signal counted below can only arrive if the
    // manager has made the connection.
    manager.SetExceptionReporter(std::make_shared<RenderExceptionReporter>(noDocument));
    int shown = 0;
    QObject::connect(manager.ExceptionReporter().get(), &RenderExceptionReporter::WillShowMessage, [&] { ++shown; });
    // The reporter has no document, and a memory report then opens no box, so no script is needed
    // to close one.
    emit thread->BadAllocException(std::bad_alloc());
    EXPECT_EQ(shown, 1);
}

TEST_F(ReporterTest, WithoutTheWindowsHooksTheBoxesStillShowAndTheApplicationEnds)
{
    // Setting both functions to null leaves the reporter with a document and window but no way to
    // save.
    reporter->SetSaveFunction(nullptr);
    reporter->SetOutOfMemoryFunction(nullptr);
    {
        // Nothing can save the project: no offer, the application ends.
        ModalScript script(log, {Click(QMessageBox::Ok)});
        emit thread.RenderException(qvtl::gl::QvGLexception("GL_INVALID_OPERATION", 1282));
        // The box still has its owner, unlike after the loss of the document, but its text lacks
        // the question about saving and a single Ok closes it.
        EXPECT_EQ(log,
                  (std::vector<std::string>{"will show",
                                            Box("An OpenGL error occurred when trying to render your project "
                                                "and the application must now exit."),
                                            "end"}));
    }
    log.clear();
    {
        ModalScript script(log, {Click(QMessageBox::Ok)});
        emit thread.BadAllocException(std::bad_alloc());
        // The box opens even without the function for this case; only a missing document keeps it
        // away.
        EXPECT_EQ(log, (std::vector<std::string>{"will show", Box(kMemory)}));
    }
}
