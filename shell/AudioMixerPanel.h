#pragma once

#include "shell/TimelineFollowerPanel.h"

namespace kesp::ui {

/// The audio mixer panel: the mixer of the editing sequence while it is the current timeline.
class AudioMixerPanel : public TimelineFollowerPanel {
    Q_OBJECT

public:
    explicit AudioMixerPanel(QWidget* parent);
    ~AudioMixerPanel() override;

protected:
    QWidget* CreateContent() override;
};

} // namespace kesp::ui
