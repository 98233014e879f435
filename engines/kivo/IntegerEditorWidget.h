#pragma once

#include <QWidget>

class QHBoxLayout;
class QSlider;

namespace kesp::ui::kivo {

class IntegerScrubberSpinBox;

/// A whole number edited with a scrub spin box and a slider beside it. The spin box takes the
/// full range; the slider covers the display range (which may be narrower). Values set by the
/// owner are shown silently; every user change (a slider move, a scrub step, a typed value when
/// it is committed) emits `ValueChanged` once.
class IntegerEditorWidget : public QWidget {
    Q_OBJECT

public:
    /// How `SetValue` treats the change: 0 shows it silently, 1 also announces it.
    enum SetOption { SetSilently = 0, SetAndNotify = 1 };

    explicit IntegerEditorWidget(QWidget* parent = nullptr);
    ~IntegerEditorWidget() override;

    void SetRange(int minimum, int maximum);
    /// The slider covers displayMinimum..displayMaximum, bounded by the full range.
    void SetRange(int minimum, int maximum, int displayMinimum, int displayMaximum);
    /// The four values of the four-value SetRange, as they stand after its clamping.
    void GetRange(int& minimum, int& maximum, int& displayMinimum, int& displayMaximum) const;
    /// Clamped to the range.
    void SetValue(int value, int option = SetSilently);
    int Value() const;

    QSlider* Slider() const;
    IntegerScrubberSpinBox* SpinBox() const;

signals:
    void ValueChanged(int value);

private:
    void ShowOnSlider(int value);

    QHBoxLayout* m_layout = nullptr;
    IntegerScrubberSpinBox* m_spinBox = nullptr;
    QSlider* m_slider = nullptr;
};

} // namespace kesp::ui::kivo
