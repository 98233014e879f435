/*
 * Draws up to two vertical lines over the full height, each with its caret markers, from the
 * points, colours and marker lists held when it paints. The end line is drawn second and covers
 * the start line where they meet.
 */
#include "timeline/SnappingOverlayWidget.h"

#include "common/application/KespApplication.h"

#include <QPainter>

namespace kesp::ui::common {

SnappingOverlayWidget::SnappingOverlayWidget(QWidget* parent)
    : QWidget(parent)
{
    // Mouse events pass to the widgets beneath, and without a system background those widgets stay
    // visible.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    const double ratio = devicePixelRatioF();
    caretDown = KespApplication::LoadPixmap(QStringLiteral(":/images/images/caret-down-hover.png"), ratio);
    caretUp = KespApplication::LoadPixmap(QStringLiteral(":/images/images/caret-up-hover.png"), ratio);
    const double caretRatio = caretDown.devicePixelRatio() > 0 ? caretDown.devicePixelRatio() : 1.0;
    // The size is in logical pixels, so an image 48 wide at ratio 2 counts as 24. Both carets are
    // drawn at this size.
    caretSize = QSize(qRound(caretDown.width() / caretRatio), qRound(caretDown.height() / caretRatio));
}

SnappingOverlayWidget::~SnappingOverlayWidget() = default;

void SnappingOverlayWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QPen pen = painter.pen();
    pen.setCosmetic(true);
    const int lift = static_cast<int>(0.75 * caretSize.height());
    const auto draw = [&](const QPoint& point, const QColor& colour,
                          const QList<std::shared_ptr<SnapMarker>>& markers) {
        // A point at exactly (0, 0) counts as unset and hides its markers too.
        if (point.isNull())
            return;
        pen.setColor(colour);
        painter.setPen(pen);
        painter.drawLine(point.x(), 0, point.x(), height() - 1);
        for (const auto& marker : markers) {
            if (!marker || (marker->kind != 0 && marker->kind != 1))
                continue;
            // Kind 1 is shifted down and kind 0 up: with a caret 16 high, `y` 100 gives a top of
            // 112 or 88.
            const int top = marker->kind == 1 ? marker->y + lift : marker->y - lift;
            painter.drawPixmap(QRect(QPoint(marker->x, top), caretSize), marker->kind == 1 ? caretUp : caretDown);
        }
    };
    draw(startPoint, startColor, startMarkers);
    draw(endPoint, endColor, endMarkers);
}

} // namespace kesp::ui::common
