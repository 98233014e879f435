/*
 * Supplies the mixer widget as the content of a timeline follower that is restricted to sequences,
 * so composite shots are not followed.
 */
#include "shell/AudioMixerPanel.h"

#include "shell/CurrentTimeline.h"
#include "timeline/AudioMixerPanelWidget.h"

namespace kesp::ui {

AudioMixerPanel::AudioMixerPanel(QWidget* parent)
    : TimelineFollowerPanel(common::PanelTypeAudioMixer, CurrentTimeline::KindsSequence, parent, -1)
{
}

AudioMixerPanel::~AudioMixerPanel() = default;

QWidget* AudioMixerPanel::CreateContent() { return new common::AudioMixerPanelWidget(this); }

} // namespace kesp::ui
