/*
 * Turns drag events over a tab strip into scrolling, ghosts and moves. Events of the tabs and
 * spacers come through eventFilter, those of the free area through event; both read the payload
 * from the mime data and the dragged Tab from the event's source. A tab of this strip dropped on a
 * tab or spacer is reordered directly in the layout, while one from elsewhere goes through
 * MovePanelHere, which signals removal and then insertion. Slots of these signals may change the
 * strip or delete widgets, so insert positions are worked out after the removal, from ids rather
 * than from kept pointers.
 */
#include "shell/docking/TabViewport.h"

#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "shell/AbstractPanel.h"
#include "shell/docking/DockingDrag.h"
#include "shell/docking/Tab.h"
#include "shell/docking/TabBar.h"
#include "shell/docking/TabBarHost.h"
#include "shell/docking/TabLayout.h"
#include "shell/docking/TabSpacer.h"

#include <QCursor>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

namespace kesp::ui {

TabViewport::TabViewport(const std::shared_ptr<common::KespDocument>& document, TabBar* bar)
    : QWidget(bar)
    , m_document(document)
    , m_bar(bar)
{
    setObjectName(QStringLiteral("kesp::ui::TabViewport"));
    setAcceptDrops(true);
    m_layout = new TabLayout(this);
}

TabViewport::~TabViewport() = default;

TabLayout* TabViewport::Layout() const { return m_layout; }

TabBar* TabViewport::Bar() const { return m_bar; }

// Qt gives a null source for a drag begun in another application, and qobject_cast passes the null
// through, so such a drag ends here as "no tab".
Tab* TabViewport::DraggedTab(const QDropEvent* event)
{
    auto* tab = qobject_cast<Tab*>(event->source());
    if (!tab || !tab->parentWidget() || !qobject_cast<TabLayout*>(tab->parentWidget()->layout()))
        return nullptr;
    return tab;
}

// Asks the host, found as the bar's parent widget, whether it takes the payload's panel type. A
// bar whose parent is no TabBarHost refuses every drag.
bool TabViewport::AcceptsDrag(const QDropEvent* event) const
{
    const DockingDrag::TabPayload payload = DockingDrag::ReadTabPayload(event->mimeData());
    if (!payload.valid || !m_bar)
        return false;
    const auto* host = dynamic_cast<const TabBarHost*>(m_bar->parentWidget());
    return host && host->AcceptsPanelType(payload.panelType);
}

// `position` is in the coordinates of `widget`, which must be a descendant of the strip, as mapTo
// requires.
bool TabViewport::InsideViewport(const QWidget* widget, const QPoint& position) const
{
    return rect().contains(widget->mapTo(this, position));
}

template <class IndexFunction>
void TabViewport::MovePanelHere(Tab* source, const qvtl::QvID& sourceContainerId, IndexFunction index)
{
    // The locked pointer keeps the document alive until both signals have been handled.
    const auto document = m_document.lock();
    AbstractPanel* panel = source ? source->Panel() : nullptr;
    if (!document || !document->SignalSlotController() || !panel || !m_bar)
        return;
    // A slot of the remove signal may delete the panel, the layout or the bar. The guarded
    // pointers turn null then, and the insert signal is not sent.
    const QPointer<AbstractPanel> guard(panel);
    const auto controller = document->SignalSlotController();
    emit controller->SignalRemovePanel(sourceContainerId, panel);
    if (!guard || !m_layout || !m_bar)
        return;
    emit controller->SignalInsertPanel(index(), m_bar->ContainerID(), panel);
}

bool TabViewport::EnterDrag(QDragEnterEvent* drag) const
{
    if (AcceptsDrag(drag)) {
        drag->acceptProposedAction();
        return true;
    }
    drag->ignore();
    return false;
}

// The result becomes that of eventFilter: true ends the event here, false lets the tab handle it
// itself.
bool TabViewport::HandleTabEvent(Tab* tab, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter: return EnterDrag(static_cast<QDragEnterEvent*>(event));
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        const DockingDrag::TabPayload payload = DockingDrag::ReadTabPayload(drag->mimeData());
        if (!payload.valid)
            return false;
        if (InsideViewport(tab, drag->pos()))
            AutoScroll();
        Tab* source = DraggedTab(drag);
        // Ids come from panels, so both tabs need one. A tab hovering itself gets no ghost.
        if (source && source != tab && source->Panel() && tab->Panel()) {
            // The left half means before, the right half after: on a tab 101 pixels wide, x from 0
            // to 49 is before and 50 to 100 is after.
            const bool before = drag->pos().x() < tab->width() / 2;
            m_layout->ShowGhost(source->PanelID(), tab->PanelID(), before, payload.tabWidth,
                                qvariant_cast<QImage>(drag->mimeData()->imageData()));
        }
        if (AcceptsDrag(drag))
            drag->acceptProposedAction();
        return true;
    }
    case QEvent::DragLeave: event->accept(); return false;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        Tab* source = DraggedTab(drop);
        const DockingDrag::TabPayload payload = DockingDrag::ReadTabPayload(drop->mimeData());
        if (!source || !payload.valid || !source->Panel() || !tab->Panel())
            return false;
        // A tab dropped on itself stays where it is. Returning true keeps the ignored event from
        // reaching the tab as well.
        if (source == tab) {
            tab->SetGhost(false);
            drop->ignore();
            return true;
        }
        const bool before = drop->pos().x() < tab->width() / 2;
        // Within the strip the panel keeps its container, so no signal is sent. The search starts
        // at the hovered tab's own index, which is no spacer, and so moves on to a neighbour: item
        // 3 leads to spacer 2 or 4.
        if (source->parentWidget() == this) {
            source->SetGhost(false);
            const int index = m_layout->IndexOf(tab->PanelID());
            TabSpacer* target =
                before ? m_layout->SpacerAtOrBefore(index, false) : m_layout->SpacerAtOrAfter(index, false);
            if (target)
                m_layout->MoveTab(target->ID(), source->PanelID());
        } else {
            // The id is copied because the hovered tab itself may be gone by the time the index is
            // asked for.
            const qvtl::QvID hoveredId = tab->PanelID();
            MovePanelHere(source, payload.containerId,
                          [this, hoveredId, before] { return m_layout->SpacerIndexBeside(hoveredId, before); });
        }
        drop->acceptProposedAction();
        return true;
    }
    default: return false;
    }
}

