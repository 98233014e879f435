/*
 * Holds the view blocked while the base class handles a message, and withholds four field changes
 * from it.
 */
#include "timeline/ControlPanelValueGraphGraphicsView.h"

#include "common/FieldChangeMsg.h"
#include "common/Message.h"

namespace kesp::ui::common {

void ControlPanelValueGraphGraphicsView::OnMessage(const Message& message)
{
    // Only the call that set the block lifts it, so a block set earlier by someone else outlasts
    // this message.
    const bool wasBlocked = IsBlocked();
    if (!wasBlocked)
        SetBlocked(true);
    bool ignored = false;
    if (message.Type() == MsgFieldChange) {
        const int field = static_cast<const FieldChangeMsg&>(message).field;
        ignored = field == 1201 || field == 1202 || field == 2607 || field == 2608;
    }
    if (!ignored)
        ValueGraphGraphicsView::OnMessage(message);
    if (!wasBlocked)
        SetBlocked(false);
}

} // namespace kesp::ui::common
