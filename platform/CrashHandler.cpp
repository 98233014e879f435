/*
 * Prepares a report file, its header text and an alternate signal stack up front, then writes the
 * report from a signal handler when the process fails. All fatal paths meet in OnSignal: a fault
 * arrives there directly, while OnTerminate and Fatal first record a reason and then abort, which
 * raises SIGABRT. The shared state is filled before the handlers are installed and the handler
 * relies on that order. At a normal exit an atexit function deletes the file if nothing was
 * written into it.
 */
#include "platform/CrashHandler.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kesp::platform {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// Everything the handler needs is prepared at installation: the handler itself never
// allocates, formats with stdio or takes a lock.
struct State {
    bool installed = false;
    int fd = -1;
    // Set once the header goes out; it also keeps RemoveUnusedReport from deleting the file.
    volatile sig_atomic_t written = 0;
    pid_t handlingThread = 0; ///< the thread writing the report, 0 while none is
    std::string path;
    std::string header;
    // Only the pointer is kept, so the text must stay valid until the report is written.
    const char* reason = nullptr;
};

State g_state;

void WriteAll(int fd, const char* data, size_t size)
{
    // One write may take only part of the data, so the loop goes on from where it stopped. An
    // interrupted call is repeated; any other error drops the rest, as the handler has nowhere to
    // report it.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

void WriteText(int fd, const char* text) { WriteAll(fd, text, std::strlen(text)); }

// Decimal or hexadecimal text of an unsigned number without any library call.
void WriteNumber(int fd, unsigned long long value, unsigned base)
{
    char buffer[32];
    int pos = static_cast<int>(sizeof buffer);
    // Digits are filled in from the end of the buffer: 255 in base 16 stores 'f' twice and writes
    // "ff". The body runs once even for 0, which gives "0". A 64-bit value needs at most 20
    // decimal digits, so 32 places are enough.
    do {
        const unsigned digit = static_cast<unsigned>(value % base);
        buffer[--pos] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
        value /= base;
    } while (value != 0 && pos > 0);
    WriteAll(fd, buffer + pos, sizeof buffer - static_cast<size_t>(pos));
}

const char* SignalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

void WriteReport(int sig, const siginfo_t* info)
{
    const int fd = g_state.fd;
    if (fd < 0)
        return;
    if (!g_state.written) {
        g_state.written = 1;
        WriteAll(fd, g_state.header.data(), g_state.header.size());
    }
    if (g_state.reason) {
        WriteText(fd, "Reason: ");
        WriteText(fd, g_state.reason);
        WriteText(fd, "\n");
    }
    if (sig != 0) {
        WriteText(fd, "Signal: ");
        WriteNumber(fd, static_cast<unsigned>(sig), 10);
        WriteText(fd, " (");
        WriteText(fd, SignalName(sig));
        WriteText(fd, ")\n");
        // SIGABRT comes from an abort rather than a memory access, so it has no fault address to
        // print.
        if (info && sig != SIGABRT) {
            WriteText(fd, "Address: 0x");
            WriteNumber(fd, reinterpret_cast<unsigned long long>(info->si_addr), 16);
            WriteText(fd, "\n");
        }
    }
    WriteText(fd, "Stack:\n");
    // The frames go into a fixed array on the stack, at most 64 of them, and their symbols are
    // written straight to the descriptor, because the variant that returns strings would allocate.
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, count, fd);
    WriteText(fd, "End of report\n");
    ::fsync(fd);
}

void OnSignal(int sig, siginfo_t* info, void*)
{
    // The signal is blocked while its handler runs, so the same fault again inside this handler
    // ends the process directly. One thread writes the report; another thread that fails
    // meanwhile gives it time to finish, since the first one ends the process.
    const pid_t self = static_cast<pid_t>(::syscall(SYS_gettid));
    pid_t expected = 0;
    // The first failing thread swaps 0 for its own id and writes the report. If that same thread
    // fails again with a different signal, it finds its own id, skips both branches and goes on to
    // the default action. The id is never reset, so there is one report per process.
    if (__atomic_compare_exchange_n(&g_state.handlingThread, &expected, self, false, __ATOMIC_SEQ_CST,
                                    __ATOMIC_SEQ_CST)) {
        WriteReport(sig, info);
    } else if (expected != self) {
        // 100 pauses of 100,000,000 ns, about 10 seconds in all, before this thread delivers its
        // own signal.
        const timespec pause{0, 100000000};
        for (int i = 0; i < 100; ++i)
            ::nanosleep(&pause, nullptr);
    }
    // Deliver the signal again with the default action once this handler returns: the
    // process ends the way it would have ended without us.
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    ::raise(sig);
}

char g_terminateReason[512];

