/*
 * Keeps one angle in m_angle and presents it through a turns field, a degrees field and a dial. An
 * edit in any of the three is turned into a whole angle and goes through UserChanged, which clamps
 * it, refreshes the widgets and emits the signal. ShowAngle writes to the widgets with their
 * signals blocked, so a refresh does not come back as an edit.
 */
#include "engines/kivo/AngleEditorWidget.h"

#include "engines/kivo/DoubleScrubberSpinBox.h"
#include "engines/kivo/IntegerScrubberSpinBox.h"

#include <QDial>
#include <QHBoxLayout>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace kesp::ui::kivo {

AngleEditorWidget::AngleEditorWidget(QWidget* parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("AngleEditorWidget"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);

    m_turns = new IntegerScrubberSpinBox(this);
    m_turns->setObjectName(QStringLiteral("spinBoxTurns"));
    m_turns->setSuffix(tr("x"));
    m_turns->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // Without keyboard tracking, typing reports a value when the entry is finished rather than
    // after each digit.
    m_turns->setKeyboardTracking(false);
    m_turns->setFocusPolicy(Qt::ClickFocus);
    m_turns->setProperty("special-style", QStringLiteral("property-spinbox"));
    layout->addWidget(m_turns);

    m_degrees = new DoubleScrubberSpinBox(this);
    m_degrees->setObjectName(QStringLiteral("doubleSpinBoxDegrees"));
    m_degrees->setSuffix(tr("\u00b0"));
    m_degrees->SetDisplayDecimals(1);
    m_degrees->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_degrees->setKeyboardTracking(false);
    m_degrees->setFocusPolicy(Qt::ClickFocus);
    m_degrees->setProperty("special-style", QStringLiteral("property-spinbox"));
    layout->addWidget(m_degrees);

    m_dial = new QDial(this);
    m_dial->setObjectName(QStringLiteral("dial"));
    m_dial->setRange(0, 360);
    // Wrapping joins the ends of the range, so 0 and 360 are the same place on the dial.
    m_dial->setWrapping(true);
    m_dial->setNotchesVisible(true);
    m_dial->setFocusPolicy(Qt::NoFocus);
    m_dial->setFixedSize(40, 40);
    m_dial->hide();
    layout->addWidget(m_dial);
    layout->addStretch(1);

    ShowAngle();

    connect(m_turns, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int turns) { UserChanged(turns * 360.0 + m_degrees->value()); });
    connect(m_degrees, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            [this](double degrees) { UserChanged(m_turnsVisible ? m_turns->value() * 360.0 + degrees : degrees); });
    connect(m_dial, &QDial::valueChanged, this, [this](int position) {
        // The dial sets the degrees within the current turn, keeping the angle's sign.
        const double turnBase = m_turnsVisible ? m_turns->value() * 360.0 : std::trunc(m_angle / 360.0) * 360.0;
        // At -405 the turns field holds -1 and the dial stands at 315. Moving it to 300 gives -60
        // degrees, and so -420 in total.
        const double degrees = m_angle < 0.0 ? position - 360.0 : position;
        // The remainder turns a full 360 or -360 into 0, which keeps the dial from stepping into
        // the next turn.
        UserChanged(turnBase + std::fmod(degrees, 360.0));
    });
}

AngleEditorWidget::~AngleEditorWidget() = default;

void AngleEditorWidget::SetRange(double minimum, double maximum)
{
    if (maximum < minimum)
        std::swap(minimum, maximum);
    m_minimum = minimum;
    m_maximum = maximum;
    // A new range can move the angle; this is shown but not signalled.
    m_angle = std::clamp(m_angle, m_minimum, m_maximum);
    ShowAngle();
}

void AngleEditorWidget::SetTurnsVisible(bool visible)
{
    m_turnsVisible = visible;
    ShowAngle();
}

void AngleEditorWidget::SetExtended(bool extended)
{
    m_extended = extended;
    // ShowAngle also updates the dial while it is hidden, so it is already right when it appears.
    m_dial->setVisible(extended);
}

void AngleEditorWidget::SetAngle(double degrees)
{
    // Clamping would let NaN through, since its comparisons are all false.
    if (std::isnan(degrees))
        return;
    m_angle = std::clamp(degrees, m_minimum, m_maximum);
    ShowAngle();
}

void AngleEditorWidget::UserChanged(double degrees)
{
    m_angle = std::clamp(degrees, m_minimum, m_maximum);
    // Refreshing before the signal corrects fields that went past the range: with a maximum of
    // 800, 2 turns and 200 degrees make 920, which is clamped and shown as 2 turns and 80 degrees.
    ShowAngle();
    emit AngleChanged(m_angle);
}

void AngleEditorWidget::ShowAngle()
{
    const QSignalBlocker turnsBlocker(m_turns);
    const QSignalBlocker degreesBlocker(m_degrees);
    const QSignalBlocker dialBlocker(m_dial);
    m_turns->setVisible(m_turnsVisible);
    if (m_turnsVisible) {
        // Truncating towards zero gives both fields the angle's sign: -405 is -1 turn and -45
        // degrees, not -2 turns and 315.
        const int turns = static_cast<int>(std::trunc(m_angle / 360.0));
        m_turns->setRange(static_cast<int>(std::trunc(m_minimum / 360.0)),
                          static_cast<int>(std::trunc(m_maximum / 360.0)));
        m_turns->setValue(turns);
        m_degrees->setRange(-359.999999, 359.999999);
        m_degrees->setValue(m_angle - turns * 360.0);
    } else {
        m_degrees->setRange(m_minimum, m_maximum);
        m_degrees->setValue(m_angle);
    }
    // fmod keeps the sign, so -45 has to be moved to 315 for the dial.
    double onDial = std::fmod(m_angle, 360.0);
    if (onDial < 0.0)
        onDial += 360.0;
    // Rounding can reach 360, as for 359.7; the modulo brings that back to 0.
    m_dial->setValue(static_cast<int>(std::lround(onDial)) % 360);
}

} // namespace kesp::ui::kivo
