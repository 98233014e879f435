#pragma once

namespace qvtl::gl {

/// The vertex stage of a pass that covers its whole target: one triangle, its corners made from
/// gl_VertexID with no vertex data, so the viewport's every pixel is drawn once.
extern const char* const FullTargetVertexSource;

/// Draws that triangle through a vertex array of its own, made on first use in the context that is
/// current and deleted with the object (which must then be current as well).
class FullTargetTriangle {
public:
    FullTargetTriangle() = default;
    ~FullTargetTriangle();
    FullTargetTriangle(const FullTargetTriangle&) = delete;
    FullTargetTriangle& operator=(const FullTargetTriangle&) = delete;

    /// Draws with the bound program and framebuffer; leaves no vertex array bound.
    void Draw();

private:
    unsigned int m_vertexArray = 0;
};

} // namespace qvtl::gl
