#pragma once

#include <QColor>
#include <QVariant>
#include <QWidget>

#include <cstdint>
#include <memory>

namespace kesp::ui::common {

class ColorGradient;
class LabelScrubber;

/// A gradient bar above the controls of its selected stop: the colour (swatch and screen
/// picker) in colour mode, the grey level (slider) in transparency mode, and the location.
/// It relays what the user did to its owner, which applies it. GUI thread only.
class ColorGradientWidget : public QWidget {
    Q_OBJECT

public:
    /// Created without a parent. `mode` is a `ColorGradient::Mode`.
    ColorGradientWidget(int32_t mode, const QColor& startColor, const QColor& endColor);
    ~ColorGradientWidget() override;

    /// The stops as a `ColorGradientValue`.
    QVariant Value() const;
    /// Replaces the stops (an unconvertible variant gives none); emits nothing.
    void SetValue(const QVariant& value);
    void SelectStop(int32_t location);
    /// The gradient's selected location (-1 for none), and SelectStop under the name its owners use.
    int32_t SelectedLocation() const;
    void SetSelectedLocation(int32_t location) { SelectStop(location); }
    void ClearSelection();

    ColorGradient* Gradient() const;
    LabelScrubber* LocationField() const;
    /// The grey-level slider; null in colour mode.
    QWidget* ChannelSlider() const;
    /// The swatch and the picker; null in transparency mode.
    QWidget* Swatch() const;
    QWidget* PickerButton() const;

signals:
    void SignalEditingFinished();
    void SignalColorChanged(QColor color, int32_t location);
    void SignalInsertStop(int32_t location, QColor color);
    void SignalDeleteStop(int32_t location);
    void SignalMoveStop(int32_t prevLocation, int32_t newLocation);

public slots:
    void SlotSelectedStop(bool hasSelectedStop);
    void SlotSelectedLocationValueChanged(int32_t notifyChangeType);
    void SlotSelectedLocationEditingFinished();
    void SlotChannelSliderValueChanged(int32_t notifyChangeType);
    void SlotSetChannelCurrentColor(QColor color);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
