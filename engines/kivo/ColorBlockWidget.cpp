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
    // With the live preview the dialog's colour is announced as it changes (not final), and the
    // outcome once it closes (final): the chosen colour, or the colour shown before when the
    // dialog was cancelled or kept it, so that whoever previewed the tried colours can end the
    // preview.
    QColorDialog dialog(m_color, window());
    dialog.setOptions(OwnDialogOptions());
    const QColor original = m_color;
    bool previewed = false;
    if (m_livePreview)
        connect(&dialog, &QColorDialog::currentColorChanged, this, [this, &previewed](const QColor& color) {
            previewed = true;
            emit ColorWasChanged(color, false);
        });
    const bool accepted = dialog.exec() == QDialog::Accepted;
    const QColor color = dialog.selectedColor();
    if (accepted && color.isValid() && color != original) {
        m_color = color;
        update();
        emit ColorWasChanged(m_color, true);
    } else if (previewed) {
        emit ColorWasChanged(original, true);
    }
}

} // namespace kesp::ui::kivo
