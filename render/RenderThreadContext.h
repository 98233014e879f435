#pragma once

#include <memory>

class QOffscreenSurface;
class QOpenGLContext;
class QThread;

namespace qvtl::gl {
class QvRenderContext;
}

namespace kesp::ui::viewer {

/// The render thread's own OpenGL context and off-screen surface, made on the GUI thread and
/// sharing the application's objects. The context belongs to one thread at a time: it moves to
/// the render thread before that starts and is handed back by its last step, so that the owner
/// can release objects in it and delete it on the GUI thread.
class RenderThreadContext {
public:
    /// Throws std::runtime_error "Unable to Share GL Contexts" when `shared` is null, the context
    /// cannot be made or does not share with it.
    explicit RenderThreadContext(QOpenGLContext* shared);
    ~RenderThreadContext();
    RenderThreadContext(const RenderThreadContext&) = delete;
    RenderThreadContext& operator=(const RenderThreadContext&) = delete;

    /// The context and surface as a render-context record (owning the context).
    const std::shared_ptr<qvtl::gl::QvRenderContext>& Record() const { return m_record; }
    /// True when the context is current on the calling thread.
    bool IsCurrent() const;
    /// Releases the context if current here and gives it to `thread`. Called on the thread that
    /// has it.
    void MoveTo(QThread* thread);

private:
    std::unique_ptr<QOffscreenSurface> m_surface;
    std::shared_ptr<qvtl::gl::QvRenderContext> m_record;
};

} // namespace kesp::ui::viewer
