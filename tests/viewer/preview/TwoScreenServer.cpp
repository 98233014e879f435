// The preview tests run on an X server of their own with two screens: screen 0 1920 x 1080 (the
// editor's) and screen 1 1280 x 1024 (the preview's). The server is started before the
// application and stopped when the program ends.

#include "support/QtTestEnvironment.h"

#include <QApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

pid_t g_server = 0;

void StopServer()
{
    if (g_server > 0) {
        kill(g_server, SIGTERM);
        waitpid(g_server, nullptr, 0);
        g_server = 0;
    }
}

/// Starts Xvfb on a free display and points DISPLAY at it; false when it does not start.
bool StartServer()
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-screen", "1", "1280x1024x24",
               "+extension", "GLX", "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    g_server = child;
    std::atexit(StopServer);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty())
        return false;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
}

} // namespace

std::unique_ptr<QApplication> zdtest::CreateGuiApplication(int& argc, char** argv)
{
    if (!StartServer()) {
        std::fprintf(stderr, "Could not start the two-screen X server\n");
        std::exit(1);
    }
    auto application = std::make_unique<QApplication>(argc, argv);
    return application;
}
