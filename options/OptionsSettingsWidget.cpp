#include "options/OptionsSettingsWidget.h"

namespace kesp::ui::common {

OptionsSettingsWidget::OptionsSettingsWidget(QWidget* parent)
    : QWidget(parent)
{
}

OptionsSettingsWidget::~OptionsSettingsWidget() = default;

void OptionsSettingsWidget::Commit() { }

void OptionsSettingsWidget::RestoreDefaults() { }

} // namespace kesp::ui::common
