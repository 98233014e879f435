#pragma once

#include <QString>

namespace kesp::platform {

/// A shared object loaded into this process with every symbol bound at once and none of its
/// symbols offered to later loads. Closed when the object goes (unless `Release`d). Not copyable.
class SharedLibrary {
public:
    SharedLibrary() = default;
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    SharedLibrary(SharedLibrary&& other) noexcept;
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;

    /// Loads `path` (closing what was open); false with `ErrorText` set when it cannot be loaded.
    bool Open(const QString& path);
    bool IsOpen() const { return m_handle != nullptr; }
    /// The address of the exported symbol `name`; null (with `ErrorText` set) when it is missing.
    void* Symbol(const char* name);
    /// Unloads the object; its code and data must no longer be in use.
    void Close();
    /// Leaves the object loaded for the rest of the process (for code that may still run).
    void Release() { m_handle = nullptr; }
    /// What the last failing call reported; empty after a success.
    const QString& ErrorText() const { return m_error; }

private:
    void* m_handle = nullptr;
    QString m_error;
};

} // namespace kesp::platform
