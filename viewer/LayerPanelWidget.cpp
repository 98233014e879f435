/*
 * Builds the layer viewer's page and keeps its one view in step with the shot's selection.
 * ModelChanged replaces the view record, joins toolbar, actions and playback to it and ends in
 * UpdateFromSelection, which picks the layer to show and words the breadcrumb. SetLayer hands that
 * layer to the proxy, the playback bar and the actions, and RenderViews asks the render manager
 * for its frame. OnMessage leads later selection, field and removal changes back into the same
 * path. The proxy is reached through the first view record, so it is empty from AdoptViews({})
 * until the next record is adopted.
 */
#include "viewer/LayerPanelWidget.h"

#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/RemoveMsg.h"
#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "engines/glarn/view/GlarnCanvas.h"
#include "engines/glarn/view/GlarnView.h"
#include "engines/kivo/ElidedLabel.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/project/ProjectMetadata.h"
#include "qvtl/gl/QvTexture.h"
#include "render/RenderManager.h"
#include "render/TimelineProxies.h"
#include "viewer/CompositionViewerPanelWidget.h"
#include "viewer/OpenGLView.h"
#include "viewer/ViewResponder.h"
#include "viewer/actions/ViewerActions.h"
#include "viewer/panels/ViewerToolBar.h"
#include "viewer/playback/PlaybackWidget.h"
#include "viewer/tools/ToolMode.h"
#include "viewer/view/View.h"
#include "widgets/StackedWidget.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QVariant>

namespace kesp::ui::viewer {

namespace {

constexpr int kLayerToolModeKey = 6100;
constexpr int kVisibleViewerKey = 4708;
constexpr int kLayerViewerType = 512;
constexpr int kDefaultTool = 1001;

// OnMessage stops inserts and removals of other kinds here, so those do not reach the responder.
bool IsLayerKind(int kind)
{
    return kind == 1500 || kind == 1600 || kind == 1602 || kind == 1604 || kind == 2400 || kind == 2401;
}

// Texts are looked up under the plain context "LayerPanelWidget". The class's own tr() would use
// the name with its namespaces, so translation entries must be filed under this one.
QString Tr(const char* text) { return QCoreApplication::translate("LayerPanelWidget", text); }

} // namespace

struct LayerPanelWidget::Private {
    QVBoxLayout* verticalLayout = nullptr;
    common::StackedWidget* stackedWidget = nullptr;
    QWidget* pageLayer = nullptr;
    QGridLayout* gridLayout = nullptr;
    PlaybackWidget* widgetPlayback = nullptr;
    QLabel* dummyWidget = nullptr;
    kivo::ElidedLabel* labelBreadCrumbTrail = nullptr;
    ViewerToolBar* widgetToolbar = nullptr;
    QWidget* pageNoLayer = nullptr;
    // Guarded, so CentralWidget() answers null once the view widget has been deleted.
    QPointer<QWidget> central;
    /// The breadcrumb says why nothing is shown ("Multiple Selection", "Invalid Layer Type"); a
    /// cleared selection keeps that.
    bool keepStatus = false;
};

LayerPanelWidget::LayerPanelWidget(QWidget* parent)
    : ViewerPanelWidget(nullptr, parent, OwnFormTag())
    , d(std::make_unique<Private>())
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("LayerPanelWidget"));
    resize(621, 391);
    setProperty("fill-background", QStringLiteral("panel"));
    d->verticalLayout = new QVBoxLayout(this);
    d->verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    d->verticalLayout->setSpacing(0);
    d->verticalLayout->setContentsMargins(0, 4, 0, 0);
    d->stackedWidget = new common::StackedWidget(this);
    d->stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    d->pageLayer = new QWidget();
    d->pageLayer->setObjectName(QStringLiteral("pageLayer"));
    d->gridLayout = new QGridLayout(d->pageLayer);
    d->gridLayout->setObjectName(QStringLiteral("gridLayout"));
    d->gridLayout->setHorizontalSpacing(4);
    d->gridLayout->setVerticalSpacing(0);
    d->gridLayout->setContentsMargins(0, 0, 0, 0);
    d->widgetToolbar = new ViewerToolBar(d->pageLayer);
    d->widgetToolbar->setObjectName(QStringLiteral("widgetToolbar"));
    // The toolbar takes column 0 beside rows 0 and 1. Column 1 holds the breadcrumb in row 0, the
    // view in row 1 and the playback bar in row 2.
    d->gridLayout->addWidget(d->widgetToolbar, 0, 0, 2, 1);
    d->labelBreadCrumbTrail = new kivo::ElidedLabel(d->pageLayer);
    d->labelBreadCrumbTrail->setObjectName(QStringLiteral("labelBreadCrumbTrail"));
    // With the horizontal hint ignored, a long shot or layer name cannot widen the panel.
    d->labelBreadCrumbTrail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    d->labelBreadCrumbTrail->setText(QStringLiteral("<breadcrumb>"));
    d->gridLayout->addWidget(d->labelBreadCrumbTrail, 0, 1, 1, 1);
    d->dummyWidget = new QLabel(d->pageLayer);
    d->dummyWidget->setObjectName(QStringLiteral("dummyWidget"));
    d->dummyWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    d->dummyWidget->setText(QStringLiteral("<dummy widget. will be replaced at runtime>"));
    d->dummyWidget->setAlignment(Qt::AlignCenter);
    // Holds cell (1, 1), the one into which ModelChanged later puts the view.
    d->gridLayout->addWidget(d->dummyWidget, 1, 1, 1, 1);
    d->widgetPlayback = new PlaybackWidget(d->pageLayer);
    d->widgetPlayback->setObjectName(QStringLiteral("widgetPlayback"));
    d->gridLayout->addWidget(d->widgetPlayback, 2, 1, 1, 1);
    // Row 1 alone stretches, so extra height goes to the view and not to the breadcrumb or the
    // playback bar.
    d->gridLayout->setRowStretch(1, 1);
    d->stackedWidget->addWidget(d->pageLayer);
    d->pageNoLayer = new QWidget();
    d->pageNoLayer->setObjectName(QStringLiteral("pageNoLayer"));
    d->stackedWidget->addWidget(d->pageNoLayer);
    d->stackedWidget->setCurrentIndex(0);
    d->verticalLayout->addWidget(d->stackedWidget);
    setFocusPolicy(Qt::ClickFocus);

    ConnectToolBarToFirstView(*d->widgetToolbar, *this);
}

