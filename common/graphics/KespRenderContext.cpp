#include "common/graphics/KespRenderContext.h"

#include "common/graphics/GlewLoader.h"
#include "qvtl/gl/GLInfo.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>

#include <stdexcept>

namespace kesp::ui::common {

KespRenderContext::KespRenderContext(Token) { }

KespRenderContext::~KespRenderContext() { delete m_widget; }

std::shared_ptr<KespRenderContext> KespRenderContext::Create(bool initializeGlew)
{
    auto context = std::make_shared<KespRenderContext>(Token{});
    auto* widget = new QOpenGLWidget(nullptr, Qt::WindowFlags());
    context->m_widget = widget;
    widget->setWindowFlags(Qt::FramelessWindowHint | Qt::WindowTransparentForInput | Qt::WindowStaysOnBottomHint);
    widget->setAttribute(Qt::WA_ShowWithoutActivating);
    widget->setFocusPolicy(Qt::NoFocus);
    widget->resize(1, 1);
    // Showing once creates the native window and, with shared contexts on, a context that
    // shares with the global share context and every later OpenGL widget.
    widget->show();
    widget->makeCurrent();
    widget->hide();
    if (initializeGlew && context->Context() && QOpenGLContext::currentContext() == context->Context())
        context->InitializeGlewOnce();
    return context;
}

QOpenGLContext* KespRenderContext::Context() const { return m_widget ? m_widget->context() : nullptr; }

void KespRenderContext::InitializeGlewOnce()
{
    if (m_glewInitialized)
        return;
    if (!InitializeGlew())
        throw std::runtime_error("Could not initialize Glew.");
    m_glewInitialized = true;
}

void KespRenderContext::MakeCurrent()
{
    if (QOpenGLContext* current = QOpenGLContext::currentContext()) {
        QOpenGLFunctions* f = current->functions();
        f->glFlush();
        qvtl::gl::CheckGLError();
        f->glFinish();
        qvtl::gl::CheckGLError();
    }
    // GLEW reads the entry points of the current context, so it is loaded once ours is.
    m_widget->makeCurrent();
    InitializeGlewOnce();
}

} // namespace kesp::ui::common
