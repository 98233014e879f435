#pragma once

#include <memory>

namespace qvtl::gl {
class QvTexture;
}

namespace kesp::ui::common {
class KespRenderContext;
}

namespace kesp::ui::viewer {

/// The texture a view's rendered frame is resolved into for display, made in the document's
/// shared render context. GUI thread only.
class CanvasTarget {
public:
    /// Without a render context the target holds no texture.
    explicit CanvasTarget(std::shared_ptr<common::KespRenderContext> context);
    /// Makes the render context current and releases the texture; nothing leaves it.
    ~CanvasTarget();
    CanvasTarget(const CanvasTarget&) = delete;
    CanvasTarget& operator=(const CanvasTarget&) = delete;

    /// Makes the render context current and gives the texture that size (at least 1 x 1).
    void Resize(int width, int height);
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const std::shared_ptr<qvtl::gl::QvTexture>& Texture() const { return m_texture; }

private:
    std::shared_ptr<common::KespRenderContext> m_context;
    std::shared_ptr<qvtl::gl::QvTexture> m_texture;
    int m_width = 0;
    int m_height = 0;
};

} // namespace kesp::ui::viewer
