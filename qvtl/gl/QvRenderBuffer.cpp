/*
 * Chooses sample counts for an antialiasing mode and allocates a multisampled render buffer with
 * them. The constructor asks the driver for its limit and its coverage support, lets
 * RenderBufferSamplesForMode decide, and picks the storage call that fits the result. The
 * destructor gives an optional callback the name before deleting it.
 */
#include <GL/glew.h>

#include "qvtl/gl/QvRenderBuffer.h"

#include "qvtl/gl/GLInfo.h"

#include <algorithm>

namespace qvtl::gl {

RenderBufferSamples RenderBufferSamplesForMode(QvAntialiasingMode mode, bool coverageSupported, int maxSamples)
{
    RenderBufferSamples samples;
    const int value = static_cast<int>(mode);
    if (value < 0 || value > 9)
        return samples;
    samples.allocate = true;
    // A negative limit counts as 0. With a limit of 8, mode 3 asks for 16 samples and gets 8.
    const int limit = std::max(maxSamples, 0);
    if (value <= 4) {
        samples.colorSamples = std::min(SamplesForMode(value), limit);
    } else if (coverageSupported) {
        // With a limit of 16, mode 9 gets 16 coverage samples (24 clamped) and 8 colour samples;
        // without coverage support it gets just the 8 colour samples.
        samples.coverageSamples = std::min(SamplesForMode(value), limit);
        samples.colorSamples = std::min(CoverageColorSamples(mode), limit);
    } else {
        samples.colorSamples = std::min(CoverageColorSamples(mode), limit);
    }
    return samples;
}

QvRenderBuffer::QvRenderBuffer(QvAntialiasingMode mode, int internalFormat, int width, int height)
{
    glFlush();
    CheckGLError();
    glFinish();
    CheckGLError();
    glGenRenderbuffers(1, &m_name);
    CheckGLError();
    glBindRenderbuffer(GL_RENDERBUFFER, m_name);
    CheckGLError();
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    CheckGLError();
    // Evaluated once, by the first render buffer made, and reused for all later ones. The entry
    // point is tested first, so a null pointer skips the extension query.
    static const bool coverage =
        glRenderbufferStorageMultisampleCoverageNV && HasIndexedExtension("GL_NV_framebuffer_multisample_coverage");
    const RenderBufferSamples samples = RenderBufferSamplesForMode(mode, coverage, maxSamples);
    if (samples.allocate) {
        if (samples.coverageSamples > 0)
            glRenderbufferStorageMultisampleCoverageNV(GL_RENDERBUFFER, samples.coverageSamples, samples.colorSamples,
                                                       static_cast<GLenum>(internalFormat), width, height);
        else
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples.colorSamples, static_cast<GLenum>(internalFormat),
                                             width, height);
    }
    // ThrowGLError reads the error even when run-time checks are off, so a failed allocation is
    // noticed in every configuration. The destructor does not run for a constructor that throws,
    // so the name has to be deleted here.
    try {
        ThrowGLError();
    } catch (...) {
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glDeleteRenderbuffers(1, &m_name);
        throw;
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    CheckGLError();
    glFlush();
    CheckGLError();
    glFinish();
    CheckGLError();
    m_mode = mode;
    m_internalFormat = internalFormat;
    m_width = width;
    m_height = height;
}

QvRenderBuffer::~QvRenderBuffer()
{
    if (m_destroyCallback) {
        m_fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        // The callback is moved out and the member cleared before the call, so the buffer it
        // receives no longer holds it.
        DestroyCallback callback = std::move(m_destroyCallback);
        m_destroyCallback = nullptr;
        callback(m_name, *this);
    }
    if (m_name == 0)
        return;
    glDeleteRenderbuffers(1, &m_name);
    try {
        CheckGLError();
    } catch (...) {
        // A destructor raises nothing; the name is gone either way.
    }
}

} // namespace qvtl::gl
