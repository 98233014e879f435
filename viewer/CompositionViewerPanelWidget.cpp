/*
 * Fills a panel with one to four OpenGL views of a composition, chosen by a stored layout number,
 * beside a tool bar and above a playback bar. ModelChanged sets everything up: views, actions,
 * responder, playback engine and the document's cache requests. Later changes arrive through
 * OnMessage, which may rebuild the views and may pass the message on to the responder. The layout,
 * active position and splitter fractions live in the composition's panel state, so they outlast
 * the widgets, which are deleted and made anew on a rebuild. Key presses go to the active view, or
 * else to the first one.
 */
#include "viewer/CompositionViewerPanelWidget.h"

#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/KespSignals.h"
#include "common/PropertyChangeMsg.h"
#include "common/RemoveMsg.h"
#include "common/TovelPlaybackData.h"
#include "common/application/KespDocument.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/media/MediaPath.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/project/ProjectMetadata.h"
#include "engines/tovel/Tovel.h"
#include "engines/tovel/TovelPlayback.h"
#include "render/RenderCache.h"
#include "render/RenderManager.h"
#include "render/TimelineProxies.h"
#include "timeline/PlaybackEngine.h"
#include "viewer/OpenGLView.h"
#include "viewer/ViewResponder.h"
#include "viewer/actions/ViewerActions.h"
#include "viewer/camera/CameraController.h"
#include "viewer/panels/ViewerToolBar.h"
#include "viewer/playback/PlaybackWidget.h"
#include "viewer/tools/ToolMode.h"
#include "viewer/view/AbstractIMEControl.h"
#include "viewer/view/RenderViewOverlayWidget.h"
#include "viewer/view/View.h"

#include <boost/any.hpp>

#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QOpenGLContext>
#include <QSplitter>

#include <cmath>

