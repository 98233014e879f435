#pragma once

namespace kesp::ledra::clipdefaults {

/// Whether a clip made now on this thread gets its default properties. A clip about to be read
/// does not: reading replaces its whole property manager.
bool Wanted();

/// Clips made on this thread while one lives start without their default properties.
class SkipScope {
public:
    SkipScope();
    ~SkipScope();
    SkipScope(const SkipScope&) = delete;
    SkipScope& operator=(const SkipScope&) = delete;

private:
    bool m_before;
};

} // namespace kesp::ledra::clipdefaults
