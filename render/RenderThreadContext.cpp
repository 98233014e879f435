/*
 * Builds an OpenGL context that shares with the application's, gives it an off-screen surface of
 * the same format, hands it from thread to thread and tears both down.
 */
#include "render/RenderThreadContext.h"

#include "qvtl/gl/QvRenderContext.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <stdexcept>

namespace kesp::ui::viewer {

RenderThreadContext::RenderThreadContext(QOpenGLContext* shared)
{
    auto context = std::make_unique<QOpenGLContext>();
    if (shared) {
        context->setFormat(shared->format());
        context->setShareContext(shared);
    }
    // A null `shared` skips creation and throws too; areSharing catches a context that was created
    // without sharing.
    if (!shared || !context->create() || !QOpenGLContext::areSharing(context.get(), shared))
        throw std::runtime_error("Unable to Share GL Contexts");
    m_surface = std::make_unique<QOffscreenSurface>();
    m_surface->setFormat(context->format());
    m_surface->create();
    m_record = std::make_shared<qvtl::gl::QvRenderContext>(m_surface.get(), context.release(), true);
}

RenderThreadContext::~RenderThreadContext()
{
    if (IsCurrent())
        m_record->Context()->doneCurrent();
    // The record was given a raw pointer to the surface, so it goes first.
    m_record.reset();
    m_surface.reset();
}

bool RenderThreadContext::IsCurrent() const
{
    return m_record && QOpenGLContext::currentContext() == m_record->Context();
}

void RenderThreadContext::MoveTo(QThread* thread)
{
    if (IsCurrent())
        m_record->Context()->doneCurrent();
    m_record->Context()->moveToThread(thread);
}

} // namespace kesp::ui::viewer
