#pragma once

#include <memory>

namespace qvtl::gl {
class QvRenderBuffer;
class QvTexture;
} // namespace qvtl::gl

namespace kesp::ui::common {
class KespRenderContext;
}

namespace kesp::ui::viewer {

/// The render target of a view, made in the document's shared render context at the view's size
/// in device pixels: a multisampled colour buffer (4 samples, GL_RGBA) the view draws into and the
/// texture it is resolved into for display. The 3D model layer control adds a second colour
/// buffer, a depth buffer and a texture at the canvas size; the target only releases them.
/// GUI thread only.
class CanvasTarget {
public:
    /// Without a render context the target holds no GL objects.
    explicit CanvasTarget(std::shared_ptr<common::KespRenderContext> context);
    /// Makes the render context current and releases every buffer; when the context cannot be
    /// made current the names are only forgotten. Nothing leaves it.
    ~CanvasTarget();
    CanvasTarget(const CanvasTarget&) = delete;
    CanvasTarget& operator=(const CanvasTarget&) = delete;

    /// Makes the render context current and replaces the colour buffer and the texture by new
    /// ones of that size (0 x 0 gives empty ones). Raises QvGLexception through the GL checks.
    void Resize(int width, int height);
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const std::shared_ptr<qvtl::gl::QvRenderBuffer>& Colour() const { return m_colour; }
    const std::shared_ptr<qvtl::gl::QvTexture>& Texture() const { return m_texture; }

    // The 3D model layer control's buffers, made by it at the canvas size.
    std::shared_ptr<qvtl::gl::QvRenderBuffer> extraColour;
    std::shared_ptr<qvtl::gl::QvRenderBuffer> depth;
    std::shared_ptr<qvtl::gl::QvTexture> extraTexture;

private:
    std::shared_ptr<common::KespRenderContext> m_context;
    std::shared_ptr<qvtl::gl::QvRenderBuffer> m_colour;
    std::shared_ptr<qvtl::gl::QvTexture> m_texture;
    int m_width = 0;
    int m_height = 0;
};

} // namespace kesp::ui::viewer
