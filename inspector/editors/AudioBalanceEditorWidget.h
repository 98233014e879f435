#pragma once

#include <QWidget>

#include <memory>

class QSlider;
class QToolButton;

namespace kesp::ui::kivo {
class DoubleScrubberSpinBox;
}

namespace kesp::ui::common {

/// The stereo balance editor of a mixer strip: a horizontal slider above a scrub field, both
/// showing the balance from -100 (left) to 100 (right). Values go in and out from -1 to 1.
/// `SetValue` is silent; a slider move, a scrub step and a committed typed value each emit
/// `ValueChanged`.
class AudioBalanceEditorWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double value READ Value WRITE SetValue USER true)

public:
    explicit AudioBalanceEditorWidget(QWidget* parent = nullptr);
    ~AudioBalanceEditorWidget() override;

    /// -1 to 1.
    double Value() const;
    /// balance from -1 to 1; the field shows it times 100, the slider that truncated.
    void SetValue(double balance);

    QSlider* Slider() const;
    kivo::DoubleScrubberSpinBox* Field() const;
    /// 0 left, 1 centre, 2 right (hidden).
    QToolButton* Button(int which) const;

signals:
    void ValueChanged(double newValue);

private:
    void SetFromButton(double target);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
