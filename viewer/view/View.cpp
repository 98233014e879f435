/*
 * Builds a view for a proxy, connects drag and drop to it, and takes both down in a fixed order.
 * Each factory first prepares the panel state stored in the project, then makes the matching
 * proxy, and passes it to the constructor. The constructor ties proxy, OpenGL view, drop handler
 * and drop manager together in the shared Private record.
 */
#include "viewer/view/View.h"

#include "common/CommonModel.h"
#include "common/TimelineModel.h"
#include "composition/dragdrop/DropManager.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "render/TimelineProxies.h"
#include "viewer/OpenGLView.h"
#include "viewer/drop/ViewDropHandler.h"

#include <QPointer>

namespace kesp::ui::viewer {

struct View::Private {
    // A QPointer, because the parent widget may delete the view first; it then reads null.
    QPointer<OpenGLView> view;
    std::unique_ptr<ViewDropHandler> dropHandler;
    QPointer<common::DropManager> drops;
    std::shared_ptr<TimelineProxy> proxy;
};

View::View(const std::shared_ptr<TimelineProxy>& proxy, QWidget* parent)
    : d(std::make_unique<Private>())
{
    d->proxy = proxy;
    d->view = new OpenGLView(proxy, parent);
    // The proxy is told of its widget before any drop handling is set up.
    if (proxy)
        proxy->SetWidget(d->view);
    // Without a proxy the view still exists but takes no drops: DropHandler() and Drops() return
    // null.
    if (!proxy)
        return;
    d->dropHandler = std::make_unique<ViewDropHandler>(proxy);
    d->view->setAcceptDrops(true);
    // The manager lives as a child of the view; the handler, which owns its validator and
    // delegate, outlives it (the record deletes the view first).
    d->drops = new common::DropManager(qvtl::QvID::Null(), &d->dropHandler->Validator(),
                                       &d->dropHandler->DelegateForKind(proxy->ProxyType()), d->view);
    d->drops->SetModel(proxy->Model());
    d->dropHandler->Connect(d->drops);
    // The manager sees the view's events, drag and drop included, before the view does.
    d->view->installEventFilter(d->drops);
}

View::~View()
{
    // GL objects are released while the view still exists. A view already deleted by its parent is
    // skipped, which avoids a second delete.
    if (d->view) {
        d->view->ReleaseGLResources();
        delete d->view.data();
    }
}

OpenGLView* View::Widget() const { return d->view; }
ViewDropHandler* View::DropHandler() const { return d->dropHandler.get(); }
common::DropManager* View::Drops() const { return d->drops; }

namespace {

std::shared_ptr<ledra::Project> ProjectOfModel(const std::shared_ptr<common::CommonModel>& model)
{
    // Every model of the document reaches the project, the editing sequence's included.
    return model ? model->Project() : nullptr;
}

// Looks the composition up by the model's own ID among the project's assets. The cast gives null
// when the asset found is of another kind.
std::shared_ptr<ledra::CompositionAsset> CompositionOfModel(const std::shared_ptr<common::CommonModel>& model)
{
    const auto project = ProjectOfModel(model);
    if (!project || !model)
        return nullptr;
    return std::dynamic_pointer_cast<ledra::CompositionAsset>(project->Assets().All().GetByID(model->ID()));
}

} // namespace

// Without a project or sequence no state is prepared, but a view is still made and never null.
std::shared_ptr<View> View::CreateSequenceView(const std::shared_ptr<common::CommonModel>& model, QWidget* parent)
{
    const auto project = ProjectOfModel(model);
    const auto sequence = project ? project->Sequence() : nullptr;
    if (sequence)
        PrepareViewState(sequence->PanelState(), 0, ledra::PanelRenderState::ViewType_NoCamera, 0);
    return std::make_shared<View>(MakeSequenceProxy(model, sequence, parent), parent);
}

std::shared_ptr<View> View::CreateCompositionView(const std::shared_ptr<common::CommonModel>& model, unsigned position,
                                                  ledra::PanelRenderState::ViewType viewType, int layout,
                                                  QWidget* parent)
{
    // State is prepared for this position and layout only when the model's ID names a composition;
    // the proxy is made either way.
    if (const auto composition = CompositionOfModel(model))
        PrepareViewState(composition->PanelState(), position, viewType, layout);
    return std::make_shared<View>(MakeCompositionProxy(model, position, parent), parent);
}

std::shared_ptr<View> View::CreateLayerView(const std::shared_ptr<common::CommonModel>& model, QWidget* parent)
{
    // Uses the composition's separate layer panel state, so preparing the layer viewer leaves the
    // state used by CreateCompositionView alone.
    if (const auto composition = CompositionOfModel(model))
        PrepareViewState(composition->LayerPanelState(), 0, ledra::PanelRenderState::ViewType_NoCamera, 0);
    return std::make_shared<View>(MakeLayerProxy(model, parent), parent);
}

} // namespace kesp::ui::viewer
