#pragma once

#include "qvtl/gl/QvRenderContext.h"

#include <memory>

namespace qvtl::gl {

/// Switches to a context for a scope: remembers the current one, makes `target` current when
/// needed and returns to the remembered one when the scope ends (also through an exception).
/// An empty target leaves the current context as it is.
class QvRenderContextSwitch {
public:
    explicit QvRenderContextSwitch(std::shared_ptr<QvRenderContext> target);
    ~QvRenderContextSwitch();
    QvRenderContextSwitch(const QvRenderContextSwitch&) = delete;
    QvRenderContextSwitch& operator=(const QvRenderContextSwitch&) = delete;

private:
    std::shared_ptr<QvRenderContext> m_target;
    std::shared_ptr<QvRenderContext> m_previous;
};

} // namespace qvtl::gl
