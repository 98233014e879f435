#pragma once

#include "shell/AbstractPanel.h"

#include <QPointer>

#include <memory>

namespace kesp::ui::common {
class AudioMetersWidget;
class KespDocument;
} // namespace kesp::ui::common

namespace kesp::ui {

/// The meters panel: the level meters of the master output.
class AudioMetersPanel : public AbstractPanel {
    Q_OBJECT

public:
    AudioMetersPanel(const std::shared_ptr<common::KespDocument>& document, QWidget* parent);
    ~AudioMetersPanel() override;

    QString Title() const override;
    QString HelpPage() const override;

    common::AudioMetersWidget* Content() const;

private:
    QPointer<common::AudioMetersWidget> m_content;
};

} // namespace kesp::ui
