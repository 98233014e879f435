#pragma once

#include "timeline/ValueGraphGraphicsView.h"

namespace kesp::ui::common {

/// The value graph of the timeline controls panel. It keeps the in and out points it took when
/// its model was set, and messages that its own handling posts do not come back to it.
class ControlPanelValueGraphGraphicsView : public ValueGraphGraphicsView {
    Q_OBJECT

public:
    using ValueGraphGraphicsView::ValueGraphGraphicsView;

    void OnMessage(const Message& message) override;
};

} // namespace kesp::ui::common
