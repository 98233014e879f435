#pragma once

#include <QSpinBox>

namespace kesp::ui::kivo {

/// A whole-number spin box that the mouse can scrub: dragging sideways with the left button
/// pressed on the arrows changes the value by one step per pixel. With Shift held, the arrow
/// keys, the wheel and scrubbing move by the snapping increment instead and land on its
/// multiples.
class IntegerScrubberSpinBox : public QSpinBox {
    Q_OBJECT

public:
    explicit IntegerScrubberSpinBox(QWidget* parent);
    ~IntegerScrubberSpinBox() override;

    /// Values below 1 count as 1.
    void SetSnappingIncrement(int increment);
    int SnappingIncrement() const;

    void stepBy(int steps) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int m_snappingIncrement = 1;
    bool m_snapping = false;
    bool m_scrubbing = false;
    int m_scrubStartX = 0;
    int m_scrubStartValue = 0;
};

} // namespace kesp::ui::kivo
