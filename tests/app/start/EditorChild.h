#pragma once

#include "support/TempFolder.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace zdtest {

/// A process that leads a process group of its own, so that what it starts can be found (and
/// ended) after it.
class GroupLeaderProcess : public QProcess {
protected:
    void setupChildProcess() override;
};

/// The built editor program as a child process under the test's display, with a private home,
/// private user folders and private installation folders. The child records its message boxes
/// and start-up steps on standard error ("MESSAGE: ", "STEP: ") and answers boxes by default.
class EditorChild {
public:
    /// Where the child finds its plug-in, preset and texture folders.
    enum class DataFolders {
        Private, ///< folders of the child's own, named in a machine hive of its own
        Installed, ///< none named: the program finds what its installation put beside it
    };

    /// `runtime`: the runtime folder (single-instance locks); editors that must see one another
    /// share it. `program`: the editor program to start.
    explicit EditorChild(const QString& runtime, const QString& program = QStringLiteral(ZD_EDITOR_PROGRAM),
                         DataFolders folders = DataFolders::Private);
    ~EditorChild();

    QProcessEnvironment& Environment() { return m_environment; }
    QString Home() const { return m_home.Path(); }
    QString Path(const QString& name) const { return m_home.Path(name); }
    /// Writes an INI value into the child's user settings ("Tessaro/Zavora Dazezov").
    void SetPreference(const QString& group, const QString& key, const QVariant& value);
    /// The organisation-wide settings of the child ("Tessaro").
    void SetOrganisationValue(const QString& group, const QString& key, const QVariant& value);

    void Start(const QStringList& arguments);
    /// Waits for a recorded line starting with `prefix` (after the ones already seen); the text
    /// after the prefix, or a null text when the child ended or nothing came in time.
    QString WaitForLine(const QString& prefix, int timeoutMs = 120000);
    /// Every recorded line so far ("MESSAGE: ..." and "STEP: ..."), in order.
    QStringList Lines() const { return m_lines; }
    QStringList Messages() const;
    /// Reads what came, then counts the recorded lines starting with `prefix`.
    int CountLines(const QString& prefix);
    /// Waits for the end; the exit code, or -1 when it crashed or did not end in time.
    int Finish(int timeoutMs = 120000);
    QByteArray StandardOutput() const { return m_stdout; }
    /// Lines of a copy the editor started of itself (a relaunch) are waited for even after the
    /// first process ended.
    void FollowCopies() { m_followCopies = true; }

    /// The main window's X window id, once "STEP: main window" came.
    quint32 Window() const { return m_window; }
    /// Asks the main window to close, as the window manager's close button does.
    void CloseWindow() const;
    /// Closes the main window and waits for the end; the exit code as `Finish` gives it. A close
    /// that comes while a short-lived modal window blocks the main window is dropped by Qt, as
    /// a click on the close button would be, so it is asked again while the editor runs.
    int Close(int timeoutMs = 120000);
    /// Sends the system's termination request (SIGTERM), as the end of a desktop session does.
    void Terminate() { m_process.terminate(); }
    /// Sends `signal` to the child.
    void Signal(int signal) const;
    /// The crash reports in the child's report folder (full paths).
    QStringList CrashReports() const;
    /// The main window's title as the window manager sees it.
    QString WindowTitle() const;
    /// The running child's process id (0 when it is not running).
    qint64 ProcessId() const { return m_process.processId(); }

private:
    void ReadLines();
    /// Ends what the editor started and left running (a plug-in scan goes on after a crash), so
    /// that nothing writes into the home folder while it is removed.
    void EndProcessGroup();

    TempFolder m_home;
    QString m_program;
    QProcessEnvironment m_environment;
    GroupLeaderProcess m_process;
    qint64 m_group = 0;
    QStringList m_lines;
    int m_seen = 0;
    QByteArray m_buffer;
    QByteArray m_stdout;
    qint64 m_errorRead = 0;
    bool m_followCopies = false;
    quint32 m_window = 0;
};

} // namespace zdtest
