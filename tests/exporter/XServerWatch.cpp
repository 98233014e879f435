/*
 * Opens its own Xlib connection, subscribes to bell notices and root-window messages, and hands
 * over what has arrived as a list. The listening flag is set last in the constructor, and Nudge
 * and Take do nothing without it, so a missing display or keyboard extension leaves an object that
 * hears nothing. Events queue up on the connection until Take drains them.
 */
#include "XServerWatch.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace zdtest {

XServerWatch::XServerWatch()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    // Stored before the checks that can return early, so the destructor closes the connection even
    // if listening never starts.
    m_display = display;
    int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (!XkbQueryExtension(display, &opcode, &m_xkbEvent, &error, &major, &minor))
        return;
    if (!XkbSelectEvents(display, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask))
        return;
    // Messages sent to the root window for the window manager reach whoever watches its structure.
    XSelectInput(display, DefaultRootWindow(display), StructureNotifyMask);
    m_wmState = XInternAtom(display, "_NET_WM_STATE", False);
    m_demandsAttention = XInternAtom(display, "_NET_WM_STATE_DEMANDS_ATTENTION", False);
    m_nudge = XInternAtom(display, "ZD_TEST_NUDGE", False);
    // Waits until the server has handled the subscriptions, so nothing that happens after
    // construction is missed.
    XSync(display, False);
    m_listening = true;
}

XServerWatch::~XServerWatch()
{
    if (m_display)
        XCloseDisplay(static_cast<Display*>(m_display));
}

bool XServerWatch::IsListening() const { return m_listening; }

void XServerWatch::Nudge(quint64 window)
{
    if (!m_listening)
        return;
    auto* display = static_cast<Display*>(m_display);
    const unsigned char value = 1;
    // Writing the same value again still raises a PropertyNotify, so repeated nudges work.
    XChangeProperty(display, Window(window), m_nudge, XA_CARDINAL, 8, PropModeReplace, &value, 1);
    XFlush(display);
}

std::vector<XServerWatch::Heard> XServerWatch::Take()
{
    std::vector<Heard> heard;
    if (!m_listening)
        return heard;
    auto* display = static_cast<Display*>(m_display);
    // The round trip brings in events sent before the server's reply; False keeps them queued,
    // where True would discard them.
    XSync(display, False);
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        // Keyboard extension events share one event type, assigned by the server at run time;
        // xkb_type tells them apart.
        if (event.type == m_xkbEvent) {
            const auto* notice = reinterpret_cast<const XkbEvent*>(&event);
            if (notice->any.xkb_type == XkbBellNotify)
                heard.push_back({Bell, 0});
        } else if (event.type == ClientMessage && event.xclient.message_type == m_wmState
                   && event.xclient.format == 32) {
            // One message can change two states, named in data[1] and data[2], so attention may
            // stand in either.
            const long* data = event.xclient.data.l;
            if (static_cast<unsigned long>(data[1]) != m_demandsAttention
                && static_cast<unsigned long>(data[2]) != m_demandsAttention)
                continue;
            // 1 adds the state, 0 removes it.
            heard.push_back({data[0] == 1 ? AttentionOn : AttentionOff, quint64(event.xclient.window)});
        }
    }
    return heard;
}

} // namespace zdtest
