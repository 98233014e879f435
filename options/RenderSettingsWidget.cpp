#include "options/RenderSettingsWidget.h"

namespace kesp::ui::common {

RenderSettingsWidget::RenderSettingsWidget(const std::shared_ptr<KespDocument>& document, QWidget* parent)
    : OptionsSettingsWidget(parent)
    , m_document(document)
{
    setObjectName(QStringLiteral("RenderSettingsWidget"));
}

RenderSettingsWidget::~RenderSettingsWidget() = default;

} // namespace kesp::ui::common
