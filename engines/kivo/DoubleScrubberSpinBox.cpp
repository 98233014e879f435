/*
 * A decimal field that can be typed in, stepped, flipped in sign or dragged sideways. Drags start
 * from the box's own mouse handlers when it shows buttons, and from the event filter on its line
 * edit when it shows none; both use BeginScrub, ScrubTo and EndScrub. EditingStarted goes out
 * before the user's change, and editingFinished closes the typing state. The stored value may have
 * more places than the text shows.
 */
#include "engines/kivo/DoubleScrubberSpinBox.h"

#include "engines/kivo/ScrubInput.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace kesp::ui::kivo {

DoubleScrubberSpinBox::DoubleScrubberSpinBox(QWidget* parent)
    : QDoubleSpinBox(parent)
{
    // Qt's default of two places would round the stored value; the places shown are limited
    // separately in textFromValue.
    setDecimals(6);
    lineEdit()->installEventFilter(this);
    // Flip and EndScrub emit this signal too, so they also end a typing session, and the next
    // editing key announces a new one.
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] {
        m_typing = false;
        m_clickedIn.Close();
    });
}

DoubleScrubberSpinBox::~DoubleScrubberSpinBox() = default;

void DoubleScrubberSpinBox::SetDisplayDecimals(int decimals)
{
    m_displayDecimals = std::max(0, decimals);
    // Setting the suffix again shows the value in the new form without touching it.
    setSuffix(suffix());
}

void DoubleScrubberSpinBox::SetSnappingIncrement(double increment) { m_snappingIncrement = std::max(0.0, increment); }

void DoubleScrubberSpinBox::SetFlipEnabled(bool enabled) { m_flipEnabled = enabled; }

QString DoubleScrubberSpinBox::textFromValue(double value) const
{
    // Places beyond decimals() would show digits that are not stored.
    const int places = std::min(m_displayDecimals, decimals());
    QString text = locale().toString(value, 'f', places);
    if (!isGroupSeparatorShown())
        text.remove(locale().groupSeparator());
    return text;
}

double DoubleScrubberSpinBox::Snapped(double value) const
{
    if (m_snappingIncrement <= 0.0)
        return value;
    // Multiples count from zero, not from the minimum: with an increment of 0.25, 0.9 gives 3.6,
    // rounds to 4 and becomes 1.0.
    return std::round(value / m_snappingIncrement) * m_snappingIncrement;
}

void DoubleScrubberSpinBox::stepBy(int steps)
{
    if (!m_snapping || m_snappingIncrement <= 0.0) {
        QDoubleSpinBox::stepBy(steps);
        return;
    }
    // Move to the next multiple of the increment in the direction of the steps.
    const double increment = m_snappingIncrement;
    const double ratio = value() / increment;
    const double onGrid = std::round(ratio);
    // Off the grid, the first step goes to the neighbouring multiple: with 0.25, 0.3 steps up to
    // 0.5 or down to 0.25. The tolerance absorbs division error: 0.3 / 0.1 comes out just under 3,
    // and flooring it to 2 would make a step up end at 0.3 again.
    double base = std::fabs(ratio - onGrid) < 1e-9 ? onGrid : (steps > 0 ? std::floor(ratio) : std::ceil(ratio));
    setValue(std::clamp((base + steps) * increment, minimum(), maximum()));
    selectAll();
}

void DoubleScrubberSpinBox::Flip()
{
    if (!m_flipEnabled || isReadOnly())
        return;
    emit EditingStarted();
    // The range wins over the sign: in 0 to 10, flipping 5 gives 0.
    setValue(std::clamp(-value(), minimum(), maximum()));
    emit editingFinished();
}

void DoubleScrubberSpinBox::keyPressEvent(QKeyEvent* event)
{
    // m_typing limits EditingStarted to the first editing key of a session.
    if (!m_typing && !isReadOnly() && scrub::StartsAnEdit(event)) {
        m_typing = true;
        emit EditingStarted();
    }
    // The base handler calls stepBy for the arrow keys, which reads this flag; clearing it
    // afterwards keeps later calls from snapping.
    m_snapping = event->modifiers().testFlag(Qt::ShiftModifier);
    QDoubleSpinBox::keyPressEvent(event);
    m_snapping = false;
}

