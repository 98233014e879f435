#pragma once

#include "shell/TimelineFollowerPanel.h"

namespace kesp::ui {

/// The track panel: the tracking editor of the current composite shot.
class FeatureTrackingPanel : public TimelineFollowerPanel {
    Q_OBJECT

public:
    explicit FeatureTrackingPanel(QWidget* parent);
    ~FeatureTrackingPanel() override;

protected:
    QWidget* CreateContent() override;
};

} // namespace kesp::ui
