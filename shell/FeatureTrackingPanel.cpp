/*
 * Supplies a tracking editor as the content of a panel that follows the current timeline, with
 * composite shots as the kind it asks for.
 */
#include "shell/FeatureTrackingPanel.h"

#include "editors/TrackingPanelWidget.h"
#include "shell/CurrentTimeline.h"

namespace kesp::ui {

FeatureTrackingPanel::FeatureTrackingPanel(QWidget* parent)
    : TimelineFollowerPanel(common::PanelTypeTrack, CurrentTimeline::KindsCompositeShot, parent)
{
}

FeatureTrackingPanel::~FeatureTrackingPanel() = default;

QWidget* FeatureTrackingPanel::CreateContent() { return new composition::TrackingPanelWidget(this); }

} // namespace kesp::ui
