#pragma once

#include <QBrush>
#include <QPixmap>
#include <QRect>
#include <QWidget>

#include <array>

namespace kesp::ui {

/// The drop-zone sheet that a docked container shows over its panels while a tab or a container
/// is dragged over it: a dark sheet with a centre image and four arrows, one per zone (0 north,
/// 1 east, 2 south, 3 west). The hovered zone's arrow is filled with `dropZoneIndicatorBrush`
/// and the container's edge on that side with `edgeDropIndicatorBrush`, `dropIndicatorWidth`
/// pixels thick. The container shows and hides it and decides the zone from `ZoneRect`.
class PanelOverlay : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QBrush dropZoneIndicatorBrush READ DropZoneIndicatorBrush WRITE SetDropZoneIndicatorBrush)
    Q_PROPERTY(QBrush edgeDropIndicatorBrush READ EdgeDropIndicatorBrush WRITE SetEdgeDropIndicatorBrush)
    Q_PROPERTY(int dropIndicatorWidth READ DropIndicatorWidth WRITE SetDropIndicatorWidth)

public:
    /// Created hidden and transparent for the mouse.
    explicit PanelOverlay(QWidget* parent);
    ~PanelOverlay() override;

    /// 0 to 3, or 5 for none.
    int Zone() const { return m_zone; }
    void SetZone(int zone) { m_zone = zone; }
    /// Painting happens only while set.
    bool IsShown() const { return m_shown; }
    void SetShown(bool shown) { m_shown = shown; }
    /// The arrow rectangle of a zone 0 to 3, as last computed from the overlay's size; null
    /// before the first resize.
    QRect ZoneRect(int zone) const;
    /// The edge strip of a zone 0 to 3.
    QRect EdgeRect(int zone) const;
    /// The zone whose arrow meets `rect` first (north, east, south, west), else 5.
    int ZoneAt(const QRect& rect) const;

    QBrush DropZoneIndicatorBrush() const { return m_zoneBrush; }
    void SetDropZoneIndicatorBrush(const QBrush& brush) { m_zoneBrush = brush; }
    QBrush EdgeDropIndicatorBrush() const { return m_edgeBrush; }
    void SetEdgeDropIndicatorBrush(const QBrush& brush) { m_edgeBrush = brush; }
    int DropIndicatorWidth() const { return m_width; }
    /// Takes effect at the next resize.
    void SetDropIndicatorWidth(int width) { m_width = width; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct ZoneRecord {
        QPixmap image;
        QRect imageRect;
        QRect edgeRect;
    };

    int m_zone = 5;
    bool m_shown = false;
    QPixmap m_centre;
    std::array<ZoneRecord, 4> m_zones;
    QBrush m_zoneBrush{Qt::white, Qt::SolidPattern};
    QBrush m_edgeBrush{Qt::lightGray, Qt::SolidPattern};
    int m_width = 10;
};

} // namespace kesp::ui
