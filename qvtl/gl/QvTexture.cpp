/*
 * Creates, owns and deletes one GL texture. The constructors hand their parameters to
 * CreateTexture2D, which uploads level 0 and returns a name, and then read the anisotropy limit.
 * Mipmaps are generated on request, tracked by two flags. Destruction runs the optional callback
 * first and then releases the name and the fence. Texture binding 0 and unpack alignment 4 are
 * left behind after an upload.
 */
#include <GL/glew.h>

#include "qvtl/gl/QvTexture.h"

#include "qvtl/gl/GLInfo.h"

namespace qvtl::gl {

int UnpackAlignmentForRowBytes(int rowBytes)
{
    if (rowBytes <= 0)
        return 4;
    if (rowBytes % 8 == 0)
        return 8;
    if (rowBytes % 4 == 0)
        return 4;
    // An RGB row of 3 one-byte pixels has 9 bytes and gives 1; a row of 6 bytes falls through to
    // 2.
    if (rowBytes % 2 == 1)
        return 1;
    return 2;
}

unsigned int CreateTexture2D(unsigned int target, int internalFormat, int width, int height, unsigned int format,
                             unsigned int type, int rowBytes, const void* data, int filter)
{
    glPixelStorei(GL_UNPACK_ALIGNMENT, UnpackAlignmentForRowBytes(rowBytes));
    GLuint name = 0;
    glGenTextures(1, &name);
    CheckGLError();
    glBindTexture(target, name);
    CheckGLError();
    glTexImage2D(target, 0, internalFormat, width, height, 0, format, type, data);
    try {
        // The constructor has not finished at this point, so no destructor would delete the name;
        // the catch block must do it before rethrowing.
        ThrowGLError();
    } catch (...) {
        glBindTexture(target, 0);
        glDeleteTextures(1, &name);
        // The alignment is context state that later uploads inherit, so it goes back to 4, the GL
        // default, on this path too.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        throw;
    }
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    CheckGLError();
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    CheckGLError();
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, filter);
    CheckGLError();
    // GL's default minification filter expects mipmaps, and a texture with only level 0 would be
    // incomplete under it.
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, filter);
    CheckGLError();
    glBindTexture(target, 0);
    CheckGLError();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return name;
}

QvTexture::QvTexture(unsigned int target, int internalFormat, int width, int height, unsigned int format,
                     unsigned int type)
    : QvTexture(target, internalFormat, width, height, format, type, 0, nullptr, GL_LINEAR)
{
}

QvTexture::QvTexture(unsigned int target, int internalFormat, int width, int height, unsigned int format,
                     unsigned int type, int rowBytes, const void* data, int filter)
    : m_target(target)
    , m_internalFormat(internalFormat)
    , m_width(width)
    , m_height(height)
    , m_format(format)
    , m_type(type)
    , m_filter(filter)
    , m_allocatedWidth(width)
    , m_allocatedHeight(height)
{
    m_name = CreateTexture2D(target, internalFormat, width, height, format, type, rowBytes, data, filter);
    ReadMaxAnisotropy();
}

void QvTexture::ReadMaxAnisotropy()
{
    // Queried once, when the first texture is constructed, and reused for all later ones. Without
    // support m_maxAnisotropy stays 0.
    static const bool supported = IsAnisotropicFilteringSupported();
    if (supported) {
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &m_maxAnisotropy);
        CheckGLError();
    }
}

QvTexture::~QvTexture()
{
    if (m_destroyCallback) {
        // Moved out and cleared before the call, so the member is already empty while the callback
        // runs. The callback still sees a valid name; if it calls Release, the name becomes 0 and
        // the check below skips a second one.
        DestroyCallback callback = std::move(m_destroyCallback);
        m_destroyCallback = nullptr;
        callback(m_name, *this);
    }
    if (m_name != 0)
        Release();
}

void QvTexture::Release()
{
    if (m_name != 0) {
        glDeleteTextures(1, &m_name);
        m_name = 0;
    }
    if (m_fence) {
        glDeleteSync(m_fence);
        m_fence = nullptr;
    }
}

void QvTexture::GenerateMipmaps()
{
    // Both flags are needed: SetMipmapsCurrent(false) forces the next call to regenerate, while
    // setting it to true does not stand in for a first generation.
    if (m_mipmapsMade && m_mipmapsCurrent)
        return;
    glBindTexture(m_target, m_name);
    CheckGLError();
    GLint wrapS = GL_CLAMP_TO_EDGE;
    GLint wrapT = GL_CLAMP_TO_EDGE;
    glGetTexParameteriv(m_target, GL_TEXTURE_WRAP_S, &wrapS);
    glGetTexParameteriv(m_target, GL_TEXTURE_WRAP_T, &wrapT);
    glTexParameteri(m_target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(m_target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(m_target, GL_TEXTURE_BASE_LEVEL, 0);
    // 1000 is GL's default and sets no practical limit: a 256 x 256 texture ends at level 8, which
    // is 1 x 1.
    glTexParameteri(m_target, GL_TEXTURE_MAX_LEVEL, 1000);
    glGenerateMipmap(m_target);
    CheckGLError();
    glTexParameteri(m_target, GL_TEXTURE_WRAP_S, wrapS);
    glTexParameteri(m_target, GL_TEXTURE_WRAP_T, wrapT);
    glBindTexture(m_target, 0);
    CheckGLError();
    m_mipmapsMade = true;
    m_mipmapsCurrent = true;
}

} // namespace qvtl::gl