namespace kesp::ui::viewer {

namespace {

constexpr int kToolModeKey = 4700;
constexpr int kVisibleViewerKey = 4708;
constexpr int kLayerViewerType = 512;
constexpr int kDefaultTool = 1001;
constexpr int kViewerProxyKind = 2204;
constexpr int kActiveViewField = 1710;

using ViewType = ledra::PanelRenderState::ViewType;

// In the lists below, a slot's position equals its index. BuildViews counts on this when it picks
// widgets by index, so a new layout has to keep the two in step.
struct Slot {
    unsigned position;
    ViewType type;
};

/// The views of a layout in position order; empty for layouts without views.
std::vector<Slot> LayoutSlots(int layout)
{
    switch (layout) {
    case 0: return {{0, ledra::PanelRenderState::ViewType_NoCamera}};
    case 1: return {{0, ledra::PanelRenderState::ViewType_ActiveCamera}};
    case 2: return {{0, ledra::PanelRenderState::ViewType_ActiveCamera}, {1, ledra::PanelRenderState::ViewType_Top}};
    case 3:
        return {{0, ledra::PanelRenderState::ViewType_ActiveCamera},
                {1, ledra::PanelRenderState::ViewType_Top},
                {2, ledra::PanelRenderState::ViewType_Front}};
    case 4:
        return {{0, ledra::PanelRenderState::ViewType_Left},
                {1, ledra::PanelRenderState::ViewType_Top},
                {2, ledra::PanelRenderState::ViewType_Front},
                {3, ledra::PanelRenderState::ViewType_ActiveCamera}};
    default: return {};
    }
}

// Walks the whole subtree depth first, adding a view before the views nested inside it, so the
// first entry is the earliest in child order.
void CollectViews(const QObject& parent, std::vector<OpenGLView*>& views)
{
    for (QObject* child : parent.children()) {
        if (auto* view = qobject_cast<OpenGLView*>(child))
            views.push_back(view);
        CollectViews(*child, views);
    }
}

// The result is false both when another viewer is recorded and when nothing is; `present` tells
// the two apart. It is also false for a null project, and the short circuit then keeps the second
// line from dereferencing it.
bool IsLayerViewerActivatedLast(const std::shared_ptr<ledra::Project>& project, bool& present)
{
    present = project && project->Metadata().HasIntegerValue(project->ID(), kVisibleViewerKey);
    return present && project->Metadata().IntegerValue(project->ID(), kVisibleViewerKey) == kLayerViewerType;
}

} // namespace

// A scope guard around code that may make a GL context current. It notes whether the thread had
// none at the start, and its destructor then releases whatever is current. Guards can nest: if a
// context became current between the outer and the inner one, the inner leaves it alone and the
// outer releases it.
NoContextLeftCurrent::NoContextLeftCurrent()
    : noneBefore(QOpenGLContext::currentContext() == nullptr)
{
}

NoContextLeftCurrent::~NoContextLeftCurrent()
{
    // A context that was current before the scope belongs to a caller still using it, so nothing
    // is released in that case.
    if (!noneBefore)
        return;
    if (QOpenGLContext* current = QOpenGLContext::currentContext())
        current->doneCurrent();
}

// Media gives a path spanning its first to last file name, a still gives a single file. A null
// asset or one of another kind fails both casts and gives an empty path, which callers have to
// test for.
ledra::MediaPath MediaPathOfAsset(const std::shared_ptr<ledra::AbstractAsset>& asset)
{
    if (const auto media = std::dynamic_pointer_cast<ledra::MediaAsset>(asset))
        return ledra::MediaPath::CreateFileRangePath(media->Filename(), media->LastFilename());
    if (const auto image = std::dynamic_pointer_cast<ledra::ImageAsset>(asset))
        return ledra::MediaPath::CreateFilePath(image->Filename());
    return {};
}

// Lays out the grid that the rest of the code relies on: tool bar in row 0, column 0, views in row
// 0, column 1, and playback bar in row 1, column 1. The label holds the views' cell until
// ClearViewArea deletes it.
ViewerForm BuildViewerForm(QWidget& panel, const QString& name)
{
    ViewerForm form;
    // A name given by the creator is kept; the default fills in only for an empty one.
    if (panel.objectName().isEmpty())
        panel.setObjectName(name);
    panel.resize(399, 310);
    panel.setProperty("fill-background", QStringLiteral("panel"));
    form.gridLayout = new QGridLayout(&panel);
    form.gridLayout->setObjectName(QStringLiteral("gridLayout"));
    form.gridLayout->setSpacing(0);
    form.gridLayout->setContentsMargins(0, 0, 0, 0);
    form.widgetToolbar = new ViewerToolBar(&panel);
    form.widgetToolbar->setObjectName(QStringLiteral("widgetToolbar"));
    form.gridLayout->addWidget(form.widgetToolbar, 0, 0, 1, 1);
    form.dummyWidget = new QLabel(&panel);
    form.dummyWidget->setObjectName(QStringLiteral("dummyWidget"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The policy is a fresh object, so the label's retain-size flag has to be copied over or
    // setSizePolicy would reset it.
    policy.setRetainSizeWhenHidden(form.dummyWidget->sizePolicy().retainSizeWhenHidden());
    form.dummyWidget->setSizePolicy(policy);
    form.dummyWidget->setText(QStringLiteral("<dummy widget. will be replaced at runtime>"));
    form.dummyWidget->setAlignment(Qt::AlignCenter);
    form.gridLayout->addWidget(form.dummyWidget, 0, 1, 1, 1);
    form.widgetPlayback = new PlaybackWidget(&panel);
    form.widgetPlayback->setObjectName(QStringLiteral("widgetPlayback"));
    form.gridLayout->addWidget(form.widgetPlayback, 1, 1, 1, 1);
    panel.setFocusPolicy(Qt::ClickFocus);
    return form;
}

// Empties the cell that holds the views. The label's pointer is taken by reference and set to
// null, so a second call skips it; the QPointer clears itself when its widget dies. Deleting the
// central widget also deletes the splitters and views inside it, so any raw pointer to them must
// be dropped beforehand.
void ClearViewArea(QGridLayout& grid, QLabel*& dummyWidget, QPointer<QWidget>& central)
{
    if (dummyWidget) {
        grid.removeWidget(dummyWidget);
        delete dummyWidget;
        dummyWidget = nullptr;
    }
    if (central) {
        grid.removeWidget(central);
        delete central.data();
    }
}

// Both connections use the panel as context object, so they end with it and the captured reference
// can't outlive it. The view is looked up at each signal, which lets the views be replaced without
// connecting again.
void ConnectToolBarToFirstView(ViewerToolBar& toolBar, ViewerPanelWidget& panel)
{
    QObject::connect(&toolBar, &ViewerToolBar::ToolModeChanged, &panel, [&panel](ViewerToolMode mode) {
        const NoContextLeftCurrent keepNone;
        if (!panel.Views().empty() && panel.Views().front())
            panel.Views().front()->SetToolMode(mode, true);
    });
    QObject::connect(&toolBar, &ViewerToolBar::ToolModeButtonWasDoubleClicked, &panel, [&panel](ViewerToolMode mode) {
        if (panel.Views().empty() || !panel.Views().front())
            return;
        // The double click is passed on only if the view already uses the clicked tool; otherwise
        // it would reach a different tool.
        const auto& tool = panel.Views().front()->CurrentToolMode();
        if (tool && tool->Mode() == mode)
            tool->ToolButtonDoubleClicked();
    });
}

// The lambda holds the actions weakly, so the connection doesn't keep them alive, and locking
// protects them for the length of the call.
void CheckToolActionsOf(OpenGLView& view, const std::shared_ptr<ViewerActions>& actions)
{
    QObject::connect(&view, &OpenGLView::SignalToolModeChanged, actions.get(),
                     [weak = std::weak_ptr<ViewerActions>(actions)](ViewerToolMode mode) {
                         if (const auto locked = weak.lock())
                             locked->CheckToolAction(mode);
                     });
}

// Announces the active view's proxy as a field change. The field is the one for which OnMessage
// hands the active proxy to the actions. Nothing is sent without both a model and a proxy, and a
// model without a project sends a null ID.
void PostActiveProxy(const std::shared_ptr<common::CommonModel>& model, const std::shared_ptr<TimelineProxy>& proxy)
{
    if (!model || !proxy)
        return;
    const auto& project = model->Project();
    common::FieldChangeMsg message;
    message.type = kViewerProxyKind;
    message.id = project ? project->ID() : qvtl::QvID::Null();
    message.object = proxy;
    message.field = kActiveViewField;
    message.marker = 1;
    message.broadcast = true;
    model->Notify(message);
}

// Finds the view that should get the panel's keys: the active one, else the first found, else
// null. The subtree is searched only if the panel lists no live view of its own.
OpenGLView* KeyTargetView(const QWidget& panel)
{
    std::vector<OpenGLView*> views;
    // The panel's own views in position order, then any other view in its subtree.
    if (const auto* viewer = qobject_cast<const ViewerPanelWidget*>(&panel)) {
        for (const auto& view : viewer->Views()) {
            if (view)
                views.push_back(view);
        }
    }
    if (views.empty())
        CollectViews(panel, views);
    for (OpenGLView* view : views) {
        if (view->IsActiveInLayout())
            return view;
    }
    return views.empty() ? nullptr : views.front();
}

QVariant AnswerInputMethodQuery(const IMEContextWidget& panel, Qt::InputMethodQuery query, const QWidget* offsetWidget,
                                const QVariant& widgetAnswer);

// The part of the state that belongs to this panel's own layout. Central and the splitters are
// QPointers because deleting the outermost widget takes the nested ones with it, which then read
// as null instead of dangling.
struct CompositionViewerPanelWidget::Private : ViewerForm {
    QPointer<QWidget> central;
    // Three empty entries, indexed as in CreateSplitter: 0 is the horizontal splitter, 1 and 2 are
    // vertical ones. The same index selects the stored position, so renumbering would mix up saved
    // fractions.
    std::vector<QPointer<QSplitter>> splitters{3};
    // Kept apart from the document's connections because ModelChanged cuts these on each call, but
    // the others only when there was an old model.
    std::vector<QMetaObject::Connection> engineConnections;
    std::vector<QMetaObject::Connection> documentConnections;
};

CompositionViewerPanelWidget::CompositionViewerPanelWidget(
    const std::shared_ptr<common::SignalSlotController>& signalHub, QWidget* parent)
    : ViewerPanelWidget(signalHub, parent, OwnFormTag())
    , d(std::make_unique<Private>())
{
    // Assigns just the form part of Private; the splitters and connection lists keep their initial
    // values.
    static_cast<ViewerForm&>(*d) = BuildViewerForm(*this, QStringLiteral("CompositionViewerPanelWidget"));

    // A tool chosen in the tool bar goes to all live views, so they stay in the same mode
    // whichever one is active.
    connect(d->widgetToolbar, &ViewerToolBar::ToolModeChanged, this, [this](ViewerToolMode mode) {
        const NoContextLeftCurrent keepNone;
        for (const auto& view : Views()) {
            if (view)
                view->SetToolMode(mode, true);
        }
    });
    // Unlike a mode change, a double click concerns just the active view, and only if its current
    // tool is the one clicked.
    connect(d->widgetToolbar, &ViewerToolBar::ToolModeButtonWasDoubleClicked, this, [this](ViewerToolMode mode) {
        for (const auto& view : Views()) {
            if (!view || !view->IsActiveInLayout())
                continue;
            const auto& tool = view->CurrentToolMode();
            if (tool && tool->Mode() == mode)
                tool->ToolButtonDoubleClicked();
        }
    });
}

CompositionViewerPanelWidget::~CompositionViewerPanelWidget()
{
    // Cut by hand because QObject would drop these connections only in its own destructor, after
    // the views and d that the slots reach through are gone.
    for (const auto& connection : d->engineConnections)
        disconnect(connection);
    for (const auto& connection : d->documentConnections)
        disconnect(connection);
    // The responder goes before the views, and the view list is emptied before the widgets are
    // deleted, so neither refers to a dead view. Detach comes last because the check of Model()
    // still needs the model.
    SetResponder(nullptr);
    if (Model()) {
        AdoptViews({});
        delete d->central.data();
    }
    Detach();
}

// Null both without a model and with a model of another type, so callers check the result before
// use.
std::shared_ptr<composition::CompositionModel> CompositionViewerPanelWidget::ShotModel() const
{
    return std::dynamic_pointer_cast<composition::CompositionModel>(Model());
}

ViewerToolBar* CompositionViewerPanelWidget::ToolBar() const { return d->widgetToolbar; }

PlaybackWidget* CompositionViewerPanelWidget::Playback() const { return d->widgetPlayback; }

QWidget* CompositionViewerPanelWidget::CentralWidget() const { return d->central; }

// Moves the panel to another model. A null model tears the views, actions, playback and responder
// down; a model that isn't a composition model throws, by which time the old connections have
// already been cut.
void CompositionViewerPanelWidget::ModelChanged(const std::shared_ptr<common::CommonModel>& oldModel,
                                                const std::shared_ptr<common::CommonModel>& newModel)
{
    const NoContextLeftCurrent keepNone;
    for (const auto& connection : d->engineConnections)
        disconnect(connection);
    d->engineConnections.clear();
    if (oldModel) {
        for (const auto& connection : d->documentConnections)
            disconnect(connection);
        d->documentConnections.clear();
    }
    const auto model = std::dynamic_pointer_cast<composition::CompositionModel>(newModel);
    if (!model) {
        if (newModel)
            throw std::invalid_argument("unsupported model type");
        // The views are given up before the central widget that contains them is deleted at the
        // end of this branch.
        AdoptViews({});
        if (const auto& actions = ActionsObject())
            actions->Detach();
        d->widgetPlayback->Detach();
        SetResponder(nullptr);
        if (d->central) {
            d->gridLayout->removeWidget(d->central);
            delete d->central.data();
        }
        return;
    }
    const auto document = model->Document();
    // The actions must exist before BuildViews, which connects the new views' tool changes to
    // them.
    const auto actions = EnsureActionsObject(*d->widgetToolbar);
    actions->SetModel(model);
    BuildViews();

    const auto& project = model->Project();
    // The tool is kept with the project, so it returns when the project is shown again; without a
    // project the default is used.
    const int tool =
        project ? project->Metadata().GetOrSetIntegerValue(project->ID(), kToolModeKey, kDefaultTool) : kDefaultTool;
    for (const auto& view : Views()) {
        if (view)
            view->SetToolMode(tool, true);
    }
    MakeResponder();
    RenderViews();
    if (const auto proxy = ActiveProxy())
        actions->SetTimelineProxy(proxy);
    actions->CheckTool(tool);

    d->widgetPlayback->SetModel(model);
    d->widgetPlayback->SetActions(actions);
    d->widgetPlayback->SetPanel(this);
    // Asked for after SetModel, so that the engine connected is the one the playback bar holds for
    // the new model.
    ConnectPlaybackEngine();
    if (document && document->Signals()) {
        const auto hub = document->Signals();
        // The number tells CacheFrames who asked: 0 for an automatic request, 1 for a manual one,
        // and 2 for a manual one limited to the in and out area.
        d->documentConnections.push_back(
            connect(hub.get(), &common::KespSignals::RequestTimelineAutoCache, this, [this] { CacheFrames(0); }));
        d->documentConnections.push_back(connect(hub.get(), &common::KespSignals::RequestTimelineManualCache, this,
                                                 [this](bool inOutArea) { CacheFrames(inOutArea ? 2 : 1); }));
    }
    // BuildViews activates a view only if a responder exists, which may not have been so when it
    // ran above. Now that MakeResponder has run, the activation is done here.
    ActivateFirstView();
    if (document && document->Tovel() && model->Composition())
        document->Tovel()->Playback()->Initialize(model->Project(), model->Composition());
}

void CompositionViewerPanelWidget::ConnectPlaybackEngine()
{
    const auto engine = d->widgetPlayback->Engine();
    if (!engine)
        return;
    d->engineConnections.push_back(connect(engine.get(), &common::PlaybackEngine::Error, this,
                                           [this](const QString& text) { OnPlaybackError(text); }));
    d->engineConnections.push_back(
        connect(engine.get(), &common::PlaybackEngine::Success, this, [this] { OnPlaybackSuccess(); }));
}

// Makes the first view's position the layout's active one, then brings the views' flags into line
// with it. If the first proxy reports position 0, the view at 0 becomes active and those reporting
// 1 to 3 inactive. Without a first view or its proxy, nothing changes and nothing is posted.
void CompositionViewerPanelWidget::ActivateFirstView()
{
    const auto& views = Views();
    if (views.empty() || !views.front())
        return;
    const auto proxy = views.front()->Proxy();
    if (!proxy)
        return;
    auto& state = proxy->PanelState();
    state.SetActivePositionInLayout(state.Layout(), proxy->ActivePosition());
    const unsigned active = state.ActivePositionInLayout(state.Layout());
    for (const auto& view : views) {
        if (!view)
            continue;
        const auto viewProxy = view->Proxy();
        const bool isActive = viewProxy && viewProxy->ActivePosition() == active;
        view->SetActiveInLayout(isActive);
        if (isActive)
            SetActiveView(view);
    }
    PostActiveProxy(Model(), proxy);
}

// Makes a splitter that saves its position whenever its handle moves. The index must be 0 to 2.
// The panel is only the first parent: a splitter added to another one, or to the grid, is placed
// there by BuildViews.
QSplitter* CompositionViewerPanelWidget::CreateSplitter(int index, Qt::Orientation orientation)
{
    auto* splitter = new QSplitter(orientation, this);
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(3);
    splitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    splitter->setProperty("special-style", QStringLiteral("no-border"));
    connect(splitter, &QSplitter::splitterMoved, this, [this, index] { StoreSplitterPosition(index); });
    d->splitters[std::size_t(index)] = splitter;
    return splitter;
}

// Saves the first pane's share of the panel, so that the position survives a change of size.
// Splitter 0 is measured against the width, the vertical ones against the height: a first pane of
// 300 in a panel 1200 wide is stored as 0.25.
void CompositionViewerPanelWidget::StoreSplitterPosition(int index)
{
    const auto model = ShotModel();
    const auto composition = model ? model->Composition() : nullptr;
    QSplitter* splitter = d->splitters[std::size_t(index)];
    if (!composition || !splitter || splitter->count() < 1)
        return;
    const int extent = index == 0 ? width() : height();
    // Keeps the division below from running on a panel that has no size yet.
    if (extent <= 0)
        return;
    auto& state = composition->PanelState();
    state.SetLayoutSplitterPosition(state.Layout(), index, double(splitter->sizes().front()) / extent);
}

// Turns a stored fraction back into pane sizes. The panes must already be in the splitter, since
// setSizes acts on the widgets it holds.
void CompositionViewerPanelWidget::RestoreSplitterPosition(QSplitter* splitter, int layout, int index)
{
    const auto model = ShotModel();
    const auto composition = model ? model->Composition() : nullptr;
    if (!composition || !splitter)
        return;
    double value = composition->PanelState().LayoutSplitterPosition(layout, index);
    // A damaged project may hold a value that is not a number: equal panes then.
    if (!std::isfinite(value))
        value = 0.0;
    // Width serves for vertical splitters too: when the sizes don't add up to the splitter's own,
    // QSplitter shares out the space by their relative weight, so just the ratio counts.
    const int w = width();
    // Zero stands for equal panes, so a fraction that was never set needs no special value.
    if (std::abs(value) <= 1e-12) {
        const int half = int(w * 0.5);
        splitter->setSizes({half, half});
    } else {
        const int first = int(w * value);
        // With a width of 1000, 0.25 gives 250 and 750. A fraction above 1 would make the second
        // size negative; the absolute value turns 1.25 into 1250 and 250.
        splitter->setSizes({first, std::abs(w - first)});
    }
}

// Replaces all views with those of the stored layout. The old ones are first dropped from the
// panel's list, then deleted with their container. Without a composition the view area stays
// empty. OnMessage calls this when the layout changes or cameras come and go.
void CompositionViewerPanelWidget::BuildViews()
{
    const NoContextLeftCurrent keepNone;
    AdoptViews({});
    ClearViewArea(*d->gridLayout, d->dummyWidget, d->central);
    for (auto& splitter : d->splitters)
        splitter = nullptr;
    const auto model = ShotModel();
    const auto composition = model ? model->Composition() : nullptr;
    if (!composition)
        return;
    auto& state = composition->PanelState();
    int layout = state.Layout();
    // Layout 0 has a view without a camera, which doesn't fit a 3D composition, so it is raised to
    // 1 and stored that way.
    if (layout == 0 && composition->Is3D()) {
        state.SetLayout(1);
        layout = 1;
    }
    std::vector<std::shared_ptr<View>> records;
    for (const Slot& slot : LayoutSlots(layout))
        records.push_back(View::CreateCompositionView(model, slot.position, slot.type, layout, this));
    // Making a view may make its position the active one; the stored layout stays.
    state.SetLayout(layout);
    AdoptViews(records);
    const auto& views = Views();
    QWidget* central = nullptr;
    // Gives null for an index beyond the adopted views or for a view already deleted.
    auto widgetAt = [&views](std::size_t i) -> QWidget* { return i < views.size() ? views[i].data() : nullptr; };
    switch (layout) {
    case 0:
    case 1: central = widgetAt(0); break;
    case 2: {
        QSplitter* s0 = CreateSplitter(0, Qt::Horizontal);
        s0->addWidget(widgetAt(0));
        s0->addWidget(widgetAt(1));
        RestoreSplitterPosition(s0, layout, 0);
        central = s0;
        break;
    }
    case 3: {
        QSplitter* s0 = CreateSplitter(0, Qt::Horizontal);
        QSplitter* s2 = CreateSplitter(2, Qt::Vertical);
        s0->addWidget(widgetAt(0));
        s0->addWidget(s2);
        s2->addWidget(widgetAt(1));
        s2->addWidget(widgetAt(2));
        RestoreSplitterPosition(s0, layout, 0);
        RestoreSplitterPosition(s2, layout, 2);
        central = s0;
        break;
    }
    // The first column holds Left above the active camera, the second Top above Front, which is
    // why index 3 goes in beside index 0. The outer splitter gets its two columns before they are
    // filled, and positions are restored once the panes are in.
    case 4: {
        QSplitter* s0 = CreateSplitter(0, Qt::Horizontal);
        QSplitter* s2 = CreateSplitter(2, Qt::Vertical);
        QSplitter* s1 = CreateSplitter(1, Qt::Vertical);
        s0->addWidget(s2);
        s0->addWidget(s1);
        s2->addWidget(widgetAt(0));
        s2->addWidget(widgetAt(3));
        s1->addWidget(widgetAt(1));
        s1->addWidget(widgetAt(2));
        RestoreSplitterPosition(s0, layout, 0);
        RestoreSplitterPosition(s2, layout, 2);
        RestoreSplitterPosition(s1, layout, 1);
        central = s0;
        break;
    }
    default: break;
    }
    if (central) {
        d->gridLayout->addWidget(central, 0, 1, 1, 1);
        // Remembered so that the next rebuild can delete this whole tree through one pointer.
        d->central = central;
    }
    if (Responder())
        ActivateFirstView();
    // Old views took their connections with them when they were deleted, so the new ones are
    // connected to the actions here.
    for (const auto& view : views) {
        if (!view)
            continue;
        if (const auto& actions = ActionsObject())
            CheckToolActionsOf(*view, actions);
        view->UpdateActiveCameraAction();
    }
}

// Finds the first view that looks through a camera, or null. The test is by the order of the
// ViewType values, so reordering that enum would change which views count.
std::shared_ptr<CompositionProxy> CompositionViewerPanelWidget::FirstCameraView() const
{
    for (const auto& view : Views()) {
        const auto proxy = view ? std::dynamic_pointer_cast<CompositionProxy>(view->Proxy()) : nullptr;
        if (proxy && proxy->ActiveViewStateConst().viewType <= ledra::PanelRenderState::ViewType_ActiveCamera)
            return proxy;
    }
    return nullptr;
}

// Asks the render manager for the current frame in the live views at once. It does nothing while
// rendering is off, without views, or if the timeline isn't a recorded one.
void CompositionViewerPanelWidget::RenderViews()
{
    const NoContextLeftCurrent keepNone;
    const auto& views = Views();
    if (views.empty() || !IsRendering())
        return;
    const auto model = ShotModel();
    if (!model || !model->IsRecordedTimeline())
        return;
    std::vector<std::shared_ptr<CompositionProxy>> proxies;
    for (const auto& view : views) {
        const auto proxy = view ? std::dynamic_pointer_cast<CompositionProxy>(view->Proxy()) : nullptr;
        if (!proxy)
            continue;
        // Making a controller brings the proxy's camera in line with the view's size.
        if (!view->Controller())
            CreateCameraController(proxy);
        proxies.push_back(proxy);
    }
    // The cameras are set up above even if no render follows. The function call has to come first
    // in the condition, because it fills `present`; a render is requested only if a viewer is
    // recorded and it isn't the layer viewer.
    bool present = false;
    if (IsLayerViewerActivatedLast(model->Project(), present) || !present)
        return;
    const auto document = model->Document();
    const auto manager = document ? document->RenderManager() : nullptr;
    if (!manager || proxies.empty())
        return;
    manager->RenderCompositionView(model->ID(), model->PlayheadFrame(), proxies);
}

void CompositionViewerPanelWidget::OnRenderingEnabled() { RenderViews(); }

// Shows the text in the active view alone and clears the others, so a message left in a view that
// was active earlier doesn't stay.
void CompositionViewerPanelWidget::OnPlaybackError(const QString& text)
{
    for (const auto& view : Views()) {
        if (view)
            view->SetOverlayMessage(view->IsActiveInLayout() ? text : QString());
    }
}

void CompositionViewerPanelWidget::OnPlaybackSuccess()
{
    for (const auto& view : Views()) {
        if (view)
            view->SetOverlayMessage(QString());
    }
}

// Starts caching the composition as seen by the first camera view. Without such a view, or with
// the cache unavailable, the request is dropped. An automatic request (0) passes no window; manual
// ones (1 and 2) pass the panel's top-level window.
void CompositionViewerPanelWidget::CacheFrames(int mode)
{
    const auto model = ShotModel();
    const auto composition = model ? model->Composition() : nullptr;
    const auto camera = FirstCameraView();
    const auto document = model ? model->Document() : nullptr;
    const auto manager = document ? document->RenderManager() : nullptr;
    if (!composition || !camera || !manager || !manager->Cache().IsAvailable())
        return;
    manager->Cache().CacheComposition(composition, camera, mode, mode == 0 ? nullptr : window());
}

// Handles what concerns the panel itself, then forwards to the responder. A case that ends in
// break is forwarded at the bottom; one that returns is not. The static casts rely on the message
// type matching its class.
void CompositionViewerPanelWidget::OnMessage(const common::Message& message)
{
    const NoContextLeftCurrent keepNone;
    const auto model = ShotModel();
    const auto& responder = Responder();
    switch (message.Type()) {
    case common::MsgInsert: {
        const auto& insert = static_cast<const common::InsertMsg&>(message);
        const auto composition = model ? model->Composition() : nullptr;
        // The first camera takes a viewer out of layout 0, unless the insertion is part of an edit
        // in the viewer. The rebuild runs before the responder gets the message, so it meets the
        // new views.
        if (insert.type == common::TypeCameraLayer && composition && composition->PanelState().Layout() == 0
            && !model->IsViewerEdit()) {
            composition->PanelState().SetLayout(1);
            BuildViews();
        }
        break;
    }
    case common::MsgRemove: {
        // The responder hears of the removal before the views are built anew.
        const auto& removal = static_cast<const common::RemoveMsg&>(message);
        if (responder)
            responder->OnRemove(removal);
        const auto composition = model ? model->Composition() : nullptr;
        // Back to layout 0 once the composition is no longer 3D; while it still is, the layout
        // stays.
        if (removal.type == common::TypeCameraLayer && composition && !composition->Is3D()) {
            composition->PanelState().SetLayout(0);
            BuildViews();
        }
        // Returns instead of breaking, since the responder was already told above and would
        // otherwise get the removal twice.
        return;
    }
    case common::MsgFieldChange: {
        const auto& change = static_cast<const common::FieldChangeMsg&>(message);
        switch (change.field) {
        case 1704:
            // The cache is cleared only if no view looks through a camera any more; CacheFrames
            // needs such a view as well.
            if (!FirstCameraView() && model && model->Composition()) {
                const auto document = model->Document();
                const auto manager = document ? document->RenderManager() : nullptr;
                if (manager && manager->Cache().IsAvailable())
                    manager->Cache().ClearCompositionCache(*model->Composition());
            }
            break;
        case 1705: BuildViews(); break;
        case kActiveViewField:
            if (model && ActionsObject()) {
                if (const auto proxy = ActiveProxy())
                    ActionsObject()->SetTimelineProxy(proxy);
            }
            break;
        case 2807:
        case 2903: {
            // The cast needs exactly this pointer type in the message: a pointer to a derived
            // asset class would throw bad_any_cast. The file's pixels are then dropped from the
            // render manager, unless the asset has no path.
            const auto asset = boost::any_cast<std::shared_ptr<ledra::AbstractAsset>>(change.object);
            const ledra::MediaPath path = MediaPathOfAsset(asset);
            const auto document = model ? model->Document() : nullptr;
            if (!path.IsEmpty() && document && document->RenderManager())
                document->RenderManager()->RemovePixelData(path);
            break;
        }
        case 3003:
            for (const auto& view : Views()) {
                if (view && view->Overlay())
                    view->Overlay()->UpdateButtons();
            }
            break;
        case 5560: {
            const auto data = boost::any_cast<std::shared_ptr<timeline::TovelPlaybackData>>(change.object);
            for (const auto& view : Views()) {
                if (!view || !view->IsActiveInLayout())
                    continue;
                // State 1 starts the timings and state 2 ends playing, in the active view only;
                // other states and null data change nothing.
                if (data && data->state == 1)
                    view->StartPlaybackTimings();
                else if (data && data->state == 2)
                    view->SetPlaying(false);
            }
            break;
        }
        default: break;
        }
        break;
    }
    case common::MsgPropertyChange: {
        const auto& change = static_cast<const common::PropertyChangeMsg&>(message);
        if (!responder || !model)
            return;
        // Rows of properties that are not undone keep their changes from the views.
        const auto item = model->Rows().FindByKey(common::TreeItem::MakePropertyKey(change.id, change.property));
        // A property without a row is not held back, since only a row that was found can carry the
        // flag.
        if (item && (item->ItemFlags() & common::TreeItem::ItemNoUndo))
            return;
        break;
    }
    default: break;
    }
    if (responder)
        ForwardToResponder(*responder, message);
}

// Gives the actions this panel's proxy and model again before it is shown, so they act on it from
// the moment it appears. Hiding leaves them as they are.
void CompositionViewerPanelWidget::setVisible(bool visible)
{
    if (visible && !Views().empty() && ActionsObject()) {
        if (const auto proxy = ActiveProxy())
            ActionsObject()->SetTimelineProxy(proxy);
        if (const auto model = ShotModel())
            ActionsObject()->SetModel(model);
    }
    ViewerPanelWidget::setVisible(visible);
}

// sendEvent delivers at once, so the view has dealt with the key before the base handler runs,
// which it does with or without a view.
void CompositionViewerPanelWidget::keyPressEvent(QKeyEvent* event)
{
    if (OpenGLView* view = KeyTargetView(*this))
        QCoreApplication::sendEvent(view, event);
    QWidget::keyPressEvent(event);
}

QVariant CompositionViewerPanelWidget::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Uses the same view as key presses do, so the cursor rectangle is placed relative to the view
    // being typed in.
    return AnswerInputMethodQuery(*this, query, KeyTargetView(*this), QWidget::inputMethodQuery(query));
}

// Answers the input method from the control being edited. Without one, ImEnabled is false and
// other queries get the widget's own answer; a paused edit also reports false but still answers
// the rest.
QVariant AnswerInputMethodQuery(const IMEContextWidget& panel, Qt::InputMethodQuery query, const QWidget* offsetWidget,
                                const QVariant& widgetAnswer)
{
    const auto control = panel.IsEditing() ? panel.EditingControl() : nullptr;
    const bool editing = control != nullptr;
    if (query == Qt::ImEnabled)
        return editing && !panel.IsPaused();
    if (!editing)
        return widgetAnswer;
    switch (query) {
    case Qt::ImFont: return QVariant(panel.font());
    case Qt::ImCursorRectangle: {
        // The control answers in its view's pixels; the input method wants the panel's.
        QRect rectangle = control->CursorRectangle();
        // For a view whose corner is at (200, 40) in the panel, a cursor at (10, 5) becomes (210,
        // 45). Going through global coordinates works however deeply the view is nested in
        // splitters.
        if (offsetWidget && offsetWidget != &panel)
            rectangle.translate(panel.mapFromGlobal(offsetWidget->mapToGlobal(QPoint(0, 0))));
        return rectangle;
    }
    case Qt::ImCursorPosition: return control->CursorPosition();
    case Qt::ImSurroundingText: return control->SurroundingText();
    case Qt::ImCurrentSelection: return control->CurrentSelection();
    case Qt::ImMaximumTextLength: {
        const int length = control->MaximumTextLength();
        // A negative length is answered with an invalid variant, so the input method gets no limit
        // instead of a negative one.
        return length < 0 ? QVariant() : QVariant(length);
    }
    case Qt::ImAnchorPosition: return control->AnchorPosition();
    case Qt::ImAbsolutePosition: return control->AbsolutePosition();
    case Qt::ImTextBeforeCursor: return control->TextBeforeCursor();
    case Qt::ImTextAfterCursor: return control->TextAfterCursor();
    default: return widgetAnswer;
    }
}

} // namespace kesp::ui::viewer
