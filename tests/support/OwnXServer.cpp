#include "support/OwnXServer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zdtest {

namespace {

bool Wanted()
{
    const char* own = std::getenv("ZD_TEST_OWN_DISPLAY");
    if (own && std::strcmp(own, "0") == 0)
        return false;
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return platform && std::strcmp(platform, "xcb") == 0;
}

void PutField(std::string& out, const std::string& field)
{
    out.push_back(static_cast<char>((field.size() >> 8) & 0xff));
    out.push_back(static_cast<char>(field.size() & 0xff));
    out += field;
}

// An authority file with one entry that any display on this machine matches (family "wild",
// no display number) holding a fresh random cookie; the server accepts only clients that show it.
std::string WriteAuthFile()
{
    std::array<unsigned char, 16> cookie{};
    const int random = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (random < 0)
        return {};
    const bool filled = ::read(random, cookie.data(), cookie.size()) == static_cast<ssize_t>(cookie.size());
    ::close(random);
    if (!filled)
        return {};
    std::string entry;
    entry.push_back(static_cast<char>(0xff));
    entry.push_back(static_cast<char>(0xff));
    PutField(entry, {});
    PutField(entry, {});
    PutField(entry, "MIT-MAGIC-COOKIE-1");
    PutField(entry, std::string(reinterpret_cast<const char*>(cookie.data()), cookie.size()));

    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/zd-xauth-XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0)
        return {};
    const bool written = ::write(fd, entry.data(), entry.size()) == static_cast<ssize_t>(entry.size());
    ::close(fd);
    if (!written) {
        ::unlink(path.c_str());
        return {};
    }
    return path;
}

// The display number the server writes once it accepts connections, or -1.
int ReadDisplayNumber(int fd)
{
    std::string text;
    for (;;) {
        pollfd wait{fd, POLLIN, 0};
        const int ready = ::poll(&wait, 1, 30000);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return -1;
        char c = 0;
        const ssize_t got = ::read(fd, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return -1;
        if (c == '\n')
            break;
        if (c < '0' || c > '9' || text.size() > 6)
            return -1;
        text.push_back(c);
    }
    return text.empty() ? -1 : std::atoi(text.c_str());
}

// The end of what the server wrote into `fd`, on one line.
std::string LastWords(int fd)
{
    const off_t size = ::lseek(fd, 0, SEEK_END);
    if (size <= 0)
        return {};
    std::string text(static_cast<size_t>(std::min<off_t>(size, 1000)), '\0');
    const ssize_t got = ::pread(fd, text.data(), text.size(), size - static_cast<off_t>(text.size()));
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

} // namespace

OwnXServer::OwnXServer()
{
    if (!Wanted())
        return;
    // A server that did not come up (a machine short of memory or time) gets one more try.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        if (Start())
            return;
        std::fprintf(stderr, "Could not start a virtual X server of this test program's own (try %d)%s\n", attempt,
                     m_lastError.empty() ? "." : (": " + m_lastError).c_str());
    }
    std::fprintf(stderr, "Using the display this test program was given.\n");
}

OwnXServer::~OwnXServer() { Stop(); }

bool OwnXServer::Start()
{
    m_lastError.clear();
    m_authFile = WriteAuthFile();
    if (m_authFile.empty())
        return false;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        Stop();
        return false;
    }
    // What the server says goes into a file of its own, read back when it does not start.
    const char* tmp = std::getenv("TMPDIR");
    std::string logPath = std::string(tmp && *tmp ? tmp : "/tmp") + "/zd-xvfb-XXXXXX";
    const int log = ::mkstemp(logPath.data());
    if (log >= 0)
        ::fcntl(log, F_SETFD, FD_CLOEXEC);
    // Everything the child needs is made before the fork: it only calls what is safe there.
    const std::string fdText = std::to_string(pipeFds[1]);
    const char* args[] = {"Xvfb",     "-displayfd", fdText.c_str(), "-auth",      m_authFile.c_str(),
                          "-screen",  "0",          "1920x1080x24", "+extension", "GLX",
                          "-noreset", "-nolisten",  "tcp",          nullptr};
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        Stop();
        return false;
    }
    if (pid == 0) {
        // The server ends with this program, however the program ends.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(1);
        const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (null >= 0) {
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(log >= 0 ? log : null, STDERR_FILENO);
        }
        // The write end is the one descriptor the server keeps open across exec.
        ::fcntl(pipeFds[1], F_SETFD, 0);
        ::execvp("Xvfb", const_cast<char* const*>(args));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    m_pid = pid;
    const int display = ReadDisplayNumber(pipeFds[0]);
    ::close(pipeFds[0]);
    if (log >= 0) {
        // The server keeps writing to the open file; the name is not needed any more.
        ::unlink(logPath.c_str());
        if (display < 0)
            m_lastError = LastWords(log);
        ::close(log);
    }
    if (display < 0) {
        if (m_lastError.empty())
            m_lastError = "it gave no display number";
        Stop();
        return false;
    }
    const std::string name = ":" + std::to_string(display);
    ::setenv("DISPLAY", name.c_str(), 1);
    ::setenv("XAUTHORITY", m_authFile.c_str(), 1);
    ::setenv("ZD_TEST_OWN_DISPLAY", "0", 1);
    return true;
}

void OwnXServer::Stop()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) { }
        m_pid = -1;
    }
    if (!m_authFile.empty()) {
        ::unlink(m_authFile.c_str());
        m_authFile.clear();
    }
}

} // namespace zdtest