// Lets go of the responder before the views, the reverse of the order in which ModelChanged sets
// them up. The private data still exists during these calls.
LayerPanelWidget::~LayerPanelWidget()
{
    SetResponder(nullptr);
    AdoptViews({});
    Detach();
}

QString LayerPanelWidget::BreadcrumbText() const { return d->labelBreadCrumbTrail->text(); }

kivo::ElidedLabel* LayerPanelWidget::Breadcrumb() const { return d->labelBreadCrumbTrail; }

ViewerToolBar* LayerPanelWidget::ToolBar() const { return d->widgetToolbar; }

PlaybackWidget* LayerPanelWidget::Playback() const { return d->widgetPlayback; }

QWidget* LayerPanelWidget::CentralWidget() const { return d->central; }

// Empty when there is no view record, when the first one is null, or when its proxy is not a
// LayerProxy. Callers have to test for it.
std::shared_ptr<LayerProxy> LayerPanelWidget::Proxy() const
{
    const auto& views = Views();
    return views.empty() || !views.front() ? nullptr : std::dynamic_pointer_cast<LayerProxy>(views.front()->Proxy());
}

// The old view goes first, whatever the new model is. A null model then detaches the controls and
// leaves the panel empty. A model of another type throws, by which time the old view has already
// gone.
void LayerPanelWidget::ModelChanged(const std::shared_ptr<common::CommonModel>&,
                                    const std::shared_ptr<common::CommonModel>& newModel)
{
    // Declared before the other locals, so its destructor runs after theirs on each way out.
    const NoContextLeftCurrent keepNone;
    AdoptViews({});
    ClearViewArea(*d->gridLayout, d->dummyWidget, d->central);
    const auto model = std::dynamic_pointer_cast<composition::CompositionModel>(newModel);
    if (!model) {
        if (newModel)
            throw std::invalid_argument("unsupported model type");
        if (const auto& actions = ActionsObject())
            actions->Detach();
        d->widgetPlayback->Detach();
        SetResponder(nullptr);
        return;
    }
    const auto document = model->Document();
    const auto actions = EnsureActionsObject(*d->widgetToolbar);
    const auto record = View::CreateLayerView(model, this);
    AdoptViews({record});
    OpenGLView* view = record->Widget();
    const auto& project = model->Project();
    // The tool is remembered per project under key 6100, the key OpenGLView reads for proxies of
    // type 2. Without a project it is 1001.
    const int tool = project ? project->Metadata().GetOrSetIntegerValue(project->ID(), kLayerToolModeKey, kDefaultTool)
                             : kDefaultTool;
    if (view) {
        view->SetToolMode(tool, true);
        CheckToolActionsOf(*view, actions);
        d->gridLayout->addWidget(view, 1, 1, 1, 1);
        d->central = view;
    }
    MakeResponder();
    RenderViews();
    actions->SetModel(model);
    const auto proxy = Proxy();
    if (proxy)
        actions->SetTimelineProxy(proxy);
    actions->CheckTool(tool);
    d->widgetPlayback->SetModel(model);
    d->widgetPlayback->SetActions(actions);
    d->widgetPlayback->SetPanel(this);
    if (proxy) {
        // RenderViews finds the downsample through the layout's active position, so that position
        // must be the proxy's own before a frame is asked for.
        auto& state = proxy->PanelState();
        state.SetActivePositionInLayout(state.Layout(), proxy->ActivePosition());
        if (view) {
            view->SetActiveInLayout(true);
            SetActiveView(view);
        }
        PostActiveProxy(model, proxy);
    }
    if (view)
        view->SetPaintingEnabled(false);
    // Painting and controls start switched off, as with no layer. UpdateFromSelection turns them
    // on through SetLayer if the selection holds a layer that can be shown.
    SetLayerControlsEnabled(false);
    UpdateFromSelection(model);
}

