#pragma once

#include <string>

#include <sys/types.h>

namespace zdtest {

/// A virtual X server of this test program's own, started before its application connects and
/// ended with the program. Test programs that run at the same time then share no keyboard
/// focus, pointer or clipboard: a window another program shows cannot take a drag, a key or an
/// activation from this one. Child programs a test starts use the same server.
///
/// It starts when the Qt platform is "xcb" and ZD_TEST_OWN_DISPLAY is not "0"; it sets DISPLAY
/// and XAUTHORITY for the program and ZD_TEST_OWN_DISPLAY=0 for its children. When Xvfb cannot
/// start, the program stays on the display it was given and says so.
class OwnXServer {
public:
    OwnXServer();
    ~OwnXServer();
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

private:
    bool Start();
    void Stop();

    pid_t m_pid = -1;
    std::string m_authFile;
    std::string m_lastError;
};

} // namespace zdtest
