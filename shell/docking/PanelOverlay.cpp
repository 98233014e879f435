/*
 * Lays out four arrow images around the centre of the widget and paints them over a dark sheet,
 * with the chosen zone highlighted. Resizing computes the arrow and edge rectangles, and both
 * painting and the zone queries read those stored values, so hit tests match what is drawn. The
 * owner sets the zone and the shown flag, and those setters request no repaint themselves.
 */
#include "shell/docking/PanelOverlay.h"

#include "common/application/KespApplication.h"
#include "resources/Resources.h"

#include <QPainter>
#include <QStyleOption>

#include <cmath>

namespace kesp::ui {
namespace {

const char* const kZoneImages[4] = {
    ":/images/images/add-container-north.png",
    ":/images/images/add-container-east.png",
    ":/images/images/add-container-south.png",
    ":/images/images/add-container-west.png",
};

// Converts device pixels to widget coordinates: a 64 by 64 pixmap with ratio 2 gives 32 by 32. A
// ratio of zero or less counts as 1, which keeps the division defined.
QSize LogicalSize(const QPixmap& pixmap)
{
    const double ratio = pixmap.devicePixelRatio() > 0 ? pixmap.devicePixelRatio() : 1.0;
    return QSize(int(std::lround(pixmap.width() / ratio)), int(std::lround(pixmap.height() / ratio)));
}

QRect CentredAt(const QSize& size, const QPoint& centre)
{
    QRect rect(QPoint(0, 0), size);
    rect.moveCenter(centre);
    return rect;
}

} // namespace

PanelOverlay::PanelOverlay(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("kesp::ui::PanelOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    InitResources();
    m_centre = common::KespApplication::LoadPixmap(QStringLiteral(":/images/images/drop-container-arrows.png"),
                                                   devicePixelRatioF());
    hide();
}

PanelOverlay::~PanelOverlay() = default;

QRect PanelOverlay::ZoneRect(int zone) const
{
    // The range check comes before the cast to size_t, so the "none" value 5 or a negative zone
    // gives a null rectangle and never indexes the array.
    return zone >= 0 && zone < 4 ? m_zones[size_t(zone)].imageRect : QRect();
}

QRect PanelOverlay::EdgeRect(int zone) const
{
    return zone >= 0 && zone < 4 ? m_zones[size_t(zone)].edgeRect : QRect();
}

int PanelOverlay::ZoneAt(const QRect& rect) const
{
    for (int zone = 0; zone < 4; ++zone) {
        // A null rectangle intersects nothing, so before the first resize the result is 5.
        if (m_zones[size_t(zone)].imageRect.intersects(rect))
            return zone;
    }
    return 5;
}

void PanelOverlay::resizeEvent(QResizeEvent* event)
{
    const QRect r = rect();
    // QRect::right() is left + width - 1, so a sheet 200 wide has its centre at (0 + 199) / 2 =
    // 99. paintEvent repeats this formula for the centre image; change both together or the arrows
    // drift away from it.
    const QPoint centre((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2);
    for (int zone = 0; zone < 4; ++zone) {
        ZoneRecord& z = m_zones[size_t(zone)];
        // Loaded at the first resize and then kept; an image that came out null is tried again at
        // the next one.
        if (z.image.isNull())
            z.image = common::KespApplication::LoadPixmap(QString::fromLatin1(kZoneImages[zone]), devicePixelRatioF());
        const QSize size = LogicalSize(z.image);
        QPoint at = centre;
        switch (zone) {
        case 0:
            // Each arrow's centre lies one full image size from the sheet's centre. With a 32
            // pixel high image and a centre at y = 99, the north arrow is centred at y = 67.
            at.ry() -= size.height();
            z.edgeRect = QRect(QPoint(r.left(), r.top()), QPoint(r.right(), r.top() + m_width));
            break;
        case 1:
            at.rx() += size.width();
            z.edgeRect = QRect(QPoint(r.right() - m_width, r.top()), QPoint(r.right(), r.bottom()));
            break;
        case 2:
            at.ry() += size.height();
            z.edgeRect = QRect(QPoint(r.left(), r.bottom() - m_width), QPoint(r.right(), r.bottom()));
            break;
        default:
            at.rx() -= size.width();
            z.edgeRect = QRect(QPoint(r.left(), r.top()), QPoint(r.left() + m_width, r.bottom()));
            break;
        }
        z.imageRect = CentredAt(size, at);
    }
    QWidget::resizeEvent(event);
}

void PanelOverlay::paintEvent(QPaintEvent*)
{
    if (!m_shown)
        return;
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    // A plain QWidget subclass with its own paintEvent must draw PE_Widget itself for a style
    // sheet background to appear.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.setPen(Qt::NoPen);
    painter.fillRect(rect(), QColor(32, 32, 32, 128));
    const QRect r = rect();
    const QPoint centre((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2);
    painter.setOpacity(0.5);
    painter.setBrush(Qt::NoBrush);
    painter.drawPixmap(CentredAt(LogicalSize(m_centre), centre), m_centre);
    for (int zone = 0; zone < 4; ++zone) {
        const ZoneRecord& z = m_zones[size_t(zone)];
        // Opacity carries over from one pass to the next, so both branches set it. With zone 5
        // nothing matches and all four arrows stay at half opacity.
        if (zone == m_zone) {
            painter.setOpacity(1.0);
            painter.fillRect(z.imageRect, m_zoneBrush);
            painter.fillRect(z.edgeRect, m_edgeBrush);
        } else {
            painter.setOpacity(0.5);
            painter.setBrush(Qt::NoBrush);
        }
        // Drawn after the fills, so the highlight lies behind the arrow.
        painter.drawPixmap(z.imageRect, z.image);
    }
}

} // namespace kesp::ui
