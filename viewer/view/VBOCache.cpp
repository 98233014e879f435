/*
 * Keeps one GL array buffer for repeated uploads and replaces it when the data outgrows it.
 */
#include <GL/glew.h>

#include "viewer/view/VBOCache.h"

#include "qvtl/gl/GLInfo.h"
#include "qvtl/gl/QvVertexBufferObject.h"

namespace kesp::ui::viewer {

VBOCache::VBOCache() = default;
VBOCache::~VBOCache() = default;

VBOCache& VBOCache::Upload(int byteCount, const void* data)
{
    if (m_buffer && m_buffer->Size() >= static_cast<std::uint64_t>(byteCount)) {
        const GLenum target = m_buffer->Target();
        glBindBuffer(target, m_buffer->Name());
        qvtl::gl::CheckGLError();
        // Only the first byteCount bytes change: 400 bytes written into a 1000-byte buffer leave
        // the other 600 as they were, so draws must go by their own count.
        glBufferSubData(target, 0, byteCount, data);
        qvtl::gl::CheckGLError();
        glBindBuffer(target, 0);
        qvtl::gl::CheckGLError();
        return *this;
    }
    m_buffer = std::make_shared<qvtl::gl::QvVertexBufferObject>(GL_ARRAY_BUFFER, byteCount, data, GL_DYNAMIC_DRAW);
    return *this;
}

} // namespace kesp::ui::viewer
