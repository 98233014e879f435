#pragma once

#include <QProxyStyle>

namespace kesp::ui::common {

/// The editor's adjustments to the platform's default style: slider and scroll-bar clicks jump,
/// no menu masks or etched text, image menu indicators and a translucent accent rubber band.
class KespStyle : public QProxyStyle {
    Q_OBJECT

public:
    KespStyle();

    /// Whether the mouse wheel changes combo boxes (the EnableComboBoxScroll preference).
    void SetComboBoxWheelScrolling(bool enabled) { m_comboBoxWheelScrolling = enabled; }
    bool ComboBoxWheelScrolling() const { return m_comboBoxWheelScrolling; }

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;

private:
    bool m_comboBoxWheelScrolling = false;
};

} // namespace kesp::ui::common
