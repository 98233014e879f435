/*
 * Holds a panel's OpenGL views and connects the model they show with the responder and the render
 * manager. Model messages enter at `OnMessage` and go to the responder, whose `RequestRender`
 * signal comes back to `RenderViews`, which asks the document's render manager for a frame.
 * `SetViews` swaps the views in a fixed order: old responder out, views replaced, active view
 * chosen, new responder made. Subclasses with a form of their own go through `AdoptViews` and
 * `MakeResponder` instead, in that order, since a responder reads its document from the views when
 * it is built.
 */
#include "viewer/ViewerPanelWidget.h"

#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertKeyFrameMsg.h"
#include "common/InsertMsg.h"
#include "common/KeyFrameFieldChangeMsg.h"
#include "common/MoveKeyFrameMsg.h"
#include "common/MoveMsg.h"
#include "common/PropertyChangeMsg.h"
#include "common/RemoveKeyFrameMsg.h"
#include "common/RemoveMsg.h"
#include "common/SignalSlotController.h"
#include "common/TimelineModel.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "render/RenderManager.h"
#include "render/TimelineProxies.h"
#include "viewer/OpenGLView.h"
#include "viewer/ViewResponder.h"
#include "viewer/actions/ViewerActions.h"
#include "viewer/panels/ViewerToolBar.h"
#include "viewer/view/View.h"

#include <QVBoxLayout>

