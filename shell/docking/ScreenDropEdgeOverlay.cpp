/*
 * Takes tab and container drags on a thin strip along one edge of the parent and reports the drop
 * by signals, leaving the actual docking to whoever is connected. Drag enter, leave and drop
 * switch the hover state, which sets both the strip's thickness and whether it paints. The edge
 * numbers are 0 top, 1 right, 2 bottom and 3 left.
 */
#include "shell/docking/ScreenDropEdgeOverlay.h"

#include "shell/docking/DockingDrag.h"
#include "shell/docking/Tab.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyleOption>

namespace kesp::ui {

ScreenDropEdgeOverlay::ScreenDropEdgeOverlay(int edge, QWidget* parent)
    : QWidget(parent)
    , m_edge(edge)
{
    setObjectName(QStringLiteral("ScreenDropEdgeOverlay"));
    setAcceptDrops(true);
    QPalette transparent = palette();
    transparent.setColor(QPalette::Window, Qt::transparent);
    setPalette(transparent);
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    hide();
    SetThickness(5);
    // A dynamic property, which style sheet selectors can match on.
    setProperty("special-style", "drop-indicator");
}

ScreenDropEdgeOverlay::~ScreenDropEdgeOverlay() = default;

// Fixes only the dimension across the edge. The right and bottom strips must also move, because
// their far side has to stay on the parent's border: in a parent 800 wide, thickness 5 puts the
// right strip at x = 795 and thickness 10 at x = 790.
void ScreenDropEdgeOverlay::SetThickness(int thickness)
{
    const QWidget* parent = parentWidget();
    const int parentWidth = parent ? parent->width() : width();
    const int parentHeight = parent ? parent->height() : height();
    switch (m_edge) {
    case 0: setFixedHeight(thickness); break;
    case 1:
        setFixedWidth(thickness);
        move(parentWidth - thickness, 0);
        break;
    case 2:
        setFixedHeight(thickness);
        move(0, parentHeight - thickness);
        break;
    case 3: setFixedWidth(thickness); break;
    default: break;
    }
}

void ScreenDropEdgeOverlay::SetHovered(bool hovered)
{
    m_hovered = hovered;
    SetThickness(hovered ? 10 : 5);
    update();
}

void ScreenDropEdgeOverlay::resizeEvent(QResizeEvent* event)
{
    // Places the strip again from the parent's current size. Setting the same fixed size again
    // causes no further resize, so this does not recurse.
    SetThickness(m_hovered ? 10 : 5);
    QWidget::resizeEvent(event);
}

void ScreenDropEdgeOverlay::paintEvent(QPaintEvent*)
{
    if (!m_hovered)
        return;
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void ScreenDropEdgeOverlay::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    // Only the formats are checked here; the payload itself is decoded at the drop.
    if (!data->hasFormat(DockingDrag::TabMimeType()) && !data->hasFormat(DockingDrag::ContainerMimeType())) {
        event->ignore();
        return;
    }
    SetHovered(true);
    event->acceptProposedAction();
}

void ScreenDropEdgeOverlay::dragLeaveEvent(QDragLeaveEvent* event)
{
    SetHovered(false);
    event->accept();
}

void ScreenDropEdgeOverlay::dropEvent(QDropEvent* event)
{
    // Qt sends no drag-leave event after a drop, so the highlight has to be cleared here.
    SetHovered(false);
    const QMimeData* data = event->mimeData();
    if (data->hasFormat(DockingDrag::TabMimeType())) {
        // source() is null for a drag that began in another application. The panel pointer comes
        // from the live Tab, since the payload carries only ids and numbers.
        auto* tab = qobject_cast<Tab*>(event->source());
        const DockingDrag::TabPayload payload = DockingDrag::ReadTabPayload(data);
        if (!tab || !payload.valid)
            return;
        AbstractPanel* panel = tab->Panel();
        // With direct connections, the slots of this signal finish before the edge drop is
        // announced.
        emit RemovePanel(payload.containerId, panel);
        emit DroppedPanelOntoScreenEdge(m_edge, panel);
        event->accept();
    } else if (data->hasFormat(DockingDrag::ContainerMimeType())) {
        const qvtl::QvID id = DockingDrag::ReadContainerPayload(data);
        if (!id.IsNull())
            emit DroppedContainerOntoScreenEdge(m_edge, id);
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace kesp::ui
