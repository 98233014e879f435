#pragma once

#include "timeline/TreeItemTimelineGraphicsView.h"

namespace kesp::ui::common {

/// The key-frame rows of the timeline controls panel: the rows below the selected object, as
/// high as their editors. The in and out points of the timeline are not its business.
class ControlPanelTimelineGraphicsView : public TreeItemTimelineGraphicsView {
    Q_OBJECT

public:
    explicit ControlPanelTimelineGraphicsView(QWidget* parent = nullptr);

    /// Drops the field changes of in and out points (1201, 1202, 2607, 2608).
    void OnMessage(const Message& message) override;
};

} // namespace kesp::ui::common
