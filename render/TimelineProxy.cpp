/*
 * Holds the state behind one viewer panel's picture of a timeline and owns the engine view that
 * frames are rendered into. The constructor prepares the canvas target and attaches the widget;
 * the engine view stays null until RecreateView makes it in the document's render context and
 * records that context for the destructor. Sizes, projection and panel state go through virtual
 * methods, so the shared code here works with whatever a derived proxy reports. Render options
 * travel from the panel's active view state into the engine view when it is recreated.
 */
#include <GL/glew.h>

#include "render/TimelineProxy.h"

#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/EditingViewerData.h"
#include "common/ObjectIdResolver.h"
#include "common/TimelineModel.h"
#include "common/application/KespDocument.h"
#include "common/graphics/KespRenderContext.h"
#include "common/rows/TreeItem.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/glarn/view/GlarnView.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "qvtl/gl/GLInfo.h"
#include "qvtl/gl/QvRenderContext.h"
#include "qvtl/gl/QvRenderContextSwitch.h"
#include "render/CanvasTarget.h"
#include "render/ViewStateMemo.h"

#include <QDebug>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <exception>
#include <stdexcept>

namespace kesp::ui::viewer {

namespace {

// A proxy's identifier is its model's: DataUtilities::ObjectID, which cannot see this class, asks here.
const bool g_proxyIdResolverSet = [] {
    // Runs during static initialisation, so the resolver is in place before main starts. The
    // any_cast matches the exact type: the boost::any must hold a std::shared_ptr<TimelineProxy>,
    // and a pointer to a derived proxy stored under its own type would throw bad_any_cast. An
    // empty pointer, or a proxy without a model, resolves to the null identifier.
    common::SetObjectIdResolver(common::TypeTimelineProxy, [](const boost::any& object) {
        const auto& proxy = boost::any_cast<const std::shared_ptr<TimelineProxy>&>(object);
        const auto model = proxy ? proxy->Model() : nullptr;
        return model ? model->ID() : qvtl::QvID::Null();
    });
    return true;
}();

} // namespace

// All mutable state of a proxy. The widget and window are QPointers because Qt owns them and may
// destroy them first; they then read as null.
struct TimelineProxy::Private {
    std::shared_ptr<common::CommonModel> model;
    std::shared_ptr<glarn::GlarnView> view;
    std::shared_ptr<glarn::GlarnCamera> camera;
    bool dirty = true;
    std::unique_ptr<CanvasTarget> target;
    int widgetWidth = 512;
    int widgetHeight = 512;
    // The size last given to a successful RecreateView, kept apart from the widget's size, which
    // SetWidgetSize changes without touching the canvas.
    unsigned canvasWidth = 512;
    unsigned canvasHeight = 512;
    int editingViewerMode = ViewerModeNormal;
    EditingViewerData editingViewerData;
    unsigned activePosition = 0;
    QPointer<QWidget> widget;
    QPointer<QWindow> window;
    // The context that was current when RecreateView made the view; null until then. The
    // destructor needs it to release the view's GL objects where they live.
    std::shared_ptr<qvtl::gl::QvRenderContext> renderContext;
    int toolModeCode = 1001;
    QColor layoutBackgroundColor{0, 0, 0, 128};
    unsigned layoutHorizontalPadding = 4;
    unsigned layoutVerticalPadding = 4;
    unsigned layoutSpacing = 4;
    double devicePixelRatio = 1.0;
    QMetaObject::Connection screenConnection;
    MultisampleFormat multisampleFormat;
};

TimelineProxy::TimelineProxy(const std::shared_ptr<common::CommonModel>& model, unsigned activePosition,
                             QWidget* widget)
    : QObject(nullptr)
    , d(std::make_unique<Private>())
{
    // A missing model, document or context is accepted: the target is still created, but it is not
    // resized and no GL call is made.
    const auto document = model ? model->Document() : nullptr;
    const auto context = document ? document->RenderContext() : nullptr;
    d->target = std::make_unique<CanvasTarget>(context);
    if (context) {
        // Resize needs a current context, so this comes first. RecreateView must not be called
        // from this constructor: it reaches PanelState(), which during base construction resolves
        // to the version here that throws.
        context->MakeCurrent();
        d->target->Resize(100, 100);
        glFlush();
        glFinish();
    }
    d->model = model;
    d->activePosition = activePosition;
    SetWidget(widget);
}

TimelineProxy::~TimelineProxy()
{
    // The view has to go before the other members, while its context can still be made current.
    // Exceptions are caught because one leaving a destructor would end the program.
    if (d->view) {
        bool current = false;
        try {
            if (d->renderContext) {
                d->renderContext->MakeCurrent();
                current = true;
            }
        } catch (const std::exception& error) {
            qWarning() << "The viewer's render context could not be made current:" << error.what();
        }
        if (current) {
            d->view.reset();
            glFlush();
            glFinish();
        } else {
            // No GL call may reach another context: leave whatever is current and forget the
            // view's objects (they go with their context).
            qvtl::gl::QvRenderContext(nullptr, nullptr, false).MakeCurrent();
            d->view.reset();
        }
    }
    // The screen-change slot reads d, which is destroyed before the QObject base would drop the
    // connection itself.
    disconnect(d->screenConnection);
}

void TimelineProxy::SetToolModeCode(int code) { d->toolModeCode = code; }

std::shared_ptr<ledra::AbstractLayer> TimelineProxy::ActiveCameraLayer() const { return nullptr; }

ledra::AudioVideoSettings TimelineProxy::TimelineSettings() const
{
    // Read afresh on each call, so Width(), Height() and PixelAspectRatio() follow changes to the
    // timeline's settings.
    if (auto timeline = std::dynamic_pointer_cast<common::TimelineModel>(d->model))
        return timeline->Settings();
    return ledra::AudioVideoSettings();
}

int TimelineProxy::Width() const { return TimelineSettings().Width(); }

int TimelineProxy::Height() const { return TimelineSettings().Height(); }

double TimelineProxy::PixelAspectRatio() const { return TimelineSettings().PixelAspectRatioValue(); }

int TimelineProxy::ProxyType() const { return -1; }

const ledra::PanelRenderState& TimelineProxy::PanelState() const
{
    throw std::logic_error("A timeline proxy of no kind has no panel state");
}

ledra::PanelRenderState& TimelineProxy::PanelState()
{
    throw std::logic_error("A timeline proxy of no kind has no panel state");
}

TimelineProxy::Matrix4d TimelineProxy::ClipEyeMatrix(bool /*flat*/) const
{
    // The size calls are virtual: a layer proxy that overrides them gets a projection for the
    // layer's dimensions, not the timeline's.
    return glarn::GlarnCamera::FlatClipEyeMatrix(Width(), Height(), PixelAspectRatio());
}

TimelineProxy::Matrix4f TimelineProxy::EyeMatrix(bool /*flat*/) const { return Matrix4f(); }

TimelineProxy::Matrix4f TimelineProxy::CanvasProjectionMatrix(int /*flags*/) const
{
    const Matrix4d projection = ClipEyeMatrix(false);
    Matrix4f result;
    // Copied index for index, so the element order is unchanged and only precision is lost.
    for (int i = 0; i < 16; ++i)
        result[i] = static_cast<float>(projection[i]);
    return result;
}

const TimelineProxy::MultisampleFormat& TimelineProxy::ViewMultisampleFormat() const { return d->multisampleFormat; }

void TimelineProxy::SetViewMultisampleFormat(const MultisampleFormat& format) { d->multisampleFormat = format; }

qvtl::QvID TimelineProxy::ObjectIdOfType(const qvtl::QvID& id, int dataType) const
{
    // Gives the null identifier when the model is no timeline, the object has no row, or no row up
    // to the root has the kind. A row that already has the kind returns its own identifier.
    const auto timeline = std::dynamic_pointer_cast<common::TimelineModel>(d->model);
    auto item = timeline ? timeline->ItemForObject(id) : nullptr;
    for (; item; item = item->Parent()) {
        if (item->Kind() == dataType)
            return item->ID();
    }
    return qvtl::QvID::Null();
}

bool TimelineProxy::Is3D() const { return false; }

void TimelineProxy::NotifyTimelineFieldChanged(int /*field*/) { }

void TimelineProxy::NotifyProxyChanged() { }

bool TimelineProxy::IsToolModeAvailable(int /*code*/) const { return false; }

// Two steps: the layout turns the panel position into a view state index, and that index selects
// the state. The reference points into the panel state, so writes through it change the panel
// itself.
ledra::PanelRenderState::State& TimelineProxy::ActiveViewState()
{
    ledra::PanelRenderState& state = PanelState();
    return state.ViewState(state.ViewStateForPosition(state.Layout(), d->activePosition));
}

const ledra::PanelRenderState::State& TimelineProxy::ActiveViewStateConst() const
{
    // Every control asks it at every hit test: the pass over the controls keeps it.
    ViewStateMemo* pass = ViewStateMemo::Current();
    // Null outside a pass, in which case the state is looked up each time. Entries are keyed by
    // proxy, so several proxies can share one pass.
    if (pass) {
        if (const auto* kept = pass->FindViewState(this))
            return *kept;
    }
    const ledra::PanelRenderState& state = PanelState();
    const ledra::PanelRenderState::State& active =
        state.ViewState(state.ViewStateForPosition(state.Layout(), d->activePosition));
    if (pass)
        pass->KeepViewState(this, active);
    return active;
}

std::shared_ptr<common::CommonModel> TimelineProxy::Model() const { return d->model; }

std::shared_ptr<common::KespDocument> TimelineProxy::Document() const
{
    return d->model ? d->model->Document() : nullptr;
}

void TimelineProxy::SetWidget(QWidget* widget)
{
    // The second test matters when the old widget was destroyed: the stored pointer is then null,
    // and a call with null must still go on to drop the old window and its connection.
    if (widget == d->widget && d->widget)
        return;
    d->widget = widget;
    if (d->window)
        disconnect(d->screenConnection);
    // The handle is null while the top-level window has no native window; the pixel ratio then
    // keeps its previous value, 1.0 at first.
    d->window = widget ? widget->window()->windowHandle() : nullptr;
    if (d->window) {
        d->devicePixelRatio = d->window->devicePixelRatio();
        QPointer<QWindow> window = d->window;
        // The slot takes the ratio from the window, not the screen passed in: moving from a screen
        // of ratio 1 to one of ratio 2 stores 2.0. With this as the context object, Qt calls it
        // only while the proxy exists.
        d->screenConnection = connect(d->window.data(), &QWindow::screenChanged, this, [this, window](QScreen*) {
            if (window)
                d->devicePixelRatio = window->devicePixelRatio();
        });
    }
}

QWidget* TimelineProxy::Widget() const { return d->widget; }

void TimelineProxy::RecreateView(unsigned width, unsigned height, int downsample)
{
    // Taken before any switch, and restored by a destructor so that the throw below also gives the
    // caller its context back.
    const auto previous = qvtl::gl::QvRenderContext::Current();
    struct SwitchBack {
        std::shared_ptr<qvtl::gl::QvRenderContext> previous;
        ~SwitchBack() { qvtl::gl::MakeCurrentIfNeeded(previous); }
    } switchBack{previous};

    const auto document = Document();
    const auto context = document ? document->RenderContext() : nullptr;
    if (context) {
        context->MakeCurrent();
        d->renderContext = qvtl::gl::QvRenderContext::Current();
    }
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    // The new view is made before the assignment releases the old one, so both exist for a moment.
    // If Create throws, the old view stays; if it returns null, the old view is already gone when
    // the error is raised and View() is null, while the canvas size keeps its former values.
    d->view = d->camera ? glarn::GlarnView::Create(d->camera, w, h, downsample, 1000)
                        : glarn::GlarnView::Create(w, h, downsample, 1000);
    if (!d->view)
        throw std::runtime_error("Could not recreate the GlarnView in the Viewer Panel");
    d->canvasWidth = width;
    d->canvasHeight = height;
    if (const auto& canvas = d->view->Canvas())
        canvas->Update(w, h, downsample);
    // A new view starts without the panel's choices, so they are copied in here. PanelState()
    // throws for a proxy of no kind, by which time the new view is already stored.
    const ledra::PanelRenderState::RenderOptions& options = ActiveViewState().renderOptions;
    CopyRenderOptions(options, d->view->Options());
    // Finishes the pending GL work while this context is still current, ahead of the switch back
    // on return.
    glFlush();
    glFinish();
    qvtl::gl::CheckGLError();
}

const std::shared_ptr<glarn::GlarnView>& TimelineProxy::View() const { return d->view; }
const std::shared_ptr<glarn::GlarnCamera>& TimelineProxy::Camera() const { return d->camera; }
// Takes effect at the next RecreateView; an existing view is not given the new camera.
void TimelineProxy::SetCamera(const std::shared_ptr<glarn::GlarnCamera>& camera) { d->camera = camera; }
bool TimelineProxy::IsDirty() const { return d->dirty; }
// The flag starts as true and RecreateView leaves it alone, so the code that draws has to clear
// it.
void TimelineProxy::SetDirty(bool dirty) { d->dirty = dirty; }
CanvasTarget* TimelineProxy::Target() const { return d->target.get(); }
int TimelineProxy::WidgetWidth() const { return d->widgetWidth; }
int TimelineProxy::WidgetHeight() const { return d->widgetHeight; }
void TimelineProxy::SetWidgetSize(int width, int height)
{
    d->widgetWidth = width;
    d->widgetHeight = height;
}
unsigned TimelineProxy::CanvasWidth() const { return d->canvasWidth; }
unsigned TimelineProxy::CanvasHeight() const { return d->canvasHeight; }
int TimelineProxy::EditingViewerMode() const { return d->editingViewerMode; }
void TimelineProxy::SetEditingViewerMode(int mode) { d->editingViewerMode = mode; }
EditingViewerData& TimelineProxy::EditingData() { return d->editingViewerData; }
unsigned TimelineProxy::ActivePosition() const { return d->activePosition; }
// Changes which view state the next lookup finds. The engine view keeps the options copied earlier
// until CopyRenderOptions or RecreateView runs again.
void TimelineProxy::SetActivePosition(unsigned position) { d->activePosition = position; }
int TimelineProxy::ToolModeCode() const { return d->toolModeCode; }
const std::shared_ptr<qvtl::gl::QvRenderContext>& TimelineProxy::RenderContext() const { return d->renderContext; }
QColor TimelineProxy::LayoutBackgroundColor() const { return d->layoutBackgroundColor; }
void TimelineProxy::SetLayoutBackgroundColor(const QColor& color) { d->layoutBackgroundColor = color; }
unsigned TimelineProxy::LayoutHorizontalPadding() const { return d->layoutHorizontalPadding; }
void TimelineProxy::SetLayoutHorizontalPadding(unsigned padding) { d->layoutHorizontalPadding = padding; }
unsigned TimelineProxy::LayoutVerticalPadding() const { return d->layoutVerticalPadding; }
void TimelineProxy::SetLayoutVerticalPadding(unsigned padding) { d->layoutVerticalPadding = padding; }
unsigned TimelineProxy::LayoutSpacing() const { return d->layoutSpacing; }
void TimelineProxy::SetLayoutSpacing(unsigned spacing) { d->layoutSpacing = spacing; }
double TimelineProxy::DevicePixelRatio() const { return d->devicePixelRatio; }

// The value lasts until the window changes screen or SetWidget attaches another widget with a
// native window.
void TimelineProxy::SetDevicePixelRatio(double ratio) { d->devicePixelRatio = ratio; }

// Copies field by field between two unrelated types, so an option added to both needs its own line
// here. Target fields not named keep their values.
void CopyRenderOptions(const ledra::PanelRenderState::RenderOptions& options, glarn::RenderOptions& target)
{
    target.downsample = options.downsample;
    target.bitDepth = options.bitDepth;
    const ledra::KespColor& background = options.backgroundColor;
    target.backgroundColor = {static_cast<float>(background.R(false)), static_cast<float>(background.G(false)),
                              static_cast<float>(background.B(false)), static_cast<float>(background.A())};
    target.motionBlur = options.motionBlur;
    target.depthOfField = options.depthOfField;
    target.shadows = options.shadows;
    target.reflections = options.reflections;
    target.twoDEffects = options.twoDEffects;
    target.lights = options.lights;
}

} // namespace kesp::ui::viewer
