#include "engines/kivo/IntegerScrubberSpinBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

namespace kesp::ui::kivo {

IntegerScrubberSpinBox::IntegerScrubberSpinBox(QWidget* parent)
    : QSpinBox(parent)
{
}

IntegerScrubberSpinBox::~IntegerScrubberSpinBox() = default;

void IntegerScrubberSpinBox::SetSnappingIncrement(int increment) { m_snappingIncrement = std::max(1, increment); }

int IntegerScrubberSpinBox::SnappingIncrement() const { return m_snappingIncrement; }

void IntegerScrubberSpinBox::stepBy(int steps)
{
    if (!m_snapping) {
        QSpinBox::stepBy(steps);
        return;
    }
    // Move to the next multiple of the increment in the direction of the steps.
    const long long increment = m_snappingIncrement;
    const long long current = value();
    long long base = current / increment * increment;
    if (steps < 0 && base != current && current > 0)
        base += increment;
    if (steps > 0 && base != current && current < 0)
        base -= increment;
    const long long target = base + steps * increment;
    setValue(static_cast<int>(std::clamp<long long>(target, minimum(), maximum())));
    selectAll();
}

void IntegerScrubberSpinBox::keyPressEvent(QKeyEvent* event)
{
    m_snapping = event->modifiers().testFlag(Qt::ShiftModifier);
    QSpinBox::keyPressEvent(event);
    m_snapping = false;
}

void IntegerScrubberSpinBox::wheelEvent(QWheelEvent* event)
{
    m_snapping = event->modifiers().testFlag(Qt::ShiftModifier);
    QSpinBox::wheelEvent(event);
    m_snapping = false;
}

void IntegerScrubberSpinBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_scrubbing = true;
        m_scrubStartX = event->pos().x();
        m_scrubStartValue = value();
    }
    QSpinBox::mousePressEvent(event);
}

void IntegerScrubberSpinBox::mouseMoveEvent(QMouseEvent* event)
{
    if (m_scrubbing && event->buttons().testFlag(Qt::LeftButton)) {
        const long long delta = event->pos().x() - m_scrubStartX;
        long long target = m_scrubStartValue + delta * singleStep();
        if (event->modifiers().testFlag(Qt::ShiftModifier))
            target = std::llround(static_cast<double>(target) / m_snappingIncrement) * m_snappingIncrement;
        setValue(static_cast<int>(std::clamp<long long>(target, minimum(), maximum())));
        event->accept();
        return;
    }
    QSpinBox::mouseMoveEvent(event);
}

void IntegerScrubberSpinBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_scrubbing = false;
    QSpinBox::mouseReleaseEvent(event);
}

} // namespace kesp::ui::kivo
