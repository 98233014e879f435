/*
 * Draws a textured, blended rectangle at a given place in the widget, measured in device pixels.
 * The constructor turns centre and size into four corners; Draw uploads them through the manager
 * and renders them with a program from the document's table. Draw needs a current GL context. It
 * leaves blending off and the texture and program unbound, whatever was set before, and restores
 * just the vertex array binding.
 */
#include <GL/glew.h>

#include "viewer/effectcontrols/IconSprite.h"

#include "common/application/KespDocument.h"
#include "qvtl/gl/GLInfo.h"
#include "qvtl/gl/QvShaderProgramTable.h"
#include "qvtl/gl/QvTexture.h"
#include "qvtl/gl/QvVertexArrayObject.h"
#include "qvtl/gl/QvVertexBufferObject.h"
#include "qvtl/matl/QvMatrix.h"
#include "render/TimelineProxy.h"
#include "viewer/controls/ControlManager.h"

namespace kesp::ui::viewer {

IconSprite::IconSprite(int width, int height, const float centre[2], const std::shared_ptr<TimelineProxy>& proxy,
                       const std::shared_ptr<ControlManager>& manager)
    : m_proxy(proxy)
    , m_manager(manager)
{
    // Halves are cut to whole pixels, so a width of 25 gives 12 on each side, 24 in all.
    const float hw = static_cast<float>(static_cast<int>(width * 0.5));
    const float hh = static_cast<float>(static_cast<int>(height * 0.5));
    const float cx = centre[0], cy = centre[1];
    // Each corner is x, y, u, v, in the zigzag order that a triangle strip needs.
    m_vertices = {cx - hw, cy - hh, 0.0f, 1.0f, cx + hw, cy - hh, 1.0f, 1.0f,
                  cx - hw, cy + hh, 0.0f, 0.0f, cx + hw, cy + hh, 1.0f, 0.0f};
}

void IconSprite::Draw(const std::shared_ptr<qvtl::gl::QvTexture>& texture) const
{
    const auto manager = m_manager.lock();
    const auto document = m_proxy ? m_proxy->Document() : nullptr;
    const auto table = document ? document->ShaderProgramTable() : nullptr;
    // A table can be found only through a proxy, so past this test m_proxy is set and needs no
    // check of its own.
    if (m_vertices.empty() || !texture || !manager || !table)
        return;
    const double ratio = m_proxy->DevicePixelRatio();
    qvtl::matl::QvMatrix4_32f projection;
    // The widget's size is scaled to device pixels: 800 wide at a ratio of 2 spans 1600 units, one
    // per device pixel.
    projection.Ortho(0.0f, static_cast<float>(m_proxy->WidgetWidth() * ratio), 0.0f,
                     static_cast<float>(m_proxy->WidgetHeight() * ratio), 0.0f, 1.0f);
    // The icons are straight colour; the program premultiplies them for the blend.
    const int index = qvtl::gl::QvShaderProgramTable::TextureRGBAPreMult;
    glUseProgram(table->ProgramName(index));
    qvtl::gl::CheckGLError();
    glUniformMatrix4fv(table->Locations(index).clipEyeMatrix, 1, GL_FALSE, projection.Data());
    qvtl::gl::CheckGLError();
    glActiveTexture(GL_TEXTURE0);
    qvtl::gl::CheckGLError();
    glBindTexture(GL_TEXTURE_2D, texture->Name());
    qvtl::gl::CheckGLError();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    qvtl::gl::CheckGLError();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    qvtl::gl::CheckGLError();
    glUniform1i(table->Locations(index).textureMap, 0);
    qvtl::gl::CheckGLError();
    glEnable(GL_BLEND);
    qvtl::gl::CheckGLError();
    // The source colour already carries its alpha, so it is added unscaled: half-transparent white
    // adds 0.5 and keeps half of what lies beneath.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    qvtl::gl::CheckGLError();
    GLint previousArray = 0;
    // Remembered because the attribute calls below change whichever vertex array is bound; the
    // caller's is bound again after the draw.
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousArray);
    if (const auto vertexArray = manager->DrawResources().vertexArray.lock())
        glBindVertexArray(vertexArray->Name());
    qvtl::gl::CheckGLError();
    if (const auto buffer =
            manager->UploadVertices(static_cast<int>(m_vertices.size() * sizeof(float)), m_vertices.data())) {
        // Four floats make 16 bytes per corner, with the texture coordinates starting 8 bytes in.
        constexpr GLsizei kStride = 4 * sizeof(float);
        // glVertexAttribPointer records the buffer bound at the time of the call, so this binding
        // must come before both pointer calls.
        glBindBuffer(GL_ARRAY_BUFFER, buffer->Name());
        qvtl::gl::CheckGLError();
        glEnableVertexAttribArray(0);
        qvtl::gl::CheckGLError();
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, kStride, nullptr);
        qvtl::gl::CheckGLError();
        glEnableVertexAttribArray(8);
        qvtl::gl::CheckGLError();
        glVertexAttribPointer(8, 2, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<const void*>(2 * sizeof(float)));
        qvtl::gl::CheckGLError();
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        qvtl::gl::CheckGLError();
        glDisableVertexAttribArray(0);
        qvtl::gl::CheckGLError();
        glDisableVertexAttribArray(8);
        qvtl::gl::CheckGLError();
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        qvtl::gl::CheckGLError();
    }
    glBindVertexArray(static_cast<GLuint>(previousArray));
    qvtl::gl::CheckGLError();
    glDisable(GL_BLEND);
    qvtl::gl::CheckGLError();
    // Other drawing shares the texture: leave it filtered smoothly again.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    qvtl::gl::CheckGLError();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    qvtl::gl::CheckGLError();
    glBindTexture(GL_TEXTURE_2D, 0);
    qvtl::gl::CheckGLError();
    glUseProgram(0);
    qvtl::gl::CheckGLError();
}

} // namespace kesp::ui::viewer
