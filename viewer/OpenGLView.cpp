#include "viewer/OpenGLView.h"

#include <QKeyEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace kesp::ui::viewer {

OpenGLView::OpenGLView(QWidget* parent)
    : QOpenGLWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

OpenGLView::~OpenGLView() = default;

void OpenGLView::SetDrawingAllowed(bool allowed) { m_drawingAllowed = allowed; }

void OpenGLView::ReleaseGL()
{
    if (!context())
        return;
    makeCurrent();
    // The view holds no textures or buffers of its own yet; the frame caches will.
    doneCurrent();
}

void OpenGLView::initializeGL() { }

void OpenGLView::paintGL()
{
    if (!m_drawingAllowed)
        return;
    QOpenGLFunctions* gl = context()->functions();
    gl->glClearColor(float(m_clearColor.redF()), float(m_clearColor.greenF()), float(m_clearColor.blueF()), 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    ++m_frames;
}

} // namespace kesp::ui::viewer

namespace kesp::ui::viewer {

void OpenGLView::keyPressEvent(QKeyEvent* event)
{
    m_typed += event->text();
    event->accept();
}

} // namespace kesp::ui::viewer
