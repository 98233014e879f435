#pragma once

#include "shell/AbstractPanel.h"

#include <QPointer>

#include <memory>

namespace kesp::ui::trimmer {
class TrimmerActions;
class TrimmerModel;
class TrimmerWidget;
} // namespace kesp::ui::trimmer

namespace kesp::ui {

/// The trimmer panel (type 2050): previews the asset picked in the bin or the clip opened from
/// the sequence. It makes the trimmer widget and its actions, hands the actions to the model
/// and then attaches the widget. Its transport commands are application-wide while the trimmer
/// itself or the media bin is the active panel.
class TrimmerPanel : public AbstractPanel {
    Q_OBJECT

public:
    TrimmerPanel(const std::shared_ptr<trimmer::TrimmerModel>& model, QWidget* parent);
    ~TrimmerPanel() override;

    QString Title() const override;
    QString HelpPage() const override;
    void ActiveChanged(bool isActive, AbstractPanel* activePanel) override;

    trimmer::TrimmerWidget* Content() const;
    trimmer::TrimmerActions* Actions() const;

private:
    std::shared_ptr<trimmer::TrimmerModel> m_model;
    QPointer<trimmer::TrimmerWidget> m_content;
    QPointer<trimmer::TrimmerActions> m_actions;
};

} // namespace kesp::ui
