/*
 * Paints a timeline proxy's rendered picture with its controls on top, and turns mouse, wheel and
 * key input into tool and camera actions. paintGL runs PaintView, which fetches the published
 * frame, draws canvas and controls into the proxy's target and presents that in the widget. Input
 * handlers keep one MouseState in device pixels, pass it to the current tool mode, then mark the
 * proxy dirty or call update() to get a new paint. Zoom, pan and view type live in the proxy's
 * active view state, so most methods first lock the weakly held proxy. GLEW is included first
 * because its header must come before other GL headers.
 */
#include <GL/glew.h>

#include "viewer/OpenGLView.h"

#include "commands/ResetSelection.h"
#include "common/DataUtilities.h"
#include "common/EditingViewerData.h"
#include "common/FieldChangeMsg.h"
#include "common/HighResolutionTimer.h"
#include "common/KespSignals.h"
#include "common/SelectionChangedMsg.h"
#include "common/SignalSlotController.h"
#include "common/TimelineModel.h"
#include "common/WheelEventSteps.h"
#include "common/application/AnalyticsReportQueue.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "engines/glarn/GlarnSelect.h"
#include "engines/glarn/view/GlarnCanvas.h"
#include "engines/glarn/view/GlarnView.h"
#include "engines/kivo/CursorUtilities.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "qvtl/gl/GLInfo.h"
#include "qvtl/gl/QvContextTurns.h"
#include "qvtl/gl/QvFrameBuffer.h"
#include "qvtl/gl/QvShaderProgramTable.h"
#include "qvtl/gl/QvTexture.h"
#include "qvtl/gl/QvVertexArrayObject.h"
#include "qvtl/gl/QvVertexBufferObject.h"
#include "render/CanvasTarget.h"
#include "render/GlarnThread.h"
#include "render/RenderManager.h"
#include "render/TimelineProxy.h"
#include "viewer/FullScreenPreviewWidget.h"
#include "viewer/TimelineObject.h"
#include "viewer/ViewerPanelWidget.h"
#include "viewer/camera/CameraController.h"
#include "viewer/controls/Control.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/MouseState.h"
#include "viewer/geometry/ViewGeometry.h"
#include "viewer/tools/TextToolMode.h"
#include "viewer/tools/ToolModeFactory.h"
#include "viewer/view/RenderViewOverlayWidget.h"
#include "viewer/view/VBOCache.h"
#include "viewer/view/ViewDrawing.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QResizeEvent>
#include <QRubberBand>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

namespace kesp::ui::viewer {

struct OpenGLView::Private {
    QPointer<QWidget> panel;
    // Held weakly: the view does not keep the proxy alive, so each use locks it and copes with an
    // empty result.
    std::weak_ptr<TimelineProxy> proxy;
    bool hasProxy = false;
    std::shared_ptr<CameraController> controller;
    std::shared_ptr<qvtl::gl::QvFrameBuffer> primary;
    std::shared_ptr<qvtl::gl::QvFrameBuffer> secondary;
    std::shared_ptr<qvtl::gl::QvFrameBuffer> firstControl;
    std::shared_ptr<qvtl::gl::QvFrameBuffer> secondControl;
    std::shared_ptr<qvtl::gl::QvVertexArrayObject> vertexArray;
    std::shared_ptr<VBOCache> vertexCache;
    // Stays set until a paint gets past the early returns; see keepFirstFrame in PaintView.
    bool firstFramePending = true;
    QColor backgroundColor = QColor(Qt::darkGray);
    int pressedButton = 0;
    std::shared_ptr<ToolMode> toolMode;
    // The tool to return to after a temporary one. Empty means that no temporary tool is on.
    std::shared_ptr<ToolMode> savedToolMode;
    // Chosen by the press but switched to by the first move after it, so a click without a drag
    // keeps the tool.
    int pendingCameraTool = ToolModeNone;
    MouseState mouse;
    bool doubleClickPending = false;
    int textureUnits = 16;
    bool resizedOnce = false;
    bool beingDestroyed = false;
    QTimer resizeTimer;
    QTimer caretTimer;
    // PaintView looks at this only outside the editing mode.
    bool paintingEnabled = true;
    bool playing = false;
    bool showControlsDuringPlayback = false;
    std::int64_t paintedFrames = 0;
    common::HighResolutionTimer rateWindowTimer;
    common::HighResolutionTimer rateTextTimer;
    double paintedRate = 0.0;
    double renderedRate = 0.0;
    bool showRenderTimings = false;
    bool printRenderTimings = false;
    common::HighResolutionTimer paintTimer;
    QPointer<QRubberBand> rubberBand;
    bool activeInLayout = false;
    // Handed to WheelEventSteps with each wheel event, so it must outlive the single event.
    int wheelRemainder = 0;
    QColor borderColor = QColor(Qt::gray);
    QColor activeBorderColor = QColor(Qt::lightGray);
    // These limits bound ZoomToFit. SetZoom stores what it is given.
    double minimumZoom = 0.015;
    double maximumZoom = 64.0;
    QPointer<RenderViewOverlayWidget> overlay;
    // Started by the first click of a series and not restarted by the clicks that follow within
    // the time limit.
    QElapsedTimer clickTimer;
    int clickCount = 0;
    float multiClickFactor = 1.3f;

    // Timings of the last paint.
    std::int64_t totalMs = -1;
    // -1 means that the last paint did not get as far as measuring it.
    std::int64_t setupMs = -1;
    std::int64_t paintMs = -1;

    int frames = 0;
    QString typed;
    int droppedErrors = 0;
    // The first dropped error is logged; droppedErrors counts them all.
    bool warned = false;
    // Keeps a run of paints from queueing the preview update more than once.
    bool previewSyncQueued = false;

