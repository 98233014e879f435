#include "composition/dragdrop/DropManager.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QWidget>

namespace kesp::ui::common {

namespace {

DropManager::DropData DataOf(QObject* watched, const QDropEvent& event)
{
    DropManager::DropData data;
    auto* widget = qobject_cast<QWidget*>(watched);
    data.globalPos = widget ? widget->mapToGlobal(event.pos()) : event.pos();
    data.mimeData = event.mimeData();
    data.action = event.proposedAction();
    return data;
}

} // namespace

DropManager::DropManager(const qvtl::QvID& timelineID, Validator* validator, Delegate* delegate, QObject* parent)
    : QObject(parent)
    , m_timelineID(timelineID)
    , m_validator(validator)
    , m_delegate(delegate)
{
    qRegisterMetaType<DropData>();
}

DropManager::~DropManager() = default;

bool DropManager::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* enter = static_cast<QDragEnterEvent*>(event);
        const DropData data = DataOf(watched, *enter);
        emit SignalDragEnter(data);
        if (m_validator && m_validator->CanDrop(data)) {
            enter->acceptProposedAction();
            emit SignalDragAccepted();
        } else {
            enter->ignore();
            emit SignalDragRejected();
        }
        return true;
    }
    case QEvent::DragMove: {
        auto* move = static_cast<QDragMoveEvent*>(event);
        const DropData data = DataOf(watched, *move);
        if (m_validator && m_validator->CanDrop(data)) {
            move->acceptProposedAction();
            emit SignalDragMoved(data);
        } else {
            move->ignore();
            emit SignalDragRejected();
        }
        return true;
    }
    case QEvent::DragLeave: emit SignalDragRejected(); return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const DropData data = DataOf(watched, *drop);
        if (m_validator && m_validator->CanDrop(data) && m_delegate && m_delegate->Drop(data)) {
            drop->acceptProposedAction();
            emit SignalDrop();
        } else {
            drop->ignore();
            emit SignalDragRejected();
        }
        return true;
    }
    default: return QObject::eventFilter(watched, event);
    }
}

} // namespace kesp::ui::common
