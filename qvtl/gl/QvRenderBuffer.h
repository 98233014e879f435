#pragma once

#include "qvtl/gl/QvAntialiasingMode.h"

#include <functional>

typedef struct __GLsync* GLsync;

namespace qvtl::gl {

/// The sample counts a render buffer of `mode` is given: its colour samples and, for the
/// coverage-sampled modes 5 to 9 when the driver offers coverage sampling, the coverage samples
/// (else 0). Without coverage sampling, modes 5 to 9 get plain multisample storage with the
/// mode's colour samples. Every count is clamped to `maxSamples`. `allocate` is false for a mode
/// outside 0 to 9.
struct RenderBufferSamples {
    bool allocate = false;
    int colorSamples = 0;
    int coverageSamples = 0;
};
RenderBufferSamples RenderBufferSamplesForMode(QvAntialiasingMode mode, bool coverageSupported, int maxSamples);

/// One multisampled render buffer. Created and destroyed with its context current.
class QvRenderBuffer {
public:
    using DestroyCallback = std::function<void(unsigned int name, QvRenderBuffer& buffer)>;

    /// Allocates the storage; allocation always checks for a GL error.
    QvRenderBuffer(QvAntialiasingMode mode, int internalFormat, int width, int height);
    /// With a destruction callback set, places a fence and calls the callback before the
    /// render buffer is deleted.
    ~QvRenderBuffer();
    QvRenderBuffer(const QvRenderBuffer&) = delete;
    QvRenderBuffer& operator=(const QvRenderBuffer&) = delete;

    unsigned int Name() const { return m_name; }
    QvAntialiasingMode Mode() const { return m_mode; }
    int InternalFormat() const { return m_internalFormat; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    GLsync Fence() const { return m_fence; }
    void SetDestroyCallback(DestroyCallback callback) { m_destroyCallback = std::move(callback); }

private:
    unsigned int m_name = 0;
    QvAntialiasingMode m_mode = QvAntialiasingMode::None;
    int m_internalFormat = 0;
    int m_width = 0;
    int m_height = 0;
    GLsync m_fence = nullptr;
    DestroyCallback m_destroyCallback;
};

} // namespace qvtl::gl
