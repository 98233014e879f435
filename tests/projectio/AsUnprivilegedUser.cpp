/*
 * Lets a test that depends on file permissions work even when the test program runs as root, whom
 * those permissions do not bind. Any other user runs the body directly. Root forks: the child
 * gives up its rights, runs the body and sends failure texts through a pipe. The parent reads them
 * to the end, reaps the child and turns its exit status (0 passed, 1 failed, 3 rights not dropped)
 * into assertions of its own.
 */
#include "AsUnprivilegedUser.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace projectiotest {
namespace {

/// Sends the child's failure messages to the parent over a pipe.
class FailureForwarder : public ::testing::EmptyTestEventListener {
public:
    explicit FailureForwarder(int fd)
        : m_fd(fd)
    {
    }
    void OnTestPartResult(const ::testing::TestPartResult& result) override
    {
        if (!result.failed())
            return;
        const std::string text = std::string(result.file_name() ? result.file_name() : "?") + ":"
            + std::to_string(result.line_number()) + ": " + (result.message() ? result.message() : "") + "\n";
        size_t done = 0;
        // write may accept only part of the text, so the loop continues from `done` and repeats a
        // call interrupted by a signal.
        while (done < text.size()) {
            const ssize_t n = ::write(m_fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            done += static_cast<size_t>(n);
        }
    }

private:
    int m_fd;
};

} // namespace

void RunAsUnprivilegedUser(const std::function<void()>& body)
{
    if (::geteuid() != 0) {
        body();
        return;
    }
    const struct passwd* user = ::getpwnam("nobody");
    if (!user || user->pw_uid == 0)
        GTEST_SKIP() << "no unprivileged user to run as";
    const uid_t uid = user->pw_uid;
    const gid_t gid = user->pw_gid;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Output still buffered at the fork would exist in both processes and could be printed twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        // Groups and gid go first, since changing them needs the rights that setuid gives up. The
        // final setuid(0) must fail, which proves there is no way back to root.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0 || ::setuid(0) == 0)
            ::_exit(3);
        auto& listeners = ::testing::UnitTest::GetInstance()->listeners();
        listeners.Append(new FailureForwarder(fds[1]));
        body();
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    ::close(fds[1]);
    std::string messages;
    char buffer[4096];
    // Reading comes before waitpid: a child blocked on a full pipe would never exit if the parent
    // waited first.
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        messages.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    ASSERT_TRUE(WIFEXITED(status)) << "the unprivileged child ended by signal " << WTERMSIG(status);
    ASSERT_NE(WEXITSTATUS(status), 3) << "the child could not drop to the unprivileged user";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "as an unprivileged user:\n" << messages;
}

} // namespace projectiotest
