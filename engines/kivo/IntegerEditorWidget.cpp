/*
 * Keeps a spin box and a slider showing one integer. The spin box holds the value and Value()
 * reads it there; the slider is a view that may cover a narrower range. Whichever control the user
 * moves updates the other with its signals blocked, so one change leads to one ValueChanged.
 */
#include "engines/kivo/IntegerEditorWidget.h"

#include "engines/kivo/IntegerScrubberSpinBox.h"
#include "engines/kivo/ValueEditorRow.h"

#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>

namespace kesp::ui::kivo {

IntegerEditorWidget::IntegerEditorWidget(QWidget* parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("IntegerEditorWidget"));
    m_layout = value_row::NewLayout(this);
    m_spinBox = new IntegerScrubberSpinBox(this);
    value_row::AddSpinBox(m_layout, m_spinBox, QStringLiteral("spinBox"));
    m_slider = value_row::AddSlider(this, m_layout);

    SetRange(0, 100);

    connect(m_spinBox, qOverload<int>(&QSpinBox::valueChanged), this, [this](int value) {
        ShowOnSlider(value);
        emit ValueChanged(value);
    });
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        {
            const QSignalBlocker blocker(m_spinBox);
            m_spinBox->setValue(value);
        }
        emit ValueChanged(m_spinBox->value());
    });
}

IntegerEditorWidget::~IntegerEditorWidget() = default;

void IntegerEditorWidget::SetRange(int minimum, int maximum) { SetRange(minimum, maximum, minimum, maximum); }

void IntegerEditorWidget::SetRange(int minimum, int maximum, int displayMinimum, int displayMaximum)
{
    if (maximum < minimum)
        std::swap(minimum, maximum);
    displayMinimum = std::clamp(displayMinimum, minimum, maximum);
    // Bounded below by the clamped displayMinimum, so a reversed display pair collapses: 80 and 20
    // within 0..100 give 80..80.
    displayMaximum = std::clamp(displayMaximum, displayMinimum, maximum);
    const QSignalBlocker spinBlocker(m_spinBox);
    const QSignalBlocker sliderBlocker(m_slider);
    m_spinBox->setRange(minimum, maximum);
    m_slider->setRange(displayMinimum, displayMaximum);
    // The slider may have been held at its old end: with the value at 500 and the display maximum
    // raised from 100 to 1000, this moves it from 100 to 500.
    ShowOnSlider(m_spinBox->value());
}

void IntegerEditorWidget::GetRange(int& minimum, int& maximum, int& displayMinimum, int& displayMaximum) const
{
    minimum = m_spinBox->minimum();
    maximum = m_spinBox->maximum();
    displayMinimum = m_slider->minimum();
    displayMaximum = m_slider->maximum();
}

void IntegerEditorWidget::SetValue(int value, int option)
{
    {
        const QSignalBlocker blocker(m_spinBox);
        m_spinBox->setValue(value);
    }
    ShowOnSlider(m_spinBox->value());
    // Announces even an unchanged value, as clamped by the spin box.
    if (option == SetAndNotify)
        emit ValueChanged(m_spinBox->value());
}

int IntegerEditorWidget::Value() const { return m_spinBox->value(); }

QSlider* IntegerEditorWidget::Slider() const { return m_slider; }

IntegerScrubberSpinBox* IntegerEditorWidget::SpinBox() const { return m_spinBox; }

void IntegerEditorWidget::ShowOnSlider(int value)
{
    // The slider clamps to its display range. Unblocked, a value of 500 on a 0..100 slider could
    // come back as 100 and overwrite the spin box.
    const QSignalBlocker blocker(m_slider);
    m_slider->setValue(value);
}

} // namespace kesp::ui::kivo
