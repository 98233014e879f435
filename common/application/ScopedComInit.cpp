/*
 * Ties one successful COM initialisation to the object's lifetime, so constructor and destructor
 * must run on the same thread.
 */
#include "common/application/ScopedComInit.h"

#include "platform/ComInit.h"

namespace kesp::ui::common {

ScopedComInit::ScopedComInit()
    : m_succeeded(kesp::platform::ComInit::Initialize())
{
}

ScopedComInit::~ScopedComInit()
{
    // A failed initialisation took no reference, and uninitialising anyway would undo someone
    // else's.
    if (m_succeeded)
        kesp::platform::ComInit::Uninitialize();
}

} // namespace kesp::ui::common
