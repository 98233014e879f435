/*
 * Allocates, sizes and binds the OpenGL texture behind a canvas and works out which part of it a
 * render fills. The canvas stores the timeline size and downsample separately from the texture's
 * own size, so the texture may be larger than the filled part, or smaller than the timeline.
 * Update runs before a render to record the new size, and TopRight derives the filled corner from
 * those values afterwards.
 */
#include <GL/glew.h>

#include "engines/glarn/view/GlarnCanvas.h"

#include "engines/glarn/GlarnOpenGLInfo.h"

#include "qvtl/gl/QvTexture.h"

#include <algorithm>

namespace kesp::glarn {

namespace {

/// A side of at least 1 and, when the card's limit is known, at most that limit: a timeline
/// larger than the largest texture is rendered squeezed into one of the largest size.
int TextureSide(int side, int limit) { return std::max(1, limit > 0 ? std::min(side, limit) : side); }

std::shared_ptr<qvtl::gl::QvTexture> MakeTexture(int width, int height, int bitDepth)
{
    // The type matches the internal format chosen for the same code: bytes for RGBA8, floats for
    // both float formats.
    const GLenum type = bitDepth == 1000 ? GL_UNSIGNED_BYTE : GL_FLOAT;
    auto texture = std::make_shared<qvtl::gl::QvTexture>(
        GL_TEXTURE_2D, GlarnCanvas::InternalFormatOf(bitDepth), TextureSide(width, GlarnOpenGLInfo::MaxTextureWidth()),
        TextureSide(height, GlarnOpenGLInfo::MaxTextureHeight()), GL_RGBA, type);
    return texture;
}

} // namespace

int GlarnCanvas::InternalFormatOf(int bitDepth)
{
    switch (bitDepth) {
    case 1001: return GL_RGBA16F;
    case 1002: return GL_RGBA32F;
    default: return GL_RGBA8;
    }
}

std::shared_ptr<GlarnCanvas> GlarnCanvas::Create(const std::shared_ptr<qvtl::gl::QvTexture>& texture)
{
    if (!texture)
        return nullptr;
    // m_owned stays false here, so Update records new sizes but leaves the caller's texture alone.
    std::shared_ptr<GlarnCanvas> canvas(new GlarnCanvas);
    canvas->m_texture = texture;
    canvas->m_width = texture->Width();
    canvas->m_height = texture->Height();
    switch (texture->InternalFormat()) {
    case GL_RGBA16F: canvas->m_bitDepth = 1001; break;
    case GL_RGBA32F: canvas->m_bitDepth = 1002; break;
    default: canvas->m_bitDepth = 1000;
    }
    return canvas;
}

std::shared_ptr<GlarnCanvas> GlarnCanvas::Create(int width, int height, int bitDepth)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    std::shared_ptr<GlarnCanvas> canvas(new GlarnCanvas);
    canvas->m_bitDepth = bitDepth == 1001 || bitDepth == 1002 ? bitDepth : 1000;
    canvas->m_texture = MakeTexture(width, height, canvas->m_bitDepth);
    canvas->m_owned = true;
    // The requested size is kept even when MakeTexture had to clamp the texture, because TopRight
    // applies the clamp itself.
    canvas->m_width = width;
    canvas->m_height = height;
    return canvas;
}

void GlarnCanvas::Update(int width, int height, int downsample)
{
    m_width = std::max(0, width);
    m_height = std::max(0, height);
    // At least 1, so the divisions here and in TopRight cannot divide by zero.
    m_downsample = std::clamp(downsample, 1, 4);
    if (!m_owned)
        return;
    const int w = std::max(1, m_width / m_downsample);
    const int h = std::max(1, m_height / m_downsample);
    // The check uses the clamped size; comparing with w and h would allocate again on each call
    // for a timeline beyond the limit.
    const int fitW = TextureSide(w, GlarnOpenGLInfo::MaxTextureWidth());
    const int fitH = TextureSide(h, GlarnOpenGLInfo::MaxTextureHeight());
    // The texture grows per side and does not shrink: 1920 x 1080 asked to hold 1000 x 2000
    // becomes 1920 x 2000. Growing replaces the texture object without copying its pixels, and
    // holders of the old pointer keep the old one.
    if (!m_texture || m_texture->Width() < fitW || m_texture->Height() < fitH)
        m_texture = MakeTexture(std::max(fitW, m_texture ? m_texture->Width() : 0),
                                std::max(fitH, m_texture ? m_texture->Height() : 0), m_bitDepth);
}

void GlarnCanvas::Bind() const
{
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_texture ? m_texture->Name() : 0);
}

void GlarnCanvas::UnBind() const
{
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

std::array<int, 2> GlarnCanvas::TopRight() const
{
    if (!m_texture)
        return {0, 0};
    // Integer division drops the rest, so 1921 at downsample 2 fills 960 texels, and a side of 3
    // at downsample 4 still fills 1.
    return {std::min(m_texture->Width(), std::max(1, m_width / m_downsample)),
            std::min(m_texture->Height(), std::max(1, m_height / m_downsample))};
}

} // namespace kesp::glarn
