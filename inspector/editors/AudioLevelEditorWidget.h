#pragma once

#include <QWidget>

#include <memory>

namespace kesp::ui::kivo {
class DoubleScrubberSpinBox;
}

namespace kesp::ui::common {

class AudioLevelSlider;

/// The level editor of a mixer strip: a vertical slider with a painted scale above a scrub
/// field, both editing one level from -60 to +12. `SetValue` is silent; a slider move, a scrub
/// step and a committed typed value each emit `ValueChanged` with the level.
class AudioLevelEditorWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double value READ Value WRITE SetValue USER true)

public:
    explicit AudioLevelEditorWidget(QWidget* parent = nullptr);
    ~AudioLevelEditorWidget() override;

    double Value() const;
    /// The field shows the level, the slider the level truncated toward zero.
    void SetValue(double level);

    AudioLevelSlider* Slider() const;
    kivo::DoubleScrubberSpinBox* Field() const;

signals:
    void ValueChanged(double newValue);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
