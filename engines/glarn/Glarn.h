#pragma once

#include "engines/glarn/GlarnTextureCache.h"

#include <array>
#include <memory>

namespace qvtl::gl {
class QvFrameBuffer;
class QvShaderProgramTable;
class QvTexture;
class QvVertexArrayObject;
class QvVertexBufferObject;
} // namespace qvtl::gl

namespace kesp::glarn {

/// The rendering engine. It lives on the render thread and uses that thread's OpenGL context:
/// every call below needs it current, and the engine is destroyed with it current.
class Glarn {
public:
    /// `textureBudgetBytes`: what the reusable textures may take.
    explicit Glarn(std::int64_t textureBudgetBytes = 512ll * 1024 * 1024);
    ~Glarn();
    Glarn(const Glarn&) = delete;
    Glarn& operator=(const Glarn&) = delete;

    /// The engine's shader-program table, of the same layout as the editor's, built in the
    /// current context on first use.
    const std::shared_ptr<qvtl::gl::QvShaderProgramTable>& Shaders();

    /// A texture of that size and formats from the engine's reusable textures (see
    /// `GlarnTextureCache`): holding `pixels` (rows of `rowBytes` bytes) when given; `keep`
    /// keeps a newly made texture for reuse.
    std::shared_ptr<qvtl::gl::QvTexture> CreateTextureFromLFUCache(int width, int height, int internalFormat,
                                                                   unsigned int format, unsigned int type, int rowBytes,
                                                                   const void* pixels, bool keep);

    /// Draws `source` into `target` over the rectangle from the target's origin to (width,
    /// height) with program `shaderType` of `Shaders()`, sampling the source at its texture
    /// coordinates times `scale`. With `clear` the whole target is first cleared to `colour`;
    /// with `blend` the draw blends premultiplied over what is there, else it replaces it.
    void CopyTexture(bool clear, int width, int height, const std::shared_ptr<qvtl::gl::QvTexture>& target,
                     const std::shared_ptr<qvtl::gl::QvTexture>& source, int shaderType,
                     const std::array<float, 4>& colour, bool blend, const std::array<float, 2>& scale);

    /// Whether the cached-frame paths mark the frames they touch (a developer aid; off).
    bool ShowEncodeDecodeDebugSquares() const { return m_showDebugSquares; }
    void SetShowEncodeDecodeDebugSquares(bool show) { m_showDebugSquares = show; }

    /// Fills the square of `size` texels at `position` (from the texture's origin) with
    /// `colour`.
    void RenderDebugSquare(const std::array<int, 2>& position, int size, const std::array<float, 4>& colour,
                           const std::shared_ptr<qvtl::gl::QvTexture>& texture);

    GlarnTextureCache& TextureCache() { return m_textures; }

private:
    void BindTarget(const std::shared_ptr<qvtl::gl::QvTexture>& target);
    void ReleaseTarget();

    GlarnTextureCache m_textures;
    std::shared_ptr<qvtl::gl::QvShaderProgramTable> m_shaders;
    std::shared_ptr<qvtl::gl::QvFrameBuffer> m_frameBuffer;
    std::shared_ptr<qvtl::gl::QvVertexArrayObject> m_vertexArray;
    std::shared_ptr<qvtl::gl::QvVertexBufferObject> m_quad;
    bool m_showDebugSquares = false;
};

} // namespace kesp::glarn
