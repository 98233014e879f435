/*
 * Mirrors the active view's canvas onto a frameless window on a chosen display. A view change
 * stores the view weakly and schedules a repaint, and paintGL then draws the canvas texture as one
 * scaled quad over black. An event filter on the whole application feeds key presses, window
 * moves, minimizing and activation into the same state. That state is the enabled flag, the screen
 * index and the hide reason. Showing the window sets the flag and clears the reason, so code that
 * shows it first checks that the preview is enabled.
 */
#include <GL/glew.h>

#include "viewer/FullScreenPreviewWidget.h"

#include "common/DelayedFunc.h"
#include "common/KespSignals.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "engines/glarn/view/GlarnCanvas.h"
#include "engines/glarn/view/GlarnView.h"
#include "qvtl/gl/GLDrawing.h"
#include "qvtl/gl/GLInfo.h"
#include "qvtl/gl/QvContextTurns.h"
#include "qvtl/gl/QvShaderProgramTable.h"
#include "qvtl/gl/QvTexture.h"
#include "qvtl/gl/QvVertexArrayObject.h"
#include "qvtl/gl/QvVertexBufferObject.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>

namespace kesp::ui::common {

namespace {

const QString kOptions = QStringLiteral("Options");

} // namespace

struct FullScreenPreviewWidget::Private {
    std::weak_ptr<KespDocument> document;
    // Weak, so the preview does not keep a closed view alive; paintGL locks it for the length of
    // one paint.
    std::weak_ptr<glarn::GlarnView> view;
    QPointer<QWidget> source;
    bool enabled = false;
    int screen = -1;
    DelayedFunc repaint;
    std::shared_ptr<qvtl::gl::QvVertexArrayObject> vertexArray;
    std::shared_ptr<qvtl::gl::QvVertexBufferObject> vertexBuffer;
    // Reasons 1 and 3 leave `enabled` as it was, so the window can come back by itself; reason 2
    // is set together with switching the feature off.
    int hideReason = 0;
    int paints = 0;
};

FullScreenPreviewWidget::FullScreenPreviewWidget(const std::shared_ptr<KespDocument>& document, QWidget* sourceWidget)
    : QOpenGLWidget(nullptr)
    , d(std::make_unique<Private>())
{
    d->document = document;
    d->source = sourceWidget;
    d->repaint.function = [this] { update(); };
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setFocusPolicy(Qt::NoFocus);
    // The window takes no focus, so keys and the main window's moves are picked up from the
    // application's event stream instead.
    qApp->installEventFilter(this);
    // Writes the stored index back and places the window, but does not show it: the preview stays
    // off until SetFeatureEnabled is called.
    SetScreen(KespUserPref::FullScreenPreviewScreen());
    // The chosen display is kept as an index, which may mean another display once the list
    // changes, so a change in either direction switches the preview off.
    connect(qApp, &QGuiApplication::screenAdded, this, [this] { SetFeatureEnabled(false, true); });
    connect(qApp, &QGuiApplication::screenRemoved, this, [this] { SetFeatureEnabled(false, true); });
    if (document && document->Signals()) {
        connect(document->Signals().get(), &KespSignals::ScreenChanged, this,
                [this](int screen) { OnScreenChanged(screen); });
        connect(document->Signals().get(), &KespSignals::ActiveViewChanged, this,
                [this](const glarn::GlarnViewPtr& view) { OnActiveViewChanged(view); });
    }
}

FullScreenPreviewWidget::~FullScreenPreviewWidget()
{
    qApp->removeEventFilter(this);
    // Both are null if OpenGL was never initialised, and then no context is touched. Otherwise
    // they must go here, because members destroyed after this body would be released without the
    // context being current.
    if (d->vertexArray || d->vertexBuffer) {
        qvtl::gl::QvContextTurns::Turn turn;
        makeCurrent();
        d->vertexArray.reset();
        d->vertexBuffer.reset();
        doneCurrent();
    }
}

QWidget* FullScreenPreviewWidget::SourceWidget() const { return d->source; }

bool FullScreenPreviewWidget::IsEnabled() const { return d->enabled; }

int FullScreenPreviewWidget::Screen() const { return d->screen; }

int FullScreenPreviewWidget::HideReason() const { return d->hideReason; }

std::shared_ptr<glarn::GlarnView> FullScreenPreviewWidget::ShownView() const { return d->view.lock(); }

int FullScreenPreviewWidget::PaintCount() const { return d->paints; }

void FullScreenPreviewWidget::SetScreen(int index)
{
    d->screen = index;
    KespUserPref::SetValue(kOptions, QStringLiteral("FullScreenPreviewScreen"), index);
    const auto screens = QGuiApplication::screens();
    // With two displays, index 1 only places the window, while index 2 turns the preview off and
    // leaves the stored FullScreenPreviewEnabled as it was.
    if (index < 0) {
        SetFeatureEnabled(false, true);
    } else if (index < screens.size()) {
        PlaceOnScreen();
    } else {
        SetFeatureEnabled(false, false);
    }
}

void FullScreenPreviewWidget::SetFeatureEnabled(bool enable, bool store)
{
    // A refused request continues as a switch-off: with `store` set, false is written, and the
    // signal carries false.
    if (d->screen < 0 || d->screen >= QGuiApplication::screens().size())
        enable = false;
    d->enabled = enable;
    if (store)
        KespUserPref::SetValue(kOptions, QStringLiteral("FullScreenPreviewEnabled"), enable);
    if (enable) {
        // Shown first so that the native window exists when PlaceOnScreen wants to move it to the
        // target display.
        show();
        PlaceOnScreen();
    } else {
        setVisible(false);
    }
    emit FeatureEnabledChanged(enable);
}

qvtl::matl::QvMatrix4_32f FullScreenPreviewWidget::FitContentMatrix(int contentWidth, int contentHeight, int width,
                                                                    int height)
{
    const float a = float(contentWidth);
    const float b = float(contentHeight);
    const float c = float(width);
    const float dd = float(height);
    float ox = 0.0f;
    float oy = 0.0f;
    float fitted = c;
    // Content wider than the area gets bars above and below: 1920x1080 in 1280x1024 is scaled by
    // 2/3 to 720 high, so oy = (1024 - 720) / 2 = 152.
    if (a / b > c / dd) {
        oy = (dd - c / a * b) * 0.5f;
    } else if (a / b < c / dd) {
        const float sw = dd / b * a;
        ox = (c - sw) * 0.5f;
        // The width is taken between truncated pixel edges: 1080x1920 in 1920x1080 gives sw =
        // 607.5 and ox = 656.25, so fitted = 1263 - 656 = 607.
        fitted = float(int(ox + sw) - int(ox));
    }
    const float s = fitted / a;
    // Elements 12 and 13 hold the offset because paintGL uploads the matrix untransposed, in
    // column-major order. Elements not set here keep what the default constructor gives.
    qvtl::matl::QvMatrix4_32f m;
    m[0] = s;
    m[5] = s;
    m[10] = s;
    m[12] = ox;
    m[13] = oy;
    return m;
}

// Needs d->screen to be a valid index, which both callers check first; the list access here does
// not.
void FullScreenPreviewWidget::PlaceOnScreen()
{
    QScreen* target = QGuiApplication::screens()[d->screen];
    if (windowHandle() && windowHandle()->screen() != target) {
        // A window moves to another X screen by being made again there: hide it meanwhile so
        // that the widget's own shown state stays true to the window's.
        const bool shown = isVisible();
        if (shown)
            setVisible(false);
        windowHandle()->setScreen(target);
        if (shown)
            setVisible(true);
    }
    setGeometry(target->geometry());
}

// False as well while the source is gone or its top-level window has no native window yet.
bool FullScreenPreviewWidget::SourceOnPreviewScreen() const
{
    if (!d->source || d->screen < 0 || d->screen >= QGuiApplication::screens().size())
        return false;
    const QWindow* window = d->source->window()->windowHandle();
    return window && window->screen() == QGuiApplication::screens()[d->screen];
}

void FullScreenPreviewWidget::OnActiveViewChanged(const std::shared_ptr<glarn::GlarnView>& view)
{
    d->view = view;
    // Blackens the widget at once when no view is left. The turn is taken before makeCurrent and
    // released after doneCurrent, so it spans the whole use of the context.
    if (!view && context() && isValid()) {
        qvtl::gl::QvContextTurns::Turn turn;
        makeCurrent();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glFlush();
        glFinish();
        doneCurrent();
    }
    if (d->hideReason != 1 && d->hideReason != 3 && d->enabled) {
        if (!isVisible())
            show();
        d->repaint.Schedule();
    }
}

void FullScreenPreviewWidget::OnScreenChanged(int screen)
{
    if (screen == 2) {
        // With reason 3 the window stays hidden here; the ApplicationActive event shows it later.
        if (d->enabled && d->hideReason != 3)
            show();
    } else {
        setVisible(false);
        d->hideReason = 1;
    }
}

void FullScreenPreviewWidget::showEvent(QShowEvent* event)
{
    // Runs for every way of showing the window, so showing a disabled preview would switch it on
    // without storing that or emitting the signal.
    d->enabled = true;
    d->hideReason = 0;
    QOpenGLWidget::showEvent(event);
}

bool FullScreenPreviewWidget::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        const bool here = watched == this || watched == windowHandle() || SourceOnPreviewScreen();
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The key is not consumed and still reaches its receiver. A second delivery of the same
        // press, to the window and then the widget, finds the preview already off.
        if (here && (key == Qt::Key_Escape || key == Qt::Key_Backspace) && d->enabled)
            SetFeatureEnabled(false, true);
        break;
    }
    case QEvent::Move:
        if (d->source && watched == d->source.data()) {
            if (SourceOnPreviewScreen()) {
                if (d->enabled) {
                    setVisible(false);
                    SetFeatureEnabled(false, true);
                    d->hideReason = 2;
                }
            } else if (d->hideReason == 2 && !d->enabled) {
                SetFeatureEnabled(true, true);
                d->hideReason = 0;
            }
        }
        break;
    case QEvent::WindowStateChange:
        // The filter also sees objects that are not widgets, hence the cast. Neither `enabled` nor
        // the hide reason changes, so a later active view can show the preview again.
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->windowState() & Qt::WindowMinimized)
            setVisible(false);
        break;
    case QEvent::ApplicationStateChange: {
        // The event carries the state it announces.
        const Qt::ApplicationState state = static_cast<QApplicationStateChangeEvent*>(event)->applicationState();
        if (state == Qt::ApplicationInactive) {
            if (KespUserPref::HideFullScreenPreview()) {
                setVisible(false);
                d->hideReason = 3;
            }
        } else if (state == Qt::ApplicationActive && d->enabled && d->hideReason != 1) {
            show();
            activateWindow();
            d->hideReason = 0;
        }
        break;
    }
    default: break;
    }
    return QOpenGLWidget::eventFilter(watched, event);
}

