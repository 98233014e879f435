#include <GL/glew.h>

#include "render/RenderResource.h"

#include "qvtl/gl/QvAntialiasingMode.h"
#include "qvtl/gl/QvRenderBuffer.h"
#include "qvtl/gl/QvTexture.h"

namespace kesp::ui::viewer {
namespace {

std::shared_ptr<qvtl::gl::QvRenderBuffer> MakeRenderBuffer(int width, int height)
{
    return std::make_shared<qvtl::gl::QvRenderBuffer>(qvtl::gl::QvAntialiasingMode::MSAA4x, GL_RGBA, width, height);
}

std::shared_ptr<qvtl::gl::QvTexture> MakeTexture(int width, int height)
{
    return std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_RGBA, width, height, GL_RGBA, GL_UNSIGNED_BYTE);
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
    if (!texture || texture->Width() != width || texture->Height() != height || texture->InternalFormat() != GL_RGBA)
        texture = MakeTexture(width, height);
}

} // namespace kesp::ui::viewer
