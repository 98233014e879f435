/*
 * Keeps the exact number in m_value, with the spin box and slider as two coarser views of it. A
 * change in either view updates m_value and the other view with its signals blocked, then emits
 * ValueChanged once. SetValue and SetRange update both views without emitting.
 */
#include "engines/kivo/DoubleEditorWidget.h"

#include "engines/kivo/DoubleScrubberSpinBox.h"
#include "engines/kivo/ValueEditorRow.h"

#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace kesp::ui::kivo {

DoubleEditorWidget::DoubleEditorWidget(QWidget* parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("DoubleEditorWidget"));
    m_layout = value_row::NewLayout(this);
    m_spinBox = new DoubleScrubberSpinBox(this);
    value_row::AddSpinBox(m_layout, m_spinBox, QStringLiteral("doubleSpinBox"));
    m_slider = value_row::AddSlider(this, m_layout);
    m_slider->setRange(0, kSliderSteps);

    SetRange(0.0, 1.0);

    connect(m_spinBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this](double value) {
        m_value = value;
        ShowOnSlider();
        emit ValueChanged(m_value);
    });
    connect(m_slider, &QSlider::valueChanged, this, [this](int position) {
        m_value = std::clamp(SliderValue(position), m_spinBox->minimum(), m_spinBox->maximum());
        {
            // Unblocked, the spin box would signal back, replace m_value with its own rounded
            // value and emit ValueChanged a second time.
            const QSignalBlocker blocker(m_spinBox);
            m_spinBox->setValue(m_value);
        }
        emit ValueChanged(m_value);
    });
}

DoubleEditorWidget::~DoubleEditorWidget() = default;

void DoubleEditorWidget::SetRange(double minimum, double maximum) { SetRange(minimum, maximum, minimum, maximum); }

void DoubleEditorWidget::SetRange(double minimum, double maximum, double displayMinimum, double displayMaximum)
{
    if (maximum < minimum)
        std::swap(minimum, maximum);
    m_displayMinimum = std::clamp(displayMinimum, minimum, maximum);
    // Bounded below by the display minimum just found, so the span is never negative: 8 to 3
    // within 0 to 10 becomes 8 to 8.
    m_displayMaximum = std::clamp(displayMaximum, m_displayMinimum, maximum);
    {
        const QSignalBlocker blocker(m_spinBox);
        m_spinBox->setRange(minimum, maximum);
        // A thousandth of the range, but no less than the last place shown: with two places, 0 to
        // 100 steps by 0.1 and 0 to 1 by 0.01. A later SetDisplayPrecision leaves the step as it
        // is.
        m_spinBox->setSingleStep(std::max((maximum - minimum) / 1000.0, std::pow(10.0, -m_spinBox->DisplayDecimals())));
    }
    m_value = std::clamp(m_value, minimum, maximum);
    ShowOnSlider();
}

void DoubleEditorWidget::SetDisplayPrecision(int decimals) { m_spinBox->SetDisplayDecimals(decimals); }

void DoubleEditorWidget::SetValue(double value)
{
    // NaN would pass through the clamp unchanged.
    if (std::isnan(value))
        return;
    m_value = std::clamp(value, m_spinBox->minimum(), m_spinBox->maximum());
    {
        const QSignalBlocker blocker(m_spinBox);
        m_spinBox->setValue(m_value);
    }
    ShowOnSlider();
}

QSlider* DoubleEditorWidget::Slider() const { return m_slider; }

DoubleScrubberSpinBox* DoubleEditorWidget::SpinBox() const { return m_spinBox; }

double DoubleEditorWidget::SliderValue(int position) const
{
    return m_displayMinimum + (m_displayMaximum - m_displayMinimum) * position / kSliderSteps;
}

void DoubleEditorWidget::ShowOnSlider()
{
    const double span = m_displayMaximum - m_displayMinimum;
    const int position =
        span > 0.0 ? static_cast<int>(std::lround((m_value - m_displayMinimum) / span * kSliderSteps)) : 0;
    // Unblocked, the slider would write its step back: over 0 to 1, 0.12345 lands on 123 and would
    // return as 0.123.
    const QSignalBlocker blocker(m_slider);
    m_slider->setValue(std::clamp(position, 0, kSliderSteps));
}

} // namespace kesp::ui::kivo
