/*
 * Creates one GL buffer with its contents and deletes it on destruction, after an optional
 * callback has seen the still valid name.
 */
#include <GL/glew.h>

#include "qvtl/gl/QvVertexBufferObject.h"

#include "qvtl/gl/GLInfo.h"

namespace qvtl::gl {

QvVertexBufferObject::QvVertexBufferObject(unsigned int target, std::uint64_t size, const void* data,
                                           unsigned int usage)
{
    glGenBuffers(1, &m_name);
    CheckGLError();
    glBindBuffer(target, m_name);
    CheckGLError();
    glBufferData(target, static_cast<GLsizeiptr>(size), data, usage);
    try {
        ThrowGLError();
    } catch (...) {
        // A constructor that throws never reaches its destructor, so the name is deleted here.
        glBindBuffer(target, 0);
        glDeleteBuffers(1, &m_name);
        throw;
    }
    glBindBuffer(target, 0);
    CheckGLError();
    m_target = target;
    m_size = size;
    m_usage = usage;
}

QvVertexBufferObject::~QvVertexBufferObject()
{
    if (m_destroyCallback) {
        DestroyCallback callback = std::move(m_destroyCallback);
        m_destroyCallback = nullptr;
        callback(m_name, *this);
    }
    if (m_name != 0) {
        glDeleteBuffers(1, &m_name);
        // Destructors are noexcept by default, so an exception leaving this one would end the
        // program.
        try {
            CheckGLError();
        } catch (...) {
            // A destructor reports nothing; the error stays read.
        }
    }
}

} // namespace qvtl::gl