void FullScreenPreviewWidget::initializeGL()
{
    d->vertexArray = qvtl::gl::QvVertexArrayObject::Create();
    // The 64 bytes are exactly the 16 floats paintGL writes each time; a larger vertex layout
    // needs a larger buffer.
    d->vertexBuffer = std::make_shared<qvtl::gl::QvVertexBufferObject>(GL_ARRAY_BUFFER, 64, nullptr, GL_DYNAMIC_DRAW);
}

void FullScreenPreviewWidget::paintGL()
{
    ++d->paints;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const auto view = d->view.lock();
    // Hiding leaves `enabled` set, so the next active view brings the window back through
    // OnActiveViewChanged.
    if (!view) {
        setVisible(false);
        return;
    }
    const auto canvas = view->Canvas();
    const auto document = d->document.lock();
    if (!canvas || !canvas->Texture() || !document)
        return;
    document->CreateShaderProgramTable();
    const auto shaders = document->ShaderProgramTable();
    if (!shaders)
        return;
    canvas->Bind();
    const int ratio = devicePixelRatio();
    // QRect::right() is left + width - 1, hence the + 1. The size is in device pixels: 1920 wide
    // at ratio 2 gives 3840.
    const int W = (rect().right() - rect().left() + 1) * ratio;
    const int H = (rect().bottom() - rect().top() + 1) * ratio;
    const int cw = canvas->ContentWidth();
    const int ch = canvas->ContentHeight();
    auto matrix = qvtl::gl::ViewportMatrix(W, H, W, H, 1.0f);
    matrix *= FitContentMatrix(cw, ch, W, H);
    const int program = qvtl::gl::QvShaderProgramTable::TextureRGBA;
    glUseProgram(shaders->ProgramName(program));
    glUniformMatrix4fv(shaders->Locations(program).clipEyeMatrix, 1, GL_FALSE, matrix.Data());
    if (shaders->Locations(program).textureMap >= 0)
        glUniform1i(shaders->Locations(program).textureMap, 0);
    qvtl::gl::CheckGLError();
    // The filled part of the canvas's texture.
    const float u = float(cw) / float(canvas->Texture()->Width());
    const float v = float(ch) / float(canvas->Texture()->Height());
    // Four vertices of x, y, u, v, in content pixels that the matrix scales. Content 960 wide in a
    // texture 1024 wide gives u = 0.9375, which keeps the unused rest of the texture out of the
    // picture.
    const float quad[16] = {0, 0, 0, 0, float(cw), 0, u, 0, 0, float(ch), 0, v, float(cw), float(ch), u, v};
    glBindVertexArray(d->vertexArray->Name());
    glBindBuffer(GL_ARRAY_BUFFER, d->vertexBuffer->Name());
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof quad, quad);
    qvtl::gl::CheckGLError();
    qvtl::gl::DrawTexturedQuad();
    qvtl::gl::CheckGLError();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    glUseProgram(0);
    canvas->UnBind();
    qvtl::gl::CheckGLError();
}

} // namespace kesp::ui::common
