/*
 * Crashes child processes in known ways and checks from the parent how each one died and what
 * report it left. RunChild forks and installs the handler in the child alone, so the test process
 * neither handles nor receives the signal. Each row of kRows gives the crash, the signal expected
 * and a text to look for; the report comes back through a temporary folder that both processes
 * see.
 */
#include "platform/CrashHandler.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using kesp::platform::CrashHandler;
using kesp::platform::CrashReportSettings;

namespace {

// Volatile makes the compiler read the zero and the null pointer at run time, so it can neither
// foresee the fault nor drop the operation that causes it.
volatile int g_zero = 0;
volatile int* volatile g_null = nullptr;

// Stays false. Being volatile, it gives Recurse an exit that the compiler has to take as possible.
volatile bool g_stop = false;

// Uses at least 4 KiB of stack per call until none is left. Adding block[0] after the inner call
// keeps it from being a tail call, which could be turned into a loop that needs no stack.
int Recurse(int depth)
{
    volatile char block[4096];
    block[0] = static_cast<char>(depth);
    if (g_stop)
        return block[0];
    return Recurse(depth + 1) + block[0];
}

void Throw() { throw std::runtime_error("disk on fire"); }
// Calling through a volatile pointer hides from the compiler that the callee throws without fail.
void (*volatile g_thrower)() = Throw;

// An exception may not leave a noexcept function, so std::terminate runs while the exception is
// still in flight and its message can still be read.
void ThrowPastNoexcept() noexcept { g_thrower(); }

struct CrashRow {
    const char* name;
    int signal;
    // A plain function pointer, so the lambdas in the table cannot capture anything and get the
    // folder as an argument.
    void (*crash)(const std::string& folder);
    const char* reportLine;
};

// gtest finds this overload by argument type and prints the row's name instead of its raw bytes.
void PrintTo(const CrashRow& row, std::ostream* out) { *out << row.name; }

const CrashRow kRows[] = {
    {"NullPointer", SIGSEGV, [](const std::string&) { *g_null = 1; }, "Signal: 11 (SIGSEGV)"},
    {"StackOverflow", SIGSEGV, [](const std::string&) { Recurse(0); }, "Signal: 11 (SIGSEGV)"},
    {"BusError", SIGBUS,
     [](const std::string& folder) {
         // Mapping an empty file succeeds, but the page lies wholly beyond the end of the file,
         // and reading it raises SIGBUS, not SIGSEGV.
         const std::string path = folder + "/empty.bin";
         const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0600);
         auto* page = static_cast<volatile char*>(::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0));
         (void)page[0];
     },
     "Signal: 7 (SIGBUS)"},
    {"IllegalInstruction", SIGILL, [](const std::string&) { __builtin_trap(); }, "Signal: 4 (SIGILL)"},
    {"DivideByZero", SIGFPE, [](const std::string&) { g_zero = 10 / g_zero; }, "Signal: 8 (SIGFPE)"},
    {"Abort", SIGABRT, [](const std::string&) { std::abort(); }, "Signal: 6 (SIGABRT)"},
    {"UncaughtException", SIGABRT, [](const std::string&) { ThrowPastNoexcept(); },
     "Reason: std::terminate called after an exception: disk on fire"},
    {"TwoThreadsAtOnce", SIGSEGV,
     [](const std::string&) {
         // Either thread may fault first. The test expects a single report all the same, so the
         // second crash must not start one of its own.
         std::thread a([] { *g_null = 1; });
         std::thread b([] { *g_null = 2; });
         a.join();
         b.join();
     },
     "Signal: 11 (SIGSEGV)"},
    {"FatalError", SIGABRT, [](const std::string&) { CrashHandler::Fatal("out of memory"); }, "Reason: out of memory"},
};

class CrashHandlerTest : public ::testing::TestWithParam<CrashRow> { };

// The report test looks for the application name, version, user name and attachment path
// literally, so a change here needs the same change there.
CrashReportSettings Settings(const std::string& folder)
{
    CrashReportSettings settings;
    settings.folder = folder;
    settings.applicationName = "Corvel";
    settings.versionText = "5.0.2.0";
    settings.identifier = "llvmpipe";
    settings.userName = "tester";
    settings.attachmentPath = "/tmp/SystemInfo.txt";
    return settings;
}

// Runs `body` in a child process with crash handling installed; returns the wait status.
int RunChild(const std::string& folder, void (*body)(const std::string&))
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A core size limit of zero keeps these deliberate crashes from leaving core files behind.
        rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        // Status 90 means that the handler could not be installed and 91 that the body returned
        // without crashing. _exit skips the exit handlers and buffered output that the child
        // inherited from the test process.
        if (!CrashHandler::Install(Settings(folder + "/reports")))
            ::_exit(90);
        body(folder);
        ::_exit(91);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

QStringList Reports(const QString& folder) { return QDir(folder + "/reports").entryList({"crash-*.txt"}, QDir::Files); }

} // namespace

TEST_P(CrashHandlerTest, WritesAReportAndDiesOfTheSignal)
{
    const CrashRow& row = GetParam();
    zdtest::TempFolder folder;
    const int status = RunChild(folder.Path().toStdString(), row.crash);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), row.signal);

    const QStringList reports = Reports(folder.Path());
    ASSERT_EQ(reports.size(), 1);
    QFile file(folder.Path("reports/" + reports.first()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith("Crash report\nApplication: Corvel\nVersion: 5.0.2.0\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("User: tester\n"));
    EXPECT_TRUE(text.contains("System information: /tmp/SystemInfo.txt\n"));
    EXPECT_TRUE(text.contains(row.reportLine)) << text.toStdString();
    EXPECT_TRUE(text.contains("Stack:\n"));
    // The closing line proves that the report was written to its end.
    EXPECT_TRUE(text.endsWith("End of report\n")) << text.toStdString();
    EXPECT_EQ(QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

INSTANTIATE_TEST_SUITE_P(Crashes, CrashHandlerTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<CrashRow>& info) { return std::string(info.param.name); });

TEST(CrashHandler, FolderIsPrivateAndANormalExitLeavesNoReport)
{
    zdtest::TempFolder folder;
    // std::exit takes the normal way out with the handler installed, which must not count as a
    // crash.
    const int status = RunChild(folder.Path().toStdString(), [](const std::string&) { std::exit(0); });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(Reports(folder.Path()).isEmpty());
    struct stat st;
    ASSERT_EQ(::stat((folder.Path() + "/reports").toUtf8().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(CrashHandler, RefusesAFolderItCannotCreate)
{
    zdtest::TempFolder folder;
    // With a regular file in the place of the parent folder, creating the folder fails even for
    // root, whom permission bits would not stop.
    QFile blocker(folder.Path("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Install is tried in a child to leave the test process without a handler. _exit runs no
    // destructors there, so the temporary folder remains the parent's to remove.
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::string error;
        const bool installed = CrashHandler::Install(Settings(folder.Path("file/reports").toStdString()), &error);
        ::_exit(!installed && !error.empty() && !CrashHandler::Installed() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
