#pragma once

namespace kesp::platform {

/// What the desktop says about its taskbar (the application bar of the shell).
struct AppBarState {
    /// Bits of `state`.
    enum : int {
        /// The desktop gives no taskbar state.
        Unknown = -1,
        AutoHide = 1,
        AlwaysOnTop = 2,
    };
    /// Screen edges of `edge`.
    enum Edge : int {
        EdgeLeft = 0,
        EdgeTop = 1,
        EdgeRight = 2,
        EdgeBottom = 3,
    };

    /// The taskbar's state bits, or Unknown.
    int state = Unknown;
    /// Whether the desktop told where the taskbar is; `edge` is meaningful only then.
    bool positionKnown = false;
    int edge = EdgeBottom;
};

/// Asks the desktop about its taskbar. X11 desktops have no such query: the state is Unknown
/// and the position is not known (their window managers keep maximised windows clear of their
/// panels themselves).
AppBarState QueryAppBarState();

} // namespace kesp::platform
