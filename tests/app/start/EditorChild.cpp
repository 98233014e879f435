/*
 * Runs the editor as a child process with a private home and drives it through its output files,
 * signals and X11 requests. The constructor builds the environment, which Start hands over, so
 * preferences and variables meant for startup are set between the two. ReadLines then turns new
 * error output into m_lines and the main window's identifier; the waiting, counting and ending
 * methods call it, while Messages sees just what earlier reads collected. CloseWindow and
 * WindowTitle work on that identifier, so a main window line has to be read first.
 */
#include "EditorChild.h"

#include "platform/RegistryHives.h"
#include "platform/RegistryKey.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTest>

#include <xcb/xcb.h>

#include <QDirIterator>

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zdtest {
namespace {

// The 0 asks the server to create the atom if the name is new. Each call is a round trip, and a
// failed one gives XCB_ATOM_NONE.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

/// Installation folders of the child: a machine hive naming private, existing folders.
void WriteMachineHive(const QString& folder, const QString& data)
{
    using namespace kesp::platform;
    // These overrides act on the test process, so they are taken back at the end. The child finds
    // the same folder through ZD_MACHINE_REGISTRY_DIR.
    RegistryHives::SetMachineFolder(folder);
    RegistryHives::SetElevatedOverride(1);
    RegistryKey key;
    EXPECT_EQ(key.Create(RegistryHive::LocalMachine, QStringLiteral("SOFTWARE\\Tessaro\\Zavora Dazezov\\Paths")),
              RegistryStatus::Ok);
    for (const char* name : {"Plugins", "PluginPresets", "Textures"}) {
        const QString path = QDir(data).filePath(QString::fromLatin1(name));
        QDir().mkpath(path);
        EXPECT_EQ(key.WriteString(QString::fromLatin1(name), path), RegistryStatus::Ok);
    }
    key.Close();
    RegistryHives::SetElevatedOverride(-1);
    RegistryHives::SetMachineFolder(QString());
}

} // namespace

// Makes the new process the leader of its own group, whose id equals its process id. Start and
// EndProcessGroup rely on this to reach copies the editor starts of itself, without touching the
// test's own group.
void GroupLeaderProcess::setupChildProcess() { ::setpgid(0, 0); }

EditorChild::EditorChild(const QString& runtime, const QString& program, DataFolders folders)
    : m_program(program)
{
    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert(QStringLiteral("HOME"), m_home.Path());
    // The XDG folders are set one by one because inherited values would take precedence over HOME.
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.Path(QStringLiteral("config")));
    m_environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.Path(QStringLiteral("data")));
    m_environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.Path(QStringLiteral("cache")));
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    m_environment.insert(QStringLiteral("ZD_MACHINE_REGISTRY_DIR"), m_home.Path(QStringLiteral("registry")));
    m_environment.insert(QStringLiteral("ZD_AUDIO_OUTPUT"), QStringLiteral("null"));
    m_environment.insert(QStringLiteral("ZD_STARTUP_RECORD"), QStringLiteral("1"));
    // CloseWindow and WindowTitle speak X11, so the editor has to run on the xcb platform.
    m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_environment.remove(QStringLiteral("ZD_STARTUP_ANSWER"));
    // With private folders the hive names them. Otherwise the registry folder is left empty, and
    // the editor has to find its data folders itself.
    if (folders == DataFolders::Private)
        WriteMachineHive(m_home.Path(QStringLiteral("registry")), m_home.Path(QStringLiteral("installed")));
    else
        QDir().mkpath(m_home.Path(QStringLiteral("registry")));
    // Files rather than pipes: a copy the editor starts of itself writes into them as well.
    m_process.setStandardOutputFile(m_home.Path(QStringLiteral("stdout.txt")), QIODevice::Append);
    // Appending keeps several writers from overwriting each other, and ReadLines depends on the
    // file only growing, since it resumes at a remembered offset.
    m_process.setStandardErrorFile(m_home.Path(QStringLiteral("stderr.txt")), QIODevice::Append);
}

EditorChild::~EditorChild()
{
    // The direct child is ended and reaped first: an unreaped process still counts as a member of
    // its group.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(30000);
    }
    EndProcessGroup();
}

