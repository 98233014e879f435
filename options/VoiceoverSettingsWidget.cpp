#include "options/VoiceoverSettingsWidget.h"

namespace kesp::ui::common {

VoiceoverSettingsWidget::VoiceoverSettingsWidget(const std::shared_ptr<KespDocument>& document, QWidget* parent)
    : OptionsSettingsWidget(parent)
    , m_document(document)
{
    setObjectName(QStringLiteral("VoiceoverSettingsWidget"));
}

VoiceoverSettingsWidget::~VoiceoverSettingsWidget() = default;

} // namespace kesp::ui::common