// The caller must have checked the type, since the cast here does not. Hovering a spacer changes
// no ghost, so a gap widened by a neighbouring tab stays open under the cursor and can take the
// drop.
bool TabViewport::HandleSpacerEvent(QWidget* spacerWidget, QEvent* event)
{
    auto* spacer = static_cast<TabSpacer*>(spacerWidget);
    switch (event->type()) {
    case QEvent::DragEnter: return EnterDrag(static_cast<QDragEnterEvent*>(event));
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (InsideViewport(spacer, drag->pos()))
            AutoScroll();
        if (AcceptsDrag(drag))
            drag->acceptProposedAction();
        return true;
    }
    case QEvent::DragLeave: event->accept(); return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        Tab* source = DraggedTab(drop);
        const DockingDrag::TabPayload payload = DockingDrag::ReadTabPayload(drop->mimeData());
        if (!source || !payload.valid || !source->Panel())
            return false;
        if (source->parentWidget() == this) {
            source->SetGhost(false);
            m_layout->MoveTab(spacer->ID(), source->PanelID());
        } else {
            const qvtl::QvID spacerId = spacer->ID();
            MovePanelHere(source, payload.containerId, [this, spacerId] { return m_layout->IndexOf(spacerId); });
        }
        drop->acceptProposedAction();
        return true;
    }
    default: return false;
    }
}