void DoubleScrubberSpinBox::wheelEvent(QWheelEvent* event)
{
    // m_typing stays unset here, so outside a typing session each wheel event announces its own
    // start.
    if (!m_typing && !isReadOnly() && isEnabled())
        emit EditingStarted();
    m_snapping = event->modifiers().testFlag(Qt::ShiftModifier);
    QDoubleSpinBox::wheelEvent(event);
    m_snapping = false;
}

void DoubleScrubberSpinBox::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_flipEnabled) {
        QDoubleSpinBox::contextMenuEvent(event);
        return;
    }
    QMenu* menu = lineEdit()->createStandardContextMenu();
    // popup returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSeparator();
    QAction* flip = menu->addAction(tr("Flip"), this, &DoubleScrubberSpinBox::Flip);
    flip->setObjectName(QStringLiteral("actionFlip"));
    flip->setEnabled(!isReadOnly() && isEnabled());
    menu->popup(event->globalPos());
    event->accept();
}

void DoubleScrubberSpinBox::BeginScrub(int x)
{
    m_scrubbing = true;
    m_scrubMoved = false;
    m_scrubStartX = x;
    m_scrubStartValue = value();
    m_wasReadOnly = isReadOnly();
    emit EditingStarted();
}

void DoubleScrubberSpinBox::ScrubTo(int x, Qt::KeyboardModifiers modifiers)
{
    if (!m_scrubMoved) {
        m_scrubMoved = true;
        // Keeps typing out while the drag sets the value. Waiting for the first move leaves a
        // plain click without effect on the field.
        setReadOnly(true);
    }
    // Measured from the press, not the last move, so clamping and snapping do not add up: from 10
    // with a step of 0.5, 20 pixels right gives 20, and moving back gives 10 again.
    double target = m_scrubStartValue + (x - m_scrubStartX) * singleStep();
    if (modifiers.testFlag(Qt::ShiftModifier))
        target = Snapped(target);
    setValue(std::clamp(target, minimum(), maximum()));
}

void DoubleScrubberSpinBox::EndScrub()
{
    m_scrubbing = false;
    if (m_scrubMoved) {
        // Restored before the signal, so slots see the state from before the drag. A click without
        // a move skips editingFinished but still emits MouseReleased.
        setReadOnly(m_wasReadOnly);
        emit editingFinished();
    }
    emit MouseReleased();
}

void DoubleScrubberSpinBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !isReadOnly() && buttonSymbols() != QAbstractSpinBox::NoButtons)
        BeginScrub(event->pos().x());
    QDoubleSpinBox::mousePressEvent(event);
}

void DoubleScrubberSpinBox::mouseMoveEvent(QMouseEvent* event)
{
    if (m_scrubbing && event->buttons().testFlag(Qt::LeftButton)) {
        ScrubTo(event->pos().x(), event->modifiers());
        event->accept();
        return;
    }
    QDoubleSpinBox::mouseMoveEvent(event);
}

void DoubleScrubberSpinBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_scrubbing)
        EndScrub();
    QDoubleSpinBox::mouseReleaseEvent(event);
}

void DoubleScrubberSpinBox::OpenEdit()
{
    setFocus(Qt::MouseFocusReason);
    selectAll();
    m_clickedIn.Open(lineEdit()->text());
}

bool DoubleScrubberSpinBox::eventFilter(QObject* watched, QEvent* event)
{
    // The drag itself makes the box read-only, so a running scrub is exempt; otherwise its
    // remaining moves and the release would be missed here.
    if (watched != lineEdit() || buttonSymbols() != QAbstractSpinBox::NoButtons || !isEnabled()
        || (isReadOnly() && !m_scrubbing))
        return QDoubleSpinBox::eventFilter(watched, event);
    // Typing or a field opened by a click counts as editing. Returning true for a used event keeps
    // it from the line edit.
    const bool used = scrub::DriveFromText(
        event, m_textPress, m_scrubbing, m_typing || m_clickedIn.IsOpen(lineEdit()->text()),
        [this](int x) { BeginScrub(x); }, [this](int x, Qt::KeyboardModifiers modifiers) { ScrubTo(x, modifiers); },
        [this] { EndScrub(); }, [this] { OpenEdit(); });
    if (used)
        return true;
    return QDoubleSpinBox::eventFilter(watched, event);
}

} // namespace kesp::ui::kivo