// A shot named "Shot 1" with status "Sky" gives "Shot 1 > Sky". Both values go through one arg
// call, so a "%2" inside the shot's name is not taken for a place marker.
void LayerPanelWidget::SetBreadcrumb(const QString& status, const std::shared_ptr<common::CommonModel>& model)
{
    const auto shot = std::dynamic_pointer_cast<composition::CompositionModel>(model);
    const auto composition = shot ? shot->Composition() : nullptr;
    const QString name = composition ? QString::fromStdWString(composition->Name()) : Tr("No Composite Shot Selected");
    d->labelBreadCrumbTrail->setText(QStringLiteral("%1 > %2").arg(name, status));
}

// Does nothing for a model that is not a shot. An empty selection leaves a layer that is already
// shown in place; it can only change the breadcrumb of a panel that shows none.
void LayerPanelWidget::UpdateFromSelection(const std::shared_ptr<common::CommonModel>& model)
{
    const auto shot = std::dynamic_pointer_cast<composition::CompositionModel>(model);
    if (!shot)
        return;
    const auto proxy = Proxy();
    const auto selected = shot->SelectionLayers();
    // Example: selecting two layers clears the shown one and sets keepStatus. If the selection is
    // then emptied, the test fails and "Multiple Selection" stays. Without the flag it would turn
    // into "No Selection".
    if ((!proxy || !proxy->Layer()) && !(selected.empty() && d->keepStatus)) {
        SetBreadcrumb(Tr("No Selection"), model);
        d->keepStatus = false;
    }
    if (selected.empty())
        return;
    if (selected.size() > 1) {
        // The breadcrumb last: letting the layer go may report the panel as showing nothing.
        SetLayer(nullptr);
        SetBreadcrumb(Tr("Multiple Selection"), model);
        d->keepStatus = true;
        return;
    }
    const auto& layer = *selected.begin();
    // All of these must hold: an AssetLayer whose own type says asset, a shot with a project, an
    // asset found by its ID, an asset that is not a composition, and video in it. A nested
    // composition therefore ends as "Invalid Layer Type".
    bool valid = false;
    if (const auto assetLayer = std::dynamic_pointer_cast<ledra::AssetLayer>(layer);
        assetLayer && layer->Type() == ledra::LayerType_Asset && shot->Project()) {
        const auto asset = shot->Project()->Assets().GetByID(assetLayer->AssetID());
        valid = asset && asset->Type() != ledra::AssetType_Composition && asset->HasVideo();
    }
    if (valid) {
        SetLayer(layer);
        SetBreadcrumb(QString::fromStdWString(layer->Name()), model);
        d->keepStatus = false;
    } else {
        SetLayer(nullptr);
        SetBreadcrumb(Tr("Invalid Layer Type"), model);
        d->keepStatus = true;
    }
}

// Returns at once when the proxy already has this layer, so repeated selection messages neither
// refit the zoom nor render again. A null layer switches the controls and the painting off.
void LayerPanelWidget::SetLayer(const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    const auto proxy = Proxy();
    if (!proxy || proxy->Layer() == layer)
        return;
    proxy->SetLayer(layer);
    d->widgetPlayback->SetLayer(layer);
    if (const auto& actions = ActionsObject())
        actions->SetLayer(layer);
    SetLayerControlsEnabled(layer != nullptr);
    // Proxy() was not empty, so there is a first view record to read.
    OpenGLView* view = Views().front();
    if (view)
        view->SetPaintingEnabled(layer != nullptr);
    if (IsRendering() && view) {
        view->ZoomToFit();
        RenderViews();
    }
}

