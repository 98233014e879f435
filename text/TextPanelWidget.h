#pragma once

#include "common/ModelObserverAdaptor.h"

#include <QWidget>

#include <memory>

namespace kesp::ledra {
class TextBox;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// The text panel's editor of the text box being edited in the viewer. So far it observes a
/// timeline model and holds the current text box (null when none).
class TextPanelWidget : public QWidget, public ModelObserverAdaptor<CommonModel> {
    Q_OBJECT

public:
    explicit TextPanelWidget(QWidget* parent);
    ~TextPanelWidget() override;

    const std::shared_ptr<ledra::TextBox>& CurrentTextBox() const;
    void SetCurrentTextBox(const std::shared_ptr<ledra::TextBox>& textBox);

    void OnMessage(const Message& message) override;

private:
    std::shared_ptr<ledra::TextBox> m_textBox;
};

} // namespace kesp::ui::common
