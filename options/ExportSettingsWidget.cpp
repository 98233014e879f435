#include "options/ExportSettingsWidget.h"

namespace kesp::ui::common {

ExportSettingsWidget::ExportSettingsWidget(const std::shared_ptr<KespDocument>& document, QWidget* parent)
    : OptionsSettingsWidget(parent)
    , m_document(document)
{
    setObjectName(QStringLiteral("ExportSettingsWidget"));
}

ExportSettingsWidget::~ExportSettingsWidget() = default;

} // namespace kesp::ui::common