void OnTerminate()
{
    // A reason that is already set is kept. Otherwise the general text is set first, so that a
    // terminate without a current exception still has one.
    if (!g_state.reason) {
        g_state.reason = "std::terminate called";
        if (std::exception_ptr current = std::current_exception()) {
            try {
                // Rethrowing is the way to reach the exception's type and text. A long message is
                // cut to fit the 512-byte buffer.
                std::rethrow_exception(current);
            } catch (const std::exception& e) {
                std::snprintf(g_terminateReason, sizeof g_terminateReason,
                              "std::terminate called after an exception: %s", e.what());
                g_state.reason = g_terminateReason;
            } catch (...) {
                g_state.reason = "std::terminate called after an unknown exception";
            }
        }
    }
    std::abort();
}

void RemoveUnusedReport()
{
    if (g_state.fd >= 0 && !g_state.written) {
        ::close(g_state.fd);
        g_state.fd = -1;
        ::unlink(g_state.path.c_str());
    }
}

bool MakePrivateFolder(const std::string& folder, std::string* error)
{
    // Every missing level is made; the last one is private to the user.
    for (size_t pos = 1; pos <= folder.size(); ++pos) {
        // Stops at each '/' and at the end: "/a/b" makes "/a" with mode 0755 and then "/a/b" with
        // 0700.
        if (pos != folder.size() && folder[pos] != '/')
            continue;
        const std::string part = folder.substr(0, pos);
        if (::mkdir(part.c_str(), pos == folder.size() ? 0700 : 0755) != 0 && errno != EEXIST) {
            if (error)
                *error = "Cannot create the crash report folder " + part + ": " + std::strerror(errno);
            return false;
        }
    }
    // An existing path passes the loop above, so this checks that the last level really is a
    // folder and belongs to this user.
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        if (error)
            *error = "The crash report folder is not a folder of this user: " + folder;
        return false;
    }
    // Tightens a folder that was already there: mode 0755 has bits 0055 set for group and others
    // and becomes 0700.
    if ((st.st_mode & 0077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
        if (error)
            *error = "Cannot make the crash report folder private: " + folder;
        return false;
    }
    return true;
}

} // namespace

bool CrashHandler::Install(const CrashReportSettings& settings, std::string* error)
{
    // A second call succeeds without looking at its settings; the first report file stays in use.
    if (g_state.installed)
        return true;
    std::string folder = settings.folder;
    // With a trailing '/', MakePrivateFolder would take the real last level for an intermediate
    // one and create it with mode 0755. A lone "/" is kept.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty() || folder.front() != '/') {
        if (error)
            *error = "The crash report folder must be an absolute path.";
        return false;
    }
    if (!MakePrivateFolder(folder, error))
        return false;

    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::gmtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    const std::string path = folder + "/crash-" + stamp + "-" + std::to_string(::getpid()) + ".txt";
    // O_EXCL refuses a name that already exists instead of writing into that file, and O_CLOEXEC
    // keeps the descriptor from programs started later.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error)
            *error = "Cannot create the crash report file " + path + ": " + std::strerror(errno);
        return false;
    }

    // An alternate stack lets the handler run after a stack overflow.
    static const size_t kStackSize = SIGSTKSZ > 65536 ? SIGSTKSZ : 65536;
    // Never freed once registered, since the handler may need it until the process ends.
    static char* altStack = static_cast<char*>(std::malloc(kStackSize));
    stack_t ss{};
    ss.ss_sp = altStack;
    ss.ss_size = kStackSize;
    ss.ss_flags = 0;
    if (!altStack || ::sigaltstack(&ss, nullptr) != 0) {
        ::close(fd);
        ::unlink(path.c_str());
        if (error)
            *error = "Cannot set up the signal stack.";
        return false;
    }

    // The first backtrace loads the unwinder; doing it now keeps the handler free of it.
    void* warm[4];
    ::backtrace(warm, 4);

    g_state.fd = fd;
    g_state.path = path;
    g_state.header = "Crash report\nApplication: " + settings.applicationName + "\nVersion: " + settings.versionText
        + "\nIdentifier: " + settings.identifier + "\nUser: " + settings.userName
        + "\nProcess: " + std::to_string(::getpid()) + "\nSystem information: " + settings.attachmentPath + "\n";

    for (int sig : kSignals) {
        struct sigaction sa;
        std::memset(&sa, 0, sizeof sa);
        sa.sa_sigaction = OnSignal;
        sigemptyset(&sa.sa_mask);
        // SA_SIGINFO selects the three-argument handler that receives the fault address;
        // SA_ONSTACK makes it run on the alternate stack.
        sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
        ::sigaction(sig, &sa, nullptr);
    }
    std::set_terminate(OnTerminate);
    std::atexit(RemoveUnusedReport);
    g_state.installed = true;
    return true;
}

bool CrashHandler::Installed() { return g_state.installed; }

std::string CrashHandler::ReportPath() { return g_state.path; }

void CrashHandler::Fatal(const char* reason)
{
    // Set before the abort, because the SIGABRT handler reads it for the report.
    g_state.reason = reason;
    std::abort();
}

} // namespace kesp::platform
