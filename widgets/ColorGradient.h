#pragma once

#include "widgets/ColorGradientValue.h"

#include <QWidget>

#include <memory>

namespace kesp::ui::common {

/// The bar of a gradient over locations 0 to 100 with its stop markers underneath. A press on
/// a marker selects that stop, a press in the strip under the bar inserts one, dragging a
/// marker sideways moves it and dragging it out above or below deletes it; a click on the bar
/// gives the selected stop the colour shown there. It reports what the user did; the owner
/// applies it. GUI thread only.
class ColorGradient : public QWidget {
    Q_OBJECT

public:
    enum Mode : int32_t { ModeColor = 0, ModeTransparency = 1 };

    ColorGradient(int32_t mode, const QColor& startColor, const QColor& endColor, QWidget* parent);
    ~ColorGradient() override;

    ColorGradientValue Stops() const;
    /// Replaces the stops; the selection is left as it is.
    void SetStops(const ColorGradientValue& stops);
    /// −1 when no stop is selected.
    int32_t SelectedLocation() const;
    QColor SelectedColor() const;

    void SelectStop(int32_t location);
    void ClearSelection();

    /// Marker position of a location at the current width.
    int MarkerPosition(int32_t location) const;
    /// The colour shown at widget x by the last paint (invalid outside the bar).
    QColor BarColorAt(int x) const;

signals:
    void SignalSelectedColorChanged(QColor color);
    void SignalSelectedLocationChanged(int32_t newLocation);
    void SignalSelectedStopChanged(bool hasSelectedStop);
    void SignalEditingFinished();
    void SignalDeleteStopFinished(int32_t location);
    void SignalInsertStopFinished(int32_t location, QColor color);
    void SignalMoveStopFinished(int32_t prevLocation, int32_t newLocation);
    void SignalColorEditingFinished(QColor color, int32_t location);

public slots:
    void SlotSetSelectedColor(QColor color);
    void SlotSetSelectedLocation(int32_t location);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool HitsStop(int32_t location, const QPoint& pos) const;
    bool InBarZone(const QPoint& pos) const;
    int Scale() const;

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
