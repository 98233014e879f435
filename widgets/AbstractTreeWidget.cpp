#include "widgets/AbstractTreeWidget.h"

#include "widgets/TreeWidgetOverlay.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QBasicTimer>
#include <QDragMoveEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QRubberBand>
#include <QScrollBar>

#include <algorithm>

namespace kesp::ui::common {

struct AbstractTreeWidget::Private {
    QPointer<QRubberBand> rubberBand;
    QPointer<TreeWidgetOverlay> overlay;
    QPoint pressPosition;
    QPoint scrollAtPress;
    QBasicTimer autoScrollTimer;
    int sortColumn = 0;
    int sortOrder = Qt::AscendingOrder;
    int autoScrollMargin = 40;
    double autoScrollFactor = 0.3;
    int autoScrollInterval = 10;
    bool rubberBandEnabled = true;
    bool keepReleaseInside = true;
    // Where the pointer was last seen during a rubber band, widget coordinates; the timer
    // scrolls for it while the pointer rests outside the inner area.
    QPoint lastPointer;
};

AbstractTreeWidget::AbstractTreeWidget(QWidget* parent)
    : QTreeWidget(parent)
    , d(std::make_unique<Private>())
{
    viewport()->setAcceptDrops(true);
    viewport()->installEventFilter(this);
    d->rubberBand = new QRubberBand(QRubberBand::Rectangle, viewport());
    d->overlay = new TreeWidgetOverlay(this);

    setFrameShape(QFrame::NoFrame);
    setFrameShadow(QFrame::Plain);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setExpandsOnDoubleClick(false);
    setSortingEnabled(true);
    sortByColumn(d->sortColumn, static_cast<Qt::SortOrder>(d->sortOrder));
    setAutoScroll(false);
    setDragEnabled(true);
    setDropIndicatorShown(false);
}

AbstractTreeWidget::~AbstractTreeWidget() { d->autoScrollTimer.stop(); }

QRubberBand* AbstractTreeWidget::RubberBand() const { return d->rubberBand; }

TreeWidgetOverlay* AbstractTreeWidget::Overlay() const { return d->overlay; }

bool AbstractTreeWidget::IsAutoScrolling() const { return d->autoScrollTimer.isActive(); }

void AbstractTreeWidget::SetRubberBandEnabled(bool enabled) { d->rubberBandEnabled = enabled; }

void AbstractTreeWidget::SetKeepReleaseInside(bool keep) { d->keepReleaseInside = keep; }

int AbstractTreeWidget::AutoScrollInterval() const { return d->autoScrollInterval; }

bool AbstractTreeWidget::HasPrivateFlag() const { return false; }

void AbstractTreeWidget::SelectInRubberBand(const QRect&) { }

bool AbstractTreeWidget::CanStartRubberBand(const QPoint&) { return false; }

void AbstractTreeWidget::ScrollToItem(QTreeWidgetItem* item)
{
    scrollToItem(item, QAbstractItemView::EnsureVisible);
    if (horizontalScrollBar()->isVisible()) {
        const QRect rect = visualItemRect(item);
        horizontalScrollBar()->setValue(rect.right() + 1 - viewport()->width());
    }
    scheduleDelayedItemsLayout();
}

int AbstractTreeWidget::VerticalBarWidth() const
{
    return verticalScrollBar()->isVisible() ? verticalScrollBar()->width() : -1;
}

int AbstractTreeWidget::HorizontalBarHeight() const
{
    return horizontalScrollBar()->isVisible() ? horizontalScrollBar()->height() : -1;
}

QRect AbstractTreeWidget::InnerArea() const
{
    const int m = d->autoScrollMargin;
    return QRect(QPoint(m, m),
                 QPoint((width() - 1) - VerticalBarWidth() - m, (height() - 1) - m - HorizontalBarHeight()));
}

void AbstractTreeWidget::mousePressEvent(QMouseEvent* event)
{
    d->pressPosition = event->pos();
    if (selectionMode() != QAbstractItemView::SingleSelection && CanStartRubberBand(event->pos())
        && d->rubberBandEnabled && !(event->buttons() & Qt::RightButton)) {
        d->scrollAtPress = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
        d->lastPointer = event->pos();
        d->rubberBand->setGeometry(QRect(event->pos(), QSize(-1, -1)));
        d->rubberBand->show();
    }
    QTreeView::mousePressEvent(event);
}

void AbstractTreeWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (d->rubberBand->isVisible() && selectionMode() != QAbstractItemView::SingleSelection) {
        d->lastPointer = event->pos();
        UpdateRubberBand(event->pos());
        if (InnerArea().contains(event->pos()))
            d->autoScrollTimer.stop();
        else if (!d->autoScrollTimer.isActive())
            d->autoScrollTimer.start(d->autoScrollInterval, this);
        return;
    }
    if (itemAt(d->pressPosition)) {
        setState(QAbstractItemView::DraggingState);
        QTreeView::mouseMoveEvent(event);
    }
}

