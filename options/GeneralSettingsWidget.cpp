#include "options/GeneralSettingsWidget.h"

namespace kesp::ui::common {

GeneralSettingsWidget::GeneralSettingsWidget(const std::shared_ptr<KespDocument>& document, QWidget* parent)
    : OptionsSettingsWidget(parent)
    , m_document(document)
{
    setObjectName(QStringLiteral("GeneralSettingsWidget"));
}

GeneralSettingsWidget::~GeneralSettingsWidget() = default;

} // namespace kesp::ui::common
