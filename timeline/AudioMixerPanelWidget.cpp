#include "timeline/AudioMixerPanelWidget.h"

namespace kesp::ui::common {

AudioMixerPanelWidget::AudioMixerPanelWidget(QWidget* parent)
    : QWidget(parent)
{
}

AudioMixerPanelWidget::~AudioMixerPanelWidget() = default;

void AudioMixerPanelWidget::OnMessage(const common::Message&) { }

} // namespace kesp::ui::common
