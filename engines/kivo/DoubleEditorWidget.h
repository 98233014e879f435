#pragma once

#include <QWidget>

class QHBoxLayout;
class QSlider;

namespace kesp::ui::kivo {

class DoubleScrubberSpinBox;

/// A decimal number edited with a scrub spin box and a slider beside it. The spin box takes the
/// full range; the slider covers the display range in `kSliderSteps` steps. The value is kept
/// exactly as set (`Value()` returns what `SetValue` was given, clamped), however many places
/// the spin box shows. Values set by the owner are shown silently; every user change emits
/// `ValueChanged` once.
class DoubleEditorWidget : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSliderSteps = 1000;

    explicit DoubleEditorWidget(QWidget* parent = nullptr);
    ~DoubleEditorWidget() override;

    void SetRange(double minimum, double maximum);
    /// The slider covers displayMinimum..displayMaximum, bounded by the full range.
    void SetRange(double minimum, double maximum, double displayMinimum, double displayMaximum);
    /// Places shown in the spin box.
    void SetDisplayPrecision(int decimals);
    /// Clamped to the range; silent.
    void SetValue(double value);
    double Value() const { return m_value; }

    QSlider* Slider() const;
    DoubleScrubberSpinBox* SpinBox() const;

signals:
    void ValueChanged(double value);

private:
    void ShowOnSlider();
    double SliderValue(int position) const;

    QHBoxLayout* m_layout = nullptr;
    DoubleScrubberSpinBox* m_spinBox = nullptr;
    QSlider* m_slider = nullptr;
    double m_value = 0.0;
    double m_displayMinimum = 0.0;
    double m_displayMaximum = 1.0;
};

} // namespace kesp::ui::kivo
