/*
 * Declares a panel around a single content widget and gives access to that widget.
 */
#pragma once

#include "shell/AbstractPanel.h"

#include <QPointer>

#include <memory>

namespace kesp::ui::media {
class MediaModel;
class MediaPanelWidget;
} // namespace kesp::ui::media

namespace kesp::ui {

/// The media panel: the project's bin.
class MediaPanel : public AbstractPanel {
    Q_OBJECT

public:
    MediaPanel(const std::shared_ptr<media::MediaModel>& model, QWidget* parent);
    ~MediaPanel() override;

    QString Title() const override;
    QString HelpPage() const override;
    media::MediaPanelWidget* Content() const;

private:
    // Does not own the widget, which is a Qt child of the panel; it turns null by itself if the
    // widget is destroyed first.
    QPointer<media::MediaPanelWidget> m_content;
};

} // namespace kesp::ui