namespace kesp::ui::viewer {

namespace {

// Presents a moved key frame or a changed key frame field as a change of the property it belongs
// to. The id is worked out from the object, and marker 1 is set on the result.
template <typename KeyFrameMessage>
common::PropertyChangeMsg PropertyChangeOf(const KeyFrameMessage& message)
{
    common::PropertyChangeMsg change;
    change.type = message.type;
    change.id = common::DataUtilities::ObjectID(message.type, message.object);
    change.object = message.object;
    change.property = message.property;
    change.marker = 1;
    return change;
}

} // namespace

struct ViewerPanelWidget::Private {
    std::shared_ptr<ViewerActions> actions;
    // Entries turn null when their widget is deleted elsewhere, so loops test them before use.
    std::vector<QPointer<OpenGLView>> views;
    // Shared ownership of the `View` records behind `views`. A record without a widget stays here
    // but has no entry in `views`, so the two lists need not match by index.
    std::vector<std::shared_ptr<View>> records;
    QPointer<OpenGLView> active;
    std::shared_ptr<ViewResponder> responder;
    QVBoxLayout* layout = nullptr;
    bool current = false;
    bool rendering = false;
    int pauses = 0;
    int resumes = 0;
};

ViewerPanelWidget::ViewerPanelWidget(const std::shared_ptr<common::SignalSlotController>& signalHub, QWidget* parent)
    : IMEContextWidget(signalHub, parent)
    , d(std::make_unique<Private>())
{
    d->layout = new QVBoxLayout(this);
    d->layout->setContentsMargins(0, 0, 0, 0);
    MakeStandInView();
    d->actions = ViewerActions::Create(nullptr, this, qvtl::QvID::Generate());
    if (signalHub) {
        connect(signalHub.get(), &common::SignalSlotController::SignalTextEditingPause, this, [this] { ++d->pauses; });
        connect(signalHub.get(), &common::SignalSlotController::SignalTextEditingResume, this,
                [this] { ++d->resumes; });
    }
}

// Leaves `layout` null. `MakeStandInView` and `SetViews` dereference it, so a panel built this way
// must take its views through `AdoptViews`.
ViewerPanelWidget::ViewerPanelWidget(const std::shared_ptr<common::SignalSlotController>& signalHub, QWidget* parent,
                                     OwnFormTag)
    : IMEContextWidget(signalHub, parent)
    , d(std::make_unique<Private>())
{
    if (signalHub) {
        connect(signalHub.get(), &common::SignalSlotController::SignalTextEditingPause, this, [this] { ++d->pauses; });
        connect(signalHub.get(), &common::SignalSlotController::SignalTextEditingResume, this,
                [this] { ++d->resumes; });
    }
}

// Accepts null records and records without a widget and skips them when it fills `views`. With no
// widget at all the active view is null.
void ViewerPanelWidget::AdoptViews(const std::vector<std::shared_ptr<View>>& views)
{
    d->records = views;
    d->views.clear();
    for (const auto& record : d->records) {
        if (OpenGLView* view = record ? record->Widget() : nullptr)
            d->views.emplace_back(view);
    }
    d->active = d->views.empty() ? nullptr : d->views.front().data();
}

const std::vector<std::shared_ptr<View>>& ViewerPanelWidget::ViewRecords() const { return d->records; }

void ViewerPanelWidget::SetResponder(const std::shared_ptr<ViewResponder>& responder) { d->responder = responder; }

// Call it after the views are in place. The assignment drops the panel's hold on the previous
// responder.
void ViewerPanelWidget::MakeResponder()
{
    d->responder = std::make_shared<ViewResponder>(this);
    connect(d->responder.get(), &ViewResponder::RequestRender, this, &ViewerPanelWidget::RenderViews);
}

const std::shared_ptr<ViewerActions>& ViewerPanelWidget::ActionsObject() const { return d->actions; }

void ViewerPanelWidget::SetActionsObject(const std::shared_ptr<ViewerActions>& actions) { d->actions = actions; }

// The tool bar receives the actions only in the call that creates them; later calls return the
// same object and leave the tool bar alone.
std::shared_ptr<ViewerActions> ViewerPanelWidget::EnsureActionsObject(ViewerToolBar& toolBar)
{
    if (!d->actions) {
        d->actions = ViewerActions::Create(nullptr, this, qvtl::QvID::Generate());
        toolBar.SetActions(d->actions);
    }
    return d->actions;
}

ViewerPanelWidget::~ViewerPanelWidget()
{
    // The responder first: it must not hear of views going.
    d->responder.reset();
    // Runs before the `QWidget` base destructor deletes the remaining child widgets.
    d->records.clear();
}

void ViewerPanelWidget::MakeStandInView()
{
    auto* view = new OpenGLView(this);
    d->layout->addWidget(view);
    d->views = {view};
    d->active = view;
}

ViewerActions* ViewerPanelWidget::Actions() const { return d->actions.get(); }

const std::vector<QPointer<OpenGLView>>& ViewerPanelWidget::Views() const { return d->views; }

void ViewerPanelWidget::SetViews(const std::vector<std::shared_ptr<View>>& views)
{
    // Dropped first so that the old responder does not act on a half-replaced list of views.
    d->responder.reset();
    for (const auto& view : d->views) {
        if (view && !view->Proxy())
            delete view.data();
    }
    d->records = views;
    d->views.clear();
    for (const auto& record : d->records) {
        if (OpenGLView* view = record->Widget()) {
            d->layout->addWidget(view);
            d->views.emplace_back(view);
        }
    }
    // Also reached when the list has records but none of them has a widget. The panel then has no
    // responder, and `OnMessage` falls back to replaying keys.
    if (d->views.empty()) {
        MakeStandInView();
        return;
    }
    d->active = d->views.front();
    // Exactly the first view is flagged active, matching `active` set above.
    for (const auto& view : d->views)
        view->SetActiveInLayout(view == d->active);
    MakeResponder();
}

// Makes at most one request. If any view has a composition proxy, all such proxies go into a
// single call and other kinds are ignored; otherwise only the first proxy counts. Timeline and
// frame come from the first proxy too: of three views with two composition proxies, those two are
// rendered at the first view's playhead. Without a render manager or a timeline model nothing
// happens.
void ViewerPanelWidget::RenderViews()
{
    std::vector<std::shared_ptr<CompositionProxy>> shots;
    std::shared_ptr<TimelineProxy> first;
    for (const auto& view : d->views) {
        const auto proxy = view ? view->Proxy() : nullptr;
        if (!proxy)
            continue;
        if (!first)
            first = proxy;
        if (auto shot = std::dynamic_pointer_cast<CompositionProxy>(proxy))
            shots.push_back(shot);
    }
    const auto document = first ? first->Document() : nullptr;
    const auto manager = document ? document->RenderManager() : nullptr;
    const auto timeline = first ? std::dynamic_pointer_cast<common::TimelineModel>(first->Model()) : nullptr;
    if (!manager || !timeline)
        return;
    const int frame = timeline->PlayheadFrame();
    if (!shots.empty()) {
        manager->RenderCompositionView(timeline->ID(), frame, shots);
    } else if (auto sequence = std::dynamic_pointer_cast<SequenceProxy>(first)) {
        manager->RenderSequenceView(timeline->ID(), frame, sequence);
    } else if (auto layerView = std::dynamic_pointer_cast<LayerProxy>(first)) {
        const auto layer = layerView->Layer();
        // A layer is rendered at its own relative frame, not at the timeline's playhead frame.
        if (layer)
            manager->RenderLayerView(timeline->ID(), layer->ID(), layerView->LayerRelativeFrame(),
                                     layerView->ActiveViewStateConst().renderOptions.downsample, layerView);
    }
}

OpenGLView* ViewerPanelWidget::ActiveView() const { return d->active; }

// Only stores the view; the active-in-layout flags of the views are not changed here.
void ViewerPanelWidget::SetActiveView(OpenGLView* view) { d->active = view; }

std::shared_ptr<TimelineProxy> ViewerPanelWidget::ActiveProxy() const
{
    return d->active ? d->active->Proxy() : nullptr;
}

const std::shared_ptr<ViewResponder>& ViewerPanelWidget::Responder() const { return d->responder; }

bool ViewerPanelWidget::IsCurrent() const { return d->current; }

// Takes effect at the next `Refresh`; nothing starts or stops here.
void ViewerPanelWidget::SetCurrent(bool current) { d->current = current; }

void ViewerPanelWidget::Refresh()
{
    // The old value is kept so that `OnRenderingEnabled` runs only on the step from off to on. Two
    // refreshes in a row while current, with a model, call it once but update the views both
    // times. Losing the model turns rendering off just as losing the current flag does.
    const bool was = d->rendering;
    d->rendering = d->current && Model() != nullptr;
    if (d->rendering && !was)
        OnRenderingEnabled();
    if (d->rendering) {
        for (const auto& view : d->views) {
            if (view)
                view->update();
        }
    }
}

bool ViewerPanelWidget::IsRendering() const { return d->rendering; }

int ViewerPanelWidget::TextEditingPauses() const { return d->pauses; }

int ViewerPanelWidget::TextEditingResumes() const { return d->resumes; }

void ViewerPanelWidget::OnMessage(const common::Message& message)
{
    // The responder gets the message as it is, without the field filter that `ForwardToResponder`
    // applies.
    if (d->responder) {
        d->responder->OnMessage(message);
        return;
    }
    // Views without a timeline still take the key the text panel left for the viewer.
    const auto model = Model();
    // Only the first view is offered the key. If its widget is gone, the null pointer makes
    // `ReplayPendingKey` return false.
    if (model && !d->views.empty())
        ViewResponder::ReplayPendingKey(message, *model, d->views.front());
}

// Calls the responder's handlers directly instead of its `OnMessage`, because moves and field
// changes are filtered first and two key frame kinds are converted. The casts rely on the
// message's type matching its class.
void ViewerPanelWidget::ForwardToResponder(ViewResponder& responder, const common::Message& message)
{
    switch (message.Type()) {
    case common::MsgInsert: responder.OnInsert(static_cast<const common::InsertMsg&>(message)); break;
    case common::MsgRemove: responder.OnRemove(static_cast<const common::RemoveMsg&>(message)); break;
    case common::MsgMove:
        if (common::DataUtilities::IsRenderRelevantField(static_cast<const common::MoveMsg&>(message).field))
            responder.OnMove();
        break;
    // The braces give `change` its own scope; without them the later case labels would jump past
    // its initialization, which C++ rejects.
    case common::MsgFieldChange: {
        const auto& change = static_cast<const common::FieldChangeMsg&>(message);
        if (common::DataUtilities::IsRenderRelevantField(change.field))
            responder.OnFieldChange(change);
        break;
    }
    case common::MsgPropertyChange:
        responder.OnPropertyChange(static_cast<const common::PropertyChangeMsg&>(message));
        break;
    case common::MsgInsertKeyFrame:
        responder.OnInsertKeyFrame(static_cast<const common::InsertKeyFrameMsg&>(message));
        break;
    case common::MsgRemoveKeyFrame:
        responder.OnRemoveKeyFrame(static_cast<const common::RemoveKeyFrameMsg&>(message));
        break;
    case common::MsgMoveKeyFrame:
        // The handler gets a temporary that ends with this statement, so it has to copy whatever
        // it wants to keep, as `ViewResponder` does with `lastMessage`.
        responder.OnPropertyChange(PropertyChangeOf(static_cast<const common::MoveKeyFrameMsg&>(message)));
        break;
    case common::MsgKeyFrameFieldChange:
        responder.OnPropertyChange(PropertyChangeOf(static_cast<const common::KeyFrameFieldChangeMsg&>(message)));
        break;
    case common::MsgSelectionChanged: responder.OnSelectionChanged(); break;
    default: break;
    }
}

} // namespace kesp::ui::viewer
