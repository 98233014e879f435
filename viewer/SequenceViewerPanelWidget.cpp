/*
 * Shows the editing sequence in a single OpenGL view and keeps the tool bar, playback bar and
 * frame cache tied to it. ModelChanged tears down the old view and connections, then builds the
 * new view and wires it to the playback engine and the document's signals. RenderViews checks
 * whether this viewer may draw and then passes the first view's proxy to the render manager.
 * Messages and key presses arrive at the panel and are handed on to the responder and the view.
 * Most paths start from FirstProxy, so a panel without a view or a sequence proxy does nothing
 * there.
 */
#include "viewer/SequenceViewerPanelWidget.h"

#include "common/DataType.h"
#include "common/EditingViewerData.h"
#include "common/FieldChangeMsg.h"
#include "common/KespSignals.h"
#include "common/TimelineModel.h"
#include "common/TovelPlaybackData.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/media/MediaPath.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/project/ProjectMetadata.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/tovel/Tovel.h"
#include "engines/tovel/TovelPlayback.h"
#include "render/RenderCache.h"
#include "render/RenderManager.h"
#include "render/TimelineProxies.h"
#include "timeline/PlaybackEngine.h"
#include "viewer/CompositionViewerPanelWidget.h"
#include "viewer/OpenGLView.h"
#include "viewer/ViewResponder.h"
#include "viewer/actions/ViewerActions.h"
#include "viewer/camera/CameraController.h"
#include "viewer/editingview/RenderEditingViewJob.h"
#include "viewer/panels/ViewerToolBar.h"
#include "viewer/playback/PlaybackWidget.h"
#include "viewer/tools/ToolMode.h"
#include "viewer/view/View.h"

#include <boost/any.hpp>

#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>

