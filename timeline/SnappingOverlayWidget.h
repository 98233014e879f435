#pragma once

#include <QColor>
#include <QList>
#include <QPoint>
#include <QWidget>

#include <optional>

namespace kesp::ui::common {

/// Lies over a timeline's viewport, lets the mouse through, and shows where a drag snapped: up
/// to two full-height lines and the carets that mark the edges snapped to.
class SnappingOverlayWidget : public QWidget {
    Q_OBJECT

public:
    struct Marker {
        /// 0 a caret pointing down, drawn above the point; 1 one pointing up, drawn below it.
        int kind = 0;
        int x = 0;
        int y = 0;
    };

    explicit SnappingOverlayWidget(QWidget* parent);

    /// The caret's size (its image's logical size).
    static QSize CaretSize();

    int flags = 0;
    std::optional<QPoint> line1;
    QColor line1Color = Qt::red;
    std::optional<QPoint> line2;
    QColor line2Color = Qt::red;
    QList<Marker> markers1;
    QList<Marker> markers2;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kesp::ui::common
