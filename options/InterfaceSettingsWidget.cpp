#include "options/InterfaceSettingsWidget.h"

namespace kesp::ui::common {

InterfaceSettingsWidget::InterfaceSettingsWidget(const std::shared_ptr<KespDocument>& document, QWidget* parent)
    : OptionsSettingsWidget(parent)
    , m_document(document)
{
    setObjectName(QStringLiteral("InterfaceSettingsWidget"));
}

InterfaceSettingsWidget::~InterfaceSettingsWidget() = default;

} // namespace kesp::ui::common
