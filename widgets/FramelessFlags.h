#pragma once

namespace kesp::ui::common {

/// Options of a frameless window, passed by a dialog to its title bar and used by the dialog.
enum FramelessFlags : unsigned {
    NoFramelessFlags = 0,
    DockButton = 1, ///< the title bar shows its dock button
    MinimizeButton = 2, ///< the title bar shows its minimize button
    MaximizeButton = 4, ///< the title bar shows its maximize button
    Resizable = 8, ///< the window shows its four border strips
};

inline FramelessFlags operator|(FramelessFlags a, FramelessFlags b)
{
    return static_cast<FramelessFlags>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

/// How a title bar fills its background.
enum class TitleStyle : int {
    ContainerTitle = 1000,
    DialogTitle = 1001,
};

} // namespace kesp::ui::common
