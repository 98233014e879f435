#pragma once

#include <QOpenGLContext>
#include <QPointer>
#include <QSurface>

namespace kesp::ui::common {

/// Makes the context that was current when it was made current again when it goes, so that a
/// widget that makes its own context current for a moment (to free its GL objects) leaves its
/// caller's context as it found it.
class KeepCurrentContext {
public:
    KeepCurrentContext()
        : m_context(QOpenGLContext::currentContext())
        , m_surface(m_context ? m_context->surface() : nullptr)
    {
    }
    ~KeepCurrentContext()
    {
        if (m_context && m_surface && QOpenGLContext::currentContext() != m_context)
            m_context->makeCurrent(m_surface);
    }
    KeepCurrentContext(const KeepCurrentContext&) = delete;
    KeepCurrentContext& operator=(const KeepCurrentContext&) = delete;

private:
    QPointer<QOpenGLContext> m_context;
    QSurface* m_surface = nullptr;
};

} // namespace kesp::ui::common
