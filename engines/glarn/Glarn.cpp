#include <GL/glew.h>

#include "engines/glarn/Glarn.h"

#include "qvtl/gl/GLDrawing.h"
#include "qvtl/gl/GLInfo.h"
#include "qvtl/gl/QvFrameBuffer.h"
#include "qvtl/gl/QvShaderProgramTable.h"
#include "qvtl/gl/QvTexture.h"
#include "qvtl/gl/QvVertexArrayObject.h"
#include "qvtl/gl/QvVertexBufferObject.h"

#include <stdexcept>

namespace kesp::glarn {

using qvtl::gl::CheckGLError;

namespace {
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

Glarn::Glarn(std::int64_t textureBudgetBytes)
    : m_textures(textureBudgetBytes)
{
}

Glarn::~Glarn() = default;

const std::shared_ptr<qvtl::gl::QvShaderProgramTable>& Glarn::Shaders()
{
    if (!m_shaders)
        m_shaders = std::make_shared<qvtl::gl::QvShaderProgramTable>(false);
    return m_shaders;
}

std::shared_ptr<qvtl::gl::QvTexture> Glarn::CreateTextureFromLFUCache(int width, int height, int internalFormat,
                                                                      unsigned int format, unsigned int type,
                                                                      int rowBytes, const void* pixels, bool keep)
{
    return m_textures.Acquire(width, height, internalFormat, format, type, rowBytes, pixels, keep);
}

void Glarn::BindTarget(const std::shared_ptr<qvtl::gl::QvTexture>& target)
{
    if (!m_frameBuffer)
        m_frameBuffer = qvtl::gl::QvFrameBuffer::Create();
    glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer->Name());
    CheckGLError();
    m_frameBuffer->SetBoundTarget(GL_FRAMEBUFFER);
    m_frameBuffer->AttachColorTexture(target);
}

void Glarn::ReleaseTarget()
{
    m_frameBuffer->Detach(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    CheckGLError();
}

void Glarn::CopyTexture(bool clear, int width, int height, const std::shared_ptr<qvtl::gl::QvTexture>& target,
                        const std::shared_ptr<qvtl::gl::QvTexture>& source, int shaderType,
                        const std::array<float, 4>& colour, bool blend, const std::array<float, 2>& scale)
{
    if (!target || !source)
        throw std::invalid_argument("CopyTexture needs a target and a source texture");
    const auto& shaders = Shaders();
    if (!m_vertexArray) {
        m_vertexArray = qvtl::gl::QvVertexArrayObject::Create();
        m_quad = std::make_shared<qvtl::gl::QvVertexBufferObject>(GL_ARRAY_BUFFER, 16 * sizeof(float), nullptr,
                                                                  GL_DYNAMIC_DRAW);
    }
    BindTarget(target);
    if (clear) {
        glClearColor(colour[0], colour[1], colour[2], colour[3]);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glViewport(0, 0, width, height);
    if (blend) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    const GLuint program = shaders->ProgramName(shaderType);
    glUseProgram(program);
    glUniformMatrix4fv(shaders->Locations(shaderType).clipEyeMatrix, 1, GL_FALSE, kIdentity);
    if (shaders->Locations(shaderType).textureMap >= 0)
        glUniform1i(shaders->Locations(shaderType).textureMap, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(source->Target(), source->Name());
    const float s = scale[0];
    const float t = scale[1];
    const float quad[16] = {-1, -1, 0, 0, 1, -1, s, 0, -1, 1, 0, t, 1, 1, s, t};
    glBindVertexArray(m_vertexArray->Name());
    glBindBuffer(GL_ARRAY_BUFFER, m_quad->Name());
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof quad, quad);
    qvtl::gl::DrawTexturedQuad();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    glBindTexture(source->Target(), 0);
    glUseProgram(0);
    if (blend)
        glDisable(GL_BLEND);
    CheckGLError();
    ReleaseTarget();
}

void Glarn::RenderDebugSquare(const std::array<int, 2>& position, int size, const std::array<float, 4>& colour,
                              const std::shared_ptr<qvtl::gl::QvTexture>& texture)
{
    if (!texture)
        return;
    BindTarget(texture);
    glViewport(0, 0, texture->Width(), texture->Height());
    glEnable(GL_SCISSOR_TEST);
    glScissor(position[0], position[1], size, size);
    glClearColor(colour[0], colour[1], colour[2], colour[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    CheckGLError();
    ReleaseTarget();
}

} // namespace kesp::glarn
