/*
 * Runs the built editor as a child process and judges it from outside: by its recorded lines,
 * window title, exit code, standard output and the files it leaves. A test puts environment,
 * preferences and files in place before `Start`, because the child meets them while it starts. It
 * then waits for a recorded step and closes the window or sends a signal, or lets the editor end
 * by itself and calls `Finish`. Teardown lines are compared once the process has ended; a start
 * that is refused early is expected to leave only the tail of the full teardown list.
 */
#include "EditorChild.h"

#include "common/settings/ProductConstants.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/zelk/ofx/OfxPluginFactory.h"
#include "projectio/ProjectIO.h"
#include "support/ExportTaskElement.h"
#include "support/OfxBlurProject.h"
#include "support/OfxTestBundles.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

using zdtest::EditorChild;

namespace {

// The order in which the editor releases what it made (after a full start).
const QStringList kFullTeardown{
    "STEP: teardown file-dialog filter",     "STEP: teardown main window",      "STEP: teardown window-system model",
    "STEP: teardown plug-in host callbacks", "STEP: teardown playback library", "STEP: teardown document",
    "STEP: teardown render context",         "STEP: teardown application",      "STEP: teardown com",
    "STEP: media library shut down",
};

// Keeps the recorded order and any repeats, so one comparison with an expected list checks that
// each step came, came once and came in its place.
QStringList TeardownLines(const QStringList& lines)
{
    QStringList steps;
    for (const QString& line : lines) {
        // The closing line, "STEP: media library shut down", lacks the word teardown and needs a
        // prefix of its own. Start-up lines such as "STEP: main window" match neither prefix and
        // drop out.
        if (line.startsWith(QLatin1String("STEP: teardown")) || line.startsWith(QLatin1String("STEP: media library")))
            steps << line;
    }
    return steps;
}

/// A small project file of this edition named `name`.
QString WriteProject(const QString& path, const QString& name)
{
    auto project = kesp::ledra::Project::Create(kesp::ledra::AudioVideoSettings());
    project->SetName(name.toStdWString());
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return one. After a failed save the path is still returned and the test goes on.
    EXPECT_TRUE(kesp::ui::common::ProjectIO::SaveProject(5000, path, project, 0, QString(), QString(), false));
    return path;
}

/// A queue file of tasks (name, project name, output path, stored state).
QString WriteQueue(const QString& path, const QList<QStringList>& tasks)
{
    // Each task needs its four texts in the order name, project name, output path, state, since
    // they are read by index without a check of the count.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray xml = "<?xml version=\"1.0\"?>\n<ExportTasks Version=\"0\">\n";
    for (const QStringList& task : tasks) {
        // Names and path are escaped, so an ampersand or a bracket in them leaves the XML well
        // formed. The state goes in as it is and has to be plain text such as "0" or "9".
        xml += zdtest::ExportTaskElement(2,
                                         "<Name>" + task[0].toHtmlEscaped().toUtf8() + "</Name><ProjectName>"
                                             + task[1].toHtmlEscaped().toUtf8() + "</ProjectName><ExportPath>"
                                             + task[2].toHtmlEscaped().toUtf8() + "</ExportPath><State>"
                                             + task[3].toUtf8() + "</State>")
            + "\n";
    }
    xml += "</ExportTasks>\n";
    file.write(xml);
    // The file is flushed and closed when `file` goes out of scope here, so the queue is complete
    // on disk before a caller starts the editor.
    return path;
}

// A file that cannot be opened gives the same empty list as an empty file, so a caller sees a
// missing report as a failed comparison. Skipping empty parts keeps the newline at the end of the
// file from adding an entry.
QStringList FileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// GoogleTest makes a new fixture object for each test, so tests share no instance locks. Editors
// started one after another within a test do share the folder, so one has to end before the next
// starts.
class EditorStart : public ::testing::Test {
protected:
    // The editors are locals of the test bodies and are destroyed before this member, so the
    // folder outlives them.
    zdtest::TempFolder m_runtime;
};

TEST_F(EditorStart, FreshUserFoldersShowTheMainWindowWithAnUntitledProjectAndCloseCleanly)
{
    EditorChild editor(m_runtime.Path());
    editor.Start({});
    // ASSERT, because nothing after it makes sense without a window. The lines recorded so far are
    // printed with the failure and show how far the start came.
    ASSERT_FALSE(editor.WaitForLine("STEP: main window ").isNull()) << editor.Lines().join('\n').toStdString();
    // `WaitForLine` looks only past the lines already seen, so this wait also checks that the
    // deferred start ends after the main window line.
    ASSERT_FALSE(editor.WaitForLine("STEP: deferred start done").isNull());
    QTRY_VERIFY_WITH_TIMEOUT(editor.WindowTitle().contains(QLatin1String("Zavora Dazezov")), 30000);
    EXPECT_TRUE(editor.WindowTitle().startsWith(QLatin1String("Untitled"))) << editor.WindowTitle().toStdString();
    EXPECT_EQ(editor.Close(), 0) << editor.Lines().join("\n").toStdString();
    EXPECT_EQ(editor.Messages(), QStringList());
    // Read after `Close`, which waits for the process to end; an earlier look could miss the last
    // steps.
    EXPECT_EQ(TeardownLines(editor.Lines()), kFullTeardown);
    // The diagnostics lines go to standard output whether or not a console was asked for.
    EXPECT_TRUE(editor.StandardOutput().contains("OpenGL Renderer: "));
    // `Start` was given no argument here. The "Plugin log:" lines belong to the console output,
    // which the test of the word console checks row by row.
    EXPECT_FALSE(editor.StandardOutput().contains("Plugin log:"));
}

// The editor's runtime describes the OpenFX bundles in its sandbox: the bundle that aborts while
// it loads ends only the sandbox, and the editor names it in one warning. Started again, the
// bundle is still skipped (it has not changed) and named again, the sandbox not crashing twice.
TEST_F(EditorStart, ACrashingOpenFXBundleEndsOnlyTheSandboxAndIsNamedInOneWarning)
{
    zdtest::TempFolder plugins;
    // Each editor gets a private home, so a cache kept there would not reach the second run. This
    // folder is made outside the loop and carries what the first run stored over to the second.
    zdtest::TempFolder cache;
    zdtest::CopyTestBundle(QStringLiteral("ZDTestEffects"), plugins.Path());
    // The crashing bundle lies beside a working one, so the check for a single message also shows
    // that the working one is not named as skipped.
    zdtest::CopyTestBundle(QStringLiteral("Crash"), plugins.Path());
    // A box is recorded as its title, a bar and its text. The bar straight after the prefix
    // therefore means a box without a title.
    const QString warning = QStringLiteral("MESSAGE: |The plug-in \"Crash\" could not be loaded and was skipped.");
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        EditorChild editor(m_runtime.Path());
        editor.Environment().insert(QStringLiteral("OFX_PLUGIN_PATH"), plugins.Path());
        editor.Environment().insert(QStringLiteral("XDG_CACHE_HOME"), cache.Path());
        editor.Start({});
        ASSERT_FALSE(editor.WaitForLine("STEP: main window ").isNull()) << editor.Lines().join('\n').toStdString();
        ASSERT_FALSE(editor.WaitForLine(warning).isNull()) << editor.Lines().join('\n').toStdString();
        EXPECT_EQ(editor.Close(), 0) << editor.Lines().join("\n").toStdString();
        // Counted after the editor has closed, so a late repeat would be seen. This check says the
        // warning came once; the next one says no other box came with it.
        EXPECT_EQ(editor.CountLines(warning), 1);
        EXPECT_EQ(editor.Messages().size(), 1) << editor.Messages().join('\n').toStdString();
    }
}

