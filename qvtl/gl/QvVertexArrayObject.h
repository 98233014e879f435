#pragma once

#include <memory>

namespace qvtl::gl {

/// One vertex array. Created and destroyed with its context current.
class QvVertexArrayObject {
public:
    /// Generates a vertex array, binds it and unbinds it.
    static std::shared_ptr<QvVertexArrayObject> Create();
    ~QvVertexArrayObject();
    QvVertexArrayObject(const QvVertexArrayObject&) = delete;
    QvVertexArrayObject& operator=(const QvVertexArrayObject&) = delete;

    unsigned int Name() const { return m_name; }

private:
    QvVertexArrayObject() = default;
    unsigned int m_name = 0;
};

} // namespace qvtl::gl
