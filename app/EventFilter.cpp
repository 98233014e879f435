/*
 * Turns a few widget events into document flags or signals, locking the weakly held document for
 * each event, so an event that comes after the document is gone has no effect. Both ways out of
 * the filter go through the base class, which returns false, so the widget still gets the event.
 */
#include "app/EventFilter.h"

#include "common/ModelObserverAdaptor.h"
#include "common/SignalSlotController.h"
#include "common/application/KespApplication.h"
#include "common/application/KespDocument.h"
#include "shell/AbstractPanel.h"
#include "shell/WindowSystemModel.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QWidget>

namespace kesp::ui {
namespace {

// The screen the main window shows, read from the window-system model it observes; -1 when
// there is no main window or it observes none.
int CurrentScreen()
{
    auto* application = qobject_cast<common::KespApplication*>(QCoreApplication::instance());
    QWidget* window = application ? application->MainWindow() : nullptr;
    // The adaptor may be another base of the window's class, which only a dynamic_cast can find. A
    // null window or one without that base gives null and so -1.
    auto* observer = dynamic_cast<common::ModelObserverAdaptor<WindowSystemModel>*>(window);
    const std::shared_ptr<WindowSystemModel> model = observer ? observer->Model() : nullptr;
    return model ? model->CurrentScreen() : -1;
}

} // namespace

EventFilter::EventFilter(const std::shared_ptr<common::KespDocument>& document)
    : m_document(document)
{
}

EventFilter::~EventFilter() = default;

bool EventFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);

    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        if (widget->inherits("QMenu"))
            break;
        AbstractPanel* panel = nullptr;
        // Starts at the widget itself, so a press on a panel's own background counts, and stops at
        // the nearest enclosing panel.
        for (QWidget* w = widget; w; w = w->parentWidget()) {
            if (w->inherits("kesp::ui::AbstractPanel")) {
                panel = static_cast<AbstractPanel*>(w);
                break;
            }
        }
        if (!panel || panel->IsActive() || panel->IsActivationRequested())
            break;
        const std::shared_ptr<common::KespDocument> document = m_document.lock();
        if (!document || !document->SignalSlotController())
            break;
        // Set before the signal, so directly connected slots already see it, and a further press
        // while it is set stops at the test above.
        panel->SetActivationRequested(true);
        emit document->SignalSlotController()->SignalSetPanelActive(panel);
        break;
    }
    case QEvent::Show:
    case QEvent::Hide:
        // One branch serves both events: Show stores true and Hide stores false.
        if (widget->inherits("QFileDialog")) {
            if (const std::shared_ptr<common::KespDocument> document = m_document.lock())
                document->SetFileDialogOpen(event->type() == QEvent::Show);
        }
        break;
    case QEvent::DragEnter: {
        const QMimeData* data = static_cast<QDragEnterEvent*>(event)->mimeData();
        if (!data || !data->hasUrls() || CurrentScreen() != WindowSystemModel::ScreenDazezov)
            break;
        const std::shared_ptr<common::KespDocument> document = m_document.lock();
        if (document && document->SignalSlotController())
            emit document->SignalSlotController()->SignalSetCurrentPanel(common::PanelTypeMedia);
        break;
    }
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kesp::ui