// A project named on the command line opens while the editor's sandbox is still describing the
// OpenFX bundles (the cache is new): it is read once their effects are offered, so the effect of
// the installed bundle is neither reported missing when the project opens nor named as skipped
// when loading ends.
TEST_F(EditorStart, AProjectOpenedAtStartFindsTheOpenFXEffectsTheSandboxIsStillDescribing)
{
    // The three folders are declared before the editor and so are destroyed after it: the child is
    // gone before its plug-ins, cache and project are removed.
    zdtest::TempFolder plugins;
    zdtest::TempFolder cache;
    zdtest::TempFolder files;
    zdtest::CopyTestBundle(QStringLiteral("ZDTestEffects"), plugins.Path());
    // The project uses an effect of the bundle copied above. Its file has to exist before `Start`,
    // which passes the path as the only argument.
    const QString project = zdtest::WriteOfxBlurProject(files.Path());
    EditorChild editor(m_runtime.Path());
    editor.Environment().insert(QStringLiteral("OFX_PLUGIN_PATH"), plugins.Path());
    editor.Environment().insert(QStringLiteral("XDG_CACHE_HOME"), cache.Path());
    editor.Start({project});
    ASSERT_FALSE(editor.WaitForLine("STEP: deferred start done").isNull()) << editor.Lines().join('\n').toStdString();
    QTRY_VERIFY_WITH_TIMEOUT(editor.WindowTitle().startsWith(QLatin1String("blur")), 30000);
    // Loading has ended before the project was read; a moment more for a box it would show.
    QTest::qWait(2000);
    // A warning of a missing plug-in, shown over the window, would keep it from closing.
    EXPECT_EQ(editor.Close(30000), 0) << editor.Lines().join("\n").toStdString();
    // One check covers both failures, since a box about a missing effect and a box about a skipped
    // bundle would each add a message.
    EXPECT_EQ(editor.Messages(), QStringList()) << editor.Lines().join('\n').toStdString();
}

