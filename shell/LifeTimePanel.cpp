/*
 * Builds the lifetime editor under this panel's own ID and leaves attaching and detaching the
 * model to the base class.
 */
#include "shell/LifeTimePanel.h"

#include "editors/LifeTimeWidget.h"
#include "shell/CurrentTimeline.h"

namespace kesp::ui {

LifeTimePanel::LifeTimePanel(QWidget* parent)
    : TimelineFollowerPanel(common::PanelTypeLifetime, CurrentTimeline::KindsCompositeShot, parent)
{
}

LifeTimePanel::~LifeTimePanel() = default;

QWidget* LifeTimePanel::CreateContent() { return new composition::LifeTimeWidget(ID(), this); }

} // namespace kesp::ui
