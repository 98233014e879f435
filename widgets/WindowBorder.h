#pragma once

#include <QWidget>

namespace kesp::ui::common {

/// An edge or a corner of a frameless window.
enum BorderPosition : int {
    BorderNone = 0,
    BorderTop = 1,
    BorderTopRight = 2,
    BorderRight = 3,
    BorderBottomRight = 4,
    BorderBottom = 5,
    BorderBottomLeft = 6,
    BorderLeft = 7,
    BorderTopLeft = 8,
};

/// A thin strip along one edge of a frameless window. It has no input handling of its own:
/// the window's `FramelessWindowResizer` filters its events.
class WindowBorder : public QWidget {
    Q_OBJECT

public:
    WindowBorder(BorderPosition position, QWidget* parent);

    BorderPosition Position() const { return m_position; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BorderPosition m_position;
};

} // namespace kesp::ui::common