// The rows try the word itself, the same letters with a capital and the word with one character
// more. They rule out a comparison that ignores case and one that looks only at the beginning.
TEST_F(EditorStart, OnlyTheExactWordConsoleAsFirstArgumentPrintsTheConsoleLines)
{
    const struct {
        const char* argument;
        bool console;
    } rows[] = {{"console", true}, {"Console", false}, {"console2", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.argument);
        EditorChild editor(m_runtime.Path());
        editor.Start({QString::fromLatin1(row.argument)});
        ASSERT_FALSE(editor.WaitForLine("STEP: deferred start done").isNull());
        EXPECT_EQ(editor.Close(), 0) << editor.Lines().join("\n").toStdString();
        EXPECT_EQ(editor.StandardOutput().contains("Plugin log:"), row.console);
        EXPECT_EQ(editor.StandardOutput().contains("hardware acceleration"), row.console);
        // This line is printed in all three rows. It shows that standard output was really
        // captured in the two rows that expect the console lines to be absent.
        EXPECT_TRUE(editor.StandardOutput().contains("Video memory: "));
    }
}

TEST_F(EditorStart, WithoutAnAudioOutputTheEditorSaysSoAndEndsWithZero)
{
    EditorChild editor(m_runtime.Path());
    editor.Environment().insert("ZD_AUDIO_OUTPUT", "none");
    editor.Start({});
    // `Finish` and not `Close`: the box is answered by default and the editor then ends by itself,
    // with no window that could be closed.
    EXPECT_EQ(editor.Finish(), 0) << editor.Lines().join("\n").toStdString();
    // ASSERT guards the `first()` below, which must not be called on an empty list.
    ASSERT_EQ(editor.Messages().size(), 1);
    EXPECT_TRUE(editor.Messages().first().startsWith(
        "|There is no Audio Output device available so the application cannot start."));
    // No main window was made, and what was made went in the teardown order.
    EXPECT_FALSE(editor.Lines().join('\n').contains("STEP: main window"));
    // These are the last six of the ten lines in `kFullTeardown`. The first four, from the
    // file-dialog filter to the plug-in host callbacks, are missing because the start ended before
    // those parts were made.
    EXPECT_EQ(
        TeardownLines(editor.Lines()),
        QStringList({"STEP: teardown playback library", "STEP: teardown document", "STEP: teardown render context",
                     "STEP: teardown application", "STEP: teardown com", "STEP: media library shut down"}));
}

