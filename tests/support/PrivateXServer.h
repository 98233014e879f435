#pragma once

#include <sys/types.h>

#include <QString>

namespace zdtest {

/// An X server of this test program's own, for tests that need the whole server to themselves
/// (drags with the real pointer, windows that must keep the keyboard focus): no other test
/// program's window can take the pointer or the focus from them, so they run beside the others
/// instead of alone. Started before the application object; it points DISPLAY at itself, so the
/// test's child programs use it too, and ends with the object.
class PrivateXServer {
public:
    /// Starts the server and sets DISPLAY; on failure `Display()` is empty and `Error()` says why.
    PrivateXServer();
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    QString Display() const { return m_display; }
    /// Whether this program runs on a server of its own: its windows may then take the server's
    /// keyboard focus without taking it from another test program's.
    static bool Running();
    QString Error() const { return m_error; }

private:
    pid_t m_pid = -1;
    QString m_display;
    QString m_error;
};

} // namespace zdtest
