#pragma once

#include <memory>

class QOpenGLWidget;
class QOpenGLContext;

namespace kesp::ui::common {

/// The one hidden OpenGL widget whose context every view, the full-screen preview and the
/// render thread share. Created once during start-up and kept for the whole run; deleting
/// it deletes the shared context. GUI thread only.
class KespRenderContext {
public:
    /// Creates the hidden widget and its context, leaving the context current.
    /// `initializeGlew` loads GLEW at once; throws std::runtime_error "Could not initialize Glew."
    static std::shared_ptr<KespRenderContext> Create(bool initializeGlew);

    ~KespRenderContext();
    KespRenderContext(const KespRenderContext&) = delete;
    KespRenderContext& operator=(const KespRenderContext&) = delete;

    /// Finishes the work of whatever context is current, then makes the shared context
    /// current, loading GLEW the first time. Throws std::runtime_error
    /// "Could not initialize Glew." and QvGLexception on a pending GL error.
    void MakeCurrent();

    QOpenGLWidget* Widget() const { return m_widget; }
    /// The shared context; null when the platform could not create one.
    QOpenGLContext* Context() const;
    bool GlewInitialized() const { return m_glewInitialized; }

private:
    struct Token { };

public:
    explicit KespRenderContext(Token);

private:
    void InitializeGlewOnce();

    QOpenGLWidget* m_widget = nullptr;
    bool m_glewInitialized = false;
};

} // namespace kesp::ui::common
