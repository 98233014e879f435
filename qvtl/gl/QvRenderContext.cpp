#include "qvtl/gl/QvRenderContext.h"

#include <QOpenGLContext>

namespace qvtl::gl {

QvRenderContext::QvRenderContext()
{
    m_context = QOpenGLContext::currentContext();
    m_surface = m_context ? m_context->surface() : nullptr;
}

QvRenderContext::QvRenderContext(QSurface* surface, QOpenGLContext* context, bool owned)
    : m_surface(surface)
    , m_context(context)
    , m_owned(owned)
{
}

QvRenderContext::~QvRenderContext()
{
    if (m_owned)
        delete m_context;
}

} // namespace qvtl::gl
