#include "viewer/SequenceViewerPanelWidget.h"

#include "app/KespDocument.h"
#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertKeyFrameMsg.h"
#include "common/InsertMsg.h"
#include "common/KespSignals.h"
#include "common/KeyFrameFieldChangeMsg.h"
#include "common/MoveKeyFrameMsg.h"
#include "common/MoveMsg.h"
#include "common/PropertyChangeMsg.h"
#include "common/RemoveKeyFrameMsg.h"
#include "common/RemoveMsg.h"
#include "common/TimelineModel.h"
#include "engines/ledra/media/MediaPath.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/project/ProjectMetadata.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "render/RenderCache.h"
#include "render/RenderManager.h"
#include "timeline/PlaybackEngine.h"
#include "timeline/TovelPlaybackData.h"
#include "viewer/CompositionViewerPanelWidget.h"
#include "viewer/OpenGLView.h"
#include "viewer/TimelineProxies.h"
#include "viewer/ViewResponder.h"
#include "viewer/actions/ViewerActions.h"
#include "viewer/camera/CameraController.h"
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
constexpr int kLayerViewerType = 512;
constexpr int kDefaultTool = 1001;
constexpr int kSequenceKind = 1200;
constexpr int kEditingViewMode = 1001;

/// The sequence is the current timeline: the project's keys 11000 and 11001 name it.
bool IsCurrentSequence(const std::shared_ptr<ledra::Project>& project)
{
    if (!project || !project->Sequence())
        return false;
    const auto& metadata = project->Metadata();
    const auto& owner = project->ID();
    return metadata.HasIntegerValue(owner, 11000) && metadata.IntegerValue(owner, 11000) == kSequenceKind
        && metadata.HasQvIDValue(owner, 11001) && metadata.QvIDValue(owner, 11001) == project->Sequence()->ID();
}

} // namespace

struct SequenceViewerPanelWidget::Private {
    QGridLayout* gridLayout = nullptr;
    ViewerToolBar* widgetToolbar = nullptr;
    QLabel* dummyWidget = nullptr;
    PlaybackWidget* widgetPlayback = nullptr;
    QPointer<QWidget> central;
    std::vector<QMetaObject::Connection> engineConnections;
    std::vector<QMetaObject::Connection> documentConnections;
};

