#pragma once

#include "options/OptionsSettingsWidget.h"

#include <memory>

namespace kesp::ui::common {

class ColorLabelManager;

/// The colour-label page. The manager's tables are edited in place; committing stores them,
/// restoring the defaults resets and stores them, and a page that goes without committing
/// reads the stored tables back, so edits of a cancelled dialog do not stay.
class ColorLabelSettingsWidget : public OptionsSettingsWidget {
    Q_OBJECT

public:
    ColorLabelSettingsWidget(const std::shared_ptr<ColorLabelManager>& manager, QWidget* parent);
    ~ColorLabelSettingsWidget() override;

public slots:
    void Commit() override;
    void RestoreDefaults() override;

private:
    std::weak_ptr<ColorLabelManager> m_manager;
};

} // namespace kesp::ui::common
