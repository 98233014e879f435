#include "shell/LifeTimePanel.h"

#include "shell/CurrentTimeline.h"
#include "editors/LifeTimeWidget.h"

namespace kesp::ui {

LifeTimePanel::LifeTimePanel(QWidget* parent)
    : TimelineFollowerPanel(common::PanelTypeLifetime, CurrentTimeline::KindsCompositeShot, parent)
{
}

LifeTimePanel::~LifeTimePanel() = default;

QWidget* LifeTimePanel::CreateContent() { return new composition::LifeTimeWidget(ID(), this); }

} // namespace kesp::ui
