#pragma once

#include <QPoint>

#include <Qt>
#include <functional>

class QCursor;

namespace kesp::ui::kivo {

/// The application-wide mouse cursor. `SetMouseCursor` shows a shape over every window until
/// `RevertMouseCursor`; setting again only changes the shape, so one revert always undoes any
/// number of sets. GUI thread only.
class CursorUtilities {
public:
    static void SetMouseCursor(Qt::CursorShape shape);
    /// The same with a picture cursor.
    static void SetMouseCursor(const QCursor& cursor);
    /// Restores the cursor that was shown before the first set; nothing when none is set.
    static void RevertMouseCursor();
    /// Whether a shape set here is being shown.
    static bool IsMouseCursorSet();
    /// The pointer's position on the screens (global coordinates).
    static QPoint Position();
    /// Moves the pointer to a global position.
    static void SetPosition(const QPoint& position);
    /// Where `Position` and `SetPosition` go: the system's pointer, unless both are given here
    /// (a pointer of the caller's own, as tests on a shared display need); empty ones restore it.
    static void SetPointerDevice(std::function<QPoint()> position, std::function<void(const QPoint&)> move);
    /// Hides the pointer over every window (a blank override cursor) until ShowCursor; a second
    /// hide while hidden changes nothing.
    static void HideCursor();
    /// Shows the pointer hidden by HideCursor again; nothing when it is not hidden.
    static void ShowCursor();
    static bool IsCursorHidden();

    /// Shows a shape over every window for as long as the object lives, then the cursor that
    /// was shown before it.
    class AutoRevertCursor {
    public:
        explicit AutoRevertCursor(Qt::CursorShape shape);
        ~AutoRevertCursor();
        AutoRevertCursor(const AutoRevertCursor&) = delete;
        AutoRevertCursor& operator=(const AutoRevertCursor&) = delete;
    };
};

} // namespace kesp::ui::kivo
