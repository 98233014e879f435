#include "common/TopAutoHideTaskbar.h"

#include "platform/AppBarState.h"

namespace kesp::ui::common {

bool IsNotTopAutoHideTaskbar() { return IsNotTopAutoHideTaskbar(platform::QueryAppBarState()); }

bool IsNotTopAutoHideTaskbar(const platform::AppBarState& answer)
{
    // Only exactly "auto-hide" counts; "auto-hide and always on top" (3) does not.
    if (answer.state != platform::AppBarState::AutoHide)
        return true;
    if (!answer.positionKnown)
        return true;
    return answer.edge != platform::AppBarState::EdgeTop;
}

} // namespace kesp::ui::common
