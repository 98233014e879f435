#include "options/DisplaySettingsWidget.h"

namespace kesp::ui::common {

DisplaySettingsWidget::DisplaySettingsWidget(const std::shared_ptr<KespDocument>& document, QWidget* parent)
    : OptionsSettingsWidget(parent)
    , m_document(document)
{
    setObjectName(QStringLiteral("DisplaySettingsWidget"));
}

DisplaySettingsWidget::~DisplaySettingsWidget() = default;

} // namespace kesp::ui::common
