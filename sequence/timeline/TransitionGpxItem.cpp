#include "sequence/timeline/TransitionGpxItem.h"

#include "common/QvIDMetaType.h"
#include "engines/ledra/sequence/Transition.h"

#include <QFontMetrics>
#include <QPainter>

namespace kesp::ui::sequence {

namespace {

constexpr double kUnitsPerFrame = 40.0;

} // namespace

TransitionGpxItem::TransitionGpxItem(const std::shared_ptr<ledra::Transition>& transition, QGraphicsItem* row)
    : QGraphicsRectItem(row)
    , m_transition(transition)
{
    setPen(Qt::NoPen);
    setZValue(20000);
    setFlag(QGraphicsItem::ItemIsSelectable);
    if (transition)
        setData(100, QVariant::fromValue(transition->ID()));
}

void TransitionGpxItem::Place(int placement, int startFrame)
{
    m_placement = placement;
    m_start = startFrame;
    const auto transition = m_transition.lock();
    const double length = transition ? static_cast<double>(transition->Length()) : 0.0;
    setRect(startFrame * kUnitsPerFrame, 0, length * kUnitsPerFrame, Height);
}

void TransitionGpxItem::SetTitle(const QString& title)
{
    m_title = title;
    update();
}

void TransitionGpxItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!m_transition.lock())
        return;
    // In view pixels, so that the box keeps its 24 pixels and its one-pixel edge at every zoom.
    const QRectF box = painter->worldTransform().mapRect(rect());
    if (box.width() < 5)
        return;
    painter->save();
    painter->resetTransform();
    painter->setPen(QPen(QColor(22, 22, 22, 255), 0));
    painter->setBrush(isSelected() ? QColor(40, 91, 191, 150) : QColor(0, 0, 0, 64));
    painter->drawRect(box);
    const QRectF text(box.x() + 5, box.y(), box.width() - 10, box.height());
    if (text.width() >= 30) {
        painter->setPen(isSelected() ? QColor(201, 201, 201, 255) : QColor(146, 146, 146, 255));
        const QFontMetrics metrics(painter->font());
        const int width = std::min(int(text.width()), metrics.horizontalAdvance(m_title));
        painter->drawText(QRectF(text.x(), text.y(), width, text.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(m_title, Qt::ElideRight, width));
    }
    painter->restore();
}

} // namespace kesp::ui::sequence
