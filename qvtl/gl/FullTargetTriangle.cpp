/*
 * Draws a full-target triangle through an empty vertex array made on the first draw, because a
 * core profile rejects drawing with none bound.
 */
#include <GL/glew.h>

#include "qvtl/gl/FullTargetTriangle.h"

namespace qvtl::gl {

// Vertices 0, 1 and 2 land on (-1, -1), (3, -1) and (-1, 3), which enclose the whole clip square.
const char* const FullTargetVertexSource = R"(#version 330 core
void main()
{
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

FullTargetTriangle::~FullTargetTriangle()
{
    if (m_vertexArray)
        glDeleteVertexArrays(1, &m_vertexArray);
}

void FullTargetTriangle::Draw()
{
    if (!m_vertexArray)
        glGenVertexArrays(1, &m_vertexArray);
    glBindVertexArray(m_vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

} // namespace qvtl::gl
