#pragma once

#include "qvtl/QvID.h"

#include <QPoint>
#include <QSize>
#include <QWidget>

namespace kesp::ui {

/// The bar between two consecutive children of a container layout. Dragging it moves stretch
/// from one neighbour to the other: the pair keeps its sum, neither side goes below 0.05, and
/// the bar stops when the neighbour it squeezes reaches its minimum size. Orientation 2 is a
/// horizontal bar (in a vertical layout), any other value a vertical one.
class ContainerSplitter : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int splitterWidth READ SplitterWidth WRITE SetSplitterWidth)

public:
    ContainerSplitter(int orientation, QWidget* parent);
    ~ContainerSplitter() override;

    const qvtl::QvID& ID() const { return m_id; }
    int Orientation() const { return m_orientation; }
    void SetOrientation(int orientation);
    int SplitterWidth() const { return m_width; }
    void SetSplitterWidth(int width);

    /// The smallest stretch a neighbour keeps.
    static constexpr double MinimumStretch = 0.05;

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void UpdateFixedSize();

    qvtl::QvID m_id;
    int m_orientation;
    int m_width = 3;
    QSize m_combinedSize{-1, -1};
    double m_previousStretch = 0.0;
    double m_nextStretch = 0.0;
    QPoint m_pressPosition;
};

} // namespace kesp::ui
