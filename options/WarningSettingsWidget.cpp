#include "options/WarningSettingsWidget.h"

namespace kesp::ui::common {

WarningSettingsWidget::WarningSettingsWidget(const std::shared_ptr<KespDocument>& document, QWidget* parent)
    : OptionsSettingsWidget(parent)
    , m_document(document)
{
    setObjectName(QStringLiteral("WarningSettingsWidget"));
}

WarningSettingsWidget::~WarningSettingsWidget() = default;

} // namespace kesp::ui::common
