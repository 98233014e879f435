/*
 * Watches the application's events from construction on and closes itself at the first one that
 * ends an edit. EndsEdit judges the event, eventFilter acts on it, and Close lowers m_open and
 * takes the filter off the application.
 */
#include "commands/EditingEventFilter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

namespace kesp::ui::common {

namespace {

bool EndsEdit(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::FocusOut:
    case QEvent::ContextMenu:
    case QEvent::ApplicationStateChange: return true;
    case QEvent::KeyRelease: {
        const auto* key = static_cast<const QKeyEvent*>(event);
        // Auto-repeat can deliver releases while the key is still held down, and those must not
        // cut the edit short.
        if (key->isAutoRepeat())
            return false;
        switch (key->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down: return true;
        default: return false;
        }
    }
    default: return false;
    }
}

} // namespace

EditingEventFilter::EditingEventFilter()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

EditingEventFilter::~EditingEventFilter() { Close(); }

bool EditingEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (m_open && EndsEdit(event))
        Close();
    // The base class returns false, so the event that closed the filter still reaches its
    // receiver.
    return QObject::eventFilter(watched, event);
}

void EditingEventFilter::Close()
{
    // The destructor also comes here, possibly after an event has already closed the filter.
    if (!m_open)
        return;
    m_open = false;
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

} // namespace kesp::ui::common
