#pragma once

#include <QtGlobal>

#include <vector>

namespace zdtest {

/// A second connection to the test's X server that hears what the program asks of it beyond its
/// own windows: the bell (through the keyboard extension's bell notices) and a window's request
/// for the user's attention (the `_NET_WM_STATE` message a program sends to the root window for
/// the window manager to see).
class XServerWatch {
public:
    enum Kind { Bell, AttentionOn, AttentionOff };
    struct Heard {
        Kind kind;
        quint64 window; // the window asking for attention; 0 for the bell
    };

    XServerWatch();
    ~XServerWatch();
    XServerWatch(const XServerWatch&) = delete;
    XServerWatch& operator=(const XServerWatch&) = delete;

    /// Whether the connection is open and the server sends bell notices.
    bool IsListening() const;
    /// Changes a property of `window`, whose program then hears of it. A program holds the requests
    /// it makes until its connection next runs; a Qt program's runs when an event comes in.
    void Nudge(quint64 window);
    /// Everything heard since the last call, in the order the server sent it.
    std::vector<Heard> Take();

private:
    void* m_display = nullptr;
    int m_xkbEvent = 0;
    bool m_listening = false;
    unsigned long m_wmState = 0;
    unsigned long m_demandsAttention = 0;
    unsigned long m_nudge = 0;
};

} // namespace zdtest
