#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>

namespace kesp::ui::viewer {

/// The X and Y read-outs of the canvas position under the mouse, relative to the canvas centre
/// with y upwards. The value column keeps its width whatever the numbers; clicks go through to
/// the view underneath.
class ViewCoordinateLabel : public QWidget {
    Q_OBJECT

public:
    explicit ViewCoordinateLabel(QWidget* parent);

    /// Shows both values with two decimals.
    void SetValues(double x, double y);
    QLabel* XValue() const { return m_x; }
    QLabel* YValue() const { return m_y; }

private:
    QPointer<QLabel> m_x;
    QPointer<QLabel> m_y;
};

} // namespace kesp::ui::viewer
