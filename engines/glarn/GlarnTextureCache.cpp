/*
 * Hands out GL textures and keeps some for reuse, using the shared pointer's use count as the sign
 * that a texture is free. Acquire looks through the entries for a free match before it creates a
 * texture, and a newly kept one raises the byte total and triggers Evict. Callers return a texture
 * simply by dropping their pointer.
 */
#include <GL/glew.h>

#include "engines/glarn/GlarnTextureCache.h"

#include "qvtl/gl/GLInfo.h"
#include "qvtl/gl/QvTexture.h"

namespace kesp::glarn {

GlarnTextureCache::GlarnTextureCache(std::int64_t budgetBytes)
    : m_budget(budgetBytes)
{
}

GlarnTextureCache::~GlarnTextureCache() = default;

int GlarnTextureCache::BytesPerTexel(int internalFormat)
{
    switch (internalFormat) {
    case GL_R8: return 1;
    case GL_RG8:
    case GL_R16F: return 2;
    case GL_RGB8: return 3;
    case GL_RGBA16F:
    case GL_RGBA16: return 8;
    case GL_RGBA32F: return 16;
    default: return 4;
    }
}

std::shared_ptr<qvtl::gl::QvTexture> GlarnTextureCache::Acquire(int width, int height, int internalFormat,
                                                                unsigned int format, unsigned int type, int rowBytes,
                                                                const void* pixels, bool keep)
{
    for (Entry& e : m_entries) {
        if (e.width != width || e.height != height || e.internalFormat != internalFormat || e.format != format
            || e.type != type || e.texture.use_count() != 1)
            continue;
        ++e.uses;
        // Without pixels a reused texture still holds what its last user left in it.
        if (pixels) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, qvtl::gl::UnpackAlignmentForRowBytes(rowBytes));
            glBindTexture(e.texture->Target(), e.texture->Name());
            qvtl::gl::CheckGLError();
            glTexSubImage2D(e.texture->Target(), 0, 0, 0, width, height, format, type, pixels);
            glBindTexture(e.texture->Target(), 0);
            // 4 is GL's default alignment, put back so that later uploads elsewhere don't inherit
            // this one's.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            qvtl::gl::CheckGLError();
        }
        return e.texture;
    }
    auto texture = std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, internalFormat, width, height, format, type,
                                                         rowBytes, pixels, GL_LINEAR);
    if (keep) {
        // Widened before multiplying, since 16384 x 16384 texels of 16 bytes make 2^32, too many
        // for an int.
        const std::int64_t bytes = static_cast<std::int64_t>(width) * height * BytesPerTexel(internalFormat);
        m_entries.push_back(Entry{width, height, internalFormat, format, type, bytes, 1, texture});
        m_used += bytes;
        // The local pointer is a second holder, so the entry just added cannot be the victim.
        Evict();
    }
    return texture;
}

void GlarnTextureCache::Evict()
{
    // With free entries used 3, 1 and 1 times, the second goes first.
    while (m_used > m_budget) {
        auto victim = m_entries.end();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            // use_count 1: only the cache holds it. The first of equal counts is the oldest.
            if (it->texture.use_count() == 1 && (victim == m_entries.end() || it->uses < victim->uses))
                victim = it;
        }
        // Everything left is held outside, so the total stays over budget until a later kept
        // texture or Trim.
        if (victim == m_entries.end())
            return;
        m_used -= victim->bytes;
        m_entries.erase(victim);
    }
}

void GlarnTextureCache::Trim()
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->texture.use_count() == 1) {
            m_used -= it->bytes;
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace kesp::glarn
