/*
 * Adds mouse scrubbing and Shift snapping to an integer spin box. Presses outside the text arrive
 * at the box's own mouse handlers, those on the text at an event filter on the line edit; both
 * routes use BeginScrub, ScrubTo and EndScrub. The members m_typing and m_clickedIn track an open
 * edit and are cleared together on editingFinished, which a finished drag emits too.
 */
#include "engines/kivo/IntegerScrubberSpinBox.h"

#include "engines/kivo/ScrubInput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace kesp::ui::kivo {

IntegerScrubberSpinBox::IntegerScrubberSpinBox(QWidget* parent)
    : QSpinBox(parent)
{
    lineEdit()->installEventFilter(this);
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] {
        m_typing = false;
        m_clickedIn.Close();
    });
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
    // Division truncates toward zero, so a value between multiples needs its base shifted when
    // stepping toward zero. With increment 5, 7 has base 5: one step up gives 10, while one step
    // down shifts the base to 10 and lands on 5. For -7 and one step up, the base goes from -5 to
    // -10 and the result is -5.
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
    if (!m_typing && !isReadOnly() && scrub::StartsAnEdit(event)) {
        m_typing = true;
        emit EditingStarted();
    }
    // Set only while the base class handles the key, because it calls stepBy from there.
    m_snapping = event->modifiers().testFlag(Qt::ShiftModifier);
    QSpinBox::keyPressEvent(event);
    m_snapping = false;
}

void IntegerScrubberSpinBox::wheelEvent(QWheelEvent* event)
{
    if (!m_typing && !isReadOnly() && isEnabled())
        emit EditingStarted();
    m_snapping = event->modifiers().testFlag(Qt::ShiftModifier);
    QSpinBox::wheelEvent(event);
    m_snapping = false;
}

void IntegerScrubberSpinBox::BeginScrub(int x)
{
    m_scrubbing = true;
    m_scrubMoved = false;
    m_scrubStartX = x;
    m_scrubStartValue = value();
    emit EditingStarted();
}

void IntegerScrubberSpinBox::ScrubTo(int x, Qt::KeyboardModifiers modifiers)
{
    const long long delta = x - m_scrubStartX;
    // Counted from the start of the drag, not from the last move, so overshoot is undone on the
    // way back: from 95 with maximum 100 and step 1, 20 pixels show 100 and returning to 3 pixels
    // shows 98.
    long long target = m_scrubStartValue + delta * singleStep();
    if (modifiers.testFlag(Qt::ShiftModifier))
        target = std::llround(static_cast<double>(target) / m_snappingIncrement) * m_snappingIncrement;
    m_scrubMoved = true;
    setValue(static_cast<int>(std::clamp<long long>(target, minimum(), maximum())));
}

void IntegerScrubberSpinBox::EndScrub()
{
    m_scrubbing = false;
    if (m_scrubMoved)
        emit editingFinished();
    emit MouseReleased();
}

void IntegerScrubberSpinBox::mousePressEvent(QMouseEvent* event)
{
    // Runs before the base class, whose arrow press steps the value: from 10 the press may show
    // 11, but a drag of 3 pixels right gives 13 with step 1.
    if (event->button() == Qt::LeftButton && !isReadOnly())
        BeginScrub(event->pos().x());
    QSpinBox::mousePressEvent(event);
}

void IntegerScrubberSpinBox::mouseMoveEvent(QMouseEvent* event)
{
    if (m_scrubbing && event->buttons().testFlag(Qt::LeftButton)) {
        ScrubTo(event->pos().x(), event->modifiers());
        event->accept();
        return;
    }
    QSpinBox::mouseMoveEvent(event);
}

void IntegerScrubberSpinBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_scrubbing)
        EndScrub();
    QSpinBox::mouseReleaseEvent(event);
}

void IntegerScrubberSpinBox::OpenEdit()
{
    setFocus(Qt::MouseFocusReason);
    selectAll();
    // The click leaves m_typing false and emits no EditingStarted; keyPressEvent does both once a
    // key starts the edit.
    m_clickedIn.Open(lineEdit()->text());
}

bool IntegerScrubberSpinBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != lineEdit() || buttonSymbols() != QAbstractSpinBox::NoButtons || isReadOnly() || !isEnabled())
        return QSpinBox::eventFilter(watched, event);
    const bool used = scrub::DriveFromText(
        event, m_textPress, m_scrubbing, m_typing || m_clickedIn.IsOpen(lineEdit()->text()),
        [this](int x) { BeginScrub(x); }, [this](int x, Qt::KeyboardModifiers modifiers) { ScrubTo(x, modifiers); },
        [this] { EndScrub(); }, [this] { OpenEdit(); });
    if (used)
        return true;
    return QSpinBox::eventFilter(watched, event);
}

} // namespace kesp::ui::kivo
