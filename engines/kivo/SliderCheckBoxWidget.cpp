#include "engines/kivo/SliderCheckBoxWidget.h"

#include <QPainter>
#include <QPainterPath>

namespace kesp::ui::kivo {

namespace {
constexpr int kTrackWidth = 26;
constexpr int kTrackHeight = 14;
constexpr int kGap = 6;
} // namespace

SliderCheckBoxWidget::SliderCheckBoxWidget(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
}

SliderCheckBoxWidget::~SliderCheckBoxWidget() = default;

QSize SliderCheckBoxWidget::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    const int textWidth = text().isEmpty() ? 0 : kGap + metrics.horizontalAdvance(text());
    return {kTrackWidth + textWidth + 2, qMax(kTrackHeight, metrics.height()) + 2};
}

void SliderCheckBoxWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(1, (height() - kTrackHeight) / 2.0, kTrackWidth, kTrackHeight);
    const QPalette& colors = palette();
    QPainterPath path;
    path.addRoundedRect(track, kTrackHeight / 2.0, kTrackHeight / 2.0);
    painter.fillPath(path, isChecked() ? colors.highlight() : colors.mid());
    const qreal knob = kTrackHeight - 4;
    const qreal x = isChecked() ? track.right() - knob - 2 : track.left() + 2;
    painter.setBrush(isEnabled() ? colors.light() : colors.midlight());
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (!text().isEmpty()) {
        painter.setPen(colors.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        const QRect textArea(kTrackWidth + kGap + 1, 0, width() - kTrackWidth - kGap - 1, height());
        painter.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft, text());
    }
}

} // namespace kesp::ui::kivo
