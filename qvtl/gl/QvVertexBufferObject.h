#pragma once

#include <cstdint>
#include <functional>

namespace qvtl::gl {

/// One buffer object. Created and destroyed with its context current.
class QvVertexBufferObject {
public:
    using DestroyCallback = std::function<void(unsigned int name, QvVertexBufferObject& buffer)>;

    /// Generates a buffer of `target` and uploads `size` bytes of `data` (null allowed) with
    /// `usage`; allocation always checks for a GL error.
    QvVertexBufferObject(unsigned int target, std::uint64_t size, const void* data, unsigned int usage);
    ~QvVertexBufferObject();
    QvVertexBufferObject(const QvVertexBufferObject&) = delete;
    QvVertexBufferObject& operator=(const QvVertexBufferObject&) = delete;

    unsigned int Name() const { return m_name; }
    unsigned int Target() const { return m_target; }
    std::uint64_t Size() const { return m_size; }
    unsigned int Usage() const { return m_usage; }
    void SetDestroyCallback(DestroyCallback callback) { m_destroyCallback = std::move(callback); }

private:
    unsigned int m_name = 0;
    unsigned int m_target = 0;
    std::uint64_t m_size = 0;
    unsigned int m_usage = 0;
    DestroyCallback m_destroyCallback;
};

} // namespace qvtl::gl
