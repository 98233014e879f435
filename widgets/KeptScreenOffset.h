#pragma once

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace kesp::ui::common {

/// A widget's offset to the screen (what `mapToGlobal` adds), mapped once and kept while the
/// widget's window keeps its place and size. A drag holds the pointer, so nothing but its window
/// moves a widget on the screen while it lasts; each move of the drag then adds the offset
/// instead of walking the widget's parents (with their transforms) again. Whoever keeps one
/// forgets it where the layout may have changed (a new drag, the watched widget resized).
class KeptScreenOffset {
public:
    /// The offset of `widget`, mapped anew for another widget or a moved or resized window.
    QPoint Of(QWidget* widget)
    {
        // The window is the one found when the offset was mapped (a widget keeps its window
        // while a drag lasts); only its geometry is compared.
        if (m_known && m_widget == widget && m_window && m_window->geometry() == m_windowGeometry)
            return m_offset;
        m_window = widget->window();
        m_windowGeometry = m_window->geometry();
        m_offset = widget->mapToGlobal(QPoint(0, 0));
        m_widget = widget;
        m_known = true;
        return m_offset;
    }
    void Forget() { m_known = false; }

private:
    QPointer<QWidget> m_widget;
    QPointer<QWidget> m_window;
    QRect m_windowGeometry;
    QPoint m_offset;
    bool m_known = false;
};

} // namespace kesp::ui::common
