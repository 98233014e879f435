/*
 * Paints a small progress ring, either as an arc for a percentage or as a quarter arc that turns
 * while the amount is unknown. A text or pixmap set on the label takes the place of the ring. The
 * timer moves the turning arc and is tied to visibility: the show and hide events start and stop
 * it, while m_indeterminate remembers the mode.
 */
#include "engines/kivo/CircularProgressLabel.h"

#include <QPainter>
#include <QPen>
#include <QPixmap>

#include <algorithm>

namespace kesp::ui::kivo {

namespace {
constexpr int kSpinStepDegrees = 30;
constexpr int kSpinIntervalMs = 80;
constexpr int kRingWidth = 2;
} // namespace

CircularProgressLabel::CircularProgressLabel(QWidget* parent)
    : QLabel(parent)
{
    m_spinTimer.setInterval(kSpinIntervalMs);
    connect(&m_spinTimer, &QTimer::timeout, this, [this] {
        m_spin = (m_spin + kSpinStepDegrees) % 360;
        update();
    });
}

CircularProgressLabel::~CircularProgressLabel() = default;

void CircularProgressLabel::SetPercentage(std::uint8_t percent)
{
    m_percent = std::min<std::uint8_t>(percent, 100);
    // Setting a percentage ends the indeterminate mode. That call returns early when the mode was
    // already off, hence the separate update below.
    SetIndeterminate(false);
    update();
}

void CircularProgressLabel::SetIndeterminate(bool indeterminate)
{
    if (m_indeterminate == indeterminate)
        return;
    m_indeterminate = indeterminate;
    // The arc turns only while someone can see it.
    if (indeterminate && isVisible())
        m_spinTimer.start();
    else
        m_spinTimer.stop();
    update();
}

QSize CircularProgressLabel::sizeHint() const
{
    if (ShowsContent())
        return QLabel::sizeHint();
    return {16, 16};
}

bool CircularProgressLabel::ShowsContent() const { return !text().isEmpty() || !pixmap(Qt::ReturnByValue).isNull(); }

void CircularProgressLabel::showEvent(QShowEvent* event)
{
    QLabel::showEvent(event);
    // Covers a label that was made indeterminate while hidden, when the timer was not started.
    if (m_indeterminate)
        m_spinTimer.start();
}

void CircularProgressLabel::hideEvent(QHideEvent* event)
{
    m_spinTimer.stop();
    QLabel::hideEvent(event);
}

void CircularProgressLabel::paintEvent(QPaintEvent* event)
{
    if (ShowsContent()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the ellipse's outline, so the margin keeps the stroke inside the
    // widget. A tiny widget gives 0 rather than a negative side.
    const int side = std::max(0, std::min(width(), height()) - 2 * kRingWidth);
    const QRectF ring((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    QPen track(palette().color(QPalette::Mid), kRingWidth);
    painter.setPen(track);
    painter.drawEllipse(ring);
    QPen arc(palette().color(QPalette::Highlight), kRingWidth);
    arc.setCapStyle(Qt::FlatCap);
    painter.setPen(arc);
    // Qt's angles are sixteenths of a degree, counter-clockwise from three o'clock.
    if (m_indeterminate)
        painter.drawArc(ring, (90 - m_spin) * 16, -90 * 16);
    else if (m_percent > 0)
        painter.drawArc(ring, 90 * 16, -static_cast<int>(m_percent) * 360 * 16 / 100);
}

} // namespace kesp::ui::kivo