TEST_F(EditorStart, GraphicsBelowTheMinimumEndStartUpOrWarn)
{
    // Mesa reports the OpenGL version it is told to.
    const struct {
        const char* version;
        const char* answer; // empty: the default button
        const char* title;
        bool mainWindow;
    } rows[] = {
        {"2.1", "", "Zavora Dazezov : Invalid OpenGL Context", false},
        {"3.1", "Exit", "Zavora Dazezov : Unsupported GPU", false},
        {"3.1", "", "Zavora Dazezov : Unsupported GPU", true}, // Continue
    };
    for (const auto& row : rows) {
        // Two rows share version 3.1, so the trace names the answer as well.
        SCOPED_TRACE(std::string(row.version) + " " + row.answer);
        EditorChild editor(m_runtime.Path());
        editor.Environment().insert("MESA_GL_VERSION_OVERRIDE", row.version);
        // The variable is set only when the row names a button. Otherwise the child answers with
        // the default button, which for version 3.1 means going on with the start.
        if (*row.answer)
            editor.Environment().insert("ZD_STARTUP_ANSWER", row.answer);
        editor.Start({});
        if (row.mainWindow) {
            ASSERT_FALSE(editor.WaitForLine("STEP: deferred start done").isNull())
                << editor.Lines().join('\n').toStdString();
            EXPECT_EQ(editor.Close(), 0) << editor.Lines().join("\n").toStdString();
        } else {
            // Ending because of the graphics is not reported as an error: the exit code is 0, as
            // after an ordinary close.
            EXPECT_EQ(editor.Finish(), 0) << editor.Lines().join("\n").toStdString();
            // Only the last four lines of the full teardown are expected. The graphics check comes
            // before the document and the playback library are made, so neither is released.
            EXPECT_EQ(TeardownLines(editor.Lines()),
                      QStringList({"STEP: teardown render context", "STEP: teardown application", "STEP: teardown com",
                                   "STEP: media library shut down"}));
        }
        // One box is expected in each row, also in the row that goes on to the main window:
        // continuing must not bring the warning up again.
        ASSERT_EQ(editor.Messages().size(), 1) << editor.Lines().join('\n').toStdString();
        EXPECT_TRUE(editor.Messages().first().startsWith(QString(row.title) + "|"));
        EXPECT_EQ(editor.Lines().join('\n').contains("STEP: main window"), row.mainWindow);
    }
}

