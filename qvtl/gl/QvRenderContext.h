#pragma once

#include <functional>
#include <memory>

class QOpenGLContext;
class QSurface;

namespace qvtl::gl {

/// The surface and OpenGL context pair of a thread (either may be null). A record made by
/// `Current()` or the default constructor only describes the pair; an owning record deletes its
/// context when it is destroyed. Held by std::shared_ptr.
class QvRenderContext {
public:
    /// Captures the calling thread's current pair without owning it.
    QvRenderContext();
    /// Takes the pair; `owned` makes the destructor delete the context.
    QvRenderContext(QSurface* surface, QOpenGLContext* context, bool owned);
    ~QvRenderContext();

    QvRenderContext(const QvRenderContext&) = delete;
    QvRenderContext& operator=(const QvRenderContext&) = delete;

    /// A new, non-owning record of the calling thread's current pair.
    static std::shared_ptr<QvRenderContext> Current();

    /// Makes the pair current on the calling thread, trying up to 30 times and sleeping
    /// `attempt` milliseconds after each try (also after the one that succeeds). Throws
    /// std::runtime_error "Unable to set current GL context (0)" after the last failure. With a
    /// null surface or context it releases the thread's current context instead.
    void MakeCurrent() const;

    QSurface* Surface() const { return m_surface; }
    QOpenGLContext* Context() const { return m_context; }
    bool Owned() const { return m_owned; }

    /// Test hook: replaces the call that makes a pair current (null restores it).
    using MakeCurrentFunction = std::function<bool(QOpenGLContext*, QSurface*)>;
    static void SetMakeCurrentFunctionForTesting(MakeCurrentFunction function);

private:
    QSurface* m_surface = nullptr;
    QOpenGLContext* m_context = nullptr;
    bool m_owned = false;
};

/// Calls of the calling thread, counted for tests: context switches made by `MakeCurrent`
/// (attempts included) and the flush-and-finish steps of `MakeCurrentIfNeeded`.
struct QvRenderContextCounters {
    int makeCurrentAttempts = 0;
    int flushes = 0;
};
QvRenderContextCounters& ThreadRenderContextCounters();

/// Makes the record's context current unless it is empty or already current; first flushes and
/// finishes the context being left, so that its work is complete before another context reads
/// shared objects. Never throws: on failure the previous context may stay current.
void MakeCurrentIfNeeded(const std::shared_ptr<QvRenderContext>& record);

} // namespace qvtl::gl