void AbstractTreeWidget::UpdateRubberBand(const QPoint& pos)
{
    if (!d->rubberBand->isVisible())
        return;
    const QPoint start(d->pressPosition.x() + d->scrollAtPress.x() - horizontalScrollBar()->value(),
                       d->pressPosition.y() + d->scrollAtPress.y() - verticalScrollBar()->value());
    QRect rect = QRect(start, pos).normalized();
    rect.setLeft(std::max(rect.left(), 0));
    rect.setRight(std::min(rect.right(), (width() - 1) - VerticalBarWidth()));
    if (verticalScrollBar()->value() == 0)
        rect.setTop(std::max(rect.top(), 0));
    if (verticalScrollBar()->value() == verticalScrollBar()->maximum())
        rect.setBottom(std::min(rect.bottom(), (height() - 1) - HorizontalBarHeight()));
    d->rubberBand->setGeometry(rect);
    SelectInRubberBand(rect);
}

void AbstractTreeWidget::AutoScrollStep(const QPoint& p)
{
    const int m = d->autoScrollMargin;
    const double f = d->autoScrollFactor;
    int dy = 0;
    if (p.y() < m) {
        dy = p.y() - m;
    } else {
        const int lower = height() - m - HorizontalBarHeight();
        dy = p.y() > lower ? p.y() - lower : 0;
    }
    int dx = 0;
    if (p.x() < m) {
        dx = p.x() - m;
    } else {
        const int right = width() - m - VerticalBarWidth();
        dx = p.x() > right ? p.x() - right : 0;
    }
    QScrollBar* vertical = verticalScrollBar();
    QScrollBar* horizontal = horizontalScrollBar();
    vertical->setValue(static_cast<int>(vertical->value() + double(viewport()->height()) / height() * dy * f));
    horizontal->setValue(static_cast<int>(horizontal->value() + double(viewport()->width()) / width() * dx * f));
}

void AbstractTreeWidget::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != d->autoScrollTimer.timerId()) {
        QTreeView::timerEvent(event);
        return;
    }
    AutoScrollStep(d->lastPointer);
    UpdateRubberBand(d->lastPointer);
}

void AbstractTreeWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const bool bandWasVisible = d->rubberBand->isVisible();
    d->rubberBand->hide();
    d->pressPosition = QPoint();
    d->scrollAtPress = QPoint();
    d->autoScrollTimer.stop();
    if ((bandWasVisible || d->keepReleaseInside) && !rect().contains(event->pos()))
        return;
    QTreeView::mouseReleaseEvent(event);
}

void AbstractTreeWidget::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool control = event->modifiers() & Qt::ControlModifier;
    if (control && (key == Qt::Key_Space || key == Qt::Key_A)) {
        event->ignore();
        return;
    }
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: event->ignore(); return;
    case Qt::Key_Select: event->ignore(); break;
    default: break;
    }
    QTreeView::keyPressEvent(event);
}

bool AbstractTreeWidget::focusNextPrevChild(bool next)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return true;
    QWidget* candidate = next ? focus->nextInFocusChain() : focus->previousInFocusChain();

    QList<QWidget*> editors;
    for (QWidget* w : findChildren<QWidget*>()) {
        const auto* lineEdit = qobject_cast<QLineEdit*>(w);
        const bool editor = qobject_cast<QAbstractSpinBox*>(w)
            || (lineEdit && !lineEdit->isReadOnly() && !qobject_cast<QAbstractSpinBox*>(w->parentWidget()));
        if (editor && w->isVisible() && w->isEnabled())
            editors.append(w);
    }
    std::stable_sort(editors.begin(), editors.end(), [](QWidget* a, QWidget* b) {
        const QPoint pa = a->mapToGlobal(QPoint(0, 0));
        const QPoint pb = b->mapToGlobal(QPoint(0, 0));
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    if (editors.isEmpty())
        return true;
    const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    if (editors.contains(candidate)) {
        candidate->setFocus(reason);
        return true;
    }
    const int index = editors.indexOf(focus);
    if (index < 0)
        return true;
    const int count = editors.size();
    editors.at(next ? (index + 1) % count : (index + count - 1) % count)->setFocus(reason);
    return true;
}

void AbstractTreeWidget::resizeEvent(QResizeEvent* event)
{
    d->overlay->resize(size());
    QTreeWidget::resizeEvent(event);
}

bool AbstractTreeWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewport() && event->type() == QEvent::DragMove) {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        AutoScrollStep(drag->pos());
        drag->ignore();
    }
    return QTreeWidget::eventFilter(watched, event);
}

} // namespace kesp::ui::common