// Enabling or disabling also refits the zoom and asks for a frame while rendering is on. It may be
// called without views; then only the controls change.
void LayerPanelWidget::SetLayerControlsEnabled(bool enabled)
{
    d->labelBreadCrumbTrail->setEnabled(enabled);
    d->widgetPlayback->setEnabled(enabled);
    d->widgetToolbar->setEnabled(enabled);
    OpenGLView* view = Views().empty() ? nullptr : Views().front().data();
    if (view)
        view->setEnabled(enabled);
    if (IsRendering() && view) {
        view->ZoomToFit();
        RenderViews();
    }
}

// Each unmet condition ends the request quietly, so callers may ask at any time without checking
// first.
void LayerPanelWidget::RenderViews()
{
    const NoContextLeftCurrent keepNone;
    const auto proxy = Proxy();
    if (!proxy || !IsRendering())
        return;
    const auto model = std::dynamic_pointer_cast<composition::CompositionModel>(Model());
    if (!model || !model->IsRecordedTimeline())
        return;
    const auto& project = model->Project();
    // The key is tested for presence before it is read. A project that has not recorded a visible
    // viewer gets no layer frame.
    if (!project || !project->Metadata().HasIntegerValue(project->ID(), kVisibleViewerKey)
        || project->Metadata().IntegerValue(project->ID(), kVisibleViewerKey) != kLayerViewerType)
        return;
    const auto layer = proxy->Layer();
    if (!layer)
        return;
    const int frame = proxy->LayerRelativeFrame();
    // The frame counts from the layer, not from the shot; a negative one asks for nothing.
    if (frame < 0)
        return;
    // std::invalid_argument and std::out_of_range are logic errors too, so a layer whose size
    // cannot be found skips this frame instead of throwing into the caller.
    try {
        const auto [width, height] = common::DataUtilities::LayerDimensions(layer, project->Assets());
        const auto& engineView = proxy->View();
        const auto canvas = engineView ? engineView->Canvas() : nullptr;
        const auto texture = canvas ? canvas->Texture() : nullptr;
        // A layer whose size changed gets an engine view of its new size.
        if (!texture || texture->Width() != width || texture->Height() != height)
            proxy->SetLayer(layer);
    } catch (const std::logic_error&) {
        return;
    }
    auto& state = proxy->PanelState();
    // The way to the value is layout, active position in it, view state of that position, then its
    // render options.
    const int downsample =
        state.ViewState(state.ViewStateForPosition(state.Layout(), state.ActivePositionInLayout(state.Layout())))
            .renderOptions.downsample;
    const auto document = model->Document();
    const auto manager = document ? document->RenderManager() : nullptr;
    if (manager)
        manager->RenderLayerView(layer->ParentCompositionID(), layer->ID(), frame, downsample, proxy);
}

void LayerPanelWidget::OnRenderingEnabled() { RenderViews(); }

// Leaving the switch by break passes the message on to the responder; leaving by return keeps it
// here. Without a view record everything is ignored.
void LayerPanelWidget::OnMessage(const common::Message& message)
{
    const NoContextLeftCurrent keepNone;
    if (Views().empty())
        return;
    const auto& responder = Responder();
    // Settled before the message is handled, so what the handling changes does not alter whether
    // it is forwarded.
    const bool respond = responder && IsRendering();
    switch (message.Type()) {
    case common::MsgInsert:
        if (!IsLayerKind(static_cast<const common::InsertMsg&>(message).type))
            return;
        break;
    case common::MsgRemove: {
        const auto& removal = static_cast<const common::RemoveMsg&>(message);
        if (!IsLayerKind(removal.type))
            return;
        const auto proxy = Proxy();
        const auto shown = proxy ? proxy->Layer() : nullptr;
        // Only the removal of the shown layer clears the view. Removals of other layers go
        // straight to the responder.
        if (shown && shown->ID() == removal.id) {
            SetBreadcrumb(Tr("No Selection"), Model());
            d->keepStatus = false;
            SetLayer(nullptr);
        }
        break;
    }
    // The layer viewer takes no moves.
    case common::MsgMove: return;
    case common::MsgFieldChange:
        // Field 2501 re-reads the selection and stops here, while other field changes are
        // forwarded. A selection change does both.
        if (static_cast<const common::FieldChangeMsg&>(message).field == 2501) {
            UpdateFromSelection(Model());
            return;
        }
        break;
    case common::MsgSelectionChanged: UpdateFromSelection(Model()); break;
    default: break;
    }
    if (respond)
        ForwardToResponder(*responder, message);
}

} // namespace kesp::ui::viewer
