#include "support/PrivateXServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>

namespace zdtest {
namespace {

// How long the server may take to say which display it took: a loaded machine starting
// fifteen test programs at once is slow, a server that never answers is stuck.
constexpr int kStartSeconds = 60;

bool g_running = false;

} // namespace

PrivateXServer::PrivateXServer()
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        m_error = QStringLiteral("no pipe for the X server's display number");
        return;
    }
    // Everything the child needs is made before the fork: between fork and exec it only calls
    // what is safe there.
    const std::string fd = std::to_string(fds[1]);
    const char* const argv[] = {"Xvfb",       "-displayfd", fd.c_str(),  "-screen", "0",        "1920x1080x24",
                                "+extension", "GLX",        "-nolisten", "tcp",     "-noreset", nullptr};
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        m_error = QStringLiteral("could not start Xvfb: fork failed");
        close(fds[0]);
        close(fds[1]);
        return;
    }
    if (pid == 0) {
        // The server ends with the test program, however the program ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        // The write end survives the exec; the server writes its display number there.
        fcntl(fds[1], F_SETFD, 0);
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        // The sanitizer run's preload is for the test programs, not for the server.
        unsetenv("LD_PRELOAD");
        execvp(argv[0], const_cast<char* const*>(argv));
        _exit(127);
    }
    close(fds[1]);
    m_pid = pid;

    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kStartSeconds);
    bool done = false;
    while (!done) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char c = 0;
        const ssize_t got = read(fds[0], &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break; // the server ended without naming a display
        if (c == '\n')
            done = true;
        else if (c >= '0' && c <= '9' && number.size() < 6)
            number += c;
        else
            break;
    }
    close(fds[0]);
    if (!done || number.empty()) {
        m_error = QStringLiteral("Xvfb did not report a display within %1 s (is it installed?)").arg(kStartSeconds);
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        return;
    }
    m_display = QStringLiteral(":") + QString::fromStdString(number);
    setenv("DISPLAY", m_display.toLocal8Bit().constData(), 1);
    g_running = true;
}

bool PrivateXServer::Running() { return g_running; }

PrivateXServer::~PrivateXServer()
{
    if (m_pid <= 0)
        return;
    g_running = false;
    kill(m_pid, SIGTERM);
    // A server that does not end on its own is killed after a few seconds.
    for (int i = 0; i < 50; ++i) {
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid)
            return;
        usleep(100 * 1000);
    }
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
}

} // namespace zdtest
