#pragma once

#include <memory>

namespace qvtl::gl {
class QvVertexBufferObject;
}

namespace kesp::ui::viewer {

/// One growing vertex buffer that a view's control drawing reuses: an upload that fits is written
/// into the buffer in place, a larger one replaces it. The buffer never shrinks. Used from the
/// view's paint pass with the shared render context current. GUI thread.
class VBOCache {
public:
    VBOCache();
    ~VBOCache();
    VBOCache(const VBOCache&) = delete;
    VBOCache& operator=(const VBOCache&) = delete;

    /// Puts the bytes into the cached buffer (growing it when needed) and returns itself; its
    /// buffer is then the one to draw from. Raises QvGLexception through the GL error checks.
    VBOCache& Upload(int byteCount, const void* data);
    /// Empty before the first upload.
    const std::shared_ptr<qvtl::gl::QvVertexBufferObject>& Buffer() const { return m_buffer; }

private:
    std::shared_ptr<qvtl::gl::QvVertexBufferObject> m_buffer;
};

} // namespace kesp::ui::viewer
