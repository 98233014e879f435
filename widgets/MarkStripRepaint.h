#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

namespace kesp::ui::common {

/// Asks a widget to repaint the strip of a mark (a drop line) that follows a drag: once per turn
/// of the event loop, only where the mark was last asked to be painted and where it stands now,
/// however often it moved in between. Asked at each move, Qt would merge every strip the mark
/// passed into one dirty region, each new one against all before it, until the widget paints.
/// The widget paints the mark from its own state; this only says where that changed. The
/// widget's owner keeps it (it is no child of the widget, whose children are widgets).
class MarkStripRepaint : public QObject {
public:
    /// `strip` gives the widget's rectangle of the mark at a place (a row or a column).
    MarkStripRepaint(QWidget* widget, std::function<QRect(int place)> strip);

    /// The mark now stands at `place`, or is hidden.
    void Moved(bool shown, int place);
    /// The widget's pixels moved by `delta` (a scroll along the mark's axis): the mark painted
    /// last moved with them, away from its place.
    void Scrolled(int delta);

private:
    void Ask();
    void Flush();

    QPointer<QWidget> m_widget;
    std::function<QRect(int)> m_strip;
    bool m_shown = false;
    int m_place = 0;
    /// Where the last repaint asked for left the mark on the widget.
    bool m_paintedShown = false;
    int m_paintedPlace = 0;
    bool m_flushPending = false;
};

} // namespace kesp::ui::common