SequenceViewerPanelWidget::SequenceViewerPanelWidget(const std::shared_ptr<common::SignalSlotController>& signalHub,
                                                     QWidget* parent)
    : ViewerPanelWidget(signalHub, parent, OwnFormTag())
    , d(std::make_unique<Private>())
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("SequenceViewerPanelWidget"));
    resize(399, 310);
    setProperty("fill-background", QStringLiteral("panel"));
    d->gridLayout = new QGridLayout(this);
    d->gridLayout->setObjectName(QStringLiteral("gridLayout"));
    d->gridLayout->setSpacing(0);
    d->gridLayout->setContentsMargins(0, 0, 0, 0);
    d->widgetToolbar = new ViewerToolBar(this);
    d->widgetToolbar->setObjectName(QStringLiteral("widgetToolbar"));
    d->gridLayout->addWidget(d->widgetToolbar, 0, 0, 1, 1);
    d->dummyWidget = new QLabel(this);
    d->dummyWidget->setObjectName(QStringLiteral("dummyWidget"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setRetainSizeWhenHidden(d->dummyWidget->sizePolicy().retainSizeWhenHidden());
    d->dummyWidget->setSizePolicy(policy);
    d->dummyWidget->setText(QStringLiteral("<dummy widget. will be replaced at runtime>"));
    d->dummyWidget->setAlignment(Qt::AlignCenter);
    d->gridLayout->addWidget(d->dummyWidget, 0, 1, 1, 1);
    d->widgetPlayback = new PlaybackWidget(this);
    d->widgetPlayback->setObjectName(QStringLiteral("widgetPlayback"));
    d->gridLayout->addWidget(d->widgetPlayback, 1, 1, 1, 1);
    setFocusPolicy(Qt::ClickFocus);

    connect(d->widgetToolbar, &ViewerToolBar::ToolModeChanged, this, [this](ViewerToolMode mode) {
        if (!Views().empty() && Views().front())
            Views().front()->SetToolMode(mode, true);
    });
    connect(d->widgetToolbar, &ViewerToolBar::ToolModeButtonWasDoubleClicked, this, [this](ViewerToolMode mode) {
        if (Views().empty() || !Views().front())
            return;
        const auto& tool = Views().front()->CurrentToolMode();
        if (tool && tool->Mode() == mode)
            tool->ToolButtonDoubleClicked();
    });
}

SequenceViewerPanelWidget::~SequenceViewerPanelWidget()
{
    for (const auto& connection : d->engineConnections)
        disconnect(connection);
    for (const auto& connection : d->documentConnections)
        disconnect(connection);
    SetResponder(nullptr);
    AdoptViews({});
    delete d->central.data();
    Detach();
}

ViewerToolBar* SequenceViewerPanelWidget::ToolBar() const { return d->widgetToolbar; }

PlaybackWidget* SequenceViewerPanelWidget::Playback() const { return d->widgetPlayback; }

QWidget* SequenceViewerPanelWidget::CentralWidget() const { return d->central; }

std::shared_ptr<SequenceProxy> SequenceViewerPanelWidget::FirstProxy() const
{
    const auto& views = Views();
    return views.empty() || !views.front() ? nullptr : std::dynamic_pointer_cast<SequenceProxy>(views.front()->Proxy());
}

void SequenceViewerPanelWidget::ModelChanged(const std::shared_ptr<common::CommonModel>& oldModel,
                                             const std::shared_ptr<common::CommonModel>& newModel)
{
    AdoptViews({});
    if (d->dummyWidget) {
        d->gridLayout->removeWidget(d->dummyWidget);
        delete d->dummyWidget;
        d->dummyWidget = nullptr;
    }
    if (d->central) {
        d->gridLayout->removeWidget(d->central);
        delete d->central.data();
    }
    for (const auto& connection : d->engineConnections)
        disconnect(connection);
    d->engineConnections.clear();
    if (oldModel) {
        for (const auto& connection : d->documentConnections)
            disconnect(connection);
        d->documentConnections.clear();
    }
    if (!newModel) {
        if (const auto& actions = ActionsObject())
            actions->Detach();
        d->widgetPlayback->Detach();
        SetResponder(nullptr);
        return;
    }
    const auto document = newModel->Document();
    if (!ActionsObject()) {
        SetActionsObject(ViewerActions::Create(document, this, qvtl::QvID::Generate()));
        d->widgetToolbar->SetActions(ActionsObject());
    }
    const auto actions = ActionsObject();
    const auto record = View::CreateSequenceView(newModel, this);
    AdoptViews({record});
    OpenGLView* view = record->Widget();
    const auto& project = newModel->Project();
    const int tool =
        project ? project->Metadata().GetOrSetIntegerValue(project->ID(), kToolModeKey, kDefaultTool) : kDefaultTool;
    if (view) {
        view->SetToolMode(tool, true);
        connect(view, &OpenGLView::SignalToolModeChanged, actions.get(),
                [weak = std::weak_ptr<ViewerActions>(actions)](ViewerToolMode mode) {
                    if (const auto locked = weak.lock())
                        locked->CheckToolAction(mode);
                });
        d->gridLayout->addWidget(view, 0, 1, 1, 1);
        d->central = view;
    }
    auto responder = std::make_shared<ViewResponder>(this);
    connect(responder.get(), &ViewResponder::RequestRender, this, &SequenceViewerPanelWidget::RenderViews);
    SetResponder(responder);
    RenderViews();

    // The playback bar and the actions follow timelines with a playhead; the editing sequence's
    // model is one only when the sequence views provide it.
    const auto timeline = std::dynamic_pointer_cast<common::TimelineModel>(newModel);
    if (timeline)
        actions->SetModel(timeline);
    if (const auto proxy = ActiveProxy())
        actions->SetTimelineProxy(proxy);
    actions->CheckTool(tool);
    if (timeline)
        d->widgetPlayback->SetModel(timeline);
    d->widgetPlayback->SetActions(actions);
    d->widgetPlayback->SetPanel(this);
    if (const auto engine = d->widgetPlayback->Engine()) {
        d->engineConnections.push_back(
            connect(engine.get(), &timeline::PlaybackEngine::Error, this, [this](const QString& text) {
                if (!Views().empty() && Views().front())
                    Views().front()->SetOverlayMessage(text);
            }));
        d->engineConnections.push_back(connect(engine.get(), &timeline::PlaybackEngine::Success, this, [this] {
            if (!Views().empty() && Views().front())
                Views().front()->SetOverlayMessage(QString());
        }));
    }
    if (document && document->Signals()) {
        const auto hub = document->Signals();
        d->documentConnections.push_back(
            connect(hub.get(), &common::KespSignals::RequestTimelineAutoCache, this, [this] { CacheFrames(0); }));
        d->documentConnections.push_back(connect(hub.get(), &common::KespSignals::RequestTimelineManualCache, this,
                                                 [this](bool inOutArea) { CacheFrames(inOutArea ? 2 : 1); }));
    }
    if (const auto proxy = FirstProxy()) {
        auto& state = proxy->PanelState();
        state.SetActivePositionInLayout(state.Layout(), proxy->ActivePosition());
        if (view) {
            view->SetActiveInLayout(true);
            SetActiveView(view);
        }
        common::FieldChangeMsg message;
        message.type = 2204;
        message.id = project ? project->ID() : qvtl::QvID::Null();
        message.object = std::static_pointer_cast<TimelineProxy>(proxy);
        message.field = 1710;
        message.marker = 1;
        message.broadcast = true;
        newModel->Notify(message);
    }
}

void SequenceViewerPanelWidget::RenderViews()
{
    const auto proxy = FirstProxy();
    if (!proxy || !IsRendering())
        return;
    const auto model = Model();
    const auto project = model ? model->Project() : nullptr;
    if (!IsCurrentSequence(project))
        return;
    const auto& metadata = project->Metadata();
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
    OpenGLView* view = Views().front();
    if (view && !view->Controller())
        CreateCameraController(proxy);
    const auto timeline = std::dynamic_pointer_cast<common::TimelineModel>(model);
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
    manager->Cache().CacheSequence(project->Sequence(), proxy, mode, mode == 0 ? nullptr : window());
}

void SequenceViewerPanelWidget::OnMessage(const common::Message& message)
{
    const auto& responder = Responder();
    switch (message.Type()) {
    case common::MsgInsert:
        if (responder)
            responder->OnInsert(static_cast<const common::InsertMsg&>(message));
        break;
    case common::MsgRemove:
        if (responder)
            responder->OnRemove(static_cast<const common::RemoveMsg&>(message));
        break;
    case common::MsgMove:
        if (responder
            && common::DataUtilities::IsRenderRelevantField(static_cast<const common::MoveMsg&>(message).field))
            responder->OnMove();
        break;
    case common::MsgFieldChange: {
        const auto& change = static_cast<const common::FieldChangeMsg&>(message);
        if (change.field == 2807 || change.field == 2903) {
            const auto asset = boost::any_cast<std::shared_ptr<ledra::AbstractAsset>>(change.object);
            const ledra::MediaPath path = MediaPathOfAsset(asset);
            const auto model = Model();
            const auto document = model ? model->Document() : nullptr;
            if (!path.IsEmpty() && document && document->RenderManager())
                document->RenderManager()->RemovePixelData(path);
        } else if (change.field == 5560) {
            const auto data = boost::any_cast<std::shared_ptr<timeline::TovelPlaybackData>>(change.object);
            OpenGLView* view = Views().empty() ? nullptr : Views().front().data();
            if (view && data && data->state == 1)
                view->StartPlaybackTimings();
            else if (view && data && data->state == 2)
                view->SetPlaying(false);
        }
        if (responder && common::DataUtilities::IsRenderRelevantField(change.field))
            responder->OnFieldChange(change);
        // Views without a timeline still take the key the text panel left for the viewer.
        break;
    }
    case common::MsgPropertyChange:
        if (responder)
            responder->OnPropertyChange(static_cast<const common::PropertyChangeMsg&>(message));
        break;
    case common::MsgInsertKeyFrame:
        if (responder)
            responder->OnInsertKeyFrame(static_cast<const common::InsertKeyFrameMsg&>(message));
        break;
    case common::MsgRemoveKeyFrame:
        if (responder)
            responder->OnRemoveKeyFrame(static_cast<const common::RemoveKeyFrameMsg&>(message));
        break;
    case common::MsgMoveKeyFrame:
    case common::MsgKeyFrameFieldChange: {
        common::PropertyChangeMsg change;
        if (message.Type() == common::MsgMoveKeyFrame) {
            const auto& move = static_cast<const common::MoveKeyFrameMsg&>(message);
            change.type = move.type;
            change.object = move.object;
            change.property = move.property;
        } else {
            const auto& field = static_cast<const common::KeyFrameFieldChangeMsg&>(message);
            change.type = field.type;
            change.object = field.object;
            change.property = field.property;
        }
        change.id = common::DataUtilities::ObjectID(change.type, change.object);
        change.marker = 1;
        if (responder)
            responder->OnPropertyChange(change);
        break;
    }
    case common::MsgSelectionChanged:
        if (responder)
            responder->OnSelectionChanged();
        break;
    default: break;
    }
}

void SequenceViewerPanelWidget::keyPressEvent(QKeyEvent* event)
{
    if (d->central)
        QCoreApplication::sendEvent(d->central, event);
    QWidget::keyPressEvent(event);
}

QVariant SequenceViewerPanelWidget::inputMethodQuery(Qt::InputMethodQuery query) const
{
    return AnswerInputMethodQuery(*this, query, d->central, QWidget::inputMethodQuery(query));
}

} // namespace kesp::ui::viewer
