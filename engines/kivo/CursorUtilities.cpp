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

QPoint CursorUtilities::Position() { return QCursor::pos(); }

void CursorUtilities::SetPosition(const QPoint& position) { QCursor::setPos(position); }

namespace {
bool g_cursorHidden = false;
} // namespace

void CursorUtilities::HideCursor()
{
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
