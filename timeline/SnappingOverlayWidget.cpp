#include "timeline/SnappingOverlayWidget.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygon>

namespace kesp::ui::common {

namespace {

const QPixmap& Caret(int kind)
{
    static const QPixmap down(QStringLiteral(":/images/images/caret-down-hover.png"));
    static const QPixmap up(QStringLiteral(":/images/images/caret-up-hover.png"));
    return kind == 0 ? down : up;
}

} // namespace

SnappingOverlayWidget::SnappingOverlayWidget(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

QSize SnappingOverlayWidget::CaretSize()
{
    const QPixmap& image = Caret(0);
    // Without the image, a caret drawn here of the same size.
    return image.isNull() ? QSize(9, 6) : image.size() / image.devicePixelRatio();
}

void SnappingOverlayWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (const auto& [line, colour] : {std::make_pair(line1, line1Color), std::make_pair(line2, line2Color)}) {
        if (!line)
            continue;
        QPen pen(colour);
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.drawLine(line->x(), 0, line->x(), height());
    }
    const QSize size = CaretSize();
    for (const QList<Marker>* list : {&markers1, &markers2}) {
        for (const Marker& marker : *list) {
            const int top = marker.kind == 0 ? marker.y - static_cast<int>(size.height() * 0.75)
                                             : marker.y + static_cast<int>(size.height() * 0.75);
            const QPixmap& image = Caret(marker.kind);
            if (!image.isNull()) {
                painter.drawPixmap(QRect(QPoint(marker.x, top), size), image);
                continue;
            }
            QPolygon caret;
            if (marker.kind == 0)
                caret << QPoint(marker.x, top) << QPoint(marker.x + size.width(), top)
                      << QPoint(marker.x + size.width() / 2, top + size.height());
            else
                caret << QPoint(marker.x, top + size.height()) << QPoint(marker.x + size.width(), top + size.height())
                      << QPoint(marker.x + size.width() / 2, top);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::white);
            painter.drawPolygon(caret);
        }
    }
}

} // namespace kesp::ui::common
