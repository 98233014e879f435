#include "engines/kivo/ColorBlockWidget.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>

#include <atomic>

namespace kesp::ui::kivo {

ColorBlockWidget::ColorBlockWidget(QWidget* parent)
    : QWidget(parent)
{
}

ColorBlockWidget::~ColorBlockWidget() = default;

QColor ColorBlockWidget::Color() const { return m_color; }

void ColorBlockWidget::SetColor(const QColor& color, bool emitSignal)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
    if (emitSignal)
        emit ColorWasChanged(m_color, false);
}

void ColorBlockWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!isEnabled())
        painter.setOpacity(0.5);
    painter.fillRect(rect(), m_color.isValid() ? m_color : QColor(Qt::black));
    painter.setPen(QColor(22, 22, 22));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

namespace {

std::atomic<bool> g_useNativeColorPicker{false};

} // namespace

void ColorBlockWidget::SetUseNativeColorPicker(bool use) { g_useNativeColorPicker.store(use); }

bool ColorBlockWidget::UseNativeColorPicker() { return g_useNativeColorPicker.load(); }

QColorDialog::ColorDialogOptions ColorBlockWidget::ColorDialogOptions()
{
    return UseNativeColorPicker() ? QColorDialog::ColorDialogOptions() : QColorDialog::DontUseNativeDialog;
}

QColorDialog::ColorDialogOptions ColorBlockWidget::OwnDialogOptions() const
{
    QColorDialog::ColorDialogOptions options = ColorDialogOptions();
    if (m_dialogOptions == 1)
        options |= QColorDialog::ShowAlphaChannel;
    return options;
}

void ColorBlockWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !rect().contains(event->pos()))
        return;
    const QColor color = QColorDialog::getColor(m_color, window(), QString(), OwnDialogOptions());
    if (!color.isValid() || color == m_color)
        return;
    m_color = color;
    update();
    emit ColorWasChanged(m_color, true);
}

} // namespace kesp::ui::kivo
