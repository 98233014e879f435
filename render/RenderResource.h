#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace qvtl::gl {
class QvRenderBuffer;
class QvTexture;
} // namespace qvtl::gl

namespace kesp::ui::viewer {

/// A view's working target on the render thread: the texture its next frame is drawn or copied
/// into (and a render buffer of the same size for the editing view), with the times of the last
/// render.
struct RenderResource {
    std::shared_ptr<qvtl::gl::QvRenderBuffer> renderBuffer;
    std::shared_ptr<qvtl::gl::QvTexture> texture;
    std::int64_t setupMs = 0;
    std::int64_t renderMs = 0;
    /// Textures once published that a view still showed when they came back: each is drawn into
    /// again only once nobody else holds it.
    std::vector<std::shared_ptr<qvtl::gl::QvTexture>> setAside;

    /// A render buffer and an RGBA8 texture of width x height. Needs a current context.
    static std::shared_ptr<RenderResource> Create(int width, int height);
    /// Resets the times and remakes the render buffer or the texture whose size or internal
    /// format is not width x height RGBA (8-bit, sized or not); those that fit are kept. Needs a
    /// current context.
    void Fit(int width, int height);
    /// Makes `texture` one that nobody else holds: a texture still shared (a view shows it) is set
    /// aside, and one set aside earlier that is no longer shared, or a new one of the same size
    /// and format, takes its place. Needs a current context when a texture is made.
    void TakeUnsharedTexture();
};

} // namespace kesp::ui::viewer
