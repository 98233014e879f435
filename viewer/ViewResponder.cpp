/*
 * Keeps a panel's views, their controls and the renderer in step with the model's messages.
 * `OnMessage` picks a handler by type number; the handler walks a fresh `ViewsOf` list, updates
 * proxies and control managers as the message needs, and usually schedules the shared `repaint`
 * and `render` calls. Signals of the document's hub and render manager, connected in the
 * constructor, feed the same two calls. `lastMessage` and `lastPlayhead` carry state from one
 * message to the next, so that a repeated playhead change can be dropped. The panel must have its
 * views before a responder is built, because the document is taken from the first of them.
 */
#include "viewer/ViewResponder.h"

#include "common/DataUtilities.h"
#include "common/DelayedFunc.h"
#include "common/EditingViewerData.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertKeyFrameMsg.h"
#include "common/InsertMsg.h"
#include "common/KespSignals.h"
#include "common/PropertyChangeMsg.h"
#include "common/RemoveKeyFrameMsg.h"
#include "common/RemoveMsg.h"
#include "common/TimelineModel.h"
#include "common/application/KespDocument.h"
#include "engines/glarn/view/GlarnView.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "render/RenderManager.h"
#include "render/TimelineProxy.h"
#include "viewer/OpenGLView.h"
#include "viewer/ViewerPanelWidget.h"
#include "viewer/camera/CameraController.h"
#include "viewer/controls/Control.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/tools/ToolMode.h"
#include "viewer/view/RenderViewOverlayWidget.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

#include <functional>

