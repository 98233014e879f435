#pragma once

#include "widgets/WindowBorder.h"

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <memory>

namespace kesp::ui::common {

/// Resizes a frameless window from the four border strips along its edges: shows the resize
/// cursor of the edge or corner under the mouse and follows the mouse while the left button
/// is held. It is the window's child and dies with it. GUI thread only.
class FramelessWindowResizer : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    /// Watches the four strips (each a `WindowBorder`) and resizes `window`, its Qt parent.
    FramelessWindowResizer(QWidget* top, QWidget* right, QWidget* bottom, QWidget* left, QWidget* window);
    ~FramelessWindowResizer() override;

    /// The resize cursor of an edge or corner; `Qt::ArrowCursor` for none.
    static Qt::CursorShape CursorFor(int position);
    /// The edge or corner of a strip at `pos`, in the strip's own coordinates.
    static int PositionAt(int stripPosition, const QPoint& pos, const QSize& stripSize);

    /// Never consumes an event.
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// Not registered with the application; returns false.
    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

private:
    void ResizeStep(const QPoint& globalPos);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
