/*
 * Generates a vertex array name and ties its deletion to a shared object.
 */
#include <GL/glew.h>

#include "qvtl/gl/QvVertexArrayObject.h"

#include "qvtl/gl/GLInfo.h"

namespace qvtl::gl {

std::shared_ptr<QvVertexArrayObject> QvVertexArrayObject::Create()
{
    // Owned before any GL call, so an exception below still runs the destructor.
    std::shared_ptr<QvVertexArrayObject> array(new QvVertexArrayObject);
    glGenVertexArrays(1, &array->m_name);
    CheckGLError();
    glBindVertexArray(array->m_name);
    CheckGLError();
    glBindVertexArray(0);
    CheckGLError();
    return array;
}

QvVertexArrayObject::~QvVertexArrayObject()
{
    if (m_name != 0)
        glDeleteVertexArrays(1, &m_name);
}

} // namespace qvtl::gl
