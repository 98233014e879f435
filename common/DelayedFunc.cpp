/*
 * Coalesces calls through one flag: Schedule clears it after queuing, and Invoke restores it once
 * the function has returned.
 */
#include "common/DelayedFunc.h"

namespace kesp::ui::common {

void DelayedFunc::Schedule()
{
    if (!function || !m_ready)
        return;
    QMetaObject::invokeMethod(this, "Invoke", Qt::QueuedConnection);
    m_ready = false;
}

void DelayedFunc::Invoke()
{
    if (!function || m_ready)
        return;
    function();
    m_ready = true;
}

} // namespace kesp::ui::common
