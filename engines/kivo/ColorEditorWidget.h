#pragma once

#include <QColor>
#include <QWidget>

namespace kesp::ui::kivo {

class ColorBlockWidget;
class ColorPickerToolButton;
class DoubleScrubberSpinBox;

/// A colour edited with a swatch (a click opens the colour dialog), one scrub field per channel
/// (red, green, blue and, when shown, alpha) and the screen colour picker. The fields show 0 to
/// 255, or 0 to 1 with three places in floating-point mode; both edit the same colour. The
/// picker-only form shows the picker alone. Colours set by the owner are shown silently; every
/// user change (a field edit, a colour chosen in the dialog, a picked colour) emits
/// `ColorChanged` once.
class ColorEditorWidget : public QWidget {
    Q_OBJECT

public:
    explicit ColorEditorWidget(QWidget* parent = nullptr);
    ~ColorEditorWidget() override;

    void SetShowAlpha(bool show);
    bool ShowAlpha() const { return m_showAlpha; }
    void SetFloatingPoint(bool floatingPoint);
    bool IsFloatingPoint() const { return m_floatingPoint; }
    void SetOnlyShowPipette(bool only);
    bool OnlyShowPipette() const { return m_onlyPipette; }

    /// Silent. Without alpha shown, the alpha is kept as given.
    void SetColor(const QColor& color);
    QColor Color() const { return m_color; }

    ColorBlockWidget* Swatch() const { return m_swatch; }
    ColorPickerToolButton* Pipette() const { return m_pipette; }
    /// 0 red, 1 green, 2 blue, 3 alpha.
    DoubleScrubberSpinBox* ChannelSpinBox(int channel) const { return m_channels[channel]; }

signals:
    void ColorChanged(QColor color);

private:
    void ShowColor();
    void UpdateVisibility();
    void ChannelEdited();
    void UserChose(const QColor& color);

    ColorBlockWidget* m_swatch = nullptr;
    DoubleScrubberSpinBox* m_channels[4] = {nullptr, nullptr, nullptr, nullptr};
    ColorPickerToolButton* m_pipette = nullptr;
    QColor m_color = Qt::white;
    bool m_showAlpha = false;
    bool m_floatingPoint = false;
    bool m_onlyPipette = false;
};

} // namespace kesp::ui::kivo
