/*
 * Runs a test body without superuser rights and brings its outcome back into the current gtest
 * test. A process that is not root calls the body directly. Otherwise a forked child drops to
 * "nobody" and runs it, while a listener there writes each result as a record to a pipe. The
 * parent reads the pipe to its end, reaps the child, then replays failures and skips as its own,
 * since gtest state changed in the child stays in the child.
 */
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace zdtest {
namespace {

// One record per test part result of the child: kind, file, line and message, each ended by a
// unit separator, the record by a record separator.
constexpr char kField = '\x1f';
constexpr char kRecord = '\x1e';

void WriteAll(int fd, const std::string& text)
{
    // A pipe may accept only part of the text, so the loop continues from what was written and
    // retries after a signal.
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

/// Sends every result the child records to the parent.
class PipeReporter : public ::testing::EmptyTestEventListener {
public:
    explicit PipeReporter(int fd)
        : m_fd(fd)
    {
    }
    void OnTestPartResult(const ::testing::TestPartResult& result) override
    {
        const char kind = result.skipped() ? 'S' : (result.failed() ? 'F' : 'P');
        std::string record(1, kind);
        record += kField;
        record += result.file_name() ? result.file_name() : "";
        record += kField;
        record += std::to_string(result.line_number());
        record += kField;
        record += result.message() ? result.message() : "";
        record += kRecord;
        WriteAll(m_fd, record);
    }

private:
    int m_fd;
};

[[noreturn]] void RunInChild(const struct passwd& user, int fd, const std::function<void()>& body)
{
    // Groups and gid go first, because after setuid the process may no longer change them. The
    // last test proves that root cannot be regained.
    if (::setgroups(0, nullptr) != 0 || ::setgid(user.pw_gid) != 0 || ::setuid(user.pw_uid) != 0 || ::geteuid() == 0
        || ::setuid(0) == 0) {
        WriteAll(fd,
                 std::string("F") + kField + __FILE__ + kField + std::to_string(__LINE__) + kField
                     + "could not drop to the unprivileged user" + kRecord);
        ::_exit(1);
    }
    ::testing::UnitTest::GetInstance()->listeners().Append(new PipeReporter(fd));
    body();
    ::_exit(0);
}

void ReportChildResults(const std::string& text, bool& skipped)
{
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find(kRecord, start);
        // A tail without its record separator, left by a child that died while writing, is
        // dropped.
        if (end == std::string::npos)
            break;
        const std::string record = text.substr(start, end - start);
        start = end + 1;
        const size_t a = record.find(kField);
        const size_t b = record.find(kField, a + 1);
        const size_t c = record.find(kField, b + 1);
        if (record.empty() || a == std::string::npos || b == std::string::npos || c == std::string::npos)
            continue;
        // For "F", "foo.cpp", "12", "msg" the separators stand at a=1, b=9, c=12, giving file (2,
        // 7), line (10, 2) and message from 13.
        const std::string file = record.substr(a + 1, b - a - 1);
        const int line = std::stoi(record.substr(b + 1, c - b - 1));
        const std::string message = record.substr(c + 1);
        if (record[0] == 'F')
            ADD_FAILURE_AT(file.c_str(), line) << "(as an unprivileged user) " << message;
        else if (record[0] == 'S')
            skipped = true;
    }
}

} // namespace

void RunUnprivileged(const std::function<void()>& body)
{
    if (::geteuid() != 0) {
        body();
        return;
    }
    const struct passwd* found = ::getpwnam("nobody");
    if (!found || found->pw_uid == 0)
        GTEST_SKIP() << "no unprivileged user to run as";
    // Copied because getpwnam's result lives in static storage that a later lookup may overwrite.
    const struct passwd user = *found;

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Output still buffered at the fork would exist in both processes and could be printed twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        RunInChild(user, fds[1], body);
    }
    ::close(fds[1]);
    std::string text;
    char buffer[4096];
    // Read before waitpid: a child blocked on a full pipe would never exit. End of file needs the
    // parent's write end closed.
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    bool skipped = false;
    // Replayed before the status checks, so an exit code already explained by a reported failure
    // adds no second one.
    ReportChildResults(text, skipped);
    if (!WIFEXITED(status))
        ADD_FAILURE() << "the unprivileged child ended by signal " << WTERMSIG(status);
    else if (WEXITSTATUS(status) != 0 && !::testing::Test::HasFailure())
        ADD_FAILURE() << "the unprivileged child exited with " << WEXITSTATUS(status);
    if (skipped && !::testing::Test::HasFailure())
        GTEST_SKIP() << "skipped as an unprivileged user";
}

} // namespace zdtest
