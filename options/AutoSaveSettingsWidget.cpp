#include "options/AutoSaveSettingsWidget.h"

namespace kesp::ui::common {

AutoSaveSettingsWidget::AutoSaveSettingsWidget(const std::shared_ptr<KespDocument>& document, QWidget* parent)
    : OptionsSettingsWidget(parent)
    , m_document(document)
{
    setObjectName(QStringLiteral("AutoSaveSettingsWidget"));
}

AutoSaveSettingsWidget::~AutoSaveSettingsWidget() = default;

} // namespace kesp::ui::common
