/*
 * Wraps Qt's stack of override cursors and the access to the pointer's position. g_cursorSet and
 * g_cursorHidden each stand for one pushed entry, while AutoRevertCursor pushes its own without a
 * flag. Restoring pops whatever is on top, so overlapping uses have to be undone in reverse order.
 */
#include "engines/kivo/CursorUtilities.h"

#include <QApplication>
#include <QCursor>

namespace kesp::ui::kivo {
namespace {

// Whether the top of the application's override-cursor stack is ours.
bool g_cursorSet = false;

} // namespace

void CursorUtilities::SetMouseCursor(Qt::CursorShape shape) { SetMouseCursor(QCursor(shape)); }

void CursorUtilities::SetMouseCursor(const QCursor& cursor)
{
    // Changing the top entry keeps the stack one deep, so a single revert is enough.
    if (g_cursorSet)
        QApplication::changeOverrideCursor(cursor);
    else
        QApplication::setOverrideCursor(cursor);
    g_cursorSet = true;
}

void CursorUtilities::RevertMouseCursor()
{
    if (!g_cursorSet)
        return;
    g_cursorSet = false;
    QApplication::restoreOverrideCursor();
}

bool CursorUtilities::IsMouseCursorSet() { return g_cursorSet; }

namespace {
std::function<QPoint()> g_pointerPosition;
std::function<void(const QPoint&)> g_pointerMove;
} // namespace

QPoint CursorUtilities::Position() { return g_pointerPosition ? g_pointerPosition() : QCursor::pos(); }

void CursorUtilities::SetPosition(const QPoint& position)
{
    if (g_pointerMove)
        g_pointerMove(position);
    else
        QCursor::setPos(position);
}

void CursorUtilities::SetPointerDevice(std::function<QPoint()> position, std::function<void(const QPoint&)> move)
{
    // Reading and moving must concern the same pointer, so if either function is empty both are
    // dropped.
    if (position && move) {
        g_pointerPosition = std::move(position);
        g_pointerMove = std::move(move);
    } else {
        g_pointerPosition = nullptr;
        g_pointerMove = nullptr;
    }
}

namespace {
bool g_cursorHidden = false;
} // namespace

void CursorUtilities::HideCursor()
{
    // A second blank entry would survive the single restore in ShowCursor and leave the pointer
    // hidden.
    if (g_cursorHidden)
        return;
    QApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    g_cursorHidden = true;
}

void CursorUtilities::ShowCursor()
{
    if (!g_cursorHidden)
        return;
    QApplication::restoreOverrideCursor();
    g_cursorHidden = false;
}

bool CursorUtilities::IsCursorHidden() { return g_cursorHidden; }

CursorUtilities::AutoRevertCursor::AutoRevertCursor(Qt::CursorShape shape)
{
    QApplication::setOverrideCursor(QCursor(shape));
}

CursorUtilities::AutoRevertCursor::~AutoRevertCursor() { QApplication::restoreOverrideCursor(); }

} // namespace kesp::ui::kivo