    // The rubber band is made without a parent, so it is deleted here. If something else has
    // deleted it already, the guarded pointer is null and the delete does nothing.
    ~Private() { delete rubberBand.data(); }
};

namespace {

/// The project of the proxy's document, or empty.
std::shared_ptr<ledra::Project> ProjectOf(const TimelineProxy& proxy)
{
    const auto document = proxy.Document();
    return document ? document->Project() : nullptr;
}

qvtl::QvID ViewIdOf(TimelineProxy& proxy)
{
    auto& panel = proxy.PanelState();
    return panel.ViewStateForPosition(panel.Layout(), proxy.ActivePosition());
}

// Falls back to frame 0 when the proxy's model is not a timeline.
int PlayheadOf(const TimelineProxy& proxy)
{
    const auto timeline = std::dynamic_pointer_cast<common::TimelineModel>(proxy.Model());
    return timeline ? timeline->PlayheadFrame() : 0;
}

/// Posts a field change of the project's view record through the proxy's model.
void PostViewField(TimelineProxy& proxy, int field, const qvtl::QvID& id)
{
    const auto model = proxy.Model();
    if (!model)
        return;
    common::FieldChangeMsg message;
    message.type = 2204;
    message.id = id;
    message.object = proxy.shared_from_this();
    message.field = field;
    message.broadcast = true;
    model->Notify(message);
}

/// Raw GL between a painter's begin and end of native painting; ended on every way out.
class NativePainting {
public:
    explicit NativePainting(QPainter& painter)
        : m_painter(painter)
    {
    }
    ~NativePainting() { End(); }
    NativePainting(const NativePainting&) = delete;
    NativePainting& operator=(const NativePainting&) = delete;
    // Begin and End may be called repeatedly; the flag keeps the painter's calls paired. An
    // explicit End is needed before QPainter draws again, and the destructor covers an exception
    // in between.
    void Begin()
    {
        if (!m_active)
            m_painter.beginNativePainting();
        m_active = true;
    }
    void End()
    {
        if (m_active)
            m_painter.endNativePainting();
        m_active = false;
    }

private:
    QPainter& m_painter;
    bool m_active = false;
};

qvtl::QvID ProjectIdOf(const TimelineProxy& proxy)
{
    const auto project = ProjectOf(proxy);
    return project ? project->ID() : qvtl::QvID::Null();
}

} // namespace

OpenGLView::OpenGLView(const std::shared_ptr<TimelineProxy>& proxy, QWidget* parent)
    : QOpenGLWidget(parent)
    , d(std::make_unique<Private>())
{
    // Stays the widget passed here even after a layout gives the view another parent. Later code
    // casts it to ViewerPanelWidget and treats the view as standing alone when that fails.
    d->panel = parent;
    d->proxy = proxy;
    d->hasProxy = proxy != nullptr;
    Construct();
}

OpenGLView::OpenGLView(QWidget* parent)
    : OpenGLView(nullptr, parent)
{
}

void OpenGLView::Construct()
{
    // Registered by name so that the types can travel through queued signal connections.
    qRegisterMetaType<ViewerToolMode>("kesp::ui::viewer::ViewerToolMode");
    qRegisterMetaType<ledra::PanelRenderState::ViewType>("kesp::ledra::PanelRenderState::ViewType");
    const auto proxy = Proxy();
    if (proxy)
        d->controller = CreateCameraController(proxy);
    // The limit can only be queried with a current context; otherwise 16 stands. A driver that
    // reports 32 gives 16, one that reports 8 gives 8.
    if (QOpenGLContext::currentContext()) {
        GLint units = 16;
        glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
        qvtl::gl::CheckGLError();
        d->textureUnits = std::min(16, int(units));
    }
    d->rateTextTimer.Start();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    d->overlay = new RenderViewOverlayWidget(this);
    layout->addWidget(d->overlay);

    d->showControlsDuringPlayback = common::KespUserPref::ShowControlDuringPlayback();
    d->showRenderTimings = common::KespUserPref::ShowRenderTimings();
    d->printRenderTimings =
        common::KespUserPref::Value(QStringLiteral("Options"), QStringLiteral("PrintRenderTimings"), false).toBool();

    setFocusPolicy(Qt::NoFocus);
    // Brings move events without a pressed button, which the coordinate label and the hover cursor
    // depend on.
    setAttribute(Qt::WA_MouseTracking);
    ConnectController();

    if (proxy) {
        int code = ToolModeSelection;
        // Proxies of type 2 remember their tool under 6100, the others under 4700, so the two
        // kinds do not overwrite each other's choice.
        if (const auto project = ProjectOf(*proxy))
            code = project->Metadata().GetOrSetIntegerValue(project->ID(), proxy->ProxyType() == 2 ? 6100 : 4700,
                                                            ToolModeSelection);
        // A remembered tool that this proxy does not offer is replaced by the selection tool;
        // SetToolMode would refuse it and leave the view without any.
        SetToolMode(proxy->IsToolModeAvailable(code) ? code : ToolModeSelection, true);
    }

    // The first run of the timer fires at once, later ones after 250 ms. The very first resize
    // does not use it at all, see resizeEvent.
    d->resizeTimer.setSingleShot(true);
    d->resizeTimer.setInterval(0);
    connect(&d->resizeTimer, &QTimer::timeout, this, [this] {
        ApplyResize();
        d->resizeTimer.setInterval(250);
    });
    // Runs once for each start. PaintView starts it again while text is edited, which makes the
    // caret go on.
    d->caretTimer.setSingleShot(true);
    d->caretTimer.setInterval(100);
    connect(&d->caretTimer, &QTimer::timeout, this, &OpenGLView::OnCaretTimer);

    d->rubberBand = new QRubberBand(QRubberBand::Rectangle, nullptr);

    // Slots run in the order they were connected, so the new or reset view state is in place
    // before ZoomToFit writes a zoom into it.
    if (auto* button = d->overlay->CameraButton()) {
        connect(button, &ViewCameraButton::ViewTypeChanged, this, &OpenGLView::OnViewTypeChanged);
        connect(button, &ViewCameraButton::ResetView, this, &OpenGLView::OnResetView);
        connect(button, &ViewCameraButton::ViewTypeChanged, this, &OpenGLView::ZoomToFit);
        connect(button, &ViewCameraButton::ResetView, this, &OpenGLView::ZoomToFit);
    }
    d->overlay->UpdateButtons();
}

// Raises the flag first, so that input handlers reached during the teardown return early.
OpenGLView::~OpenGLView()
{
    d->beingDestroyed = true;
    d->controller.reset();
    if (const auto proxy = Proxy()) {
        // Paints of view types 0 and 1 announce their engine view through this signal, so the same
        // types take it back here.
        const int type = proxy->ActiveViewStateConst().viewType;
        if (type == 0 || type == 1) {
            if (const auto document = proxy->Document(); document && document->Signals())
                emit document->Signals()->ActiveViewChanged(nullptr);
        }
    }
    // A view that never made a GL object skips the context switch.
    if (d->primary || d->secondary || d->firstControl || d->secondControl || d->vertexArray || d->vertexCache)
        ReleaseGLResources();
    d->toolMode.reset();
    d->savedToolMode.reset();
}

std::shared_ptr<TimelineProxy> OpenGLView::Proxy() const { return d->proxy.lock(); }

RenderViewOverlayWidget* OpenGLView::Overlay() const { return d->overlay; }

const std::shared_ptr<ToolMode>& OpenGLView::CurrentToolMode() const { return d->toolMode; }

const std::shared_ptr<ToolMode>& OpenGLView::SavedToolMode() const { return d->savedToolMode; }

const std::shared_ptr<CameraController>& OpenGLView::Controller() const { return d->controller; }

bool OpenGLView::IsBeingDestroyed() const { return d->beingDestroyed; }

bool OpenGLView::IsResizePending() const { return d->resizeTimer.isActive(); }

int OpenGLView::FrameCount() const { return d->frames; }

const QString& OpenGLView::TypedText() const { return d->typed; }

int OpenGLView::DroppedInputErrors() const { return d->droppedErrors; }

bool OpenGLView::IsPaintingEnabled() const { return d->paintingEnabled; }

// Only records the state. The caller has to see to a repaint.
void OpenGLView::SetPaintingEnabled(bool enabled) { d->paintingEnabled = enabled; }

bool OpenGLView::IsActiveInLayout() const { return d->activeInLayout; }

void OpenGLView::SetPlaying(bool playing) { d->playing = playing; }

bool OpenGLView::IsPlaying() const { return d->playing; }

QColor OpenGLView::BorderColor() const { return d->borderColor; }
void OpenGLView::SetBorderColor(const QColor& color) { d->borderColor = color; }
QColor OpenGLView::ActiveBorderColor() const { return d->activeBorderColor; }
void OpenGLView::SetActiveBorderColor(const QColor& color) { d->activeBorderColor = color; }
QColor OpenGLView::BackgroundColor() const { return d->backgroundColor; }
void OpenGLView::SetBackgroundColor(const QColor& color) { d->backgroundColor = color; }

// Without a proxy this and the layout getters below answer fixed values: half-transparent black,
// and 4 for spacing and padding.
QColor OpenGLView::LayoutBackgroundColor() const
{
    const auto proxy = Proxy();
    return proxy ? proxy->LayoutBackgroundColor() : QColor(0, 0, 0, 128);
}
void OpenGLView::SetLayoutBackgroundColor(const QColor& color)
{
    if (const auto proxy = Proxy())
        proxy->SetLayoutBackgroundColor(color);
}
int OpenGLView::LayoutSpacing() const
{
    const auto proxy = Proxy();
    return proxy ? int(proxy->LayoutSpacing()) : 4;
}
void OpenGLView::SetLayoutSpacing(int spacing)
{
    // Clamped before the cast: -3 becomes 0, where a bare cast to unsigned would give a huge
    // spacing.
    if (const auto proxy = Proxy())
        proxy->SetLayoutSpacing(unsigned(std::max(0, spacing)));
}
int OpenGLView::LayoutHorizontalPadding() const
{
    const auto proxy = Proxy();
    return proxy ? int(proxy->LayoutHorizontalPadding()) : 4;
}
void OpenGLView::SetLayoutHorizontalPadding(int padding)
{
    if (const auto proxy = Proxy())
        proxy->SetLayoutHorizontalPadding(unsigned(std::max(0, padding)));
}
int OpenGLView::LayoutVerticalPadding() const
{
    const auto proxy = Proxy();
    return proxy ? int(proxy->LayoutVerticalPadding()) : 4;
}
void OpenGLView::SetLayoutVerticalPadding(int padding)
{
    if (const auto proxy = Proxy())
        proxy->SetLayoutVerticalPadding(unsigned(std::max(0, padding)));
}

// Has to be called again for each new controller, as SetViewType does, because the connection
// belongs to the controller object. Camera changes repaint only view types above 1.
void OpenGLView::ConnectController()
{
    if (!d->controller)
        return;
    connect(d->controller.get(), &CameraController::SignalCameraChanged, this, [this] {
        const auto proxy = Proxy();
        if (proxy && proxy->ActiveViewStateConst().viewType > 1)
            update();
    });
}

// ---------------------------------------------------------------------------------------------
// GL resources

VBOCache& OpenGLView::VertexCache()
{
    if (!d->vertexCache)
        d->vertexCache = std::make_shared<VBOCache>();
    return *d->vertexCache;
}

// Both buffers are made together, so SecondaryFrameBuffer can call this and return its own. They
// are made on first use, which needs a current context.
const std::shared_ptr<qvtl::gl::QvFrameBuffer>& OpenGLView::PrimaryFrameBuffer()
{
    if (!d->primary) {
        d->primary = qvtl::gl::QvFrameBuffer::Create();
        d->secondary = qvtl::gl::QvFrameBuffer::Create();
    }
    return d->primary;
}

const std::shared_ptr<qvtl::gl::QvFrameBuffer>& OpenGLView::SecondaryFrameBuffer()
{
    PrimaryFrameBuffer();
    return d->secondary;
}

// GL objects have to be deleted with their context current. Without a context the pointers are
// merely dropped.
void OpenGLView::ReleaseGLResources()
{
    if (!context()) {
        d->primary.reset();
        d->secondary.reset();
        d->firstControl.reset();
        d->secondControl.reset();
        d->vertexArray.reset();
        d->vertexCache.reset();
        return;
    }
    // Taken before makeCurrent and held until after doneCurrent, so the whole release falls within
    // one turn.
    qvtl::gl::QvContextTurns::Turn turn;
    makeCurrent();
    d->primary.reset();
    d->secondary.reset();
    d->firstControl.reset();
    d->secondControl.reset();
    d->vertexArray.reset();
    d->vertexCache.reset();
    doneCurrent();
}

// ---------------------------------------------------------------------------------------------
// Paint

void OpenGLView::initializeGL() { }

// Each paint of the view also schedules one of the overlay lying on top of it.
bool OpenGLView::event(QEvent* event)
{
    if (event->type() == QEvent::Paint && d->overlay)
        d->overlay->update();
    return QOpenGLWidget::event(event);
}

QImage OpenGLView::grabFramebuffer()
{
    qvtl::gl::QvContextTurns::Turn turn;
    return QOpenGLWidget::grabFramebuffer();
}

void OpenGLView::paintGL()
{
    // Declared before the painter, so the painter finishes while the turn is still held.
    qvtl::gl::QvContextTurns::Turn turn;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    ++d->frames;
    try {
        PaintView(painter);
    } catch (const std::exception& error) {
        // A failed paint must not leave through Qt's paint handling; the next paint tries again.
        DropInputError("paint", error);
    }
    // Also reached after a failed paint. The NativePainting guard has by then left native mode
    // during unwinding, so the painter can draw text again.
    DrawRenderTimings(painter);
}

// Takes one of three ways: plain background when there is nothing to show, a copy and present in
// the editing mode, or the full pass of canvas, controls and present. The QPainter calls stand
// outside native painting and the GL calls within it.
void OpenGLView::PaintView(QPainter& painter)
{
    NativePainting native(painter);
    const double W = width();
    const double H = height();
    const auto proxy = Proxy();
    if (!proxy) {
        painter.fillRect(QRectF(0, 0, W, H), d->backgroundColor);
        return;
    }
    // GL sizes are in device pixels while the painter works in widget units: 800 x 600 at ratio
    // 1.5 gives w = 1200 and h = 900.
    const double R = proxy->DevicePixelRatio();
    const int w = int(W * R);
    const int h = int(H * R);
    const auto document = proxy->Document();
    d->caretTimer.stop();
    bool clearedFirstFrame = false;
    if (d->firstFramePending) {
        proxy->SetDirty(true);
        d->firstFramePending = false;
        clearedFirstFrame = true;
    }
    // Called on the early ways out. It sets the flag again if this paint had cleared it, so the
    // next paint still counts as the first.
    const auto keepFirstFrame = [&] {
        if (clearedFirstFrame)
            d->firstFramePending = true;
    };
    d->paintTimer.Start();
    d->totalMs = -1;
    d->setupMs = -1;
    d->paintMs = -1;
    const auto manager = document ? document->RenderManager() : nullptr;
    const auto thread = manager ? manager->Thread() : nullptr;

    if (proxy->EditingViewerMode() == ViewerModeEditing) {
        // Nothing has been rendered for the editing view yet (no render thread made a target):
        // the background stands, and no OpenGL call is made.
        if (!proxy->Target() || !proxy->Target()->Texture()) {
            painter.fillRect(QRectF(0, 0, W, H), d->backgroundColor);
            keepFirstFrame();
            return;
        }
        native.Begin();
        GLint bound = 0;
        // QOpenGLWidget draws into a framebuffer of its own, not into 0. The binding is remembered
        // here and put back before PresentView, or the picture would land in whichever buffer was
        // used last.
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        if (document)
            document->CreateShaderProgramTable();
        d->totalMs = 0;
        d->setupMs = 0;
        const auto shaders = document ? document->ShaderProgramTable() : nullptr;
        if (!d->vertexArray)
            d->vertexArray = qvtl::gl::QvVertexArrayObject::Create();
        CanvasTarget* target = proxy->Target();
        if (shaders && target && target->Texture()) {
            if (thread) {
                const float quad[16] = {};
                const auto& buffer = VertexCache().Upload(sizeof quad, quad).Buffer();
                thread->CopyRenderResult(ViewIdOf(*proxy), w, h, true, *PrimaryFrameBuffer(), *shaders, *d->vertexArray,
                                         *buffer, target->Texture(), d->setupMs, d->totalMs);
            }
            glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
            qvtl::gl::CheckGLError();
            PresentView(w, h, target->Texture(), *shaders, *d->vertexArray, VertexCache());
        }
        native.End();
        // The editing mode keeps the flag as well, so the first ordinary paint after it is still
        // treated as the first.
        keepFirstFrame();
        return;
    }

    // While a resize is waiting, the target still has its old size, so the background stands in
    // until ApplyResize has run.
    if (!d->paintingEnabled || d->resizeTimer.isActive() || !proxy->Target() || !proxy->Target()->Colour()) {
        painter.fillRect(QRectF(0, 0, W, H), d->backgroundColor);
        keepFirstFrame();
        return;
    }

    // Key 4708 records which viewer is in use. A proxy of type 2 does not paint while it is 32,
    // and the others do not while it is 512, the value LayerPanelWidget requires before it
    // renders.
    if (const auto project = ProjectOf(*proxy); project && project->Metadata().HasIntegerValue(project->ID(), 4708)) {
        const int current = project->Metadata().IntegerValue(project->ID(), 4708);
        if ((proxy->ProxyType() == 2 && current == 32) || (proxy->ProxyType() != 2 && current == 512)) {
            keepFirstFrame();
            return;
        }
    }

    native.Begin();
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    if (document)
        document->CreateShaderProgramTable();
    const auto shaders = document ? document->ShaderProgramTable() : nullptr;
    if (!shaders) {
        // Native painting must end before the fill, which is a QPainter call.
        native.End();
        painter.fillRect(QRectF(0, 0, W, H), d->backgroundColor);
        keepFirstFrame();
        return;
    }
    // Clears the texture binding of each unit in use, with 16 units from GL_TEXTURE0 to
    // GL_TEXTURE0 + 15, and then makes unit 0 the active one for the code below.
    for (int unit = 0; unit < d->textureUnits; ++unit) {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    qvtl::gl::CheckGLError();
    if (!d->vertexArray)
        d->vertexArray = qvtl::gl::QvVertexArrayObject::Create();
    CanvasTarget& target = *proxy->Target();

    const auto& view = proxy->View();
    const auto canvas = view ? view->Canvas() : nullptr;
    if (canvas && canvas->Texture() && thread) {
        // The canvas shows the published frame itself; this paint ends with a finish before the
        // next one lets go of it.
        thread->ShowRenderResult(ViewIdOf(*proxy), false, *canvas, *PrimaryFrameBuffer(), d->setupMs, d->totalMs);
        // The frame fills the whole texture, whatever the downsample it was rendered at.
        canvas->Update(canvas->AssetWidth(), canvas->AssetHeight(), 1);
        // A new frame needs new mipmaps before it is minified.
        canvas->Texture()->SetMipmapsCurrent(false);
    }

    const int viewType = proxy->ActiveViewStateConst().viewType;
    if ((viewType == 0 || viewType == 1) && document) {
        if (document->Signals())
            emit document->Signals()->ActiveViewChanged(view);
        common::FullScreenPreviewWidget* preview = document->FullScreenPreview();
        // When the preview's state differs from the preference, the change is queued for the event
        // loop and not made in the middle of a paint. The timer is tied to this view, so it does
        // not fire after the view is gone, and the guarded pointer covers a preview deleted in the
        // meantime.
        if (preview && preview->IsEnabled() != common::KespUserPref::FullScreenPreviewEnabled()
            && !d->previewSyncQueued) {
            d->previewSyncQueued = true;
            QPointer<common::FullScreenPreviewWidget> guarded(preview);
            QTimer::singleShot(0, this, [this, guarded] {
                // Cleared before anything else, so a later paint can queue another update even if
                // this one returns early.
                d->previewSyncQueued = false;
                if (!guarded)
                    return;
                guarded->SetScreen(common::KespUserPref::FullScreenPreviewScreen());
                const QWidget* source = guarded->SourceWidget();
                // The preference is applied only when the preview has no source widget or its
                // source is on another screen. A preview on its source's screen is left as it is.
                if (!source || source->screen() != guarded->screen())
                    guarded->SetEnabled(common::KespUserPref::FullScreenPreviewEnabled(), false);
            });
        }
    }

    proxy->SetDirty(true);
    if (d->playing)
        ++d->paintedFrames;
    DrawViewCanvas(w, h, target.Texture(), *SecondaryFrameBuffer(), *d->vertexArray, VertexCache(), *proxy,
                   d->backgroundColor, proxy->ProxyType() != 2);
    qvtl::gl::CheckGLError();

    // The canvas pass drew a new picture into the view texture, so the controls are drawn anew
    // over it; resolving the multisample buffer alone would bring back the previous canvas.
    if (!d->playing || d->showControlsDuringPlayback) {
        const auto toolManager = d->toolMode ? d->toolMode->Manager() : nullptr;
        if (proxy->IsDirty() && toolManager) {
            if (!d->firstControl)
                d->firstControl = qvtl::gl::QvFrameBuffer::Create();
            if (!d->secondControl)
                d->secondControl = qvtl::gl::QvFrameBuffer::Create();
            // Called for its side effect: d->vertexCache is passed as a pointer below and must
            // exist by then.
            VertexCache();
            DrawViewControls(*toolManager, w, h, target.Texture(), target.Colour(), SecondaryFrameBuffer(),
                             PrimaryFrameBuffer(), d->firstControl, d->secondControl, *shaders, d->vertexArray,
                             d->vertexCache);
            qvtl::gl::CheckGLError();
            proxy->SetDirty(false);
        }
        // In 100 ms OnCaretTimer marks the proxy dirty and repaints, which leads back here. The
        // loop ends when text editing ends.
        if (const auto* text = dynamic_cast<const TextToolMode*>(d->toolMode.get()); text && text->IsTextEditing())
            d->caretTimer.start();
    }

    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
    qvtl::gl::CheckGLError();
    PresentView(w, h, target.Texture(), *shaders, *d->vertexArray, VertexCache());
    glFlush();
    qvtl::gl::CheckGLError();
    glFinish();
    qvtl::gl::CheckGLError();
    native.End();

    // Read after glFinish, so the time the GPU needed is included.
    d->paintMs = d->paintTimer.ElapsedMilliseconds();
    if (d->printRenderTimings) {
        std::cout << d->totalMs << " (" << d->setupMs << ") / " << d->paintMs << "\n";
        std::cout.flush();
    }
}

// Draws the timings into a small pixmap first and then places it at x = 200. The pixmap is sized
// in device pixels, 500 x 40 at ratio 2, to keep the text sharp.
void OpenGLView::DrawRenderTimings(QPainter& painter)
{
    if (!d->showRenderTimings || !painter.isActive())
        return;
    // Pads to seven characters, so 12 comes out as five spaces and "12" and the numbers shift less
    // as they change.
    const auto field = [](std::int64_t value) { return QStringLiteral("%1").arg(qlonglong(value), 7, 10, QChar(' ')); };
    // The paint time comes first here, while the console line printed by PaintView starts with the
    // total.
    const QString text = QStringLiteral("%1 / %2 (%3)").arg(field(d->paintMs), field(d->totalMs), field(d->setupMs));
    const double r = devicePixelRatioF();
    QPixmap strip(int(250 * r), int(20 * r));
    strip.setDevicePixelRatio(r);
    {
        QPainter p(&strip);
        p.fillRect(QRectF(0, 0, 250, 20), Qt::gray);
        p.setPen(Qt::black);
        p.drawText(QPointF(10, 14), text);
        if (d->playing && d->rateWindowTimer.IsStarted()) {
            const double e = d->rateWindowTimer.ElapsedSeconds();
            // The rates are worked out at most every 0.2 s and over at least 0.1 s, since a
            // shorter window would make them jump. 15 painted frames in 0.5 s give 30 fps.
            if (e >= 0.1 && d->rateTextTimer.ElapsedSeconds() >= 0.2) {
                d->rateTextTimer.Start();
                d->paintedRate = double(d->paintedFrames) / e;
                const auto proxy = Proxy();
                const auto document = proxy ? proxy->Document() : nullptr;
                const auto manager = document ? document->RenderManager() : nullptr;
                const auto thread = manager ? manager->Thread() : nullptr;
                const qvtl::QvID id = proxy ? ViewIdOf(*proxy) : qvtl::QvID::Null();
                d->renderedRate = thread ? double(thread->RenderedFrameCount(id)) / e : 0.0;
                // After a second both counts and the timer start over together, so the rates
                // follow recent speed. Until the new window is long enough, the last rates stay on
                // show.
                if (e > 1.0) {
                    if (manager)
                        manager->ResetRenderedFrameCount(id);
                    d->paintedFrames = 0;
                    d->rateWindowTimer.Start();
                }
            }
            const QString rates = QStringLiteral("%1 fps / %2 fps")
                                      .arg(qlonglong(std::lround(d->paintedRate)), 7, 10, QChar(' '))
                                      .arg(qlonglong(std::lround(d->renderedRate)), 7, 10, QChar(' '));
            p.drawText(QPointF(110, 14), rates);
        }
    }
    painter.drawPixmap(QPointF(200, 0), strip);
}

// Resets the painted and the rendered count along with the window timer, so both rates cover the
// same time. The controls preference is read again here and so takes effect at the next start of
// playback.
void OpenGLView::StartPlaybackTimings()
{
    d->playing = true;
    d->showControlsDuringPlayback = common::KespUserPref::ShowControlDuringPlayback();
    if (const auto proxy = Proxy()) {
        if (const auto document = proxy->Document(); document && document->RenderManager())
            document->RenderManager()->ResetRenderedFrameCount(ViewIdOf(*proxy));
    }
    d->paintedFrames = 0;
    d->paintedRate = 0.0;
    d->renderedRate = 0.0;
    d->rateWindowTimer.Start();
    d->rateTextTimer.Start();
}

// ---------------------------------------------------------------------------------------------
// Resize and zoom

void OpenGLView::resizeEvent(QResizeEvent* event)
{
    QOpenGLWidget::resizeEvent(event);
    // An empty size is skipped; it neither counts as the first resize nor starts the timer.
    if (event->size().width() == 0 || event->size().height() == 0)
        return;
    // The first real size is applied at once so the view can show a picture. Later ones restart
    // the timer, so of a quick series only the last size reaches the target.
    if (!d->resizedOnce) {
        d->resizedOnce = true;
        ApplyResize();
    } else {
        d->resizeTimer.start();
    }
    update();
}

void OpenGLView::ApplyResize()
{
    // A held button suggests that the window is still being dragged, so the timer is started again
    // and the resize waits for the release.
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        d->resizeTimer.start();
        return;
    }
    const auto proxy = Proxy();
    if (!proxy)
        return;
    // The proxy works in the device pixels of the window the view is on.
    proxy->SetDevicePixelRatio(devicePixelRatioF());
    const double R = proxy->DevicePixelRatio();
    proxy->SetWidgetSize(width(), height());
    if (CanvasTarget* target = proxy->Target())
        target->Resize(int(width() * R), int(height() * R));
    proxy->SetDirty(true);
    if (d->controller)
        d->controller->Resize(int(width() * R), int(height() * R));
    if (const auto document = proxy->Document(); document && document->Signals())
        emit document->Signals()->RequestRender();
    // A view that was last fitted stays fitted at its new size. SetZoom with fit off ends this.
    if (proxy->ActiveViewStateConst().scaleToFit)
        ZoomToFit();
    update();
}

// Only view types 0 and 1 have a flat canvas zoom to fit; for the others this does nothing. It
// leaves scaleToFit set, so later resizes fit again.
void OpenGLView::ZoomToFit()
{
    const auto proxy = Proxy();
    if (!proxy)
        return;
    const int type = proxy->ActiveViewStateConst().viewType;
    if (type != 0 && type != 1)
        return;
    const double R = proxy->DevicePixelRatio();
    const double a = proxy->PixelAspectRatio();
    const int cw = int(proxy->Width() / R * a);
    const int ch = int(proxy->Height() / R);
    // The 10 added units leave a small margin. With a proxy of 1920 x 1080, both ratios 1 and a
    // view of 965 x 545, the terms are 545 / 1090 and 965 / 1930, so the zoom is 0.5.
    double zoom = std::min(double(height()) / (ch + 10), double(width()) / (cw + 10));
    if (zoom > d->maximumZoom)
        zoom = d->maximumZoom;
    // Written as a negated comparison so that a NaN also ends at the minimum.
    if (!(zoom > d->minimumZoom))
        zoom = d->minimumZoom;
    auto& state = proxy->ActiveViewState();
    // A leftover pan or anchor would push the fitted canvas off centre.
    state.panX = 0.0;
    state.panY = 0.0;
    state.zoomAnchorX = 0.0;
    state.zoomAnchorY = 0.0;
    SetZoom(zoom, true);
}

// Stores the zoom without clamping it. The fit flag decides whether the next resize replaces this
// zoom with a fitted one.
void OpenGLView::SetZoom(double zoom, bool fit)
{
    const auto proxy = Proxy();
    if (!proxy)
        return;
    auto& state = proxy->ActiveViewState();
    state.zoom = zoom;
    state.scaleToFit = fit;
    proxy->SetDirty(true);
    update();
    proxy->NotifyProxyChanged();
}

// Moves the point that zooming holds still without moving the picture: whatever shift the new
// anchor causes is taken out of the pan. The point and the sizes must be in the same units;
// WheelStep passes device pixels.
void OpenGLView::SetZoomAnchor(TimelineProxy& proxy, QPointF point, float width, float height)
{
    auto& state = proxy.ActiveViewState();
    ViewParameters view = ViewParametersOf(proxy);
    view.viewWidth = int(width);
    view.viewHeight = int(height);
    // MapPoint takes view points (y down) and turns them into viewport points itself.
    const auto canvasPoint = MapPoint(point.x(), point.y(), view);
    // Anchors are measured from the canvas centre: on a canvas 1920 wide, the point x = 1200 gives
    // 240.
    const float anchor[2] = {float(canvasPoint.x - view.canvasWidth / 2.0),
                             float(canvasPoint.y - view.canvasHeight / 2.0)};
    // The image of the canvas origin under the partial transform for an anchor.
    const auto originFor = [&](const float a[2]) {
        const ViewMatrix m = CanvasToViewMatrix(view.viewWidth, view.viewHeight, view.canvasWidth, view.canvasHeight,
                                                view.pan, view.zoom, view.pixelAspect, a);
        // Elements 12 and 13 are where the canvas origin lands and element 15 is its w. The
        // division is skipped for a w of zero.
        const double w = m[15];
        return std::array<double, 2>{w != 0.0 ? m[12] / w : m[12], w != 0.0 ? m[13] / w : m[13]};
    };
    const auto before = originFor(view.zoomAnchor);
    const auto after = originFor(anchor);
    // Example: if the origin lands at 100 with the old anchor and at 130 with the new one, a pan
    // of 5 becomes 5 - 30 = -25 and the picture stays put.
    state.panX = double(float(view.pan[0] - (after[0] - before[0])));
    state.panY = double(float(view.pan[1] - (after[1] - before[1])));
    state.zoomAnchorX = double(anchor[0]);
    state.zoomAnchorY = double(anchor[1]);
}

// ---------------------------------------------------------------------------------------------
// View types and the overlay

namespace {

/// The downsample and quality switches the preferences give the paused state (render mode 1).
void ApplyPausedQuality(ledra::PanelRenderState::RenderOptions& options)
{
    const int paused = 1;
    options.downsample = common::KespUserPref::DownsampleFactor(paused);
    const common::RenderQualityProfile profile = common::KespUserPref::QualityProfile(paused);
    options.motionBlur = profile.motionBlur;
    options.depthOfField = profile.depthOfField;
    options.shadows = profile.shadows;
    options.reflections = profile.reflections;
    options.twoDEffects = profile.twoDDazezov;
    options.lights = profile.lights;
}

} // namespace

void PrepareViewState(ledra::PanelRenderState& state, unsigned position, ledra::PanelRenderState::ViewType viewType,
                      int layout)
{
    // The const lookup comes first because it tells whether the position already had a view state.
    // Only a position without one takes the given view type; the quality options are refreshed in
    // both cases.
    const qvtl::QvID existing = std::as_const(state).ViewStateForPosition(layout, position);
    const qvtl::QvID id = state.ViewStateForPosition(layout, position);
    auto& view = state.ViewState(id);
    if (existing.IsNull())
        view.viewType = viewType;
    ApplyPausedQuality(view.renderOptions);
}

void OpenGLView::SetViewType(ledra::PanelRenderState::ViewType type)
{
    const auto proxy = Proxy();
    if (!proxy)
        return;
    // Each view type keeps its own state: switching away and back restores its zoom and camera.
    auto& panel = proxy->PanelState();
    const int layout = panel.Layout();
    const qvtl::QvID id = panel.GetOrAddViewState(type, layout, common::KespUserPref::RenderOptionsDefaults());
    panel.SetViewStateForPosition(id, layout, proxy->ActivePosition());
    panel.SetActivePositionInLayout(layout, proxy->ActivePosition());
    // The controller is made for the state just put at this position, so the tool must be given
    // the new one and the camera signal connected again. Otherwise both would stay with the old
    // controller.
    d->controller = CreateCameraController(proxy);
    if (d->toolMode)
        d->toolMode->SetCameraController(d->controller);
    ConnectController();
}

// Switches the state first and then rebuilds the controls, since they have to match the new view
// type. ZoomToFit follows as a separate slot, connected in Construct.
void OpenGLView::OnViewTypeChanged(ledra::PanelRenderState::ViewType type)
{
    const auto proxy = Proxy();
    if (!proxy)
        return;
    SetViewType(type);
    if (d->toolMode && d->toolMode->Manager())
        d->toolMode->Manager()->RebuildAll();
    update();
    // This view's position is now the active one of its layout.
    auto* panel = qobject_cast<ViewerPanelWidget*>(d->panel.data());
    if (panel) {
        panel->SetActiveView(this);
        // All views of the panel are refreshed, not just this one, because a view showing type 1
        // decides whether the others may choose the active camera.
        for (const auto& view : panel->Views()) {
            if (!view)
                continue;
            view->SetActiveInLayout(view == this);
            if (view->Overlay())
                view->Overlay()->UpdateButtons();
            view->UpdateActiveCameraAction();
        }
    } else {
        SetActiveInLayout(true);
        if (d->overlay)
            d->overlay->UpdateButtons();
        UpdateActiveCameraAction();
    }
    PostViewField(*proxy, 1710, ProjectIdOf(*proxy));
    PostViewField(*proxy, 1704, common::DataUtilities::ObjectID(2204, boost::any(proxy)));
    if (const auto document = proxy->Document(); document && document->Signals())
        emit document->Signals()->RequestRender();
}

// Replaces the whole view state with a default one, so the type has to be written back and the
// paused quality applied again. For the active camera view the camera layer itself is reset as
// well.
void OpenGLView::OnResetView(ledra::PanelRenderState::ViewType type)
{
    const auto proxy = Proxy();
    if (!proxy)
        return;
    auto& state = proxy->ActiveViewState();
    state = ledra::PanelRenderState::State();
    state.viewType = type;
    ApplyPausedQuality(state.renderOptions);
    if (type == ledra::PanelRenderState::ViewType_ActiveCamera) {
        const auto camera = proxy->ActiveCameraLayer();
        const auto timeline = std::dynamic_pointer_cast<common::TimelineModel>(proxy->Model());
        if (camera && timeline && camera->Properties()) {
            bool moved = false;
            // One changed property is enough. A camera that was not touched is not reset.
            for (const char* name : {"position", "target", "orientation", "rotationX", "rotationY", "rotationZ"}) {
                if (camera->Properties()->IsChanged(name))
                    moved = true;
            }
            if (moved)
                common::ResetSelection::ResetCamera(timeline, camera);
        }
    }
    SetViewType(type);
    if (const auto document = proxy->Document()) {
        if (document->SignalSlotController())
            emit document->SignalSlotController()->SignalRefreshViewerTools();
    }
    if (d->toolMode && d->toolMode->Manager())
        d->toolMode->Manager()->RebuildAll();
    if (const auto document = proxy->Document(); document && document->Signals())
        emit document->Signals()->RequestRender();
}

void OpenGLView::SetActiveInLayout(bool active)
{
    d->activeInLayout = active;
    if (d->overlay && d->overlay->CameraButton()) {
        auto* button = d->overlay->CameraButton();
        button->setProperty("active-camera", active);
        // A style sheet that depends on a dynamic property is not applied again by setting the
        // property alone; unpolish and polish force it.
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
}

// Looks for the first view in the panel whose type is 1. If there is none, this view's action is
// enabled; if another view has it, the action is disabled; if it is this view, the action is left
// as it is.
void OpenGLView::UpdateActiveCameraAction()
{
    auto* panel = qobject_cast<ViewerPanelWidget*>(d->panel.data());
    if (!panel || !d->overlay || !d->overlay->CameraButton())
        return;
    OpenGLView* showing = nullptr;
    for (const auto& view : panel->Views()) {
        if (view && view->Overlay() && view->Overlay()->CameraButton()
            && view->Overlay()->CameraButton()->ViewType() == 1) {
            showing = view;
            break;
        }
    }
    QAction* action = d->overlay->CameraButton()->ActiveCameraAction();
    if (!showing)
        action->setEnabled(true);
    else if (showing != this)
        action->setEnabled(false);
}

void OpenGLView::OnCaretTimer()
{
    const auto proxy = Proxy();
    if (!proxy)
        return;
    const auto document = proxy->Document();
    const auto plugins = document ? document->PluginManager() : nullptr;
    // The effect runtime answers true while its plug-ins still load; the caret waits for it,
    // and blinks on once they have loaded (only a repaint would start the timer again).
    const bool loading = plugins && !plugins->HasFinishedLoading();
    if (loading) {
        if (const auto* text = dynamic_cast<const TextToolMode*>(d->toolMode.get()); text && text->IsTextEditing())
            d->caretTimer.start();
        return;
    }
    // The paint draws the controls anew and starts the timer again while text is still being
    // edited.
    proxy->SetDirty(true);
    update();
}

QString OpenGLView::OverlayMessage() const
{
    // isHidden reports the label's own state, so a message is returned even while the window
    // itself is not on screen.
    return d->overlay && !d->overlay->MessageLabel()->isHidden() ? d->overlay->MessageLabel()->text() : QString();
}

void OpenGLView::SetOverlayMessage(const QString& text)
{
    if (!d->overlay)
        return;
    d->overlay->MessageLabel()->setText(text);
    d->overlay->MessageLabel()->setVisible(!text.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Tools

void OpenGLView::SetToolMode(int code, bool takeToolDefaults)
{
    const auto proxy = Proxy();
    if (!proxy || !proxy->IsToolModeAvailable(code))
        return;
    // The second condition matters for a new view: the proxy may already hold this code while the
    // view has no tool object yet.
    if (code == proxy->ToolModeCode() && d->toolMode)
        return;
    // The control types of the outgoing tool are carried into the new one, unless the caller asks
    // for the tool's own defaults below.
    std::map<int, int> types;
    if (d->toolMode && d->toolMode->Manager())
        types = d->toolMode->Manager()->ControlTypes();
    proxy->SetToolModeCode(code);
    auto tool = CreateToolMode(proxy, d->controller, code);
    if (!tool)
        return;
    d->toolMode = tool;
    if (takeToolDefaults)
        types = tool->DefaultControlTypes();
    if (tool->Manager()) {
        // The types must be set before RebuildAll, which makes the controls.
        tool->Manager()->SetControlTypes(types);
        tool->Manager()->RebuildAll();
    }
    emit SignalToolModeChanged(static_cast<ViewerToolMode>(code));
    connect(tool.get(), &ToolMode::RefreshView, this, qOverload<>(&QWidget::update));
    setCursor(tool->Cursor());
    proxy->SetDirty(true);
    update();
}

// Answers whether the tool really changed. RestoreToolMode undoes the switch.
bool OpenGLView::BeginTemporaryToolMode(int code)
{
    const auto current = d->toolMode;
    SetToolMode(code, false);
    d->pendingCameraTool = ToolModeNone;
    if (d->toolMode == current)
        return false;
    // Saved only once, so going from selection to hand and then to pan still returns to selection.
    if (!d->savedToolMode)
        d->savedToolMode = current;
    return true;
}

// Puts back the saved object instead of creating a new tool, so what that tool held is kept.
// Without a saved tool it does nothing.
void OpenGLView::RestoreToolMode()
{
    if (!d->savedToolMode)
        return;
    d->toolMode = d->savedToolMode;
    // The proxy's code has to follow, because SetToolMode compares against it to see whether a
    // tool is already on.
    if (const auto proxy = Proxy())
        proxy->SetToolModeCode(d->toolMode->Mode());
    kivo::CursorUtilities::RevertMouseCursor();
    emit SignalToolModeChanged(static_cast<ViewerToolMode>(d->toolMode->Mode()));
    d->savedToolMode.reset();
    if (const auto proxy = Proxy())
        proxy->SetDirty(true);
    update();
}

// ---------------------------------------------------------------------------------------------
// Input

void OpenGLView::DropInputError(const char* handler, const std::exception& error)
{
    ++d->droppedErrors;
    if (!d->warned) {
        d->warned = true;
        qWarning("Viewer: %s dropped after an error: %s", handler, error.what());
    }
}

// Records this view as the active one in three places: the layout's state, the views' highlight
// and the panel. The message at the end tells other listeners.
void OpenGLView::MarkActive()
{
    const auto proxy = Proxy();
    if (!proxy)
        return;
    auto& panelState = proxy->PanelState();
    panelState.SetActivePositionInLayout(panelState.Layout(), proxy->ActivePosition());
    if (auto* panel = qobject_cast<ViewerPanelWidget*>(d->panel.data())) {
        for (const auto& view : panel->Views()) {
            if (view)
                view->SetActiveInLayout(view == this);
        }
        panel->SetActiveView(this);
    } else {
        SetActiveInLayout(true);
    }
    PostViewField(*proxy, 1710, ProjectIdOf(*proxy));
}

// Tells the selection helper what can be picked at the playhead: a composition with its camera for
// proxy type 1, the project's sequence for type 0. Type 2 sets nothing.
void OpenGLView::PrimePicking()
{
    const auto proxy = Proxy();
    const auto document = proxy ? proxy->Document() : nullptr;
    const auto timeline = proxy ? std::dynamic_pointer_cast<common::TimelineModel>(proxy->Model()) : nullptr;
    if (!document || !timeline)
        return;
    const int frame = timeline->PlayheadFrame();
    if (proxy->ProxyType() == 1) {
        const auto project = ProjectOf(*proxy);
        const auto asset = project ? project->Assets().All().GetByID(timeline->ID()) : nullptr;
        document->Select().SetComposition(std::dynamic_pointer_cast<ledra::CompositionAsset>(asset), frame,
                                          proxy->Camera(), proxy->ActiveViewStateConst().pickFlag);
    } else if (proxy->ProxyType() == 0) {
        const auto project = timeline->Project();
        document->Select().SetSequence(project ? project->Sequence() : nullptr, frame);
    }
}

void OpenGLView::mousePressEvent(QMouseEvent* event)
{
    // Exceptions must not pass through Qt's event handling, so the handlers for mouse, keys and
    // wheel stop them here and go on with the next event.
    try {
        PressEvent(event);
    } catch (const std::exception& error) {
        DropInputError("press", error);
    }
}

void OpenGLView::PressEvent(QMouseEvent* event)
{
    if (!d->clickTimer.isValid()) {
        d->clickCount = 1;
        d->clickTimer.start();
    } else {
        // The time runs from the first click of a series. With a double-click interval of 400 ms
        // the limit is 400 * 1.3 = 520 ms: clicks at 0, 200 and 450 ms count 1, 2, 3, and one at
        // 600 ms starts again at 1.
        const qint64 e = d->clickTimer.elapsed();
        const float t = float(QApplication::doubleClickInterval()) * d->multiClickFactor;
        if (t > float(e)) {
            ++d->clickCount;
        } else {
            d->clickCount = 1;
            d->clickTimer.restart();
        }
    }
    // The second and third presses of a multiple click are not tool presses; ReleaseEvent acts on
    // them. The count above has to be brought up to date before this return.
    if (d->doubleClickPending || (d->toolMode && d->toolMode->Mode() == ToolModeText && d->clickCount == 3)) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (d->beingDestroyed)
        return;
    const auto proxy = Proxy();
    if (!proxy) {
        QWidget::mousePressEvent(event);
        return;
    }
    const double R = proxy->DevicePixelRatio();
    if (!d->playing)
        PrimePicking();
    if (d->rubberBand) {
        // As a child of the view, the band takes its geometry in widget coordinates. The empty
        // rectangle removes the band of the last drag.
        d->rubberBand->setParent(this);
        d->rubberBand->setGeometry(QRect());
    }
    const QPointF local = mapFromGlobal(event->globalPos());
    d->mouse.Press(int(local.x() * R), int(local.y() * R), event->button(), int(event->modifiers()));

    // A plain left press belongs to the tool. Any other button, or any modifier, may start camera
    // navigation unless a control under the pointer prevents it.
    bool mayNavigate = event->button() != Qt::LeftButton || event->modifiers() != Qt::NoModifier;
    bool claimed = false;
    if (d->toolMode && d->toolMode->Manager()) {
        for (const auto& control : d->toolMode->Manager()->SortedControls(0)) {
            if (!control->isActive() || !control->hitTest(d->mouse.x, d->mouse.y))
                continue;
            // A control with a context menu claims the right button, so opening the menu does not
            // switch to the hand tool.
            if (event->button() == Qt::RightButton && (control->contextMenuObject() || control->contextMenu()))
                claimed = true;
            const int type = control->ControlType();
            // These control types keep a left press with a modifier for themselves; types 1047 to
            // 1054 do so for each button.
            if ((event->button() == Qt::LeftButton && (type == 1006 || type == 1032 || type == 1036 || type == 1045))
                || (type >= 1047 && type <= 1054))
                mayNavigate = false;
            if (claimed)
                break;
        }
    }
    if (mayNavigate && !claimed) {
        // Shift does not count for navigation, and Alt wins over Ctrl when both are held. Alt with
        // left orbits, Ctrl with left pans, and the middle button alone rotates.
        const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::ShiftModifier;
        const bool alt = mods.testFlag(Qt::AltModifier);
        const bool ctrl = mods.testFlag(Qt::ControlModifier) && !alt;
        const bool none = mods == Qt::NoModifier;
        const Qt::MouseButton button = event->button();
        if (alt && button == Qt::LeftButton)
            d->pendingCameraTool = ToolModeOrbitSelection;
        else if (alt && button == Qt::MiddleButton)
            d->pendingCameraTool = ToolModePanCamera;
        else if (alt && button == Qt::RightButton)
            d->pendingCameraTool = ToolModeDollyCamera;
        else if (ctrl && button == Qt::LeftButton)
            d->pendingCameraTool = ToolModePanCamera;
        else if (ctrl && button == Qt::RightButton)
            d->pendingCameraTool = ToolModeZoomCamera;
        else if (none && button == Qt::MiddleButton)
            d->pendingCameraTool = ToolModeRotateCamera;
        else if (none && button == Qt::RightButton) {
            // The plain right button switches to the hand at once, while the camera tools wait for
            // the first move. The old tool is saved so that the release can bring it back.
            if (proxy->IsToolModeAvailable(ToolModeHand)) {
                auto current = d->toolMode;
                SetToolMode(ToolModeHand, false);
                if (d->toolMode != current && !d->savedToolMode)
                    d->savedToolMode = current;
            }
            d->pendingCameraTool = ToolModeNone;
        }
    }
    d->pressedButton = event->button();
    // Comes before the tool sees the press, so the tool already works in the active view.
    MarkActive();
    if (d->toolMode) {
        // A press that the tool refuses shows the forbidden cursor until the next move or release
        // sets another.
        if (d->toolMode->MousePress(d->mouse)) {
            setCursor(d->toolMode->PressedCursor());
            if (const auto document = proxy->Document(); document && document->AnalyticsReporter())
                document->AnalyticsReporter()->ReportToolUsed(d->toolMode->Mode(), PlayheadOf(*proxy));
        } else {
            setCursor(Qt::ForbiddenCursor);
        }
    }
    proxy->SetDirty(true);
    update();
    QWidget::mousePressEvent(event);
}

// Moves the record one step on: the current position becomes the previous one, so tools can read
// the movement from the difference. While the left button is down the selection band follows as
// well.
void OpenGLView::UpdateMouse(int x, int y, Qt::KeyboardModifiers modifiers)
{
    d->mouse.modifiers = int(modifiers);
    if (d->mouse.leftDown) {
        d->mouse.bandRect.setRight(x - 1);
        d->mouse.bandRect.setBottom(y - 1);
        d->mouse.bandActive = true;
    }
    d->mouse.previousX = d->mouse.x;
    d->mouse.previousY = d->mouse.y;
    d->mouse.x = x;
    d->mouse.y = y;
    // Only a record that never saw a position starts without a step; the first move of a drag
    // counts from the press, so the dragged object follows the pointer all the way.
    if (!d->mouse.hasPrevious) {
        d->mouse.previousX = x;
        d->mouse.previousY = y;
        d->mouse.hasPrevious = true;
    }
}

void OpenGLView::UpdateCoordinateLabels(const QPoint& widgetPoint)
{
    const auto proxy = Proxy();
    if (!proxy || !d->overlay)
        return;
    const double R = proxy->DevicePixelRatio();
    ViewParameters view = ViewParametersOf(*proxy);
    // The point is in widget units, so the view size is given in widget units too; R is applied to
    // the result.
    view.viewWidth = width();
    view.viewHeight = height();
    const auto c = MapPoint(widgetPoint.x(), widgetPoint.y(), view);
    // The label counts from the canvas centre: with a canvas 1920 wide and R = 1, canvas x = 1200
    // shows as 240.
    d->overlay->CoordinateLabel()->SetValues((c.x - view.canvasWidth / 2.0) * R, (c.y - view.canvasHeight / 2.0) * R);
}

void OpenGLView::mouseMoveEvent(QMouseEvent* event)
{
    try {
        MoveEvent(event);
    } catch (const std::exception& error) {
        DropInputError("move", error);
    }
}

void OpenGLView::MoveEvent(QMouseEvent* event)
{
    const QPoint local = mapFromGlobal(event->globalPos());
    const auto proxy = Proxy();
    if (proxy)
        UpdateCoordinateLabels(local);
    if (d->beingDestroyed || !d->toolMode || !proxy) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const double R = proxy->DevicePixelRatio();
    const int x = int(local.x() * R);
    const int y = int(local.y() * R);
    if (d->pendingCameraTool != ToolModeNone) {
        // The old tool has already seen the press, so it gets a matching release at the same
        // place, without a step, before the camera tool takes over. A copy is used because the
        // button is still down in the real record, which the new tool then gets as its press.
        MouseState released = d->mouse;
        switch (released.pressButton) {
        case Qt::LeftButton:
            released.leftDown = false;
            released.bandActive = false;
            break;
        case Qt::RightButton: released.rightDown = false; break;
        case Qt::MiddleButton: released.middleDown = false; break;
        default: break;
        }
        released.previousX = released.x;
        released.previousY = released.y;
        released.releaseButton = released.pressButton;
        d->toolMode->MouseRelease(released);
        auto current = d->toolMode;
        const int pending = d->pendingCameraTool;
        d->pendingCameraTool = ToolModeNone;
        SetToolMode(pending, false);
        if (d->toolMode != current) {
            // Kept if one is saved already, so the release returns to the tool from before the
            // first temporary one.
            if (!d->savedToolMode)
                d->savedToolMode = current;
            d->toolMode->MousePress(d->mouse);
        }
    }
    UpdateMouse(x, y, event->modifiers());
    const auto manager = d->toolMode->Manager();
    const bool pressed = d->pressedButton != 0;
    d->toolMode->MouseMove(d->mouse);
    const QCursor wanted = pressed ? d->toolMode->PressedCursor() : d->toolMode->Cursor();
    // Compares first, so the cursor is not set again on each move.
    if (cursor().shape() != wanted.shape())
        setCursor(wanted);
    if (pressed) {
        const int code = d->toolMode->Mode();
        // Only the hand and the camera tools, whose drags have no natural end, carry the pointer
        // round at the screen edge.
        if (code == ToolModeHand || (code >= ToolModeOrbitSelection && code <= ToolModeZoomCamera))
            WrapCursor();
    }
    update();
    QWidget::mouseMoveEvent(event);
    // The band is shown only for tools that use one and while no control is being dragged.
    if (d->mouse.bandActive && d->rubberBand && d->toolMode->AcceptsRubberBand()
        && !(manager && manager->IsPressed())) {
        const QRect band = d->mouse.bandRect.normalized();
        // The band is recorded in device pixels and the widget needs its own units: a width of 300
        // at R = 2 is drawn as 150.
        const float k = float(1.0 / R);
        d->rubberBand->setGeometry(int(band.left() * k), int(band.top() * k), int(band.width() * k),
                                   int(band.height() * k));
        if (d->rubberBand->isHidden())
            d->rubberBand->show();
    }
}

// Moves the pointer from a screen edge to the opposite one, so a camera drag can go on without
// end. It lands one pixel inside: with rows 0 to 1079, y = 0 goes to 1078, which does not itself
// count as an edge. Top and bottom are tested before left and right, one edge for each call.
void OpenGLView::WrapCursor()
{
    QScreen* screen = window() && window()->windowHandle() ? window()->windowHandle()->screen() : nullptr;
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QPoint p = kivo::CursorUtilities::Position();
    QPoint to = p;
    if (p.y() <= area.top())
        to = QPoint(p.x(), area.bottom() - 1);
    else if (p.y() >= area.bottom())
        to = QPoint(p.x(), area.top() + 1);
    else if (p.x() <= area.left())
        to = QPoint(area.right() - 1, p.y());
    else if (p.x() >= area.right())
        to = QPoint(area.left() + 1, p.y());
    else
        return;
    kivo::CursorUtilities::SetPosition(to);
    const auto proxy = Proxy();
    const double R = proxy ? proxy->DevicePixelRatio() : 1.0;
    const QPoint local = mapFromGlobal(to);
    // The next move continues from the wrapped position: no jump in the deltas.
    d->mouse.x = int(local.x() * R);
    d->mouse.y = int(local.y() * R);
    d->mouse.previousX = d->mouse.x;
    d->mouse.previousY = d->mouse.y;
}

void OpenGLView::mouseReleaseEvent(QMouseEvent* event)
{
    try {
        ReleaseEvent(event);
    } catch (const std::exception& error) {
        // Cleared here because the handler may have failed before doing so; otherwise later moves
        // would be taken for a drag.
        d->pressedButton = 0;
        DropInputError("release", error);
    }
}

void OpenGLView::ReleaseEvent(QMouseEvent* event)
{
    if (d->beingDestroyed)
        return;
    if (d->rubberBand && d->rubberBand->isVisible())
        d->rubberBand->hide();
    // A press without a move ends here, so the camera tool it had chosen is not switched on.
    d->pendingCameraTool = ToolModeNone;
    const auto proxy = Proxy();
    if (!proxy || !d->toolMode) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const double R = proxy->DevicePixelRatio();
    // Tested before the double click, which may still be pending when the third click comes
    // quickly.
    if (d->clickCount == 3 && d->toolMode->Mode() == ToolModeText) {
        d->toolMode->MouseTripleClick(d->mouse);
    } else if (d->doubleClickPending) {
        d->doubleClickPending = false;
        // A double click on an active, selected control opens the tool for its object: kind 1506
        // the text tool, kind 1600 the freehand mask. Tools other than selection get the double
        // click themselves.
        if (d->toolMode->Mode() == ToolModeSelection) {
            const auto manager = d->toolMode->Manager();
            const auto control = manager
                ? manager->ControlAt(d->mouse.x, d->mouse.y,
                                     ControlManager::FilterActive | ControlManager::FilterSelected)
                : nullptr;
            if (control) {
                switch (control->ObjectKind()) {
                case 1506: SetToolMode(ToolModeText, true); break;
                case 1600: SetToolMode(ToolModeFreehandMask, true); break;
                case 1203:
                    // A clip of the editing sequence: the text tool for a text clip. The data
                    // model's visual objects carry no text kind yet, so no clip is one.
                    break;
                default: break;
                }
            }
        } else {
            d->toolMode->MouseDoubleClick(d->mouse);
        }
    } else {
        const QPointF local = mapFromGlobal(event->globalPos());
        d->mouse.Release(int(local.x() * R), int(local.y() * R), event->button(), int(event->modifiers()));
        d->toolMode->MouseRelease(d->mouse);
        // The temporary tool has to see its release before the saved one comes back.
        if (d->savedToolMode)
            RestoreToolMode();
        d->pressedButton = 0;
        update();
        if (d->toolMode)
            setCursor(d->toolMode->Cursor());
    }
    QWidget::mouseReleaseEvent(event);
}

// QWidget's handler passes the event on to mousePressEvent, so the flag must be set before that
// call. PressEvent then counts the click and returns without pressing the tool, and the following
// release does the work.
void OpenGLView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (d->beingDestroyed)
        return;
    if (event->button() == Qt::LeftButton)
        d->doubleClickPending = true;
    QWidget::mouseDoubleClickEvent(event);
}

void OpenGLView::keyPressEvent(QKeyEvent* event)
{
    if (d->beingDestroyed)
        return;
    d->typed += event->text();
    try {
        const auto proxy = Proxy();
        if (event->key() == Qt::Key_Escape && proxy) {
            // Escape first leaves a temporary tool. Only when there is none does it post an empty
            // selection through the model. The tool receives the key in both cases.
            if (d->savedToolMode) {
                RestoreToolMode();
            } else if (const auto model = proxy->Model()) {
                common::SelectionChangedMsg cleared(QHash<int, QList<qvtl::QvID>>(), 1000, qvtl::QvID::Null(), 0, 2);
                model->Notify(cleared);
            }
        }
        if (d->toolMode)
            d->toolMode->KeyPress(event);
    } catch (const std::exception& error) {
        DropInputError("key press", error);
    }
    // Accepted even after an error, so the key does not travel on to the parent widget.
    event->accept();
}

void OpenGLView::keyReleaseEvent(QKeyEvent* event)
{
    if (d->beingDestroyed)
        return;
    try {
        if (d->toolMode)
            d->toolMode->KeyRelease(event);
    } catch (const std::exception& error) {
        DropInputError("key release", error);
    }
    QWidget::keyReleaseEvent(event);
}

void OpenGLView::wheelEvent(QWheelEvent* event)
{
    try {
        WheelStep(event);
    } catch (const std::exception& error) {
        DropInputError("wheel", error);
    }
}

// The tool is asked first, and if it uses the wheel nothing else happens. Otherwise the anchor is
// moved under the pointer, the controller zooms, and the view becomes the active one.
void OpenGLView::WheelStep(QWheelEvent* event)
{
    if (d->beingDestroyed)
        return;
    const auto proxy = Proxy();
    if (!proxy) {
        QWidget::wheelEvent(event);
        return;
    }
    const int steps = common::WheelEventSteps(d->wheelRemainder, *event);
    if (d->toolMode && d->toolMode->MouseWheel(d->mouse, steps))
        return;
    const QPointF local = mapFromGlobal(event->globalPosition().toPoint());
    const double R = proxy->DevicePixelRatio();
    const float vw = float(width() * R);
    const float vh = float(height() * R);
    // With Alt the zoom holds the middle of the view still, otherwise the point under the pointer.
    // The anchor has to be set before Navigate changes the zoom.
    if (QGuiApplication::keyboardModifiers().testFlag(Qt::AltModifier))
        SetZoomAnchor(*proxy, QPointF(vw / 2.0f, vh / 2.0f), vw, vh);
    else
        SetZoomAnchor(*proxy, QPointF(local.x() * R, local.y() * R), vw, vh);
    // Fine scrolling may not add up to a step yet. Then nothing is zoomed, but the anchor and the
    // active view are still updated.
    if (steps != 0 && d->controller) {
        d->controller->SetZoomTarget(int(local.x() * R), int(local.y() * R));
        d->controller->Navigate(6, steps, steps, 0);
    }
    MarkActive();
    proxy->NotifyProxyChanged();
    if (proxy->Camera())
        proxy->SetDirty(true);
    // Zooming moves the text caret on screen, so the input method is told to ask for its place
    // again.
    if (d->toolMode && d->toolMode->Mode() == ToolModeText)
        emit QGuiApplication::inputMethod()->cursorRectangleChanged();
    update();
    QWidget::wheelEvent(event);
}

} // namespace kesp::ui::viewer
