#pragma once

#include <functional>

typedef struct __GLsync* GLsync;

namespace qvtl::gl {

/// The GL_UNPACK_ALIGNMENT a row of `rowBytes` bytes is uploaded with: 4 for 0 or less, 8 for a
/// multiple of 8, 4 for a multiple of 4, 1 when odd, 2 otherwise.
int UnpackAlignmentForRowBytes(int rowBytes);

/// Creates a texture of `target` and specifies level 0 (data may be null), with both wraps
/// clamped to the edge and `filter` for minification and magnification. Allocation always
/// checks for a GL error (an earlier pending one surfaces here). Returns the name.
unsigned int CreateTexture2D(unsigned int target, int internalFormat, int width, int height, unsigned int format,
                             unsigned int type, int rowBytes, const void* data, int filter);

/// One texture and the parameters it was made with. Created and destroyed with its context
/// current; held by std::shared_ptr.
class QvTexture {
public:
    using DestroyCallback = std::function<void(unsigned int name, QvTexture& texture)>;

    /// An empty texture with GL_LINEAR filtering.
    QvTexture(unsigned int target, int internalFormat, int width, int height, unsigned int format, unsigned int type);
    /// A texture holding `data` (rows of `rowBytes` bytes; null leaves it undefined).
    QvTexture(unsigned int target, int internalFormat, int width, int height, unsigned int format, unsigned int type,
              int rowBytes, const void* data, int filter);
    ~QvTexture();
    QvTexture(const QvTexture&) = delete;
    QvTexture& operator=(const QvTexture&) = delete;

    /// Deletes the texture (when its name is not 0) and its fence.
    void Release();

    /// Generates the mipmaps with the wraps clamped, base level 0 and maximum level 1000, then
    /// restores the wraps; nothing when the mipmaps are already made and current.
    void GenerateMipmaps();

    unsigned int Name() const { return m_name; }
    unsigned int Target() const { return m_target; }
    int InternalFormat() const { return m_internalFormat; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    unsigned int Format() const { return m_format; }
    unsigned int Type() const { return m_type; }
    int Filter() const { return m_filter; }
    float MaxAnisotropy() const { return m_maxAnisotropy; }
    bool MipmapsMade() const { return m_mipmapsMade; }
    bool MipmapsCurrent() const { return m_mipmapsCurrent; }
    void SetMipmapsCurrent(bool current) { m_mipmapsCurrent = current; }
    GLsync Fence() const { return m_fence; }
    void SetFence(GLsync fence) { m_fence = fence; }
    void SetDestroyCallback(DestroyCallback callback) { m_destroyCallback = std::move(callback); }

private:
    void ReadMaxAnisotropy();

    unsigned int m_name = 0;
    unsigned int m_target = 0;
    int m_internalFormat = 0;
    int m_width = 0;
    int m_height = 0;
    unsigned int m_format = 0;
    unsigned int m_type = 0;
    int m_filter = 0;
    bool m_mipmapsMade = false;
    bool m_mipmapsCurrent = false;
    float m_maxAnisotropy = 0.0f;
    int m_allocatedWidth = 0;
    int m_allocatedHeight = 0;
    GLsync m_fence = nullptr;
    DestroyCallback m_destroyCallback;
};

} // namespace qvtl::gl
