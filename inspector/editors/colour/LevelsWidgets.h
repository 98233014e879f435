#pragma once

#include <QColor>
#include <QMetaType>
#include <QPixmap>
#include <QWidget>

namespace kesp::ui::common {

/// Input levels: black and white points and gamma.
struct InputLevelsData {
    float black = 0.0f;
    float white = 1.0f;
    float gamma = 1.0f;
};

/// Output levels: black and white points.
struct OutputLevelsData {
    float black = 0.0f;
    float white = 1.0f;
};

/// A strip with three carets over 0..1 across its width: the input black point, the input white
/// point and a grey caret between them that stands for the gamma. Dragging keeps
/// black <= grey <= white; moving black or white carries the grey caret along at its relative
/// place. Each drag step emits the caret's own signal, then `LevelsChanged`; writing
/// `widgetData` emits nothing.
class InputLevels : public QWidget {
    Q_OBJECT
    Q_PROPERTY(kesp::ui::common::InputLevelsData widgetData READ WidgetData WRITE SetWidgetData USER true)

public:
    explicit InputLevels(QWidget* parent = nullptr);
    ~InputLevels() override;

    InputLevelsData WidgetData() const;
    void SetWidgetData(const InputLevelsData& data);

    /// The gamma of the carets' places: 5 with the grey caret at the black point, 0.01 at the
    /// white point, (1 - r)^2.3 * 4.99 + 0.01 between (r its relative place).
    float Gamma() const;
    float GammaPosition() const { return m_gammaPosition; }
    /// 0 black, 1 white, 2 grey.
    int ActiveCaret() const { return m_activeCaret; }

signals:
    void LevelsChanged();
    void BlackChanged(float black);
    void WhiteChanged(float white);
    void GammaChanged(float gamma);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    float Relative() const;

    float m_black = 0.0f;
    float m_white = 0.5f;
    float m_gammaPosition = 0.25f;
    float m_gammaRelative = 0.25f;
    /// The last gamma read while the black and white points were apart.
    float m_lastGamma = 1.0f;
    int m_activeCaret = 0;
    QPixmap m_blackCaret, m_whiteCaret, m_greyCaret;
    int m_caretWidth = 16;
    int m_caretHeight = 16;
};

/// A gradient bar with the output black and white carets below it, over 0..1 across its width.
/// The carets may meet but not cross. Each drag step emits the caret's own signal, then
/// `LevelsChanged`; writing `widgetData` emits nothing.
class OutputLevels : public QWidget {
    Q_OBJECT
    Q_PROPERTY(kesp::ui::common::OutputLevelsData widgetData READ WidgetData WRITE SetWidgetData USER true)

public:
    explicit OutputLevels(QWidget* parent = nullptr);
    ~OutputLevels() override;

    OutputLevelsData WidgetData() const { return {m_black, m_white}; }
    void SetWidgetData(const OutputLevelsData& data);

    /// The bar's colours at its black and white ends.
    void SetGradientColors(const QColor& start, const QColor& end);
    QColor GradientStart() const { return m_gradientStart; }
    QColor GradientEnd() const { return m_gradientEnd; }
    /// 1 black, 2 white, 0 before the first press.
    int ActiveCaret() const { return m_activeCaret; }

signals:
    void LevelsChanged();
    void BlackChanged(float black);
    void WhiteChanged(float white);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    float m_black = 0.0f;
    float m_white = 1.0f;
    int m_activeCaret = 0;
    QPixmap m_blackCaret, m_whiteCaret;
    int m_caretWidth = 16;
    int m_caretHeight = 16;
    QColor m_gradientStart{0, 0, 0, 255};
    QColor m_gradientEnd{255, 255, 255, 255};
};

} // namespace kesp::ui::common

Q_DECLARE_METATYPE(kesp::ui::common::InputLevelsData)
Q_DECLARE_TYPEINFO(kesp::ui::common::InputLevelsData, Q_MOVABLE_TYPE);
Q_DECLARE_METATYPE(kesp::ui::common::OutputLevelsData)
Q_DECLARE_TYPEINFO(kesp::ui::common::OutputLevelsData, Q_MOVABLE_TYPE);
