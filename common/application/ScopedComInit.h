#pragma once

namespace kesp::ui::common {

/// Initialises the thread's component-object apartment for the life of the object and
/// uninitialises it at the end only when the initialisation succeeded.
class ScopedComInit {
public:
    ScopedComInit();
    ~ScopedComInit();
    ScopedComInit(const ScopedComInit&) = delete;
    ScopedComInit& operator=(const ScopedComInit&) = delete;

    bool Succeeded() const { return m_succeeded; }

private:
    bool m_succeeded;
};

} // namespace kesp::ui::common
