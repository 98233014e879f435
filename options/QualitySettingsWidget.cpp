#include "options/QualitySettingsWidget.h"

namespace kesp::ui::common {

QualitySettingsWidget::QualitySettingsWidget(const std::shared_ptr<KespDocument>& document, QWidget* parent)
    : OptionsSettingsWidget(parent)
    , m_document(document)
{
    setObjectName(QStringLiteral("QualitySettingsWidget"));
}

QualitySettingsWidget::~QualitySettingsWidget() = default;

} // namespace kesp::ui::common