TEST_F(EditorStart, AnUnusableCacheEndsStartUpWithItsMessage)
{
    // The two caches fail at different depths. When the media cache fails there is no playback
    // library yet, so five teardown lines follow. The timeline cache is set up after that library,
    // so its row has six. In the messages a line break is the two characters backslash and n,
    // which keeps a recorded box on one line.
    const struct {
        const char* key;
        const char* message;
        QStringList teardown;
    } rows[] = {
        {"MediaCacheFiles",
         "|The audio mixing and playback engine could not be initialized.\\n\\nThe media cache folder",
         {"STEP: teardown document", "STEP: teardown render context", "STEP: teardown application",
          "STEP: teardown com", "STEP: media library shut down"}},
        {"TimelineCacheFiles",
         "|The timeline cache could not be initialized.\\n\\nThe cache folder",
         {"STEP: teardown playback library", "STEP: teardown document", "STEP: teardown render context",
          "STEP: teardown application", "STEP: teardown com", "STEP: media library shut down"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        EditorChild editor(m_runtime.Path());
        // A file where the cache folder should be.
        QFile blocker(editor.Path("blocker"));
        // Opening for writing creates the empty file. A folder cannot be made at a path that a
        // file already takes, so the cache setting written below cannot be used.
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        editor.SetPreference("Options", row.key, editor.Path("blocker"));
        editor.Start({});
        EXPECT_EQ(editor.Finish(), 0) << editor.Lines().join("\n").toStdString();
        ASSERT_EQ(editor.Messages().size(), 1) << editor.Lines().join('\n').toStdString();
        EXPECT_TRUE(editor.Messages().first().startsWith(row.message)) << editor.Messages().first().toStdString();
        EXPECT_EQ(TeardownLines(editor.Lines()), row.teardown);
    }
}

TEST_F(EditorStart, ASecondEditorIsRefusedUnlessMultipleInstancesAreAllowed)
{
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        // Used instead of the fixture's folder, so that the two rounds share no lock.
        zdtest::TempFolder runtime;
        EditorChild first(runtime.Path());
        first.SetOrganisationValue("Corvel", "AllowMultipleInstances", allowed);
        first.Start({});
        // The first editor has to be fully started before the second one begins; otherwise it
        // would be open which of them finds the other.
        ASSERT_FALSE(first.WaitForLine("STEP: deferred start done").isNull());

        EditorChild second(runtime.Path());
        // Each child has settings of its own, so the permission has to be written for the second
        // editor as well.
        second.SetOrganisationValue("Corvel", "AllowMultipleInstances", allowed);
        second.Start({});
        if (allowed) {
            ASSERT_FALSE(second.WaitForLine("STEP: deferred start done").isNull());
            EXPECT_EQ(second.Close(), 0) << second.Lines().join("\n").toStdString();
            EXPECT_EQ(second.Messages(), QStringList());
        } else {
            EXPECT_EQ(second.Finish(), 0) << second.Lines().join("\n").toStdString();
            EXPECT_EQ(second.Messages(),
                      QStringList("|Another instance of Zavora Dazezov is already running.\\n\\nOnly one instance "
                                  "is allowed at a time."));
            EXPECT_FALSE(second.Lines().join('\n').contains("STEP: main window"));
        }
        // The first editor is closed last. Its exit code of 0 shows that neither a refused second
        // editor nor one that ran beside it disturbed it.
        EXPECT_EQ(first.Close(), 0) << first.Lines().join("\n").toStdString();
    }
}

TEST_F(EditorStart, AProjectArgumentIsOpened)
{
    EditorChild editor(m_runtime.Path());
    // The project goes into the child's home, so the editor object is made first and started only
    // after the file is written. The space in the name shows that the path arrives as one
    // argument.
    const QString project = WriteProject(editor.Path("Harbour Scene.zavpx"), "Harbour Scene");
    editor.Start({project});
    ASSERT_FALSE(editor.WaitForLine("STEP: deferred start done").isNull());
    QTRY_VERIFY_WITH_TIMEOUT(editor.WindowTitle().contains(QLatin1String("Harbour Scene")), 30000);
    EXPECT_EQ(editor.Close(), 0) << editor.Lines().join("\n").toStdString();
}

TEST_F(EditorStart, BatchExportWritesOneLinePerTaskAndQuitsWithTheBatchsOutcome)
{
    // With a project first, and as the options alone: the queue names its own projects.
    for (const bool withProject : {true, false}) {
        SCOPED_TRACE(withProject);
        EditorChild editor(m_runtime.Path());
        // State "0" is a task ready to run and "9" a finished one. The capitals in "queue.CVEQ"
        // and "report.CSV" show that the suffixes are accepted in either case.
        const QString queue =
            WriteQueue(editor.Path("queue.CVEQ"),
                       {{"Shot 1", "Boats, Harbour", "/tmp/out1.mp4", "0"}, {"Shot 2", "Boats", "/tmp/out2.mp4", "9"}});
        const QString report = editor.Path("report.CSV");
        QStringList arguments{"--export", queue, "--output", report};
        if (withProject)
            arguments.prepend(WriteProject(editor.Path("a.zavpx"), "Boats"));
        editor.Start(arguments);
        // The editor quits by itself once the queue has run; every task that took part failed,
        // so the batch does not end as a success.
        EXPECT_EQ(editor.Finish(), 1) << editor.Lines().join("\n").toStdString();
        EXPECT_TRUE(editor.Lines().contains("STEP: batch export done"));
        EXPECT_EQ(editor.Messages(), QStringList());
        // The ready task names no preset: it fails with that reason before a render client is
        // started; the finished one takes no part. The time it took is the machine's (a loaded one may need a second).
        const QString lines = FileLines(report).join('\n');
        // The pattern takes the commas on both sides along, so "Error,12 second(s),No" becomes
        // "Error,N second(s),No" and the digits in other columns stay as they are.
        QString untimed = lines;
        untimed.replace(QRegularExpression(QStringLiteral(",\\d+ second\\(s\\),")), QStringLiteral(",N second(s),"));
        // The whole report is compared, so a heading or a line for the finished task would fail
        // here. The project name stands in quotes because it contains a comma.
        EXPECT_EQ(untimed.toStdString(), "\"Boats, Harbour\",Shot 1,/tmp/out1.mp4,0,Error,N second(s),No preset set.");
        EXPECT_EQ(TeardownLines(editor.Lines()), kFullTeardown);
    }
}

TEST_F(EditorStart, ABatchWithNoTaskToRunEndsWithSuccess)
{
    EditorChild editor(m_runtime.Path());
    // The only task is already finished. No task takes part, so none can fail, and the exit code
    // is 0 where the failing batch gives 1.
    const QString queue = WriteQueue(editor.Path("queue.cveq"), {{"Shot 1", "Boats", "/tmp/out1.mp4", "9"}});
    editor.Start({"--export", queue, "--output", editor.Path("report.csv")});
    EXPECT_EQ(editor.Finish(), 0) << editor.Lines().join("\n").toStdString();
    EXPECT_TRUE(editor.Lines().contains("STEP: batch export done")) << editor.Lines().join("\n").toStdString();
    // The report is not even created when no task ran.
    EXPECT_FALSE(QFile::exists(editor.Path("report.csv")));
}

TEST_F(EditorStart, BatchExportThatCannotRunLeavesTheEditorOpen)
{
    // Without a project the queue runs before the window gets its untitled project: a batch that
    // does not run leaves the window with one all the same.
    const struct {
        const char* name;
        bool withProject;
        const char* queueName;
        const char* reportName;
        bool readable;
    } rows[] = {
        {"wrong queue suffix", true, "queue.xml", "report.csv", true},
        {"wrong report suffix", true, "queue.cveq", "report.txt", true},
        {"missing queue", true, "missing.cveq", "report.csv", true},
        {"wrong report suffix, no project", false, "queue.cveq", "report.txt", true},
        {"unreadable queue, no project", false, "queue.cveq", "report.csv", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EditorChild editor(m_runtime.Path());
        const QString queue = editor.Path(row.queueName);
        // For the missing queue only the path is passed on; writing the file would turn the row
        // into a batch that runs.
        if (QString(row.queueName) != "missing.cveq")
            WriteQueue(queue, {{"Shot 1", "Boats", "/tmp/out1.mp4", "0"}});
        // Replaces the good queue with one that breaks off inside a tag. Name and suffix stay
        // valid, so the failure comes from reading the content.
        if (!row.readable) {
            QFile file(queue);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("<?xml version=\"1.0\"?>\n<ExportTasks Version=\"0\">\n<ExportTask");
        }
        QStringList arguments{"--export", queue, "--output", editor.Path(row.reportName)};
        if (row.withProject)
            arguments.prepend(WriteProject(editor.Path("Boats.zavpx"), "Boats"));
        editor.Start(arguments);
        ASSERT_FALSE(editor.WaitForLine("STEP: deferred start done").isNull());
        const QString title = row.withProject ? QStringLiteral("Boats") : QStringLiteral("Untitled");
        QTRY_VERIFY_WITH_TIMEOUT(editor.WindowTitle().contains(title), 30000);
        EXPECT_EQ(editor.Close(), 0) << editor.Lines().join("\n").toStdString();
        // This `contains` on the list looks for a whole line and not for a part of one.
        EXPECT_FALSE(editor.Lines().contains("STEP: batch export done"));
        EXPECT_FALSE(QFile::exists(editor.Path(row.reportName)));
    }
}

TEST_F(EditorStart, ChoosingRestartNowStartsOneNewEditorWithTheSameArguments)
{
    EditorChild editor(m_runtime.Path());
    // Has to be set before the waits below, because the lines they look for come from a copy that
    // outlives the process started here.
    editor.FollowCopies();
    // The last start set the power-saving preference because of a DisplayLink display, which
    // is gone now.
    editor.SetPreference("Options", "DisplayLinkDeviceUsed", true);
    editor.Environment().insert("ZD_STARTUP_ANSWER", "Restart Zavora Dazezov Now");
    const QString project = WriteProject(editor.Path("Relaunched.zavpx"), "Relaunched");
    editor.Start({project});
    EXPECT_EQ(editor.Finish(), 0) << editor.Lines().join("\n").toStdString();
    ASSERT_EQ(editor.Messages().size(), 1);
    EXPECT_TRUE(editor.Messages().first().startsWith(
        "|Zavora Dazezov was previously launched with a DisplayLink device attached."));
    EXPECT_FALSE(editor.Lines().contains("STEP: deferred start done"));

    // The new copy starts normally, with the same project argument.
    ASSERT_FALSE(editor.WaitForLine("STEP: deferred start done").isNull()) << editor.Lines().join('\n').toStdString();
    QTRY_VERIFY_WITH_TIMEOUT(editor.WindowTitle().contains(QLatin1String("Relaunched")), 30000);
    // Still the one message from the first process: the copy did not ask again.
    EXPECT_EQ(editor.Messages().size(), 1);
    // The copy is no child of this test: its window is asked to close until it has ended.
    QElapsedTimer clock;
    clock.start();
    // Each of the two processes records this line once at its end, so a count of 2 means the copy
    // has ended too. A close request can be dropped while a modal window is up, so it is repeated
    // after 40 waits of 50 ms, about 2 seconds, for 120 seconds at the longest.
    while (editor.CountLines("STEP: media library shut down") < 2 && clock.elapsed() < 120000) {
        editor.CloseWindow();
        for (int i = 0; i < 40 && editor.CountLines("STEP: media library shut down") < 2; ++i)
            QTest::qWait(50);
    }
    EXPECT_EQ(editor.CountLines("STEP: media library shut down"), 2) << editor.Lines().join('\n').toStdString();
}

} // namespace

TEST_F(EditorStart, TheSystemsTerminationRequestQuitsInOrderAndLeavesNoCrashReport)
{
    EditorChild editor(m_runtime.Path());
    editor.Start({});
    ASSERT_FALSE(editor.WaitForLine("STEP: deferred start done").isNull());
    // Unhandled, SIGTERM would end the process at once. The exit code 0 and the full list of
    // teardown steps show that the editor turns the request into an ordinary quit.
    editor.Terminate();
    EXPECT_EQ(editor.Finish(), 0) << editor.Lines().join("\n").toStdString();
    EXPECT_EQ(editor.Messages(), QStringList());
    EXPECT_EQ(TeardownLines(editor.Lines()), kFullTeardown);
    EXPECT_EQ(editor.CrashReports(), QStringList());
}

TEST_F(EditorStart, ARealCrashStillWritesItsReport)
{
    EditorChild editor(m_runtime.Path());
    editor.Start({});
    ASSERT_FALSE(editor.WaitForLine("STEP: deferred start done").isNull());
    editor.Signal(SIGSEGV);
    // `Finish` gives -1 for a crash: the process must still count as crashed after it has written
    // its report, and not exit with a code of its own.
    EXPECT_EQ(editor.Finish(), -1);
    const QStringList reports = editor.CrashReports();
    ASSERT_EQ(reports.size(), 1) << reports.join('\n').toStdString();
    QFile report(reports.first());
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QByteArray text = report.readAll();
    // The checks take the first line, the signal and the closing words, so a report that broke off
    // halfway would not pass.
    EXPECT_TRUE(text.startsWith("Crash report\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("Signal: 11 (SIGSEGV)")) << text.toStdString();
    EXPECT_TRUE(text.contains("End of report")) << text.toStdString();
}
