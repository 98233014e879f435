/*
 * Turns mouse events on the border strips into new window geometry. Moving without a button finds
 * the edge or corner under the mouse, a press records the mouse position and the window's
 * geometry, and moves with the left button held go to `ResizeStep`. Every step is computed from
 * the geometry at the press, not from the previous step, so rounding or skipped steps do not add
 * up. The order matters: a drag acts on the border found by the last hover and does nothing if
 * there was none.
 */
#include "widgets/FramelessWindowResizer.h"

#include "engines/kivo/CursorUtilities.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>

namespace kesp::ui::common {
namespace {

// How far from its ends a top or bottom strip, and a side strip, reaches into a corner.
constexpr int kHorizontalCorner = 6;
constexpr int kSideTopCorner = 3;
constexpr int kSideBottomCorner = 9;

} // namespace

struct FramelessWindowResizer::Private {
    QPointer<QWidget> window;
    QPoint pressPosition;
    QPoint startPosition;
    QSize startSize;
    // Set while hovering and left alone during a left-button drag, so an edge does not turn into a
    // corner when the mouse strays.
    int current = BorderNone;
};

FramelessWindowResizer::FramelessWindowResizer(QWidget* top, QWidget* right, QWidget* bottom, QWidget* left,
                                               QWidget* window)
    : QObject(window)
    , d(std::make_unique<Private>())
{
    d->window = window;
    for (QWidget* strip : {top, right, bottom, left}) {
        if (strip)
            strip->installEventFilter(this);
    }
}

FramelessWindowResizer::~FramelessWindowResizer() = default;

Qt::CursorShape FramelessWindowResizer::CursorFor(int position)
{
    switch (position) {
    case BorderTop:
    case BorderBottom: return Qt::SizeVerCursor;
    case BorderRight:
    case BorderLeft: return Qt::SizeHorCursor;
    case BorderTopRight:
    case BorderBottomLeft: return Qt::SizeBDiagCursor;
    case BorderBottomRight:
    case BorderTopLeft: return Qt::SizeFDiagCursor;
    default: return Qt::ArrowCursor;
    }
}

// On a bottom strip 200 wide, x up to 6 is the bottom left corner, x from 194 the bottom right
// one, and the rest is the plain edge. On a side strip 100 high, y up to 3 is the upper corner and
// y from 91 the lower one. The left or upper end is tested first and wins on a strip too short for
// both.
int FramelessWindowResizer::PositionAt(int stripPosition, const QPoint& pos, const QSize& stripSize)
{
    switch (stripPosition) {
    case BorderTop:
    case BorderBottom:
        if (pos.x() <= kHorizontalCorner)
            return stripPosition == BorderTop ? BorderTopLeft : BorderBottomLeft;
        if (pos.x() >= stripSize.width() - kHorizontalCorner)
            return stripPosition == BorderTop ? BorderTopRight : BorderBottomRight;
        return stripPosition;
    case BorderRight:
    case BorderLeft:
        if (pos.y() <= kSideTopCorner)
            return stripPosition == BorderLeft ? BorderTopLeft : BorderTopRight;
        if (pos.y() >= stripSize.height() - kSideBottomCorner)
            return stripPosition == BorderLeft ? BorderBottomLeft : BorderBottomRight;
        return stripPosition;
    default: return BorderNone;
    }
}

bool FramelessWindowResizer::eventFilter(QObject* watched, QEvent* event)
{
    auto* strip = qobject_cast<QWidget*>(watched);
    // A maximized window is not resized, and its strips show no resize cursor.
    if (!strip || !d->window || d->window->isMaximized())
        return QObject::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Global coordinates, because the strip moves along with the window while it is resized
        // and local positions would shift under the mouse.
        d->pressPosition = mouse->globalPos();
        d->startPosition = d->window->pos();
        d->startSize = d->window->size();
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The left button must be the only one held; any other combination is handled as hovering
        // and finds the border anew.
        if (mouse->buttons() == Qt::LeftButton) {
            ResizeStep(mouse->globalPos());
            break;
        }
        d->current = BorderNone;
        // A watched widget that is not a `WindowBorder` has no position and so gives no border.
        auto* border = qobject_cast<WindowBorder*>(strip);
        const int found = border ? PositionAt(border->Position(), mouse->pos(), strip->size()) : BorderNone;
        if (found != BorderNone)
            kivo::CursorUtilities::SetMouseCursor(CursorFor(found));
        d->current = found;
        break;
    }
    case QEvent::HoverLeave:
        // With a button down the border is kept, since the mouse can leave the thin strip in the
        // middle of a drag.
        if (QApplication::mouseButtons() == Qt::NoButton) {
            d->current = BorderNone;
            kivo::CursorUtilities::RevertMouseCursor();
        }
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

void FramelessWindowResizer::ResizeStep(const QPoint& globalPos)
{
    QWidget* window = d->window;
    const int dx = globalPos.x() - d->pressPosition.x();
    const int dy = globalPos.y() - d->pressPosition.y();
    const int x0 = d->startPosition.x();
    const int y0 = d->startPosition.y();
    const int w0 = d->startSize.width();
    const int h0 = d->startSize.height();
    const int minW = window->minimumWidth();
    const int minH = window->minimumHeight();

    // A corner's moving vertical and horizontal edges clamp at the minimum size.
    auto topEdge = [&](int& y, int& h) {
        // Moving the top edge changes position and height by opposite amounts, which keeps the
        // bottom edge in place: from y 100 and height 300, a `dy` of 50 gives y 150 and height
        // 250, with the bottom still at 400.
        y = y0 + dy;
        h = h0 - dy;
        if (h < minH) {
            y = window->y();
            h = minH;
        }
    };
    auto leftEdge = [&](int& x, int& w) {
        x = x0 + dx;
        w = w0 - dx;
        if (w < minW) {
            x = window->x();
            w = minW;
        }
    };

    int x = x0, y = y0, w = w0, h = h0;
    switch (d->current) {
    case BorderTop:
        // A single edge drops the whole step once the minimum would be reached: with a start
        // height of 300 and a minimum of 200, a `dy` of 99 is applied and one of 100 is not.
        if (h0 - dy <= minH)
            return;
        y = y0 + dy;
        h = h0 - dy;
        break;
    case BorderBottom:
        if (h0 + dy <= minH)
            return;
        h = h0 + dy;
        break;
    case BorderRight:
        if (w0 + dx <= minW)
            return;
        w = w0 + dx;
        break;
    case BorderLeft:
        if (w0 - dx <= minW)
            return;
        x = x0 + dx;
        w = w0 - dx;
        break;
    case BorderTopRight:
        // Corners clamp each direction separately, so one can go on changing while the other is at
        // its minimum.
        topEdge(y, h);
        w = std::max(w0 + dx, minW);
        break;
    case BorderBottomRight:
        w = std::max(w0 + dx, minW);
        h = std::max(h0 + dy, minH);
        break;
    case BorderBottomLeft:
        leftEdge(x, w);
        h = std::max(h0 + dy, minH);
        break;
    case BorderTopLeft:
        topEdge(y, h);
        leftEdge(x, w);
        break;
    default: return;
    }
    // `pos()` counts a window frame and `setGeometry` does not; the start position can be reused
    // here because the window is frameless.
    window->setGeometry(x, y, w, h);
}

bool FramelessWindowResizer::nativeEventFilter(const QByteArray&, void*, long*) { return false; }

} // namespace kesp::ui::common