namespace kesp::ui::viewer {

namespace {

constexpr int kToolModeKey = 4700;
constexpr int kVisibleViewerKey = 4708;
// While the project stores this value under kVisibleViewerKey, RenderViews leaves this viewer
// undrawn.
constexpr int kLayerViewerType = 512;
constexpr int kDefaultTool = 1001;
constexpr int kEditingViewMode = ViewerModeEditing;

/// The sequence is the current timeline: the project's keys 11000 and 11001 name it.
bool IsCurrentSequence(const std::shared_ptr<ledra::Project>& project)
{
    // The sequence is checked here because the last comparison below dereferences it.
    if (!project || !project->Sequence())
        return false;
    const auto& metadata = project->Metadata();
    const auto& owner = project->ID();
    return metadata.HasIntegerValue(owner, 11000) && metadata.IntegerValue(owner, 11000) == common::TypeSequence
        && metadata.HasQvIDValue(owner, 11001) && metadata.QvIDValue(owner, 11001) == project->Sequence()->ID();
}

} // namespace

// Extends the form struct, so the widgets the form builder returns can be assigned in one step
// while the members below keep their own values.
struct SequenceViewerPanelWidget::Private : ViewerForm {
    // A QPointer, because the view can be destroyed elsewhere; it then reads as null instead of
    // dangling.
    QPointer<QWidget> central;
    std::vector<QMetaObject::Connection> engineConnections;
    std::vector<QMetaObject::Connection> documentConnections;
};

SequenceViewerPanelWidget::SequenceViewerPanelWidget(const std::shared_ptr<common::SignalSlotController>& signalHub,
                                                     QWidget* parent)
    : ViewerPanelWidget(signalHub, parent, OwnFormTag())
    , d(std::make_unique<Private>())
{
    // Assigns just the ViewerForm base part. It has to come before the next line, which
    // dereferences the tool bar it supplies.
    static_cast<ViewerForm&>(*d) = BuildViewerForm(*this, QStringLiteral("SequenceViewerPanelWidget"));
    ConnectToolBarToFirstView(*d->widgetToolbar, *this);
}

SequenceViewerPanelWidget::~SequenceViewerPanelWidget()
{
    // The connected handlers use this panel and its views, so they are cut before anything is
    // taken apart. Qt itself would drop them only in the QObject destructor, after this class's
    // members are gone.
    for (const auto& connection : d->engineConnections)
        disconnect(connection);
    for (const auto& connection : d->documentConnections)
        disconnect(connection);
    SetResponder(nullptr);
    AdoptViews({});
    // Does nothing when the view is already gone, since the QPointer then gives null.
    delete d->central.data();
    Detach();
}

ViewerToolBar* SequenceViewerPanelWidget::ToolBar() const { return d->widgetToolbar; }

PlaybackWidget* SequenceViewerPanelWidget::Playback() const { return d->widgetPlayback; }

QWidget* SequenceViewerPanelWidget::CentralWidget() const { return d->central; }

// Null when there is no view, when the view's widget is gone, or when its proxy is not a
// SequenceProxy. A non-null result therefore also means that Views() has a usable first entry.
std::shared_ptr<SequenceProxy> SequenceViewerPanelWidget::FirstProxy() const
{
    const auto& views = Views();
    return views.empty() || !views.front() ? nullptr : std::dynamic_pointer_cast<SequenceProxy>(views.front()->Proxy());
}

// Rebuilds the panel for a new model in a fixed order: drop the old views and connections, create
// the view, then attach actions, playback bar and signals. The old parts go first even when the
// new model is null, so no handler of the old engine stays connected.
void SequenceViewerPanelWidget::ModelChanged(const std::shared_ptr<common::CommonModel>& oldModel,
                                             const std::shared_ptr<common::CommonModel>& newModel)
{
    const NoContextLeftCurrent keepNone;
    AdoptViews({});
    ClearViewArea(*d->gridLayout, d->dummyWidget, d->central);
    for (const auto& connection : d->engineConnections)
        disconnect(connection);
    d->engineConnections.clear();
    // Document connections are made further down only for a non-null model, so a call without an
    // old model normally has none to drop.
    if (oldModel) {
        for (const auto& connection : d->documentConnections)
            disconnect(connection);
        d->documentConnections.clear();
    }
    // Without a model the actions, playback bar and responder are released too, and the panel
    // stays without a view until the next call.
    if (!newModel) {
        if (const auto& actions = ActionsObject())
            actions->Detach();
        d->widgetPlayback->Detach();
        SetResponder(nullptr);
        return;
    }
    const auto document = newModel->Document();
    const auto actions = EnsureActionsObject(*d->widgetToolbar);
    const auto record = View::CreateSequenceView(newModel, this);
    AdoptViews({record});
    OpenGLView* view = record->Widget();
    const auto& project = newModel->Project();
    // The same tool code goes to the view and later to CheckTool, so the checked action matches
    // the installed tool. Without a project it is 1001.
    const int tool =
        project ? project->Metadata().GetOrSetIntegerValue(project->ID(), kToolModeKey, kDefaultTool) : kDefaultTool;
    if (view) {
        view->SetToolMode(tool, true);
        CheckToolActionsOf(*view, actions);
        d->gridLayout->addWidget(view, 0, 1, 1, 1);
        d->central = view;
    }
    MakeResponder();
    RenderViews();

    // The playback bar and the actions follow timelines with a playhead; the editing sequence's
    // model is one only when the sequence views provide it.
    const auto timeline = std::dynamic_pointer_cast<common::TimelineModel>(newModel);
    // For a model that is not a TimelineModel the cast gives null; the actions and the playback
    // bar then get no model here, but are still connected to each other and to the panel.
    if (timeline)
        actions->SetModel(timeline);
    if (const auto proxy = ActiveProxy())
        actions->SetTimelineProxy(proxy);
    actions->CheckTool(tool);
    if (timeline)
        d->widgetPlayback->SetModel(timeline);
    d->widgetPlayback->SetActions(actions);
    d->widgetPlayback->SetPanel(this);
    // The handlers look the first view up again when the signal arrives instead of capturing it,
    // because the widget may be gone by then. An error puts its text over the view and a success
    // clears it.
    if (const auto engine = d->widgetPlayback->Engine()) {
        d->engineConnections.push_back(
            connect(engine.get(), &common::PlaybackEngine::Error, this, [this](const QString& text) {
                if (!Views().empty() && Views().front())
                    Views().front()->SetOverlayMessage(text);
            }));
        d->engineConnections.push_back(connect(engine.get(), &common::PlaybackEngine::Success, this, [this] {
            if (!Views().empty() && Views().front())
                Views().front()->SetOverlayMessage(QString());
        }));
    }
    if (document && document->Signals()) {
        const auto hub = document->Signals();
        // The automatic request caches with mode 0; the manual one uses mode 2 when inOutArea is
        // true and mode 1 otherwise.
        d->documentConnections.push_back(
            connect(hub.get(), &common::KespSignals::RequestTimelineAutoCache, this, [this] { CacheFrames(0); }));
        d->documentConnections.push_back(connect(hub.get(), &common::KespSignals::RequestTimelineManualCache, this,
                                                 [this](bool inOutArea) { CacheFrames(inOutArea ? 2 : 1); }));
    }
    // Makes the proxy's own position the active one of the current layout before the view is
    // marked active and the proxy is announced.
    if (const auto proxy = FirstProxy()) {
        auto& state = proxy->PanelState();
        state.SetActivePositionInLayout(state.Layout(), proxy->ActivePosition());
        if (view) {
            view->SetActiveInLayout(true);
            SetActiveView(view);
        }
        PostActiveProxy(newModel, proxy);
    }
    if (document && document->Tovel() && project && project->Sequence())
        document->Tovel()->Playback()->Initialize(project, project->Sequence());
}

// Returns without drawing unless all conditions hold, so callers may call it at any time. The
// editing view is requested without a frame number, the sequence view with one.
void SequenceViewerPanelWidget::RenderViews()
{
    const NoContextLeftCurrent keepNone;
    const auto proxy = FirstProxy();
    if (!proxy || !IsRendering())
        return;
    const auto model = Model();
    const auto project = model ? model->Project() : nullptr;
    if (!IsCurrentSequence(project))
        return;
    const auto& metadata = project->Metadata();
    // A project that has no value under this key is not drawn either.
    if (!metadata.HasIntegerValue(project->ID(), kVisibleViewerKey)
        || metadata.IntegerValue(project->ID(), kVisibleViewerKey) == kLayerViewerType)
        return;
    const auto document = model->Document();
    const auto manager = document ? document->RenderManager() : nullptr;
    if (!manager)
        return;
    if (proxy->EditingViewerMode() == kEditingViewMode) {
        manager->RenderEditingView(proxy);
        return;
    }
    // front() is valid here because FirstProxy returned a proxy. The camera controller is created
    // on the first sequence render that finds none.
    OpenGLView* view = Views().front();
    if (view && !view->Controller())
        CreateCameraController(proxy);
    const auto timeline = std::dynamic_pointer_cast<common::TimelineModel>(model);
    // A timeline model supplies its playhead, so with the playhead at 120 frame 120 is requested;
    // otherwise the sequence's own current frame is used.
    const int frame = timeline ? timeline->PlayheadFrame() : project->Sequence()->CurrentFrame();
    manager->RenderSequenceView(project->Sequence()->ID(), frame, proxy);
}

void SequenceViewerPanelWidget::OnRenderingEnabled() { RenderViews(); }

void SequenceViewerPanelWidget::CacheFrames(int mode)
{
    const auto proxy = FirstProxy();
    const auto model = Model();
    const auto project = model ? model->Project() : nullptr;
    const auto document = model ? model->Document() : nullptr;
    const auto manager = document ? document->RenderManager() : nullptr;
    if (!proxy || !project || !project->Sequence() || !manager || !manager->Cache().IsAvailable())
        return;
    // Mode 0 passes no window, while modes 1 and 2 pass the panel's top-level window.
    manager->Cache().CacheSequence(project->Sequence(), proxy, mode, mode == 0 ? nullptr : window());
}

// Handles a few field changes itself and then forwards the message, whatever its type, to the
// responder if there is one.
void SequenceViewerPanelWidget::OnMessage(const common::Message& message)
{
    const NoContextLeftCurrent keepNone;
    if (message.Type() == common::MsgFieldChange) {
        const auto& change = static_cast<const common::FieldChangeMsg&>(message);
        if (change.field == 2807 || change.field == 2903) {
            // any_cast needs exactly this pointer type: a shared pointer to a derived asset class
            // would throw boost::bad_any_cast.
            const auto asset = boost::any_cast<std::shared_ptr<ledra::AbstractAsset>>(change.object);
            const ledra::MediaPath path = MediaPathOfAsset(asset);
            const auto model = Model();
            const auto document = model ? model->Document() : nullptr;
            // Drops the pixel data held for the asset's file; an asset that gives an empty path is
            // skipped.
            if (!path.IsEmpty() && document && document->RenderManager())
                document->RenderManager()->RemovePixelData(path);
        } else if (change.field == 5560) {
            const auto data = boost::any_cast<std::shared_ptr<timeline::TovelPlaybackData>>(change.object);
            OpenGLView* view = Views().empty() ? nullptr : Views().front().data();
            // State 1 starts the view's playback timings and state 2 clears its playing flag;
            // other states change nothing here.
            if (view && data && data->state == 1)
                view->StartPlaybackTimings();
            else if (view && data && data->state == 2)
                view->SetPlaying(false);
        }
    }
    if (const auto& responder = Responder())
        ForwardToResponder(*responder, message);
}

void SequenceViewerPanelWidget::keyPressEvent(QKeyEvent* event)
{
    // The view gets the key synchronously, and the base handler runs afterwards whether or not the
    // view used it.
    if (d->central)
        QCoreApplication::sendEvent(d->central, event);
    QWidget::keyPressEvent(event);
}

QVariant SequenceViewerPanelWidget::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // The base class's answer is worked out first and passed in along with the view.
    return AnswerInputMethodQuery(*this, query, d->central, QWidget::inputMethodQuery(query));
}

} // namespace kesp::ui::viewer