bool TabViewport::eventFilter(QObject* watched, QEvent* event)
{
    if (m_layout && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // Only direct children of the strip are handled; events of widgets nested deeper go to the
        // base class.
        if (widget->parentWidget() == this) {
            if (auto* tab = qobject_cast<Tab*>(widget))
                return HandleTabEvent(tab, event);
            if (qobject_cast<TabSpacer*>(widget))
                return HandleSpacerEvent(widget, event);
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool TabViewport::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        const DockingDrag::TabPayload payload = DockingDrag::ReadTabPayload(drag->mimeData());
        // The free area takes tabs of other containers only. This strip's own tabs are moved by
        // dropping them on a tab or spacer.
        if (AcceptsDrag(drag) && m_bar && payload.containerId != m_bar->ContainerID()) {
            drag->acceptProposedAction();
            return true;
        }
        drag->ignore();
        return QWidget::event(event);
    }
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        const DockingDrag::TabPayload payload = DockingDrag::ReadTabPayload(drag->mimeData());
        if (!payload.valid)
            return QWidget::event(event);
        if (rect().contains(drag->pos()))
            AutoScroll();
        Tab* source = DraggedTab(drag);
        // The free area stands for the end of the strip, so the ghost goes after the last tab. An
        // empty strip has no such tab and shows no ghost.
        const qvtl::QvID last = m_layout->LastTabId();
        if (source && source->Panel() && !last.IsNull())
            m_layout->ShowGhost(source->PanelID(), last, false, payload.tabWidth,
                                qvariant_cast<QImage>(drag->mimeData()->imageData()));
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::DragLeave: event->accept(); return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        Tab* source = DraggedTab(drop);
        const DockingDrag::TabPayload payload = DockingDrag::ReadTabPayload(drop->mimeData());
        if (!source || !payload.valid || !source->Panel() || !m_bar || payload.containerId == m_bar->ContainerID())
            return QWidget::event(event);
        // An empty strip gives -1, which TabLayout::InsertTab takes as the end.
        MovePanelHere(source, payload.containerId, [this] {
            const qvtl::QvID last = m_layout->LastTabId();
            return last.IsNull() ? -1 : m_layout->SpacerIndexBeside(last, false);
        });
        drop->acceptProposedAction();
        return true;
    }
    default: return QWidget::event(event);
    }
}

void TabViewport::AutoScroll()
{
    if (m_bar)
        AutoScrollAt(m_bar->mapFromGlobal(QCursor::pos()));
}

// Each call moves the strip one step, which grows towards the edge and with the ratio of strip to
// bar width. For a strip of 1000 pixels in a bar of 400 the ratio is 2.5: x = 0 scrolls 2.5 * 20 *
// 0.2 = 10 pixels left, x = 10 scrolls 5 left, and x = 390 scrolls 5 right. In a bar narrower than
// 40 pixels the two zones overlap and the left one wins.
void TabViewport::AutoScrollAt(const QPoint& position)
{
    if (!m_bar || !m_bar->ScrollArea())
        return;
    const int w = m_bar->width();
    if (w <= 0 || m_bar->height() <= 0)
        return;
    QScrollBar* horizontal = m_bar->ScrollArea()->horizontalScrollBar();
    const double ratio = double(width()) / double(w);
    const int x = position.x();
    double value = horizontal->value();
    if (x >= 0 && x < 20)
        value -= ratio * (20 - x) * 0.2;
    else if (x >= w - 20 && x <= w)
        value += ratio * (x - w + 20) * 0.2;
    else
        return;
    // The scroll bar limits the value to its own range, so a step beyond either end stops at that
    // end.
    horizontal->setValue(int(std::trunc(value)));
    m_bar->ScrollArea()->verticalScrollBar()->setValue(0);
}

void TabViewport::DropAtEnd(Tab* source, const qvtl::QvID& sourceContainerId, bool atStart)
{
    if (!source || !source->Panel() || !m_layout)
        return;
    const qvtl::QvID target = atStart ? m_layout->FirstTabId() : m_layout->LastTabId();
    if (target.IsNull())
        return;
    // The tab is already at the wanted end, so only its ghost state needs to be cleared.
    if (target == source->PanelID()) {
        source->SetGhost(false);
        return;
    }
    // The end is looked up again after the removal because the source may belong to this very
    // strip. With tabs A, B, C and A dropped at the end, the spacer after C is item 6; once A and
    // its spacer are gone it is item 4.
    MovePanelHere(source, sourceContainerId, [this, atStart] {
        const qvtl::QvID id = atStart ? m_layout->FirstTabId() : m_layout->LastTabId();
        if (id.IsNull())
            return -1;
        return m_layout->SpacerIndexBeside(id, atStart);
    });
}

// Fetches the tab's picture by method name through the meta-object. The class name must match
// exactly, so a subclass with its own meta-object gives a null pixmap, as does a failed call.
QPixmap TabViewport::GetCursor(QWidget* sourceWidget)
{
    if (!sourceWidget || qstrcmp(sourceWidget->metaObject()->className(), "kesp::ui::Tab") != 0)
        return QPixmap();
    // Checked first because invokeMethod logs a warning when the method does not exist.
    if (sourceWidget->metaObject()->indexOfMethod("WidgetPixmap()") < 0)
        return QPixmap();
    QPixmap pixmap;
    if (QMetaObject::invokeMethod(sourceWidget, "WidgetPixmap", Qt::DirectConnection, Q_RETURN_ARG(QPixmap, pixmap))
        && !pixmap.isNull())
        return pixmap;
    return QPixmap();
}

} // namespace kesp::ui
