#pragma once

#include <memory>

/// A debug OpenGL context made current on an offscreen surface for the life of the object.
/// Kept apart from Qt's OpenGL headers so that GLEW users can include it.
class ScopedDebugContext {
public:
    ScopedDebugContext();
    ~ScopedDebugContext();
    bool IsCurrent() const;
    bool IsDebugContext() const;

private:
    struct Data;
    std::unique_ptr<Data> m_data;
};
