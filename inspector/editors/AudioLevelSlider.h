#pragma once

#include <QSlider>

namespace kesp::ui::common {

/// The vertical level slider of a mixer strip: the style's groove and handle with a scale of
/// its own at the left ("12" at the top, "0" and "-60" where they fall in the range) in place
/// of the style's tick marks.
class AudioLevelSlider : public QSlider {
    Q_OBJECT

public:
    explicit AudioLevelSlider(QWidget* parent = nullptr);
    ~AudioLevelSlider() override;

    /// Offset from the groove's top of the scale mark of `level` for a groove of the given
    /// height (its bottom minus its top, minus 10): 0 for the mark "12"; for the others 0 when
    /// the maximum is at most the level, the full height when the minimum is at least the level,
    /// else in proportion, computed in single precision and truncated.
    int MarkOffset(int level, int height) const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kesp::ui::common
