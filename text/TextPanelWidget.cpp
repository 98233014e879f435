#include "text/TextPanelWidget.h"

namespace kesp::ui::common {

TextPanelWidget::TextPanelWidget(QWidget* parent)
    : QWidget(parent)
{
}

TextPanelWidget::~TextPanelWidget() = default;

const std::shared_ptr<ledra::TextBox>& TextPanelWidget::CurrentTextBox() const { return m_textBox; }

void TextPanelWidget::SetCurrentTextBox(const std::shared_ptr<ledra::TextBox>& textBox) { m_textBox = textBox; }

void TextPanelWidget::OnMessage(const Message&) { }

} // namespace kesp::ui::common
