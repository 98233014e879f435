#include "viewer/TimelineProxy.h"
#include "viewer/controls/Control.h"
#include "viewer/controls/ControlManager.h"

namespace kesp::ui::viewer {

void ControlManager::Refresh()
{
    if (IsBusy() || IsPressed())
        return;
    if (auto proxy = Proxy())
        proxy->SetDirty(true);
    for (const auto& control : SortedControls(0))
        control->updateSelection();
}

} // namespace kesp::ui::viewer
