#pragma once

#include <cstdint>
#include <memory>

namespace qvtl::gl {
class QvRenderBuffer;
class QvTexture;
} // namespace qvtl::gl

namespace kesp::ui::viewer {

/// A view's working target on the render thread: the texture its next frame is copied into (and
/// a render buffer of the same size for the editing view), with the times of the last render.
struct RenderResource {
    std::shared_ptr<qvtl::gl::QvRenderBuffer> renderBuffer;
    std::shared_ptr<qvtl::gl::QvTexture> texture;
    std::int64_t setupMs = 0;
    std::int64_t renderMs = 0;

    /// A render buffer and an RGBA8 texture of width x height. Needs a current context.
    static std::shared_ptr<RenderResource> Create(int width, int height);
    /// Resets the times and remakes the render buffer or the texture whose size or internal
    /// format is not width x height RGBA; those that fit are kept. Needs a current context.
    void Fit(int width, int height);
};

} // namespace kesp::ui::viewer
