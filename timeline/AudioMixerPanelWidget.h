#pragma once

#include "common/ModelObserverAdaptor.h"

#include <QWidget>

namespace kesp::ui::common {

/// The audio mixer of the editing sequence. So far an empty observer of the sequence model.
class AudioMixerPanelWidget : public QWidget, public common::ModelObserverAdaptor<common::CommonModel> {
    Q_OBJECT

public:
    explicit AudioMixerPanelWidget(QWidget* parent);
    ~AudioMixerPanelWidget() override;

    void OnMessage(const common::Message& message) override;
};

} // namespace kesp::ui::common
