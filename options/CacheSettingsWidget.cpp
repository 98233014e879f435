#include "options/CacheSettingsWidget.h"

namespace kesp::ui::common {

CacheSettingsWidget::CacheSettingsWidget(const std::shared_ptr<KespDocument>& document, QWidget* parent)
    : OptionsSettingsWidget(parent)
    , m_document(document)
{
    setObjectName(QStringLiteral("CacheSettingsWidget"));
}

CacheSettingsWidget::~CacheSettingsWidget() = default;

} // namespace kesp::ui::common
