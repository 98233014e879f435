#include "options/ColorLabelSettingsWidget.h"

#include "common/ColorLabelManager.h"

namespace kesp::ui::common {

ColorLabelSettingsWidget::ColorLabelSettingsWidget(const std::shared_ptr<ColorLabelManager>& manager, QWidget* parent)
    : OptionsSettingsWidget(parent)
    , m_manager(manager)
{
    setObjectName(QStringLiteral("ColorLabelSettingsWidget"));
}

ColorLabelSettingsWidget::~ColorLabelSettingsWidget()
{
    if (const auto manager = m_manager.lock())
        manager->Load();
}

void ColorLabelSettingsWidget::Commit()
{
    if (const auto manager = m_manager.lock())
        manager->Save();
}

void ColorLabelSettingsWidget::RestoreDefaults()
{
    if (const auto manager = m_manager.lock()) {
        manager->ResetDefaults();
        manager->Save();
    }
}

} // namespace kesp::ui::common
