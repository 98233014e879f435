#pragma once

#include "qvtl/QvID.h"

#include <QWidget>

#include <cstdint>

namespace kesp::ui {

class AbstractPanel;

/// A thin drop strip along one edge of the effects screen (0 top, 1 right, 2 bottom, 3 left).
/// Hidden and transparent for the mouse until a docking drag starts; 5 pixels thick, 10 and
/// painted while a tab or container drag hovers it. A drop reports the edge and what was
/// dragged; the screen rearranges the layout.
class ScreenDropEdgeOverlay : public QWidget {
    Q_OBJECT

public:
    ScreenDropEdgeOverlay(int edge, QWidget* parent);
    ~ScreenDropEdgeOverlay() override;

    int Edge() const { return m_edge; }
    bool IsHovered() const { return m_hovered; }
    /// Sets the thickness across the edge and keeps the right and bottom strips flush.
    void SetThickness(int thickness);

signals:
    void DroppedPanelOntoScreenEdge(int32_t edge, AbstractPanel* panel);
    void DroppedContainerOntoScreenEdge(int32_t edge, qvtl::QvID containerID);
    void RemovePanel(qvtl::QvID containerID, AbstractPanel* panel);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void SetHovered(bool hovered);

    int m_edge;
    bool m_hovered = false;
};

} // namespace kesp::ui
