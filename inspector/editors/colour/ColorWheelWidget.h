#pragma once

#include <QAbstractSlider>
#include <QColor>
#include <QMetaType>
#include <QPixmap>
#include <QPointF>

namespace kesp::ui::common {

/// The hue and strength a colour wheel shows: hue in degrees, 0 to below 360, 0 up and growing
/// clockwise; strength the dot's distance from the centre over 49, 0 to 1.
struct ColorWheelWidgetData {
    float hue = 0.0f;
    float strength = 0.0f;
};

/// A hue disc with a rotating handle and a dot: dragging the dot inside the disc sets hue and
/// strength together, dragging on the ring around it turns the hue alone. A slider of the hue in
/// whole degrees (0 to 359) that reports through valueChanged; `widgetData` exchanges hue and
/// strength with the owner, and writing it emits nothing. Fixed at 122 x 122 pixels, its centre
/// at (61, 61).
class ColorWheelWidget : public QAbstractSlider {
    Q_OBJECT
    Q_PROPERTY(kesp::ui::common::ColorWheelWidgetData widgetData READ WidgetData WRITE SetWidgetData USER true)

public:
    static constexpr double Radius = 49.0; // of the dot's disc
    static constexpr double Reach = 61.0; // of the ring; presses beyond are ignored

    explicit ColorWheelWidget(QWidget* parent = nullptr);
    ~ColorWheelWidget() override;

    /// The owner's ring picture, drawn at (4, 4).
    void SetBackground(const QPixmap& background);
    /// The colour of the current hue.
    QColor Color() const { return m_color; }
    QPointF Dot() const { return m_dot; }
    int DragMode() const { return m_dragMode; }

    ColorWheelWidgetData WidgetData() const;
    void SetWidgetData(const ColorWheelWidgetData& data);

    /// The hue under a point: 0 straight up, 90 right, 180 down, 270 left.
    int AngleAt(const QPointF& point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    enum Mode : int { Idle = 10, DraggingDot = 11, DraggingRing = 12 };

    void SetHue(int hue);
    QPointF OnRay(const QPointF& through, double distance) const;

    int m_dragMode = Idle;
    QPointF m_dot{61, 61};
    QPixmap m_background;
    QPixmap m_disc;
    QPixmap m_handle;
    QColor m_color;
    float m_strength = 0.0f;
};

} // namespace kesp::ui::common

Q_DECLARE_METATYPE(kesp::ui::common::ColorWheelWidgetData)
Q_DECLARE_TYPEINFO(kesp::ui::common::ColorWheelWidgetData, Q_MOVABLE_TYPE);
