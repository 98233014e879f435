/*
 * Filters the events of the whole application from construction to destruction and drops mouse
 * button, key and context-menu events while the given window is active.
 */
#include "dialogs/BlockWindowUserEvents.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace kesp::ui::common {

BlockWindowUserEvents::BlockWindowUserEvents(QWidget* window)
    : QObject(nullptr)
    , m_window(window)
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

BlockWindowUserEvents::~BlockWindowUserEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool BlockWindowUserEvents::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
        // The guarded pointer turns null when the window is destroyed, and from then on nothing is
        // blocked. Returning true stops the event before it reaches its target.
        if (m_window && QApplication::activeWindow() == m_window.data()) {
            event->ignore();
            return true;
        }
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kesp::ui::common
