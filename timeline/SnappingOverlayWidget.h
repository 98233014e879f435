#pragma once

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QWidget>

#include <memory>

namespace kesp::ui::common {

/// A caret marking an edge snapped to, in overlay coordinates.
struct SnapMarker {
    /// 0 a caret above the point (the down caret); 1 one below it (the up caret); others are not
    /// drawn.
    int kind = 0;
    /// The caret's left edge.
    int x = 0;
    /// The snapped edge.
    int y = 0;
};

/// Lies over a timeline's views, lets the mouse through, and draws where a drag snapped: up to
/// two full-height lines and their carets. The owner writes the members, then calls `update()`.
class SnappingOverlayWidget : public QWidget {
    Q_OBJECT

public:
    explicit SnappingOverlayWidget(QWidget* parent);
    ~SnappingOverlayWidget() override;

    /// Flags of the dragged object's start and end (kept for the owner; not drawn).
    int startFlags = 0;
    int endFlags = 0;
    /// The x of each is a snap line; the null point means no line.
    QPoint startPoint;
    QPoint endPoint;
    QList<std::shared_ptr<SnapMarker>> startMarkers;
    QList<std::shared_ptr<SnapMarker>> endMarkers;
    QColor startColor = Qt::transparent;
    QColor endColor = Qt::transparent;
    QPixmap caretDown;
    QPixmap caretUp;
    /// The logical size of the caret images.
    QSize caretSize;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kesp::ui::common
