/*
 * A click enters picking mode, in which the mouse and keyboard grabs bring input here from
 * anywhere on the screen. While m_picking is set, the handlers sample the screen or cancel;
 * otherwise events go on to QToolButton. Each way out calls StopPicking before it emits the
 * result.
 */
#include "engines/kivo/ColorPickerToolButton.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>

namespace kesp::ui::kivo {

ColorPickerToolButton::ColorPickerToolButton(QWidget* parent)
    : QToolButton(parent)
{
    connect(this, &QToolButton::clicked, this, &ColorPickerToolButton::StartPicking);
}

ColorPickerToolButton::~ColorPickerToolButton() = default;

bool ColorPickerToolButton::IsPicking() const { return m_picking; }

void ColorPickerToolButton::StartPicking()
{
    if (m_picking)
        return;
    m_picking = true;
    // Without tracking, moves would be reported only while a mouse button is held.
    setMouseTracking(true);
    grabMouse(Qt::CrossCursor);
    grabKeyboard();
}

void ColorPickerToolButton::StopPicking()
{
    m_picking = false;
    setMouseTracking(false);
    releaseMouse();
    releaseKeyboard();
}

QColor ColorPickerToolButton::ScreenColorAt(const QPoint& globalPos)
{
    QScreen* screen = QGuiApplication::screenAt(globalPos);
    if (!screen)
        return QColor();
    // Window 0 is the whole screen, so the grab takes coordinates relative to that screen's
    // corner.
    const QPoint local = globalPos - screen->geometry().topLeft();
    const QImage pixel = screen->grabWindow(0, local.x(), local.y(), 1, 1).toImage();
    // An invalid colour means no pixel could be read; a press then cancels, and a move reports
    // nothing.
    return pixel.isNull() ? QColor() : pixel.pixelColor(0, 0);
}

void ColorPickerToolButton::mousePressEvent(QMouseEvent* event)
{
    if (!m_picking) {
        QToolButton::mousePressEvent(event);
        return;
    }
    // Releases the grabs first, so that slots run with normal input.
    StopPicking();
    event->accept();
    if (event->button() != Qt::LeftButton) {
        emit PickCancelled();
        return;
    }
    const QColor color = ScreenColorAt(event->globalPos());
    if (color.isValid())
        emit ColorChosen(color);
    else
        emit PickCancelled();
}

void ColorPickerToolButton::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_picking) {
        QToolButton::mouseMoveEvent(event);
        return;
    }
    const QColor color = ScreenColorAt(event->globalPos());
    if (color.isValid())
        emit ColorChanged(color);
}

void ColorPickerToolButton::keyPressEvent(QKeyEvent* event)
{
    if (m_picking && event->key() == Qt::Key_Escape) {
        StopPicking();
        emit PickCancelled();
        return;
    }
    QToolButton::keyPressEvent(event);
}

} // namespace kesp::ui::kivo
