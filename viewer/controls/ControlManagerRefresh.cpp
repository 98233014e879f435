#include "render/TimelineProxy.h"
#include "viewer/controls/Control.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/selection/SelectionOwnersPass.h"

namespace kesp::ui::viewer {

void ControlManager::Refresh()
{
    if (IsBusy() || IsPressed())
        return;
    if (auto proxy = Proxy())
        proxy->SetDirty(true);
    // Every control asks whether its object is selected: the selection is read once.
    const SelectionOwnersPass selectionPass;
    for (const auto& control : SortedControls(0))
        control->updateSelection();
}

} // namespace kesp::ui::viewer
