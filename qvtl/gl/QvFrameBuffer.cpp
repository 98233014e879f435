/*
 * Keeps an OpenGL frame-buffer object together with two arrays of shared pointers, one for
 * textures and one for render buffers, indexed by the same slot number. Attaching and detaching
 * issue the GL call first and change the arrays after the error check, so an exception from that
 * check leaves the old references in place. The calls act on the recorded bound target, so this
 * frame buffer must be bound there beforehand.
 */
#include <GL/glew.h>

#include "qvtl/gl/QvFrameBuffer.h"

#include "qvtl/gl/GLInfo.h"
#include "qvtl/gl/QvRenderBuffer.h"
#include "qvtl/gl/QvTexture.h"

namespace qvtl::gl {

std::shared_ptr<QvFrameBuffer> QvFrameBuffer::Create()
{
    std::shared_ptr<QvFrameBuffer> buffer(new QvFrameBuffer);
    glGenFramebuffers(1, &buffer->m_name);
    CheckGLError();
    // Generating only reserves the name; the first bind creates the object behind it.
    glBindFramebuffer(GL_FRAMEBUFFER, buffer->m_name);
    CheckGLError();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    CheckGLError();
    buffer->m_boundTarget = GL_FRAMEBUFFER;
    return buffer;
}

QvFrameBuffer::~QvFrameBuffer()
{
    if (m_name != 0)
        glDeleteFramebuffers(1, &m_name);
    for (auto& slot : m_renderBuffers)
        slot.reset();
    for (auto& slot : m_textures)
        slot.reset();
}

int QvFrameBuffer::SlotOf(unsigned int attachment)
{
    if (attachment == GL_DEPTH_ATTACHMENT)
        return 16;
    if (attachment == GL_STENCIL_ATTACHMENT)
        return 17;
    // GL_COLOR_ATTACHMENT0 + 3 gives slot 3. A point below GL_COLOR_ATTACHMENT0 gives a negative
    // number, which the callers' cast makes huge, so at() throws std::out_of_range.
    return static_cast<int>(attachment) - GL_COLOR_ATTACHMENT0;
}

void QvFrameBuffer::AttachColorTexture(std::shared_ptr<QvTexture> texture)
{
    // Drawing into level 0 leaves the smaller levels outdated, while a read target changes no
    // texels.
    if (m_boundTarget != GL_READ_FRAMEBUFFER)
        texture->SetMipmapsCurrent(false);
    glFramebufferTexture2D(m_boundTarget, GL_COLOR_ATTACHMENT0, texture->Target(), texture->Name(), 0);
    CheckGLError();
    m_textures[0] = std::move(texture);
    m_renderBuffers[0].reset();
}

void QvFrameBuffer::AttachRenderBuffer(std::shared_ptr<QvRenderBuffer> buffer, unsigned int attachment)
{
    const auto slot = static_cast<std::size_t>(SlotOf(attachment));
    glFramebufferRenderbuffer(m_boundTarget, attachment, GL_RENDERBUFFER, buffer->Name());
    CheckGLError();
    m_renderBuffers.at(slot) = std::move(buffer);
    m_textures.at(slot).reset();
}

void QvFrameBuffer::Detach(unsigned int attachment)
{
    const auto slot = static_cast<std::size_t>(SlotOf(attachment));
    if (m_textures.at(slot)) {
        glFramebufferTexture2D(m_boundTarget, attachment, m_textures[slot]->Target(), 0, 0);
        CheckGLError();
        m_textures[slot].reset();
    }
    // Attaching clears the other array's slot, so at most one of the two branches runs.
    if (m_renderBuffers.at(slot)) {
        glFramebufferRenderbuffer(m_boundTarget, attachment, GL_RENDERBUFFER, 0);
        CheckGLError();
        m_renderBuffers[slot].reset();
    }
}

} // namespace qvtl::gl