void EditorChild::EndProcessGroup()
{
    // Without a group there is nothing to end, and kill with 0 would hit the test's own process
    // group.
    if (m_group <= 0)
        return;
    ::kill(pid_t(-m_group), SIGKILL);
    // The ended members are reaped by whoever adopted them; the group is gone with the last.
    QElapsedTimer clock;
    clock.start();
    // Signal 0 delivers nothing and just probes: for group 4321, kill(-4321, 0) fails with ESRCH
    // once no member is left. The probe repeats every 20 ms for up to ten seconds.
    while (!(::kill(pid_t(-m_group), 0) != 0 && errno == ESRCH) && clock.elapsed() < 10000)
        QTest::qWait(20);
    // Forgetting the id keeps a later call from signalling a group that has since reused it.
    m_group = 0;
}

void EditorChild::SetPreference(const QString& group, const QString& key, const QVariant& value)
{
    // This is the file a default QSettings of the child opens under its XDG_CONFIG_HOME. The
    // object writes its changes out when it goes out of scope.
    QSettings settings(
        QDir(m_home.Path(QStringLiteral("config"))).filePath(QStringLiteral("Tessaro/Zavora Dazezov.conf")),
        QSettings::IniFormat);
    settings.beginGroup(group);
    settings.setValue(key, value);
}

void EditorChild::SetOrganisationValue(const QString& group, const QString& key, const QVariant& value)
{
    // The organisation-wide file, which QSettings consults for keys that the application's own
    // file lacks.
    QSettings settings(QDir(m_home.Path(QStringLiteral("config"))).filePath(QStringLiteral("Tessaro.conf")),
                       QSettings::IniFormat);
    settings.beginGroup(group);
    settings.setValue(key, value);
}

void EditorChild::Start(const QStringList& arguments)
{
    m_process.setProcessEnvironment(m_environment);
    m_process.start(m_program, arguments);
    ASSERT_TRUE(m_process.waitForStarted(30000)) << m_process.errorString().toStdString();
    // Kept separately because QProcess reports 0 once the child has ended, while copies may live
    // on in its group.
    m_group = m_process.processId();
}

void EditorChild::ReadLines()
{
    // Standard output is reread whole each time; the error file is read on from m_errorRead.
    QFile out(m_home.Path(QStringLiteral("stdout.txt")));
    if (out.open(QIODevice::ReadOnly))
        m_stdout = out.readAll();
    QFile err(m_home.Path(QStringLiteral("stderr.txt")));
    if (!err.open(QIODevice::ReadOnly) || !err.seek(m_errorRead))
        return;
    m_buffer += err.readAll();
    m_errorRead = err.pos();
    // Just complete lines are taken. If a read ends in "STEP: ma", those bytes wait in m_buffer
    // for the rest, which also keeps a multi-byte character from being decoded in halves.
    for (int end = m_buffer.indexOf('\n'); end >= 0; end = m_buffer.indexOf('\n')) {
        const QString line = QString::fromUtf8(m_buffer.left(end));
        m_buffer.remove(0, end + 1);
        // The sanitizers' own lines go into this test's output, so that a fault they find in the
        // editor (or their checker's own crash as it ends) is told apart from the test's checks.
        if (line.contains(QLatin1String("Sanitizer")) || line.contains(QLatin1String("Tracer caught signal")))
            std::fprintf(stderr, "editor: %s\n", qPrintable(line));
        if (!line.startsWith(QLatin1String("MESSAGE: ")) && !line.startsWith(QLatin1String("STEP: ")))
            continue;
        m_lines << line;
        bool isId = false;
        // 18 is the length of "STEP: main window ", so "STEP: main window 4194311" gives 4194311.
        // A later such line, as from a restarted copy, replaces the window.
        const quint32 id = line.mid(18).toUInt(&isId);
        if (line.startsWith(QLatin1String("STEP: main window ")) && isId)
            m_window = id;
    }
}

// Returns the text after the prefix: empty but not null if the line is just the prefix, null if
// none came in time.
QString EditorChild::WaitForLine(const QString& prefix, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        ReadLines();
        // m_seen persists between calls and also moves past lines that do not match, so successive
        // waits must follow the order in which the editor writes.
        for (; m_seen < m_lines.size(); ++m_seen) {
            if (m_lines[m_seen].startsWith(prefix))
                return m_lines[m_seen++].mid(prefix.size());
        }
        // Checked after the search, so the last lines of an ended editor are still found. With
        // m_followCopies set, the wait goes on after the first process ends, as a copy may still
        // write.
        if (clock.elapsed() > timeoutMs || (m_process.state() == QProcess::NotRunning && !m_followCopies))
            return QString();
        // The editor writes into a file: look again after a short while.
        QTest::qWait(50);
    }
}

