/*
 * Tracks a running drag in a property of the application. As an event filter on the application
 * object it sees the drag events of all widgets, so no drop target has to report anything.
 */
#include "widgets/Drag.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPixmap>
#include <QVariant>

namespace kesp::ui::common {
namespace {

const char* const kDragInProgress = "drag-in-progress";

} // namespace

Drag::Drag(QObject* source)
    : QDrag(source)
{
    QPixmap image(1, 1);
    image.fill(Qt::transparent);
    setPixmap(image);
    QCoreApplication::instance()->installEventFilter(this);
}

// A drag may end without a leave or drop event, so the property is reset here too.
Drag::~Drag()
{
    QCoreApplication* app = QCoreApplication::instance();
    app->removeEventFilter(this);
    app->setProperty(kDragInProgress, false);
}

bool Drag::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter: QCoreApplication::instance()->setProperty(kDragInProgress, true); break;
    case QEvent::DragLeave:
    case QEvent::Drop: QCoreApplication::instance()->setProperty(kDragInProgress, false); break;
    default: break;
    }
    return QDrag::eventFilter(watched, event);
}

} // namespace kesp::ui::common
