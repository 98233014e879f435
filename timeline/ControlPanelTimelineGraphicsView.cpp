/*
 * Switches the base view to its control-panel layout once, at construction, then filters what
 * reaches the base class's message handling: a field change for one of four fields stops here,
 * everything else passes on unchanged.
 */
#include "timeline/ControlPanelTimelineGraphicsView.h"

#include "common/FieldChangeMsg.h"

namespace kesp::ui::common {

ControlPanelTimelineGraphicsView::ControlPanelTimelineGraphicsView(QWidget* parent)
    : TreeItemTimelineGraphicsView(parent)
{
    SetControlPanelLayout(true);
}

void ControlPanelTimelineGraphicsView::OnMessage(const Message& message)
{
    if (message.Type() == MsgFieldChange) {
        const int field = static_cast<const FieldChangeMsg&>(message).field;
        if (field == 1201 || field == 1202 || field == 2607 || field == 2608)
            return;
    }
    TreeItemTimelineGraphicsView::OnMessage(message);
}

} // namespace kesp::ui::common
