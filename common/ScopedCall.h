#pragma once

#include <functional>

namespace kesp::ui::common {

/// Calls `entry` at once and `exit` when the object goes; empty functions are skipped.
class ScopedCall {
public:
    ScopedCall(std::function<void()> entry, std::function<void()> exit)
        : m_exit(std::move(exit))
    {
        if (entry)
            entry();
        m_armed = true;
    }
    ~ScopedCall()
    {
        if (m_armed && m_exit)
            m_exit();
    }
    ScopedCall(const ScopedCall&) = delete;
    ScopedCall& operator=(const ScopedCall&) = delete;

private:
    std::function<void()> m_exit;
    bool m_armed = false;
};

} // namespace kesp::ui::common
