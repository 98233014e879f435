/*
 * Turns a mouse drag on the bar into a new pair of stretches for the two layout items beside it.
 * The press records the neighbours' stretches and combined size, each move works out the pair
 * afresh from that record and hands it to the parent widget's ContainerLayout, and the release
 * clears the record. Without such a layout a drag changes nothing, and the bar only paints itself
 * and switches the cursor.
 */
#include "shell/docking/ContainerSplitter.h"

#include "engines/kivo/CursorUtilities.h"
#include "shell/docking/ContainerLayout.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

namespace kesp::ui {

ContainerSplitter::ContainerSplitter(int orientation, QWidget* parent)
    : QWidget(parent)
    , m_id(qvtl::QvID::Generate())
    , m_orientation(orientation)
{
    setObjectName(QStringLiteral("ContainerSplitter"));
    UpdateFixedSize();
    // Qt sends the hover events that event() handles to widgets with this attribute; the cursor
    // change depends on it.
    setAttribute(Qt::WA_Hover, true);
}

ContainerSplitter::~ContainerSplitter() = default;

void ContainerSplitter::SetOrientation(int orientation)
{
    m_orientation = orientation;
    UpdateFixedSize();
}

void ContainerSplitter::SetSplitterWidth(int width)
{
    m_width = width;
    UpdateFixedSize();
}

// Both axes are set on every call, so a change of orientation also frees the axis that was fixed
// to the bar's width before.
void ContainerSplitter::UpdateFixedSize()
{
    // QWIDGETSIZE_MAX across the layout's axis: no minimum there.
    if (m_orientation == 2) {
        setFixedWidth(QWIDGETSIZE_MAX);
        setFixedHeight(m_width);
    } else {
        setFixedWidth(m_width);
        setFixedHeight(QWIDGETSIZE_MAX);
    }
}

bool ContainerSplitter::event(QEvent* event)
{
    if (event->type() == QEvent::HoverEnter)
        kivo::CursorUtilities::SetMouseCursor(m_orientation == 2 ? Qt::SizeVerCursor : Qt::SizeHorCursor);
    else if (event->type() == QEvent::HoverLeave)
        kivo::CursorUtilities::RevertMouseCursor();
    return QWidget::event(event);
}

void ContainerSplitter::mousePressEvent(QMouseEvent* event)
{
    auto* layout = parentWidget() ? qobject_cast<ContainerLayout*>(parentWidget()->layout()) : nullptr;
    if (layout) {
        const int index = layout->indexOf(this);
        QSize combined(0, 0);
        m_previousStretch = 0.0;
        m_nextStretch = 0.0;
        for (int neighbour : {index - 1, index + 1}) {
            QLayoutItem* item = layout->itemAt(neighbour);
            combined += item ? item->geometry().size() : QSize(-1, -1);
            if (item)
                (neighbour < index ? m_previousStretch : m_nextStretch) = layout->Stretch(neighbour);
        }
        m_combinedSize = combined;
        // Global, because the bar itself moves during the drag and local coordinates would move
        // with it.
        m_pressPosition = event->globalPos();
    }
    QWidget::mousePressEvent(event);
}

void ContainerSplitter::mouseMoveEvent(QMouseEvent* event)
{
    auto* layout = parentWidget() ? qobject_cast<ContainerLayout*>(parentWidget()->layout()) : nullptr;
    if (layout && m_combinedSize.width() >= 0 && m_combinedSize.height() >= 0) {
        const bool vertical = m_orientation == 2;
        const double total = m_previousStretch + m_nextStretch;
        const int moved =
            vertical ? event->globalPos().y() - m_pressPosition.y() : event->globalPos().x() - m_pressPosition.x();
        const int length = vertical ? m_combinedSize.height() : m_combinedSize.width();
        // Two neighbours of no length give no ratio: the drag changes nothing.
        if (length > 0) {
            // Stretch per pixel times the distance from the press. Stretches 0.5 and 0.5 over 1000
            // pixels with a move of 100 give 0.6 and 0.4; a move of 480 would leave 0.02 for the
            // second, so the pair becomes 0.95 and 0.05.
            const double change = moved * (total / length);
            double previous = m_previousStretch + change;
            double next = m_nextStretch - change;
            if (previous < MinimumStretch) {
                previous = MinimumStretch;
                next = total - MinimumStretch;
            }
            if (next < MinimumStretch) {
                next = MinimumStretch;
                previous = total - MinimumStretch;
            }
            layout->MarkDirty();
            layout->SetStretchPair(layout->indexOf(this), previous, next);
        }
    }
    QWidget::mouseMoveEvent(event);
}

void ContainerSplitter::mouseReleaseEvent(QMouseEvent* event)
{
    // The negative size makes mouseMoveEvent ignore moves until the next press.
    m_combinedSize = QSize(-1, -1);
    m_previousStretch = 0.0;
    m_nextStretch = 0.0;
    m_pressPosition = QPoint(0, 0);
    QWidget::mouseReleaseEvent(event);
}

void ContainerSplitter::paintEvent(QPaintEvent*)
{
    // A QWidget subclass has to draw PE_Widget itself for a style sheet background to show.
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

} // namespace kesp::ui
