/*
 * Builds the canvas projection, sets the viewport and draws a quad from whatever buffer and
 * program the caller has bound. GL errors go through CheckGLError, so they surface only while
 * runtime checking is on.
 */
#include <GL/glew.h>

#include "qvtl/gl/GLDrawing.h"

#include "qvtl/gl/GLInfo.h"

#include <algorithm>
#include <cmath>

namespace qvtl::gl {
namespace {

// The float comparison of the plug-in host: equal within 1e-5 relative to the larger magnitude
// plus one.
bool NearlyEqual(float a, float b) { return std::fabs(a - b) <= 1e-5f * std::min(std::fabs(a) + 1, std::fabs(b) + 1); }

} // namespace

matl::QvMatrix4_32f CanvasProjection(int width, int height, float pixelAspectRatio)
{
    matl::QvMatrix4_32f projection;
    projection.Ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -1.0f, 1.0f);
    if (NearlyEqual(pixelAspectRatio, 1.0f))
        return projection;
    matl::QvMatrix4_32f scale;
    scale(0, 0) = 1.0f / pixelAspectRatio;
    matl::QvMatrix4_32f translation;
    // The shift is applied before the scale and keeps the centre fixed: with width 100 and ratio
    // 2, x becomes (x + 50) / 2, so 0 goes to 25, 50 stays and 100 goes to 75.
    translation(0, 3) = (pixelAspectRatio - 1.0f) * 0.5f * static_cast<float>(width);
    scale *= translation;
    projection *= scale;
    return projection;
}

matl::QvMatrix4_32f ViewportMatrix(int width, int height, int viewportWidth, int viewportHeight, float pixelAspectRatio)
{
    glViewport(0, 0, viewportWidth, viewportHeight);
    CheckGLError();
    return CanvasProjection(width, height, pixelAspectRatio);
}

void DrawTexturedQuad()
{
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
    glEnableVertexAttribArray(8);
    // The pointer argument is a byte offset into the bound buffer: texture coordinates follow the
    // 8 position bytes of each 16-byte vertex.
    glVertexAttribPointer(8, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(8));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    CheckGLError();
    glDisableVertexAttribArray(0);
    glDisableVertexAttribArray(8);
}

} // namespace qvtl::gl