namespace kesp::ui::viewer {

struct ViewResponder::Private {
    // Turns null when the panel is destroyed; `ViewsOf` then returns an empty list and the
    // handlers' loops do nothing.
    QPointer<QObject> panel;
    // Copy of the last insert, remove, property, key frame or field change message. Only a field
    // change is read back; storing the other kinds ends a run of repeats. Moves and selection
    // changes leave it as it is.
    std::unique_ptr<common::Message> lastMessage;
    int lastPlayhead = 0;
    common::DelayedFunc repaint;
    common::DelayedFunc render;
    std::weak_ptr<common::KespDocument> document;
};

namespace {

// `view` is borrowed from the panel, while `proxy` shares ownership and so stays alive for as long
// as the list does.
struct ViewOf {
    OpenGLView* view;
    std::shared_ptr<TimelineProxy> proxy;
};

// Takes a snapshot of the views that exist and have a proxy, so callers may use both members
// without a null check. A panel that is gone or is not a `ViewerPanelWidget` gives an empty list.
std::vector<ViewOf> ViewsOf(const QPointer<QObject>& panel)
{
    std::vector<ViewOf> views;
    auto* viewer = qobject_cast<ViewerPanelWidget*>(panel.data());
    if (!viewer)
        return views;
    for (const auto& view : viewer->Views()) {
        if (!view)
            continue;
        if (auto proxy = view->Proxy())
            views.push_back({view, proxy});
    }
    return views;
}

// Null when the view has no current tool mode, so callers test the result before they use it.
std::shared_ptr<ControlManager> ManagerOf(const OpenGLView& view)
{
    const auto& tool = view.CurrentToolMode();
    return tool ? tool->Manager() : nullptr;
}

// Falls back to frame 0 when the proxy has no model or its model is not a `TimelineModel`.
int PlayheadOf(const TimelineProxy& proxy)
{
    const auto timeline = std::dynamic_pointer_cast<common::TimelineModel>(proxy.Model());
    return timeline ? timeline->PlayheadFrame() : 0;
}

bool IsPlayheadField(int field) { return field == 1203 || field == 2609 || field == 5550 || field == 5551; }

// Object types that get controls of their own on insert and lose them on remove. The range
// includes both ends: 1500 and 1507 qualify, 1508 does not.
bool HasControlOfKind(int kind)
{
    return kind == 1203 || (kind >= 1500 && kind <= 1507) || kind == 2700 || kind == 2702;
}

/// Passes a message to the controls, but not, during input routing, to those that do not follow
/// drags or hold the press themselves.
void Forward(ControlManager& manager, const common::Message& message, bool insert)
{
    // While the manager is busy or pressed, a control gets the message only if it follows drags
    // and nothing in its tree is pressed. When the manager is idle, all the sorted controls get
    // it.
    const bool routing = manager.IsBusy() || manager.IsPressed();
    for (const auto& control : manager.SortedControls(0)) {
        if (routing && (!control->FollowsDrags() || control->IsPressedInTree()))
            continue;
        if (insert)
            control->onInsert(message);
        else
            control->onRemove(message);
    }
}

} // namespace

ViewResponder::ViewResponder(QObject* panel)
    : QObject(nullptr)
    , d(std::make_unique<Private>())
{
    d->panel = panel;
    // Without a view that has a proxy there is no document, and none of the connections below are
    // made. The responder does not look for a document again later.
    const auto views = ViewsOf(d->panel);
    const auto document = views.empty() ? nullptr : views.front().proxy->Document();
    d->document = document;
    // The views are looked up when the delayed call runs, not when it is scheduled, so views that
    // went in between are not touched. A view whose model has dispatch mode 1 is left out; one
    // without a model is still updated.
    d->repaint.function = [this] {
        for (const auto& view : ViewsOf(d->panel)) {
            const auto model = view.proxy->Model();
            if (!model || model->DispatchMode() != 1)
                view.view->update();
        }
    };
    d->render.function = [this] { emit RequestRender(); };
    if (document && document->Signals()) {
        const auto* hub = document->Signals().get();
        // With `this` as the context object, Qt drops the connection when the responder is
        // destroyed, so the lambda cannot run on a dead `this`.
        connect(hub, &common::KespSignals::RenderControls, this, [this] {
            for (const auto& view : ViewsOf(d->panel))
                view.proxy->SetDirty(true);
            d->repaint.Schedule();
        });
        connect(hub, &common::KespSignals::RequestRender, this, [this] {
            d->repaint.Schedule();
            d->render.Schedule();
        });
        connect(hub, &common::KespSignals::SetTextEditToolMode, this, [this] {
            for (const auto& view : ViewsOf(d->panel))
                view.view->SetToolMode(ToolModeText, true);
        });
    }
    if (document && document->RenderManager()) {
        connect(document->RenderManager().get(), &RenderManager::RenderCompleted, this,
                [this](const qvtl::QvID& id, bool) { OnRenderCompleted(id); });
        if (document->Signals())
            connect(document->RenderManager().get(), &RenderManager::RenderCompleted, document->Signals().get(),
                    &common::KespSignals::RenderCompleted);
    }
}

ViewResponder::~ViewResponder() = default;

// The static casts rely on each type number belonging to exactly that message class; a new case
// must keep number and class paired. Numbers without a case, such as 8 and 9, are ignored.
void ViewResponder::OnMessage(const common::Message& message)
{
    switch (message.Type()) {
    case 1: OnInsert(static_cast<const common::InsertMsg&>(message)); break;
    case 2: OnRemove(static_cast<const common::RemoveMsg&>(message)); break;
    case 3: OnMove(); break;
    case 4: OnFieldChange(static_cast<const common::FieldChangeMsg&>(message)); break;
    case 5: OnPropertyChange(static_cast<const common::PropertyChangeMsg&>(message)); break;
    case 6: OnInsertKeyFrame(static_cast<const common::InsertKeyFrameMsg&>(message)); break;
    case 7: OnRemoveKeyFrame(static_cast<const common::RemoveKeyFrameMsg&>(message)); break;
    case 10: OnSelectionChanged(); break;
    default: break;
    }
}

void ViewResponder::OnInsert(const common::InsertMsg& message)
{
    d->lastMessage = std::make_unique<common::InsertMsg>(message);
    for (const auto& view : ViewsOf(d->panel)) {
        view.proxy->SetDirty(true);
        if (const auto manager = ManagerOf(*view.view)) {
            // The controls already present hear of the insert first. A control created just below
            // is not in that pass, so this loop does not hand it the insert that produced it.
            Forward(*manager, message, true);
            if (HasControlOfKind(message.type))
                manager->CreateControlForObject(message.type, message.object, message.id);
        }
    }
    d->repaint.Schedule();
    d->render.Schedule();
}

void ViewResponder::OnRemove(const common::RemoveMsg& message)
{
    d->lastMessage = std::make_unique<common::RemoveMsg>(message);
    for (const auto& view : ViewsOf(d->panel)) {
        view.proxy->SetDirty(true);
        if (const auto manager = ManagerOf(*view.view)) {
            // Forwarding comes before the removal so that the object's own controls are still
            // there to receive the message.
            Forward(*manager, message, false);
            if (HasControlOfKind(message.type))
                manager->RemoveControlsForObject(message.id);
        }
    }
    d->repaint.Schedule();
    d->render.Schedule();
}

void ViewResponder::OnMove()
{
    for (const auto& view : ViewsOf(d->panel))
        view.proxy->SetDirty(true);
    d->repaint.Schedule();
    d->render.Schedule();
}

// The property's render flags decide what follows: bit 1 dirties the proxies, tells the controls
// and repaints, bit 2 asks for a render. Flags of 3 do both, 2 only renders and 0 does nothing.
void ViewResponder::OnPropertyChange(const common::PropertyChangeMsg& message)
{
    d->lastMessage = std::make_unique<common::PropertyChangeMsg>(message);
    const auto properties = common::DataUtilities::PropertyManager(message.type, message.object);
    if (!properties)
        return;
    int flags = 0;
    // A property for which the manager throws `std::invalid_argument` is treated as having no
    // effect on the picture. Other exceptions pass through to the caller.
    try {
        flags = properties->RenderOptionsFlags(message.property);
    } catch (const std::invalid_argument&) {
        return;
    }
    if (flags & 1) {
        for (const auto& view : ViewsOf(d->panel)) {
            view.proxy->SetDirty(true);
            if (const auto manager = ManagerOf(*view.view))
                manager->OnPropertyChange(message);
        }
        d->repaint.Schedule();
    }
    if (flags & 2)
        d->render.Schedule();
}

namespace {

// Serves both the insert and the remove message, which share these field names. The id is worked
// out from the object.
template <typename KeyFrameMessage>
common::PropertyChangeMsg PropertyChangeOf(const KeyFrameMessage& message)
{
    common::PropertyChangeMsg change;
    change.type = message.type;
    change.id = common::DataUtilities::ObjectID(message.type, message.object);
    change.object = message.object;
    change.property = message.property;
    change.broadcast = true;
    return change;
}

} // namespace

void ViewResponder::OnInsertKeyFrame(const common::InsertKeyFrameMsg& message)
{
    d->lastMessage = std::make_unique<common::InsertKeyFrameMsg>(message);
    ForwardKeyFrameChange(PropertyChangeOf(message));
}

void ViewResponder::OnRemoveKeyFrame(const common::RemoveKeyFrameMsg& message)
{
    d->lastMessage = std::make_unique<common::RemoveKeyFrameMsg>(message);
    ForwardKeyFrameChange(PropertyChangeOf(message));
}

// Unlike `OnPropertyChange`, this does not ask for the property's render flags: a key frame that
// comes or goes always leads to a repaint and a render.
void ViewResponder::ForwardKeyFrameChange(const common::PropertyChangeMsg& change)
{
    for (const auto& view : ViewsOf(d->panel)) {
        view.proxy->SetDirty(true);
        if (const auto manager = ManagerOf(*view.view))
            manager->OnPropertyChange(change);
    }
    d->repaint.Schedule();
    d->render.Schedule();
}

// Dirties the proxies and refreshes the tools, but schedules neither a repaint nor a render
// itself.
void ViewResponder::OnSelectionChanged()
{
    for (const auto& view : ViewsOf(d->panel)) {
        view.proxy->SetDirty(true);
        if (const auto& tool = view.view->CurrentToolMode())
            tool->Refresh();
    }
}

// True only if the last stored message is a field change with the same id, type and playhead field
// and the playhead has not moved since. With `lastPlayhead` at 40, a second 1203 change is a
// repeat while the playhead is at 40, but not once it is at 41. Other fields, such as 1705, never
// count as repeats.
bool ViewResponder::IsRepeatedPlayheadChange(const common::FieldChangeMsg& message) const
{
    if (!d->lastMessage || d->lastMessage->Type() != 4)
        return false;
    const auto& last = static_cast<const common::FieldChangeMsg&>(*d->lastMessage);
    if (last.id != message.id || last.type != message.type || last.field != message.field
        || !IsPlayheadField(message.field))
        return false;
    const auto views = ViewsOf(d->panel);
    return !views.empty() && PlayheadOf(*views.front().proxy) == d->lastPlayhead;
}

void ViewResponder::OnFieldChange(const common::FieldChangeMsg& message)
{
    if (IsRepeatedPlayheadChange(message))
        return;
    d->lastMessage = std::make_unique<common::FieldChangeMsg>(message);
    bool renderWanted = true;
    for (const auto& view : ViewsOf(d->panel)) {
        const int field = message.field;
        if (IsPlayheadField(field))
            d->lastPlayhead = PlayheadOf(*view.proxy);
        // These fields only refresh the overlay's buttons; the proxy is not marked dirty here.
        if (IsPlayheadField(field) || field == 1705 || field == 3003) {
            if (auto* overlay = view.view->Overlay())
                overlay->UpdateButtons();
        } else if (field == 1206 || field == 1207 || field == 2506 || field == 2507) {
            view.proxy->SetDirty(true);
            // The camera is reset before the fit, so `ZoomToFit` does not start from the old
            // camera state.
            if (const auto& controller = view.view->Controller())
                controller->Reset();
            view.view->ZoomToFit();
        } else if (field == 1704) {
            auto* viewer = qobject_cast<ViewerPanelWidget*>(d->panel.data());
            view.view->SetActiveInLayout(viewer ? viewer->ActiveView() == view.view : true);
            if (auto* overlay = view.view->Overlay())
                overlay->UpdateButtons();
        } else if (field == 1707 || field == 1708 || field == 1709) {
            // The engine view has options of its own, so the active view state's options are
            // copied over before the render scheduled below.
            if (const auto& engineView = view.proxy->View())
                CopyRenderOptions(view.proxy->ActiveViewStateConst().renderOptions, engineView->Options());
        } else if (field == 1710) {
            // This field still repaints and still reaches the controls, but asks for no new frame.
            renderWanted = false;
        } else if (field == 1800 && message.type == 2206) {
            auto* viewer = qobject_cast<ViewerPanelWidget*>(d->panel.data());
            // Only the active view takes the key; otherwise a panel with several views would run
            // it once for each.
            const bool active = !viewer || viewer->ActiveView() == view.view;
            if (view.proxy->ProxyType() == 1 && active && !view.view->IsBeingDestroyed()) {
                const auto timeline = std::dynamic_pointer_cast<common::TimelineModel>(view.proxy->Model());
                if (timeline) {
                    const QKeyEvent& pending = timeline->KeyEvent();
                    // The model hands out its event as const, while a key handler needs an event
                    // it can accept or ignore, so it gets a copy.
                    QKeyEvent copy(pending.type(), pending.key(), pending.modifiers(), pending.text(),
                                   pending.isAutoRepeat(), ushort(pending.count()));
                    view.view->keyPressEvent(&copy);
                }
            }
        } else if (field == 9100) {
            // The message must carry exactly an `int`, and for 9101 exactly an
            // `EditingViewerData`; with another type `boost::any_cast` throws.
            view.proxy->SetEditingViewerMode(boost::any_cast<int>(message.object));
        } else if (field == 9101) {
            view.proxy->EditingData() = boost::any_cast<EditingViewerData>(message.object);
        }
        // Runs after the branches above, so the controls see the view already updated. It applies
        // to every field, including those without a branch.
        if (const auto manager = ManagerOf(*view.view))
            manager->OnFieldChange(message);
    }
    d->repaint.Schedule();
    if (renderWanted)
        d->render.Schedule();
}

void ViewResponder::OnRenderCompleted(const qvtl::QvID& id)
{
    for (const auto& view : ViewsOf(d->panel)) {
        auto& panel = view.proxy->PanelState();
        // One match is enough, because the repaint covers all the views. An id that matches no
        // view's active position causes no repaint.
        if (panel.ViewStateForPosition(panel.Layout(), view.proxy->ActivePosition()) == id) {
            d->repaint.Schedule();
            return;
        }
    }
}

bool ViewResponder::ReplayPendingKey(const common::Message& message, common::CommonModel& model, OpenGLView* view)
{
    if (!view || message.Type() != 4)
        return false;
    const auto& change = static_cast<const common::FieldChangeMsg&>(message);
    if (change.type != 2206 || change.field != 1800)
        return false;
    auto* timeline = dynamic_cast<common::TimelineModel*>(&model);
    if (!timeline)
        return false;
    const QKeyEvent& pending = timeline->KeyEvent();
    // Only a key press is replayed; with any other event type the function reports false and sends
    // nothing.
    if (pending.type() != QEvent::KeyPress)
        return false;
    QKeyEvent copy(pending.type(), pending.key(), pending.modifiers(), pending.text(), pending.isAutoRepeat(),
                   ushort(pending.count()));
    // `sendEvent` delivers before it returns, so a copy on the stack is enough, and the event
    // passes through event filters as a typed key would.
    QCoreApplication::sendEvent(view, &copy);
    return true;
}

} // namespace kesp::ui::viewer
