#pragma once

#include <QBrush>
#include <QRect>
#include <QWidget>

#include <array>

namespace kesp::ui {

/// Paints a container's drop-zone strip over its tab bar while a drag hovers the container. It
/// never takes mouse input; the style sheet sets its brush and strip width.
class TabBarOverlay : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QBrush dropIndicatorBrush READ DropIndicatorBrush WRITE SetDropIndicatorBrush)
    Q_PROPERTY(int dropIndicatorWidth READ DropIndicatorWidth WRITE SetDropIndicatorWidth)

public:
    explicit TabBarOverlay(QWidget* parent);
    ~TabBarOverlay() override;

    /// 0 north, 1 east, 2 south, 3 west, 5 none.
    int Zone() const;
    void SetZone(int zone);
    /// The side of the container at which the bar sits; north and south strips are painted only
    /// when they are that side.
    void SetTabBarEdge(int edge);
    int TabBarEdge() const;
    QBrush DropIndicatorBrush() const;
    void SetDropIndicatorBrush(const QBrush& brush);
    int DropIndicatorWidth() const;
    void SetDropIndicatorWidth(int width);
    /// The strip of a zone 0 to 3, as last computed from the overlay's size.
    QRect Strip(int zone) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateStrips();

    int m_zone = 5;
    std::array<QRect, 4> m_strips;
    QBrush m_brush{Qt::lightGray, Qt::SolidPattern};
    int m_width = 10;
    int m_edge = 0;
};

} // namespace kesp::ui
