#pragma once

#include "options/OptionsSettingsWidget.h"

#include <memory>

namespace kesp::ui::common {

class KespDocument;

/// The "Prompts & Warnings" page: one check box per prompt that can be silenced; a checked box
/// shows the prompt. Most prompts show while their key of group "Options" is absent (their
/// remembered answer); two are plain switches.
class WarningSettingsWidget : public OptionsSettingsWidget {
    Q_OBJECT

public:
    WarningSettingsWidget(const std::shared_ptr<KespDocument>& document, QWidget* parent);
    ~WarningSettingsWidget() override;

public slots:
    /// Checked rows remove their key; an unchecked row whose key is absent stores the prompt's
    /// own remembered answer (Yes or Ok), while an answer already remembered stays as it is.
    void Commit() override;
    void RestoreDefaults() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