int EditorChild::CountLines(const QString& prefix)
{
    // Counts from the start of the run, whatever WaitForLine has already passed, and leaves m_seen
    // alone.
    ReadLines();
    int count = 0;
    for (const QString& line : m_lines)
        count += line.startsWith(prefix) ? 1 : 0;
    return count;
}

QStringList EditorChild::Messages() const
{
    QStringList messages;
    for (const QString& line : m_lines) {
        if (line.startsWith(QLatin1String("MESSAGE: ")))
            messages << line.mid(9);
    }
    return messages;
}

int EditorChild::Finish(int timeoutMs)
{
    // The state is tested first because waitForFinished returns false for a process that has
    // already ended. Reading afterwards picks up its last lines.
    const bool ended = m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
    ReadLines();
    // A timeout and a crash both give -1, so they differ from an ordinary exit code.
    if (!ended || m_process.exitStatus() != QProcess::NormalExit)
        return -1;
    return m_process.exitCode();
}

int EditorChild::Close(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // Each round reads first, so the request goes to the newest window, and then allows two
    // seconds before asking again. The final Finish(0) does not wait further: an editor still
    // running gives -1.
    do {
        ReadLines();
        CloseWindow();
        if (m_process.state() == QProcess::NotRunning || m_process.waitForFinished(2000))
            break;
    } while (clock.elapsed() < timeoutMs);
    return Finish(0);
}

void EditorChild::CloseWindow() const
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(connection));
    // The server hands a window's identifier to another program once the one that made it has
    // hung up (an editor in its teardown does before its process ends): the request goes only
    // to a window of this child or of a copy it started of itself (both run with this child's
    // home folder), never to another test's editor.
    const xcb_get_property_cookie_t owner =
        xcb_get_property(connection, 0, m_window, Atom(connection, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1);
    xcb_get_property_reply_t* ownerReply = xcb_get_property_reply(connection, owner, nullptr);
    quint32 pid = 0;
    // A window without the property yields a length of 0, which leaves pid at 0 and so counts as
    // not ours.
    if (ownerReply && xcb_get_property_value_length(ownerReply) == 4)
        pid = *static_cast<const quint32*>(xcb_get_property_value(ownerReply));
    std::free(ownerReply);
    // The entries of environ are separated by NUL bytes, and the whole HOME entry must match, not
    // just a part of it.
    QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
    const bool ours = pid != 0 && environment.open(QIODevice::ReadOnly)
        && environment.readAll().split('\0').contains(QStringLiteral("HOME=%1").arg(Home()).toLocal8Bit());
    if (!ours) {
        xcb_disconnect(connection);
        return;
    }
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = m_window;
    // Asks the window to close as a window manager would, so the editor goes through its own
    // closing steps instead of being killed.
    event.type = Atom(connection, "WM_PROTOCOLS");
    event.data.data32[0] = Atom(connection, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // The server drops a connection that has hung up without reading what it still holds, so the
    // request is answered (a round trip) before this connection ends.
    const xcb_void_cookie_t sent =
        xcb_send_event_checked(connection, 0, m_window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    std::free(xcb_request_check(connection, sent));
    xcb_disconnect(connection);
}

void EditorChild::Signal(int signal) const
{
    // QProcess gives 0 when nothing runs, and kill would then signal the test's own group. Copies
    // of the editor are not signalled.
    if (m_process.processId() > 0)
        ::kill(pid_t(m_process.processId()), signal);
}

QStringList EditorChild::CrashReports() const
{
    QStringList reports;
    QDirIterator it(Home(), {QStringLiteral("crash-*.txt")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        reports << it.next();
    return reports;
}

QString EditorChild::WindowTitle() const
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return QString();
    }
    const xcb_atom_t name = Atom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8 = Atom(connection, "UTF8_STRING");
    // The length counts 32-bit units, so up to 4096 bytes of title are read. A missing window or
    // title gives an empty string, which lets callers poll.
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, m_window, name, utf8, 0, 1024);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    QString title;
    if (reply) {
        title = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)),
                                  xcb_get_property_value_length(reply));
        std::free(reply);
    }
    xcb_disconnect(connection);
    return title;
}

} // namespace zdtest
