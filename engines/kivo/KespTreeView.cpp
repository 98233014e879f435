#include "engines/kivo/KespTreeView.h"

#include "engines/kivo/ViewScroller.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QRubberBand>
#include <QScrollBar>
#include <QSettings>
#include <QTimer>

namespace kesp::ui::kivo {

KespTreeView::KespTreeView(QWidget* parent)
    : QTreeView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setUniformRowHeights(true);
    setAlternatingRowColors(false);
    m_scroller = new ViewScroller(this);
    m_scroller->SetScrollArea(this);
}

KespTreeView::~KespTreeView()
{
    // A change still waiting for the event loop is kept too.
    if (m_headerSaveTimer && m_headerSaveTimer->isActive())
        StoreHeaderState();
}

void KespTreeView::SetRubberBandingEnabled(bool enabled)
{
    m_rubberBanding = enabled;
    if (!enabled && m_band)
        m_band->hide();
    m_banding = m_banding && enabled;
}

namespace {

QPoint Offset(const QAbstractScrollArea& area)
{
    return QPoint(area.horizontalScrollBar()->value(), area.verticalScrollBar()->value());
}

} // namespace

void KespTreeView::mousePressEvent(QMouseEvent* event)
{
    if (!m_rubberBanding || event->button() != Qt::LeftButton || indexAt(event->pos()).isValid() || !model()
        || !selectionModel() || selectionMode() == QAbstractItemView::NoSelection) {
        QTreeView::mousePressEvent(event);
        return;
    }
    m_banding = true;
    m_origin = event->pos() + Offset(*this);
    m_before = (event->modifiers() & Qt::ControlModifier) ? selectionModel()->selection() : QItemSelection();
    if (!m_band)
        m_band = new QRubberBand(QRubberBand::Rectangle, viewport());
    m_band->setGeometry(QRect(event->pos(), QSize()));
    m_band->show();
    selectionModel()->select(m_before, QItemSelectionModel::ClearAndSelect);
    event->accept();
}

void KespTreeView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_banding) {
        QTreeView::mouseMoveEvent(event);
        return;
    }
    const QRect band = QRect(m_origin - Offset(*this), event->pos()).normalized();
    if (m_band)
        m_band->setGeometry(band);
    SelectCrossedRows(band);
    event->accept();
}

void KespTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_banding) {
        QTreeView::mouseReleaseEvent(event);
        return;
    }
    m_banding = false;
    if (m_band)
        m_band->hide();
    m_before = QItemSelection();
    event->accept();
}

void KespTreeView::SelectCrossedRows(const QRect& band)
{
    QItemSelection crossed = m_before;
    const int lastColumn = model()->columnCount(rootIndex()) - 1;
    for (QModelIndex row = indexAt(QPoint(0, qMax(band.top(), 0))); row.isValid(); row = indexBelow(row)) {
        const QRect rect = visualRect(row);
        if (rect.top() > band.bottom())
            break;
        if (rect.bottom() < band.top() || !(model()->flags(row) & Qt::ItemIsSelectable))
            continue;
        crossed.select(row, row.sibling(row.row(), qMax(lastColumn, 0)));
    }
    selectionModel()->select(crossed, QItemSelectionModel::ClearAndSelect);
}

void KespTreeView::RestoreHeaderState(const QString& group, const QString& key)
{
    QHeaderView* header = this->header();
    m_headerGroup = group;
    m_headerKey = key;
    {
        QSettings settings;
        settings.beginGroup(group);
        m_storedHeaderState = settings.value(key).toByteArray();
        if (!m_storedHeaderState.isEmpty())
            header->restoreState(m_storedHeaderState);
    }
    // A layout pass resizes the sections many times over: the state is stored once the event
    // loop turns, and only when it differs from the stored one (each store writes the settings
    // file through to the disk).
    if (!m_headerSaveTimer) {
        m_headerSaveTimer = new QTimer(this);
        m_headerSaveTimer->setSingleShot(true);
        m_headerSaveTimer->setInterval(0);
        connect(m_headerSaveTimer, &QTimer::timeout, this, &KespTreeView::StoreHeaderState);
        QTimer* timer = m_headerSaveTimer;
        const auto later = [timer] { timer->start(); };
        connect(header, &QHeaderView::sectionResized, m_headerSaveTimer, later);
        connect(header, &QHeaderView::sectionMoved, m_headerSaveTimer, later);
        connect(header, &QHeaderView::sortIndicatorChanged, m_headerSaveTimer, later);
    }
}

void KespTreeView::StoreHeaderState()
{
    if (m_headerSaveTimer)
        m_headerSaveTimer->stop();
    if (m_headerKey.isEmpty())
        return;
    const QByteArray state = header()->saveState();
    if (state == m_storedHeaderState)
        return;
    m_storedHeaderState = state;
    QSettings settings;
    settings.beginGroup(m_headerGroup);
    settings.setValue(m_headerKey, state);
}

} // namespace kesp::ui::kivo
