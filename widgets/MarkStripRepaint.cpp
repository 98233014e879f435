#include "widgets/MarkStripRepaint.h"

#include <QMetaObject>

#include <utility>

namespace kesp::ui::common {

MarkStripRepaint::MarkStripRepaint(QWidget* widget, std::function<QRect(int place)> strip)
    : m_widget(widget)
    , m_strip(std::move(strip))
{
}

void MarkStripRepaint::Moved(bool shown, int place)
{
    if (shown == m_shown && (!shown || place == m_place))
        return;
    m_shown = shown;
    m_place = place;
    Ask();
}

void MarkStripRepaint::Scrolled(int delta)
{
    if (delta == 0 || (!m_paintedShown && !m_shown))
        return;
    // The painted mark's pixels went along; its place needs the mark drawn again.
    m_paintedPlace += delta;
    Ask();
}

void MarkStripRepaint::Ask()
{
    // One call per turn of the event loop; it runs before the paint the repaint requests wait for.
    if (m_flushPending)
        return;
    m_flushPending = true;
    QMetaObject::invokeMethod(
        this, [this] { Flush(); }, Qt::QueuedConnection);
}

void MarkStripRepaint::Flush()
{
    m_flushPending = false;
    if (!m_widget)
        return;
    // Back where it was painted: nothing on the widget changed.
    if (m_paintedShown == m_shown && (!m_shown || m_paintedPlace == m_place))
        return;
    if (m_paintedShown)
        m_widget->update(m_strip(m_paintedPlace));
    if (m_shown)
        m_widget->update(m_strip(m_place));
    m_paintedShown = m_shown;
    m_paintedPlace = m_place;
}

} // namespace kesp::ui::common
