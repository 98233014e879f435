/*
 * Makes the render thread's textures and buffers and decides when one can be used again. Create
 * fills a fresh resource, Fit brings a reused one to the wanted size, and TakeUnsharedTexture
 * swaps out a texture that somebody else still holds. Sharing is read from the shared pointers'
 * use counts, so holding a copy of the pointer is what keeps a texture from being picked for the
 * next frame.
 */
#include <GL/glew.h>

#include "render/RenderResource.h"

#include "qvtl/gl/QvAntialiasingMode.h"
#include "qvtl/gl/QvRenderBuffer.h"
#include "qvtl/gl/QvTexture.h"

#include <algorithm>

namespace kesp::ui::viewer {
namespace {

std::shared_ptr<qvtl::gl::QvRenderBuffer> MakeRenderBuffer(int width, int height)
{
    return std::make_shared<qvtl::gl::QvRenderBuffer>(qvtl::gl::QvAntialiasingMode::MSAA4x, GL_RGBA, width, height);
}

std::shared_ptr<qvtl::gl::QvTexture> MakeTexture(int width, int height)
{
    // The views' canvases' format: a frame can be drawn straight into it.
    return std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_RGBA8, width, height, GL_RGBA, GL_UNSIGNED_BYTE);
}

} // namespace

std::shared_ptr<RenderResource> RenderResource::Create(int width, int height)
{
    auto resource = std::make_shared<RenderResource>();
    resource->renderBuffer = MakeRenderBuffer(width, height);
    resource->texture = MakeTexture(width, height);
    return resource;
}

void RenderResource::Fit(int width, int height)
{
    setupMs = 0;
    renderMs = 0;
    if (!renderBuffer || renderBuffer->Width() != width || renderBuffer->Height() != height
        || renderBuffer->InternalFormat() != GL_RGBA)
        renderBuffer = MakeRenderBuffer(width, height);
    // A cached frame's texture (GL_RGBA) has the same 8-bit texels and is kept too.
    if (!texture || texture->Width() != width || texture->Height() != height
        || (texture->InternalFormat() != GL_RGBA8 && texture->InternalFormat() != GL_RGBA))
        texture = MakeTexture(width, height);
}

void RenderResource::TakeUnsharedTexture()
{
    // A count of 1 means this resource is the sole owner, so the texture stays. A null one is left
    // for Fit to make.
    if (!texture || texture.use_count() == 1)
        return;
    const auto& shared = *texture;
    const auto fits = [&shared](const std::shared_ptr<qvtl::gl::QvTexture>& spare) {
        return spare.use_count() == 1 && spare->Width() == shared.Width() && spare->Height() == shared.Height()
            && spare->InternalFormat() == shared.InternalFormat();
    };
    const auto spare = std::find_if(setAside.begin(), setAside.end(), fits);
    std::shared_ptr<qvtl::gl::QvTexture> next;
    if (spare != setAside.end()) {
        // The entry moved from is null with a use count of 0, which the count-of-1 sweep below
        // would not remove, so it is erased here.
        next = std::move(*spare);
        setAside.erase(spare);
    } else {
        next = std::make_shared<qvtl::gl::QvTexture>(shared.Target(), shared.InternalFormat(), shared.Width(),
                                                     shared.Height(), shared.Format(), shared.Type());
    }
    // The others nobody holds any more are let go: the one set aside below comes free for the next.
    setAside.erase(
        std::remove_if(setAside.begin(), setAside.end(),
                       [](const std::shared_ptr<qvtl::gl::QvTexture>& other) { return other.use_count() == 1; }),
        setAside.end());
    // Goes in after the sweep, so it stays at least until the next call even if its holder lets go
    // meanwhile.
    setAside.push_back(std::move(texture));
    texture = std::move(next);
}

} // namespace kesp::ui::viewer
