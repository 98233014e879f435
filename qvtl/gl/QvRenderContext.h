#pragma once

class QOpenGLContext;
class QSurface;

namespace qvtl::gl {

/// The surface and OpenGL context pair that was current on a thread.
/// A default-constructed record captures the calling thread's current pair (either may be
/// null) without owning it; an owned record deletes its context when it is destroyed.
class QvRenderContext {
public:
    QvRenderContext();
    /// Takes the context; `owned` makes the destructor delete it.
    QvRenderContext(QSurface* surface, QOpenGLContext* context, bool owned);
    ~QvRenderContext();

    QvRenderContext(const QvRenderContext&) = delete;
    QvRenderContext& operator=(const QvRenderContext&) = delete;

    QSurface* Surface() const { return m_surface; }
    QOpenGLContext* Context() const { return m_context; }
    bool Owned() const { return m_owned; }

private:
    QSurface* m_surface = nullptr;
    QOpenGLContext* m_context = nullptr;
    bool m_owned = false;
};

} // namespace qvtl::gl
